/*
 * Runs Probar against a local SMTP peer and checks both ends: the result and LastMsgError on the
 * caller's side, and the messages the peer received on the other. Connection, certificate and
 * protocol failures return false with a reason, while an account whose codes are out of range
 * throws. Trust in the peer's certificate is given through an environment variable for the
 * successful sends only, so the failure test can use the same kind of peer as an untrusted one.
 * The account is either passed in or, without an argument, the current one of the opened list.
 */
#include "ModuloPrueba.h"
#include "SmtpPeer.h"

#include "dCampaigns.h"
#include "uCuentas.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

// The account test sends a real mail through the account to its own address.
class TestProbar : public QObject
{
    Q_OBJECT

private:
    // Account that points at the peer, with the TLS codes the tests use: 0 for plain, 1 for
    // implicit TLS, 2 for STARTTLS. Login data is left to the caller. The default encriptacion of
    // 1 is the value the successful sends use.
    static TCuenta cuenta(const SmtpPeer &peer, int useTls, int encriptacion = 1)
    {
        TCuenta c;
        c.setNombre(QStringLiteral("Ventas Peñasco"));
        c.setCorreoElectronico(QStringLiteral("ventas@example.mx"));
        c.setServidor(QStringLiteral("localhost"));
        c.setPuerto(peer.port());
        c.setUseTLS(useTls);
        c.setEncriptacion(encriptacion);
        return c;
    }

private slots:
    void sendsTheTestMail_data()
    {
        QTest::addColumn<int>("useTls");
        QTest::addColumn<bool>("login");
        QTest::newRow("plain") << 0 << false;
        QTest::newRow("STARTTLS required, with login") << 2 << true;
        QTest::newRow("implicit TLS, with login") << 1 << true;
    }

    void sendsTheTestMail()
    {
        QFETCH(int, useTls);
        QFETCH(bool, login);
        SmtpPeer::Options options;
        // Read from left to right: 1 gives Implicit, any other non-zero value (here 2) gives
        // StartTls, and 0 gives None. The peer therefore speaks the mode that the account is set
        // to.
        options.tls = useTls == 1 ? SmtpPeer::Tls::Implicit : useTls ? SmtpPeer::Tls::StartTls : SmtpPeer::Tls::None;
        options.authUser = QStringLiteral("ventas");
        options.authPassword = QStringLiteral("clave secreta");
        SmtpPeer peer(options);
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        // OpenSSL takes its default trusted certificates from this file, so it must be set before
        // Probar connects. It is removed at the end because failuresGiveFalseAndTheReason needs
        // the peer's certificate to be untrusted.
        qputenv("SSL_CERT_FILE", QFile::encodeName(peer.caFile()));

        BasePrueba base;
        TCuenta c = cuenta(peer, useTls);
        c.setAutenticacion(login);
        // User and password are set in the plain row too, where login is false. The empty authUser
        // expected below shows that Autenticacion alone decides whether they are used.
        c.setUsuario(QStringLiteral("ventas"));
        c.setClave(QStringLiteral("clave secreta"));
        QVERIFY2(base.dm.Cuentas()->Probar(c), qPrintable(base.dm.Cuentas()->LastMsgError()));
        QCOMPARE(base.dm.Cuentas()->LastMsgError(), QString());

        const auto messages = peer.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).recipients, QStringList{QStringLiteral("ventas@example.mx")});
        QCOMPARE(messages.at(0).authUser, login ? QStringLiteral("ventas") : QString());
        const QJsonObject mail = peer.parse(0);
        const QJsonObject header = mail.value(QStringLiteral("header")).toObject();
        QCOMPARE(header.value(QStringLiteral("subject")).toString(), QStringLiteral("Mensaje de prueba de Velora Mailing"));
        // The name is compared in its readable form, so the ñ has to survive the encoding of the
        // header.
        QVERIFY(header.value(QStringLiteral("from")).toString().contains(QStringLiteral("Ventas Peñasco")));
        QVERIFY(header.value(QStringLiteral("to")).toString().contains(QStringLiteral("ventas@example.mx")));
        QVERIFY(QJsonDocument(mail).toJson().contains("Mensaje de prueba"));
        qunsetenv("SSL_CERT_FILE");
    }

    void failuresGiveFalseAndTheReason()
    {
        BasePrueba base;
        SmtpPeer::Options refuse;
        // The peer turns the client away at its greeting, before any mail command, and the text it
        // sends must reach LastMsgError.
        refuse.refuseAt = SmtpPeer::Stage::Greeting;
        refuse.refuseCode = 554;
        refuse.refuseText = QStringLiteral("Servicio no disponible");
        SmtpPeer refusing(refuse);
        QVERIFY(refusing.isReady());
        QVERIFY(!base.dm.Cuentas()->Probar(cuenta(refusing, 0)));
        QVERIFY(base.dm.Cuentas()->LastMsgError().contains(QStringLiteral("Servicio no disponible")));

        TCuenta nadie = cuenta(refusing, 0);
        nadie.setPuerto(1); // nothing listens there
        QVERIFY(!base.dm.Cuentas()->Probar(nadie));
        QVERIFY(!base.dm.Cuentas()->LastMsgError().isEmpty());

        SmtpPeer::Options startTls;
        startTls.tls = SmtpPeer::Tls::StartTls;
        SmtpPeer peer(startTls);
        QVERIFY(peer.isReady());
        // An untrusted certificate (the test CA is not trusted here) fails, it is never skipped.
        QVERIFY(!base.dm.Cuentas()->Probar(cuenta(peer, 2)));
        QVERIFY(!base.dm.Cuentas()->LastMsgError().isEmpty());
        // A version OpenSSL 3 cannot offer fails with a clear text, before anything is sent.
        QVERIFY(!base.dm.Cuentas()->Probar(cuenta(peer, 2, 2)));
        QVERIFY(base.dm.Cuentas()->LastMsgError().contains(QStringLiteral("ya no es compatible")));
        // Covers both attempts on this peer: neither the untrusted certificate nor the unsupported
        // version let a message through.
        QCOMPARE(peer.messages().size(), 0);

        // Codes out of range are a configuration error that reaches the caller.
        QVERIFY_THROWS_EXCEPTION(ECampaignError, base.dm.Cuentas()->Probar(cuenta(peer, 9)));
    }

    void testsTheCurrentAccount()
    {
        SmtpPeer peer;
        QVERIFY(peer.isReady());
        BasePrueba base;
        // The peer's port is known only once it is running, so it is put into the row here. The
        // row goes in before Abrir, which is what loads the accounts.
        base.exec(QStringLiteral("insert into Cuentas (Activa, Orden, Nombre, Correo_Electronico, Servidor, Puerto, "
                                 "Autenticacion, UseTLS, Encriptacion) values (1, 1, 'Uno', 'uno@example.mx', "
                                 "'127.0.0.1', %1, 0, 0, 1)").arg(peer.port()));
        base.dm.Cuentas()->Abrir();
        QVERIFY(base.dm.Cuentas()->Probar());
        QCOMPARE(peer.messages().size(), 1);
        // The sender address proves that Probar() without an argument used the inserted row.
        QCOMPARE(peer.messages().at(0).mailFrom, QStringLiteral("uno@example.mx"));
    }
};

QTEST_MAIN(TestProbar)
#include "tst_probar.moc"
