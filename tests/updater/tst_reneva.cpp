/*
 * Drives TfrmMainUpdate and TDravikUpdater through update runs against a local server. Each
 * scenario serves a good, signed update in its own server folder and writes an old installation
 * into a temporary folder; a test then spoils or replaces one piece, clicks a button and compares
 * the folder, the message and the log. The server and the signer are made once in initTestCase and
 * shared by the tests. The fixed host's address travels in an environment variable of the whole
 * process, so the scenario made last is the one in force.
 */
#include "fMainUpdate.h"

#include "FirmaPrueba.h"
#include "Instalacion.h"
#include "Servidores.h"
#include "Fixtures.h"
#include "HttpPeer.h"
#include "MessageCapture.h"
#include "OsError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <csignal>

#include <sys/resource.h>

namespace {

// While alive, files this process writes may not grow past `bytes`.
class LimiteDeArchivo
{
public:
    // Lowers just the soft limit. The hard one keeps its value in the copy, which lets the
    // destructor raise the soft limit again without privileges.
    explicit LimiteDeArchivo(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_antes);
        // The default action of SIGXFSZ ends the process. Ignored, the write returns an error
        // (EFBIG) that the updater can report like a full disk.
        m_senal = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead
        rlimit nuevo = m_antes;
        nuevo.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &nuevo);
    }
    // The old limit comes back before the old signal handler, so no write can meet the low limit
    // with the default action in place.
    ~LimiteDeArchivo()
    {
        setrlimit(RLIMIT_FSIZE, &m_antes);
        std::signal(SIGXFSZ, m_senal);
    }

private:
    rlimit m_antes{};
    void (*m_senal)(int) = nullptr;
};

} // namespace

// Whole update runs of the window against a local HTTP(S) server, in a throw-away program
// folder: what a successful run leaves, and that every failure leaves the folder as it was.
class TstReneva : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpPeer> m_peer;
    std::unique_ptr<FirmaPrueba> m_firma;
    // Incremented before use, so scenarios get c1, c2 and so on, and files left on the shared
    // server by one test do not reach another.
    int m_caso = 0;

    // One update on the server (under its own folder) and an installation to apply it to.
    struct Escenario
    {
        // Deleted with the scenario, so a test has to keep the scenario alive for as long as it
        // uses the window or reads the folder.
        QTemporaryDir programa;
        QString base;     // address in renup.dat
        QString servidor; // the update list's folder on the server
        QString fijo;     // folder of the fixed host
    };

    // Signs after writing, because the signature covers the bytes on disk and lies beside them as
    // a .sig file. Tests call this again with the same path to replace a file of the scenario by
    // another that is properly signed; a test that wants a bad signature writes the file directly
    // instead.
    QString servir(const QString &relativo, const QByteArray &bytes, FirmaPrueba::Firmante firmante = FirmaPrueba::Firmante::CodigoValido)
    {
        const QString ruta = m_peer->addFile(relativo, bytes);
        m_firma->firmar(ruta, firmante);
        return ruta;
    }

    QString servirZip(const QString &relativo, const QList<EntradaZip> &entradas)
    {
        return ServirZipFirmado(*m_peer, *m_firma, relativo, entradas);
    }

    // Builds an update that would succeed as it stands, so that a failure seen later comes from
    // the one thing the test changed. The server's files are made first, then the installation:
    // address, trust file, installed list and old program files.
    std::unique_ptr<Escenario> escenario()
    {
        auto e = std::make_unique<Escenario>();
        const QString caso = QStringLiteral("c%1").arg(++m_caso);
        e->servidor = caso + QStringLiteral("/");
        e->fijo = caso + QStringLiteral("-fijo");
        e->base = m_peer->httpUrl(QStringLiteral("/") + e->servidor);
        // Set for the whole process and replaced by the next scenario; a test has to finish with
        // one scenario before it makes another.
        qputenv("DRAVIK_SERVIDOR_ACTUALIZACIONES", m_peer->httpUrl(QStringLiteral("/") + e->fijo).toUtf8());

        servirZip(e->fijo + QStringLiteral("/updates/renup.zip"), {{"renup", "renup nuevo", 0755}});
        // Both entries name the same archive, which is why the log checked in corridaCompleta has
        // paquete.zip twice under deleting and twice under downloading.
        servir(e->servidor + QStringLiteral("reneva.ini"), ListaDeActualizacion("tesdra=paquete.zip\r\ndatos/config.txt=paquete.zip\r\n"));
        // The script writes marca.txt by a relative path, so finding it in the program folder
        // shows that the program was started with that folder as its working directory.
        servirZip(e->servidor + QStringLiteral("paquete.zip"), PaqueteNuevo("#!/bin/sh\necho listo > marca.txt\n"));

        const QDir p(e->programa.path());
        // The line end is there on purpose: corridaCompleta expects the window to show the address
        // without it.
        Fixtures::writeFile(p.filePath("renup.dat"), e->base.toUtf8() + "\r\n");
        QFile::copy(m_firma->archivoConfianza(), p.filePath("firmantes.pem"));
        // The installed list names tesdra as the program to start, unlike the served one. The log
        // line "Abriendo marcador" therefore shows that the new list decides.
        Fixtures::writeFile(p.filePath("reneva.ini"), ListaDeActualizacion("tesdra=paquete.zip\r\n", "tesdra"));
        EscribirInstalacionVieja(p.path());
        return e;
    }

    // Runs one update as the user would; the window is returned for its texts.
    static std::unique_ptr<TfrmMainUpdate> correr(const Escenario &e, int esperaMaxima = 20)
    {
        auto ventana = std::make_unique<TfrmMainUpdate>(e.programa.path());
        ventana->setEsperaMaxima(esperaMaxima);
        ventana->show();
        // The run takes place inside the click, with events still being handled, so the message
        // and the folder can be checked as soon as this returns.
        QTest::mouseClick(ventana->xbtIniciar, Qt::LeftButton);
        return ventana;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(PrepararServidores(m_firma, m_peer, error), qPrintable(error));
    }

    // The click returns when the run is over; what the started program writes and the closing
    // signal may come later, so those are waited for at the end.
    void corridaCompleta()
    {
        const auto e = escenario();
        const QDir p(e->programa.path());
        auto ventana = std::make_unique<TfrmMainUpdate>(e->programa.path());
        QCOMPARE(ventana->lblURL->text(), QStringLiteral("URL: ") + e->base);
        // Connected before the click so that a signal sent during the run is counted as well.
        QSignalSpy terminado(ventana.get(), &TfrmMainUpdate::terminado);
        ventana->show();
        QTest::mouseClick(ventana->xbtIniciar, Qt::LeftButton);
        QCOMPARE(ventana->Msg(), QStringLiteral("Actualización terminada"));

        // Files replaced, new ones added, the old ones kept as stamped backups.
        QCOMPARE(LeerArchivo(p.filePath("tesdra")), QByteArray("tesdra nuevo"));
        QCOMPARE(LeerArchivo(p.filePath("datos/config.txt")), QByteArray("config nueva"));
        // The list has no entry for this file: what the archive brings is put in place even if the
        // list does not name it.
        QCOMPARE(LeerArchivo(p.filePath("datos/nuevo/extra.txt")), QByteArray("extra"));
        QCOMPARE(LeerArchivo(p.filePath("renup")), QByteArray("renup nuevo"));
        QVERIFY(QFileInfo(p.filePath("tesdra")).isExecutable());
        // Matches what follows the file name: for tesdra.101010-01012026.bak that is
        // ".101010-01012026.bak", six digits, a dash and eight digits.
        const QRegularExpression sello(QStringLiteral("^\\.\\d{6}-\\d{8}\\.bak$"));
        // Looks in the file's own folder, so the backup of datos/config.txt must lie in datos. The
        // wildcard gives the candidates, the pattern checks the stamp, and the contents must be
        // the old bytes, since a backup with the right name could still hold the new file.
        const auto respaldo = [&](const QString &archivo, const QByteArray &contenido) {
            const QDir carpeta(QFileInfo(p.filePath(archivo)).path());
            const QString nombre = QFileInfo(archivo).fileName();
            for (const QString &f : carpeta.entryList({nombre + ".*.bak"}, QDir::Files)) {
                if (sello.match(f.mid(nombre.size())).hasMatch() && LeerArchivo(carpeta.filePath(f)) == contenido)
                    return true;
            }
            return false;
        };
        QVERIFY(respaldo("tesdra", "tesdra viejo"));
        QVERIFY(respaldo("datos/config.txt", "config vieja"));
        QVERIFY(respaldo("renup", "renup viejo"));
        // The installed list is backed up like a program file, with the bytes that escenario
        // wrote.
        QVERIFY(respaldo("reneva.ini", ListaDeActualizacion("tesdra=paquete.zip\r\n", "tesdra")));
        QCOMPARE(LeerArchivo(p.filePath("reneva.ini")), LeerArchivo(QDir(m_peer->root()).filePath(e->servidor + "reneva.ini")));
        QCOMPARE(LeerArchivo(p.filePath("paquete.zip")), LeerArchivo(QDir(m_peer->root()).filePath(e->servidor + "paquete.zip")));
        QVERIFY(QFile::exists(p.filePath("renup.zip")));
        // The work folder's name starts with a dot, so without QDir::Hidden this check would pass
        // even if the folder were left behind.
        QVERIFY(p.entryList({".actualizacion-*"}, QDir::Dirs | QDir::Hidden).isEmpty());

        // version.dat: the list's version and today, four-digit year.
        const QList<QByteArray> version = LeerArchivo(p.filePath("version.dat")).split('\n');
        // Splitting at the line feed leaves the carriage return on each line, hence the \r in the
        // expected values.
        QCOMPARE(version.value(0), QByteArray("3.0.0.30\r"));
        QCOMPARE(version.value(1), QLocale().toString(QDate::currentDate(), QStringLiteral("dd/MM/yyyy")).toUtf8() + '\r');

        // The log of the run.
        const QStringList log = QString::fromUtf8(LeerArchivo(p.filePath("reneva.log"))).split(QStringLiteral("\r\n"));
        QVERIFY(log.first().startsWith(QLatin1String("*** Se inicio la actualizacion: ")));
        const QStringList esperadas{
            "Descargando la lista de actualizaciones.",
            "Limpiar actualizaciones anteriores", "Borrando paquete.zip...", "Borrando paquete.zip...", "Listo", "",
            "Descargar actualización", "Descargando paquete.zip...", "Descargando paquete.zip...", "Listo", "",
            "Respaldar versión actual"};
        // Starts at 1 to skip the opening line, which ends in a time. The twelve lines must follow
        // one another with nothing between them.
        QCOMPARE(log.mid(1, esperadas.size()), esperadas);
        QVERIFY(log.contains(QStringLiteral("Extrayendo paquete.zip a datos/config.txt...")));
        const qsizetype fin = log.indexOf(QStringLiteral("Cargando version.dat"));
        QVERIFY(fin > 0);
        // Five fixed lines from fin on; the closing line, with its time, must come right after
        // them at fin + 5.
        QCOMPARE(log.mid(fin, 5), (QStringList{"Cargando version.dat", "Actualizando version.dat: Ultima version",
                                               "Actualizando version.dat: Fecha de la actualizacion", "Abriendo marcador",
                                               "Cerrando reneva"}));
        QVERIFY(log.at(fin + 5).startsWith(QLatin1String("*** Finalizo la actualizacion: ")));

        // The named program was started, and the updater ends.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.filePath("marca.txt")), 5000);
        // Keeps the event loop running while it waits; the signal must have come exactly once.
        QTRY_COMPARE(terminado.size(), 1);
        QVERIFY(!ventana->lblUNO->isHidden() && !ventana->lblCUATRO->isHidden());
    }

    // Without renup.dat the constructor throws. The folder must still be empty, so not even a log
    // may be created before the address has been read.
    void sinDireccionNoHayVentana()
    {
        QTemporaryDir programa;
        QVERIFY_THROWS_EXCEPTION(EOSError, TfrmMainUpdate ventana(programa.path()));
        QVERIFY(QDir(programa.path()).isEmpty());
    }

    void fallasDejanTodoIgual_data()
    {
        // caso picks the branch that spoils the scenario; error is a piece of text that the final
        // message must contain, usually the file or entry to blame, so a run that fails for
        // another reason does not pass.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("error");
        QTest::newRow("404 de un paquete") << "404" << "falta.zip";
        QTest::newRow("paquete alterado") << "alterado" << "paquete.zip";
        QTest::newRow("paquete sin firma") << "sinfirma" << "paquete.zip";
        QTest::newRow("firma de otra CA") << "otraca" << "paquete.zip";
        QTest::newRow("firmante sin uso de código") << "sinuso" << "no está autorizado";
        QTest::newRow("lista sin firma") << "listasinfirma" << "reneva.ini";
        QTest::newRow("sin archivo de confianza") << "sinconfianza" << "firmantes.pem";
        QTest::newRow("renup alterado") << "renupalterado" << "renup.zip";
        QTest::newRow("zip-slip") << "zipslip" << "../fuera.txt";
        QTest::newRow("enlace en el paquete") << "enlace" << "enlace";
        QTest::newRow("ruta absoluta en el paquete") << "absoluta" << "/tmp/absoluta.txt";
        QTest::newRow("redirección de https a http") << "https-http" << "no puede continuar";
        QTest::newRow("servidor detenido") << "detenido" << "dejó de enviar datos";
        QTest::newRow("Ejecutable fuera de la carpeta") << "ejecutable" << "/bin/true";
        QTest::newRow("servidor que gotea") << "lento" << "menos de 1 KB por segundo durante 2 segundos";
        QTest::newRow("paquete con ruta") << "binruta" << "sub/paquete.zip";
        QTest::newRow("paquete que no es zip") << "binnozip" << "paquete.exe";
        QTest::newRow("clave fuera de la carpeta") << "clavefuera" << "../fuera";
        QTest::newRow("disco lleno al extraer") << "disco" << "grande.bin";
        QTest::newRow("falla al colocar") << "colocar" << "zz";
    }
    // Spoils one thing, takes the sums of the folder, runs the update and demands the same sums
    // afterwards. The sums come after the spoiling because some cases change the installation
    // itself, such as removing firmantes.pem or adding zz.
    void fallasDejanTodoIgual()
    {
        QFETCH(QString, caso);
        QFETCH(QString, error);
        const auto e = escenario();
        const QDir p(e->programa.path());
        const QDir raiz(m_peer->root());
        const QString paquete = raiz.filePath(e->servidor + "paquete.zip");
        // Declared outside the branches so that the limit set for the "disco" case lasts through
        // the run.
        std::unique_ptr<LimiteDeArchivo> limite;
        int espera = 20;

        if (caso == "404") {
            // paquete.zip is still served and signed; the second entry's archive is the one that
            // does not exist.
            servir(e->servidor + "reneva.ini", ListaDeActualizacion("tesdra=paquete.zip\r\ndatos/config.txt=falta.zip\r\n"));
        } else if (caso == "alterado") {
            QFile f(paquete);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites a byte in place: the size and the .sig file stay as they were, so the
            // signature check has to notice it.
            f.seek(40);
            f.write("X");
        } else if (caso == "sinfirma") {
            QFile::remove(paquete + ".sig");
        } else if (caso == "otraca") {
            m_firma->firmar(paquete, FirmaPrueba::Firmante::OtraCA);
        } else if (caso == "sinuso") {
            m_firma->firmar(paquete, FirmaPrueba::Firmante::SinUsoCodigo);
        } else if (caso == "listasinfirma") {
            QFile::remove(raiz.filePath(e->servidor + "reneva.ini.sig"));
        } else if (caso == "sinconfianza") {
            QFile::remove(p.filePath("firmantes.pem"));
        } else if (caso == "renupalterado") {
            Fixtures::writeFile(raiz.filePath(e->fijo + "/updates/renup.zip"), "otra cosa");
        } else if (caso == "zipslip") {
            // Signed with the valid certificate, as are the link and absolute path cases below, so
            // the signature passes and the refusal must come from the entry itself.
            servirZip(e->servidor + "paquete.zip", {{"tesdra", "nuevo", 0755}, {"../fuera.txt", "fuera"}});
        } else if (caso == "enlace") {
            // The last field makes the entry a symbolic link, whose contents are its target.
            servirZip(e->servidor + "paquete.zip", {{"tesdra", "nuevo", 0755}, {"enlace", "/etc/passwd", 0777, true}});
        } else if (caso == "absoluta") {
            servirZip(e->servidor + "paquete.zip", {{"tesdra", "nuevo", 0755}, {"/tmp/absoluta.txt", "fuera"}});
        } else if (caso == "https-http") {
            // The updater appends the file name to this address. Ending it in "f=" turns that name
            // into a query value, as in "...&f=reneva.ini", and leaves the redirect path intact.
            // The stall and trickle addresses use the same ending.
            Fixtures::writeFile(p.filePath("renup.dat"), m_peer->httpsUrl("/redirect/1/" + e->servidor + "reneva.ini?scheme=http&f=").toUtf8());
        } else if (caso == "detenido") {
            Fixtures::writeFile(p.filePath("renup.dat"), m_peer->httpUrl("/stall?f=").toUtf8());
            // Two seconds instead of twenty, so that the silent server is given up quickly.
            espera = 2;
        } else if (caso == "ejecutable") {
            // This program exists on the system, so the error is about its place outside the
            // folder and not about a missing file.
            servir(e->servidor + "reneva.ini", ListaDeActualizacion("tesdra=paquete.zip\r\n", "/bin/true"));
        } else if (caso == "lento") {
            // One byte every 0.4 s over TLS: far below the floor, never silent.
            Fixtures::writeFile(p.filePath("renup.dat"), m_peer->httpsUrl("/trickle?bytes=100000&every=400&f=").toUtf8());
            // At 2.5 bytes per second, two seconds bring about 5 bytes against a floor of 1 KB per
            // second. The whole body would need 40,000 seconds, so the run can end in time only by
            // measuring the rate.
            espera = 2;
        } else if (caso == "binruta") {
            servir(e->servidor + "reneva.ini", ListaDeActualizacion("tesdra=sub/paquete.zip\r\n"));
        } else if (caso == "binnozip") {
            servir(e->servidor + "reneva.ini", ListaDeActualizacion("tesdra=paquete.exe\r\n"));
        } else if (caso == "clavefuera") {
            // The archive is good; it is the entry's key that points outside the program folder.
            servir(e->servidor + "reneva.ini", ListaDeActualizacion("../fuera=paquete.zip\r\n"));
        } else if (caso == "disco") {
            servirZip(e->servidor + "paquete.zip", {{"tesdra", "nuevo", 0755}, {"grande.bin", QByteArray(4 << 20, '\0')}});
            // Set after the archive is made, since the limit holds for this whole process, which
            // writes the server's files too. 1 << 20 is 1 MiB and grande.bin needs 4 MiB, so its
            // extraction stops partway.
            limite = std::make_unique<LimiteDeArchivo>(1 << 20);
        } else if (caso == "colocar") {
            // Only the last file cannot be put in place: everything before it must come back.
            servirZip(e->servidor + "paquete.zip", {{"tesdra", "nuevo", 0755}, {"zz/bloqueo.txt", "x"}, {"marcador", "#!/bin/sh\n", 0755}});
            Fixtures::writeFile(p.filePath("zz"), "un archivo donde el paquete quiere una carpeta");
        }

        const QMap<QString, QByteArray> antes = SumasDeCarpeta(p.path());
        const auto ventana = correr(*e, espera);
        // Lifted before the checks, so that it covers just the run.
        limite.reset();

        QVERIFY2(ventana->Msg().startsWith(QLatin1String("Error: ")), qPrintable(ventana->Msg()));
        QVERIFY2(ventana->Msg().contains(error), qPrintable(ventana->Msg()));
        // The log is the one file that may differ. Downloads, backups or a work folder left behind
        // would change the sums and fail here.
        QCOMPARE(SumasDeCarpeta(p.path(), {"reneva.log"}), antes);
        // Where "../fuera.txt" would have landed: beside the program folder, which the sums do not
        // cover.
        QVERIFY(!QFile::exists(QFileInfo(p.path()).path() + "/fuera.txt"));
        const QString log = QString::fromUtf8(LeerArchivo(p.filePath("reneva.log")));
        QVERIFY(log.contains(QStringLiteral("* Error en la actualizacion: ")));
        // The closing line is written after a failure too. Trimming drops the final line end,
        // which would otherwise give an empty last element.
        QVERIFY(log.trimmed().split(QStringLiteral("\r\n")).last().startsWith(QLatin1String("*** Finalizo la actualizacion: ")));
        if (caso == "colocar") {
            // Both files had already been replaced when zz failed, so the log must name them as
            // restored.
            QVERIFY2(log.contains(QStringLiteral("Restaurado tesdra")), qPrintable(log));
            QVERIFY(log.contains(QStringLiteral("Restaurado renup")));
        }
        // The window is ready for another try.
        QVERIFY(ventana->xbtIniciar->isEnabled());
    }

    void ejecutableVacio()
    {
        // An empty [EXE] Main applies the update and starts nothing.
        const auto e = escenario();
        const QDir p(e->programa.path());
        servir(e->servidor + "reneva.ini", ListaDeActualizacion("tesdra=paquete.zip\r\n", ""));
        auto ventana = std::make_unique<TfrmMainUpdate>(e->programa.path());
        QSignalSpy terminado(ventana.get(), &TfrmMainUpdate::terminado);
        QTest::mouseClick(ventana->xbtIniciar, Qt::LeftButton);
        QCOMPARE(ventana->Msg(), QStringLiteral("Actualización terminada"));
        QCOMPARE(LeerArchivo(p.filePath("tesdra")), QByteArray("tesdra nuevo"));
        const QStringList log = QString::fromUtf8(LeerArchivo(p.filePath("reneva.log"))).split(QStringLiteral("\r\n"));
        // Compares whole lines, so it finds "Abriendo " with no name after it and would not match
        // "Abriendo marcador".
        const qsizetype abriendo = log.indexOf(QStringLiteral("Abriendo "));
        QVERIFY2(abriendo > 0, qPrintable(log.join(u'|')));
        QCOMPARE(log.at(abriendo + 1), QStringLiteral("Cerrando reneva"));
        QTRY_COMPARE(terminado.size(), 1);
        // The archive still brings marcador; the missing file shows that it was put in place but
        // not run.
        QVERIFY(!QFile::exists(p.filePath("marca.txt")));
    }

    void existeActualizacion_data()
    {
        QTest::addColumn<QByteArray>("enLista");
        QTest::addColumn<QByteArray>("local"); // empty: no version.dat
        QTest::addColumn<bool>("existe");
        QTest::newRow("más nueva") << QByteArray("3.0.0.30") << QByteArray("3.0.0.29") << true;
        QTest::newRow("igual") << QByteArray("3.0.0.29") << QByteArray("3.0.0.29") << false;
        QTest::newRow("sin dígitos iguales") << QByteArray("3.0.1.0") << QByteArray("3.0.0.23") << false;
        // A version with letters counts as no update, even against a local version as low as 1.
        QTest::newRow("con letras") << QByteArray("3.0.a") << QByteArray("1") << false;
        QTest::newRow("vacía") << QByteArray() << QByteArray("1") << false;
        QTest::newRow("sin version.dat") << QByteArray("0.0.0.1") << QByteArray() << true;
    }
    void existeActualizacion()
    {
        QFETCH(QByteArray, enLista);
        QFETCH(QByteArray, local);
        QFETCH(bool, existe);
        const auto e = escenario();
        const QDir p(e->programa.path());
        // The [Update] section alone is enough to ask for the version.
        servir(e->servidor + "reneva.ini", "[Update]\r\nVersion=" + enLista + "\r\n");
        if (local.isEmpty())
            QFile::remove(p.filePath("version.dat"));
        else
            Fixtures::writeFile(p.filePath("version.dat"), local + "\r\n");
        TDravikUpdater u(p.path());
        QCOMPARE(u.ExisteActualizacion(), existe);
        // The version text is kept as the list has it, even when it is empty or not a number.
        QCOMPARE(u.VersionINI(), QString::fromLatin1(enLista));

        // A list whose signature fails is not put in place.
        const QByteArray instalada = LeerArchivo(p.filePath("reneva.ini"));
        // Written without signing, so the .sig file still belongs to the former list. Version 9
        // would count as newer if the signature were not checked first.
        Fixtures::writeFile(QDir(m_peer->root()).filePath(e->servidor + "reneva.ini"), "[Update]\r\nVersion=9\r\n");
        QVERIFY_THROWS_EXCEPTION(std::exception, u.ExisteActualizacion());
        QCOMPARE(LeerArchivo(p.filePath("reneva.ini")), instalada);
    }

    void cerrarDuranteLaCorrida()
    {
        // The close box during a download: the run stops, takes itself back, and the window closes.
        const auto e = escenario();
        const QDir p(e->programa.path());
        Fixtures::writeFile(p.filePath("renup.dat"), m_peer->httpUrl("/stall?f=").toUtf8());
        const QMap<QString, QByteArray> antes = SumasDeCarpeta(p.path());
        TfrmMainUpdate ventana(e->programa.path());
        // Much longer than the ten seconds allowed below, so an early end can come only from the
        // close request and not from the time-out.
        ventana.setEsperaMaxima(60);
        ventana.show();
        // Fires inside the click below, while the run is handling events. close() must return
        // false: the window refuses to close at once, stops the run and closes itself afterwards.
        QTimer::singleShot(300, &ventana, [&] { QVERIFY(!ventana.close()); });
        QElapsedTimer reloj;
        reloj.start();
        QTest::mouseClick(ventana.xbtIniciar, Qt::LeftButton);
        QVERIFY(reloj.elapsed() < 10000); // long before the stall time-out
        QVERIFY2(ventana.Msg().startsWith(QLatin1String("Error: ")), qPrintable(ventana.Msg()));
        // Waited for, because the window goes away after the run has unwound.
        QTRY_VERIFY(!ventana.isVisible());
        QCOMPARE(SumasDeCarpeta(p.path(), {"reneva.log"}), antes);
    }

    void dobleClicMuestraElError()
    {
        const auto e = escenario();
        QCoreApplication::setApplicationName(QStringLiteral("reneva"));
        // The message box takes its caption from the display name, not from the application name
        // set above.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("ORLIMO Software Update"));
        TfrmMainUpdate ventana(e->programa.path());
        ventana.setMsg(QStringLiteral("Error: algo"));
        // Has to exist before the double click, since it records the boxes shown from then on and
        // keeps them from waiting for a user.
        MessageCapture cajas;
        QTest::mouseDClick(ventana.lblMsg, Qt::LeftButton);
        QCOMPARE(cajas.count(), 1);
        QCOMPARE(cajas.last().text, QStringLiteral("Error: algo"));
        QCOMPARE(cajas.last().caption, QStringLiteral("ORLIMO Software Update"));
        QCOMPARE(cajas.last().icon, QMessageBox::Critical);
    }

    void entregaARenup()
    {
        // Without a terminal window renup runs detached, its text kept in renup.log.
        const auto e = escenario();
        const QDir p(e->programa.path());
        Fixtures::writeFile(p.filePath("renup"), "#!/bin/sh\necho texto de renup\n");
        // A file just written has no execute permission, and without it the script could not be
        // started.
        QFile::setPermissions(p.filePath("renup"), QFile::permissions(p.filePath("renup")) | QFile::ExeOwner);
        TfrmMainUpdate ventana(e->programa.path());
        QSignalSpy terminado(&ventana, &TfrmMainUpdate::terminado);
        QTest::mouseClick(ventana.xbtRenup, Qt::LeftButton);
        QTRY_COMPARE(terminado.size(), 1);
        // The script runs in a process of its own and may write its text after the window has
        // finished, so the contents are waited for.
        QTRY_COMPARE(LeerArchivo(p.filePath("renup.log")), QByteArray("texto de renup\n"));
    }

    void borrarRespaldos()
    {
        const auto e = escenario();
        const QDir p(e->programa.path());
        Fixtures::writeFile(p.filePath("a.exe.101010-01012026.bak"), "viejo");
        // Ends in .bak like a backup but is hidden; the button must leave it alone, as it must the
        // program itself.
        Fixtures::writeFile(p.filePath(".oculto.bak"), "oculto");
        TfrmMainUpdate ventana(e->programa.path());
        QTest::mouseClick(ventana.xbtBorrar, Qt::LeftButton);
        QCOMPARE(ventana.Msg(), QStringLiteral("Borrado terminado."));
        QVERIFY(!QFile::exists(p.filePath("a.exe.101010-01012026.bak")));
        QVERIFY(!QFile::exists(p.filePath("paquete.zip")));
        QVERIFY(QFile::exists(p.filePath(".oculto.bak")));
        QVERIFY(QFile::exists(p.filePath("tesdra")));
    }

    void progresoDeDescarga()
    {
        const auto e = escenario();
        TfrmMainUpdate ventana(e->programa.path());
        // Through a real transfer of a large body of known size, the texts follow its bytes.
        // Two entries of one archive: one download, and the counts say so.
        servir(e->servidor + "reneva.ini", ListaDeActualizacion("tesdra=grande.zip\r\nmarcador=grande.zip\r\n"));
        servirZip(e->servidor + "grande.zip", {{"tesdra", QByteArray(3 << 20, 'a'), 0755}, {"marcador", "#!/bin/sh\n", 0755}});
        QStringList textos;
        QTimer vigia;
        // Reads the label about once per millisecond while the click below is running. This works
        // because the run keeps handling events, and it is the one way to see texts that the next
        // step overwrites.
        connect(&vigia, &QTimer::timeout, this, [&] { textos << ventana.lblDescarga->text(); });
        vigia.start(1);
        ventana.setEsperaMaxima(20);
        QTest::mouseClick(ventana.xbtIniciar, Qt::LeftButton);
        QVERIFY2(!ventana.Msg().startsWith(QLatin1String("Error")), qPrintable(ventana.Msg()));
        // Two entries share grande.zip, so the count is of archives: "(1 de 1)" and not "(1 de
        // 2)".
        QVERIFY2(std::any_of(textos.begin(), textos.end(), [](const QString &t) { return t.startsWith(QLatin1String("Descargando (1 de 1) ")) && t.endsWith(QLatin1String(" KB.")); }),
                 qPrintable(textos.join(u'|')));
        // The list and renup are no archive of the list: no count, and never "(1 de 0)".
        for (const QString &t : std::as_const(textos)) {
            QVERIFY2(!t.startsWith(QLatin1String("Descargando (")) || t.startsWith(QLatin1String("Descargando (1 de 1) ")), qPrintable(t));
        }
        // Looks for the form without a count, such as "Descargando 12.5 KB de 3,072 KB.", which
        // downloads outside the list's archives must show.
        QVERIFY2(std::any_of(textos.begin(), textos.end(), [](const QString &t) { return QRegularExpression(QStringLiteral("^Descargando [0-9.,]+ KB de [0-9,]+ KB\\.$")).match(t).hasMatch(); }),
                 qPrintable(textos.join(u'|')));
        // The last text stays after the run. Extraction counts entries, so the same archive that
        // was "1 de 1" when downloaded ends here as "2 de 2".
        QCOMPARE(ventana.lblDescarga->text(), QStringLiteral("Extrayendo marcador (2 de 2)..."));
    }
};

QTEST_MAIN(TstReneva)
#include "tst_reneva.moc"
