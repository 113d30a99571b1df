/*
 * Runs a real copy of renup as a child process against a local HTTP peer, then checks its console
 * text and the files it leaves behind. One case follows a full update; a data-driven case spoils
 * the served archive in four ways and expects the program folder to come out unchanged. The peer
 * and the signing helper are set up once and shared by the cases. Each preparation fills its own
 * temporary folder and uses its own path prefix on the server, so one case does not get files
 * served for another.
 */
#include "FirmaPrueba.h"
#include "Servidores.h"
#include "Fixtures.h"
#include "HttpPeer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// renup as the user runs it: the program copied into a throw-away program folder, talking to
// a local server through the fixed host's environment variable.
class TstRenup : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpPeer> m_peer;
    std::unique_ptr<FirmaPrueba> m_firma;
    int m_caso = 0;

    // A program folder with renup, an old reneva and the trust file; the server's archive
    // carries a new reneva, a script that leaves a mark when started.
    QString preparar(QTemporaryDir &programa, QString &fijo)
    {
        // The first call gives "r1", so the archive is served under r1/updates/renevaEXE.zip.
        // Without a new number per call, a later case would sign and serve over an earlier one's
        // files.
        fijo = QStringLiteral("r%1").arg(++m_caso);
        // Mode 0755 matters because renup starts this script after unpacking it. The script writes
        // to a relative path, so the mark lands in whatever working directory it was started with.
        const QString zip = ServirZipFirmado(*m_peer, *m_firma, fijo + "/updates/renevaEXE.zip",
                                             {{"reneva", "#!/bin/sh\necho abierto > reneva-abierto.txt\n", 0755}});
        const QDir p(programa.path());
        CopiarPrograma(QStringLiteral(RENUP_BIN), p.filePath("renup"));
        QFile::copy(m_firma->archivoConfianza(), p.filePath("firmantes.pem"));
        // The old reneva is a program that runs until it is ended.
        CopiarPrograma(QStringLiteral(DORMILON), p.filePath("reneva"));
        // The path of the served archive lets a caller damage it, or the ".sig" beside it, after
        // it has been signed.
        return zip;
    }

    // The address handed over stops at the prefix, with no slash at the end, because renup adds
    // "/updates/" and the archive name itself.
    CorridaConsola correr(const QString &carpeta, const QString &fijo)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DRAVIK_SERVIDOR_ACTUALIZACIONES"), m_peer->httpUrl(QStringLiteral("/") + fijo));
        return CorrerConsola(QDir(carpeta).filePath("renup"), {}, env);
    }

private slots:
    // When this fails, Qt Test skips the test functions, so they can count on both pointers being
    // set.
    void initTestCase()
    {
        QString error;
        QVERIFY2(PrepararServidores(m_firma, m_peer, error), qPrintable(error));
    }

    void corridaCompleta()
    {
        QTemporaryDir programa;
        QString fijo;
        preparar(programa, fijo);
        const QDir p(programa.path());
        // Read before the run, because renup moves this file aside; the bytes are compared with
        // the backup later.
        const QByteArray viejo = LeerArchivo(p.filePath("reneva"));
        QProcess corriendo; // every running reneva is ended first
        corriendo.start(p.filePath("reneva"), {});
        QVERIFY(corriendo.waitForStarted());
        const CorridaConsola c = correr(programa.path(), fijo);
        // renup also returns 0 after a failed update, so the text and file checks below are what
        // tell success from failure.
        QCOMPARE(c.codigo, 0);
        QVERIFY(corriendo.waitForFinished(5000));
        // On Unix, QProcess reports a death by signal as CrashExit; a program that ended by itself
        // would give NormalExit.
        QCOMPARE(corriendo.exitStatus(), QProcess::CrashExit);
        const QString punto(QChar(0x00B7));
        QVERIFY2(c.salida.startsWith(QString(80, QChar(0x00B7)) + u'\n' + punto + QStringLiteral(" Actualización de reneva\n")), qPrintable(c.salida));
        QVERIFY(c.salida.contains(QStringLiteral("Iniciando descarga de renevaEXE.zip (%1)").arg(m_peer->httpUrl("/" + fijo + "/updates/renevaEXE.zip"))));
        // The dot straight after "espere" shows that at least one progress report came in.
        QVERIFY(c.salida.contains(QStringLiteral("Descargando, espere") + punto));
        QVERIFY(c.salida.contains(QStringLiteral("Respaldando reneva actual")));
        QVERIFY(c.salida.trimmed().endsWith(QStringLiteral("Abriendo reneva")));
        // The prompt belongs to the failure path, which waits for a key.
        QVERIFY(!c.salida.contains(QStringLiteral("Presione Enter")));

        QVERIFY(LeerArchivo(p.filePath("reneva")).startsWith("#!/bin/sh"));
        const QStringList respaldos = p.entryList({"reneva.*.bak"}, QDir::Files);
        QCOMPARE(respaldos.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^reneva\\.\\d{6}-\\d{8}\\.bak$")).match(respaldos.first()).hasMatch());
        QCOMPARE(LeerArchivo(p.filePath(respaldos.first())), viejo);
        QVERIFY(!QFile::exists(p.filePath("renevaEXE.zip")));
        // The script is a process of its own and may write its mark after renup has exited, hence
        // the polling.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.filePath("reneva-abierto.txt")), 5000);
    }

    void fallas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("archivo alterado") << "alterado";
        QTest::newRow("sin firma") << "sinfirma";
        QTest::newRow("firmante sin uso de código") << "sinuso";
        QTest::newRow("404") << "404";
    }
    void fallas()
    {
        QFETCH(QString, caso);
        QTemporaryDir programa;
        QString fijo;
        const QString zip = preparar(programa, fijo);
        // Each branch starts from a correctly signed archive and breaks one thing. Appending "x"
        // leaves the old signature over different bytes, while "sinuso" keeps the bytes and signs
        // them again with another signer.
        if (caso == "alterado")
            Fixtures::writeFile(zip, LeerArchivo(zip) + "x");
        else if (caso == "sinfirma")
            QFile::remove(zip + ".sig");
        else if (caso == "sinuso")
            m_firma->firmar(zip, FirmaPrueba::Firmante::SinUsoCodigo);
        else if (caso == "404")
            QFile::remove(zip);
        // Taken after the damage and just before the run, so any difference found later comes from
        // renup itself.
        const QMap<QString, QByteArray> antes = SumasDeCarpeta(programa.path());
        const CorridaConsola c = correr(programa.path(), fijo);
        QCOMPARE(c.codigo, 0);
        // The blank lines add up from two places: the pause after "Listo" writes two line ends and
        // the error path writes two more.
        QVERIFY2(c.salida.contains(QStringLiteral("\n\n\nOcurrio un problema al descargar el software de actualizacion: \n")), qPrintable(c.salida));
        QVERIFY(c.salida.contains(QStringLiteral("EActualizacion: ")));
        QVERIFY(c.salida.contains(QStringLiteral("renevaEXE.zip")));
        QVERIFY(c.salida.endsWith(QStringLiteral("\nPresione Enter para salir...\n")));
        QCOMPARE(SumasDeCarpeta(programa.path()), antes);
    }
};

QTEST_GUILESS_MAIN(TstRenup)
#include "tst_renup.moc"
