#pragma once

#include "uCuentas.h"
#include "uSondaCuenta.h"
#include "uVentanasCuentas.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class TdmBase;

// The new-account wizard: from a name, an address and a password it finds working server
// settings by itself (or tests settings given by hand) and ends with the account set up.
class TfrmCuentaAsistente : public QDialog, public TVentanaCuenta
{
    Q_OBJECT
public:
    enum Pagina { wipInicio, wipManual, wipProbar, wipFinalizar };

    explicit TfrmCuentaAsistente(TdmBase *owner, QWidget *parent = nullptr);
    ~TfrmCuentaAsistente() override;

    int ShowModal() override { return exec(); }
    // The account being set up; complete after a positive end.
    TCuenta Cuenta() const override { return FCuenta; }
    TSondaCuenta *Sonda() const { return FSonda; }
    int Pagina() const;
    bool EnProceso() const { return bEnProceso; }

    // What the probe page shows; Msg also goes into the log.
    void setMsg(const QString &texto);
    void setServidor(const QString &servidor);
    void setPuerto(int puerto);
    void setAutenticacion(const QString &texto);
    void setEncriptacion(const QString &texto);

public slots:
    void reject() override; // Escape and the close box act as Cancel

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Boton { Atras, Siguiente, Cancelar, Finalizar };

    void CrearControles();
    QWidget *CrearInicio();
    QWidget *CrearManual();
    QWidget *CrearProbar();
    QWidget *CrearFinalizar();
    void wizCuentasButtonClick(Boton boton);
    bool wizCuentasPageChanging(int actual);
    void IrA(int pagina);
    void wizCuentasPageChanged();
    void rbtAutomaticoClick();
    void txtEMailManualPropertiesEditValueChanged();
    void AgregarLogAsistente(const QString &texto);
    void ProbarCuenta(bool automatico);
    void ProbarTerminado(bool exito);

    TdmBase *FOwner;
    TCuenta FCuenta;
    bool bEnProceso = false;
    bool bCancelar = false;
    TSondaCuenta *FSonda;

    QLabel *lblTitulo;
    QStackedWidget *wizCuentas;
    QPushButton *btnAtras;
    QPushButton *btnSiguiente;
    QPushButton *btnFinalizar;
    QPushButton *btnCancelar;

    QRadioButton *rbtAutomatico;
    QRadioButton *rbtManual;
    QLineEdit *txtNombre;
    QLineEdit *txtEMail;
    QLineEdit *txtClave;

    QLineEdit *txtNombreManual;
    QLineEdit *txtEMailManual;
    QLineEdit *txtUsuario;
    QLineEdit *txtClaveManual;
    QCheckBox *chlAutenticacion;
    QLineEdit *txtServidor;
    QSpinBox *sedPuerto;
    QComboBox *cmbUseTLS;
    QComboBox *cmbSSLVersion;

    QLabel *lblServidor;
    QLabel *lblPuerto;
    QLabel *lblAutenticacion;
    QLabel *lblEncriptacion;
    QLabel *lblMsg;
    QProgressBar *aciDatos;
    QPlainTextEdit *memLog;

    QLabel *lblCuenta;
};
