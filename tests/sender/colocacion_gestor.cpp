// Window placement under a real window manager: every window of the sender shows with its frame
// (title bar included) inside the work area of a screen whose work area does not start at 0,0.
// Run by con_gestor_ventanas.sh on an X server of its own.
#include "EscenarioVentana.h"

#include "fInformeEnvio.h"
#include "ini/IniFile.h"
#include "screen/WindowFrame.h"
#include "uAvisos.h"
#include "uAplicacionWexo.h"

#include <QScreen>
#include <QtTest>

namespace {

Fixture::Datos datos()
{
    Fixture::Datos d;
    d.cuentas << cuentaVentas(QStringLiteral("127.0.0.1"), 9);
    d.campaigns << Fixture::Campaign{QStringLiteral("Primavera"), 2};
    return d;
}

QRect area(const QWidget &w)
{
    return w.screen()->availableGeometry();
}

// The frame as the window manager states it, around the client area.
QRect marco(const QWidget &w)
{
    const std::optional<QMargins> bordes = WindowFrame::extents(w.windowHandle());
    return bordes ? w.geometry().marginsAdded(*bordes) : QRect();
}

// Framed by the window manager and inside the work area.
bool enElArea(const QWidget &w)
{
    return w.isVisible() && !marco(w).isNull() && area(w).contains(marco(w));
}

// For a failure: where the window and its frame are.
QString lugar(const QWidget &w)
{
    const QRect c = w.geometry();
    const QRect m = marco(w);
    return QStringLiteral("cliente %1,%2 %3x%4, marco %5,%6 %7x%8, área %9,%10")
        .arg(c.x()).arg(c.y()).arg(c.width()).arg(c.height())
        .arg(m.x()).arg(m.y()).arg(m.width()).arg(m.height())
        .arg(area(w).x()).arg(area(w).y());
}

} // namespace

class TestColocacion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(QGuiApplication::primaryScreen()->availableGeometry().topLeft() != QPoint(0, 0),
                 "the work area must not start at 0,0");
    }

    // The main window: bottom right of the work area, 10 pixels in, frame included.
    void ventanaPrincipal()
    {
        EscenarioVentana e(datos());
        TfrmMainWexo &w = *e.ventana;
        w.Abrir();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY2(enElArea(w), qPrintable(lugar(w)));
        QTRY_COMPARE(marco(w).bottomRight(), area(w).bottomRight() - QPoint(10, 10));
    }

    void ventanaInforme_data()
    {
        QTest::addColumn<bool>("guardada");
        QTest::newRow("primera vez") << false;
        QTest::newRow("guardada en 0,0") << true; // saved where the panel now is
    }

    // The report window, placed by the system or where it was saved: its title bar is never
    // off the work area.
    void ventanaInforme()
    {
        QFETCH(bool, guardada);
        EscenarioVentana e(datos());
        if (guardada) {
            IniFile ini(TfrmInformeEnvio::ArchivoPropiedades(e.dm));
            const QString seccion = QLatin1String(TfrmInformeEnvio::SeccionPropiedades);
            ini.writeInteger(seccion, QStringLiteral("Left"), 0);
            ini.writeInteger(seccion, QStringLiteral("Top"), 0);
        }
        e.ventana->AgregarLog(QStringLiteral("Se inicio el envío."));
        e.ventana->btnVerErroresClick();
        auto *informe = e.ventana->findChild<TfrmInformeEnvio *>();
        QVERIFY(informe);
        QVERIFY(QTest::qWaitForWindowExposed(informe));
        QTRY_VERIFY2(enElArea(*informe), qPrintable(lugar(*informe)));
    }

    // A notice with no notification service and no notification area: bottom right, inside.
    void ventanaAviso()
    {
        EscenarioVentana e(datos());
        e.dm.MostrarNotificacion(QStringLiteral("Velora Mailing"), QStringLiteral("Aviso de prueba"));
        TVentanaAviso *aviso = e.ventanaAviso();
        QVERIFY(aviso);
        QVERIFY(QTest::qWaitForWindowExposed(aviso));
        QTRY_VERIFY2(enElArea(*aviso), qPrintable(lugar(*aviso)));
        QTRY_COMPARE(marco(*aviso).bottomRight(), area(*aviso).bottomRight() - QPoint(10, 10));
    }
};

int main(int argc, char *argv[])
{
    TAplicacionWexo app(argc, argv);
    TestColocacion test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "colocacion_gestor.moc"
