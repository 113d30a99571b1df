/*
 * Shows one account's settings for editing, checks them and hands them back through FCuenta.
 * setCuenta fills the widgets; from then on these hold the working values, and CuentaEnPantalla
 * gathers them into a fresh TCuenta both for a test and for Guardar. Aceptar runs Validar, Guardar
 * and accept in that order, so after a cancel Cuenta() still gives what was loaded. Probar hands
 * the same snapshot to FPrueba, whose Terminada signal comes back to PruebaTerminada. Three flags
 * coordinate the check of the order number, which both leaving its box and Aceptar can start.
 */
#include "fCuentaEditar.h"

#include "dBase.h"
#include "db/Statement.h"
#include "uDialogoCuentas.h"
#include "uMyMessage.h"
#include "uPruebaCuenta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <utility>

TfrmCuentaEditar::TfrmCuentaEditar(TdmBase *owner, QWidget *parent)
    : QDialog(parent)
    , FOwner(owner)
    , FPrueba(new TPruebaCuenta(owner, this))
{
    setObjectName(QStringLiteral("frmCuentaEditar"));
    setWindowTitle(QStringLiteral("Editar cuenta"));
    CrearControles();
    resize(377, 421);
    connect(FPrueba, &TPruebaCuenta::Terminada, this,
            [this](const TPruebaCuenta::Resultado &resultado) { PruebaTerminada(resultado.exito, resultado.error); });
}

TfrmCuentaEditar::~TfrmCuentaEditar() = default;

void TfrmCuentaEditar::CrearControles()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(16, 16, 16, 12);
    auto *forma = new QFormLayout;
    forma->setVerticalSpacing(11);
    forma->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const auto cuadro = [this](const char *nombre) {
        auto *cuadro = new QLineEdit(this);
        cuadro->setObjectName(QLatin1String(nombre));
        return cuadro;
    };
    const auto casilla = [this](const char *nombre, const QString &texto) {
        auto *casilla = new QCheckBox(texto, this);
        casilla->setObjectName(QLatin1String(nombre));
        return casilla;
    };
    const auto numero = [this](const char *nombre, int minimo, int maximo, int valor) {
        auto *numero = new QSpinBox(this);
        numero->setObjectName(QLatin1String(nombre));
        numero->setRange(minimo, maximo);
        numero->setValue(valor);
        numero->setMaximumWidth(100);
        return numero;
    };

    // Qt's default Tab order follows the order of creation, so these are created in the order of
    // the form rows below.
    chkActiva = casilla("chkActiva", QStringLiteral("Activa"));
    sedOrden = numero("sedOrden", 1, 100000, 1);
    txtNombre = cuadro("txtNombre");
    txtEMail = cuadro("txtEMail");
    txtUsuario = cuadro("txtUsuario");
    txtClave = cuadro("txtClave");
    txtClave->setEchoMode(QLineEdit::Password);
    chkAutenticacion = casilla("chkAutenticacion", QStringLiteral("Requiere autenticación"));
    txtServidor = cuadro("txtServidor");
    // The minimum is 0 so that an account without a port can be shown as such and refused by
    // Validar; the maximum keeps the quint16 cast in CuentaEnPantalla from losing anything.
    sedPuerto = numero("sedPuerto", 0, 65535, 25);
    sedPuerto->setButtonSymbols(QAbstractSpinBox::NoButtons);
    cmbUseTLS = new QComboBox(this);
    cmbUseTLS->setObjectName(QStringLiteral("cmbUseTLS"));
    cmbSSLVersion = new QComboBox(this);
    cmbSSLVersion->setObjectName(QStringLiteral("cmbSSLVersion"));
    DialogoCuentas::LlenarCifrado(cmbUseTLS, cmbSSLVersion);
    // Set by hand because the handler that follows cmbUseTLS is not connected yet.
    cmbSSLVersion->setEnabled(false);

    forma->addRow(QString(), chkActiva);
    forma->addRow(QStringLiteral("Orden:"), sedOrden);
    forma->addRow(QStringLiteral("Nombre:"), txtNombre);
    forma->addRow(QStringLiteral("Correo:"), txtEMail);
    forma->addRow(QStringLiteral("Usuario:"), txtUsuario);
    forma->addRow(QStringLiteral("Clave:"), txtClave);
    forma->addRow(QString(), chkAutenticacion);
    forma->addRow(QStringLiteral("Servidor:"), txtServidor);
    forma->addRow(QStringLiteral("Puerto:"), sedPuerto);
    auto *cifrado = new QHBoxLayout;
    cifrado->setSpacing(6);
    cifrado->addWidget(cmbUseTLS, 3);
    cifrado->addWidget(cmbSSLVersion, 2);
    forma->addRow(QStringLiteral("Conexión cifrada:"), cifrado);
    raiz->addLayout(forma);
    raiz->addStretch(1);

    auto *botones = new QHBoxLayout;
    const auto boton = [&](const char *nombre, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nombre));
        // Push buttons in a QDialog are auto-default, and Enter would press the one with the
        // focus. With that off, Enter goes to btnAceptar, the default button.
        b->setAutoDefault(false);
        botones->addWidget(b);
        return b;
    };
    btnProbar = boton("btnProbar", QStringLiteral("Probar"));
    btnProbar->setIcon(DialogoCuentas::Icono("probar"));
    botones->addStretch(1);
    btnAceptar = boton("btnAceptar", QStringLiteral("Aceptar"));
    btnAceptar->setDefault(true);
    btnCancelar = boton("btnCancelar", QStringLiteral("Cancelar"));
    raiz->addLayout(botones);

    connect(btnAceptar, &QPushButton::clicked, this, DialogoCuentas::Manejador(FOwner, [this] { btnAceptarClick(); }));
    connect(btnProbar, &QPushButton::clicked, this, DialogoCuentas::Manejador(FOwner, [this] { btnProbarClick(); }));
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmbUseTLS, &QComboBox::currentIndexChanged, this, &TfrmCuentaEditar::cmbUseTLSPropertiesEditValueChanged);
    connect(txtEMail, &QLineEdit::editingFinished, this, &TfrmCuentaEditar::txtEMailPropertiesEditValueChanged);
    // Typing counts even when it gives the number already there.
    const auto escrito = [this] {
        // A new entry makes the earlier refusal void, so Validar has to check the number again.
        FOrdenEscrito = true;
        FOrdenRechazadoAlSalir = false;
    };
    // Connected after the initial value was set, so the 1 given above does not count as typed.
    connect(sedOrden, &QSpinBox::valueChanged, this, escrito);
    if (auto *texto = sedOrden->findChild<QLineEdit *>())
        connect(texto, &QLineEdit::textEdited, this, escrito);
    // Fires on Enter and on loss of focus. FValidando silences it while Validar itself takes the
    // focus away, or the same number would be checked twice.
    connect(sedOrden, &QSpinBox::editingFinished, this, DialogoCuentas::Manejador(FOwner, [this] {
                if (!FValidando)
                    FOrdenRechazadoAlSalir = !sedOrdenPropertiesValidate();
            }));
}

void TfrmCuentaEditar::showEvent(QShowEvent *event)
{
    DialogoCuentas::ColocarSobreActiva(this);
    QDialog::showEvent(event);
    txtNombre->setFocus();
}

// accept, reject and the close box all end here, so a running test is dropped whichever way the
// dialog closes.
void TfrmCuentaEditar::done(int resultado)
{
    FPrueba->Abandonar(); // a test still running has nobody left to tell
    unsetCursor();
    QDialog::done(resultado);
}

// Loads an account without marking anything as entered. setText does not emit editingFinished, so
// an account with an empty user keeps it empty until the user has been in the e-mail box.
void TfrmCuentaEditar::setCuenta(const TCuenta &cuenta)
{
    FCuenta.Assign(cuenta);
    chkActiva->setChecked(cuenta.Activa());
    {
        const QSignalBlocker callado(sedOrden); // a number loaded is not one entered
        sedOrden->setValue(cuenta.Orden());
    }
    txtNombre->setText(cuenta.Nombre());
    txtEMail->setText(cuenta.CorreoElectronico());
    txtClave->setText(cuenta.Clave());
    txtUsuario->setText(cuenta.Usuario());
    txtServidor->setText(cuenta.Servidor());
    sedPuerto->setValue(cuenta.Puerto());
    chkAutenticacion->setChecked(cuenta.Autenticacion());
    // A stored value outside the list selects nothing: with four entries, 0 to 3 are taken and 4
    // gives -1.
    cmbUseTLS->setCurrentIndex(cuenta.UseTLS() >= 0 && cuenta.UseTLS() < cmbUseTLS->count() ? cuenta.UseTLS() : -1);
    const bool versionValida = cuenta.Encriptacion() >= 0 && cuenta.Encriptacion() < cmbSSLVersion->count();
    cmbSSLVersion->setCurrentIndex(versionValida ? cuenta.Encriptacion() : -1);
    // Called directly because currentIndexChanged stays silent when the index set is the one
    // already there.
    cmbUseTLSPropertiesEditValueChanged();
}

// The user box is emptied too, since txtEMailPropertiesEditValueChanged fills it from the address
// only while it is empty; the old user would otherwise stay beside the new address.
void TfrmCuentaEditar::LimpiarCorreo()
{
    txtEMail->clear();
    txtUsuario->clear();
}

// Both index 0 and no selection (-1) disable the version box. Its selection is kept and still read
// by CuentaEnPantalla.
void TfrmCuentaEditar::cmbUseTLSPropertiesEditValueChanged()
{
    cmbSSLVersion->setEnabled(cmbUseTLS->currentIndex() > 0);
}

void TfrmCuentaEditar::txtEMailPropertiesEditValueChanged()
{
    if (txtUsuario->text().isEmpty())
        txtUsuario->setText(txtEMail->text());
}

bool TfrmCuentaEditar::sedOrdenPropertiesValidate()
{
    // The query does not leave out the account being edited, so a loaded number nobody touched
    // would be refused because of its own row.
    if (!FOrdenEscrito)
        return true;
    Db::Statement total(FOwner->Conexion(), QStringLiteral("select count(*) as Total from Cuentas where Orden = ?"));
    total.bind(1, sedOrden->value());
    // count(*) gives one row even for an empty table, so one step is enough. Parameters count from
    // 1 here, columns from 0.
    total.next();
    if (total.integer(0) == 0)
        return true;
    FOwner->msg()->ShowMsgError(QStringLiteral("Ese número de orden ya esta en uso."));
    sedOrden->setFocus();
    sedOrden->selectAll();
    return false;
}

// Stops at the first failure, after one message. When order 5 is taken and was refused on leaving
// the box, the flag is true: this call returns false silently and clears it, and the next Aceptar
// runs the query again.
bool TfrmCuentaEditar::Validar()
{
    {
        // The entry still being typed is taken; its check runs once, below.
        const QScopedValueRollback<bool> validando(FValidando, true);
        // Moving the focus makes the box being edited finish its entry. For the e-mail box this
        // also fills an empty user before the rules below read it.
        btnAceptar->setFocus();
    }
    // A number refused as the box was left (by the click on Aceptar) is not announced twice.
    if (std::exchange(FOrdenRechazadoAlSalir, false) || !sedOrdenPropertiesValidate())
        return false;
    const bool autenticacion = chkAutenticacion->isChecked();
    // The conditions are all evaluated here, and the loop reports the first true one, so the order
    // of the rows is the order of the messages. Password and user matter only with authentication,
    // the version only with a TLS index above 0.
    const struct
    {
        bool falla;
        const char *texto;
    } reglas[] = {
        {txtNombre->text().isEmpty(), "Capture el nombre"},
        {txtEMail->text().isEmpty(), "Capture el correo electronico"},
        {autenticacion && txtClave->text().isEmpty(), "Indique la contraseña de la cuenta"},
        {autenticacion && txtUsuario->text().isEmpty(), "Capture el usuario"},
        {txtServidor->text().isEmpty(), "Indique el servidor de la cuenta"},
        {sedPuerto->value() <= 0, "Indique el puerto"},
        {cmbUseTLS->currentIndex() > 0 && cmbSSLVersion->currentIndex() < 0,
         "Indique los datos correctos en la encriptación"},
    };
    for (const auto &regla : reglas) {
        if (regla.falla) {
            FOwner->msg()->ShowMsgError(QString::fromUtf8(regla.texto));
            return false;
        }
    }
    return true;
}

// Starts from a new TCuenta, not from FCuenta: a setting without a line here falls back to the
// class's default on saving. A new setting therefore needs a line both here and in setCuenta.
TCuenta TfrmCuentaEditar::CuentaEnPantalla() const
{
    TCuenta cuenta;
    cuenta.setActiva(chkActiva->isChecked());
    cuenta.setOrden(sedOrden->value());
    cuenta.setNombre(txtNombre->text());
    cuenta.setCorreoElectronico(txtEMail->text());
    cuenta.setClave(txtClave->text());
    cuenta.setUsuario(txtUsuario->text());
    cuenta.setServidor(txtServidor->text());
    cuenta.setPuerto(quint16(sedPuerto->value()));
    cuenta.setAutenticacion(chkAutenticacion->isChecked());
    cuenta.setUseTLS(cmbUseTLS->currentIndex());
    cuenta.setEncriptacion(cmbSSLVersion->currentIndex() < 0 ? TextosCuenta::SinVersion
                                                             : cmbSSLVersion->currentIndex());
    return cuenta;
}

// Keeps the values in memory only; writing them to the database is left to the caller, who reads
// Cuenta().
bool TfrmCuentaEditar::Guardar()
{
    FCuenta = CuentaEnPantalla();
    return true;
}

void TfrmCuentaEditar::btnAceptarClick()
{
    if (Validar() && Guardar())
        accept();
}

void TfrmCuentaEditar::btnProbarClick()
{
    // The values on the screen, as they would be saved; nothing is stored.
    FPrueba->Iniciar(CuentaEnPantalla());
    // Changed after Iniciar has returned, so an exception from it leaves the button and the cursor
    // as they were.
    btnProbar->setEnabled(false);
    setCursor(Qt::BusyCursor);
}

void TfrmCuentaEditar::PruebaTerminada(bool exito, const QString &error)
{
    // Restored before the message, so the dialog is usable again however the message ends.
    btnProbar->setEnabled(true);
    unsetCursor();
    if (exito)
        FOwner->msg()->ShowMsg(QStringLiteral("Cuenta probada con éxito."), QStringLiteral("Probar cuenta"),
                               MB::IconInformation);
    else
        FOwner->msg()->ShowMsgError(QStringLiteral("No pudo ser validada la cuenta: %1").arg(error));
}
