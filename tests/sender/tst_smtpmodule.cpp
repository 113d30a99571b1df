// The sender's SMTP module against a real SMTP peer; messages read back by Python's email package.
#include "SmtpPeer.h"
#include "Fixtures.h"

#include "dSMTP.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Makes the enum storable in a QVariant, which is how deliversOverTls_data() hands its "kind"
// column to QFETCH.
Q_DECLARE_METATYPE(SmtpPeer::Tls)

namespace {

// Sender in the header of the mails built here. No envelope is set apart from the message, so
// deliversOverTls() expects the same address as the envelope sender.
const QString kCorreo = QStringLiteral("ventas@ejemplo.mx");
// Differs from the address on purpose of the checks: a peer that reports this value as authUser
// saw the login, not the sender.
const QString kUsuario = QStringLiteral("ventas");
const QString kClave = QStringLiteral("s3creta");

// Names must be given in lower case, as the keys of the summary are. A missing header gives an
// empty string, so comparing with QString() also covers "header not sent".
QString header(const QJsonObject &summary, const QString &lowerName)
{
    return summary.value(QStringLiteral("header")).toObject().value(lowerName).toString();
}

// A campaign mail as message building fills it: one To, two CC.
void llenarCorreo(Mime::MessageBuilder &msg)
{
    // Starts blank because the add calls append to what is there. In unreadableAttachment() the
    // second fill has to drop the missing file, and in a loop the recipients would pile up.
    msg = Mime::MessageBuilder();
    // Keeps the multipart/mixed wrapper even with no attachment; deliversOverTls() expects
    // "multipart/mixed(text/html)" for this single body.
    msg.setForceMixed(true);
    msg.setFrom({QStringLiteral("Ventas Dravik"), kCorreo});
    msg.addTo({QStringLiteral("Ana Núñez"), QStringLiteral("ana@ejemplo.mx")});
    msg.addCc({QStringLiteral("Luis Gómez"), QStringLiteral("luis@ejemplo.mx")});
    msg.addCc({QString(), QStringLiteral("eva@ejemplo.mx")});
    msg.setSubject(QStringLiteral("Promoción de primavera"));
    msg.setHtmlBody(QStringLiteral("<p>Canci&oacute;n</p>"));
}

// The caller owns the peer and must check isReady() itself: QVERIFY returns only from the function
// it stands in, so it could not stop a test from here.
std::unique_ptr<SmtpPeer> peer(SmtpPeer::Options options)
{
    return std::make_unique<SmtpPeer>(options);
}

// Peers built here also carry the login, so a test can send with or without authentication. The
// certificate counts as trusted only after the test passes caCertificates() to
// setCertificadosCA().
SmtpPeer::Options tls(SmtpPeer::Tls kind, SmtpPeer::Certificate certificate = SmtpPeer::Certificate::Trusted)
{
    SmtpPeer::Options options;
    options.tls = kind;
    options.certificate = certificate;
    options.authUser = kUsuario;
    options.authPassword = kClave;
    return options;
}

// The code and text come back through TipoError() and MensajeError(), which is what the tests
// compare. To refuse a single recipient, set refuseAddress on the result as recipientRefused()
// does.
SmtpPeer::Options refusing(SmtpPeer::Stage stage, int code, const QString &text)
{
    SmtpPeer::Options options;
    options.refuseAt = stage;
    options.refuseCode = code;
    options.refuseText = text;
    return options;
}

} // namespace

// Each test makes its own TdmSMTP, so errors and settings do not carry over between tests. The two
// member peers are shared, while tests that need a refusal, another certificate or an empty
// message list start a peer of their own.
class tst_SmtpModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedPortThenSuccessKeepsTheFailure();
    void greetingRefused();
    void recipientRefused();
    void unreadableAttachment();
    void authenticationOncePerConnection();
    void announcedMailNotSentTakesANewConnection();
    void wrongHostNameFails();
    void desconectar();
    void puertoSsl_data();
    void puertoSsl();
    void deliversOverTls_data();
    void deliversOverTls();
    void securityCodes_data();
    void securityCodes();
    void testMailWithPictures();
    void testMailPriority_data();
    void testMailPriority();
    void testMailToItself();

private:
    // Lives for the whole run, so its message list grows from test to test. Tests note the size
    // first and look only at what comes after it, which keeps them independent of their order.
    std::unique_ptr<SmtpPeer> m_plain;
    // Speaks TLS from the first byte and knows the login, so it serves both the authentication
    // test and the TLS rows of securityCodes().
    std::unique_ptr<SmtpPeer> m_implicit;
    // Holds the picture for the test mail and supplies paths of files that do not exist. Removed
    // together with the test object.
    QTemporaryDir m_dir;
};

// Qt Test runs this before the tests, and a failure here skips them all, so they can use the
// shared peers without checking them again.
void tst_SmtpModule::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_plain = peer({});
    QVERIFY2(m_plain->isReady(), qPrintable(m_plain->errorString()));
    m_implicit = peer(tls(SmtpPeer::Tls::Implicit));
    QVERIFY2(m_implicit->isReady(), qPrintable(m_implicit->errorString()));
}

// A successful connection does not erase the error of an earlier failed one. Callers must
// therefore go by the result of Conectar() or by Conectado(), not by an empty MensajeError().
void tst_SmtpModule::refusedPortThenSuccessKeepsTheFailure()
{
    const quint16 closed = Fixtures::closedPort();
    QVERIFY(closed != 0);
    TdmSMTP dm;
    QVERIFY(!dm.Conectar(QStringLiteral("127.0.0.1"), closed, false, QString(), QString()));
    QCOMPARE(dm.TipoError(), QStringLiteral("111")); // ECONNREFUSED
    // Built from the closed port and kept, because the same text is compared again after the
    // second connection went through.
    const QString refused = QStringLiteral("El servidor 127.0.0.1 rechazó la conexión en el puerto %1.").arg(closed);
    QCOMPARE(dm.MensajeError(), refused);
    QVERIFY(!dm.Conectado());

    QVERIFY(dm.Conectar(m_plain->host(), m_plain->port(), false, QString(), QString()));
    QVERIFY(dm.Conectado());
    // Still the first failure, though the module is connected now.
    QCOMPARE(dm.TipoError(), QStringLiteral("111"));
    QCOMPARE(dm.MensajeError(), refused);
}

void tst_SmtpModule::greetingRefused()
{
    // The TCP connection succeeds here and the refusal comes in the server's first reply, so the
    // error is the SMTP code and not a system error such as 111.
    const auto server = peer(refusing(SmtpPeer::Stage::Greeting, 554, QStringLiteral("5.3.2 Service closed")));
    QVERIFY2(server->isReady(), qPrintable(server->errorString()));
    TdmSMTP dm;
    QVERIFY(!dm.Conectar(server->host(), server->port(), false, QString(), QString()));
    QCOMPARE(dm.TipoError(), QStringLiteral("554"));
    // The server's text arrives without the leading code, which TipoError() holds.
    QCOMPARE(dm.MensajeError(), QStringLiteral("5.3.2 Service closed"));
    QVERIFY(!dm.Conectado());
}

void tst_SmtpModule::recipientRefused()
{
    SmtpPeer::Options options = refusing(SmtpPeer::Stage::Rcpt, 550, QStringLiteral("5.1.1 Mailbox unavailable"));
    // Recipients go out as To, then CC: ana, luis, eva. The refusal therefore comes after two
    // addresses that the peer does not refuse.
    options.refuseAddress = QStringLiteral("eva@ejemplo.mx"); // the second CC
    const auto server = peer(options);
    QVERIFY2(server->isReady(), qPrintable(server->errorString()));
    TdmSMTP dm;
    QVERIFY(dm.Conectar(server->host(), server->port(), false, QString(), QString()));
    llenarCorreo(dm.msg());
    QVERIFY(!dm.EnviarCorreo());
    QCOMPARE(dm.TipoError(), QStringLiteral("550"));
    QCOMPARE(dm.MensajeError(), QStringLiteral("5.1.1 Mailbox unavailable"));
    // One refused recipient fails the whole mail; ana and luis do not get it either.
    QCOMPARE(server->messages().size(), 0);
}

void tst_SmtpModule::unreadableAttachment()
{
    TdmSMTP dm;
    QVERIFY(dm.Conectar(m_plain->host(), m_plain->port(), false, QString(), QString()));
    const qsizetype before = m_plain->messages().size();
    const QString missing = m_dir.filePath(QStringLiteral("no-existe.pdf"));
    llenarCorreo(dm.msg());
    // Adding a missing file raises nothing. The file is missed only when EnviarCorreo() builds the
    // mail.
    dm.msg().addAttachment(missing);
    QVERIFY(!dm.EnviarCorreo());
    // TipoError() has three kinds of value: a system error number ("111"), an SMTP reply code
    // ("550") or, as here, the name of an error found by the program itself.
    QCOMPARE(dm.TipoError(), QStringLiteral("UnreadableFile"));
    QCOMPARE(dm.MensajeError(), QStringLiteral("No se puede leer el archivo %1: el archivo no existe.").arg(missing));
    QCOMPARE(m_plain->messages().size(), before);

    // Nothing went out, so the session is still good for the next mail.
    QVERIFY(dm.Conectado());
    // Refilled to get rid of the missing attachment; the connection is deliberately not opened
    // again.
    llenarCorreo(dm.msg());
    QVERIFY2(dm.EnviarCorreo(), qPrintable(dm.MensajeError()));
    QCOMPARE(m_plain->messages().size(), before + 1);
}

void tst_SmtpModule::authenticationOncePerConnection()
{
    TdmSMTP dm;
    // Has to come before Conectar(), since the certificate is checked while connecting, as
    // wrongHostNameFails() shows.
    dm.setCertificadosCA(m_implicit->caCertificates());
    const qsizetype before = m_implicit->messages().size();

    // Two mails over one connection: the server takes a second AUTH as an error.
    QVERIFY2(dm.Conectar(m_implicit->host(), m_implicit->port(), true, kUsuario, kClave, 5, 1),
             qPrintable(dm.MensajeError()));
    // The second pass is the real check: a module that logged in per mail instead of per
    // connection would fail here.
    for (int i = 0; i < 2; ++i) {
        llenarCorreo(dm.msg());
        QVERIFY2(dm.EnviarCorreo(), qPrintable(dm.MensajeError()));
    }
    // The same module without authentication sends no AUTH.
    QVERIFY(dm.Conectar(m_implicit->host(), m_implicit->port(), false, kUsuario, kClave, 5, 1));
    llenarCorreo(dm.msg());
    QVERIFY2(dm.EnviarCorreo(), qPrintable(dm.MensajeError()));

    // Only the mails of this test. With 2 mails already there, those at 2, 3 and 4 become 0, 1 and
    // 2.
    const QList<SmtpPeer::Message> received = m_implicit->messages().mid(before);
    QCOMPARE(received.size(), 3);
    QCOMPARE(received.at(0).authUser, kUsuario);
    QCOMPARE(received.at(1).authUser, kUsuario);
    // User and password were passed for this mail too; the false flag alone keeps the login from
    // being sent.
    QCOMPARE(received.at(2).authUser, QString());

    // The login runs with the first send, so a wrong password fails the send.
    QVERIFY(dm.Conectar(m_implicit->host(), m_implicit->port(), true, kUsuario, QStringLiteral("otra"), 5, 1));
    llenarCorreo(dm.msg());
    QVERIFY(!dm.EnviarCorreo());
    // SMTP's reply for rejected credentials. It appears at the send, because Conectar() above
    // succeeded with the same wrong password.
    QCOMPARE(dm.TipoError(), QStringLiteral("535"));
    // The error text may be shown or logged, so it must not repeat the password.
    QVERIFY(!dm.MensajeError().contains(QStringLiteral("otra")));
}

// The three-argument EnviarCorreo() also takes the envelope of the mail expected next. This test
// breaks that promise and checks that nobody gets a mail meant for someone else.
void tst_SmtpModule::announcedMailNotSentTakesANewConnection()
{
    TdmSMTP dm;
    const qsizetype before = m_plain->messages().size();
    QVERIFY(dm.Conectar(m_plain->host(), m_plain->port(), false, QString(), QString()));
    Mime::MessageBuilder msg;
    msg.setFrom({QString(), kCorreo});
    msg.addTo({QString(), QStringLiteral("ana@ejemplo.mx")});
    msg.setTextBody(QStringLiteral("Hola"));
    // Built once and used for both sends, so the two mails differ in nothing but the announced
    // envelope.
    const QByteArray bytes = msg.toBytes();
    // Announces a mail to luis, then sends ana's again instead.
    const TdmSMTP::TSobre luis{kCorreo, {QStringLiteral("luis@ejemplo.mx")}};
    // The envelope given is for the following mail. This one still goes to ana, the recipient in
    // msg.
    QVERIFY2(dm.EnviarCorreo(msg, bytes, luis), qPrintable(dm.MensajeError()));
    // Does not match the announced envelope. The call must still succeed, and luis must not end up
    // among its recipients.
    QVERIFY2(dm.EnviarCorreo(msg, bytes), qPrintable(dm.MensajeError()));
    QVERIFY(dm.Conectado());

    const QList<SmtpPeer::Message> received = m_plain->messages().mid(before);
    QCOMPARE(received.size(), 2);
    for (const SmtpPeer::Message &message : received)
        QCOMPARE(message.recipients, QStringList{QStringLiteral("ana@ejemplo.mx")});
}

// The certificate comes from an accepted CA but names another host, so encryption alone is not
// enough to connect.
void tst_SmtpModule::wrongHostNameFails()
{
    const auto server = peer(tls(SmtpPeer::Tls::Implicit, SmtpPeer::Certificate::WrongHost));
    QVERIFY2(server->isReady(), qPrintable(server->errorString()));
    TdmSMTP dm;
    // With the CA accepted, the host name is the only thing left to fail on; otherwise an unknown
    // CA would give a TLS error as well.
    dm.setCertificadosCA(server->caCertificates());
    QVERIFY(!dm.Conectar(server->host(), server->port(), false, QString(), QString(), 1, 1));
    QCOMPARE(dm.TipoError(), QStringLiteral("TlsError"));
    QVERIFY2(dm.MensajeError().contains(QStringLiteral("no corresponde al nombre 127.0.0.1")),
             qPrintable(dm.MensajeError()));
}

void tst_SmtpModule::desconectar()
{
    TdmSMTP dm;
    // Allowed before any connection, and again at line-up with a closed one below; neither leaves
    // an error behind.
    dm.Desconectar();
    QVERIFY(!dm.Conectado());
    QCOMPARE(dm.MensajeError(), QString());
    QCOMPARE(dm.TipoError(), QString());

    QVERIFY(dm.Conectar(m_plain->host(), m_plain->port(), false, QString(), QString()));
    dm.Desconectar();
    QVERIFY(!dm.Conectado());
    dm.Desconectar();
    // Without arguments it uses the server and port of the earlier call, which Desconectar() must
    // therefore keep.
    QVERIFY(dm.Conectar());
    dm.CerrarConexion();
    QVERIFY(!dm.Conectado());
    QCOMPARE(dm.TipoError(), QString());
}

// Each row leaves one of the two ports closed, so picking the wrong one shows as a failed
// connection.
void tst_SmtpModule::puertoSsl_data()
{
    QTest::addColumn<bool>("usaSsl");
    QTest::newRow("UsaSSL: the new value") << true;
    QTest::newRow("no SSL: Puerto") << false;
}

// The client's port shows in where Conectar() gets through. No UseTLS code was given, so
// an attached TLS layer still talks plain SMTP.
void tst_SmtpModule::puertoSsl()
{
    QFETCH(bool, usaSsl);
    const quint16 closed = Fixtures::closedPort();
    TdmSMTP dm;
    dm.setServidor(m_plain->host());
    dm.setUsaSSL(usaSsl);
    // With SSL on, Puerto gets the closed port and PuertoSSL the peer's; with SSL off it is the
    // other way round. Conectar() can succeed only through the port that belongs to the flag.
    dm.setPuerto(usaSsl ? closed : m_plain->port());
    dm.setPuertoSSL(usaSsl ? m_plain->port() : closed);
    QVERIFY2(dm.Conectar(), qPrintable(dm.MensajeError()));
    // Connecting through PuertoSSL must not overwrite Puerto, which keeps the value set above.
    QCOMPARE(dm.Puerto(), int(usaSsl ? closed : m_plain->port()));
}

// "useTls" is the last argument of Conectar(): 1 encrypts from the first byte, 2 starts in plain
// text and must switch to TLS before going on. The expected mail is the same for both.
void tst_SmtpModule::deliversOverTls_data()
{
    QTest::addColumn<SmtpPeer::Tls>("kind");
    QTest::addColumn<int>("useTls");
    QTest::newRow("implicit TLS") << SmtpPeer::Tls::Implicit << 1;
    QTest::newRow("STARTTLS required") << SmtpPeer::Tls::StartTls << 2;
}

void tst_SmtpModule::deliversOverTls()
{
    QFETCH(SmtpPeer::Tls, kind);
    QFETCH(int, useTls);
    // A fresh peer per row, so the mail is the only one and sits at index 0.
    const auto server = peer(tls(kind));
    QVERIFY2(server->isReady(), qPrintable(server->errorString()));
    TdmSMTP dm;
    dm.setCertificadosCA(server->caCertificates());
    QVERIFY2(dm.Conectar(server->host(), server->port(), true, kUsuario, kClave, 1, useTls),
             qPrintable(dm.MensajeError()));
    llenarCorreo(dm.msg());
    QVERIFY2(dm.EnviarCorreo(), qPrintable(dm.MensajeError()));
    dm.Desconectar();

    const QList<SmtpPeer::Message> received = server->messages();
    QCOMPARE(received.size(), 1);
    // Recorded per mail by the peer, so the STARTTLS row cannot pass by delivering in plain text.
    QVERIFY(received.first().tls);
    QCOMPARE(received.first().authUser, kUsuario);
    QCOMPARE(received.first().mailFrom, kCorreo);
    // To and CC merge into one envelope list, in that order; the headers below still keep them
    // apart.
    QCOMPARE(received.first().recipients, (QStringList{QStringLiteral("ana@ejemplo.mx"), QStringLiteral("luis@ejemplo.mx"),
                                                       QStringLiteral("eva@ejemplo.mx")}));
    const QJsonObject summary = server->parse(0);
    QCOMPARE(header(summary, QStringLiteral("from")), QStringLiteral("Ventas Dravik <ventas@ejemplo.mx>"));
    QCOMPARE(header(summary, QStringLiteral("to")), QStringLiteral("Ana Núñez <ana@ejemplo.mx>"));
    QCOMPARE(header(summary, QStringLiteral("cc")), QStringLiteral("Luis Gómez <luis@ejemplo.mx>, eva@ejemplo.mx"));
    QCOMPARE(SmtpPeer::structure(summary), QStringLiteral("multipart/mixed(text/html)"));
}

// "encriptacion" picks the TLS version and counts only while "useTls" asks for TLS. Versions below
// TLS 1.2 are refused with a message instead of being raised silently to a newer one.
void tst_SmtpModule::securityCodes_data()
{
    QTest::addColumn<int>("useTls");
    QTest::addColumn<int>("encriptacion");
    QTest::addColumn<QString>("error"); // empty: connects

    const QString old = QStringLiteral("La versión de seguridad %1 ya no es compatible; elija TLS 1.2 o superior.");
    QTest::newRow("SSL v2") << 1 << 0 << old.arg(QStringLiteral("SSL 2"));
    QTest::newRow("SSL v2.3: negotiated") << 1 << 1 << QString();
    QTest::newRow("SSL v3") << 1 << 2 << old.arg(QStringLiteral("SSL 3"));
    QTest::newRow("TLS v1") << 1 << 3 << old.arg(QStringLiteral("TLS 1.0"));
    QTest::newRow("TLS v1.1") << 1 << 4 << old.arg(QStringLiteral("TLS 1.1"));
    QTest::newRow("TLS v1.2") << 1 << 5 << QString();
    // 5 is the highest valid code, so 6 is the first one past the end.
    QTest::newRow("Encriptacion out of range")
        << 1 << 6 << QStringLiteral("La cuenta tiene un tipo de encriptación que no es válido (6).");
    // Encriptacion is valid here, so the error can only come from UseTLS.
    QTest::newRow("UseTLS out of range")
        << 4 << 5 << QStringLiteral("La cuenta tiene un uso de TLS/SSL que no es válido (4).");
    // The same Encriptacion 0 that is refused as SSL 2 in the first row does no harm when UseTLS
    // is 0.
    QTest::newRow("no TLS: Encriptacion not used") << 0 << 0 << QString();
}

void tst_SmtpModule::securityCodes()
{
    QFETCH(int, useTls);
    QFETCH(int, encriptacion);
    QFETCH(QString, error);

    // Only UseTLS 0 talks to the plain peer. The refused rows point at a working server too, so
    // their error comes from the settings and not from the network.
    const SmtpPeer &server = useTls == 0 ? *m_plain : *m_implicit;
    TdmSMTP dm;
    dm.setCertificadosCA(server.caCertificates());
    const bool connected = dm.Conectar(server.host(), server.port(), false, QString(), QString(), encriptacion, useTls);
    // Compared before the result, so a failing row prints the text the module gave.
    QCOMPARE(dm.MensajeError(), error);
    QCOMPARE(connected, error.isEmpty());
    QCOMPARE(dm.TipoError(), error.isEmpty() ? QString() : QStringLiteral("SettingsError"));
}

void tst_SmtpModule::testMailWithPictures()
{
    const QString logo = m_dir.filePath(QStringLiteral("logo.png"));
    QFile file(logo);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // These bytes are no PNG picture, so the image/png expected below has to come from the file
    // name.
    file.write(QByteArray(64, '\x7f'));
    file.close();

    TdmSMTP dm;
    dm.setRazonSocial(QStringLiteral("Compañía Ñandú, S.A."));
    QVERIFY(dm.Conectar(m_plain->host(), m_plain->port(), false, QString(), QString()));
    const qsizetype before = m_plain->messages().size();
    // The pictures are one text with a path per line. The blank line is skipped and the repeated
    // path is kept, hence two image/png parts.
    QVERIFY2(dm.EnviarPrueba(QStringLiteral("Prueba"), kCorreo, QStringLiteral("<p>Hola</p>"), QStringLiteral("Hola"),
                             logo + QStringLiteral("\r\n\r\n") + logo + QStringLiteral("\r\n")),
             qPrintable(dm.MensajeError()));

    const QList<SmtpPeer::Message> received = m_plain->messages();
    QCOMPARE(received.size(), before + 1);
    QCOMPARE(received.last().recipients, QStringList{kCorreo});
    // Counting from 0, the old size is the index of the new mail: with 4 mails before, it is
    // number 4.
    const QJsonObject summary = m_plain->parse(int(before));
    // The one address given is both sender and recipient.
    QCOMPARE(header(summary, QStringLiteral("from")), kCorreo);
    QCOMPARE(header(summary, QStringLiteral("to")), kCorreo);
    QCOMPARE(header(summary, QStringLiteral("subject")), QStringLiteral("Prueba"));
    QCOMPARE(header(summary, QStringLiteral("organization")), QStringLiteral("Compañía Ñandú, S.A."));
    // The plain text comes first and the HTML is grouped with its pictures, so a mail program that
    // picks the HTML has the pictures at hand.
    QCOMPARE(SmtpPeer::structure(summary),
             QStringLiteral("multipart/alternative(text/plain,multipart/related(text/html,image/png,image/png))"));

    // A picture that cannot be read fails the test mail, it does not raise.
    QVERIFY(!dm.EnviarPrueba(QStringLiteral("Prueba"), kCorreo, QString(), QString(), m_dir.filePath(QStringLiteral("x.png"))));
    QCOMPARE(dm.TipoError(), QStringLiteral("UnreadableFile"));
}

void tst_SmtpModule::testMailPriority_data()
{
    QTest::addColumn<int>("importancia");
    QTest::addColumn<QString>("xPriority"); // empty: no priority headers
    QTest::addColumn<QString>("importance");
    QTest::newRow("low") << 0 << QStringLiteral("4 (Low)") << QStringLiteral("low");
    // Normal priority sends no header at all; header() then gives the empty string expected here.
    QTest::newRow("normal") << 1 << QString() << QString();
    QTest::newRow("highest") << 2 << QStringLiteral("1 (Highest)") << QStringLiteral("high");
    // A value outside 0 to 2 is treated as normal and does not fail the mail.
    QTest::newRow("other value: normal") << 7 << QString() << QString();
}

void tst_SmtpModule::testMailPriority()
{
    QFETCH(int, importancia);
    QFETCH(QString, xPriority);
    QFETCH(QString, importance);

    TdmSMTP dm;
    QVERIFY(dm.Conectar(m_plain->host(), m_plain->port(), false, QString(), QString()));
    const qsizetype before = m_plain->messages().size();
    QVERIFY2(dm.EnviarPruebaCorreo(QStringLiteral("ana@ejemplo.mx"), QStringLiteral("Título"), QStringLiteral("Texto"),
                                   QStringLiteral("Ventas Dravik"), kCorreo, importancia),
             qPrintable(dm.MensajeError()));
    const QJsonObject summary = m_plain->parse(int(before));
    QCOMPARE(m_plain->messages().last().mailFrom, kCorreo);
    QCOMPARE(header(summary, QStringLiteral("from")), QStringLiteral("Ventas Dravik <ventas@ejemplo.mx>"));
    QCOMPARE(header(summary, QStringLiteral("to")), QStringLiteral("ana@ejemplo.mx"));
    QCOMPARE(header(summary, QStringLiteral("subject")), QStringLiteral("Título"));
    QCOMPARE(header(summary, QStringLiteral("x-priority")), xPriority);
    QCOMPARE(header(summary, QStringLiteral("importance")), importance);
    // The writer ends the one body line with a line break.
    QCOMPARE(summary.value(QStringLiteral("mime")).toObject().value(QStringLiteral("text")).toString(),
             QStringLiteral("Texto\n"));
}

void tst_SmtpModule::testMailToItself()
{
    TdmSMTP dm;
    QVERIFY(dm.Conectar(m_plain->host(), m_plain->port(), false, QString(), QString()));
    const qsizetype before = m_plain->messages().size();
    // Without a sender the recipient's address is used for From as well.
    QVERIFY2(dm.EnviarPruebaCorreo(kCorreo, QStringLiteral("Título"), QStringLiteral("Texto")),
             qPrintable(dm.MensajeError()));
    QCOMPARE(m_plain->messages().size(), before + 1);
    QCOMPARE(m_plain->messages().last().recipients, QStringList{kCorreo});
    QCOMPARE(header(m_plain->parse(int(before)), QStringLiteral("from")), kCorreo);

    // An address that cannot go into a header fails the mail instead of raising.
    QVERIFY(!dm.EnviarPruebaCorreo(QStringLiteral("no es correo"), QStringLiteral("Título"), QStringLiteral("Texto")));
    QCOMPARE(dm.TipoError(), QStringLiteral("InvalidHeader"));
}

// Sockets need an application object but nothing here opens a window, so the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_SmtpModule)
#include "tst_smtpmodule.moc"
