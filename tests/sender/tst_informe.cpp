/*
 * Checks a window that shows the lines of a sending log, saves them to a text file and remembers
 * its own placement. Each test declares the environment, then the log, then the window, so that
 * the window is destroyed before the two objects handed to it. Lines go into the log and are read
 * back from the window's text box or from the saved file, and failures from the recorded message
 * boxes. Placement travels through informe.dat in the data folder: one window leaves it behind and
 * the next one starts from it.
 */
#include "Fixtures.h"
#include "VeloraFixture.h"

#include "fInformeEnvio.h"
#include "ini/IniFile.h"
#include "uLogEnvio.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QtTest>

class TestInforme : public QObject
{
    Q_OBJECT

private:
    static QString texto(const TfrmInformeEnvio &ventana)
    {
        // Found by object name: findChild gives null for an unknown name, so the window must keep
        // a box called memInforme.
        return ventana.findChild<QPlainTextEdit *>(QStringLiteral("memInforme"))->toPlainText();
    }

    static QByteArray leer(const QString &archivo)
    {
        QFile file(archivo);
        // A file that cannot be opened reads as empty, which then fails the comparison with the
        // expected lines.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void followsTheReportLineByLine()
    {
        Fixture::Entorno entorno;
        entorno.cajas.clear(); // the module's own notices at start
        TLogEnvio log;
        log.Agregar(QStringLiteral("Conectando con smtp.velora.test"));
        TfrmInformeEnvio ventana(log, entorno.dm); // hidden: it follows the report all the same

        // This line was logged before the window existed, so the window has to take over what the
        // log already holds.
        QCOMPARE(texto(ventana), QStringLiteral("Conectando con smtp.velora.test"));
        log.Agregar(QStringLiteral("Enviado a ana@velora.test"));
        log.Agregar(QStringLiteral("Error: 550 buzón lleno"));
        QCOMPARE(texto(ventana), QStringLiteral("Conectando con smtp.velora.test\nEnviado a ana@velora.test\n"
                                                "Error: 550 buzón lleno"));

        const QString archivo = entorno.home.path() + QStringLiteral("/informe.txt");
        QVERIFY(ventana.GuardarInforme(archivo));
        // Compared as bytes, so the encoding counts too. Unlike the text box, the file also ends
        // its last line with a line break.
        QCOMPARE(leer(archivo), QByteArray("Conectando con smtp.velora.test\nEnviado a ana@velora.test\n"
                                           "Error: 550 buzón lleno\n"));

        ventana.btnBorrarInformeClick(); // "Limpiar" empties both
        QCOMPARE(texto(ventana), QString());
        QVERIFY(log.isEmpty());

        log.Agregar(QStringLiteral("Finalizado, esperando siguiente campaña."));
        QCOMPARE(texto(ventana), QStringLiteral("Finalizado, esperando siguiente campaña."));
        log.Limpiar(); // cleared elsewhere (the main window)
        QCOMPARE(texto(ventana), QString());
        QCOMPARE(entorno.cajas.count(), 0);
    }

    void saveFailureIsShown()
    {
        Fixture::Entorno entorno;
        entorno.cajas.clear(); // the module's own notices at start
        TLogEnvio log;
        log.Agregar(QStringLiteral("línea nueva"));
        TfrmInformeEnvio ventana(log, entorno.dm);
        // The parent folder is missing, so the file cannot be created whatever rights the user
        // has.
        const QString archivo = entorno.home.path() + QStringLiteral("/no existe/informe.txt");

        QVERIFY(!ventana.GuardarInforme(archivo));
        QCOMPARE(entorno.cajas.count(), 1);
        // Only the start of the message is compared, which leaves room for a reason after this
        // sentence.
        const QString texto = QStringLiteral("No se pudo guardar el informe en \"%1\".").arg(archivo);
        QVERIFY(entorno.cajas.last().text.startsWith(texto));
        QCOMPARE(entorno.cajas.last().icon, QMessageBox::Critical);
    }

    void placementSurvivesARestart_data()
    {
        QTest::addColumn<QRect>("geometria");
        QTest::addColumn<bool>("alFrente");
        QTest::addColumn<bool>("maximizada");
        QTest::newRow("normal") << QRect(40, 50, 580, 300) << false << false;
        QTest::newRow("siempre al frente") << QRect(60, 70, 600, 260) << true << false;
        // The rectangle is the normal one, set before maximizing, and it must come back as such.
        QTest::newRow("maximizada") << QRect(30, 40, 570, 250) << false << true;
    }

    void placementSurvivesARestart()
    {
        QFETCH(QRect, geometria);
        QFETCH(bool, alFrente);
        QFETCH(bool, maximizada);
        Fixture::Entorno entorno;
        TLogEnvio log;
        {
            TfrmInformeEnvio ventana(log, entorno.dm);
            ventana.show();
            QVERIFY(QTest::qWaitForWindowExposed(&ventana));
            // Set after the window is on screen and before it is maximized, so that this becomes
            // its normal geometry.
            ventana.setGeometry(geometria);
            if (alFrente)
                ventana.findChild<QAction *>(QStringLiteral("mnSiemprealfrente"))->trigger();
            // In Qt, changing the window flags of a shown widget hides it, so this checks that the
            // window is still on screen after the action.
            QVERIFY(ventana.isVisible());
            if (maximizada)
                ventana.showMaximized();
            QVERIFY(ventana.close());
        }

        const QString archivo = entorno.dm.RutaDocumentos() + QStringLiteral("informe.dat");
        const IniFile ini(archivo);
        const QString seccion = QLatin1String(TfrmInformeEnvio::SeccionPropiedades);
        QCOMPARE(ini.readString(seccion, QStringLiteral("FormStyle")),
                 alFrente ? QStringLiteral("fsStayOnTop") : QStringLiteral("fsNormal"));
        QCOMPARE(ini.readString(seccion, QStringLiteral("WindowState")),
                 maximizada ? QStringLiteral("wsMaximized") : QStringLiteral("wsNormal"));
        // Holds for the maximized row too: the stored width is the normal 570, not that of the
        // screen.
        QCOMPARE(ini.readInteger(seccion, QStringLiteral("Width")), geometria.width());

        TfrmInformeEnvio nueva(log, entorno.dm); // as after a restart
        nueva.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nueva));
        QCOMPARE(nueva.SiempreAlFrente(), alFrente);
        QCOMPARE(nueva.findChild<QAction *>(QStringLiteral("mnSiemprealfrente"))->isChecked(), alFrente);
        QCOMPARE(nueva.isMaximized(), maximizada);
        QCOMPARE(nueva.normalGeometry(), geometria);
    }

    void unreadableFileKeepsTheDefaults()
    {
        Fixture::Entorno entorno;
        TLogEnvio log;
        // Each key is present with a value that cannot be used: an unknown style, a word for a
        // number, nothing, and a number for a state name. The file must exist before the window is
        // built.
        Fixtures::writeFile(entorno.dm.RutaDocumentos() + QStringLiteral("informe.dat"),
                            "[frmInformeEnvio]\r\nFormStyle=arriba\r\nWidth=ancho\r\nHeight=\r\nWindowState=7\r\n");
        TfrmInformeEnvio ventana(log, entorno.dm);
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QCOMPARE(ventana.size(), QSize(560, 240));
        QVERIFY(!ventana.SiempreAlFrente());
        QVERIFY(!ventana.isMaximized());
    }
};

QTEST_MAIN(TestInforme)
#include "tst_informe.moc"
