#include "TempHome.h"

#include "instance/SingleInstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Two real starts of the sender: the second one hands over and ends at once.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    static QString velsend() { return qEnvironmentVariable("VELORA_BIN_DIR") + QStringLiteral("/Velsend"); }

private slots:
    void secondStartActivatesTheFirstAndExits()
    {
        TempHome home;
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QProcess first;
        first.start(velsend(), {});
        QVERIFY(first.waitForStarted());
        SingleInstance probe(QStringLiteral("Velsend"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(probe.socketPath()), 10000);

        QProcess second;
        second.start(velsend(), {});
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // The running instance answers an activation request, so a third claimant is turned away.
        QVERIFY(!probe.claim());

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        // With the first gone, the name is free again.
        SingleInstance again(QStringLiteral("Velsend"));
        QVERIFY(again.claim());
    }

    // A start that can neither take the lock nor reach a running instance says why and fails.
    void unusableRuntimeFolderFails()
    {
        TempHome home;
        QTemporaryDir runtime;
        const QString notAFolder = runtime.filePath(QStringLiteral("archivo"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QProcess start;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), notAFolder);
        environment.insert(QStringLiteral("TMPDIR"), notAFolder);
        start.setProcessEnvironment(environment);
        start.start(velsend(), {});
        QVERIFY(start.waitForFinished(20000));
        QCOMPARE(start.exitStatus(), QProcess::NormalExit);
        QCOMPARE(start.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(start.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("Velora Mailing Sender no puede iniciar: ")), qPrintable(said));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
