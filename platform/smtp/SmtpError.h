#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QSslError>
#include <QString>

namespace Smtp {

// The part of the session a failure happened in.
enum class Step {
    None,
    Connect,   // TCP connection, and the TLS handshake of implicit TLS
    Greeting,
    Hello,     // EHLO, or HELO after a refused EHLO
    StartTls,  // the STARTTLS command and its handshake
    Auth,
    MailFrom,
    RcptTo,
    Data,      // the DATA command
    EndOfData  // sending the message and the reply to its end
};

// What went wrong in one failed call. `message` is a readable Spanish default; callers
// that want their own wording use the other fields. Never holds the password.
struct Error
{
    enum class Kind {
        NoError,
        SettingsError,  // the settings or arguments cannot work; nothing was sent
        NotConnected,   // the call needs an open session
        SocketError,    // see systemError / systemMessage
        Timeout,
        TlsError,       // handshake or certificate verification failed, or STARTTLS missing
        ProtocolError,  // the server's answer is not SMTP
        ReplyError      // the server refused: see replyCode / replyText
    };

    Kind kind = Kind::NoError;
    Step step = Step::None;
    QString message;
    int replyCode = 0;
    QString replyText;          // every line of the reply, joined by '\n'
    int systemError = 0;        // an errno value, e.g. ECONNREFUSED
    QString systemMessage;      // the socket's own description
    QList<QSslError> tlsErrors; // certificate problems found while verifying
    QByteArray recipient;       // the refused address when step is RcptTo

    bool isError() const { return kind != Kind::NoError; }
    QString kindName() const { return kindName(kind); }
    static QString kindName(Kind kind);
    // The errno value closest to a socket error.
    static int errnoFor(QAbstractSocket::SocketError error);
};

} // namespace Smtp
