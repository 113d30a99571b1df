/*
 * Runs a four-page wizard that gathers the data of a mail account, has TSondaCuenta test it and
 * can be accepted only from its last page. A button click reaches wizCuentasButtonClick, which
 * moves through IrA: the page being left is checked, the stack switches, and wizCuentasPageChanged
 * adjusts the buttons and, on the test page, starts the test. The probe reports through signals
 * while the dialog stays responsive, and its Terminada signal leads to ProbarTerminado, which
 * moves to the last page or shows the log. FCuenta carries the account between these steps, while
 * bEnProceso and bCancelar tell the Cancel button and the end of the test what is going on.
 */
#include "fCuentaAsistente.h"

#include "dBase.h"
#include "uDialogoCuentas.h"
#include "uMyMessage.h"
#include "uFuncionesXE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Indexed by page number in wizCuentasPageChanged, so the order must match that in which
// CrearControles adds the pages; a new page needs its title at the same position.
const QStringList Titulos = {QStringLiteral("Datos de la cuenta"), QStringLiteral("Configuración manual"),
                             QStringLiteral("Obteniendo información de la cuenta"),
                             QStringLiteral("Cuenta verificada correctamente")};
const QString TextoFalta = QStringLiteral("Capture la información que hace falta");

QLineEdit *cuadro(const char *nombre, QWidget *padre, bool clave = false)
{
    auto *cuadro = new QLineEdit(padre);
    cuadro->setObjectName(QLatin1String(nombre));
    if (clave)
        cuadro->setEchoMode(QLineEdit::Password);
    return cuadro;
}

QLabel *etiqueta(const char *nombre, const QString &texto, QWidget *padre)
{
    auto *etiqueta = new QLabel(texto, padre);
    etiqueta->setObjectName(QLatin1String(nombre));
    // Some of these labels later show text reported by the probe; as plain text, any markup in it
    // appears literally instead of being rendered.
    etiqueta->setTextFormat(Qt::PlainText);
    return etiqueta;
}

// The Delete key empties the protocol list, as no version at all is a valid choice.
class BorrarConSuprimir : public QObject
{
public:
    using QObject::QObject;

protected:
    // The cast relies on the filter being installed on a combo box and nothing else. Returning
    // true consumes the key, so the list does not process it as well; the resulting index of -1 is
    // what ProbarCuenta turns into SinVersion.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Delete) {
            static_cast<QComboBox *>(objeto)->setCurrentIndex(-1);
            return true;
        }
        return QObject::eventFilter(objeto, evento);
    }
};

} // namespace

// The controls must exist before the signals are connected, since the slots write to the labels
// and the log. The closing call to wizCuentasPageChanged sets title and buttons for the first
// page, which no page change has done yet; the window is still hidden then, so that call stops
// before its focus and test part.
TfrmCuentaAsistente::TfrmCuentaAsistente(TdmBase *owner, QWidget *parent)
    : QDialog(parent)
    , FOwner(owner)
    , FSonda(new TSondaCuenta(owner, this))
{
    setObjectName(QStringLiteral("frmCuentaAsistente"));
    setWindowTitle(QStringLiteral("Asistente para cuenta nueva de correo electrónico"));
    FondoBlanco(this);
    // ProbarCuenta builds the manual account as a copy of FCuenta, so this flag reaches both kinds
    // of test.
    FCuenta.setActiva(true);
    CrearControles();
    resize(634, 511);

    connect(FSonda, &TSondaCuenta::Mensaje, this, &TfrmCuentaAsistente::setMsg);
    connect(FSonda, &TSondaCuenta::Linea, this, &TfrmCuentaAsistente::AgregarLogAsistente);
    connect(FSonda, &TSondaCuenta::Servidor, this, &TfrmCuentaAsistente::setServidor);
    connect(FSonda, &TSondaCuenta::Puerto, this, &TfrmCuentaAsistente::setPuerto);
    connect(FSonda, &TSondaCuenta::Autenticacion, this, &TfrmCuentaAsistente::setAutenticacion);
    connect(FSonda, &TSondaCuenta::Encriptacion, this, &TfrmCuentaAsistente::setEncriptacion);
    connect(FSonda, &TSondaCuenta::Terminada, this, &TfrmCuentaAsistente::ProbarTerminado);
    wizCuentasPageChanged();
}

TfrmCuentaAsistente::~TfrmCuentaAsistente() = default;

void TfrmCuentaAsistente::CrearControles()
{
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    lblTitulo = etiqueta("lblTitulo", Titulos.first(), this);
    QFont grande = lblTitulo->font();
    // Scales whatever size the desktop font has: 10 points become 16.
    grande.setPointSizeF(grande.pointSizeF() * 1.6);
    lblTitulo->setFont(grande);
    QPalette azul = lblTitulo->palette();
    azul.setColor(QPalette::WindowText, QColor(0x00, 0x33, 0x99));
    lblTitulo->setPalette(azul);
    lblTitulo->setContentsMargins(24, 16, 24, 12);
    raiz->addWidget(lblTitulo);
    const auto linea = [this] {
        auto *linea = new QFrame(this);
        linea->setFrameShape(QFrame::HLine);
        linea->setFrameShadow(QFrame::Plain);
        QPalette gris = linea->palette();
        gris.setColor(QPalette::WindowText, QColor(0xDF, 0xDF, 0xDF));
        linea->setPalette(gris);
        return linea;
    };
    raiz->addWidget(linea());

    wizCuentas = new QStackedWidget(this);
    wizCuentas->setObjectName(QStringLiteral("wizCuentas"));
    wizCuentas->setContentsMargins(40, 8, 40, 8);
    // The order of these four calls gives the pages their indexes, 0 to 3, which are compared with
    // the wip constants and used to pick the title. Moving one means changing those too.
    wizCuentas->addWidget(CrearInicio());
    wizCuentas->addWidget(CrearManual());
    wizCuentas->addWidget(CrearProbar());
    wizCuentas->addWidget(CrearFinalizar());
    raiz->addWidget(wizCuentas, 1);
    raiz->addWidget(linea());

    auto *pie = new QFrame(this);
    pie->setObjectName(QStringLiteral("pnlBotones"));
    // A child widget does not paint its palette's window colour by itself; without this the grey
    // set below would not show.
    pie->setAutoFillBackground(true);
    QPalette gris = pie->palette();
    gris.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    pie->setPalette(gris);
    auto *botones = new QHBoxLayout(pie);
    botones->setContentsMargins(12, 10, 12, 10);
    botones->addStretch(1);
    const auto boton = [&](const char *nombre, const QString &texto, Boton clase) {
        auto *b = new QPushButton(texto, pie);
        b->setObjectName(QLatin1String(nombre));
        // In a dialog an auto-default button takes over the Enter key when it gets the focus; with
        // this off, Enter stays with the button made default explicitly.
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
        // The inner handler copies clase because the parameter is gone by the time the button is
        // clicked.
        connect(b, &QPushButton::clicked, this,
                DialogoCuentas::Manejador(FOwner, [this, clase] { wizCuentasButtonClick(clase); }));
        botones->addWidget(b);
        return b;
    };
    btnAtras = boton("btnAtras", QStringLiteral("< Atrás"), Boton::Atras);
    btnSiguiente = boton("btnSiguiente", QStringLiteral("Siguiente >"), Boton::Siguiente);
    btnFinalizar = boton("btnFinalizar", QStringLiteral("Finalizar"), Boton::Finalizar);
    btnCancelar = boton("btnCancelar", QStringLiteral("Cancelar"), Boton::Cancelar);
    btnSiguiente->setDefault(true);
    raiz->addWidget(pie);
}

QWidget *TfrmCuentaAsistente::CrearInicio()
{
    auto *pagina = new QWidget(wizCuentas);
    pagina->setObjectName(QStringLiteral("wipInicio"));
    auto *columna = new QVBoxLayout(pagina);
    columna->setSpacing(10);

    rbtAutomatico = new QRadioButton(QStringLiteral("Encontrar configuación de tu cuenta"), pagina);
    rbtAutomatico->setObjectName(QStringLiteral("rbtAutomatico"));
    rbtAutomatico->setChecked(true);
    columna->addWidget(rbtAutomatico);

    auto *datos = new QHBoxLayout;
    datos->setContentsMargins(24, 0, 0, 0);
    auto *dibujo = new QLabel(pagina);
    dibujo->setPixmap(DialogoCuentas::Icono("cuenta").pixmap(64, 64));
    dibujo->setAlignment(Qt::AlignTop);
    datos->addWidget(dibujo);
    auto *forma = new QFormLayout;
    forma->setContentsMargins(16, 0, 0, 0);
    txtNombre = cuadro("txtNombre", pagina);
    txtEMail = cuadro("txtEMail", pagina);
    txtClave = cuadro("txtClave", pagina, true);
    forma->addRow(QStringLiteral("Nombre:"), txtNombre);
    forma->addRow(QStringLiteral("Correo:"), txtEMail);
    forma->addRow(QStringLiteral("Clave:"), txtClave);
    auto *pista = etiqueta("lblPista", QStringLiteral("Anote la información y haga clic en Siguiente"), pagina);
    pista->setWordWrap(true);
    forma->addRow(pista);
    datos->addLayout(forma, 1);
    columna->addLayout(datos);
    columna->addSpacing(12);

    rbtManual = new QRadioButton(QStringLiteral("Configurar manualmente"), pagina);
    rbtManual->setObjectName(QStringLiteral("rbtManual"));
    columna->addWidget(rbtManual);
    columna->addStretch(1);
    // Switching the choice toggles both buttons, so the slot runs twice; that does no harm, as it
    // reads the resulting state instead of counting changes.
    for (QRadioButton *opcion : {rbtAutomatico, rbtManual})
        connect(opcion, &QRadioButton::toggled, this, &TfrmCuentaAsistente::rbtAutomaticoClick);
    return pagina;
}

QWidget *TfrmCuentaAsistente::CrearManual()
{
    auto *pagina = new QWidget(wizCuentas);
    pagina->setObjectName(QStringLiteral("wipManual"));
    auto *forma = new QFormLayout(pagina);
    forma->setVerticalSpacing(10);
    txtNombreManual = cuadro("txtNombreManual", pagina);
    txtEMailManual = cuadro("txtEMailManual", pagina);
    txtUsuario = cuadro("txtUsuario", pagina);
    txtClaveManual = cuadro("txtClaveManual", pagina, true);
    chlAutenticacion = new QCheckBox(QStringLiteral("Requiere autenticación"), pagina);
    chlAutenticacion->setObjectName(QStringLiteral("chlAutenticacion"));
    txtServidor = cuadro("txtServidor", pagina);
    sedPuerto = new QSpinBox(pagina);
    sedPuerto->setObjectName(QStringLiteral("sedPuerto"));
    sedPuerto->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The upper limit makes the value fit the quint16 that ProbarCuenta converts it to. Zero can
    // be typed, but wizCuentasPageChanging refuses it.
    sedPuerto->setRange(0, 65535);
    sedPuerto->setValue(25);
    sedPuerto->setMaximumWidth(90);
    cmbUseTLS = new QComboBox(pagina);
    cmbUseTLS->setObjectName(QStringLiteral("cmbUseTLS"));
    cmbSSLVersion = new QComboBox(pagina);
    cmbSSLVersion->setObjectName(QStringLiteral("cmbSSLVersion"));
    // The combo box is the filter's parent, so the filter lives exactly as long as the list it
    // serves.
    cmbSSLVersion->installEventFilter(new BorrarConSuprimir(cmbSSLVersion));
    DialogoCuentas::LlenarCifrado(cmbUseTLS, cmbSSLVersion);

    forma->addRow(QStringLiteral("Nombre:"), txtNombreManual);
    forma->addRow(QStringLiteral("Correo:"), txtEMailManual);
    forma->addRow(QStringLiteral("Usuario:"), txtUsuario);
    forma->addRow(QStringLiteral("Clave:"), txtClaveManual);
    forma->addRow(QString(), chlAutenticacion);
    forma->addRow(QStringLiteral("Servidor:"), txtServidor);
    forma->addRow(QStringLiteral("Puerto:"), sedPuerto);
    auto *cifrado = new QHBoxLayout;
    cifrado->setSpacing(8);
    cifrado->addWidget(cmbUseTLS, 1);
    cifrado->addWidget(cmbSSLVersion, 1);
    forma->addRow(QStringLiteral("Conexión cifrada:"), cifrado);
    // Waits for the end of editing instead of following each key. The slot fills only an empty
    // user name, so on the first key of "ana@" it would copy "a" and then leave it at that.
    connect(txtEMailManual, &QLineEdit::editingFinished, this,
            &TfrmCuentaAsistente::txtEMailManualPropertiesEditValueChanged);
    return pagina;
}

QWidget *TfrmCuentaAsistente::CrearProbar()
{
    auto *pagina = new QWidget(wizCuentas);
    pagina->setObjectName(QStringLiteral("wipProbar"));
    auto *columna = new QVBoxLayout(pagina);
    columna->setSpacing(6);
    lblServidor = etiqueta("lblServidor", QStringLiteral("Servidor:"), pagina);
    lblPuerto = etiqueta("lblPuerto", QStringLiteral("Puerto:"), pagina);
    lblAutenticacion = etiqueta("lblAutenticacion", QStringLiteral("Autenticación:"), pagina);
    lblEncriptacion = etiqueta("lblEncriptacion", QStringLiteral("Encriptación:"), pagina);
    for (QLabel *dato : {lblServidor, lblPuerto, lblAutenticacion, lblEncriptacion})
        columna->addWidget(dato);

    auto *panel = new QFrame(pagina);
    panel->setObjectName(QStringLiteral("pnlMsg"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *enPanel = new QVBoxLayout(panel);
    lblMsg = etiqueta("lblMsg", QStringLiteral("Validando la cuenta"), panel);
    lblMsg->setWordWrap(true);
    QFont negrita = lblMsg->font();
    negrita.setBold(true);
    lblMsg->setFont(negrita);
    aciDatos = new QProgressBar(panel);
    aciDatos->setObjectName(QStringLiteral("aciDatos"));
    aciDatos->setTextVisible(false);
    aciDatos->setMaximumHeight(10);
    // With a range of 0 to 1 the bar stands still; ProbarCuenta sets 0 to 0 to animate it and
    // ProbarTerminado restores this range.
    aciDatos->setRange(0, 1);
    enPanel->addWidget(lblMsg);
    enPanel->addWidget(aciDatos);
    columna->addSpacing(8);
    columna->addWidget(panel);

    memLog = new QPlainTextEdit(pagina);
    memLog->setObjectName(QStringLiteral("memLog"));
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    memLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Lines are collected here while hidden; ProbarTerminado shows the log when a test does not
    // succeed.
    memLog->hide();
    columna->addWidget(memLog, 1);
    columna->addStretch(0);
    return pagina;
}

QWidget *TfrmCuentaAsistente::CrearFinalizar()
{
    auto *pagina = new QWidget(wizCuentas);
    pagina->setObjectName(QStringLiteral("wipFinalizar"));
    auto *columna = new QVBoxLayout(pagina);
    columna->setSpacing(16);
    auto *fila = new QHBoxLayout;
    auto *dibujo = new QLabel(pagina);
    dibujo->setPixmap(DialogoCuentas::Icono("cuenta").pixmap(64, 64));
    fila->addWidget(dibujo, 0, Qt::AlignTop);
    auto *textos = new QVBoxLayout;
    lblCuenta = etiqueta("lblCuenta", QStringLiteral("Tu cuenta ha sido verificada correctamente"), pagina);
    lblCuenta->setWordWrap(true);
    textos->addWidget(lblCuenta);
    textos->addWidget(etiqueta("lblFinalizar", QStringLiteral("Haz clic en Finalizar para terminar el proceso."), pagina));
    fila->addLayout(textos, 1);
    columna->addLayout(fila);
    columna->addStretch(1);
    return pagina;
}

int TfrmCuentaAsistente::Pagina() const
{
    return wizCuentas->currentIndex();
}

// The first page gets its focus here because wizCuentasPageChanged, when called from the
// constructor, returns before setting it.
void TfrmCuentaAsistente::showEvent(QShowEvent *event)
{
    DialogoCuentas::ColocarSobreActiva(this);
    QDialog::showEvent(event);
    if (Pagina() == wipInicio)
        txtNombre->setFocus();
}

// Disabling the boxes keeps their text, so what was typed is still copied to the manual page by
// the Next button.
void TfrmCuentaAsistente::rbtAutomaticoClick()
{
    const bool automatico = rbtAutomatico->isChecked();
    for (QLineEdit *cuadro : {txtNombre, txtEMail, txtClave})
        cuadro->setEnabled(automatico);
}

// Offers the address as user name, but never replaces one that is already there.
void TfrmCuentaAsistente::txtEMailManualPropertiesEditValueChanged()
{
    if (txtUsuario->text().isEmpty())
        txtUsuario->setText(txtEMailManual->text());
}

// Escape and the window's close button end up here in a QDialog. Sending them through the Cancel
// branch means a running test is stopped first instead of the dialog closing under it; that branch
// calls QDialog::reject by its full name, as a plain reject() would come back here endlessly.
void TfrmCuentaAsistente::reject()
{
    DialogoCuentas::Proteger(FOwner, [this] { wizCuentasButtonClick(Boton::Cancelar); });
}

// Each button acts according to the current page, and a combination without a branch does nothing:
// Back on the first page, for instance, or Finish before the last one.
void TfrmCuentaAsistente::wizCuentasButtonClick(Boton boton)
{
    unsetCursor();
    const int actual = Pagina();
    switch (boton) {
    case Boton::Siguiente:
        if (actual == wipInicio) {
            // The start page's data goes both to FCuenta, for the automatic test, and to the
            // manual page as a starting point. This happens before IrA checks the page, and again
            // on each pass, so it replaces what the manual page held for these fields.
            FCuenta.setNombre(txtNombre->text());
            FCuenta.setCorreoElectronico(txtEMail->text());
            FCuenta.setClave(txtClave->text());
            txtNombreManual->setText(txtNombre->text());
            txtEMailManual->setText(txtEMail->text());
            txtClaveManual->setText(txtClave->text());
            txtUsuario->setText(txtEMail->text());
            IrA(rbtManual->isChecked() ? wipManual : wipProbar);
        } else if (actual == wipManual) {
            IrA(wipProbar);
        }
        break;
    case Boton::Atras:
        if (actual == wipFinalizar)
            IrA(wipInicio);
        else if (actual > wipInicio)
            IrA(actual == wipProbar ? wipManual : actual - 1);
        break;
    case Boton::Cancelar:
        // During a test, Cancel only stops the probe and the dialog stays open; once
        // ProbarTerminado has cleared bEnProceso, another Cancel closes it. The flag lets
        // ProbarTerminado note in the log that the user ended the attempt.
        bCancelar = true;
        if (!bEnProceso)
            QDialog::reject();
        else
            FSonda->Cancelar(); // the attempt in progress is left behind at once
        break;
    case Boton::Finalizar:
        if (actual == wipFinalizar)
            accept();
        break;
    }
}

// Tells whether the page may be left, and shows the message when it may not. The start page needs
// its three fields only for the automatic choice; the manual page needs all but the user name,
// with a port of at least 1. The other two pages hold no input and always pass.
bool TfrmCuentaAsistente::wizCuentasPageChanging(int actual)
{
    bool completa = true;
    if (actual == wipInicio) {
        completa = rbtManual->isChecked()
                   || (!txtNombre->text().isEmpty() && !txtEMail->text().isEmpty() && !txtClave->text().isEmpty());
    } else if (actual == wipManual) {
        completa = !txtEMailManual->text().isEmpty() && !txtNombreManual->text().isEmpty()
                   && !txtClaveManual->text().isEmpty() && !txtServidor->text().isEmpty() && sedPuerto->value() > 0;
    }
    if (!completa)
        FOwner->msg()->ShowMsgError(TextoFalta);
    return completa;
}

// Every page change goes through here, so none escapes the check. When it refuses, the current
// page stays and nothing is started.
void TfrmCuentaAsistente::IrA(int pagina)
{
    if (!wizCuentasPageChanging(Pagina()))
        return;
    wizCuentas->setCurrentIndex(pagina);
    wizCuentasPageChanged();
}

void TfrmCuentaAsistente::wizCuentasPageChanged()
{
    const int pagina = Pagina();
    lblTitulo->setText(Titulos.at(pagina));
    // Back stays off during the test, so the page cannot be left while the probe works;
    // ProbarTerminado turns it on again.
    btnAtras->setEnabled(pagina != wipProbar);
    btnSiguiente->setEnabled(pagina == wipInicio || pagina == wipManual);
    btnSiguiente->setVisible(pagina != wipFinalizar);
    btnFinalizar->setVisible(pagina == wipFinalizar);
    btnFinalizar->setDefault(pagina == wipFinalizar);
    if (!isVisible())
        return;
    switch (pagina) {
    case wipInicio:
        txtNombre->setFocus();
        break;
    case wipManual:
        // Coming back from an automatic test, the choice is still the automatic one. Switching it
        // makes the next test use the fields of this page, as the test page reads this button to
        // choose the kind.
        if (!rbtManual->isChecked())
            rbtManual->setChecked(true);
        txtNombreManual->setFocus();
        break;
    case wipProbar:
        // Showing the page is what starts the test, so each arrival at it, from either page,
        // begins a new attempt.
        ProbarCuenta(!rbtManual->isChecked());
        break;
    case wipFinalizar:
        lblCuenta->setText(QStringLiteral("Tu cuenta %1 ha sido verificada correctamente").arg(txtEMail->text()));
        break;
    }
}

// A message replaces the label's text and is also kept in the log; the probe's Linea signal goes
// to the log alone.
void TfrmCuentaAsistente::setMsg(const QString &texto)
{
    lblMsg->setText(texto);
    AgregarLogAsistente(texto);
}

void TfrmCuentaAsistente::setServidor(const QString &servidor)
{
    lblServidor->setText(QStringLiteral("Servidor: %1").arg(servidor));
}

void TfrmCuentaAsistente::setPuerto(int puerto)
{
    lblPuerto->setText(QStringLiteral("Puerto: %1").arg(puerto));
}

void TfrmCuentaAsistente::setAutenticacion(const QString &texto)
{
    lblAutenticacion->setText(QStringLiteral("Autenticación: %1").arg(texto));
}

void TfrmCuentaAsistente::setEncriptacion(const QString &texto)
{
    lblEncriptacion->setText(QStringLiteral("Encriptación: %1").arg(texto));
}

void TfrmCuentaAsistente::AgregarLogAsistente(const QString &texto)
{
    memLog->appendPlainText(QStringLiteral(" - %1").arg(texto));
}

// Only starts the attempt: the probe's signals bring the progress, and ProbarTerminado undoes the
// busy state set here. The flags are set before the probe starts, so Cancel already finds the test
// in progress and a cancellation of an earlier attempt is forgotten.
void TfrmCuentaAsistente::ProbarCuenta(bool automatico)
{
    setCursor(Qt::BusyCursor); // busy, yet Cancel still answers
    memLog->clear();
    bEnProceso = true;
    bCancelar = false;
    // An empty range turns the bar into a busy indicator, as the length of the test is not known.
    aciDatos->setRange(0, 0);
    btnSiguiente->setEnabled(false);
    if (automatico) {
        FSonda->IniciarAutomatico(FCuenta);
        return;
    }
    // Works on a copy, so FCuenta keeps its values until ProbarTerminado takes over the probe's
    // account.
    TCuenta manual = FCuenta;
    manual.setNombre(txtNombreManual->text());
    manual.setCorreoElectronico(txtEMailManual->text());
    manual.setServidor(txtServidor->text());
    manual.setPuerto(quint16(sedPuerto->value()));
    manual.setUsuario(txtUsuario->text());
    manual.setClave(txtClaveManual->text());
    // The list positions themselves are stored, so the order in which LlenarCifrado adds the items
    // is part of the data. No selection in the version list, -1, becomes SinVersion, while its
    // first item is stored as 0.
    manual.setUseTLS(cmbUseTLS->currentIndex());
    manual.setEncriptacion(cmbSSLVersion->currentIndex() < 0 ? TextosCuenta::SinVersion : cmbSSLVersion->currentIndex());
    FSonda->IniciarManual(manual);
}

// Handles success, failure and cancellation alike. The probe's account is taken over in each case,
// and the busy state is cleared before any page change, so that Cancel closes the dialog from here
// on.
void TfrmCuentaAsistente::ProbarTerminado(bool exito)
{
    FCuenta = FSonda->Cuenta();
    btnAtras->setEnabled(true);
    btnSiguiente->setEnabled(exito);
    aciDatos->setRange(0, 1);
    bEnProceso = false;
    if (bCancelar)
        AgregarLogAsistente(QStringLiteral("*** CANCELADO POR EL USUARIO ***"));
    unsetCursor();
    if (exito) {
        IrA(wipFinalizar);
        return;
    }
    // Without success the wizard stays on the test page with the log open, and setMsg adds the
    // closing message to it as the last line. Back then leads to the manual page.
    memLog->show();
    setMsg(QStringLiteral("No se pudo verificar su cuenta, revise el Log para mas información"));
}
