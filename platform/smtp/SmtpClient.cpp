/*
 * Runs an SMTP session over a Channel: connectToServer() greets and, if asked, starts TLS; then
 * come login() and any number of messages. A message is sent in two halves, startMail() for
 * envelope and data and finishMail() for the server's verdict, so that the next envelope can
 * travel behind the data. m_inFlight marks a message between the halves, m_announced an envelope
 * already sent whose replies are still due, and m_ready a session that finished its greeting.
 * Replies must be read in the order the commands went out, so code that loses step drops the
 * connection.
 */
#include "SmtpClient.h"

#include "SmtpTls.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace Smtp {

namespace {

// CRLF line endings, dot-stuffing (RFC 5321 4.5.2) and the closing "." line.
QByteArray dataBlock(const QByteArray &message)
{
    QByteArray out;
    // Leaves room for added dots and CRs up to about 3 % of the message, plus five bytes for a
    // final CRLF and the closing line; beyond that the array grows by itself.
    out.reserve(message.size() + message.size() / 32 + 5);
    const char *p = message.constData();
    const char *const end = p + message.size();
    // Lines that already end in CRLF and start without a dot go out in one piece.
    const char *asIs = p;
    while (p < end) {
        // The dot is doubled by writing one and restarting the pending piece at the original.
        // "a\n.b" comes out as "a\r\n..b\r\n" followed by ".\r\n".
        if (*p == '.') {
            out.append(asIs, p - asIs);
            out += '.';
            asIs = p;
        }
        const char *lineEnd = p;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        if (lineEnd + 1 < end && lineEnd[0] == '\r' && lineEnd[1] == '\n') {
            p = lineEnd + 2;
            continue;
        }
        // Reached for a lone CR, a lone LF and a last line without an ending; each gets a full
        // CRLF.
        out.append(asIs, lineEnd - asIs);
        out += "\r\n";
        p = lineEnd + 1;
        asIs = p;
    }
    // After an unterminated last line p stands one past end and the difference is -1; the max()
    // turns that into nothing to append. An empty message gives just the closing line.
    out.append(asIs, std::max<qsizetype>(end - asIs, 0));
    out += ".\r\n";
    return out;
}

// Eight bytes at a time: every message is looked at once or twice.
bool isEightBit(const QByteArray &bytes)
{
    constexpr quint64 HighBits = 0x8080808080808080ULL;
    const char *data = bytes.constData();
    qsizetype at = 0;
    for (; at + qsizetype(sizeof(quint64)) <= bytes.size(); at += qsizetype(sizeof(quint64))) {
        quint64 word = 0;
        // memcpy() because the data need not be aligned for a quint64. The mask tests the top bit
        // of all eight bytes at once, whatever the byte order.
        std::memcpy(&word, data + at, sizeof(word));
        if (word & HighBits)
            return true;
    }
    // The tail shorter than a word: of 13 bytes, the loop covers 0 to 7 and this covers 8 to 12.
    return std::any_of(data + at, data + bytes.size(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Anything that could end the command line early would let the text inject commands.
bool isSafeCommandText(const QByteArray &text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

// Serves senders and recipients alike: "x" becomes "<x>", "<x>" stays, and an empty sender becomes
// "<>".
QByteArray reversePath(const QByteArray &address)
{
    const QByteArray trimmed = address.trimmed();
    if (trimmed.startsWith('<') && trimmed.endsWith('>'))
        return trimmed;
    return '<' + trimmed + '>';
}

// Asks for a dot inside the name and ASCII characters only: "pc" and "my_pc.lan" fail, "pc.lan"
// passes. helloName() can therefore convert an accepted name to Latin-1 without loss.
bool isDomainName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char('.'))
        || !name.contains(QLatin1Char('.')))
        return false;
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-');
    });
}

QString refusalMessage(Step step, const Reply &reply, const QString &host, const QByteArray &recipient)
{
    // The server's text is put in by the multi-argument arg() calls below, which replace all
    // markers in one pass, so a "%1" inside a reply is left as it is.
    const QString server = QStringLiteral("%1 %2").arg(reply.code).arg(reply.lines.join(QLatin1Char(' '))).trimmed();
    const QString address = QString::fromUtf8(recipient);
    switch (step) {
    case Step::Greeting:
        return QStringLiteral("El servidor %1 no aceptó la conexión: %2").arg(host, server);
    case Step::Hello:
        return QStringLiteral("El servidor %1 rechazó el saludo EHLO/HELO: %2").arg(host, server);
    case Step::StartTls:
        return QStringLiteral("El servidor %1 no pudo iniciar la conexión segura (STARTTLS): %2").arg(host, server);
    case Step::Auth:
        return reply.code == 535
            ? QStringLiteral("El servidor %1 rechazó el usuario o la contraseña: %2").arg(host, server)
            : QStringLiteral("El servidor %1 rechazó la autenticación: %2").arg(host, server);
    case Step::MailFrom:
        return QStringLiteral("El servidor %1 rechazó el remitente: %2").arg(host, server);
    case Step::RcptTo:
        return QStringLiteral("El servidor %1 rechazó el destinatario %2: %3").arg(host, address, server);
    case Step::Data:
        return QStringLiteral("El servidor %1 no aceptó el envío del mensaje: %2").arg(host, server);
    case Step::EndOfData:
        return QStringLiteral("El servidor %1 rechazó el mensaje: %2").arg(host, server);
    case Step::None:
    case Step::Connect:
        break;
    }
    return QStringLiteral("El servidor %1 respondió: %2").arg(host, server);
}

} // namespace

Client::Client() = default;

// May block: quietQuit() spends up to one replyTimeout on each of writing QUIT, reading the answer
// and closing, so 30 s can add up to 90 s.
Client::~Client()
{
    disconnectFromServer();
}

bool Client::connectToServer(const Settings &settings)
{
    // Comes before m_settings is replaced, so the old session says goodbye with its own time-outs.
    // It also leaves m_ready false while the new session is being set up.
    disconnectFromServer();
    m_error = Error();
    m_lastReply = Reply();
    m_extensions.clear();
    m_settings = settings;

    if (const auto message = Tls::unsupportedVersionMessage(settings.tlsVersion))
        return settingsFailure(*message);
    if (settings.host.trimmed().isEmpty())
        return settingsFailure(QStringLiteral("Falta el nombre del servidor SMTP."));
    // The name becomes the argument of EHLO, where a space would start a second one.
    if (!isSafeCommandText(settings.helloName.toUtf8()) || settings.helloName.contains(QLatin1Char(' ')))
        return settingsFailure(QStringLiteral("El nombre para el saludo EHLO no es válido."));

    const bool anyTls = settings.security != Security::None;
    const QSslConfiguration tls = anyTls ? Tls::configuration(settings) : QSslConfiguration::defaultConfiguration();
    if (!m_channel.open(settings.host, settings.port, tls, settings.security == Security::ImplicitTls,
                        settings.connectTimeout))
        return channelFailure(Step::Connect);

    // On failure quietQuit() below leaves m_error and m_lastReply alone, so the caller still sees
    // the refusal and not the outcome of QUIT.
    m_ready = openSession();
    // A refusal leaves the connection up: say goodbye properly.
    if (!m_ready && m_channel.isOpen())
        quietQuit();
    return m_ready;
}

bool Client::openSession()
{
    if (!expectReply(Step::Greeting, m_settings.replyTimeout, {220}) || !hello())
        return false;
    const bool wantsStartTls = m_settings.security == Security::StartTlsRequired
        || m_settings.security == Security::StartTlsWhenOffered;
    if (!wantsStartTls)
        return true;
    if (!hasExtension(QStringLiteral("STARTTLS"))) {
        // The session goes on unencrypted here; plainLoginRefusal() later keeps login() from
        // sending a password over it.
        if (m_settings.security == Security::StartTlsWhenOffered)
            return true;
        return tlsFailure(Step::StartTls, QStringLiteral("El servidor %1 no ofrece STARTTLS, así que no se puede "
                                                         "establecer la conexión segura que se pidió.")
                                              .arg(m_settings.host));
    }
    if (!command("STARTTLS", Step::StartTls, {220}))
        return false;
    if (!m_channel.startTls(m_settings.connectTimeout))
        return channelFailure(Step::StartTls);
    // RFC 3207: everything learnt before the handshake is forgotten.
    m_extensions.clear();
    // The server may offer other extensions once encrypted, AUTH above all, so the greeting is
    // repeated and the list rebuilt.
    return hello();
}

bool Client::hello()
{
    const QByteArray name = helloName();
    if (!m_channel.writeLine("EHLO " + name, m_settings.replyTimeout))
        return channelFailure(Step::Hello);
    const std::optional<Reply> reply = m_channel.readReply(m_settings.replyTimeout);
    if (!reply)
        return channelFailure(Step::Hello);
    m_lastReply = *reply;
    if (reply->code == 250) {
        m_extensions.clear();
        // The first line only names the server. "mx", "size 1000", "PIPELINING" leave "SIZE 1000"
        // and "PIPELINING"; the upper case is what hasExtension() and offersAuth() compare with.
        for (const QString &line : reply->lines.mid(1))
            m_extensions << line.trimmed().toUpper();
        return true;
    }
    // Servers that do not know EHLO answer 5xx; they still speak plain SMTP.
    if (reply->code >= 500 && reply->code < 600) {
        m_extensions.clear();
        // After HELO the extension list stays empty, so there is no STARTTLS, SIZE or pipelining;
        // a session that requires STARTTLS then fails in openSession().
        return command("HELO " + name, Step::Hello, {250});
    }
    return replyFailure(Step::Hello, *reply);
}

bool Client::login(const QString &user, const QString &password)
{
    // A login command cannot go out while replies or message data are due. The abort makes
    // beginCall() report that no session is open.
    if (awaitingServer())
        abort();
    if (!beginCall())
        return false;
    if (user.isEmpty())
        return settingsFailure(QStringLiteral("Falta el nombre de usuario para la autenticación."));
    if (const std::optional<Error> refusal = plainLoginRefusal()) {
        m_error = *refusal;
        disconnectFromServer();
        return false;
    }
    // The credentials only ever travel as command lines; no text built here contains them.
    return command("AUTH LOGIN", Step::Auth, {334})
        && command(user.toUtf8().toBase64(), Step::Auth, {334})
        && command(password.toUtf8().toBase64(), Step::Auth, {235});
}

// Concerns only the mode where TLS is optional. StartTlsRequired and ImplicitTls have no ready
// session without encryption, and Security::None is let through.
std::optional<Error> Client::plainLoginRefusal() const
{
    if (m_settings.security != Security::StartTlsWhenOffered || isEncrypted())
        return std::nullopt;
    Error error;
    error.kind = Error::Kind::TlsError;
    error.step = Step::Auth;
    error.message = QStringLiteral("El servidor %1 no ofreció STARTTLS: la contraseña no se envía por una conexión "
                                   "sin cifrar. Revise la seguridad de la cuenta o su red.")
                        .arg(m_settings.host);
    return error;
}

bool Client::checkSession()
{
    if (!isConnected())
        return false;
    if (awaitingServer())
        return true; // the replies to what was written are due, not unasked
    if (m_channel.isIdle(m_settings.replyTimeout))
        return true;
    // The channel is closed by now. A reply it saved explains more than its error, whatever its
    // code, and is reported with Step::None because no command was under way.
    m_ready = false;
    if (const auto &said = m_channel.lastWords())
        replyFailure(Step::None, *said);
    else
        channelFailure(Step::None);
    return false;
}

bool Client::sendMail(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message)
{
    // The empty envelope has no recipient, so startMail() announces nothing.
    return sendMail(from, recipients, message, Envelope());
}

bool Client::sendMail(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message,
                      const Envelope &next)
{
    return startMail(from, recipients, message, next) && finishMail();
}

bool Client::startMail(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message,
                       const Envelope &next)
{
    // The last message was not finished and its verdict is still unread. Dropping the connection
    // clears m_ready, and beginCall() below then returns the error.
    if (m_inFlight)
        abort();
    // Has to be worked out before m_announced is reset below.
    const bool announced = announcedFits(from, recipients, message);
    // The server waits for the announced message's data: nothing else can follow it.
    if (m_announced && !announced)
        abort();
    m_announced.reset();
    if (!beginCall())
        return false;
    if (recipients.isEmpty())
        return settingsFailure(QStringLiteral("El mensaje no tiene destinatarios."));
    // Nothing has been sent for this message when an address is refused, so the session stays
    // usable. An announced envelope that fits passed the same tests before it was sent.
    const auto invalidAddress = [this](const QByteArray &address) {
        return settingsFailure(QStringLiteral("La dirección «%1» no es válida.")
                                   .arg(QString::fromUtf8(address).simplified()));
    };
    // An empty sender is the null reverse-path of bounces; an empty recipient is a mistake.
    if (!isSafeCommandText(from))
        return invalidAddress(from);
    for (const QByteArray &recipient : recipients) {
        if (!isSafeCommandText(recipient) || recipient.trimmed().isEmpty())
            return invalidAddress(recipient);
    }

    const QByteArray data = dataBlock(message);
    const bool pipelining = hasExtension(QStringLiteral("PIPELINING"));
    if (announced) {
        // Its commands went out behind the last message: only their replies are left.
        if (!envelopeReplies(recipients))
            return false;
    } else if (!pipelining) {
        const QByteArray mailFrom = "MAIL FROM:" + reversePath(from) + mailParameters(data);
        if (!command(mailFrom, Step::MailFrom, {250}))
            return abandonTransaction();
        // One refused recipient gives up the whole message: the transaction is reset and nobody
        // receives it.
        for (const QByteArray &recipient : recipients) {
            if (!command("RCPT TO:" + reversePath(recipient), Step::RcptTo, {250, 251}, recipient))
                return abandonTransaction();
        }
        if (!command("DATA", Step::Data, {354}))
            return abandonTransaction();
    } else if (!pipelinedEnvelope("MAIL FROM:" + reversePath(from) + mailParameters(data), recipients)) {
        // No abandonTransaction() here: envelopeReplies() has already reset the session or found
        // it closed.
        return false;
    }

    // Only an envelope whose DATA joins the group is worth announcing: it saves the round trip
    // that its 354 would cost.
    const bool announce = pipelining && next.recipients.size() == 1 && isSafeCommandText(next.from)
        && isSafeCommandText(next.recipients.first()) && !next.recipients.first().trimmed().isEmpty();
    // The next envelope follows the closing "." in the same write, so the server answers this
    // message and then MAIL FROM, RCPT TO and DATA. finishMail() reads the first of these replies,
    // the next startMail() the other three.
    const QByteArray out = announce ? data + envelopeGroup("MAIL FROM:" + reversePath(next.from), next.recipients) : data;
    if (!m_channel.writeData(out, m_settings.dataTimeout))
        return channelFailure(Step::EndOfData);
    m_inFlight = InFlight{announce ? std::optional<Envelope>(next) : std::nullopt};
    return true;
}

bool Client::finishMail()
{
    if (!m_inFlight) {
        m_error = Error();
        m_error.kind = Error::Kind::NotConnected;
        m_error.message = QStringLiteral("No hay ningún mensaje en camino al servidor SMTP.");
        return false;
    }
    // Cleared before the reply is read, so the message no longer counts as in flight however that
    // goes.
    const std::optional<Envelope> next = std::exchange(m_inFlight, std::nullopt)->announced;
    const bool sent = expectReply(Step::EndOfData, m_settings.dataTimeout, {250});
    // Kept even when this message was refused: the next envelope's commands are already with the
    // server and their replies will come. Only a lost session makes them void.
    if (next && isConnected())
        m_announced = next;
    return sent;
}

// RFC 2920: the envelope goes as one group and its replies are read in order, one round trip
// instead of one per command. DATA joins the group only with a single recipient: a server
// must refuse it when no recipient was accepted, whereas after one refused recipient among
// several a 354 could not be taken back without sending the message to the others.
QByteArray Client::envelopeGroup(const QByteArray &mailFrom, const QList<QByteArray> &recipients)
{
    // For one recipient this gives three commands and three replies; for two recipients also
    // three, but with DATA left to envelopeReplies().
    QByteArray group = mailFrom + "\r\n";
    for (const QByteArray &recipient : recipients)
        group += "RCPT TO:" + reversePath(recipient) + "\r\n";
    if (recipients.size() == 1)
        group += "DATA\r\n";
    return group;
}

bool Client::pipelinedEnvelope(const QByteArray &mailFrom, const QList<QByteArray> &recipients)
{
    if (!m_channel.writeData(envelopeGroup(mailFrom, recipients), m_settings.replyTimeout))
        return channelFailure(Step::MailFrom);
    return envelopeReplies(recipients);
}

// Reads one reply for MAIL FROM, one for each recipient and, with a single recipient, one for
// DATA. Example: 250, 550, 503 reports the 550, as the 503 merely follows from it, and then resets
// the session. It serves both a group just written and one announced behind the last message.
bool Client::envelopeReplies(const QList<QByteArray> &recipients)
{
    const bool dataInGroup = recipients.size() == 1;
    // Every reply is read, also after a refusal, so the session stays in step; the first
    // refusal is the one reported.
    std::optional<std::pair<Error, Reply>> refusal;
    // Returns whether reading can go on, not whether the command was accepted: a refusal is stored
    // and still gives true while the session is up.
    const auto readReply = [&](Step step, std::initializer_list<int> expected, const QByteArray &recipient) {
        if (expectReply(step, m_settings.replyTimeout, expected, recipient))
            return true;
        if (m_error.kind != Error::Kind::ReplyError)
            return false; // the connection is gone
        if (!refusal)
            refusal.emplace(m_error, m_lastReply);
        return isConnected(); // a 421 ended the session
    };
    // A session that ended after a refusal reports the refusal, not the closed socket.
    const auto ended = [&] {
        if (refusal) {
            m_error = refusal->first;
            m_lastReply = refusal->second;
        }
        return false;
    };
    if (!readReply(Step::MailFrom, {250}, {}))
        return ended();
    for (const QByteArray &recipient : recipients) {
        if (!readReply(Step::RcptTo, {250, 251}, recipient))
            return ended();
    }
    // With several recipients DATA waits until all have been accepted.
    if (!dataInGroup && !refusal && !command("DATA", Step::Data, {354}))
        return abandonTransaction();
    if (dataInGroup) {
        // Read without expectReply() because the right code depends on what came before: 354 is
        // wanted after an accepted envelope but needs undoing after a refused one.
        const std::optional<Reply> reply = m_channel.readReply(m_settings.replyTimeout);
        if (!reply)
            return refusal ? ended() : channelFailure(Step::Data);
        m_lastReply = *reply;
        if (refusal && reply->code == 354) {
            // A server that takes DATA with no accepted recipient gets an empty message,
            // which it has nobody to deliver to.
            if (!m_channel.writeData(".\r\n", m_settings.dataTimeout) || !m_channel.readReply(m_settings.replyTimeout))
                return channelFailure(Step::Data);
        } else if (!refusal && reply->code != 354) {
            replyFailure(Step::Data, *reply);
            return abandonTransaction();
        }
    }
    if (!refusal)
        return true;
    // The DATA reply, and perhaps later refusals, have overwritten both members, so the first
    // refusal is put back. RSET does not touch them.
    m_error = refusal->first;
    m_lastReply = refusal->second;
    return abandonTransaction();
}

// Compares addresses byte by byte and in order. An 8-bit message still fits when the server lacks
// 8BITMIME, since mailParameters() would add nothing for it either.
bool Client::announcedFits(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message) const
{
    // The announced MAIL FROM carries no parameter: an 8-bit message needs its BODY=8BITMIME.
    return m_announced && m_announced->from == from && m_announced->recipients == recipients
        && !(isEightBit(message) && hasExtension(QStringLiteral("8BITMIME")));
}

void Client::disconnectFromServer()
{
    // With an announced message pending, QUIT would be taken as its data.
    if (m_channel.isOpen() && !awaitingServer())
        quietQuit();
    else
        abort();
}

// Leaves m_error and m_lastReply alone, so code that sets an error and then aborts keeps its
// message.
void Client::abort()
{
    m_announced.reset();
    m_inFlight.reset();
    m_channel.abort();
    m_ready = false;
}

bool Client::isConnected() const
{
    // m_ready alone is not enough: the channel closes itself on a failure without telling the
    // client.
    return m_ready && m_channel.isOpen();
}

bool Client::isEncrypted() const
{
    return m_channel.isEncrypted();
}

bool Client::hasExtension(const QString &keyword) const
{
    const QString wanted = keyword.toUpper();
    return std::any_of(m_extensions.cbegin(), m_extensions.cend(), [&wanted](const QString &line) {
        // Compares the whole first word, so "SIZE 1000" matches SIZE, but "AUTH=LOGIN" does not
        // match AUTH.
        return line.section(QLatin1Char(' '), 0, 0) == wanted;
    });
}

bool Client::offersAuth(const QString &mechanism) const
{
    static const QRegularExpression separador(QStringLiteral("[ =]"));
    const QString wanted = mechanism.toUpper();
    return std::any_of(m_extensions.cbegin(), m_extensions.cend(), [&wanted](const QString &line) {
        // Accepts both spellings: "AUTH LOGIN PLAIN" and "AUTH=LOGIN PLAIN" each give LOGIN and
        // PLAIN once the first four letters are cut off.
        return line.startsWith(QLatin1String("AUTH"))
            && line.mid(4).split(separador, Qt::SkipEmptyParts).contains(wanted);
    });
}

bool Client::command(const QByteArray &line, Step step, std::initializer_list<int> expected,
                     const QByteArray &recipient)
{
    if (!m_channel.writeLine(line, m_settings.replyTimeout))
        return channelFailure(step);
    return expectReply(step, m_settings.replyTimeout, expected, recipient);
}

bool Client::expectReply(Step step, std::chrono::milliseconds timeout, std::initializer_list<int> expected,
                         const QByteArray &recipient)
{
    const std::optional<Reply> reply = m_channel.readReply(timeout);
    if (!reply)
        return channelFailure(step);
    // Stored before the code is checked, so m_lastReply holds a refusal too.
    m_lastReply = *reply;
    if (std::find(expected.begin(), expected.end(), reply->code) != expected.end())
        return true;
    return replyFailure(step, *reply, recipient);
}

QByteArray Client::helloName() const
{
    if (!m_settings.helloName.isEmpty()) {
        // An international name is sent in its ASCII form; if the conversion yields nothing, the
        // name goes out as UTF-8.
        const QByteArray ace = QUrl::toAce(m_settings.helloName);
        return ace.isEmpty() ? m_settings.helloName.toUtf8() : ace;
    }
    const QString machine = QSysInfo::machineHostName();
    if (isDomainName(machine))
        return machine.toLatin1();
    // No fully qualified name: RFC 5321 wants the address literal instead.
    const QHostAddress local = m_channel.localAddress();
    // The local address exists only while connected, which is why this runs after the channel has
    // been opened.
    if (local.isNull())
        return "localhost";
    if (local.protocol() == QAbstractSocket::IPv6Protocol)
        return "[IPv6:" + local.toString().toLatin1() + ']';
    return '[' + local.toString().toLatin1() + ']';
}

// Takes the finished block, not the raw message, so SIZE counts added dots and the closing line:
// the 4 bytes "a\n.b" become 11 and give " SIZE=11". The leading space separates each parameter
// from the path before it.
QByteArray Client::mailParameters(const QByteArray &data) const
{
    QByteArray parameters;
    if (hasExtension(QStringLiteral("SIZE")))
        parameters += " SIZE=" + QByteArray::number(data.size());
    if (hasExtension(QStringLiteral("8BITMIME")) && isEightBit(data))
        parameters += " BODY=8BITMIME";
    return parameters;
}

bool Client::abandonTransaction()
{
    // After a refusal the session is fine; RSET makes it ready for the next message.
    if (m_error.kind == Error::Kind::ReplyError && isConnected())
        resetTransaction();
    return false;
}

// Reads the answer straight from the channel, so m_error and m_lastReply keep the refusal that led
// here. No answer counts as code 0 and, like any code but 250, ends the connection, as the
// server's state is then unknown.
void Client::resetTransaction()
{
    const bool reset = m_channel.writeLine("RSET", m_settings.replyTimeout)
        && m_channel.readReply(m_settings.replyTimeout).value_or(Reply()).code == 250;
    if (!reset)
        abort();
}

void Client::quietQuit()
{
    // The outcome of QUIT is ignored: the connection is closed either way, and if the write failed
    // close() finds no socket and returns.
    if (m_channel.writeLine("QUIT", m_settings.replyTimeout))
        m_channel.readReply(m_settings.replyTimeout);
    m_channel.close(m_settings.replyTimeout);
    m_ready = false;
}

// Clears the error of the former call, so error information after login() or startMail() belongs
// to that call.
bool Client::beginCall()
{
    m_error = Error();
    if (isConnected())
        return true;
    m_error.kind = Error::Kind::NotConnected;
    m_error.message = QStringLiteral("No hay una sesión abierta con el servidor SMTP.");
    return false;
}

bool Client::settingsFailure(const QString &message)
{
    m_error = Error();
    m_error.kind = Error::Kind::SettingsError;
    m_error.message = message;
    return false;
}

// Replies still due will not come on a closed channel, so the pending envelope and message are
// forgotten first. A saved line counts as the reason from code 400 up: "421 timeout" before a
// hang-up is reported as a server reply, a stray 250 is not.
bool Client::channelFailure(Step step)
{
    m_announced.reset();
    m_inFlight.reset();
    m_ready = false;
    // The server's last words say more than the closed socket.
    if (const auto &said = m_channel.lastWords(); said && said->code >= 400)
        return replyFailure(step, *said);
    m_error = m_channel.error();
    m_error.step = step;
    return false;
}

// The reply may be the channel's own lastWords(), passed by reference; it stays valid through
// abort(), which does not clear it. Except after a 421 the connection is left open, and the caller
// decides between RSET and QUIT.
bool Client::replyFailure(Step step, const Reply &reply, const QByteArray &recipient)
{
    m_error = Error();
    m_error.kind = Error::Kind::ReplyError;
    m_error.step = step;
    m_error.replyCode = reply.code;
    m_error.replyText = reply.text();
    m_error.recipient = recipient;
    m_error.message = refusalMessage(step, reply, m_settings.host, recipient);
    // 421: the server is closing the session (RFC 5321 3.8); whatever was announced is gone.
    if (reply.code == 421)
        abort();
    return false;
}

// Does not close anything itself: connectToServer() sees the failed session and sends QUIT.
bool Client::tlsFailure(Step step, const QString &message)
{
    m_error = Error();
    m_error.kind = Error::Kind::TlsError;
    m_error.step = step;
    m_error.message = message;
    return false;
}

} // namespace Smtp
