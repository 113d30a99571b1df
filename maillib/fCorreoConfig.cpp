/*
 * Builds a dialog for one mail account and moves its values between the controls and a QVariantMap
 * keyed by column name. MostrarValores fills the controls from such a map and Valores reads them
 * back; saving, testing, exporting and importing rely on these two, so a new field has to be added
 * to both. A missing value travels as a null QVariant and shows as an empty field or as no list
 * entry. The constructor loads the stored record last, once the controls and their connections
 * exist. Reported errors leave the dialog open with the typed values in place.
 */
#include "fCorreoConfig.h"

#include "dMailing.h"
#include "uArchivoCuenta.h"
#include "uCursorAplicacion.h"
#include "uDravikMailing.h"
#include "uMensajesXE.h"

#include "db/DbError.h"
#include "uFuncionesXE.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kFiltro = QStringLiteral("Configuracion de Dravik Mailing Systema (*.dravikcfg)");

// Turns a null or absent value into an empty string, so a field is cleared instead of keeping its
// old text. Valores does the reverse and turns empty text into null.
QString textoDe(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}

void avisarPuertoInvalido(const QString &texto)
{
    MostrarError(QStringLiteral("\"%1\" no es un número de puerto válido.").arg(texto));
}

} // namespace

// AOwner is held by reference and used again by later clicks, so it has to outlive the dialog.
TfrmCorreoConfig::TfrmCorreoConfig(TDravikMailing &AOwner, QWidget *parent)
    : QDialog(parent)
    , FMailing(AOwner)
{
    setObjectName(QStringLiteral("frmCorreoConfig"));
    setWindowTitle(QStringLiteral("Configuración del correo"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    FondoBlanco(this);

    auto edit = [this](const char *nombre) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nombre));
        e->setMinimumWidth(260);
        return e;
    };
    txtNombre = edit("txtNombre");
    txtCorreo = edit("txtCorreo");
    txtServidor = edit("txtServidor");
    txtPuerto = edit("txtPuerto");
    txtUsuario = edit("txtUsuario");
    txtClave = edit("txtClave");
    txtClave->setEchoMode(QLineEdit::Password);
    // These limits also cut text set by code: a loaded name of 120 characters would show its first
    // 100, and Valores would return just those.
    txtNombre->setMaxLength(100);
    txtCorreo->setMaxLength(100);
    txtServidor->setMaxLength(150);
    txtUsuario->setMaxLength(150);
    dchAutenticacion = new QCheckBox(QStringLiteral("Autenticacion"), this);
    dchAutenticacion->setObjectName(QStringLiteral("dchAutenticacion"));
    // The list shows c.second and carries c.first as item data. Valores and MostrarValores work
    // with the data, so the stored value does not depend on the row order.
    dlcCifrado = new QComboBox(this);
    dlcCifrado->setObjectName(QStringLiteral("dlcCifrado"));
    for (const TdmMailing::TCifrado &c : TdmMailing::memCifrado())
        dlcCifrado->addItem(c.second, c.first);
    // Connected after the list is filled, when row 0 is already current, which agrees with the
    // initial 0 in m_filaCifrado. Index -1 means that no entry is shown and is skipped: after row
    // 2 and then -1, the member still holds 2 for btnProbarClick.
    connect(dlcCifrado, &QComboBox::currentIndexChanged, this, [this](int fila) {
        if (fila >= 0)
            m_filaCifrado = fila;
    });

    auto *formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Nombre:"), txtNombre);
    formulario->addRow(QStringLiteral("Correo:"), txtCorreo);
    formulario->addRow(QStringLiteral("Servidor:"), txtServidor);
    formulario->addRow(QStringLiteral("Puerto:"), txtPuerto);
    formulario->addRow(QStringLiteral("Usuario:"), txtUsuario);
    formulario->addRow(QStringLiteral("Clave:"), txtClave);
    formulario->addRow(QString(), dchAutenticacion);
    formulario->addRow(QStringLiteral("Cifrado:"), dlcCifrado);

    btnProbar = new QPushButton(QStringLiteral("Probar conexión"), this);
    btnProbar->setObjectName(QStringLiteral("btnProbar"));
    // Push buttons in a dialog are auto-default unless told otherwise and take over Enter while
    // focused. Switching that off here and on btnCancelar leaves Enter to "Aceptar".
    btnProbar->setAutoDefault(false);
    sbtOpciones = new QToolButton(this);
    sbtOpciones->setObjectName(QStringLiteral("sbtOpciones"));
    sbtOpciones->setAutoRaise(true);
    sbtOpciones->setArrowType(Qt::DownArrow);
    sbtOpciones->setToolTip(QStringLiteral("Exportar o importar la configuración"));
    ppOpciones = new QMenu(this);
    ppOpciones->setObjectName(QStringLiteral("ppOpciones"));
    QAction *mnExportar = ppOpciones->addAction(QStringLiteral("Exportar..."), this, &TfrmCorreoConfig::mnExportarClick);
    mnExportar->setObjectName(QStringLiteral("mnExportar"));
    QAction *mnImportar = ppOpciones->addAction(QStringLiteral("Importar..."), this, &TfrmCorreoConfig::mnImportarClick);
    mnImportar->setObjectName(QStringLiteral("mnImportar"));
    connect(sbtOpciones, &QToolButton::clicked, this, [this] { ppOpciones->popup(QCursor::pos()); });
    aciMsg = new QProgressBar(this);
    aciMsg->setObjectName(QStringLiteral("aciMsg"));
    aciMsg->setRange(0, 1);
    aciMsg->setTextVisible(false);
    aciMsg->setFixedSize(64, 12);
    // Seen only while a test runs; its place stays so nothing moves.
    QSizePolicy lugar = aciMsg->sizePolicy();
    lugar.setRetainSizeWhenHidden(true);
    aciMsg->setSizePolicy(lugar);
    aciMsg->hide();

    btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnAceptar->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    connect(btnAceptar, &QPushButton::clicked, this, &TfrmCorreoConfig::btnAceptarClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnProbar, &QPushButton::clicked, this, &TfrmCorreoConfig::btnProbarClick);

    // QLabel has no clicked signal, so the dialog filters the label's events and eventFilter turns
    // a mouse release into a copy of the path.
    lblBase = new QLabel(FMailing.RutaConfig(), this);
    lblBase->setObjectName(QStringLiteral("lblBase"));
    lblBase->setStyleSheet(QStringLiteral("color: gray"));
    lblBase->setToolTip(QStringLiteral("Clic para copiar la ruta"));
    lblBase->setCursor(Qt::PointingHandCursor);
    lblBase->installEventFilter(this);

    auto *botones = new QHBoxLayout;
    botones->addWidget(btnProbar);
    botones->addWidget(sbtOpciones);
    botones->addWidget(aciMsg);
    botones->addStretch();
    botones->addWidget(btnAceptar);
    botones->addWidget(btnCancelar);

    auto *principal = new QVBoxLayout(this);
    principal->addLayout(formulario);
    principal->addLayout(botones);
    principal->addWidget(lblBase);
    principal->setSizeConstraint(QLayout::SetFixedSize);

    // Links neighbours in pairs: the 11 controls give 10 calls, the first from txtNombre to
    // txtCorreo. The controls must exist by now, so this has to stay below their creation.
    const QList<QWidget *> orden = Controles();
    for (qsizetype i = 1; i < orden.size(); ++i)
        setTabOrder(orden[i - 1], orden[i]);
    // Has to follow the connection of dlcCifrado, so that a stored choice also reaches
    // m_filaCifrado.
    MostrarValores(FMailing.dmMailing().Registro());
}

QVariantMap TfrmCorreoConfig::Valores() const
{
    QVariantMap r;
    auto texto = [](const QLineEdit *e) { return e->text().isEmpty() ? QVariant() : QVariant(e->text()); };
    r.insert(QStringLiteral("Nombre"), texto(txtNombre));
    r.insert(QStringLiteral("Correo"), texto(txtCorreo));
    r.insert(QStringLiteral("Servidor"), texto(txtServidor));
    // The flag separates a failed conversion from a real 0. " 587 " gives 587, while "58a" and an
    // empty field both give null; the callers decide whether null is acceptable.
    bool entero = false;
    const int puerto = txtPuerto->text().trimmed().toInt(&entero);
    r.insert(QStringLiteral("Puerto"), entero ? QVariant(puerto) : QVariant());
    r.insert(QStringLiteral("Usuario"), texto(txtUsuario));
    r.insert(QStringLiteral("Clave"), texto(txtClave));
    r.insert(QStringLiteral("Autenticacion"), dchAutenticacion->isChecked());
    r.insert(QStringLiteral("Cifrado"), dlcCifrado->currentIndex() < 0 ? QVariant() : dlcCifrado->currentData());
    return r;
}

// Writes to each field, also for keys absent from registro: value() then returns an invalid
// QVariant, which clears a text field and unticks the check box.
void TfrmCorreoConfig::MostrarValores(const QVariantMap &registro)
{
    txtNombre->setText(textoDe(registro.value(QStringLiteral("Nombre"))));
    txtCorreo->setText(textoDe(registro.value(QStringLiteral("Correo"))));
    txtServidor->setText(textoDe(registro.value(QStringLiteral("Servidor"))));
    txtPuerto->setText(textoDe(registro.value(QStringLiteral("Puerto"))));
    txtUsuario->setText(textoDe(registro.value(QStringLiteral("Usuario"))));
    txtClave->setText(textoDe(registro.value(QStringLiteral("Clave"))));
    dchAutenticacion->setChecked(registro.value(QStringLiteral("Autenticacion")).toBool());
    // toInt hands findData an integer whatever type the map holds. A code that is not in the list
    // gives -1, the same as null, and the box then shows no entry.
    const QVariant cifrado = registro.value(QStringLiteral("Cifrado"));
    dlcCifrado->setCurrentIndex(cifrado.isNull() ? -1 : dlcCifrado->findData(cifrado.toInt()));
}

QList<QWidget *> TfrmCorreoConfig::Controles() const
{
    return {txtNombre,        txtCorreo,  txtServidor, txtPuerto,  txtUsuario, txtClave,
            dchAutenticacion, dlcCifrado, btnProbar,   btnAceptar, btnCancelar};
}

void TfrmCorreoConfig::Habilitar(bool AEnabled)
{
    for (QWidget *w : Controles())
        w->setEnabled(AEnabled);
}

void TfrmCorreoConfig::btnAceptarClick()
{
    const QVariantMap valores = Valores();
    // Valores returns null for a blank port as well as an unreadable one, so the raw text tells
    // them apart: a blank passes on as null, "58a" stops here.
    if (!txtPuerto->text().trimmed().isEmpty() && valores.value(QStringLiteral("Puerto")).isNull()) {
        avisarPuertoInvalido(txtPuerto->text());
        txtPuerto->setFocus();
        return;
    }
    try {
        // accept() is reached just when Guardar returns normally; after either exception the user
        // can correct the values and try again.
        FMailing.dmMailing().Guardar(valores);
    } catch (const Db::Error &e) {
        MostrarError(QStringLiteral("No se pudo guardar la cuenta: %1").arg(e.message()));
        return;
    } catch (const std::runtime_error &e) {
        MostrarError(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

// Tests what the controls hold, without saving it. Unlike saving, a test needs a port, so a blank
// one is refused too.
void TfrmCorreoConfig::btnProbarClick()
{
    QVariantMap valores = Valores();
    if (valores.value(QStringLiteral("Puerto")).isNull()) {
        avisarPuertoInvalido(txtPuerto->text());
        return;
    }
    // The test takes the choice table's current row, also when the list shows no entry.
    valores.insert(QStringLiteral("Cifrado"), dlcCifrado->itemData(m_filaCifrado));
    TDravikCuentaCorreo cuenta;
    cuenta.Cargar(valores);

    PonerCursorAplicacion(Qt::WaitCursor);
    // A range of 0 to 0 makes Qt draw a busy indicator, since no end is known. The busy state is
    // undone before the result box opens, so the box appears with the normal cursor and an enabled
    // dialog.
    aciMsg->setRange(0, 0);
    aciMsg->show();
    Habilitar(false);
    const bool ok = FMailing.ProbarConexion(cuenta);
    aciMsg->hide();
    aciMsg->setRange(0, 1);
    Habilitar(true);
    QuitarCursorAplicacion();
    if (ok)
        MostrarMensaje(QStringLiteral("Se conecto y se envio un mensaje de prueba a %1").arg(cuenta.Correo()),
                       QStringLiteral("Configuracion de cuenta"), 64);
    else
        MostrarError(QStringLiteral("No se consiguio conectar al servidor: %1").arg(FMailing.UltimoSMTPError()));
}

// Writes the current content of the controls, so edits not yet accepted are exported too. A
// runtime_error ends the method before the success message.
void TfrmCorreoConfig::Exportar(const QString &ruta)
{
    try {
        ArchivoCuenta::Guardar(ruta, Valores());
    } catch (const std::runtime_error &e) {
        MostrarError(QString::fromUtf8(e.what()));
        return;
    }
    MostrarMensaje(QStringLiteral("Se exportó la configuración a \"%1\".\n\nEl archivo lleva la contraseña sin "
                                  "cifrar, para poder importarla en otro equipo; sólo su usuario puede leerlo. "
                                  "Guárdelo en un lugar seguro.")
                       .arg(ruta),
                   QStringLiteral("Exportar configuración de correo"), 64);
}

void TfrmCorreoConfig::Importar(const QString &ruta)
{
    try {
        // Leer has to return before MostrarValores starts, so a file that raises an error leaves
        // the fields as they were.
        MostrarValores(ArchivoCuenta::Leer(ruta));
    } catch (const std::runtime_error &e) {
        MostrarError(QString::fromUtf8(e.what()));
    }
}

void TfrmCorreoConfig::mnExportarClick()
{
    // Proposes a name while there is no earlier one. The two-argument arg() substitutes in a
    // single pass, so a "%2" inside the typed name stays plain text.
    if (m_rutaExportar.isEmpty())
        m_rutaExportar = QStringLiteral("Configuracion de correo de %1 (%2)").arg(txtNombre->text(), txtCorreo->text());
    QFileDialog fsvExportar(this, QStringLiteral("Exportar configuración de correo"), m_rutaExportar, kFiltro);
    fsvExportar.setAcceptMode(QFileDialog::AcceptSave);
    fsvExportar.setLabelText(QFileDialog::Accept, QStringLiteral("Exportar"));
    fsvExportar.setDefaultSuffix(QLatin1String(ArchivoCuenta::Extension));
    fsvExportar.selectFile(m_rutaExportar);
    if (fsvExportar.exec() != QDialog::Accepted || fsvExportar.selectedFiles().isEmpty())
        return;
    // Kept so that the next export from this window starts from the same path.
    m_rutaExportar = fsvExportar.selectedFiles().constFirst();
    Exportar(m_rutaExportar);
}

void TfrmCorreoConfig::mnImportarClick()
{
    QFileDialog fodImportar(this, QStringLiteral("Importar"), QString(), kFiltro);
    fodImportar.setAcceptMode(QFileDialog::AcceptOpen);
    fodImportar.setFileMode(QFileDialog::ExistingFile);
    fodImportar.setLabelText(QFileDialog::Accept, QStringLiteral("Importar"));
    fodImportar.setDefaultSuffix(QLatin1String(ArchivoCuenta::Extension));
    if (fodImportar.exec() == QDialog::Accepted && !fodImportar.selectedFiles().isEmpty())
        Importar(fodImportar.selectedFiles().constFirst());
}

void TfrmCorreoConfig::lblBaseClick()
{
    QGuiApplication::clipboard()->setText(lblBase->text());
}

// The release is observed, not consumed: the base class result is returned, so the label still
// gets its event.
bool TfrmCorreoConfig::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == lblBase && evento->type() == QEvent::MouseButtonRelease)
        lblBaseClick();
    return QDialog::eventFilter(objeto, evento);
}
