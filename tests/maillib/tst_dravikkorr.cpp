/*
 * Checks what a host gets from the library: the text a send returns, the message as the SMTP peer
 * received it, the stored account and the modes of the files. A typical test writes an account
 * with guardarCuenta(), loads the library, fills a message with prepararMensaje() and compares the
 * answer with what the peer recorded. The account travels through the store file and is read once
 * per load, so it has to be written before the load that is to use it. Dialogs block the call that
 * opens them, so the code that operates them is scheduled before that call.
 */
#include "BibliotecaDravik.h"
#include "Fixtures.h"
#include "ResumenCorreo.h"
#include "SmtpPeer.h"
#include "TempHome.h"

#include "db/Connection.h"
#include "db/Statement.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

#include <sys/stat.h>

using namespace ResumenCorreo;

// The exports of libDravikKorr.so, loaded with dlopen as a host does, against the SMTP peer.
class TstDravikKorr : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;

    // Worked out on each call, because init() sets up a new home before each test and a kept path
    // would point into an earlier one.
    static QString rutaStore()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/DravikMailing.sdb");
    }
    // The key lies in a folder of its own under the configuration path, apart from the store; the
    // tests check the mode of that folder as well as that of the file.
    static QString rutaLlave()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Dravik/DravikMailing.key");
    }

    // Writes the account straight into the store, as an older program could have left it.
    static void guardarCuenta(int puerto, int cifrado, const QString &usuario = {}, const QString &clave = {})
    {
        {
            BibliotecaDravik lib; // creates the store and its table
            lib.Cuenta();
        }
        // The library has gone with the block above, so this connection has the file to itself
        // while it replaces the account.
        Db::Connection db;
        db.open(rutaStore());
        db.exec(QStringLiteral("delete from Cuenta"));
        // Autenticacion is written as 0 even when a user and password are given: enviar_principal
        // still sees a login with such a row, so that column does not decide it. The password goes
        // in unsealed, which the library reads as it stands.
        Db::Statement q(db, QStringLiteral("insert into Cuenta (Nombre, Correo, Servidor, Puerto, Usuario, Clave, "
                                           "Autenticacion, Cifrado) values (?, ?, ?, ?, ?, ?, 0, ?)"));
        // Parameters count from 1, while the columns of a result, as in text(0) further down,
        // count from 0.
        q.bind(1, QStringLiteral("Ventas Dravik")).bind(2, QStringLiteral("ventas@dravik.mx"));
        q.bind(3, QStringLiteral("127.0.0.1")).bind(4, puerto).bind(5, usuario).bind(6, clave).bind(7, cifrado);
        q.exec();
    }

    // Mixes an address with a name, bare addresses, a copy and a blind copy, four recipients in
    // all, with accented text in name, subject and body. Tests that need a bad message start from
    // this one and change a single field.
    static void prepararMensaje(TDravikMensaje &m, const QStringList &adjuntos = {})
    {
        m.setDe(QStringLiteral("Ventas Dravik <ventas@dravik.mx>"));
        m.Para() << QStringLiteral("José Pérez <jose@cliente.mx>") << QStringLiteral("ana@cliente.mx");
        m.CC() << QStringLiteral("copia@cliente.mx");
        m.CCO() << QStringLiteral("oculta@dravik.mx");
        m.setAsunto(QStringLiteral("Cotización año 2027 ñandú"));
        m.setContenido(QStringLiteral("Buenos días,\nle envío la cotización. Señor Muñoz"));
        m.Adjuntos() << adjuntos;
    }

    // Fills the account dialog of ConfigurarCorreo as soon as it is up and presses a button.
    static void alAbrirDialogo(const QMap<QString, QString> &textos, const char *boton)
    {
        // The timer fires once an event loop runs, which is the one of the modal dialog that the
        // caller opens next; without it the call would wait for a user. The lambda runs after this
        // function has returned, so it copies its captures. Of boton it copies just the pointer,
        // which is why callers pass a literal.
        QTimer::singleShot(0, [textos, boton] {
            QWidget *dialogo = QApplication::activeModalWidget();
            QVERIFY(dialogo);
            QCOMPARE(dialogo->objectName(), QStringLiteral("frmCorreoConfig"));
            for (auto it = textos.cbegin(); it != textos.cend(); ++it)
                dialogo->findChild<QLineEdit *>(it.key())->setText(it.value());
            // Fields and buttons are found by object name, and findChild() gives null for an
            // unknown one, so the names passed in must exist in the dialog. Fields left out of
            // textos keep what the dialog loaded.
            dialogo->findChild<QPushButton *>(QLatin1String(boton))->click();
        });
    }

private slots:
    void initTestCase()
    {
        // No desktop keyring here: the key file protects the password.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void init() { m_home = std::make_unique<TempHome>(); }
    void cleanup()
    {
        // Done here and not at the end of the test that sets it, because a failed check returns
        // from the test at once and would leave the short timeout to the tests after it.
        qunsetenv("DRAVIKKORR_SMTP_TIMEOUT_MS");
        m_home.reset();
    }

    void soloCuatroExportaciones()
    {
        QProcess nm;
        // Lists the dynamic symbols the library itself defines. A line has the form "address T
        // EnviarMensaje", so the last word is the name; a helper that became visible by accident
        // would show up as a fifth entry.
        nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(DRAVIKKORR_PATH)});
        QVERIFY(nm.waitForFinished());
        QStringList nombres;
        for (const QByteArray &linea : nm.readAllStandardOutput().split('\n')) {
            if (!linea.trimmed().isEmpty())
                nombres << QString::fromLatin1(linea.split(' ').last());
        }
        // Sorted so that the comparison does not depend on the order in which nm prints.
        nombres.sort();
        QCOMPARE(nombres, QStringList({"ConfigurarCorreo", "CuentaCorreo", "EnviarMensaje", "NuevoMensaje"}));
    }

    void primeraLlamada_creaStoreVacio()
    {
        TDravikCuentaCorreo cuenta;
        // Set to true beforehand, so that the last check can tell a field the library leaves alone
        // from one it overwrites with false.
        cuenta.setAutenticacion(true);
        {
            BibliotecaDravik lib;
            QVERIFY2(lib.isLoaded(), qPrintable(lib.errorString()));
            QVERIFY(lib.CuentaCorreo(cuenta));
        }
        QVERIFY(QFile::exists(rutaStore()));
        // 0x0077 selects the group and other permission bits, so the comparison with no
        // permissions means that the owner alone has access.
        QCOMPARE(QFile::permissions(rutaStore()) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(cuenta.ServidorSMTP(), QString());
        QCOMPARE(cuenta.PuertoSMTP(), 0);
        // The empty account reads as Cifrado 0, and 0 counts as encrypted. The value for a plain
        // connection is -1, which is why the other tests write it explicitly.
        QVERIFY(cuenta.UsaCifrado());
        QCOMPARE(int(cuenta.Cifrado()), 0);
        QVERIFY(cuenta.Autenticacion()); // never copied
    }

    void enviar_principal()
    {
        SmtpPeer::Options opciones;
        opciones.authUser = QStringLiteral("ventas");
        opciones.authPassword = QStringLiteral("s3creta");
        SmtpPeer peer(opciones);
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        // A port beyond 65535 is taken by its low 16 bits.
        guardarCuenta(peer.port() + 65536, -1, QStringLiteral("ventas"), QStringLiteral("s3creta"));
        QTemporaryDir dir;
        const QString adjunto = dir.filePath(QStringLiteral("Cotización 2027.pdf"));
        const QString lista = dir.filePath(QStringLiteral("lista.txt"));
        // The file object lives for one turn of the loop, so both files are closed and complete on
        // disk before the library reads them.
        for (const QString &ruta : {adjunto, lista}) {
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(5000, 'x'));
        }

        BibliotecaDravik lib;
        TDravikMensaje mensaje;
        prepararMensaje(mensaje, {adjunto, lista});
        QCOMPARE(lib.EnviarMensaje(mensaje), QStringLiteral("ok"));

        QCOMPARE(peer.messages().size(), 1);
        const SmtpPeer::Message recibido = peer.messages().first();
        QCOMPARE(recibido.helo.toLower(), QStringLiteral("dravikpost")); // host names know no case
        QCOMPARE(recibido.authUser, QStringLiteral("ventas"));
        QCOMPARE(recibido.mailFrom, QStringLiteral("ventas@dravik.mx"));
        // The envelope holds the recipients of To, Cc and Bcc in that order, with the names
        // stripped.
        QCOMPARE(recibido.recipients, QStringList({"jose@cliente.mx", "ana@cliente.mx", "copia@cliente.mx",
                                                   "oculta@dravik.mx"}));
        const QJsonObject resumen = peer.parse(0);
        QCOMPARE(encabezado(resumen, "to"), QStringLiteral("José Pérez <jose@cliente.mx>, ana@cliente.mx"));
        QCOMPARE(encabezado(resumen, "cc"), QStringLiteral("copia@cliente.mx"));
        QVERIFY(!resumen.value(QStringLiteral("header")).toObject().contains(QStringLiteral("bcc")));
        // The blind copy was among the envelope recipients above but must not show in what the
        // others receive; searching the raw text covers headers and body alike.
        QVERIFY(!recibido.raw.contains("oculta@"));
        QCOMPARE(encabezado(resumen, "x-mailer"), QStringLiteral("Dravik Mailing System"));
        QCOMPARE(encabezado(resumen, "organization"), QStringLiteral("Dravik Mailing System"));
        QCOMPARE(encabezado(resumen, "subject"), QStringLiteral("Cotización año 2027 ñandú"));
        // The list is a path of child indexes from the root: {0} is the first part inside the
        // multipart, {} the multipart itself.
        QCOMPARE(campo(nodo(resumen, {0}), "text"), QStringLiteral("Buenos días,\nle envío la cotización. Señor Muñoz"));
        const QJsonArray adjuntos = resumen.value(QStringLiteral("attachments")).toArray();
        QCOMPARE(adjuntos.size(), 2);
        QCOMPARE(adjuntos.at(0).toObject().value(QStringLiteral("filename")).toString(),
                 QStringLiteral("Cotización 2027.pdf"));

        // One related multipart: the text, then each file with a random number as its id.
        QCOMPARE(SmtpPeer::structure(resumen),
                 QStringLiteral("multipart/related(text/plain,application/pdf,text/plain)"));
        // Neither the multipart nor the text carries a Content-ID; the two files do.
        QCOMPARE(campo(nodo(resumen, {}), "content_id"), QString());
        QCOMPARE(campo(nodo(resumen, {0}), "content_id"), QString());
        const qint64 id1 = idDecimal(nodo(resumen, {1}));
        const qint64 id2 = idDecimal(nodo(resumen, {2}));
        // The upper limit is 2^31 - 2. On failure the message prints both ids as they were
        // received.
        QVERIFY2(id1 >= 0 && id1 <= 2147483646 && id2 >= 0 && id2 <= 2147483646,
                 qPrintable(campo(nodo(resumen, {1}), "content_id") + u' ' + campo(nodo(resumen, {2}), "content_id")));
        // Parts of one message need different ids, or a reference to one could not tell them
        // apart.
        QVERIFY(id1 != id2);
        // The parser found nothing malformed in the message.
        QCOMPARE(resumen.value(QStringLiteral("defects")).toArray(), QJsonArray());

        // Without files it is still related, with the text alone.
        mensaje.Adjuntos().clear();
        // Sent through the same load, so a second send must work without reloading; the peer keeps
        // both messages, hence index 1 below.
        QCOMPARE(lib.EnviarMensaje(mensaje), QStringLiteral("ok"));
        QCOMPARE(SmtpPeer::structure(peer.parse(1)), QStringLiteral("multipart/related(text/plain)"));
    }

    void enviar_fallas_data()
    {
        QTest::addColumn<int>("etapa");
        QTest::addColumn<QString>("parte");
        QTest::newRow("remitente") << int(SmtpPeer::Stage::Mail) << QStringLiteral("rechazó el remitente");
        QTest::newRow("destinatario") << int(SmtpPeer::Stage::Rcpt) << QStringLiteral("rechazó el destinatario");
        QTest::newRow("fin de datos") << int(SmtpPeer::Stage::Data) << QStringLiteral("rechazó el mensaje");
    }

    void enviar_fallas()
    {
        QFETCH(int, etapa);
        QFETCH(QString, parte);
        SmtpPeer::Options opciones;
        // The peer accepts the steps before this stage and answers 550 with refuseText there, so
        // each row stops the dialogue at a different point.
        opciones.refuseAt = SmtpPeer::Stage(etapa);
        opciones.refuseText = QStringLiteral("5.7.1 No se permite");
        SmtpPeer peer(opciones);
        QVERIFY(peer.isReady());
        guardarCuenta(peer.port(), -1);
        BibliotecaDravik lib;
        TDravikMensaje mensaje;
        prepararMensaje(mensaje);
        const QString resultado = lib.EnviarMensaje(mensaje);
        // The answer must name the step in the library's own words and also carry the server's
        // reply, code included, so that the user can see who refused what.
        QVERIFY2(resultado.contains(parte) && resultado.contains(QStringLiteral("550 5.7.1 No se permite")),
                 qPrintable(resultado));
        QVERIFY(peer.messages().isEmpty());
    }

    void enviar_sinConexionOProtocolo_data()
    {
        QTest::addColumn<int>("cifrado");
        QTest::addColumn<QString>("parte");
        // Nothing listens on the port: the socket's own error.
        QTest::newRow("sin servidor") << -1 << QString();
        // The numbers are values of the Cifrado column. These four select protocols that are
        // refused by name, unlike 1, which enviar_tlsImplicitoVerificado uses for a working
        // connection.
        QTest::newRow("SSL v2") << 0 << QStringLiteral("SSL 2 ya no es compatible");
        QTest::newRow("SSL v3") << 2 << QStringLiteral("SSL 3 ya no es compatible");
        QTest::newRow("TLS v1") << 3 << QStringLiteral("TLS 1.0 ya no es compatible");
        QTest::newRow("TLS v1.1") << 4 << QStringLiteral("TLS 1.1 ya no es compatible");
    }

    void enviar_sinConexionOProtocolo()
    {
        QFETCH(int, cifrado);
        QFETCH(QString, parte);
        // With nothing listening, the rows for old protocols can get their text only if the
        // protocol is turned down without a working connection; otherwise the socket error would
        // come back instead.
        const quint16 puerto = Fixtures::closedPort();
        QVERIFY(puerto != 0);
        guardarCuenta(puerto, cifrado);
        BibliotecaDravik lib;
        TDravikMensaje mensaje;
        prepararMensaje(mensaje);
        const QString resultado = lib.EnviarMensaje(mensaje);
        QVERIFY(!resultado.isEmpty());
        QVERIFY(resultado != QLatin1String("ok"));
        QVERIFY2(resultado.contains(parte), qPrintable(resultado));
    }

    void enviar_tlsImplicitoVerificado_data()
    {
        QTest::addColumn<int>("certificado");
        QTest::addColumn<QString>("resultado");
        QTest::newRow("de confianza") << int(SmtpPeer::Certificate::Trusted) << QStringLiteral("ok");
        QTest::newRow("otro nombre") << int(SmtpPeer::Certificate::WrongHost)
                                     << QStringLiteral("No se pudo verificar el certificado");
        QTest::newRow("autofirmado") << int(SmtpPeer::Certificate::SelfSigned)
                                     << QStringLiteral("No se pudo verificar el certificado");
    }

    void enviar_tlsImplicitoVerificado()
    {
        QFETCH(int, certificado);
        QFETCH(QString, resultado);
        SmtpPeer::Options opciones;
        opciones.tls = SmtpPeer::Tls::Implicit;
        opciones.certificate = SmtpPeer::Certificate(certificado);
        SmtpPeer peer(opciones);
        QVERIFY(peer.isReady());
        // OpenSSL takes its default trusted authorities from this file. It is set before the
        // library loads, so the peer's authority is known and the trusted row can succeed, while
        // the other two must fail on the certificate itself.
        qputenv("SSL_CERT_FILE", QFile::encodeName(peer.caFile()));
        guardarCuenta(peer.port(), 1);
        BibliotecaDravik lib;
        TDravikMensaje mensaje;
        prepararMensaje(mensaje);
        const QString obtenido = lib.EnviarMensaje(mensaje);
        // Removed before the checks, since a failing one leaves the function and would let the
        // setting reach later tests.
        qunsetenv("SSL_CERT_FILE");
        // A prefix is enough: the failing rows give the start of the message, and the detail after
        // it may vary.
        QVERIFY2(obtenido.startsWith(resultado), qPrintable(obtenido));
        // When the certificate is not accepted, the send has to stop before a message is
        // delivered.
        QCOMPARE(peer.messages().size(), resultado == QLatin1String("ok") ? 1 : 0);
    }

    void enviar_servidorCallado()
    {
        QTcpServer callado; // takes the connection and never greets
        // The system completes connections to a listening socket even if the program does not
        // accept them, so the connection succeeds and the wait is for the greeting.
        QVERIFY(callado.listen(QHostAddress::LocalHost));
        guardarCuenta(callado.serverPort(), -1);
        // 400 ms keeps the test short; the variable is set before the library loads.
        qputenv("DRAVIKKORR_SMTP_TIMEOUT_MS", "400");
        BibliotecaDravik lib;
        TDravikMensaje mensaje;
        prepararMensaje(mensaje);
        const QString resultado = lib.EnviarMensaje(mensaje);
        QVERIFY2(resultado.contains(QStringLiteral("tiempo")), qPrintable(resultado));
    }

    void enviar_saltosDeLineaRechazados_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor");
        // A line break inside a header value would end that header, and the rest would be read as
        // a new one, here a Bcc. In an address it would likewise split the SMTP command. The rows
        // cover both \r\n and a lone \n.
        QTest::newRow("asunto") << "asunto" << QStringLiteral("Hola\r\nBcc: intruso@otro.mx");
        QTest::newRow("nombre") << "para" << QStringLiteral("\"Ana\nBcc: intruso@otro.mx\" <ana@cliente.mx>");
        QTest::newRow("direccion") << "para" << QStringLiteral("ana@cliente.mx\r\nintruso@otro.mx");
        QTest::newRow("cco") << "cco" << QStringLiteral("ana@cliente.mx\nintruso@otro.mx");
        QTest::newRow("remitente") << "de" << QStringLiteral("ventas@dravik.mx\r\nTo: intruso@otro.mx");
    }

    void enviar_saltosDeLineaRechazados()
    {
        QFETCH(QString, campo);
        QFETCH(QString, valor);
        SmtpPeer peer;
        QVERIFY(peer.isReady());
        guardarCuenta(peer.port(), -1);
        BibliotecaDravik lib;
        TDravikMensaje mensaje;
        prepararMensaje(mensaje);
        // One field of a valid message is replaced, or one entry is added beside good ones, so a
        // single bad recipient is enough to refuse the whole message.
        if (campo == QLatin1String("asunto"))
            mensaje.setAsunto(valor);
        else if (campo == QLatin1String("para"))
            mensaje.Para() << valor;
        else if (campo == QLatin1String("cco"))
            mensaje.CCO() << valor;
        else
            mensaje.setDe(valor);
        const QString resultado = lib.EnviarMensaje(mensaje);
        QVERIFY(!resultado.isEmpty() && resultado != QLatin1String("ok"));
        // The refusal has to come before delivery: the good recipients of the same message get
        // nothing either.
        QVERIFY(peer.messages().isEmpty());
    }

    void enviar_adjuntoIlegible()
    {
        SmtpPeer peer;
        QVERIFY(peer.isReady());
        guardarCuenta(peer.port(), -1);
        BibliotecaDravik lib;
        TDravikMensaje mensaje;
        prepararMensaje(mensaje, {QStringLiteral("/no/existe/factura.pdf")});
        const QString resultado = lib.EnviarMensaje(mensaje);
        // The answer names the file, so the user knows which attachment to look at; the message is
        // not sent without it.
        QVERIFY2(resultado.contains(QStringLiteral("factura.pdf")), qPrintable(resultado));
        QVERIFY(peer.messages().isEmpty());
    }

    // The password typed in the dialog, through the store and back, never in the clear.
    void store_claveProtegida()
    {
        // The random number makes the password unique to this run, so finding its bytes in the
        // store could only mean that it was written there in the clear.
        const QString clave = QStringLiteral("Clave-Muy-Secreta-%1").arg(QRandomGenerator::global()->generate());
        {
            BibliotecaDravik lib;
            alAbrirDialogo({{QStringLiteral("txtNombre"), QStringLiteral("Ventas")},
                            {QStringLiteral("txtCorreo"), QStringLiteral("ventas@dravik.mx")},
                            {QStringLiteral("txtServidor"), QStringLiteral("smtp.dravik.mx")},
                            {QStringLiteral("txtPuerto"), QStringLiteral("465")},
                            {QStringLiteral("txtUsuario"), QStringLiteral("ventas")},
                            {QStringLiteral("txtClave"), clave}},
                           "btnAceptar");
            lib.ConfigurarCorreo();
            // Read once per load: this load still has the empty account.
            QCOMPARE(lib.Cuenta().Clave(), QString());
        }
        // Read once the block above has unloaded the library, so these are the bytes it left on
        // disk.
        QFile store(rutaStore());
        QVERIFY(store.open(QIODevice::ReadOnly));
        const QByteArray bytes = store.readAll();
        QVERIFY(!bytes.contains(clave.toUtf8()));
        QCOMPARE(QFile::permissions(rutaLlave()) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(QFileInfo(rutaLlave()).path()) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(rutaStore()) & 0x0077, QFileDevice::Permissions());

        // A new load is needed to see the saved account. It has to unseal the password with the
        // key file, which proves that store and key belong together.
        BibliotecaDravik otraVez;
        const TDravikCuentaCorreo cuenta = otraVez.Cuenta();
        QCOMPARE(cuenta.Clave(), clave);
        QCOMPARE(cuenta.PuertoSMTP(), 465);
        QVERIFY(cuenta.Configurado());
    }

    void store_valorPlanoYLlaveAjena()
    {
        // A password stored without sealing is handed out unchanged, so accounts written that way
        // keep working.
        guardarCuenta(25, -1, QStringLiteral("ventas"), QStringLiteral("clave-en-claro"));
        {
            BibliotecaDravik lib;
            QCOMPARE(lib.Cuenta().Clave(), QStringLiteral("clave-en-claro"));
        }
        // A value sealed with a key that is no longer this user's reads as it is stored.
        {
            BibliotecaDravik lib;
            // Only the password is typed; accepting the dialog writes the account again, this time
            // with the password sealed.
            alAbrirDialogo({{QStringLiteral("txtClave"), QStringLiteral("nueva")}}, "btnAceptar");
            lib.ConfigurarCorreo();
        }
        QFile llave(rutaLlave());
        QVERIFY(llave.open(QIODevice::WriteOnly));
        llave.write(QByteArray(32, 'k'));
        // Closed before the library loads again, so that it meets the replaced key and not a
        // partly written file.
        llave.close();
        Db::Connection db;
        db.open(rutaStore());
        Db::Statement q(db, QStringLiteral("select Clave from Cuenta"));
        QVERIFY(q.next());
        const QString guardada = q.text(0);
        // Makes sure the dialog did seal the value; otherwise the comparison below would hold
        // without the key playing a part.
        QVERIFY(guardada != QLatin1String("nueva"));
        BibliotecaDravik lib;
        // A value that cannot be unsealed comes back as the stored text, not as an empty password
        // or a failed call.
        QCOMPARE(lib.Cuenta().Clave(), guardada);
    }

    // Store, key and key folder opened up to others, then the store opened by a host (the
    // password unsealed) or a new password sealed and written: all owner-only again.
    void permisosSueltos_quedanSoloDelDueno_data()
    {
        // Modes are octal numbers: 0644 lets group and others read, 0604 only others. The folder
        // has its own column because it needs the execute bit to be entered.
        QTest::addColumn<int>("modoArchivos");
        QTest::addColumn<int>("modoCarpeta");
        QTest::addColumn<QString>("paso");
        QTest::newRow("abrir 644/755") << 0644 << 0755 << QStringLiteral("abrir");
        QTest::newRow("abrir 666/777") << 0666 << 0777 << QStringLiteral("abrir");
        QTest::newRow("guardar 644/755") << 0644 << 0755 << QStringLiteral("guardar");
        QTest::newRow("guardar 640/750") << 0640 << 0750 << QStringLiteral("guardar");
        QTest::newRow("guardar 604/711") << 0604 << 0711 << QStringLiteral("guardar");
        // Here soltar() deletes the key, so the file mode applies to the store alone, and the key
        // has to be created anew inside a folder left open to others.
        QTest::newRow("llave nueva 644/755") << 0644 << 0755 << QStringLiteral("llave nueva");
    }

    void permisosSueltos_quedanSoloDelDueno()
    {
        QFETCH(int, modoArchivos);
        QFETCH(int, modoCarpeta);
        QFETCH(QString, paso);
        // Gives the mode as octal text, so a failure reads "644" and not 420. The mask 07777 drops
        // the file type bits, and a missing file gives a text that cannot equal an expected mode.
        const auto modo = [](const QString &ruta) {
            struct stat st {};
            return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? QString::number(st.st_mode & 07777, 8)
                                                                          : QStringLiteral("sin archivo");
        };
        // Called after a first save, because store, key and folder must exist before their modes
        // can be changed.
        const auto soltar = [&] {
            QCOMPARE(::chmod(QFile::encodeName(rutaStore()).constData(), mode_t(modoArchivos)), 0);
            QCOMPARE(::chmod(QFile::encodeName(QFileInfo(rutaLlave()).path()).constData(), mode_t(modoCarpeta)), 0);
            if (paso == QLatin1String("llave nueva"))
                QVERIFY(QFile::remove(rutaLlave()));
            else
                QCOMPARE(::chmod(QFile::encodeName(rutaLlave()).constData(), mode_t(modoArchivos)), 0);
        };
        {
            // This first load creates the store and the key and saves a sealed password, the
            // starting point for all rows.
            BibliotecaDravik lib;
            alAbrirDialogo({{QStringLiteral("txtUsuario"), QStringLiteral("ventas")},
                            {QStringLiteral("txtClave"), QStringLiteral("primera")}},
                           "btnAceptar");
            lib.ConfigurarCorreo();
        }
        if (paso == QLatin1String("abrir")) {
            soltar();
            // A separate process stands for a new host: it inherits this environment, opens the
            // loosened store and must unseal the password to report it as saved.
            QProcess host;
            host.start(QStringLiteral(DRAVIK_HOST), {QStringLiteral("cuenta")});
            QVERIFY(host.waitForFinished(30000));
            QVERIFY(QString::fromUtf8(host.readAllStandardOutput()).contains(QStringLiteral("Clave: (guardada)")));
        } else {
            BibliotecaDravik lib;
            QCOMPARE(lib.Cuenta().Clave(), QStringLiteral("primera")); // the store is open now
            // Loosened after the store was opened, so tightening the modes at opening time is not
            // enough; saving the new password has to do it too.
            soltar();
            alAbrirDialogo({{QStringLiteral("txtClave"), QStringLiteral("segunda")}}, "btnAceptar");
            lib.ConfigurarCorreo();
        }
        // Whatever the row loosened, the end state is the same: 600 for both files and 700 for the
        // folder.
        QCOMPARE(modo(rutaStore()), QStringLiteral("600"));
        QCOMPARE(modo(rutaLlave()), QStringLiteral("600"));
        QCOMPARE(modo(QFileInfo(rutaLlave()).path()), QStringLiteral("700"));
    }

    void ventanas_cerrarSinGuardarNiEnviar()
    {
        guardarCuenta(25, -1, QStringLiteral("ventas"), QStringLiteral("clave"));
        BibliotecaDravik lib;
        // The server is changed before pressing cancel, so there is an edit to lose; the check at
        // the end expects the original 127.0.0.1.
        alAbrirDialogo({{QStringLiteral("txtServidor"), QStringLiteral("otro.dravik.mx")}}, "btnCancelar");
        lib.ConfigurarCorreo();
        // The library's windows belong to the host's window they are given.
        QWidget anfitrion;
        anfitrion.show();
        // Scheduled before NuevoMensaje(), which blocks until its window closes. Capturing by
        // reference works here because anfitrion outlives that call.
        QTimer::singleShot(0, [&anfitrion] {
            QWidget *ventana = QApplication::activeModalWidget();
            QVERIFY(ventana);
            QCOMPARE(ventana->objectName(), QStringLiteral("frmMensaje"));
            QCOMPARE(ventana->parentWidget(), &anfitrion);
            ventana->close();
        });
        // Closing the window without sending makes the call return false.
        QVERIFY(!lib.NuevoMensaje(anfitrion.winId()));
        BibliotecaDravik otraVez;
        QCOMPARE(otraVez.Cuenta().ServidorSMTP(), QStringLiteral("127.0.0.1"));
    }

    void descargaYSalidaLimpias()
    {
        SmtpPeer peer;
        QVERIFY(peer.isReady());
        guardarCuenta(peer.port(), -1);
        for (int vuelta = 0; vuelta < 2; ++vuelta) { // loaded again after a clean unload
            BibliotecaDravik lib;
            TDravikMensaje mensaje;
            prepararMensaje(mensaje);
            QCOMPARE(lib.EnviarMensaje(mensaje), QStringLiteral("ok"));
        }
        QProcess host; // exits with the library still loaded until the end
        QTemporaryDir ejecucion; // 0700, as a session's runtime folder
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        // Without a private runtime folder Qt may print a warning, and the check further down
        // expects the host's error output to be empty.
        entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), ejecucion.path());
        host.setProcessEnvironment(entorno);
        host.start(QStringLiteral(DRAVIK_HOST),
                   {QStringLiteral("enviar"), QStringLiteral("ana@cliente.mx"), QStringLiteral("Desde el anfitrión")});
        QVERIFY(host.waitForFinished(30000));
        // A crash while the library cleans up at exit would show here, even after the message had
        // gone out and "ok" had been printed.
        QCOMPARE(host.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(host.readAllStandardOutput()).trimmed(), QStringLiteral("ok"));
        QCOMPARE(host.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(host.readAllStandardError()), QString());
        // Two messages from the loop and one from the host process.
        QCOMPARE(peer.messages().size(), 3);
    }
};

// Provides the QApplication that the library's windows share with the test, as they would with a
// host.
QTEST_MAIN(TstDravikKorr)
#include "tst_dravikkorr.moc"
