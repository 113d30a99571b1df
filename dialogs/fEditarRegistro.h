#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TCalificacion;
class TEnlaceRegistro;
class TSelectorColor;
class TdmVelora01;

// Creates or changes one company record: the current row of the module's company query, which
// the caller has put into edit or insert mode and posts or cancels after the dialog closes.
// Controls write only the columns the user changes.
class TfrmEditarRegistro : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditarRegistro(TdmVelora01 &dm, QWidget *parent = nullptr);

    // Both names are required; the first one missing is reported and focused.
    bool Validar();

private:
    void btnGuardarClick();
    QWidget *PaginaGeneral();
    QWidget *PaginaEspecifica();
    QWidget *PaginaPersona(int n);
    QLineEdit *Texto(const QString &nombre, const QString &columna);

    TdmVelora01 &FDm;
    TEnlaceRegistro *FEnlace;
    QLineEdit *dbtRazonSocial;
    QLineEdit *dbtRazonComercial;
    QTabWidget *pclEditar;
    QPushButton *btnGuardar;
    QPushButton *btnCancelar;
};
