#include "fMainUpdate.h"
#include "uIntercambio.h"

#include "FirmaPrueba.h"
#include "Instalacion.h"
#include "Servidores.h"
#include "Fixtures.h"
#include "HttpPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

// The file swap of both updaters, interrupted: an update run in a process of its own
// (tests/updater/programas/actualizar_cortado) is ended right after each record of its journal,
// or sent a termination signal there, or killed with SIGKILL at random; then the next start
// (with the servers unreachable) must leave the program folder byte for byte the complete old
// set or the complete new set, and say which. The HTTPS peer and the code-signing certificate
// are the real ones of the other updater tests.
class TstIntercambio : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpPeer> m_peer;
    std::unique_ptr<FirmaPrueba> m_firma;
    int m_caso = 0;

    enum class Tipo { Reneva, RenevaFalla, Renup, Grande };

    struct Escenario
    {
        Tipo tipo = Tipo::Reneva;
        QString caso; // the server's folders of this update
        QTemporaryDir programa;
        QString fijo; // the fixed host's address
        QString programaPrueba() const { return tipo == Tipo::Renup ? QStringLiteral("renup") : QStringLiteral("reneva"); }
    };

    // The bytes of every file of the folder; backups named by their stamp compare equal, and
    // the two files the test itself writes (the address and the log) are left out.
    static QMap<QString, QByteArray> conjunto(const QString &carpeta, bool sinPreparacion = false)
    {
        static const QRegularExpression sello(QStringLiteral("\\.\\d{6}-\\d{8}\\.bak"));
        QMap<QString, QByteArray> resultado;
        const QMap<QString, QByteArray> sumas = SumasDeCarpeta(carpeta, {"reneva.log", "renup.dat"});
        for (auto it = sumas.cbegin(); it != sumas.cend(); ++it) {
            if (sinPreparacion && it.key().startsWith(QLatin1String(".actualizacion-")))
                continue;
            resultado.insert(QString(it.key()).replace(sello, QStringLiteral(".SELLO.bak")), it.value());
        }
        return resultado;
    }

    void servirZip(const QString &relativo, const QList<EntradaZip> &entradas)
    {
        QVERIFY(!ServirZipFirmado(*m_peer, *m_firma, relativo, entradas).isEmpty());
    }

    // An installation to update; the server's files are made once and `otro`'s are served
    // again, so that every run of a test brings the same bytes.
    std::unique_ptr<Escenario> escenario(Tipo tipo, const Escenario *otro = nullptr)
    {
        auto e = std::make_unique<Escenario>();
        e->tipo = tipo;
        const bool servir = otro == nullptr;
        const QString caso = servir ? QStringLiteral("i%1").arg(++m_caso) : otro->caso;
        e->caso = caso;
        e->fijo = m_peer->httpsUrl(QStringLiteral("/") + caso + QStringLiteral("-fijo"));
        const QDir p(e->programa.path());
        QFile::copy(m_firma->archivoConfianza(), p.filePath("firmantes.pem"));

        if (tipo == Tipo::Renup) {
            if (servir)
                servirZip(caso + "-fijo/updates/renevaEXE.zip", {{"reneva", "#!/bin/sh\nexit 0\n", 0755}});
            CopiarPrograma(QStringLiteral(RENUP_BIN), p.filePath("renup"));
            Fixtures::writeFile(p.filePath("reneva"), "reneva viejo");
            return e;
        }

        QByteArray bin = "tesdra=paquete.zip\r\ndatos/config.txt=paquete.zip\r\n";
        QList<EntradaZip> paquete = PaqueteNuevo("#!/bin/sh\nexit 0\n");
        if (tipo == Tipo::RenevaFalla) {
            // The last file cannot be put in place: the swap takes itself back.
            paquete << EntradaZip{"zz/bloqueo.txt", "x"};
            Fixtures::writeFile(p.filePath("zz"), "un archivo donde el paquete quiere una carpeta");
        } else if (tipo == Tipo::Grande) {
            bin.clear();
            for (int i = 1; i <= 20; ++i) {
                const QString nombre = QStringLiteral("big/f%1.bin").arg(i, 2, 10, QLatin1Char('0'));
                bin += nombre.toUtf8() + "=paquete.zip\r\n";
                QByteArray datos(256 * 1024, Qt::Uninitialized);
                QRandomGenerator(i).fillRange(reinterpret_cast<quint32 *>(datos.data()), datos.size() / 4);
                paquete << EntradaZip{nombre, datos};
                Fixtures::writeFile(p.filePath(nombre), "viejo " + nombre.toUtf8());
            }
        }
        if (servir) {
            servirZip(caso + "-fijo/updates/renup.zip", {{"renup", "renup nuevo", 0755}});
            m_firma->firmar(m_peer->addFile(caso + "/reneva.ini", ListaDeActualizacion(bin)));
            servirZip(caso + "/paquete.zip", paquete);
        }

        Fixtures::writeFile(p.filePath("renup.dat"), m_peer->httpsUrl("/" + caso + "/").toUtf8());
        Fixtures::writeFile(p.filePath("reneva.ini"), "[Update]\r\nVersion=3.0.0.29\r\n[Bin]\r\ntesdra=paquete.zip\r\n[EXE]\r\nMain=tesdra\r\n");
        EscribirInstalacionVieja(p.path());
        return e;
    }

    QProcessEnvironment entorno(const QString &fijo) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DRAVIK_SERVIDOR_ACTUALIZACIONES"), fijo);
        return env;
    }

    // The update in its own process, with the given action on its journal.
    CorridaConsola correr(const Escenario &e, const QString &accion) const
    {
        return CorrerConsola(QStringLiteral(ACTUALIZAR_CORTADO), {e.programaPrueba(), e.programa.path(), accion}, entorno(e.fijo));
    }

    static QString sinServidor()
    {
        return QStringLiteral("https://127.0.0.1:%1/").arg(Fixtures::closedPort());
    }

    // The next start with every server unreachable: what it said about the folder.
    QString arrancar(const Escenario &e)
    {
        const QDir p(e.programa.path());
        if (e.tipo == Tipo::Renup) {
            const QString salida = CorrerConsola(p.filePath("renup"), {}, entorno(sinServidor())).salida;
            if (!salida.contains(QStringLiteral("No se pudo conectar")))
                qWarning("%s", qPrintable(salida));
            return salida;
        }
        Fixtures::writeFile(p.filePath("renup.dat"), sinServidor().toUtf8());
        qputenv("DRAVIK_SERVIDOR_ACTUALIZACIONES", sinServidor().toUtf8());
        QFile::remove(p.filePath("reneva.log"));
        TfrmMainUpdate ventana(e.programa.path());
        const QString log = QString::fromUtf8(LeerArchivo(p.filePath("reneva.log")));
        // A run now fails at its first download and changes nothing.
        const QMap<QString, QByteArray> recuperado = conjunto(e.programa.path());
        QTest::mouseClick(ventana.xbtIniciar, Qt::LeftButton);
        if (!ventana.Msg().contains(QStringLiteral("No se pudo conectar")) || conjunto(e.programa.path()) != recuperado)
            return QStringLiteral("la corrida sin servidor cambió la carpeta: ") + ventana.Msg();
        return log;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(PrepararServidores(m_firma, m_peer, error), qPrintable(error));
    }

    void cortadoEnCadaRegistro_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("terminaNueva"); // an uninterrupted run leaves the new set
        QTest::newRow("reneva") << int(Tipo::Reneva) << true;
        QTest::newRow("reneva, que se deshace") << int(Tipo::RenevaFalla) << false;
        QTest::newRow("renup") << int(Tipo::Renup) << true;
    }
    void cortadoEnCadaRegistro()
    {
        QFETCH(int, tipo);
        QFETCH(bool, terminaNueva);

        // The sets before and after an uninterrupted run, and how many records it writes.
        const auto entera = escenario(Tipo(tipo));
        const QMap<QString, QByteArray> vieja = conjunto(entera->programa.path());
        const CorridaConsola completa = correr(*entera, QStringLiteral("contar"));
        const QRegularExpressionMatch cuenta = QRegularExpression(QStringLiteral("registros (\\d+)")).match(completa.salida);
        QVERIFY2(cuenta.hasMatch(), qPrintable(completa.salida));
        const int registros = cuenta.captured(1).toInt();
        QVERIFY2(registros >= 4, qPrintable(completa.salida));
        const QMap<QString, QByteArray> nueva = conjunto(entera->programa.path());
        QCOMPARE(nueva == vieja, !terminaNueva);

        for (int n = 1; n <= registros; ++n) {
            const auto e = escenario(Tipo(tipo), entera.get());
            QCOMPARE(conjunto(e->programa.path()), vieja);
            const CorridaConsola cortada = correr(*e, QStringLiteral("matar:%1").arg(n));
            QVERIFY2(cortada.matado, qPrintable(QStringLiteral("registro %1: %2").arg(n).arg(cortada.salida)));

            const QString dicho = arrancar(*e);
            const QMap<QString, QByteArray> queda = conjunto(e->programa.path());
            const bool esVieja = queda == vieja;
            const bool esNueva = !esVieja && queda == nueva;
            QVERIFY2(esNueva || esVieja, qPrintable(QStringLiteral("registro %1: ni el conjunto viejo ni el nuevo\n%2")
                                                              .arg(n).arg(QStringList(queda.keys()).join(u'\n'))));
            if (n < registros) {
                // The journal was there: the start says which set it left.
                const QString esperado = esNueva ? QStringLiteral("tiene la versión nueva completa") : QStringLiteral("tiene la versión anterior completa");
                QVERIFY2(dicho.contains(esperado), qPrintable(QStringLiteral("registro %1: %2").arg(n).arg(dicho)));
            } else {
                QVERIFY(queda == nueva); // the journal was gone: the run had ended
            }
        }
    }

    void senalesRetenidas_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("senal");
        QTest::addColumn<int>("registro"); // 0: the last but one
        QTest::newRow("SIGTERM en reneva") << int(Tipo::Reneva) << "SIGTERM" << 3;
        QTest::newRow("SIGINT en reneva") << int(Tipo::Reneva) << "SIGINT" << 1;
        QTest::newRow("SIGHUP en reneva") << int(Tipo::Reneva) << "SIGHUP" << 8;
        QTest::newRow("SIGTERM al deshacer") << int(Tipo::RenevaFalla) << "SIGTERM" << 0;
        QTest::newRow("SIGTERM en renup") << int(Tipo::Renup) << "SIGTERM" << 2;
    }
    void senalesRetenidas()
    {
        QFETCH(int, tipo);
        QFETCH(QString, senal);
        QFETCH(int, registro);
        const auto entera = escenario(Tipo(tipo));
        const CorridaConsola completa = correr(*entera, QStringLiteral("contar"));
        const int registros = QRegularExpression(QStringLiteral("registros (\\d+)")).match(completa.salida).captured(1).toInt();
        const QMap<QString, QByteArray> esperada = conjunto(entera->programa.path());
        if (registro == 0)
            registro = registros - 1;

        // The signal arrives in the middle of the swap: the swap ends, then the run stops.
        const auto e = escenario(Tipo(tipo), entera.get());
        const CorridaConsola c = correr(*e, QStringLiteral("senal:%1:%2").arg(senal).arg(registro));
        QVERIFY2(!c.matado, qPrintable(c.salida));
        QCOMPARE(conjunto(e->programa.path()), esperada);
        QVERIFY(!QFile::exists(QDir(e->programa.path()).filePath(TIntercambio::NombreDiario())));
        const QString dicho = e->tipo == Tipo::Renup ? c.salida : QString::fromUtf8(LeerArchivo(QDir(e->programa.path()).filePath("reneva.log")));
        QVERIFY2(dicho.contains(QStringLiteral("Se recibió la señal %1").arg(senal)), qPrintable(dicho));
        // Nothing is started after a stop.
        QVERIFY2(!dicho.contains(QStringLiteral("Abriendo")), qPrintable(dicho));
        QVERIFY(!dicho.contains(QStringLiteral("Presione Enter")));
    }

    void diarioQueSaleDeLaCarpeta()
    {
        // A journal is a file of the folder like any other: one that names paths outside the
        // folder is left alone, and so is everything it names.
        QTemporaryDir base;
        const QDir b(base.path());
        QVERIFY(b.mkpath("programa") && b.mkpath("victima"));
        Fixtures::writeFile(b.filePath("victima/dato.txt"), "no se toca");
        Fixtures::writeFile(b.filePath("programa/tesdra"), "tesdra");
        Fixtures::writeFile(b.filePath("programa/" + TIntercambio::NombreDiario()),
                            "diario-actualizacion 1\npreparacion ../victima\nmover tesdra ../victima/tesdra\nfin\n");
        const TIntercambio intercambio(b.filePath("programa"));
        QCOMPARE(intercambio.Recuperado().resultado, TIntercambio::Recuperacion::Resultado::Incompleta);
        QVERIFY(intercambio.Recuperado().lineas.join(u' ').contains(QStringLiteral("fuera de la carpeta del programa")));
        QCOMPARE(LeerArchivo(b.filePath("victima/dato.txt")), QByteArray("no se toca"));
        QCOMPARE(LeerArchivo(b.filePath("programa/tesdra")), QByteArray("tesdra"));
        QVERIFY(QFile::exists(b.filePath("programa/" + TIntercambio::NombreDiario())));
    }

    void matarAlAzar()
    {
        // A larger update (20 files of 256 KB), killed with SIGKILL at random points: half of
        // the time anywhere in the run, half of the time inside the swap.
        const auto entera = escenario(Tipo::Grande);
        const QMap<QString, QByteArray> vieja = conjunto(entera->programa.path(), true);
        QElapsedTimer reloj;
        reloj.start();
        const CorridaConsola completa = correr(*entera, QStringLiteral("eco"));
        const qint64 duracion = reloj.elapsed();
        QVERIFY2(completa.salida.contains(QStringLiteral("Actualización terminada")), qPrintable(completa.salida));
        const QMap<QString, QByteArray> nueva = conjunto(entera->programa.path(), true);
        QVERIFY(nueva != vieja);

        const quint32 semilla = QRandomGenerator::global()->generate();
        qInfo("semilla %u", semilla);
        QRandomGenerator azar(semilla);
        int viejas = 0;
        int nuevas = 0;
        for (int vuelta = 0; vuelta < 8; ++vuelta) {
            const auto e = escenario(Tipo::Grande, entera.get());
            QProcess proceso;
            proceso.setProcessEnvironment(entorno(e->fijo));
            proceso.start(QStringLiteral(ACTUALIZAR_CORTADO), {QStringLiteral("reneva"), e->programa.path(), QStringLiteral("eco")});
            QVERIFY(proceso.waitForStarted());
            if (vuelta % 2 == 0) {
                QThread::msleep(azar.bounded(qMax<qint64>(duracion, 1)));
            } else {
                proceso.waitForReadyRead(60000); // the journal is written
                QThread::msleep(azar.bounded(20));
            }
            ::kill(proceso.processId(), SIGKILL);
            proceso.waitForFinished(10000);

            const QString dicho = arrancar(*e);
            QVERIFY2(!dicho.startsWith(QLatin1String("la corrida sin servidor")), qPrintable(dicho));
            const QMap<QString, QByteArray> queda = conjunto(e->programa.path(), true);
            QVERIFY2(queda == vieja || queda == nueva, qPrintable(QStringLiteral("vuelta %1 (semilla %2): ni el conjunto viejo ni el nuevo; %3")
                                                                   .arg(vuelta).arg(semilla).arg(dicho)));
            QVERIFY(!QFile::exists(QDir(e->programa.path()).filePath(TIntercambio::NombreDiario())));
            ++(queda == nueva ? nuevas : viejas);
        }
        qInfo("viejas %d, nuevas %d", viejas, nuevas);
    }
};

QTEST_MAIN(TstIntercambio)
#include "tst_intercambio.moc"
