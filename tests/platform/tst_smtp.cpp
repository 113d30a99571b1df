// The SMTP client against a real aiosmtpd server on loopback.
#include "SmtpPeer.h"
#include "Fixtures.h"
#include "smtp/SmtpClient.h"

#include <QTcpServer>
#include <QtTest>

#include <cerrno>

using Smtp::Error;

// Runs an SMTP client through whole sessions against a peer server and compares what the client
// reports with what the peer recorded. The data functions fill rows of settings, refusals and
// expected results, and the test of the same base name fetches them by column name. A typical test
// starts a peer, turns its address into client settings, connects, perhaps logs in, sends, then
// checks the last error, the connection state and the stored messages. The tests share only the
// constants and two helpers, so one test's outcome does not affect the next. These metatype
// declarations let the enum and option types travel through the data tables.
Q_DECLARE_METATYPE(SmtpPeer::Tls)
Q_DECLARE_METATYPE(SmtpPeer::Certificate)
Q_DECLARE_METATYPE(SmtpPeer::Stage)
Q_DECLARE_METATYPE(SmtpPeer::Options)
Q_DECLARE_METATYPE(Smtp::Security)
Q_DECLARE_METATYPE(Smtp::TlsVersion)
Q_DECLARE_METATYPE(Smtp::Step)
Q_DECLARE_METATYPE(Error::Kind)

namespace {

const QByteArray kFrom = "remitente@velora.test";
const QByteArray kTo = "ana@ejemplo.mx";
const QByteArray kCc = "luis@ejemplo.mx";
const QString kUser = QStringLiteral("ana");
// The ñ puts the password outside ASCII, so a successful login also shows that client and peer
// agree on its encoding.
const QString kPassword = QStringLiteral("s3cret-Contraseña");
// Every line, the last included, already ends in CRLF. The peer's raw copy can therefore be
// compared with it byte for byte; messages that need line ends changed have their own test.
const QByteArray kMessage = "From: remitente@velora.test\r\nTo: ana@ejemplo.mx\r\nSubject: Prueba\r\n\r\nHola.\r\n";

// Host and port are read from the running peer, so call this only after isReady() has been
// checked. Fields not set here keep their defaults, and callers may change the result before
// connecting, as delivers() does with the TLS version. With trustTestCa false the peer's CA is
// left out, which makes its otherwise accepted certificate fail verification.
Smtp::Settings settingsFor(const SmtpPeer &peer, Smtp::Security security, bool trustTestCa = true)
{
    Smtp::Settings settings;
    settings.host = peer.host();
    settings.port = peer.port();
    settings.security = security;
    if (trustTestCa)
        settings.extraCaCertificates = peer.caCertificates();
    return settings;
}

// One handshake can report several certificate errors, so the wanted one may stand anywhere in the
// list. An empty list gives false.
bool hasTlsError(const Error &error, QSslError::SslError wanted)
{
    return std::any_of(error.tlsErrors.cbegin(), error.tlsErrors.cend(),
                       [wanted](const QSslError &e) { return e.error() == wanted; });
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot it is named after, which then runs once per row. Renaming one of such a pair without
// the other separates the test from its rows.
class tst_Smtp : public QObject
{
    Q_OBJECT

private slots:
    void delivers_data();
    void delivers();
    void fails_data();
    void fails();
    void refusedRecipientLeavesSessionUsable();
    void announcedEnvelope();
    void worksInThreadWithoutEventLoop();
    void connectionRefusedKeepsErrno();
    void silentServerTimesOut();
    void oldTlsVersionFailsBeforeConnecting_data();
    void oldTlsVersionFailsBeforeConnecting();
    void messageArrivesIntact_data();
    void messageArrivesIntact();
};

void tst_Smtp::delivers_data()
{
    // Each row must stream its values in this column order and with exactly these types, and
    // QFETCH must repeat both name and type. A mismatch shows up only at run time.
    QTest::addColumn<SmtpPeer::Tls>("peerTls");
    QTest::addColumn<Smtp::Security>("security");
    QTest::addColumn<Smtp::TlsVersion>("version");
    QTest::addColumn<bool>("login");
    QTest::addColumn<SmtpPeer::Stage>("refuseAt");
    QTest::addColumn<bool>("encrypted");
    QTest::addColumn<bool>("pipelining");

    using P = SmtpPeer::Tls;
    using S = Smtp::Security;
    using V = Smtp::TlsVersion;
    const auto none = SmtpPeer::Stage::None;
    QTest::newRow("plain") << P::None << S::None << V::SecureProtocols << false << none << false << true;
    QTest::newRow("implicit TLS") << P::Implicit << S::ImplicitTls << V::SecureProtocols << false << none << true << true;
    QTest::newRow("implicit TLS 1.3") << P::Implicit << S::ImplicitTls << V::TlsV1_3 << false << none << true << true;
    QTest::newRow("implicit TLS, any version") << P::Implicit << S::ImplicitTls << V::Any << false << none << true << true;
    QTest::newRow("STARTTLS required, offered") << P::StartTls << S::StartTlsRequired << V::TlsV1_2 << false << none << true << true;
    QTest::newRow("STARTTLS when offered, offered") << P::StartTls << S::StartTlsWhenOffered << V::SecureProtocols << false << none << true << true;
    // Without an offer the opportunistic mode carries on in plain text, so encrypted is false and
    // delivery still succeeds. Under StartTlsRequired the same peer is an error, as a row of
    // fails_data() shows.
    QTest::newRow("STARTTLS when offered, not offered") << P::None << S::StartTlsWhenOffered << V::SecureProtocols << false << none << false << true;
    QTest::newRow("AUTH LOGIN on a plain connection") << P::None << S::None << V::SecureProtocols << true << none << false << true;
    QTest::newRow("AUTH LOGIN after STARTTLS") << P::StartTls << S::StartTlsRequired << V::SecureProtocols << true << none << true << true;
    // Here a refusal is part of a successful delivery: EHLO gets 502, the client falls back to
    // HELO, and the message arrives with esmtp false.
    QTest::newRow("EHLO refused, HELO") << P::None << S::None << V::SecureProtocols << false << SmtpPeer::Stage::Ehlo << false << true;
    QTest::newRow("no PIPELINING") << P::None << S::None << V::SecureProtocols << false << none << false << false;
}

void tst_Smtp::delivers()
{
    QFETCH(SmtpPeer::Tls, peerTls);
    QFETCH(Smtp::Security, security);
    QFETCH(Smtp::TlsVersion, version);
    QFETCH(bool, login);
    QFETCH(SmtpPeer::Stage, refuseAt);
    QFETCH(bool, encrypted);
    QFETCH(bool, pipelining);

    SmtpPeer::Options options;
    options.tls = peerTls;
    options.pipelining = pipelining;
    // The peer knows the credentials on every row, but the client logs in only where the login
    // column says so. Elsewhere the recorded authUser must stay empty, which shows that the client
    // does not authenticate unasked.
    options.authUser = kUser;
    options.authPassword = kPassword;
    options.refuseAt = refuseAt;
    options.refuseCode = 502;
    const SmtpPeer peer(options);
    QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));

    Smtp::Settings settings = settingsFor(peer, security);
    settings.tlsVersion = version;
    Smtp::Client client;
    QVERIFY2(client.connectToServer(settings), qPrintable(client.lastError().message));
    QCOMPARE(client.isEncrypted(), encrypted);
    if (login)
        QVERIFY2(client.login(kUser, kPassword), qPrintable(client.lastError().message));
    QVERIFY2(client.sendMail(kFrom, {kTo, kCc}, kMessage), qPrintable(client.lastError().message));
    // After sendMail the last reply is the one that accepted the message, not one to an earlier
    // command of the session.
    QCOMPARE(client.lastReplyCode(), 250);
    QVERIFY(!client.lastError().isError());
    client.disconnectFromServer();
    QVERIFY(!client.isConnected());

    const QList<SmtpPeer::Message> received = peer.messages();
    // Two recipients must make one message with both addresses in the order given, not one
    // delivery per recipient.
    QCOMPARE(received.size(), 1);
    const SmtpPeer::Message &message = received.first();
    QCOMPARE(message.mailFrom, QString::fromUtf8(kFrom));
    QCOMPARE(message.recipients, QStringList({QString::fromUtf8(kTo), QString::fromUtf8(kCc)}));
    QCOMPARE(message.authUser, login ? kUser : QString());
    QCOMPARE(message.tls, encrypted);
    QCOMPARE(message.esmtp, refuseAt != SmtpPeer::Stage::Ehlo);
    QCOMPARE(message.raw, kMessage);
}

void tst_Smtp::fails_data()
{
    QTest::addColumn<SmtpPeer::Options>("peerOptions");
    QTest::addColumn<Smtp::Security>("security");
    QTest::addColumn<bool>("trustTestCa");
    QTest::addColumn<QString>("password"); // empty: no login
    QTest::addColumn<Error::Kind>("kind");
    QTest::addColumn<Smtp::Step>("step");
    QTest::addColumn<int>("replyCode");
    QTest::addColumn<QString>("replyText");
    QTest::addColumn<QSslError::SslError>("tlsError");
    // The rows follow one pattern: a failure in the greeting, hello or TLS phase leaves the client
    // disconnected, while a refused login, sender, recipient or message leaves the session open.
    QTest::addColumn<bool>("stillConnected");

    // Credentials are always set, so a row can pass kPassword to get past login and meet a later
    // refusal, or a wrong password to fail at login itself. The text given here is also what the
    // client must hand back as replyText.
    const auto refusing = [](SmtpPeer::Stage stage, int code, const QString &text, bool pipelining = true) {
        SmtpPeer::Options options;
        options.pipelining = pipelining;
        options.refuseAt = stage;
        options.refuseCode = code;
        options.refuseText = text;
        options.authUser = kUser;
        options.authPassword = kPassword;
        return options;
    };
    // No credentials are set, so rows built with this pass an empty password and skip login.
    const auto serving = [](SmtpPeer::Tls tls, SmtpPeer::Certificate certificate) {
        SmtpPeer::Options options;
        options.tls = tls;
        options.certificate = certificate;
        return options;
    };
    using St = SmtpPeer::Stage;
    using K = Error::Kind;
    using S = Smtp::Step;
    const auto plain = Smtp::Security::None;
    const auto noTls = QSslError::NoError;
    // The line feed separates two lines of a single reply. The client must join them with the same
    // character and drop the code that starts each line on the wire, since the row expects this
    // very string back.
    const QString multiLine = QStringLiteral("5.3.2 Service unavailable\nTry again tomorrow");

    QTest::newRow("greeting refused, multi-line")
        << refusing(St::Greeting, 554, multiLine) << plain << true << QString()
        << K::ReplyError << S::Greeting << 554 << multiLine << noTls << false;
    // Compare the "EHLO refused, HELO" row of delivers_data(): refusing at Ehlo leaves HELO as a
    // way on, while refusing at Helo leaves none, so the session ends with the 550 reply.
    QTest::newRow("EHLO and HELO refused")
        << refusing(St::Helo, 550, QStringLiteral("5.7.1 Go away")) << plain << true << QString()
        << K::ReplyError << S::Hello << 550 << QStringLiteral("5.7.1 Go away") << noTls << false;
    // No stage is set to refuse and the code is 0, so the 535 reply comes from the peer's own
    // check of the password.
    QTest::newRow("wrong password")
        << refusing(St::None, 0, QString()) << plain << true << QStringLiteral("wrong-pass")
        << K::ReplyError << S::Auth << 535 << QStringLiteral("5.7.8 Authentication credentials invalid") << noTls << true;
    QTest::newRow("AUTH refused")
        << refusing(St::Auth, 454, QStringLiteral("4.7.0 Temporary authentication failure")) << plain << true << kPassword
        << K::ReplyError << S::Auth << 454 << QStringLiteral("4.7.0 Temporary authentication failure") << noTls << true;
    QTest::newRow("sender refused, transient")
        << refusing(St::Mail, 451, QStringLiteral("4.3.0 Try later")) << plain << true << kPassword
        << K::ReplyError << S::MailFrom << 451 << QStringLiteral("4.3.0 Try later") << noTls << true;
    QTest::newRow("recipient refused")
        << refusing(St::Rcpt, 550, QStringLiteral("5.1.1 No such user")) << plain << true << QString()
        << K::ReplyError << S::RcptTo << 550 << QStringLiteral("5.1.1 No such user") << noTls << true;
    // Without PIPELINING the commands go out one at a time. This row and the next must still
    // report the same step and connection state as their pipelined counterparts, so the way of
    // sending does not show in the error.
    QTest::newRow("sender refused, no PIPELINING")
        << refusing(St::Mail, 550, QStringLiteral("5.7.1 No"), false) << plain << true << QString()
        << K::ReplyError << S::MailFrom << 550 << QStringLiteral("5.7.1 No") << noTls << true;
    QTest::newRow("recipient refused, no PIPELINING")
        << refusing(St::Rcpt, 550, QStringLiteral("5.1.1 No such user"), false) << plain << true << QString()
        << K::ReplyError << S::RcptTo << 550 << QStringLiteral("5.1.1 No such user") << noTls << true;
    // The peer's Data stage shows up in the client as EndOfData: the 554 answers the finished
    // message, not the command that opens it.
    QTest::newRow("message refused at end of data")
        << refusing(St::Data, 554, QStringLiteral("5.6.0 Content rejected")) << plain << true << QString()
        << K::ReplyError << S::EndOfData << 554 << QStringLiteral("5.6.0 Content rejected") << noTls << true;
    // The kind is TlsError, yet no certificate error is expected because no handshake takes place.
    // NoError in that column makes fails() skip the search of tlsErrors.
    QTest::newRow("STARTTLS required, not offered")
        << serving(SmtpPeer::Tls::None, SmtpPeer::Certificate::Trusted) << Smtp::Security::StartTlsRequired << true
        << QString() << K::TlsError << S::StartTls << 0 << QString() << noTls << false;
    QTest::newRow("self-signed certificate")
        << serving(SmtpPeer::Tls::Implicit, SmtpPeer::Certificate::SelfSigned) << Smtp::Security::ImplicitTls << true
        << QString() << K::TlsError << S::Connect << 0 << QString() << QSslError::SelfSignedCertificate << false;
    // The peer presents its good certificate; only the false trust flag differs from a working
    // setup, so the missing issuer is the sole cause of failure.
    QTest::newRow("test CA not added")
        << serving(SmtpPeer::Tls::Implicit, SmtpPeer::Certificate::Trusted) << Smtp::Security::ImplicitTls << false
        << QString() << K::TlsError << S::Connect << 0 << QString() << QSslError::UnableToGetLocalIssuerCertificate << false;
    QTest::newRow("wrong host name")
        << serving(SmtpPeer::Tls::Implicit, SmtpPeer::Certificate::WrongHost) << Smtp::Security::ImplicitTls << true
        << QString() << K::TlsError << S::Connect << 0 << QString() << QSslError::HostNameMismatch << false;
    // Opportunistic mode may stay in plain text only when STARTTLS is not offered. Once it is
    // offered, a bad certificate must stop the session rather than send the message unencrypted.
    // The step is StartTls here and Connect in the implicit TLS rows, where the handshake belongs
    // to connecting.
    QTest::newRow("wrong host name, STARTTLS when offered")
        << serving(SmtpPeer::Tls::StartTls, SmtpPeer::Certificate::WrongHost) << Smtp::Security::StartTlsWhenOffered
        << true << QString() << K::TlsError << S::StartTls << 0 << QString() << QSslError::HostNameMismatch << false;
}

void tst_Smtp::fails()
{
    QFETCH(SmtpPeer::Options, peerOptions);
    QFETCH(Smtp::Security, security);
    QFETCH(bool, trustTestCa);
    QFETCH(QString, password);
    QFETCH(Error::Kind, kind);
    QFETCH(Smtp::Step, step);
    QFETCH(int, replyCode);
    QFETCH(QString, replyText);
    QFETCH(QSslError::SslError, tlsError);
    QFETCH(bool, stillConnected);

    const SmtpPeer peer(peerOptions);
    QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));

    Smtp::Client client;
    // The chain stops at the first call that fails, so lastError() describes that step and no
    // later call can overwrite it. An empty password counts as success and goes straight to
    // sendMail.
    const bool sent = client.connectToServer(settingsFor(peer, security, trustTestCa))
        && (password.isEmpty() || client.login(kUser, password))
        && client.sendMail(kFrom, {kTo}, kMessage);
    QVERIFY(!sent);

    const Error error = client.lastError();
    // Comparing names instead of enum values makes a mismatch print as readable words.
    QCOMPARE(error.kindName(), Error::kindName(kind));
    QCOMPARE(error.step, step);
    QCOMPARE(error.replyCode, replyCode);
    QCOMPARE(error.replyText, replyText);
    // Only these rows end on a server reply. In a STARTTLS failure error.replyCode is 0 although
    // the server has already answered earlier commands, so the client's last reply need not match
    // it.
    if (kind == Error::Kind::ReplyError) {
        QCOMPARE(client.lastReplyCode(), replyCode);
        QCOMPARE(client.lastReplyText(), replyText);
    }
    if (tlsError != QSslError::NoError)
        QVERIFY2(hasTlsError(error, tlsError), qPrintable(error.message));
    QVERIFY(!error.message.isEmpty());
    // The password must not leak into text shown to users or written to logs. Rows without login
    // look for kPassword instead, because contains() is true for an empty string and the check
    // would then fail on every message.
    QVERIFY(!error.message.contains(password.isEmpty() ? kPassword : password));
    QCOMPARE(client.isConnected(), stillConnected);
    QVERIFY(peer.messages().isEmpty());
}

void tst_Smtp::refusedRecipientLeavesSessionUsable()
{
    const QByteArray unknown = "nadie@ejemplo.mx";
    SmtpPeer::Options options;
    options.refuseAt = SmtpPeer::Stage::Rcpt;
    // Limits the refusal to one address: kTo is accepted and only the second recipient gets the
    // 550.
    options.refuseAddress = QString::fromUtf8(unknown);
    const SmtpPeer peer(options);
    QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));

    Smtp::Client client;
    QVERIFY(client.connectToServer(settingsFor(peer, Smtp::Security::None)));
    // One refused recipient fails the whole send, even for the address already accepted. The
    // single stored message checked at the end proves that nothing was delivered to kTo by this
    // call.
    QVERIFY(!client.sendMail(kFrom, {kTo, unknown}, kMessage));
    QCOMPARE(client.lastError().recipient, unknown);
    QCOMPARE(client.lastReplyCode(), 550);

    // There is no reconnect in between, so this works only if the failed send left no half-open
    // mail transaction on the server.
    QVERIFY2(client.sendMail(kFrom, {kTo}, kMessage), qPrintable(client.lastError().message));
    const QList<SmtpPeer::Message> received = peer.messages();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().recipients, QStringList{QString::fromUtf8(kTo)});
}

// The next message's envelope goes out with this one's data; the server then waits for that
// message, so another one finds the session dropped, and nothing half-sent is delivered.
void tst_Smtp::announcedEnvelope()
{
    const SmtpPeer peer;
    QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
    Smtp::Client client;
    QVERIFY(client.connectToServer(settingsFor(peer, Smtp::Security::None)));

    // The last argument announces the sender and recipients of the following message, here kFrom
    // to kCc.
    QVERIFY2(client.sendMail(kFrom, {kTo}, kMessage, {kFrom, {kCc}}), qPrintable(client.lastError().message));
    // announcedOther() is true only when an envelope was announced and differs from the one asked
    // about: false for kCc, which was announced, and true for kTo. A caller can use it to see
    // beforehand that a send will not fit the session.
    QVERIFY(!client.announcedOther(kFrom, {kCc}, kMessage));
    QVERIFY(client.announcedOther(kFrom, {kTo}, kMessage));
    QVERIFY2(client.sendMail(kFrom, {kCc}, kMessage, {kFrom, {kTo}}), qPrintable(client.lastError().message));

    // The previous call announced kTo, so sending to kCc does not match and must fail with
    // NotConnected instead of going out under the wrong envelope.
    QVERIFY(!client.sendMail(kFrom, {kCc}, kMessage));
    QCOMPARE(client.lastError().kind, Error::Kind::NotConnected);
    QVERIFY(!client.isConnected());

    QVERIFY(client.connectToServer(settingsFor(peer, Smtp::Security::None)));
    // Announces a message that never follows. Disconnecting now must leave this one delivered and
    // no trace of the announced envelope.
    QVERIFY(client.sendMail(kFrom, {kTo}, kMessage, {kFrom, {kCc}}));
    client.disconnectFromServer();

    QStringList recipients;
    for (const SmtpPeer::Message &message : peer.messages()) {
        QCOMPARE(message.raw, kMessage);
        recipients << message.recipients;
    }
    const QString to = QString::fromUtf8(kTo);
    const QString cc = QString::fromUtf8(kCc);
    // Five sends or announcements end in three deliveries: kTo, kCc, then kTo after the reconnect.
    // The mismatched send and the abandoned envelopes add nothing.
    QCOMPARE(recipients, QStringList({to, cc, to}));
}

void tst_Smtp::worksInThreadWithoutEventLoop()
{
    SmtpPeer::Options options;
    options.tls = SmtpPeer::Tls::StartTls;
    options.authUser = kUser;
    options.authPassword = kPassword;
    const SmtpPeer peer(options);
    QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));

    // Like the sending thread: run() without exec(), so only the blocking waits drive I/O.
    QString failure = QStringLiteral("not run");
    const Smtp::Settings settings = settingsFor(peer, Smtp::Security::StartTlsRequired);
    // The client is created inside the lambda so that it lives wholly in the worker thread. The
    // lambda captures locals by reference, which holds only because wait() below returns before
    // they go out of scope; wait() also makes it valid to read failure afterwards.
    std::unique_ptr<QThread> sender(QThread::create([&] {
        Smtp::Client client;
        const bool sent = client.connectToServer(settings) && client.login(kUser, kPassword)
            && client.sendMail(kFrom, {kTo}, kMessage) && client.sendMail(kFrom, {kCc}, kMessage);
        failure = sent ? QString() : client.lastError().message;
    }));
    sender->start();
    QVERIFY(sender->wait());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // Both sends share one session, and the second message must still be marked as encrypted.
    QCOMPARE(peer.messages().size(), 2);
    QVERIFY(peer.messages().value(1).tls);
}

void tst_Smtp::connectionRefusedKeepsErrno()
{
    Smtp::Settings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = Fixtures::closedPort();
    // A port of 0 means that no closed port was found, and the test would then prove nothing.
    QVERIFY(settings.port != 0);

    Smtp::Client client;
    QVERIFY(!client.connectToServer(settings));
    const Error error = client.lastError();
    QCOMPARE(error.kind, Error::Kind::SocketError);
    QCOMPARE(error.kindName(), QStringLiteral("SocketError"));
    QCOMPARE(error.step, Smtp::Step::Connect);
    QCOMPARE(error.systemError, ECONNREFUSED);
    QVERIFY(!error.systemMessage.isEmpty());
    QVERIFY(!client.isConnected());
}

void tst_Smtp::silentServerTimesOut()
{
    // The kernel accepts the connection; nobody ever greets.
    QTcpServer silent;
    // With no port given the system picks a free one, which serverPort() reports below.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    Smtp::Settings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = silent.serverPort();
    // Bounds the wait for the greeting, so the test ends after about 200 ms instead of the default
    // timeout.
    settings.replyTimeout = std::chrono::milliseconds(200);

    Smtp::Client client;
    QVERIFY(!client.connectToServer(settings));
    const Error error = client.lastError();
    QCOMPARE(error.kind, Error::Kind::Timeout);
    // Connecting succeeds, so the step must be Greeting and not Connect. The client still fills in
    // ETIMEDOUT, although no system call on the socket failed with it.
    QCOMPARE(error.step, Smtp::Step::Greeting);
    QCOMPARE(error.systemError, ETIMEDOUT);
    QVERIFY(!client.isConnected());
}

void tst_Smtp::oldTlsVersionFailsBeforeConnecting_data()
{
    QTest::addColumn<Smtp::TlsVersion>("version");
    QTest::addColumn<QString>("name");
    // The second value is the name the user sees in the error text, filled into %1 below. TLS 1.2
    // is the lowest version accepted, and delivers_data() has a row that uses it.
    QTest::newRow("SSL 2") << Smtp::TlsVersion::SslV2 << QStringLiteral("SSL 2");
    QTest::newRow("SSL 3") << Smtp::TlsVersion::SslV3 << QStringLiteral("SSL 3");
    QTest::newRow("TLS 1.0") << Smtp::TlsVersion::TlsV1_0 << QStringLiteral("TLS 1.0");
    QTest::newRow("TLS 1.1") << Smtp::TlsVersion::TlsV1_1 << QStringLiteral("TLS 1.1");
}

void tst_Smtp::oldTlsVersionFailsBeforeConnecting()
{
    QFETCH(Smtp::TlsVersion, version);
    QFETCH(QString, name);

    // Nothing listens there: reaching the network would end in ECONNREFUSED instead.
    Smtp::Settings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = Fixtures::closedPort();
    settings.security = Smtp::Security::ImplicitTls;
    settings.tlsVersion = version;

    Smtp::Client client;
    QVERIFY(!client.connectToServer(settings));
    const Error error = client.lastError();
    QCOMPARE(error.kind, Error::Kind::SettingsError);
    // Zero shows that the settings were rejected before any socket call could fail.
    QCOMPARE(error.systemError, 0);
    QCOMPARE(error.message,
             QStringLiteral("La versión de seguridad %1 ya no es compatible; elija TLS 1.2 o superior.").arg(name));
}

void tst_Smtp::messageArrivesIntact_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QString>("bodyText");

    // A line holding a single dot ends the data in SMTP, so the client must double each leading
    // dot and the server removes one again. The "." line travels as ".." and "..two" as "...two",
    // and the received bytes equal the original.
    QTest::newRow("lines starting with dots")
        << QByteArray("Subject: d\r\n\r\n.hidden\r\n..two\r\n.\r\nend\r\n")
        << QByteArray("Subject: d\r\n\r\n.hidden\r\n..two\r\n.\r\nend\r\n")
        << QStringLiteral(".hidden\n..two\n.\nend\n");
    // Each lone LF becomes CRLF. The dot in ".a" follows a bare LF, so the search for leading dots
    // must treat that as a line start too.
    QTest::newRow("bare line feeds")
        << QByteArray("Subject: d\n\n.a\nb\n") << QByteArray("Subject: d\r\n\r\n.a\r\nb\r\n")
        << QStringLiteral(".a\nb\n");
    // Each lone CR is a line break, but a CR followed by LF counts once. In "b\r\r\n.c" the first
    // CR is one break and the CRLF another, giving "b", an empty line and ".c".
    QTest::newRow("bare carriage returns")
        << QByteArray("Subject: d\r\n\r\na\rb\r\r\n.c\r\n") << QByteArray("Subject: d\r\n\r\na\r\nb\r\n\r\n.c\r\n")
        << QStringLiteral("a\nb\n\n.c\n");
    // The closing dot must stand on its own line, so a missing final break is added and the peer
    // receives two bytes more than were passed in.
    QTest::newRow("no final line break")
        << QByteArray("Subject: d\r\n\r\nlast") << QByteArray("Subject: d\r\n\r\nlast\r\n")
        << QStringLiteral("last\n");
    // The bytes are UTF-8 for ñ and á and must pass through unchanged. A hex escape takes in every
    // hex digit after it, so it works here only because "o", a space and "g" are not hex digits;
    // take care when editing the text.
    QTest::newRow("8-bit text")
        << QByteArray("Subject: d\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nA\xc3\xb1o \xc3\xa1gil\r\n")
        << QByteArray("Subject: d\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nA\xc3\xb1o \xc3\xa1gil\r\n")
        << QStringLiteral("Año ágil\n");
}

void tst_Smtp::messageArrivesIntact()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, received);
    QFETCH(QString, bodyText);

    const SmtpPeer peer;
    QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
    Smtp::Client client;
    QVERIFY(client.connectToServer(settingsFor(peer, Smtp::Security::None)));
    QVERIFY2(client.sendMail(kFrom, {kTo}, message), qPrintable(client.lastError().message));

    // value(0) yields an empty message if nothing arrived, so the comparison fails cleanly instead
    // of reading past the end.
    QCOMPARE(peer.messages().value(0).raw, received);
    const QJsonObject parsed = peer.parse(0);
    // The raw bytes are right only if they also parse: finding the subject and body text shows
    // that the blank line between header and body survived the line-end conversion.
    QCOMPARE(parsed[QStringLiteral("header")][QStringLiteral("subject")].toString(), QStringLiteral("d"));
    QCOMPARE(parsed[QStringLiteral("mime")][QStringLiteral("text")].toString(), bodyText);
}

// Creates a QCoreApplication only, so the test runs without a display. The moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_Smtp)
#include "tst_smtp.moc"
