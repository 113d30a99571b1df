/*
 * Saves a picture of the main window filled with sample accounts and campaigns, to the path in
 * CAPTURA or to a default one.
 */
#include "EscenarioVentana.h"
#include "uCuentas.h"
#include <QResource>
#include <QtTest>
class Captura : public QObject
{
    Q_OBJECT
private slots:
    void captura()
    {
        QResource::registerResource(QStringLiteral("/tmp/captura/res.rcc"));
        Fixture::Datos d;
        d.cuentas << cuentaVentas(QStringLiteral("smtp.velora.mx"), 587, 2);
        d.campaigns << Fixture::Campaign{QStringLiteral("Promoción de primavera"), 25}
                    << Fixture::Campaign{QStringLiteral("Boletín de verano para clientes"), 40};
        EscenarioVentana e(d);
        e.fechasEnOrden();
        e.dm.AbrirBase(QStringLiteral("Pruebas.sdb"));
        e.ventana->ActualizarCuentas();
        // The window is given the account on which the accounts table currently stands.
        e.ventana->setIDCuenta(e.dm.Cuentas()->ID());
        // Setting this variable, to any value, adds counters and a waiting message.
        if (qEnvironmentVariableIsSet("CONTADORES")) {
            e.ventana->setCorrectos(12);
            e.ventana->setError(1);
            e.ventana->setMsg(QStringLiteral("Esperando 5 para el siguiente correo."));
        }
        e.ventana->show();
        // Runs the event loop for half a second so the window can settle before grab().
        QTest::qWait(500);
        QVERIFY(e.ventana->grab().save(qEnvironmentVariable("CAPTURA", "/tmp/captura/main-window.png")));
    }
};
QTEST_MAIN(Captura)
#include "tst_mainwexo_captura.moc"
