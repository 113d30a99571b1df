/*
 * Drives the account dialog against a store in a temporary home: exporting and importing account
 * files, cancelling, and the test send to a local SMTP peer. init() builds a new home and mailing
 * object before each test, and cleanup() drops them in the reverse order. A MessageCapture
 * collects the message boxes, so the tests count them and read their text. Most checks compare
 * whole account maps: Valores() is what the dialog shows, Registro() what the store holds, and the
 * gap between the two shows whether a change was merely pending or saved.
 */
#include "MessageCapture.h"
#include "SmtpPeer.h"
#include "TempHome.h"

#include "dMailing.h"
#include "uArchivoCuenta.h"
#include "fCorreoConfig.h"
#include "uDravikMailing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The account dialog, offscreen, on a store of a throw-away home.
class TstCorreoConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Declared after m_home, so that even without cleanup() it is destroyed first, while the home
    // its store lies in still exists.
    std::unique_ptr<TDravikMailing> m_mailing;
    // Belongs to the whole test object, not to one home: a file exported under one home can still
    // be imported after nuevoHogar().
    QTemporaryDir m_dir;

    // Keys and value types match what Valores() and Registro() return, so whole maps can be
    // compared. The ñ and the spaces in the default password check that such text survives a round
    // trip through a file.
    static QVariantMap cuenta(quint16 puerto = 587, const QString &clave = QStringLiteral("Clave ñ 1"))
    {
        return {{"Nombre", QStringLiteral("Ventas Núñez")}, {"Correo", QStringLiteral("ventas@dravik.mx")},
                {"Servidor", QStringLiteral("127.0.0.1")},  {"Puerto", puerto},
                {"Usuario", QStringLiteral("ventas")},      {"Clave", clave},
                {"Autenticacion", true},                    {"Cifrado", -1}};
    }

    void nuevoHogar()
    {
        // The old mailing object goes before the home it was working in, and the new one is built
        // last so that it finds the new home in place.
        m_mailing.reset();
        m_home = std::make_unique<TempHome>();
        m_mailing = std::make_unique<TDravikMailing>();
    }

    QString archivo(const QString &nombre, const QByteArray &contenido)
    {
        const QString ruta = m_dir.filePath(nombre);
        QFile f(ruta);
        // WriteOnly truncates, so rows that reuse one name leave nothing of the former content.
        // The file closes as f goes out of scope, before the caller gets to use the path.
        f.open(QIODevice::WriteOnly);
        f.write(contenido);
        return ruta;
    }

private slots:
    void initTestCase() { qunsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    void init() { nuevoHogar(); }
    void cleanup()
    {
        m_mailing.reset();
        m_home.reset();
    }

    void exportarEImportar_mismaCuenta()
    {
        MessageCapture cajas;
        const QString ruta = m_dir.filePath(QStringLiteral("cuenta.dravikcfg"));
        {
            // The block destroys this dialog before nuevoHogar() destroys the mailing object it
            // was built on.
            TfrmCorreoConfig dialogo(*m_mailing);
            dialogo.MostrarValores(cuenta());
            dialogo.Exportar(ruta);
        }
        QCOMPARE(cajas.count(), 1);
        QVERIFY(cajas.last().text.contains(QStringLiteral("sin cifrar")));
        // 0x0077 covers the group and other bits of QFileDevice::Permissions. An owner-only file
        // gives 0x6600 & 0x0077 = 0, while one that others may read (mode 644) would give 0x0044.
        QCOMPARE(QFile::permissions(ruta) & 0x0077, QFileDevice::Permissions());

        nuevoHogar();
        TfrmCorreoConfig dialogo(*m_mailing);
        dialogo.Importar(ruta);
        QCOMPARE(dialogo.Valores(), cuenta());
        // Importing fills the dialog alone; accepting it is what writes the account to the store
        // of the new home.
        dialogo.btnAceptarClick();
        QCOMPARE(dialogo.result(), int(QDialog::Accepted));
        QCOMPARE(m_mailing->dmMailing().Registro(), cuenta());
    }

    // Written over a file left readable by others, the export (password in the clear) is not.
    void exportar_sobreArchivoSuelto_soloDelDueno()
    {
        MessageCapture cajas;
        const QString ruta = archivo(QStringLiteral("suelto.dravikcfg"), "viejo");
        QVERIFY(QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
        TfrmCorreoConfig dialogo(*m_mailing);
        dialogo.MostrarValores(cuenta());
        dialogo.Exportar(ruta);
        QCOMPARE(QFile::permissions(ruta) & 0x0077, QFileDevice::Permissions());
        QCOMPARE(ArchivoCuenta::Leer(ruta), cuenta());
    }

    void importar_archivosMalosNoCambianNada_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        // The rows below each break a copy of this content in one place. A replace() that finds
        // nothing leaves the content valid, so the searched texts must follow the spacing of this
        // literal exactly.
        const QByteArray bueno = R"({"FDBS":{"Tabla":"Cuenta","Columnas":[{"Nombre":"Nombre"},{"Nombre":"Correo"},
            {"Nombre":"Servidor"},{"Nombre":"Puerto"},{"Nombre":"Usuario"},{"Nombre":"Clave"},
            {"Nombre":"Autenticacion"},{"Nombre":"Cifrado"}],"Filas":[{"Nombre":"Otra","Correo":"otra@x.mx",
            "Servidor":"smtp.x.mx","Puerto":25,"Usuario":"otra","Clave":"c","Autenticacion":false,"Cifrado":5}]}})";
        QTest::newRow("vacío") << QByteArray();
        QTest::newRow("truncado") << bueno.left(bueno.size() / 2);
        QTest::newRow("otro JSON") << QByteArray("[1, 2, 3]");
        QTest::newRow("otra tabla") << QByteArray(bueno).replace("\"Cuenta\"", "\"Cuentas\"");
        QTest::newRow("falta columna") << QByteArray(bueno).replace("{\"Nombre\":\"Clave\"},", "");
        QTest::newRow("falta campo") << QByteArray(bueno).replace("\"Usuario\":\"otra\",", "");
        QTest::newRow("puerto no numérico") << QByteArray(bueno).replace("\"Puerto\":25", "\"Puerto\":\"abc\"");
        QTest::newRow("cifrado desconocido") << QByteArray(bueno).replace("\"Cifrado\":5", "\"Cifrado\":9");
        // The length is given because the content holds zero bytes, at which a plain C string
        // would end.
        QTest::newRow("no es texto") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
        // The same file is accepted as it stands.
        QTest::newRow("válido") << bueno;
    }

    void importar_archivosMalosNoCambianNada()
    {
        QFETCH(QByteArray, contenido);
        // The valid row proves the base content good, so the other rows are refused for their one
        // change and not for a shared mistake.
        const bool valido = QByteArray(QTest::currentDataTag()) == "válido";
        // Saved before the dialog is built, which therefore opens showing it; a refused import
        // must leave both dialog and store on this account.
        m_mailing->dmMailing().Guardar(cuenta());
        MessageCapture cajas;
        TfrmCorreoConfig dialogo(*m_mailing);
        dialogo.Importar(archivo(QStringLiteral("malo.dravikcfg"), contenido));
        if (valido) {
            QCOMPARE(cajas.count(), 0);
            QCOMPARE(dialogo.Valores().value("Correo").toString(), QStringLiteral("otra@x.mx"));
            return;
        }
        QCOMPARE(cajas.count(), 1);
        QCOMPARE(cajas.last().icon, QMessageBox::Critical);
        QVERIFY2(cajas.last().text.contains(QStringLiteral("malo.dravikcfg")), qPrintable(cajas.last().text));
        QCOMPARE(dialogo.Valores(), cuenta());
        QCOMPARE(m_mailing->dmMailing().Registro(), cuenta());
    }

    void importarSinFilas_todoVacio()
    {
        const QByteArray sinFilas = R"({"FDBS":{"Tabla":"Cuenta","Columnas":[{"Nombre":"Nombre"},{"Nombre":"Correo"},
            {"Nombre":"Servidor"},{"Nombre":"Puerto"},{"Nombre":"Usuario"},{"Nombre":"Clave"},
            {"Nombre":"Autenticacion"},{"Nombre":"Cifrado"}],"Filas":[]}})";
        m_mailing->dmMailing().Guardar(cuenta());
        MessageCapture cajas;
        TfrmCorreoConfig dialogo(*m_mailing);
        dialogo.Importar(archivo(QStringLiteral("vacia.dravikcfg"), sinFilas));
        // A table with its columns and no rows is a valid, empty account, so no box appears. The
        // condition in the message keeps last() from being called when there are no boxes.
        QVERIFY2(cajas.count() == 0, qPrintable(cajas.count() ? cajas.last().text : QString()));
        QCOMPARE(dialogo.findChild<QLineEdit *>(QStringLiteral("txtCorreo"))->text(), QString());
        // An index of -1 is a combo box with no entry chosen; the dialog opened with the saved
        // account, so the import has cleared it.
        QCOMPARE(dialogo.findChild<QComboBox *>(QStringLiteral("dlcCifrado"))->currentIndex(), -1);
    }

    void cancelar_descartaTodo()
    {
        MessageCapture cajas;
        m_mailing->dmMailing().Guardar(cuenta());
        const QString ruta = m_dir.filePath(QStringLiteral("otra.dravikcfg"));
        {
            // Exporting needs no acceptance: the file gets port 25 and the password "otra" while
            // the store keeps cuenta().
            TfrmCorreoConfig origen(*m_mailing);
            origen.MostrarValores(cuenta(25, QStringLiteral("otra")));
            origen.Exportar(ruta);
        }
        TfrmCorreoConfig dialogo(*m_mailing);
        dialogo.findChild<QLineEdit *>(QStringLiteral("txtNombre"))->setText(QStringLiteral("Cambiado"));
        dialogo.Importar(ruta);
        dialogo.reject();
        QCOMPARE(m_mailing->dmMailing().Registro(), cuenta());
        TfrmCorreoConfig otraVez(*m_mailing);
        QCOMPARE(otraVez.Valores(), cuenta());
    }

    void probar_data()
    {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QVariant>("cifrado");
        QTest::addColumn<bool>("exito");
        QTest::newRow("clave correcta") << QStringLiteral("s3creta") << QVariant(-1) << true;
        QTest::newRow("clave equivocada") << QStringLiteral("otra") << QVariant(-1) << false;
        // The list shows no entry: its table is still on "Ninguno", a plain connection.
        QTest::newRow("sin cifrado elegido") << QStringLiteral("s3creta") << QVariant() << true;
    }

    void probar()
    {
        QFETCH(QString, clave);
        QFETCH(QVariant, cifrado);
        QFETCH(bool, exito);
        SmtpPeer::Options opciones;
        opciones.authUser = QStringLiteral("ventas");
        opciones.authPassword = QStringLiteral("s3creta");
        SmtpPeer peer(opciones);
        QVERIFY(peer.isReady());
        MessageCapture cajas;
        TfrmCorreoConfig dialogo(*m_mailing);
        QVariantMap valores = cuenta(peer.port(), clave);
        // Replaces the -1 set by cuenta(); an invalid QVariant leaves the list without a chosen
        // entry.
        valores.insert(QStringLiteral("Cifrado"), cifrado);
        dialogo.MostrarValores(valores);
        dialogo.btnProbarClick();
        QCOMPARE(cajas.count(), 1);
        if (exito) {
            QCOMPARE(cajas.last().text,
                     QStringLiteral("Se conecto y se envio un mensaje de prueba a ventas@dravik.mx"));
            QCOMPARE(cajas.last().caption, QStringLiteral("Configuracion de cuenta"));
            QCOMPARE(peer.messages().size(), 1);
            QCOMPARE(peer.messages().first().recipients, QStringList{QStringLiteral("ventas@dravik.mx")});
            const QJsonObject resumen = peer.parse(0);
            const QJsonObject h = resumen.value(QStringLiteral("header")).toObject();
            QCOMPARE(h.value(QStringLiteral("organization")).toString(), QStringLiteral("Dravik"));
            QCOMPARE(h.value(QStringLiteral("subject")).toString(),
                     QStringLiteral("Mensaje de prueba desde Dravik Mailing System."));
        } else {
            // 535 is the SMTP reply for failed authentication: the box must pass on the server's
            // own answer after the fixed text.
            QVERIFY2(cajas.last().text.startsWith(QStringLiteral("No se consiguio conectar al servidor: "))
                         && cajas.last().text.contains(QStringLiteral("535")),
                     qPrintable(cajas.last().text));
            QVERIFY(peer.messages().isEmpty());
        }
        // A test stores nothing, and leaves the dialog usable.
        QCOMPARE(m_mailing->dmMailing().Registro().value("Servidor"), QVariant());
        QVERIFY(dialogo.findChild<QLineEdit *>(QStringLiteral("txtNombre"))->isEnabled());
    }
};

QTEST_MAIN(TstCorreoConfig)
#include "tst_correoconfig.moc"
