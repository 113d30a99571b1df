#include "uCierre.h"

#include "FirmaPrueba.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Closing the product program: its window asked to close under a real X server (Xvfb), and
// its process ended when the window stays or when there is no display.
class TstCierre : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_xvfb;
    QByteArray m_display;

    // The stand-in product program, under the product's name.
    QString producto()
    {
        const QString ruta = m_dir.filePath(QStringLiteral("tesdra"));
        // Copied on the first call; later tests start the same copy.
        if (!QFile::exists(ruta))
            CopiarPrograma(QStringLiteral(VENTANA_PRODUCTO), ruta);
        return ruta;
    }

    void iniciar(QProcess &p, const QString &marca, bool ignorar)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        p.setProcessEnvironment(env);
        p.start(producto(), ignorar ? QStringList{marca, QStringLiteral("ignorar")} : QStringList{marca});
        QVERIFY(p.waitForStarted());
        QTest::qWait(1500); // the window maps
        QVERIFY(p.state() == QProcess::Running);
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed");
        // With -displayfd 1 the server picks a free display number and writes it to its standard
        // output, so other X servers do not get in the way.
        m_xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"});
        QVERIFY(m_xvfb.waitForStarted());
        QVERIFY(m_xvfb.waitForReadyRead(20000));
        // A line "99\n" becomes ":99".
        m_display = ':' + m_xvfb.readLine().trimmed();
        qputenv("DISPLAY", m_display);
    }

    void cleanupTestCase()
    {
        qunsetenv("DISPLAY");
        m_xvfb.terminate();
        m_xvfb.waitForFinished();
    }

    void ventanaCerradaPorPeticion()
    {
        const QString marca = m_dir.filePath(QStringLiteral("cerrada"));
        QProcess p;
        iniciar(p, marca, false);
        // An empty string means that nothing went wrong.
        QCOMPARE(CerrarSoftware(3000), QString());
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit); // it closed itself
        QVERIFY(QFile::exists(marca));
    }

    void ventanaQueNoCierraTerminada()
    {
        const QString marca = m_dir.filePath(QStringLiteral("terca"));
        QProcess p;
        iniciar(p, marca, true);
        QCOMPARE(CerrarSoftware(1000), QString());
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit); // ended by the signal
        // The marker is missing because the program was killed before it could close by itself.
        QVERIFY(!QFile::exists(marca));
    }

    void sinPantallaSeTerminaElProceso()
    {
        QProcess p;
        iniciar(p, m_dir.filePath(QStringLiteral("sin-pantalla")), false);
        // This changes the test process alone; the program started above has its own copy of the
        // environment and keeps its window.
        qunsetenv("DISPLAY");
        QCOMPARE(CerrarSoftware(1000), QString());
        qputenv("DISPLAY", m_display);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    }

    void sinProgramaNoPasaNada()
    {
        QCOMPARE(CerrarSoftware(500), QString());
    }
};

QTEST_MAIN(TstCierre)
#include "tst_cierre.moc"
