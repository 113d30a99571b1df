/*
 * Keeps one mail account in a small database file and sends messages over SMTP, one connection per
 * message. AbrirMailingSDB() has to succeed before Guardar() can write; until then Registro()
 * gives null values. Sending does not read the database here: the account comes from the caller or
 * from the owning facade. Sending and testing both end in Sesion(), which checks the settings,
 * renders the message and only then uses the network. Its result is turned into a return value and
 * the text in FLastMsgError.
 */
#include "dMailing.h"

#include "db/DbError.h"
#include "files/FileDescriptor.h"
#include "files/OwnerOnly.h"
#include "smtp/SmtpClient.h"
#include "uCuentaSmtp.h"
#include "uDravikMailing.h"
#include "uDravikMimeMsg.h"
#include "uSinCongelar.h"
#include "uTablaCuenta.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Serves as both subject and body of the test mail.
const QString kTextoPrueba = QStringLiteral("Mensaje de prueba desde Dravik Mailing System.");
constexpr std::chrono::milliseconds kEsperaSmtp{60'000};

// Tests shorten the wait for a server that stops answering.
std::chrono::milliseconds esperaSmtp()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("DRAVIKKORR_SMTP_TIMEOUT_MS", &ok);
    // A missing, non-numeric, zero or negative value falls back to the 60 seconds; 1500 gives a
    // second and a half.
    return ok && ms > 0 ? std::chrono::milliseconds(ms) : kEsperaSmtp;
}

QString archivoLlave()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Dravik/DravikMailing.key");
}

QString SqlCrearTabla()
{
    QStringList columnas;
    for (const TablaCuenta::Columna &c : TablaCuenta::Columnas)
        columnas << QStringLiteral("%1 %2").arg(QLatin1String(c.nombre), QLatin1String(c.tipoSql));
    // An existing table is left as it is, so a column added to TablaCuenta::Columnas does not
    // reach files created earlier by this statement.
    return QStringLiteral("create table if not exists Cuenta (%1)").arg(columnas.join(QStringLiteral(", ")));
}

// For this user alone before the engine opens it: created 0600, or closed again when it was
// opened up to others (the engine gives its journal the store's mode).
void hacerPrivado(const QString &ruta)
{
    const QByteArray nativa = QFile::encodeName(ruta);
    // O_EXCL makes the call fail when the file exists, which leads to the tightening below. A new
    // file has its mode from the moment it is created, so it is at no time readable by others.
    const FileDescriptor fd(::open(nativa.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.isValid())
        OwnerOnly::tighten(ruta);
}

} // namespace

const QList<TdmMailing::TCifrado> &TdmMailing::memCifrado()
{
    static const QList<TCifrado> filas = {
        {-1, QStringLiteral("Ninguno")}, {0, QStringLiteral("SSL v2")},  {1, QStringLiteral("SSL v2.3")},
        {2, QStringLiteral("SSL v3")},   {3, QStringLiteral("TLS v1")},  {4, QStringLiteral("TLS v1.1")},
        {5, QStringLiteral("TLS v1.2")},
    };
    return filas;
}

const QStringList &TdmMailing::Columnas()
{
    // Built on the first call and kept, which also lets the function return a reference.
    static const QStringList columnas = [] {
        QStringList nombres;
        for (const TablaCuenta::Columna &c : TablaCuenta::Columnas)
            nombres << QLatin1String(c.nombre);
        return nombres;
    }();
    return columnas;
}

// With an owner that is not a TDravikMailing, or with none, the cast gives null, and
// CuentaGuardada() then falls back to an empty account.
TdmMailing::TdmMailing(QObject *AOwner)
    : QObject(AOwner)
    , FDravikMailing(qobject_cast<TDravikMailing *>(AOwner))
    , FMailingSDB(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                  + QStringLiteral("/DravikMailing.sdb"))
    , m_espera(esperaSmtp())
    , m_protector(archivoLlave(), QStringLiteral("DravikKorr"))
{
}

TdmMailing::~TdmMailing() = default;

bool TdmMailing::AbrirMailingSDB()
{
    return AbrirMailingSDB(FMailingSDB);
}

bool TdmMailing::AbrirMailingSDB(const QString &ABase)
{
    try {
        // The data set works on the connection, so it goes first. This also lets the method be
        // called again, with the same file or another one.
        fdtCuenta.reset();
        fdcMailing.close();
        QDir().mkpath(QFileInfo(ABase).absolutePath());
        // Has to follow mkpath, since the file cannot be created without its folder, and precede
        // open, which would otherwise create the file itself.
        hacerPrivado(ABase);
        fdcMailing.open(ABase, Db::Connection::OpenMode::Create);
        fdcMailing.exec(SqlCrearTabla());
        fdtCuenta = std::make_unique<Db::DataSet>(fdcMailing, QStringLiteral("select rowid, * from Cuenta"),
                                                  QStringLiteral("Cuenta"));
        fdtCuenta->open();
        return true;
    } catch (const Db::Error &e) {
        // A failed attempt leaves no half-open store: the null data set is what Registro() and
        // Guardar() test for, and Guardar() puts the text kept here into its exception.
        fdtCuenta.reset();
        fdcMailing.close();
        FUltimoDBError = e.message();
        return false;
    }
}

QVariantMap TdmMailing::Registro() const
{
    QVariantMap registro;
    const bool hay = fdtCuenta && !fdtCuenta->isEmpty();
    for (const QString &columna : Columnas())
        registro.insert(columna, hay ? fdtCuenta->value(columna) : QVariant());
    if (hay) {
        const QString guardada = fdtCuenta->text(QStringLiteral("Clave"));
        // Replaces the protected text the loop inserted.
        registro.insert(QStringLiteral("Clave"), m_protector.unprotect(guardada).value_or(guardada));
    }
    return registro;
}

void TdmMailing::Guardar(const QVariantMap &ARegistro)
{
    if (!fdtCuenta)
        throw std::runtime_error(
            QStringLiteral("No está abierto el archivo de la cuenta: %1").arg(FUltimoDBError).toStdString());
    OwnerOnly::tighten(fdcMailing.fileName());
    // Moves to the first row, so that the old password is read from, and the edit applied to, the
    // row that holds the account.
    fdtCuenta->first();
    const QString anterior = fdtCuenta->isEmpty() ? QString() : fdtCuenta->text(QStringLiteral("Clave"));
    const QString clave = ARegistro.value(QStringLiteral("Clave")).toString();
    // An empty password is stored as empty text and is not passed to the protector.
    const QString protegida = clave.isEmpty() ? QString() : m_protector.protect(clave, anterior);
    // Appending only to an empty table is what keeps the account a single row.
    if (fdtCuenta->isEmpty())
        fdtCuenta->append();
    else
        fdtCuenta->edit();
    // Every column is written. One that ARegistro lacks gets a null value, so callers must pass
    // the full record, not just the changes.
    for (const QString &columna : Columnas())
        fdtCuenta->setValue(columna, columna == QLatin1String("Clave") ? QVariant(protegida) : ARegistro.value(columna));
    fdtCuenta->post();
}

const TDravikCuentaCorreo &TdmMailing::CuentaGuardada() const
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const TDravikCuentaCorreo vacia;
    return FDravikMailing ? FDravikMailing->CuentaCorreo() : vacia;
}

// AError is written only on failure, so the caller passes it in empty and tests it afterwards.
Smtp::Settings TdmMailing::AsignarCuenta(const TDravikCuentaCorreo &ACuenta, QString &AError) const
{
    Smtp::Settings ajustes;
    ajustes.host = ACuenta.ServidorSMTP();
    // For example, 65561 becomes 25.
    ajustes.port = quint16(ACuenta.PuertoSMTP()); // its low 16 bits
    ajustes.helloName = QLatin1String(NombreSaludo);
    ajustes.connectTimeout = m_espera;
    ajustes.replyTimeout = m_espera;
    ajustes.dataTimeout = m_espera;
    // TLS here is always implicit; STARTTLS is never asked for.
    if (const auto error = CuentaSmtp::AplicarCodigos(ajustes, ACuenta.UsaCifrado() ? 1 : 0, ACuenta.Cifrado()))
        AError = error->message;
    return ajustes;
}

// Stops at the first failure, with its reason in error. Bad settings or a message that cannot be
// built return before any connection is made. A null AMsg asks for a connection only: there is no
// login and nothing is sent, so enviado stays false.
TdmMailing::Resultado TdmMailing::Sesion(const TDravikCuentaCorreo &ACuenta, const TDravikMimeMsg *AMsg) const
{
    Resultado r;
    const Smtp::Settings ajustes = AsignarCuenta(ACuenta, r.error);
    if (!r.error.isEmpty())
        return r;
    QByteArray datos;
    if (AMsg) {
        if (!AMsg->Error().isEmpty()) {
            r.error = AMsg->Error();
            return r;
        }
        try {
            // The extra header goes into this local builder, as AMsg is const.
            Mime::MessageBuilder mensaje = AMsg->Mensaje();
            mensaje.addHeader("X-Mailer", QLatin1String(AgenteCorreo));
            datos = mensaje.toBytes();
        } catch (const Mime::Error &e) {
            r.error = e.message();
            return r;
        }
    }
    const QString usuario = ACuenta.Usuario();
    const QString clave = ACuenta.Clave();
    // The lambda refers to the locals above, which live until this call returns. It has its own
    // copy of r, needs mutable to change it, and hands it back as the result.
    return SinCongelar([&, r]() mutable {
        Smtp::Client smtp;
        if (!smtp.connectToServer(ajustes)) {
            r.error = smtp.lastError().message;
            return r;
        }
        r.conectado = true;
        if (AMsg) {
            // Login is tried only with a user name and a server that offers LOGIN; otherwise the
            // message goes out without it. A failed login skips sendMail, so the error read below
            // is the login's.
            const bool autenticado = usuario.isEmpty() || !smtp.offersAuth(QStringLiteral("LOGIN")) || smtp.login(usuario, clave);
            r.enviado = autenticado && smtp.sendMail(AMsg->Remitente(), AMsg->Destinatarios(), datos);
            if (!r.enviado)
                r.error = smtp.lastError().message;
        }
        // The server's answer to the message decided the result; QUIT no longer counts.
        smtp.disconnectFromServer();
        return r;
    });
}

QString TdmMailing::EnviarMensaje(const TDravikMimeMsg &AMsg)
{
    return EnviarMensaje(AMsg, CuentaGuardada());
}

QString TdmMailing::EnviarMensaje(const TDravikMimeMsg &AMsg, const TDravikCuentaCorreo &ACuenta)
{
    FLastMsgError.clear();
    const Resultado r = Sesion(ACuenta, &AMsg);
    // Callers recognise success by the text "ok", not by an empty one.
    FLastMsgError = r.enviado ? QStringLiteral("ok") : r.error;
    return FLastMsgError;
}

// The test mail goes from the account's address to that same address. The return value depends on
// the request: with AEnviarMsg the mail must have been accepted, without it a connection is
// enough.
bool TdmMailing::ProbarConexion(const TDravikCuentaCorreo &ACuentaCorreo, bool AEnviarMsg)
{
    TDravikMimeMsg prueba;
    prueba.setOrganizacion(QStringLiteral("Dravik"));
    prueba.setTexto(kTextoPrueba);
    prueba.setDe(ACuentaCorreo.Completo());
    prueba.AgregarPara({ACuentaCorreo.Completo()});
    prueba.setAsunto(kTextoPrueba);
    const Resultado r = Sesion(ACuentaCorreo, AEnviarMsg ? &prueba : nullptr);
    if (!r.error.isEmpty())
        FLastMsgError = r.error;
    return AEnviarMsg ? r.enviado : r.conectado;
}

bool TdmMailing::ProbarConexion(bool AEnviarMsg)
{
    return ProbarConexion(CuentaGuardada(), AEnviarMsg);
}
