#pragma once

#include "PeerProcess.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real SMTP server (tests/peers/smtp_peer.py, aiosmtpd) on 127.0.0.1 for the life of
// the object. It keeps every accepted message in a spool folder of its own; messages()
// reads them back, parse() runs them through Python's email package.
class SmtpPeer
{
public:
    enum class Tls { None, StartTls, Implicit };
    using Certificate = PeerCertificate;
    // Helo refuses EHLO and HELO; Ehlo only EHLO. Data refuses at the end of the data.
    enum class Stage { None, Greeting, Ehlo, Helo, Auth, Mail, Rcpt, Data };

    struct Options
    {
        Tls tls = Tls::None;
        Certificate certificate = Certificate::Trusted;
        QString authUser; // empty: every login is refused with 535
        QString authPassword;
        Stage refuseAt = Stage::None;
        int refuseCode = 550;
        QString refuseText = QStringLiteral("5.7.1 Refused by the test peer"); // '\n': multi-line reply
        QString refuseAddress; // with Stage::Rcpt: refuse only this recipient
        bool pipelining = true; // offer PIPELINING, as most servers do
        int refuseAfter = 0;    // refuse only once this many messages were accepted (a rate limit)
        int refuseTimes = 0;    // refuse only this many times (0: always)
        double idleTimeout = 0; // seconds before an idle session is closed (0: the peer's 300)
        bool idleReply = false; // say 421 before closing it, as Postfix does
        bool requireAuth = false; // MAIL before a login is refused with 530
        bool requireTls = false;  // with StartTls: nothing but EHLO, STARTTLS and QUIT before TLS
        int holdAt = 0; // keeps the reply to this message's data back until release()
    };

    struct Message
    {
        QString mailFrom;
        QStringList recipients;
        QStringList mailOptions; // e.g. "SIZE=123"
        QString authUser;        // empty when the session did not log in
        QString helo;
        bool esmtp = false;      // EHLO (true) or HELO
        bool tls = false;        // arrived over TLS (implicit or STARTTLS)
        QByteArray raw;          // the message as received, dot-stuffing undone
        QString path;            // its .eml file
    };

    SmtpPeer();
    explicit SmtpPeer(const Options &options);
    ~SmtpPeer();
    SmtpPeer(const SmtpPeer &) = delete;
    SmtpPeer &operator=(const SmtpPeer &) = delete;

    // False when the peer could not start; errorString() says why.
    bool isReady() const { return m_port != 0; }
    QString errorString() const { return m_error; }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    // The test CA (empty without TLS). Add it to the client's trusted certificates.
    QList<QSslCertificate> caCertificates() const { return m_caCertificates; }
    // The same CA as a PEM file, for SSL_CERT_FILE (code that takes no certificates of its own).
    QString caFile() const { return m_caFile; }

    // Lets the reply held by Options::holdAt go.
    void release() const;
    // AUTH commands received, accepted or not.
    int authAttempts() const;
    // Accepted messages in arrival order.
    QList<Message> messages() const;
    // Every envelope recipient of messages(), in arrival order.
    QStringList recipients() const;
    // parse_mail.py's summary of messages()[index]; empty on failure (with a warning).
    QJsonObject parse(int index) const;

    // The same summary for any message file or bytes, without a running peer.
    static QJsonObject parseFile(const QString &emlPath);
    static QJsonObject parseBytes(const QByteArray &raw);
    // A summary's MIME tree on one line: "multipart/mixed(text/plain,application/pdf)".
    static QString structure(const QJsonObject &summary);

private:
    void start(const Options &options);
    static QJsonObject runParser(const QStringList &arguments, const QByteArray &input);

    QTemporaryDir m_spool;
    PeerProcess m_peer;
    quint16 m_port = 0;
    QList<QSslCertificate> m_caCertificates;
    QString m_caFile;
    QString m_error;
};
