/*
 * Exercises TdmWexo against a temporary home folder, with a daily mail counter kept in an INI
 * file, options read from the main database, and notices shown to the user. Tests of the counter
 * replace the module's clock and check the file itself, since another program may write to it too.
 * The database tests change the options through a second connection and watch when the module
 * notices. Most of them create the data folder first, because the module does not create it when
 * it writes the counter.
 */
#include "Fixtures.h"
#include "MessageCapture.h"
#include "TempHome.h"

#include "dWexo.h"
#include "uAvisos.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

class TestWexo : public QObject
{
    Q_OBJECT

private:
    // Must format the day as the module does, or the tests would read and write other entries than
    // it. The text depends on the locale of the machine, so no expected key is written out by
    // hand.
    static QString key(const QDate &day) { return QLocale().toString(day, QLocale::ShortFormat); }

private slots:
    void dailyCounterAcrossTwoDays()
    {
        TempHome home;
        MessageCapture boxes;
        QDir().mkpath(home.dataFolder());
        TdmWexo dm;
        QDateTime now(QDate(2026, 12, 15), QTime(23, 59, 58));
        // Captures by reference: assigning to "now" later moves the module's clock without setting
        // it again.
        dm.setReloj([&now] { return now; });

        QCOMPARE(dm.CorreosDeHoy(), 0);
        // Asking for the count must not create the file; only an increase does.
        QVERIFY(!QFile::exists(dm.ArchivoCorreos()));
        dm.AumentarCorreoDia();
        dm.AumentarCorreoDia();
        QCOMPARE(dm.CorreosDeHoy(), 2);

        // Another writer (a second program) moves the count on; the next write continues from it.
        IniFile other(dm.ArchivoCorreos());
        // The module has counted to 2 by now. Going on to 11 instead of 3 shows that it reads the
        // file again before adding.
        other.writeInteger(QStringLiteral("Correos por dia"), key(now.date()), 10);
        dm.AumentarCorreoDia();
        QCOMPARE(dm.CorreosDeHoy(), 11);

        // 23:59:58 plus 3 seconds is 00:00:01 on the 16th, a day with no entry yet, so the count
        // starts from 0.
        now = now.addSecs(3); // past midnight
        QCOMPARE(dm.CorreosDeHoy(), 0);
        dm.AumentarCorreoDia();
        QCOMPARE(dm.CorreosDeHoy(), 1);

        QFile file(dm.ArchivoCorreos());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The finished day stays in the file, above the new one, and lines end in CR LF.
        QCOMPARE(text, QStringLiteral("[Correos por dia]\r\n%1=11\r\n%2=1\r\n")
                           .arg(key(QDate(2026, 12, 15)), key(QDate(2026, 12, 16))));
    }

    // The clock turns midnight between two readings: the count read is the count written.
    void counterAtMidnightStaysOnOneDay()
    {
        TempHome home;
        MessageCapture boxes;
        QDir().mkpath(home.dataFolder());
        TdmWexo dm;
        const QDate today(2026, 12, 15);
        IniFile(dm.ArchivoCorreos()).writeInteger(QStringLiteral("Correos por dia"), key(today), 5);
        int readings = 0;
        // The first reading gives the last millisecond of the 15th, later ones the 16th. A module
        // that asked twice could read 5 under one day and write 6 under the next.
        dm.setReloj([&readings, today] {
            return readings++ == 0 ? QDateTime(today, QTime(23, 59, 59, 999)) : QDateTime(today.addDays(1), QTime(0, 0));
        });
        dm.AumentarCorreoDia();

        const IniFile ini(dm.ArchivoCorreos());
        QCOMPARE(ini.readInteger(QStringLiteral("Correos por dia"), key(today)), 6);
        // The default of -1 tells a missing entry from a stored 0: the new day must have none.
        QCOMPARE(ini.readInteger(QStringLiteral("Correos por dia"), key(today.addDays(1)), -1), -1);
    }

    void counterWriteFailureReachesTheCaller()
    {
        TempHome home; // no data folder: the file cannot be created
        MessageCapture boxes;
        TdmWexo dm;
        // A lost count must not pass unnoticed, so the write error is thrown on to the caller.
        QVERIFY_THROWS_EXCEPTION(std::exception, dm.AumentarCorreoDia());
        QCOMPARE(dm.CorreosDeHoy(), 0);
    }

    void optionsAreReadOncePerOpening()
    {
        TempHome home;
        MessageCapture boxes;
        const QString path = home.dataFolder() + QStringLiteral("Clientes.sdb");
        QDir().mkpath(home.dataFolder());
        Fixtures::createMainDatabase(path);
        // A second connection to the same file, to change the options while the module has it
        // open.
        Db::Connection other;
        other.open(path);
        // Eight different values, so an option read from the wrong column shows up.
        other.exec(QStringLiteral("update Opciones set Correos_Bloque = 5, Espera_Bloque = 6, Espera_Correos = 7, "
                                  "Minutos_PorEnviar = 8, Total_Correos_Dia = 9, Cambio_Automatico_Cuentas = 2, "
                                  "Cuenta_Predeterminada = 3, Correos_Cambiar = 4"));
        TdmWexo dm;
        QVERIFY(dm.AbrirBase(QStringLiteral("Clientes.sdb")));
        QCOMPARE(dm.CorreosBloque(), 5);
        QCOMPARE(dm.BloqueEspera(), 6);
        QCOMPARE(dm.CorreosEspera(), 7);
        QCOMPARE(dm.MinutosPorEnviar(), 8);
        QCOMPARE(dm.TotalCorreosDia(), 9);
        // The column holds 2, so the switch is not tied to the value 1.
        QCOMPARE(dm.CambioAutomaticoCuenta(), true);
        QCOMPARE(dm.CuentaPredeterminada(), 3);
        QCOMPARE(dm.CorreosCambiar(), 4);

        other.exec(QStringLiteral("update Opciones set Correos_Bloque = 50"));
        // Still the value from the opening; the 50 appears only after the database is opened
        // again.
        QCOMPARE(dm.CorreosBloque(), 5);
        dm.CerrarBase();
        dm.AbrirBase(QStringLiteral("Clientes.sdb"));
        QCOMPARE(dm.CorreosBloque(), 50);

        other.exec(QStringLiteral("delete from Opciones"));
        // Opens again without closing first, which also rereads the options. With no row left they
        // fall back to 0 and false.
        dm.AbrirBase(QStringLiteral("Clientes.sdb"));
        QCOMPARE(dm.TotalCorreosDia(), 0);
        QCOMPARE(dm.CambioAutomaticoCuenta(), false);
    }

    void databaseNamesStayInTheDataFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../Clientes.sdb";
        QTest::newRow("dots") << "..";
        QTest::newRow("subfolder") << "otra/Clientes.sdb";
        // An ordinary character in a Linux file name, yet refused like the slash.
        QTest::newRow("backslash") << "otra\\Clientes.sdb";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("empty") << "";
    }

    void databaseNamesStayInTheDataFolder()
    {
        QFETCH(QString, name);
        TempHome home;
        MessageCapture boxes;
        QDir().mkpath(home.dataFolder() + QStringLiteral("otra"));
        // Both databases exist, so "otra/Clientes.sdb" points at a real file and must be refused
        // for its name, not for being missing.
        Fixtures::createMainDatabase(home.dataFolder() + QStringLiteral("otra/Clientes.sdb"));
        Fixtures::createMainDatabase(home.dataFolder() + QStringLiteral("Clientes.sdb"));
        TdmWexo dm;
        QVERIFY(dm.AbrirBase(QStringLiteral("Clientes.sdb")));
        QVERIFY_THROWS_EXCEPTION(Db::Error, dm.AbrirBase(name));
        // A valid database was open before. A refused name closes it, so the caller cannot go on
        // working with the old one by mistake.
        QVERIFY(!dm.EstaAbierta());
        QCOMPARE(dm.Base()->NombreBase(), QStringLiteral(".sdb"));
    }

    // With no notification service and no notification area a notice shows in a window of its
    // own that stays on top and holds nobody: no modal box, the caller goes on at once.
    void notificationsNeverHoldTheCaller()
    {
        TempHome home;
        MessageCapture boxes;
        // An address where no bus listens, set before the module exists so that it finds no
        // notification service.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        TdmWexo dm;
        const int atStart = boxes.count();
        QStringList shown;
        connect(dm.Avisos(), &TAvisos::Mostrado, this, [&shown](const QString &, const QString &body) { shown << body; });

        dm.MostrarNotificacion(QStringLiteral("Título"), QStringLiteral("Aviso"), QStringLiteral("Cuerpo"));
        // The same window serves the later notices, so this pointer stays in use to the end of the
        // test.
        const TVentanaAviso *window = dm.Avisos()->Ventana();
        QVERIFY(window && window->isVisible());
        QVERIFY(!window->isModal() && !QApplication::activeModalWidget());
        QVERIFY(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(window->Titulo(), QStringLiteral("Título"));
        QCOMPARE(window->Texto(), QStringLiteral("Cuerpo"));

        dm.MostrarNotificacion(QStringLiteral("Aviso"), QStringLiteral("Sin título"));
        // The form without a title shows the application's name in its place.
        QCOMPARE(window->Titulo(), QGuiApplication::applicationDisplayName());
        QCOMPARE(window->Texto(), QStringLiteral("Sin título"));

        // Due later: kept, shown when the time comes.
        dm.MostrarNotificacion(QStringLiteral("Más tarde"), QStringLiteral("Aviso"), QStringLiteral("Después"),
                               QDateTime::currentDateTime().addMSecs(300));
        // Only the first two so far: the third is due in 300 ms, and the call returned without
        // waiting for it.
        QCOMPARE(shown.size(), 2);
        QTRY_COMPARE(shown.size(), 3);
        QCOMPARE(window->Texto(), QStringLiteral("Después"));

        // "Aceptar" puts it away.
        window->findChild<QPushButton *>(QStringLiteral("btnAceptar"))->click();
        QVERIFY(!window->isVisible());
        // No message box was opened by any of the notices.
        QCOMPARE(boxes.count(), atStart);
    }
};

// The notice window is a widget, so this test needs a full QApplication.
QTEST_MAIN(TestWexo)
#include "tst_wexo.moc"
