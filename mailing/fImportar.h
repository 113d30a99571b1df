#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;
class TdmImportar;
class TDelegadoCampoExcel;
struct TResumenImportacion;

// "Importar desde Libro de Microsoft Excel": the workbook, its sheet, the column mapping and
// the copy with its progress.
class TfrmImportar : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImportar(TdmImportar *dmImportar, QWidget *parent = nullptr);

    // The text shown inside the progress bar; one too wide for it (a long error) is shown
    // whole below it, wrapped.
    void setMsg(const QString &msg);
    QString Msg() const { return FMsg; }
    void setMax(int max) { FMax = max; }
    // Rows copied so far; lets the window repaint now and then.
    void setPos(int pos);

    void reject() override;

private:
    bool AbrirLibro();
    void LibroElegido();
    void HabilitarControles(bool habilitar);
    void AsignarCamposIguales();

    void bedLibroPropertiesButtonClick();
    void bedLibroPropertiesValidate();
    void cmbLibroPropertiesChange(int indice);
    void grdExcelDBTVDataControllerDataChanged();
    void chkMostrarLogClick();
    void btnGuardarClick();
    void Terminada(const TResumenImportacion &resumen);

    TdmImportar *FdmImportar;
    QLineEdit *bedLibro;
    QToolButton *btnExaminar;
    QComboBox *cmbLibro;
    QTableView *grdExcel;
    TDelegadoCampoExcel *FDelegado;
    QProgressBar *pbrExcel;
    QLabel *lblMsg;
    QCheckBox *chkMostrarLog;
    QPushButton *btnGuardar;
    QPushButton *btnCancelar;
    QString FMsg;
    int FMax = 0;
    int FPos = 0;
    bool FMostrarLog = false;
    bool FImportando = false;
    QString FLibroAbierto; // the path whose sheets the list shows
    QElapsedTimer FRepintado;
};
