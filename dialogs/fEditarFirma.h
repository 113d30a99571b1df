#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class TfraHTMLEditor;
class TdmVelora01;

// Edits a signature: <signatures folder><name>.html, the name typed in the top box. "Aceptar"
// saves under that name; renaming saves a new file and leaves the old one.
class TfrmEditarFirma : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditarFirma(TdmVelora01 &dm, QWidget *parent = nullptr);

    // Shows the name and loads its file when it exists. A name that is no plain file name
    // throws ENombreNoValido and changes nothing.
    void setNombre(const QString &nombre);

private:
    void btnAceptarClick();

    TdmVelora01 &FDm;
    QLineEdit *txtFirma;
    TfraHTMLEditor *FfraHTML;
    QPushButton *btnAceptar;
    QPushButton *btnCancelar;
};
