#pragma once

#include "SmtpChannel.h"
#include "SmtpError.h"
#include "SmtpSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Smtp {

// A blocking SMTP client for one session at a time. Works in a thread without an event
// loop (every wait has a time-out) as well as in the GUI thread. Not thread-safe: use
// one object per thread.
//
// Every call that can fail returns false and leaves one Error in lastError(). After a
// refusal by the server (a reply error) the session stays usable where SMTP allows it:
// a refused login, sender, recipient or message leaves the client connected, ready for
// the next call. Socket, time-out, TLS and protocol errors drop the connection.
//
// Several recipients: the first refused RCPT fails the whole send (RSET is sent and no
// message goes out); the error names the refused address. Callers that want to send to
// the accepted ones send again without it.
class Client
{
public:
    Client();
    // Says QUIT when still connected.
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // Connects, reads the greeting, says EHLO (HELO if EHLO is refused) and secures the
    // connection as the settings ask. An unusable TLS version fails before connecting.
    // A session still open is closed with QUIT first.
    bool connectToServer(const Settings &settings);
    // AUTH LOGIN. Also allowed over a plain connection, since some accounts need it, but not
    // when STARTTLS was asked for "when offered" and the server did not offer it: a man in
    // the middle may have struck it from the reply to read the password.
    bool login(const QString &user, const QString &password);
    // Why login() would refuse to send the password on this connection; nothing when it would not.
    std::optional<Error> plainLoginRefusal() const;
    // Before a new transaction: whether the session still stands. A session the server
    // closed (idle servers drop them) or ended with a reply of its own (a 421) is closed
    // here, and that reply, when there was one, is in lastError().
    bool checkSession();
    // MAIL FROM, RCPT TO for each recipient, DATA; pipelined when the server offers it.
    // Addresses are bare (a@b.mx) or in
    // angle brackets; the message is the complete RFC 5322 text. Line endings become
    // CRLF and lines starting with '.' are dot-stuffed here.
    bool sendMail(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message);

    // The sender and recipients of a message to come.
    struct Envelope
    {
        QByteArray from;
        QList<QByteArray> recipients;
    };
    // The same, and with PIPELINING the envelope of the next message, when it has a single
    // recipient, goes out behind this message's data with its DATA: the next sendMail with
    // that envelope saves a round trip. Until then the server waits for that message's data,
    // so anything else drops the connection first (a server discards a message whose data
    // never came): a sendMail with another envelope then fails as not connected, and
    // disconnectFromServer closes without QUIT.
    bool sendMail(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message,
                  const Envelope &next);
    // sendMail in two halves, for a caller with work to do while the server takes the
    // message: startMail returns once the message (and the announced envelope) is written,
    // finishMail waits for the server's verdict on it. After a startMail that worked, only
    // finishMail may follow; anything else drops the connection first, as the verdict was
    // never read.
    bool startMail(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message,
                   const Envelope &next);
    bool finishMail();
    // Whether the last sendMail announced an envelope that sendMail(from, recipients, message)
    // would not use.
    bool announcedOther(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message) const
    {
        return m_announced && !announcedFits(from, recipients, message);
    }
    // QUIT, then close. Leaves lastError() as it was.
    void disconnectFromServer();
    // Drops the connection without QUIT, for a session that is broken. Leaves lastError().
    void abort();

    bool isConnected() const;
    bool isEncrypted() const;
    // EHLO keywords of the server, upper case (e.g. "STARTTLS", "AUTH LOGIN PLAIN").
    QStringList serverExtensions() const { return m_extensions; }
    bool hasExtension(const QString &keyword) const;
    // Whether an AUTH line of the server ("AUTH LOGIN PLAIN" or the old "AUTH=LOGIN") names it.
    bool offersAuth(const QString &mechanism) const;

    Error lastError() const { return m_error; }
    // The last reply that counted: the one that failed a call, or the last one of a call
    // that worked (e.g. the queue id after a sent message).
    int lastReplyCode() const { return m_lastReply.code; }
    QString lastReplyText() const { return m_lastReply.text(); }

private:
    bool openSession();
    bool hello();
    bool command(const QByteArray &line, Step step, std::initializer_list<int> expected,
                 const QByteArray &recipient = {});
    bool expectReply(Step step, std::chrono::milliseconds timeout, std::initializer_list<int> expected,
                     const QByteArray &recipient = {});
    QByteArray helloName() const;
    QByteArray mailParameters(const QByteArray &data) const;
    static QByteArray envelopeGroup(const QByteArray &mailFrom, const QList<QByteArray> &recipients);
    bool pipelinedEnvelope(const QByteArray &mailFrom, const QList<QByteArray> &recipients);
    bool envelopeReplies(const QList<QByteArray> &recipients);
    bool announcedFits(const QByteArray &from, const QList<QByteArray> &recipients, const QByteArray &message) const;
    bool abandonTransaction();
    void resetTransaction();
    void quietQuit();

    bool beginCall();
    bool settingsFailure(const QString &message);
    bool channelFailure(Step step);
    bool replyFailure(Step step, const Reply &reply, const QByteArray &recipient = {});
    bool tlsFailure(Step step, const QString &message);

    // The server waits for the data of a message, or is about to give its verdict on one:
    // a command now would be taken as part of it.
    bool awaitingServer() const { return m_announced || m_inFlight; }

    Channel m_channel;
    std::optional<Envelope> m_announced;
    // A message written by startMail whose verdict is unread, with the envelope announced behind it.
    struct InFlight
    {
        std::optional<Envelope> announced;
    };
    std::optional<InFlight> m_inFlight;
    Settings m_settings;
    QStringList m_extensions;
    Reply m_lastReply;
    Error m_error;
    bool m_ready = false;
};

} // namespace Smtp
