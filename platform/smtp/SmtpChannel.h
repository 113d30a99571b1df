#pragma once

#include "SmtpError.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class QSslSocket;

namespace Smtp {

// One reply of the server; multi-line replies keep every line's text.
struct Reply
{
    int code = 0;
    QStringList lines;

    QString text() const { return lines.join(QLatin1Char('\n')); }
};

// Moves SMTP lines and replies over one socket, blocking with time-outs, so it works in
// a thread without an event loop. Any failure leaves the channel closed (aborted) and
// described by error(); reply contents are the caller's business.
class Channel
{
public:
    Channel();
    ~Channel();
    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    // TCP connection, plus the TLS handshake at once when `implicitTls`.
    bool open(const QString &host, quint16 port, const QSslConfiguration &tls, bool implicitTls,
              std::chrono::milliseconds timeout);
    // The TLS handshake on the open plain connection (after a 220 to STARTTLS).
    bool startTls(std::chrono::milliseconds timeout);
    // Sends `line` plus CRLF.
    bool writeLine(const QByteArray &line, std::chrono::milliseconds timeout);
    // Sends bytes as they are; `idleTimeout` bounds each wait for progress.
    bool writeData(const QByteArray &bytes, std::chrono::milliseconds idleTimeout);
    std::optional<Reply> readReply(std::chrono::milliseconds timeout);
    // Between two commands: true while the connection is open and the server has said
    // nothing unasked. A server that closed an idle session, or spoke on its own (a 421
    // before closing), leaves the channel closed; what it said is in lastWords().
    bool isIdle(std::chrono::milliseconds timeout);
    // The reply the server left behind when the connection failed or closed, if any
    // (e.g. "421 4.4.2 ... timeout exceeded" before it hung up).
    const std::optional<Reply> &lastWords() const { return m_lastWords; }

    // Graceful close (TLS close_notify, FIN); abort() just drops the connection.
    void close(std::chrono::milliseconds timeout);
    void abort();

    bool isOpen() const;
    bool isEncrypted() const;
    QHostAddress localAddress() const;
    const Error &error() const { return m_error; }

private:
    enum class Phase { Connecting, Handshake, Reading, Writing, WritingData };

    bool waitForBytesWritten(const QDeadlineTimer &deadline, Phase phase);
    bool readLine(QByteArray &line, const QDeadlineTimer &deadline);
    bool socketFailure(Phase phase);
    bool timeoutFailure(Phase phase);
    bool protocolFailure();
    bool fail(Error error);

    std::unique_ptr<QSslSocket> m_socket;
    QString m_host;
    quint16 m_port = 0;
    QList<QSslError> m_verificationErrors;
    Error m_error;
    std::optional<Reply> m_lastWords;
};

} // namespace Smtp
