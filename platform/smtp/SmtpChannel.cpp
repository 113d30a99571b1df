/*
 * Drives a QSslSocket synchronously: a call queues or reads bytes, then waits on the socket with a
 * limit taken from its time-out. Incoming bytes go through readLine(), which cuts off one line,
 * and readReply(), which joins lines into a Reply. socketFailure(), timeoutFailure() and
 * protocolFailure() turn a problem into an Error and hand it to fail(), which saves a last server
 * line and drops the socket. Since fail() returns false, callers can return its result directly.
 * After a failure open() has to be called again, while error() and lastWords() stay readable.
 */
#include "SmtpChannel.h"

#include "SmtpTls.h"
#include "tls/TlsPolicy.h"

#include <QSslSocket>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace Smtp {

namespace {

// RFC 5321 allows 512 octets; anything far beyond is not an SMTP server talking.
constexpr qint64 kMaxLineLength = 64 * 1024;
// Ends a reply whose continuation lines go on and on, even when they arrive fast enough to beat
// the deadline.
constexpr int kMaxReplyLines = 1000;

// Qt's wait functions take an int and read -1 as "no limit", so the value is kept at 0 or above.
// The upper bound avoids overflow: 30 days are 2,592,000,000 ms, more than the 2,147,483,647 an
// int holds.
int msLeft(const QDeadlineTimer &deadline)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max()));
}

// Takes "250", "250 OK" and "250-SIZE", but not "2500" or "25 OK". Callers rely on this check
// before they convert the first three bytes to a number.
bool isReplyLine(const QByteArray &line)
{
    if (line.size() < 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        if (line.at(i) < '0' || line.at(i) > '9')
            return false;
    }
    return line.size() == 3 || line.at(3) == ' ' || line.at(3) == '-';
}

} // namespace

Channel::Channel() = default;

Channel::~Channel() = default;

bool Channel::open(const QString &host, quint16 port, const QSslConfiguration &tls, bool implicitTls,
                   std::chrono::milliseconds timeout)
{
    // Drops a former connection first; together with the resets below, error() and lastWords()
    // then speak only of the new one.
    abort();
    m_error = Error();
    m_lastWords.reset();
    m_verificationErrors.clear();
    m_host = host;
    m_port = port;

    m_socket = std::make_unique<QSslSocket>();
    m_socket->setSslConfiguration(tls);
    m_socket->setPeerVerifyName(host);
    // Kept here because the socket may forget them once the handshake is aborted.
    QObject::connect(m_socket.get(), &QSslSocket::sslErrors, m_socket.get(),
                     [this](const QList<QSslError> &errors) { m_verificationErrors = errors; });

    // One deadline covers both waits: with 30 s allowed and 10 s spent connecting, the implicit
    // TLS handshake has 20 s left.
    const QDeadlineTimer deadline(timeout);
    if (implicitTls)
        m_socket->connectToHostEncrypted(host, port);
    else
        m_socket->connectToHost(host, port);
    if (!m_socket->waitForConnected(msLeft(deadline)))
        return deadline.hasExpired() ? timeoutFailure(Phase::Connecting) : socketFailure(Phase::Connecting);
    if (implicitTls && !m_socket->waitForEncrypted(msLeft(deadline)))
        return deadline.hasExpired() ? timeoutFailure(Phase::Handshake) : socketFailure(Phase::Handshake);
    return true;
}

bool Channel::startTls(std::chrono::milliseconds timeout)
{
    if (!isOpen())
        return socketFailure(Phase::Handshake);
    // Plain text that arrived with the 220 must not be taken as if it came over TLS.
    if (m_socket->bytesAvailable() > 0)
        return protocolFailure();
    const QDeadlineTimer deadline(timeout);
    // Uses the configuration and peer name that open() set on the socket, so the certificate is
    // checked against the same host as with implicit TLS.
    m_socket->startClientEncryption();
    if (!m_socket->waitForEncrypted(msLeft(deadline)))
        return deadline.hasExpired() ? timeoutFailure(Phase::Handshake) : socketFailure(Phase::Handshake);
    return true;
}

bool Channel::writeLine(const QByteArray &line, std::chrono::milliseconds timeout)
{
    if (!isOpen())
        return socketFailure(Phase::Writing);
    // write() only queues the bytes; waitForBytesWritten() is what pushes them out.
    if (m_socket->write(line + "\r\n") < 0)
        return socketFailure(Phase::Writing);
    return waitForBytesWritten(QDeadlineTimer(timeout), Phase::Writing);
}

bool Channel::writeData(const QByteArray &bytes, std::chrono::milliseconds idleTimeout)
{
    if (!isOpen())
        return socketFailure(Phase::WritingData);
    if (m_socket->write(bytes) < 0)
        return socketFailure(Phase::WritingData);
    // Each round gets a fresh deadline, so a large message may take far longer than idleTimeout as
    // long as bytes keep moving.
    while (m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() > 0) {
        if (!waitForBytesWritten(QDeadlineTimer(idleTimeout), Phase::WritingData))
            return false;
    }
    return true;
}

// True means that the buffers are empty or that some bytes moved, not that everything is out;
// writeData() loops for that reason. Both counters are added because, under TLS, bytes leave the
// plain buffer before their encrypted form reaches the network.
bool Channel::waitForBytesWritten(const QDeadlineTimer &deadline, Phase phase)
{
    // Mostly everything goes at once, without a wait for the socket.
    m_socket->flush();
    while (m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() > 0) {
        if (m_socket->waitForBytesWritten(msLeft(deadline)))
            return true; // progress
        // The wait also reports false when nothing was left to write, which is no failure.
        if (m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() == 0)
            break;
        return deadline.hasExpired() ? timeoutFailure(phase) : socketFailure(phase);
    }
    return true;
}

std::optional<Reply> Channel::readReply(std::chrono::milliseconds timeout)
{
    // A server may answer and hang up at once: a complete line still in the buffer is read even
    // though the connection is closed.
    if (!isOpen() && !(m_socket && m_socket->canReadLine())) {
        socketFailure(Phase::Reading);
        return std::nullopt;
    }
    const QDeadlineTimer deadline(timeout);
    Reply reply;
    for (int count = 0; count < kMaxReplyLines; ++count) {
        QByteArray line;
        if (!readLine(line, deadline))
            return std::nullopt;
        if (!isReplyLine(line))
            break;
        // The first line sets the code. "250-mx", "250-SIZE 1000", "250 HELP" become code 250 with
        // the lines "mx", "SIZE 1000" and "HELP"; a hyphen in fourth place asks for another line.
        if (count == 0)
            reply.code = line.left(3).toInt();
        reply.lines << QString::fromUtf8(line.mid(4));
        if (line.size() == 3 || line.at(3) == ' ')
            return reply;
    }
    protocolFailure();
    return std::nullopt;
}

bool Channel::isIdle(std::chrono::milliseconds timeout)
{
    if (!isOpen())
        return false;
    // Takes in whatever arrived meanwhile and notices a connection the server closed.
    m_socket->waitForReadyRead(0);
    // socketFailure() returns false, so this yields true on an open connection and otherwise
    // records why it closed.
    if (m_socket->bytesAvailable() == 0)
        return isOpen() || socketFailure(Phase::Reading);
    // Anything the server says between commands ends the session (RFC 5321 4.5.3.2.7: a
    // server closing an idle session says 421 first).
    const std::optional<Reply> said = readReply(timeout);
    // Without a reply here, readReply() has already recorded the error and closed the channel.
    if (said)
        m_lastWords = said;
    abort();
    return false;
}

bool Channel::readLine(QByteArray &line, const QDeadlineTimer &deadline)
{
    while (!m_socket->canReadLine()) {
        // Checked only while no line end is buffered, so it bounds how much an endless line can
        // pile up in memory.
        if (m_socket->bytesAvailable() > kMaxLineLength)
            return protocolFailure();
        if (!m_socket->waitForReadyRead(msLeft(deadline))) {
            // Data and the closing of the connection can come together: the wait fails, yet a full
            // line is there and must be used.
            if (m_socket->canReadLine())
                break;
            return deadline.hasExpired() ? timeoutFailure(Phase::Reading) : socketFailure(Phase::Reading);
        }
    }
    // The whole line is buffered: read into a buffer of that size (readLine() without a size
    // grows and shrinks its buffer for every line).
    line.resize(m_socket->bytesAvailable() + 1);
    // QIODevice reads one byte less than the given size and adds a zero byte, hence the + 1 above.
    // With "250 OK\r\n" buffered, 9 bytes are offered, 8 are read and 6 remain after the chops.
    const qint64 length = m_socket->readLine(line.data(), line.size());
    line.truncate(std::max<qint64>(length, 0));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return true;
}

void Channel::close(std::chrono::milliseconds timeout)
{
    if (!m_socket)
        return;
    // Sends what is still queued before closing. The state is tested next because the socket may
    // be disconnected already, with nothing to wait for.
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->waitForDisconnected(int(timeout.count()));
    m_socket.reset();
}

void Channel::abort()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
}

bool Channel::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool Channel::isEncrypted() const
{
    return m_socket && m_socket->isEncrypted();
}

QHostAddress Channel::localAddress() const
{
    return m_socket ? m_socket->localAddress() : QHostAddress();
}

bool Channel::socketFailure(Phase phase)
{
    Error error;
    if (!m_socket) {
        error.kind = Error::Kind::NotConnected;
        error.message = QStringLiteral("No hay una conexión abierta con el servidor SMTP.");
        return fail(error);
    }
    // Error code and text are copied while the socket exists; fail() destroys it.
    const QAbstractSocket::SocketError socketError = m_socket->error();
    if (socketError == QAbstractSocket::SocketTimeoutError)
        return timeoutFailure(phase);

    error.systemError = Error::errnoFor(socketError);
    error.systemMessage = m_socket->errorString();
    // During the handshake even a plain hang-up counts as a TLS error, since the secure connection
    // is what failed. A time-out was sorted out above.
    const bool tlsFailure = phase == Phase::Handshake
        || socketError == QAbstractSocket::SslHandshakeFailedError
        || socketError == QAbstractSocket::SslInternalError
        || socketError == QAbstractSocket::SslInvalidUserDataError;
    if (tlsFailure) {
        error.kind = Error::Kind::TlsError;
        error.tlsErrors = m_verificationErrors;
        error.message = m_verificationErrors.isEmpty()
            ? QStringLiteral("No se pudo establecer la conexión segura con %1: %2.").arg(m_host, error.systemMessage)
            : TlsPolicy::verificationFailureMessage(m_verificationErrors, m_host);
        return fail(error);
    }

    error.kind = Error::Kind::SocketError;
    switch (socketError) {
    case QAbstractSocket::ConnectionRefusedError:
        error.message = QStringLiteral("El servidor %1 rechazó la conexión en el puerto %2.").arg(m_host).arg(m_port);
        break;
    case QAbstractSocket::HostNotFoundError:
        error.message = QStringLiteral("No se encontró el servidor %1.").arg(m_host);
        break;
    case QAbstractSocket::RemoteHostClosedError:
        error.message = QStringLiteral("El servidor %1 cerró la conexión.").arg(m_host);
        break;
    case QAbstractSocket::NetworkError:
        error.message = QStringLiteral("No hay ruta de red hacia el servidor %1: %2.").arg(m_host, error.systemMessage);
        break;
    default:
        error.message = QStringLiteral("Error de red con el servidor %1: %2.").arg(m_host, error.systemMessage);
        break;
    }
    return fail(error);
}

// Fills in ETIMEDOUT itself, because an expired deadline need not have left an error on the
// socket.
bool Channel::timeoutFailure(Phase phase)
{
    Error error;
    error.kind = Error::Kind::Timeout;
    error.systemError = ETIMEDOUT;
    error.systemMessage = qt_error_string(ETIMEDOUT);
    switch (phase) {
    case Phase::Connecting:
        error.message = QStringLiteral("Se agotó el tiempo de espera al conectar con %1:%2.").arg(m_host).arg(m_port);
        break;
    case Phase::Handshake:
        error.message = QStringLiteral("Se agotó el tiempo de espera al establecer la conexión segura con %1.").arg(m_host);
        break;
    case Phase::Reading:
        error.message = QStringLiteral("El servidor %1 no respondió a tiempo.").arg(m_host);
        break;
    case Phase::Writing:
        error.message = QStringLiteral("Se agotó el tiempo de espera al enviar datos al servidor %1.").arg(m_host);
        break;
    case Phase::WritingData:
        error.message = QStringLiteral("Se agotó el tiempo de espera al enviar el mensaje al servidor %1.").arg(m_host);
        break;
    }
    return fail(error);
}

bool Channel::protocolFailure()
{
    Error error;
    error.kind = Error::Kind::ProtocolError;
    error.message = QStringLiteral("El servidor %1 envió una respuesta que no es SMTP válido.").arg(m_host);
    return fail(error);
}

bool Channel::fail(Error error)
{
    m_error = std::move(error);
    // A server that hangs up often says why first.
    if (m_socket && m_socket->canReadLine()) {
        // Must happen before abort(), which discards the buffer. One line is taken without
        // waiting, so of a multi-line reply only that line is kept.
        const QByteArray line = m_socket->readLine().trimmed();
        if (isReplyLine(line))
            m_lastWords = Reply{line.left(3).toInt(), {QString::fromUtf8(line.mid(4))}};
    }
    abort();
    return false;
}

} // namespace Smtp
