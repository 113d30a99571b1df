/*
 * Callers set the fields, run the dialog through QDialog and read the same properties back when it
 * was accepted.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TMyMessage;

// The modal dialog for one recipient: name, address and the person's company fields. It
// closes with OK only on an address the recipients' address rule accepts.
class TfrmDireccion : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDireccion(QWidget *owner = nullptr);

    QString Nombre() const;
    void setNombre(const QString &valor);
    QString Apellido() const;
    void setApellido(const QString &valor);
    // Returns the text exactly as it stands in the box, neither trimmed nor parsed.
    QString Correo() const;
    void setCorreo(const QString &valor);
    QString Titulo() const;
    void setTitulo(const QString &valor);
    QString Puesto() const;
    void setPuesto(const QString &valor);
    QString RazonSocial() const;
    void setRazonSocial(const QString &valor);
    QString RazonComercial() const;
    void setRazonComercial(const QString &valor);
    QString Giro() const;
    void setGiro(const QString &valor);
    bool AgregarListaCorreos() const;
    void setAgregarListaCorreos(bool valor);
    // Tells whether the check box is offered, apart from whether it is ticked; AgregarListaCorreos
    // gives its state even while it is hidden.
    bool MostrarAgregarLista() const;
    void setMostrarAgregarLista(bool valor);

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void btnAceptarClick();
    void txtCorreoEdited(const QString &texto);

    // The widgets are children of the dialog and die with it. They are also the only storage
    // behind the properties, so the values can be read after closing as long as the dialog object
    // lives.
    QLineEdit *txtNombre;
    QLineEdit *txtCorreo;
    QLineEdit *txtApellido;
    QLineEdit *txtTitulo;
    QLineEdit *txtPuesto;
    QLineEdit *txtRazonSocial;
    QLineEdit *txtRazonComercial;
    QLineEdit *txtGiro;
    QCheckBox *chkAgregarListaCorreos;
    QPushButton *btnAceptar;
    QPushButton *btnCancelar;
    TMyMessage *msg;
};
