/*
 * Checks TerminarProceso against real child processes: which of them a name or a full path
 * selects, what the call returns, and whether the selected ones really end. The processes are
 * copies of one sleeping program, kept in a temporary folder that lives as long as the test
 * object. Each case picks its own executable names, so a call aimed at one case's process does not
 * hit another's.
 */
#include "uFuncionesXE.h"

#include "FirmaPrueba.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Ending processes by executable name: copies of a sleeping program under chosen names.
class TstTerminarProceso : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // An existing copy is reused, so two instances can be started from the same file without
    // writing over a program that is already running.
    QString copia(const QString &nombre)
    {
        const QString ruta = m_dir.filePath(nombre);
        if (!QFile::exists(ruta))
            CopiarPrograma(QStringLiteral(DORMILON), ruta);
        return ruta;
    }

    // A check on a running process takes the full 300 ms, while one that is ending is noticed as
    // soon as it exits.
    static bool vivo(QProcess &p) { return !p.waitForFinished(300); }

private slots:
    void dosInstanciasTerminadas()
    {
        QProcess a, b;
        a.start(copia(QStringLiteral("dormilon-velora")), {});
        b.start(copia(QStringLiteral("dormilon-velora")), {});
        QVERIFY(a.waitForStarted() && b.waitForStarted());
        // A single call has to end both instances, not just the first one found.
        QVERIFY(TerminarProceso(QStringLiteral("dormilon-velora")));
        QVERIFY(a.waitForFinished(5000));
        QVERIFY(b.waitForFinished(5000));
        QCOMPARE(a.exitStatus(), QProcess::CrashExit); // ended by the signal
    }

    // The rows pin down the comparison: ASCII letters match whatever their case, other letters
    // must be identical. "DORMILóN-IGUAL" finds "dormilón-igual" because its ó is unchanged, but
    // "DORMILÓN-ACENTO" misses "dormilón-acento" because Ó and ó differ.
    void reglaDeMayusculas_data()
    {
        QTest::addColumn<QString>("ejecutable");
        QTest::addColumn<QString>("argumento");
        QTest::addColumn<bool>("termina");
        QTest::newRow("argumento en mayúsculas") << "dormilon-caso" << "DORMILON-CASO" << true;
        QTest::newRow("ejecutable en mayúsculas") << "DORMILON-MAYUS" << "dormilon-mayus" << true;
        QTest::newRow("ruta completa") << "dormilon-ruta" << "RUTA" << false;
        QTest::newRow("letra no ASCII distinta") << "dormilón-acento" << "DORMILÓN-ACENTO" << false;
        QTest::newRow("letra no ASCII igual") << "dormilón-igual" << "DORMILóN-IGUAL" << true;
        QTest::newRow("sin coincidencia") << "dormilon-nadie" << "dormilon-otro" << false;
    }
    void reglaDeMayusculas()
    {
        QFETCH(QString, ejecutable);
        QFETCH(QString, argumento);
        QFETCH(bool, termina);
        const QString ruta = copia(ejecutable);
        // The real path is known at run time only, so the row holds a marker. A path ending in
        // "dormilon-ruta" becomes one ending in "DORMILON-RUTAX", which differs by a letter even
        // when case is ignored.
        if (argumento == QLatin1String("RUTA"))
            argumento = ruta.toUpper() + u'X'; // a full path that is not this one
        QProcess p;
        p.start(ruta, {});
        QVERIFY(p.waitForStarted());
        QCOMPARE(TerminarProceso(argumento), termina);
        QCOMPARE(!vivo(p), termina);
        // A process the argument should have missed is still running here, so this also cleans up
        // after the row.
        if (!termina) {
            // The whole path is accepted too.
            QVERIFY(TerminarProceso(ruta));
            QVERIFY(p.waitForFinished(5000));
        }
    }

    void nadaCoincide()
    {
        QVERIFY(!TerminarProceso(QStringLiteral("no-existe-ningun-proceso-asi")));
    }

    void otrosUsuariosIntactos()
    {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        // Starting a process under another user id takes root rights, so an ordinary run skips
        // this case.
        if (getuid() != 0 || setpriv.isEmpty())
            QSKIP("needs root and setpriv to start a process of another user");
        const QString ruta = copia(QStringLiteral("dormilon-ajeno"));
        // QTemporaryDir creates its folder for the owner alone; without these rights user 65534
        // could not reach the copy inside it.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                | QFileDevice::ExeGroup | QFileDevice::ExeOther | QFileDevice::ReadOther);
        QProcess ajeno;
        // setpriv replaces itself with the given program, so the process that QProcess follows is
        // the sleeper itself.
        ajeno.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", ruta});
        QVERIFY(ajeno.waitForStarted());
        QTest::qWait(300);
        QVERIFY2(vivo(ajeno), "the other user's process did not start");
        // The test runs as root here, which may normally signal any process. The false result
        // therefore has to come from leaving other users' processes out, not from a refused
        // signal.
        QVERIFY(!TerminarProceso(QStringLiteral("dormilon-ajeno")));
        QVERIFY(vivo(ajeno));
        ajeno.kill();
        ajeno.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TstTerminarProceso)
#include "tst_terminarproceso.moc"
