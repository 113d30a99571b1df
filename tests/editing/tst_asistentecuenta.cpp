/*
 * Drives the new-account wizard through its own buttons and fields against local SMTP peers and
 * checks the page reached, the log, the labels and the resulting account. The probe would contact
 * real servers, so each test that starts it first installs a destination function that redirects
 * host and port to this machine. Probing goes on after the button click returns, which is why
 * results are awaited before they are compared. The last test goes through the account store
 * instead and reads the new row back from the database.
 */
#include "CuentasPrueba.h"
#include "SmtpPeer.h"

#include "fCuentaAsistente.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

#include <optional>

namespace {

// The probe derives the server from the domain: the tests expect mail.example.mx for this address.
const QString Correo = QStringLiteral("ventas@example.mx");
const QString Clave = QStringLiteral("clave secreta");
const QString Fallo = QStringLiteral("No se pudo verificar su cuenta, revise el Log para mas información");

// Empty lines are dropped, so indexes and counts in the tests refer to real log entries only.
QStringList log(QWidget *asistente)
{
    return hijo<QPlainTextEdit>(asistente, "memLog")->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The password can be replaced so that a test can leave just that field empty.
void primeraPagina(QWidget *asistente, const QString &clave = Clave)
{
    hijo<QLineEdit>(asistente, "txtNombre")->setText(QStringLiteral("Ventas Peñasco"));
    hijo<QLineEdit>(asistente, "txtEMail")->setText(Correo);
    hijo<QLineEdit>(asistente, "txtClave")->setText(clave);
}

// The peer answers for one candidate port; every other one is refused at once.
TSondaCuenta::Destino hacia(quint16 candidato, quint16 puerto)
{
    // Picked once and captured by value, so all refused attempts share one port and the function
    // can outlive this call.
    const quint16 cerrado = puertoCerrado();
    return [=](const QString &, quint16 probado) {
        // With hacia(587, p), an attempt on 587 reaches p while attempts on 25 or 465 hit the
        // closed port. The requested host is ignored. A candidate of 0 matches none of the ports
        // the probe tries.
        return std::make_pair(QStringLiteral("127.0.0.1"), probado == candidato ? puerto : cerrado);
    };
}

} // namespace

// Each test builds its own EscenaCuentas, so no account, message box or setting carries over from
// one to the next.
class TestAsistenteCuenta : public QObject
{
    Q_OBJECT

private slots:
    // Each peer takes one combination of port, login and TLS; the probe walks its fixed
    // sequence up to it. With n attempts the log holds the server step, n attempt lines and
    // n - 1 failure lines.
    void probeFindsTheOneCombination_data()
    {
        // An int rather than the enumeration, so that -1 can stand for a row without a peer. The
        // order and types of the columns must match the rows and the QFETCH lines.
        QTest::addColumn<int>("tls");
        QTest::addColumn<bool>("login");
        QTest::addColumn<int>("candidato");
        QTest::addColumn<int>("intentos");
        QTest::addColumn<int>("useTls");
        QTest::addColumn<int>("encriptacion");
        QTest::addColumn<QString>("etiqueta");
        QTest::newRow("plain on 25") << int(SmtpPeer::Tls::None) << false << 25 << 1 << 0 << 0 << "Ninguna";
        QTest::newRow("login on 587") << int(SmtpPeer::Tls::None) << true << 587 << 4 << 0 << 0 << "Ninguna";
        // SSL v2 fails before connecting; the negotiated version is the first that works.
        QTest::newRow("implicit TLS on 465") << int(SmtpPeer::Tls::Implicit) << true << 465 << 8 << 1 << 1
                                             << "TLS Implicito - SSL v2.3 (465)";
        QTest::newRow("STARTTLS required on 587") << int(SmtpPeer::Tls::StartTls) << true << 587 << 19 << 2 << 1
                                                  << "TLS Requerido - SSL v2.3 (587)";
        // All 40 attempts fail, and the expected label is that of the last combination tried.
        QTest::newRow("nothing answers") << -1 << false << 0 << 40 << 0 << 0 << "TLS Explisito - TLS v1.2 (465)";
    }

    void probeFindsTheOneCombination()
    {
        QFETCH(int, tls);
        QFETCH(bool, login);
        QFETCH(int, candidato);
        QFETCH(int, intentos);
        QFETCH(int, useTls);
        QFETCH(int, encriptacion);
        QFETCH(QString, etiqueta);

        // Optional because the row with -1 runs without any server; whether it holds a value later
        // decides which outcome is expected.
        std::optional<SmtpPeer> peer;
        if (tls >= 0) {
            SmtpPeer::Options opciones;
            opciones.tls = SmtpPeer::Tls(tls);
            // Makes the peer turn down the unencrypted login on 587 that succeeds as attempt 4 in
            // the row without TLS, so the probe has to go on to attempt 19.
            opciones.requireTls = opciones.tls == SmtpPeer::Tls::StartTls;
            if (login) {
                opciones.authUser = Correo;
                opciones.authPassword = Clave;
                opciones.requireAuth = true;
            }
            peer.emplace(opciones);
            QVERIFY2(peer->isReady(), qPrintable(peer->errorString()));
        }
        // Stays in scope for the whole test, so the peer's CA is trusted during every TLS attempt.
        const ConfiarEn ca(peer ? peer->caFile() : QString());
        EscenaCuentas escena;
        TfrmCuentaAsistente asistente(escena.dm());
        asistente.Sonda()->setDestino(hacia(quint16(candidato), peer ? peer->port() : 0));
        asistente.show();
        primeraPagina(&asistente);
        pulsar(&asistente, "btnSiguiente");
        // Compared without waiting: the page changes within the click, while the attempts are
        // still to come.
        QCOMPARE(asistente.Pagina(), int(TfrmCuentaAsistente::wipProbar));
        QTRY_VERIFY_WITH_TIMEOUT(!asistente.EnProceso(), 60'000);

        const bool exito = peer.has_value();
        QCOMPARE(asistente.Sonda()->Intentos(), intentos);
        const QStringList lineas = log(&asistente);
        // Success on attempt n gives 1 + n + (n - 1) = 2n lines, so 38 for n = 19. Total failure
        // gives 1 + 40 + 40 + 1 = 82, with the closing message as the last one.
        QCOMPARE(lineas.size(), exito ? 2 * intentos : 2 * intentos + 2);
        QCOMPARE(lineas.at(0), QStringLiteral(" - Determinando el servidor"));
        QCOMPARE(lineas.at(1), QStringLiteral(" - Probando sin autenticación y sin encriptación (25)"));
        QCOMPARE(hijo<QLabel>(&asistente, "lblServidor")->text(), QStringLiteral("Servidor: mail.example.mx"));
        QCOMPARE(hijo<QLabel>(&asistente, "lblEncriptacion")->text(), QStringLiteral("Encriptación: ") + etiqueta);
        if (intentos > 1) {
            // After the server step, attempt k is at index 2k - 1 and its failure at 2k. Indexes 2
            // and 4 are thus the first two failures, and only the first carries the plus sign.
            // Rows with more than one attempt have at least four, so index 4 exists.
            QVERIFY2(lineas.at(2).startsWith(QStringLiteral(" - * +")), qPrintable(lineas.at(2)));
            QVERIFY(lineas.at(4).startsWith(QStringLiteral(" - * ")) && !lineas.at(4).startsWith(QStringLiteral(" - * +")));
        }
        if (!exito) {
            QCOMPARE(asistente.Pagina(), int(TfrmCuentaAsistente::wipProbar));
            QVERIFY(hijo<QPlainTextEdit>(&asistente, "memLog")->isVisible());
            QCOMPARE(lineas.last(), QStringLiteral(" - ") + Fallo);
            // The line before the closing message is the failure of attempt 40, and the one before
            // that is the attempt itself: 82 - 3 = 79 = 2 x 40 - 1.
            QCOMPARE(lineas.at(lineas.size() - 3),
                     QStringLiteral(" - Probando autenticación con TLS Explisito - TLS v1.2 (465)"));
            QVERIFY(hijo<QPushButton>(&asistente, "btnAtras")->isEnabled());
            QVERIFY(!hijo<QPushButton>(&asistente, "btnSiguiente")->isEnabled());
            return;
        }
        QCOMPARE(asistente.Pagina(), int(TfrmCuentaAsistente::wipFinalizar));
        QCOMPARE(hijo<QLabel>(&asistente, "lblCuenta")->text(),
                 QStringLiteral("Tu cuenta ventas@example.mx ha sido verificada correctamente"));
        // Only the successful attempt delivers a message; those refused earlier leave none at the
        // peer.
        QCOMPARE(peer->messages().size(), 1);
        QCOMPARE(peer->messages().at(0).authUser, login ? Correo : QString());
        pulsar(&asistente, "btnFinalizar");
        QCOMPARE(asistente.result(), int(QDialog::Accepted));
        const TCuenta cuenta = asistente.Cuenta();
        QVERIFY(cuenta.Activa());
        QCOMPARE(cuenta.Nombre(), QStringLiteral("Ventas Peñasco"));
        QCOMPARE(cuenta.Servidor(), QStringLiteral("mail.example.mx"));
        // User and password are kept in the account even in the row where the peer needed no
        // login.
        QCOMPARE(cuenta.Usuario(), Correo);
        QCOMPARE(cuenta.Clave(), Clave);
        QCOMPARE(int(cuenta.Puerto()), candidato);
        // Of the rows that get here, the one with a single attempt expects no authentication,
        // while those with 4, 8 and 19 expect it.
        QCOMPARE(cuenta.Autenticacion(), intentos > 2);
        QCOMPARE(cuenta.UseTLS(), useTls);
        QCOMPARE(cuenta.Encriptacion(), encriptacion);
    }

    // Covers the path without a search: the typed server, port and user are tried as they are, in
    // one attempt, and end up in the account.
    void manualSettingsAreTestedOnce()
    {
        SmtpPeer::Options opciones;
        opciones.authUser = QStringLiteral("usuario");
        opciones.authPassword = Clave;
        opciones.requireAuth = true;
        SmtpPeer peer(opciones);
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        EscenaCuentas escena;
        TfrmCuentaAsistente asistente(escena.dm());
        // Only the pair smtp.example.mx and 2525 leads to the peer. A probe that used anything but
        // the values on the manual page would meet a closed port and fail the test.
        asistente.Sonda()->setDestino([&](const QString &servidor, quint16 puerto) {
            return std::make_pair(servidor == QLatin1String("smtp.example.mx") ? QStringLiteral("127.0.0.1") : servidor,
                                  puerto == 2525 ? peer.port() : puertoCerrado());
        });
        asistente.show();
        primeraPagina(&asistente);
        hijo<QRadioButton>(&asistente, "rbtManual")->setChecked(true);
        QVERIFY(!hijo<QLineEdit>(&asistente, "txtNombre")->isEnabled());
        pulsar(&asistente, "btnSiguiente");
        QCOMPARE(asistente.Pagina(), int(TfrmCuentaAsistente::wipManual));
        // What was typed on the first page is carried over as the starting values of the manual
        // page.
        QCOMPARE(hijo<QLineEdit>(&asistente, "txtUsuario")->text(), Correo);
        QCOMPARE(hijo<QLineEdit>(&asistente, "txtClaveManual")->text(), Clave);

        // Back from an incomplete manual page is refused.
        pulsar(&asistente, "btnAtras");
        QCOMPARE(escena.cajas().last().text, QStringLiteral("Capture la información que hace falta"));
        QCOMPARE(asistente.Pagina(), int(TfrmCuentaAsistente::wipManual));

        // The peer accepts only this login, so success shows that the edited user was sent and not
        // the address carried over.
        hijo<QLineEdit>(&asistente, "txtUsuario")->setText(QStringLiteral("usuario"));
        hijo<QLineEdit>(&asistente, "txtServidor")->setText(QStringLiteral("smtp.example.mx"));
        hijo<QSpinBox>(&asistente, "sedPuerto")->setValue(2525);
        pulsar(&asistente, "btnSiguiente");
        QTRY_VERIFY(!asistente.EnProceso());
        QCOMPARE(asistente.Pagina(), int(TfrmCuentaAsistente::wipFinalizar));
        QCOMPARE(asistente.Sonda()->Intentos(), 1);
        // A single line: the step that determines the server does not occur with manual settings.
        QCOMPARE(log(&asistente), QStringList{QStringLiteral(" - Probando configuración manual")});
        QCOMPARE(hijo<QLabel>(&asistente, "lblEncriptacion")->text(), QStringLiteral("Encriptación: Sin TLS/SSL)"));
        const TCuenta cuenta = asistente.Cuenta();
        QCOMPARE(cuenta.Servidor(), QStringLiteral("smtp.example.mx"));
        QCOMPARE(int(cuenta.Puerto()), 2525);
        QCOMPARE(cuenta.Usuario(), QStringLiteral("usuario"));
        QVERIFY(cuenta.Autenticacion()); // the page's check box does not decide it
        QCOMPARE(cuenta.Encriptacion(), TextosCuenta::SinVersion);
        QCOMPARE(peer.messages().size(), 1);

        // Back on the last page returns to the first.
        pulsar(&asistente, "btnAtras");
        QCOMPARE(asistente.Pagina(), int(TfrmCuentaAsistente::wipInicio));
    }

    void firstPageNeedsItsEntries()
    {
        EscenaCuentas escena;
        TfrmCuentaAsistente asistente(escena.dm());
        asistente.show();
        QCOMPARE(asistente.windowTitle(), QStringLiteral("Asistente para cuenta nueva de correo electrónico"));
        // Back is there on the first page too; it stays on it and asks nothing.
        pulsar(&asistente, "btnAtras");
        QCOMPARE(asistente.Pagina(), int(TfrmCuentaAsistente::wipInicio));
        // The recorded message boxes are counted before and after, so the refusal below is known
        // to have shown exactly one.
        QCOMPARE(escena.cajas().count(), 0);
        // Name and address are filled and only the password is missing; that is enough to keep the
        // wizard on its first page.
        primeraPagina(&asistente, QString());
        pulsar(&asistente, "btnSiguiente");
        QCOMPARE(escena.cajas().count(), 1);
        QCOMPARE(escena.cajas().last().text, QStringLiteral("Capture la información que hace falta"));
        QCOMPARE(asistente.Pagina(), int(TfrmCuentaAsistente::wipInicio));
        // With the manual choice the first page may stay empty.
        hijo<QLineEdit>(&asistente, "txtNombre")->clear();
        hijo<QRadioButton>(&asistente, "rbtManual")->setChecked(true);
        pulsar(&asistente, "btnSiguiente");
        QCOMPARE(asistente.Pagina(), int(TfrmCuentaAsistente::wipManual));
        // With no attempt running, Cancel closes the wizard at once. During a probe it only stops
        // the attempt, as the next test shows.
        pulsar(&asistente, "btnCancelar");
        QCOMPARE(asistente.result(), int(QDialog::Rejected));
        QVERIFY(!asistente.isVisible());
    }

    void cancelAbandonsTheRunningAttempt()
    {
        EscenaCuentas escena;
        // Held by pointer so that the test can destroy the server while the wizard is still open.
        auto mudo = std::make_unique<ServidorMudo>();
        TfrmCuentaAsistente asistente(escena.dm());
        // Copied out so that the destination function does not depend on the server object, which
        // goes away before the wizard does.
        const quint16 puerto = mudo->puerto();
        asistente.Sonda()->setDestino(
            [puerto](const QString &, quint16) { return std::make_pair(QStringLiteral("127.0.0.1"), puerto); });
        asistente.show();
        primeraPagina(&asistente);
        pulsar(&asistente, "btnSiguiente");
        QTRY_VERIFY(mudo->conectado()); // attempt 1 waits for a greeting that never comes
        QVERIFY(asistente.EnProceso());
        pulsar(&asistente, "btnCancelar");
        // No waiting here: Cancel must end the probe before the click returns, and the wizard
        // stays open with its log.
        QVERIFY(!asistente.EnProceso());
        QVERIFY(asistente.isVisible());
        QCOMPARE(asistente.Sonda()->Intentos(), 1);
        // The cancel line takes the place of the failure line for attempt 1, and the usual closing
        // message still follows.
        QCOMPARE(log(&asistente),
                 QStringList({QStringLiteral(" - Determinando el servidor"),
                              QStringLiteral(" - Probando sin autenticación y sin encriptación (25)"),
                              QStringLiteral(" - *** CANCELADO POR EL USUARIO ***"), QStringLiteral(" - ") + Fallo}));
        mudo.reset(); // the abandoned attempt ends now, unheard
        // Gives the event loop time to deliver the end of the dropped connection; the log must
        // still have its four lines afterwards.
        QTest::qWait(50);
        QCOMPARE(log(&asistente).size(), 4);
        // The second Cancel closes.
        pulsar(&asistente, "btnCancelar");
        QCOMPARE(asistente.result(), int(QDialog::Rejected));
    }

    // The store's wizard adds its account whether a list was opened before or not.
    void storeAddsTheAccountAfterFinish_data()
    {
        QTest::addColumn<bool>("abierta");
        QTest::newRow("list open") << true;
        QTest::newRow("called on its own") << false;
    }

    void storeAddsTheAccountAfterFinish()
    {
        QFETCH(bool, abierta);
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        // The store creates the wizard itself, so the destination is handed to the scene instead
        // of being set on a probe.
        EscenaCuentas escena(hacia(25, peer.port()));
        // The inactive row has the highest Orden, 7, so the expected 8 shows that inactive
        // accounts count as well: the row count would give 3 and the active row alone 5.
        escena.exec(QStringLiteral("insert into Cuentas (Activa, Orden, Nombre) values (1, 4, 'Una'), (0, 7, 'Otra')"));
        if (abierta)
            escena.cuentas()->Abrir();

        // Registered before Asistente(), which returns only after the wizard has closed; the total
        // can therefore be compared right after the call.
        cuandoAbra<TfrmCuentaAsistente>([](TfrmCuentaAsistente *asistente) { pulsar(asistente, "btnCancelar"); });
        escena.cuentas()->Asistente();
        // A cancelled wizard adds nothing.
        QCOMPARE(escena.total(), 2);

        cuandoAbra<TfrmCuentaAsistente>([](TfrmCuentaAsistente *asistente) {
            primeraPagina(asistente);
            pulsar(asistente, "btnSiguiente");
            QTRY_COMPARE(asistente->Pagina(), int(TfrmCuentaAsistente::wipFinalizar));
            pulsar(asistente, "btnFinalizar");
        });
        escena.cuentas()->Asistente();
        QCOMPARE(escena.total(), 3);
        // After the wizard the store stands on the row it added. The values are then read by that
        // key from the table, not from the wizard.
        const qint64 id = escena.cuentas()->ID();
        QCOMPARE(escena.columna(id, "Activa").toInt(), 1);
        QCOMPARE(escena.columna(id, "Orden").toInt(), 8);
        QCOMPARE(escena.columna(id, "Nombre").toString(), QStringLiteral("Ventas Peñasco"));
        QCOMPARE(escena.columna(id, "Correo_Electronico").toString(), Correo);
        QCOMPARE(escena.columna(id, "Servidor").toString(), QStringLiteral("mail.example.mx"));
        QCOMPARE(escena.columna(id, "Puerto").toInt(), 25);
        QCOMPARE(escena.columna(id, "Usuario").toString(), Correo);
        QCOMPARE(escena.columna(id, "Clave").toString(), Clave);
        // The peer takes the first attempt, which uses neither login nor TLS, so both flags are 0
        // although user and password are stored.
        QCOMPARE(escena.columna(id, "Autenticacion").toInt(), 0);
        QCOMPARE(escena.columna(id, "UseTLS").toInt(), 0);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestAsistenteCuenta)
#include "tst_asistentecuenta.moc"
