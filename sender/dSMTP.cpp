/*
 * Sends mails one at a time over a single SMTP connection that it opens, reopens and authenticates
 * as needed. The Conectar overloads store the account and TLS choice that every later reconnect
 * reuses, so a send can restore its session without the caller. A send turns addresses into
 * envelope form, makes sure a session is usable, logs in on first use, starts the transaction and
 * finally waits for the server's verdict. Failures pass through the two Fallar overloads, which
 * keep the text, the code and the temporary-refusal class. The login flag belongs to one session
 * and is cleared whenever that session is ended or replaced here.
 */
#include "dSMTP.h"

#include "uCuentaSmtp.h"
#include "uListaTexto.h"

#include <QUrl>

namespace {

// Priority headers as the common mail programs write and read them; normal writes none.
struct Prioridad
{
    const char *xPriority;
    const char *importance;
};
constexpr Prioridad kPrioridadBaja{"4 (Low)", "low"};
constexpr Prioridad kPrioridadMaxima{"1 (Highest)", "high"};

// The envelope wants ASCII: the domain goes as IDNA, the local part is ASCII already
// (the message builder refuses anything else).
QByteArray direccionSobre(const QString &direccion)
{
    const qsizetype arroba = direccion.lastIndexOf(u'@');
    const QByteArray dominio = arroba < 0 ? QByteArray() : QUrl::toAce(direccion.mid(arroba + 1));
    // Reached without an @ or when toAce rejects the domain, for which it returns an empty array.
    // The address then goes on whole, leaving its refusal to a later step.
    if (dominio.isEmpty())
        return direccion.toUtf8();
    return direccion.left(arroba).toUtf8() + '@' + dominio;
}

} // namespace

TdmSMTP::TdmSMTP() = default;

TdmSMTP::~TdmSMTP()
{
    Desconectar();
}

void TdmSMTP::setPuerto(int valor)
{
    FPuerto = valor;
    // The cast wraps: 65561 stays in FPuerto, but the client gets 25.
    m_ajustes.port = quint16(valor);
}

void TdmSMTP::setAutenticacion(bool valor)
{
    FAutenticacion = valor;
    m_autenticar = valor;
}

void TdmSMTP::setPuertoSSL(int valor)
{
    FPuertoSSL = valor;
    // Reads FUsaSSL as it is now, and setUsaSSL does not recompute the port, so UsaSSL has to be
    // set first. With SSL on, setPuerto(25) and then setPuertoSSL(465) leaves 465; the reverse
    // order leaves 25.
    m_ajustes.port = quint16(FUsaSSL ? FPuertoSSL : FPuerto);
}

bool TdmSMTP::Conectar()
{
    return IntentarConexion();
}

bool TdmSMTP::Conectar(const QString &servidor, int puerto, bool autenticacion, const QString &usuario,
                       const QString &clave)
{
    Asignar(servidor, puerto, autenticacion, usuario, clave);
    // Stays in force for later reconnects too. m_useTls and m_sslMode keep their values, but
    // IntentarConexion passes 0 as the TLS mode while this is false.
    FUsaSSL = false;
    return IntentarConexion();
}

bool TdmSMTP::Conectar(const QString &servidor, int puerto, bool autenticacion, const QString &usuario,
                       const QString &clave, int sslMode)
{
    Asignar(servidor, puerto, autenticacion, usuario, clave);
    FUsaSSL = true;
    m_sslMode = sslMode;
    return IntentarConexion();
}

bool TdmSMTP::Conectar(const QString &servidor, int puerto, bool autenticacion, const QString &usuario,
                       const QString &clave, int sslMode, int useTls)
{
    m_sslMode = sslMode;
    Asignar(servidor, puerto, autenticacion, usuario, clave);
    m_useTls = useTls;
    FUsaSSL = true;
    return IntentarConexion();
}

void TdmSMTP::Desconectar()
{
    if (smtp.isConnected())
        smtp.disconnectFromServer();
    m_autenticado = false;
}

void TdmSMTP::CerrarConexion()
{
    smtp.abort();
    m_autenticado = false;
}

bool TdmSMTP::EnviarCorreo()
{
    QByteArray mensaje;
    try {
        mensaje = m_msg.toBytes(); // reads the pictures and attachments
    } catch (const Mime::Error &error) {
        return FallarMensaje(error);
    }
    return EnviarCorreo(m_msg, mensaje);
}

bool TdmSMTP::EnviarCorreo(const Mime::MessageBuilder &msg, const QByteArray &mensaje, const TSobre &siguiente)
{
    // TerminarCorreo runs only after a successful start; a failed start has already recorded its
    // reason.
    return IniciarCorreo(msg, mensaje, siguiente) && TerminarCorreo();
}

bool TdmSMTP::TerminarCorreo()
{
    // No retry here: the message has gone out and the server may have accepted it, so sending
    // again could deliver it twice.
    return smtp.finishMail() || Fallar(smtp.lastError());
}

bool TdmSMTP::IniciarCorreo(const Mime::MessageBuilder &msg, const QByteArray &mensaje, const TSobre &siguiente)
{
    const Smtp::Client::Envelope sobre = Sobre({msg.from().address, msg.recipients()});
    const Smtp::Client::Envelope proximo = Sobre(siguiente);
    // The session waits for another mail announced with the last one, or the server closed it
    // meanwhile (idle servers do): a new session to the same account takes this one.
    const bool otra = smtp.announcedOther(sobre.from, sobre.recipients, mensaje);
    // A failed reconnect has already recorded its error. A successful one clears m_autenticado, so
    // Transaccion logs in again before the mail starts.
    if ((otra || !smtp.checkSession()) && !IntentarConexion())
        return false;
    if (Transaccion(sobre, mensaje, proximo))
        return true;
    // A transaction that failed before its message went out cannot have been delivered: once
    // more over a new session, unless the server refused it (a 421 only closes the session).
    const Smtp::Error error = smtp.lastError();
    // A timeout at RCPT TO qualifies for the second attempt; a timeout at EndOfData does not, nor
    // does a 550 reply at any step.
    const bool sinEntregar = error.step != Smtp::Step::EndOfData
        && (error.kind == Smtp::Error::Kind::SocketError || error.kind == Smtp::Error::Kind::Timeout
            || error.kind == Smtp::Error::Kind::NotConnected || error.kind == Smtp::Error::Kind::ProtocolError
            || (error.kind == Smtp::Error::Kind::ReplyError && error.replyCode == 421));
    // If the reconnect fails, it has recorded its own error, and Fallar(error) replaces that with
    // the one that broke the transaction. This is why the error is copied before reconnecting.
    if (!sinEntregar || !IntentarConexion())
        return Fallar(error);
    // The second attempt is the last, whatever its error.
    return Transaccion(sobre, mensaje, proximo) || Fallar(smtp.lastError());
}

bool TdmSMTP::Transaccion(const Smtp::Client::Envelope &sobre, const QByteArray &mensaje,
                          const Smtp::Client::Envelope &siguiente)
{
    // Cleared per attempt, so a mail that succeeds does not keep the previous mail's temporary
    // refusal.
    FRechazoTemporal = TRechazoTemporal::Ninguno;
    return Autenticar() && smtp.startMail(sobre.from, sobre.recipients, mensaje, siguiente);
}

Smtp::Client::Envelope TdmSMTP::Sobre(const TSobre &sobre)
{
    Smtp::Client::Envelope envelope;
    // Without a sender the recipients are ignored too, and the empty envelope announces no next
    // mail.
    if (sobre.De.isEmpty())
        return envelope;
    envelope.from = DireccionSobre(sobre.De);
    for (const QString &direccion : sobre.Para)
        envelope.recipients << DireccionSobre(direccion);
    return envelope;
}

QByteArray TdmSMTP::DireccionSobre(const QString &direccion)
{
    constexpr qsizetype Recordadas = 8;
    if (const auto hecha = m_direcciones.constFind(direccion); hecha != m_direcciones.cend())
        return *hecha;
    // A ninth distinct address empties the whole table before it is stored, leaving one entry.
    // Dropped addresses are simply converted again.
    if (m_direcciones.size() >= Recordadas)
        m_direcciones.clear();
    return *m_direcciones.insert(direccion, direccionSobre(direccion));
}

bool TdmSMTP::FallarMensaje(const Mime::Error &error)
{
    return Fallar(CuentaSmtp::Fallo(error));
}

bool TdmSMTP::EnviarPrueba(const QString &asunto, const QString &correo, const QString &html, const QString &texto,
                           const QString &imagenes)
{
    return EnviarNuevo([&](Mime::MessageBuilder &mensaje) {
        mensaje.setTextBody(texto);
        mensaje.setHtmlBody(html);
        mensaje.setFrom({QString(), correo});
        mensaje.setOrganization(FRazonSocial);
        mensaje.addTo({QString(), correo});
        mensaje.setSubject(asunto);
        for (const QString &ruta : ListaTexto::Lineas(imagenes)) {
            // Blank lines are skipped, but the path itself is passed on untrimmed.
            if (!ruta.trimmed().isEmpty())
                mensaje.addInlinePicture(ruta);
        }
    });
}

bool TdmSMTP::EnviarPruebaCorreo(const QString &correo, const QString &titulo, const QString &texto,
                                 const QString &nombreEnvia, const QString &correoEnvia, int importancia)
{
    return EnviarNuevo([&](Mime::MessageBuilder &mensaje) {
        mensaje.setSubject(titulo);
        mensaje.setTextBody(texto);
        mensaje.setFrom({nombreEnvia, correoEnvia});
        mensaje.addTo({QString(), correo});
        // Only 0 and 2 select headers; 1 and other values give a null pointer, and no header is
        // added.
        const Prioridad *prioridad = importancia == 0 ? &kPrioridadBaja
                                     : importancia == 2 ? &kPrioridadMaxima
                                                        : nullptr;
        if (prioridad) {
            mensaje.addHeader("X-Priority", QString::fromLatin1(prioridad->xPriority));
            mensaje.addHeader("Importance", QString::fromLatin1(prioridad->importance));
        }
    });
}

bool TdmSMTP::EnviarPruebaCorreo(const QString &correo, const QString &titulo, const QString &texto)
{
    return EnviarPruebaCorreo(correo, titulo, texto, QString(), correo, 1);
}

void TdmSMTP::Asignar(const QString &servidor, int puerto, bool autenticacion, const QString &usuario,
                      const QString &clave)
{
    m_ajustes.host = servidor;
    m_ajustes.port = quint16(puerto);
    m_autenticar = autenticacion;
    m_usuario = usuario;
    m_clave = clave;
}

bool TdmSMTP::IntentarConexion()
{
    // Cleared before any early return, so a failed attempt cannot leave the old session's login
    // marked as done.
    m_autenticado = false;
    // Works on a copy, so the codes applied for this attempt do not alter the stored settings.
    Smtp::Settings ajustes = m_ajustes;
    // Without the TLS layer the client's TLS mode has nothing to work with.
    if (const auto error = CuentaSmtp::AplicarCodigos(ajustes, FUsaSSL ? m_useTls : 0, m_sslMode)) {
        smtp.disconnectFromServer(); // as any new attempt, it ends the previous session
        return Fallar(*error);
    }
    if (!smtp.connectToServer(ajustes))
        return Fallar(smtp.lastError());
    // A password never goes over a connection whose STARTTLS was struck from the reply.
    if (m_autenticar && !m_usuario.isEmpty()) {
        // Checked only when Autenticar would send a login; an account without one may still use
        // the connection.
        if (const std::optional<Smtp::Error> rechazo = smtp.plainLoginRefusal()) {
            smtp.disconnectFromServer();
            return Fallar(*rechazo);
        }
    }
    return true;
}

// Logs in at most once per session. A failed login leaves the flag false, so the next transaction
// tries again.
bool TdmSMTP::Autenticar()
{
    // Not connected: the send itself reports it.
    if (!m_autenticar || m_usuario.isEmpty() || m_autenticado || !smtp.isConnected())
        return true;
    if (!smtp.login(m_usuario, m_clave))
        return Fallar(smtp.lastError());
    m_autenticado = true;
    return true;
}

bool TdmSMTP::EnviarNuevo(const std::function<void(Mime::MessageBuilder &)> &llenar)
{
    // Starts from an empty builder, otherwise recipients, headers and pictures of the previous
    // message would go out with this one.
    m_msg = Mime::MessageBuilder();
    try {
        llenar(m_msg);
    } catch (const Mime::Error &error) {
        return FallarMensaje(error);
    }
    return EnviarCorreo();
}

bool TdmSMTP::Fallar(const CuentaSmtp::TFalloSmtp &fallo)
{
    FMensajeError = fallo.MensajeError;
    FTipoError = fallo.TipoError;
    FRechazoTemporal = TRechazoTemporal::Ninguno;
    return false;
}

bool TdmSMTP::Fallar(const Smtp::Error &error)
{
    Fallar(CuentaSmtp::Fallo(error));
    // The other overload runs first because it resets the class to Ninguno. A 450 to RCPT TO (450
    // / 100 is 4) then gives Destinatario, a 421 there or a 451 after the data gives Remitente,
    // and a 550 stays Ninguno.
    if (error.kind == Smtp::Error::Kind::ReplyError && error.replyCode / 100 == 4) {
        FRechazoTemporal = error.step == Smtp::Step::RcptTo && error.replyCode != 421 ? TRechazoTemporal::Destinatario
                                                                                     : TRechazoTemporal::Remitente;
    }
    return false;
}
