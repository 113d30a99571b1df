#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QToolButton;
class TdmImportar;
class TDelegadoCampoExcel;

// "Importar desde Libro de Microsoft Excel": the workbook, its sheet, the column mapping and
// the copy with its progress.
class TfrmImportar : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImportar(TdmImportar *dmImportar, QWidget *parent = nullptr);

    // The text shown inside the progress bar.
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

    TdmImportar *FdmImportar;
    QLineEdit *bedLibro;
    QToolButton *btnExaminar;
    QComboBox *cmbLibro;
    QTableView *grdExcel;
    TDelegadoCampoExcel *FDelegado;
    QProgressBar *pbrExcel;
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
