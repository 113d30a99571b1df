/*
 * Runs smtp_peer.py as a real mail server and reads back what it received. start() turns the
 * options into arguments and takes the port and CA from the ready line. From then on the spool
 * folder is the link between the two sides: the peer leaves envelopes, mails and a login log
 * there, and release() leaves a file for the peer. Nothing is cached, so messages() and the
 * methods built on it see the spool as it is at each call. Parsing is left to a separate script,
 * parse_mail.py.
 */
#include "SmtpPeer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtDebug>

namespace {

// Also the limit for parse_mail.py, once for starting and once for finishing.
constexpr int kStartMs = PeerProcess::kStartMs;

QString tlsName(SmtpPeer::Tls tls)
{
    switch (tls) {
    case SmtpPeer::Tls::None: return QStringLiteral("none");
    case SmtpPeer::Tls::StartTls: return QStringLiteral("starttls");
    case SmtpPeer::Tls::Implicit: return QStringLiteral("implicit");
    }
    return QString();
}

QString stageName(SmtpPeer::Stage stage)
{
    switch (stage) {
    // Has no name to pass; start() leaves out the refusal arguments for it.
    case SmtpPeer::Stage::None: break;
    case SmtpPeer::Stage::Greeting: return QStringLiteral("greeting");
    case SmtpPeer::Stage::Ehlo: return QStringLiteral("ehlo");
    case SmtpPeer::Stage::Helo: return QStringLiteral("helo");
    case SmtpPeer::Stage::Auth: return QStringLiteral("auth");
    case SmtpPeer::Stage::Mail: return QStringLiteral("mail");
    case SmtpPeer::Stage::Rcpt: return QStringLiteral("rcpt");
    case SmtpPeer::Stage::Data: return QStringLiteral("data");
    }
    return QString();
}

// A value that isn't an array gives an empty list, and an item that isn't a string becomes an
// empty one.
QStringList toStringList(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &item : value.toArray())
        list << item.toString();
    return list;
}

// Writes the MIME tree as text by calling itself for each child: a mixed mail with a text and a
// picture gives "multipart/mixed(text/plain,image/png)". A part without children is just its type.
QString nodeStructure(const QJsonObject &node)
{
    const QString type = node.value(QStringLiteral("content_type")).toString();
    const QJsonArray parts = node.value(QStringLiteral("parts")).toArray();
    if (parts.isEmpty())
        return type;
    QStringList children;
    for (const QJsonValue &part : parts)
        children << nodeStructure(part.toObject());
    return type + u'(' + children.join(u',') + u')';
}

// An unreadable file gives the same empty result as an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

SmtpPeer::SmtpPeer()
    : SmtpPeer(Options())
{
}

SmtpPeer::SmtpPeer(const Options &options)
{
    start(options);
}

SmtpPeer::~SmtpPeer() = default;

void SmtpPeer::start(const Options &options)
{
    if (!m_spool.isValid()) {
        m_error = QStringLiteral("no temporary spool folder: %1").arg(m_spool.errorString());
        return;
    }
    QStringList arguments{QStringLiteral("--spool"), m_spool.path(),
                          QStringLiteral("--tls"), tlsName(options.tls),
                          QStringLiteral("--cert"), peerCertificateArgument(options.certificate)};
    // The password counts only together with a user name.
    if (!options.authUser.isEmpty()) {
        arguments << QStringLiteral("--auth-user") << options.authUser
                  << QStringLiteral("--auth-password") << options.authPassword;
    }
    if (!options.pipelining)
        arguments << QStringLiteral("--no-pipelining");
    if (options.idleTimeout > 0)
        arguments << QStringLiteral("--idle-timeout") << QString::number(options.idleTimeout);
    if (options.idleReply)
        arguments << QStringLiteral("--idle-reply");
    if (options.requireAuth)
        arguments << QStringLiteral("--require-auth");
    if (options.requireTls)
        arguments << QStringLiteral("--require-tls");
    // The hold file is named here but not created; release() makes it later under the same name,
    // so the two must agree.
    if (options.holdAt > 0)
        arguments << QStringLiteral("--hold-at") << QString::number(options.holdAt) << QStringLiteral("--hold-file")
                  << m_spool.filePath(QStringLiteral("release"));
    // Code, text, address and counts have an effect only when a stage to refuse at is chosen.
    if (options.refuseAt != Stage::None) {
        arguments << QStringLiteral("--refuse") << stageName(options.refuseAt)
                  << QStringLiteral("--refuse-code") << QString::number(options.refuseCode)
                  << QStringLiteral("--refuse-text") << options.refuseText;
        if (!options.refuseAddress.isEmpty())
            arguments << QStringLiteral("--refuse-address") << options.refuseAddress;
        arguments << QStringLiteral("--refuse-after") << QString::number(options.refuseAfter)
                  << QStringLiteral("--refuse-times") << QString::number(options.refuseTimes);
    }

    const QJsonObject ready = m_peer.start(QStringLiteral("smtp_peer.py"), arguments);
    if (ready.isEmpty()) {
        m_error = m_peer.errorString();
        return;
    }
    const int port = ready.value(QStringLiteral("port")).toInt();
    const QString ca = ready.value(QStringLiteral("ca")).toString();
    if (!ca.isEmpty())
        m_caCertificates = QSslCertificate::fromPath(ca, QSsl::Pem);
    m_caFile = ca;
    // Without TLS the peer may leave out the CA; with it, at least one certificate must have
    // loaded, or clients would have nothing to check the server against.
    if (port <= 0 || port > 65535 || (options.tls != Tls::None && m_caCertificates.isEmpty())) {
        m_error = QStringLiteral("the SMTP peer's ready line is not usable");
        return;
    }
    // Set only after the checks have passed, so a failed start never stores a port.
    m_port = quint16(port);
}

void SmtpPeer::release() const
{
    // Opening for writing is enough to create the file; it stays empty.
    QFile release(m_spool.filePath(QStringLiteral("release")));
    release.open(QIODevice::WriteOnly);
}

QList<SmtpPeer::Message> SmtpPeer::messages() const
{
    QList<Message> result;
    const QDir spool(m_spool.path());
    // Sorted by file name, which fixes the index that parse() takes.
    const QStringList envelopes = spool.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &name : envelopes) {
        const QJsonObject envelope = QJsonDocument::fromJson(readAll(spool.filePath(name))).object();
        Message message;
        message.mailFrom = envelope.value(QStringLiteral("mail_from")).toString();
        message.recipients = toStringList(envelope.value(QStringLiteral("rcpt_tos")));
        message.mailOptions = toStringList(envelope.value(QStringLiteral("mail_options")));
        message.authUser = envelope.value(QStringLiteral("auth_user")).toString();
        message.helo = envelope.value(QStringLiteral("helo")).toString();
        message.esmtp = envelope.value(QStringLiteral("esmtp")).toBool();
        message.tls = envelope.value(QStringLiteral("tls")).toBool();
        // The mail shares its envelope's name up to the last dot: "7.json" belongs to "7.eml".
        message.path = spool.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".eml"));
        message.raw = readAll(message.path);
        result << message;
    }
    return result;
}

// The index counts from 0 in the order of messages(). One out of range warns and gives an empty
// object, so a test should check for that before reading fields.
QJsonObject SmtpPeer::parse(int index) const
{
    const QList<Message> all = messages();
    if (index < 0 || index >= all.size()) {
        qWarning("SmtpPeer::parse: no message %d (%lld received)", index, qlonglong(all.size()));
        return QJsonObject();
    }
    return parseFile(all.at(index).path);
}

QJsonObject SmtpPeer::parseFile(const QString &emlPath)
{
    return runParser({emlPath}, QByteArray());
}

QJsonObject SmtpPeer::parseBytes(const QByteArray &raw)
{
    // The argument "-" stands for standard input, where runParser() writes the bytes.
    return runParser({QStringLiteral("-")}, raw);
}

QString SmtpPeer::structure(const QJsonObject &summary)
{
    return nodeStructure(summary.value(QStringLiteral("mime")).toObject());
}

// An empty object is the answer to every failure, with the reason in a warning.
QJsonObject SmtpPeer::runParser(const QStringList &arguments, const QByteArray &input)
{
    QProcess parser;
    parser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    parser.start(PeerProcess::python(), QStringList{PeerProcess::peersDir() + QStringLiteral("/parse_mail.py")} + arguments);
    if (!parser.waitForStarted(kStartMs)) {
        qWarning("SmtpPeer: cannot run parse_mail.py: %s", qPrintable(parser.errorString()));
        return QJsonObject();
    }
    parser.write(input);
    // Ends the input, so a parser reading to the end doesn't wait forever. With a file argument
    // nothing was written, and closing does no harm.
    parser.closeWriteChannel();
    if (!parser.waitForFinished(kStartMs) || parser.exitStatus() != QProcess::NormalExit || parser.exitCode() != 0) {
        qWarning("SmtpPeer: parse_mail.py failed (see its output above)");
        return QJsonObject();
    }
    QJsonParseError error;
    const QJsonDocument summary = QJsonDocument::fromJson(parser.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("SmtpPeer: parse_mail.py printed no JSON: %s", qPrintable(error.errorString()));
    return summary.object();
}

// In message order and with repeats: an address that got two mails is listed twice.
QStringList SmtpPeer::recipients() const
{
    QStringList all;
    for (const Message &message : messages())
        all << message.recipients;
    return all;
}

// Counts the line ends in the log, so a last line still without one is left out. No log file means
// no attempts.
int SmtpPeer::authAttempts() const
{
    QFile log(m_spool.filePath(QStringLiteral("auth.log")));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().count('\n'));
}
