#pragma once

#include "uCuentas.h"
#include "uVentanasCuentas.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TdmBase;
class TPruebaCuenta;

// The editor of one SMTP account's settings, with their checks and a test of the values on
// the screen.
class TfrmCuentaEditar : public QDialog, public TVentanaCuenta
{
    Q_OBJECT
public:
    explicit TfrmCuentaEditar(TdmBase *owner, QWidget *parent = nullptr);
    ~TfrmCuentaEditar() override;

    int ShowModal() override { return exec(); }
    // The dialog's account: as loaded, and after Aceptar as entered.
    TCuenta Cuenta() const override { return FCuenta; }
    void setCuenta(const TCuenta &cuenta);
    // Empties the e-mail and user boxes (the editor of a copy).
    void LimpiarCorreo();

    bool Validar();
    bool Guardar();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int resultado) override;

private:
    void CrearControles();
    TCuenta CuentaEnPantalla() const;
    void btnAceptarClick();
    void btnProbarClick();
    void PruebaTerminada(bool exito, const QString &error);
    void cmbUseTLSPropertiesEditValueChanged();
    void txtEMailPropertiesEditValueChanged();
    // The order number typed is free; false, with the box refused, when another row has it.
    bool sedOrdenPropertiesValidate();

    TdmBase *FOwner;
    TCuenta FCuenta;
    TPruebaCuenta *FPrueba;
    bool FOrdenEscrito = false; // the order box holds a number the user entered
    bool FValidando = false;
    bool FOrdenRechazadoAlSalir = false; // refused on leaving the box, its box already shown

    QCheckBox *chkActiva;
    QSpinBox *sedOrden;
    QLineEdit *txtNombre;
    QLineEdit *txtEMail;
    QLineEdit *txtUsuario;
    QLineEdit *txtClave;
    QCheckBox *chkAutenticacion;
    QLineEdit *txtServidor;
    QSpinBox *sedPuerto;
    QComboBox *cmbUseTLS;
    QComboBox *cmbSSLVersion;
    QPushButton *btnProbar;
    QPushButton *btnAceptar;
    QPushButton *btnCancelar;
};
