// The main window sending for real: runs of the sending thread against the SMTP test peer,
// block after block, Detener during a run, and quitting while a mail is in hand.
#include "EscenarioVentana.h"
#include "SmtpPeer.h"

#include <QAbstractItemView>
#include <QDate>
#include <QLocale>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The options of a quick campaign send; the block wait is the test's.
Fixture::Datos datos(const SmtpPeer &peer, const QList<int> &destinatarios, int bloque, int esperaBloque,
                     int esperaCorreos)
{
    Fixture::Datos d;
    // STARTTLS with the peer's own CA, trusted through SSL_CERT_FILE.
    d.cuentas << cuentaVentas(peer.host(), peer.port(), 2);
    const QStringList nombres = {QStringLiteral("Primavera"), QStringLiteral("Verano")};
    for (int i = 0; i < destinatarios.size(); ++i)
        d.campaigns << Fixture::Campaign{nombres.at(i), destinatarios.at(i)};
    d.opciones = {{QStringLiteral("Correos_Bloque"), bloque},
                  {QStringLiteral("Espera_Bloque"), esperaBloque},
                  {QStringLiteral("Espera_Correos"), esperaCorreos},
                  {QStringLiteral("Minutos_PorEnviar"), 0},
                  {QStringLiteral("Correos_Cambiar"), 50}};
    return d;
}

SmtpPeer::Options starttls()
{
    SmtpPeer::Options o;
    o.tls = SmtpPeer::Tls::StartTls;
    return o;
}

// The lines of the report that start one of the given texts, in their order.
QStringList marcas(const QStringList &lineas, const QStringList &inicios)
{
    QStringList encontradas;
    for (const QString &linea : lineas) {
        for (const QString &inicio : inicios) {
            if (inicio.isEmpty() ? linea.isEmpty() : linea.startsWith(inicio)) {
                encontradas << inicio;
                break;
            }
        }
    }
    return encontradas;
}

QStringList repetir(const QStringList &bloque, const QList<int> &correosPorRun)
{
    QStringList todo;
    for (int correos : correosPorRun) {
        todo << bloque.first();
        for (int i = 0; i < correos; ++i)
            todo << bloque.at(1);
        todo << bloque.mid(2);
    }
    return todo;
}

bool terminado(const TfrmMainWexo &w)
{
    return !w.EnvioActivo() && w.Segundos() == -1 && !w.findChild<QTimer *>(QStringLiteral("timWEXO"))->isActive();
}

} // namespace

class TestMainWexoEnvio : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SmtpPeer> FPeer;

private slots:
    void initTestCase()
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        FPeer = std::make_unique<SmtpPeer>(starttls());
        QVERIFY2(FPeer->isReady(), qPrintable(FPeer->errorString()));
        qputenv("SSL_CERT_FILE", QFile::encodeName(FPeer->caFile()));
    }

    void cleanupTestCase() { FPeer.reset(); }

    void bloquesHastaTerminar_data()
    {
        QTest::addColumn<int>("esperaBloque");
        QTest::newRow("sin espera entre bloques") << 0;
        QTest::newRow("un segundo entre bloques") << 1;
    }

    // Two campaigns, blocks of two: Primavera (3 mails) in two blocks, then Verano (1 mail),
    // which the window loads once Primavera is done, in a third.
    void bloquesHastaTerminar()
    {
        QFETCH(int, esperaBloque);
        const int antes = int(FPeer->messages().size());
        EscenarioVentana e(datos(*FPeer, {3, 1}, 2, esperaBloque, 0));
        e.fechasEnOrden();
        TfrmMainWexo &w = *e.ventana;
        w.show();
        QCOMPARE(w.Campaign()->NombreCampaign(), QStringLiteral("Primavera"));

        e.hijo<QPushButton>("btnEnviar")->click();
        QTRY_VERIFY_WITH_TIMEOUT(terminado(w) && FPeer->messages().size() == antes + 4, 30000);

        // Every run reports its start, each mail, its end lines and the end text, in order.
        const QStringList inicios = {QStringLiteral("Se inicio el envío "), QStringLiteral("Enviando ("),
                                     QStringLiteral("Finalizó el envío "), QStringLiteral("***"), QString(),
                                     QStringLiteral("Finalizado, esperando siguiente campaña.")};
        QCOMPARE(marcas(w.Log().Lineas(), inicios), repetir(inicios, {2, 1, 1}));

        // Both campaigns finished: no cards left, the last one stays loaded.
        for (const auto &campaign : e.resultado.campaigns) {
            QCOMPARE(Fixture::filas(campaign.archivo, QStringLiteral("select Status from Campaigns")),
                     QStringList{QStringLiteral("2")});
            for (const QString &fila : estados(campaign.archivo))
                QVERIFY2(fila.endsWith(QStringLiteral("|1")), qPrintable(fila));
        }
        QCOMPARE(e.hijo<QAbstractItemView>("grdCampaigns")->model()->rowCount(), 0);
        QCOMPARE(e.texto("lblTotalCorreos"), QStringLiteral("No se tienen correos por enviar"));
        QCOMPARE(e.texto("lblCampaigns"), QStringLiteral("Verano"));
        QCOMPARE(e.texto("lblTotalCorreoCampaign"), QStringLiteral("La campaña ha sido enviada"));
        QCOMPARE(w.Correctos(), 4);
        QCOMPARE(e.panel(1)->Texto(), QStringLiteral("Enviado 4 correos"));
        QCOMPARE(e.texto("lblCorreosDia"), QStringLiteral("Se han enviado en el día 4 correos"));
        QCOMPARE(e.panel(2)->Texto(), QStringLiteral("No hay errores"));
        QCOMPARE(e.panel(3)->Texto(), QStringLiteral("Envío detenido"));
        QCOMPARE(e.panel(0)->Texto(), QStringLiteral("Finalizado, esperando siguiente campaña."));
        QVERIFY(e.activo("btnEnviar"));
        QVERIFY(!e.activo("btnDetener"));
    }

    // Detener while the run waits after its first mail: that mail stays sent, the others
    // pending, and nothing can start until the run has ended.
    void detenerDuranteElEnvio()
    {
        const int antes = int(FPeer->messages().size());
        EscenarioVentana e(datos(*FPeer, {4}, 10, 5, 1));
        TfrmMainWexo &w = *e.ventana;
        w.show();
        bool enviarAlDetener = true;
        bool activoAlDetener = false;
        QObject::connect(&w.Log(), &TLogEnvio::LineaAgregada, &w, [&](const QString &linea) {
            if (!linea.startsWith(QStringLiteral("Esperando ")) || activoAlDetener)
                return;
            e.hijo<QPushButton>("btnDetener")->click();
            activoAlDetener = w.EnvioActivo();
            enviarAlDetener = e.activo("btnEnviar");
        });

        e.hijo<QPushButton>("btnEnviar")->click();
        QTRY_VERIFY_WITH_TIMEOUT(activoAlDetener && terminado(w), 30000);

        QVERIFY(!enviarAlDetener);
        QCOMPARE(FPeer->messages().size(), antes + 1);
        const QStringList filas = estados(e.resultado.campaigns.first().archivo);
        QCOMPARE(filas.filter(QStringLiteral("|1")).size(), 1);
        QCOMPARE(filas.filter(QStringLiteral("|0")).size(), 3);
        QCOMPARE(e.panel(3)->Texto(), QStringLiteral("Envío detenido"));
        QCOMPARE(w.Correctos(), 1);
        QVERIFY(e.activo("btnEnviar"));
    }

    // A run that stops the campaign for good (here a day counter that is no number): the
    // window shows why and starts no next block, even with no wait between blocks.
    void campaignDetenida()
    {
        const int antes = int(FPeer->messages().size());
        EscenarioVentana e(datos(*FPeer, {3}, 1, 0, 0));
        const QString hoy = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
        Fixtures::writeFile(e.dm.ArchivoCorreos(), "[Correos por dia]\r\n" + hoy.toUtf8() + "=x\r\n");
        TfrmMainWexo &w = *e.ventana;
        w.show();
        e.hijo<QPushButton>("btnEnviar")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.Log().Lineas().filter(QStringLiteral("Finalizado, esperando")).isEmpty() && terminado(w),
                                 30000);
        QTest::qWait(1500);

        QVERIFY(terminado(w));
        QCOMPARE(w.Log().Lineas().filter(QStringLiteral("Se inicio el envío ")).size(), 1);
        const QStringList motivo = w.Log().Lineas().filter(QStringLiteral("No se puede usar el contador de correos del día"));
        QCOMPARE(motivo.size(), 1);
        QVERIFY(e.avisos().contains(motivo.first()));
        QCOMPARE(FPeer->messages().size(), antes);
        QCOMPARE(e.panel(3)->Texto(), QStringLiteral("Envío detenido"));
        QVERIFY(e.activo("btnEnviar"));
    }

    // Quitting while the run waits after a mail: the window stops the run and waits for it,
    // so the outcome of the mail in hand is written before the program ends.
    void salirEsperaAlEnvio()
    {
        const int antes = int(FPeer->messages().size());
        EscenarioVentana e(datos(*FPeer, {3}, 10, 5, 1));
        e.ventana->show();
        bool enPausa = false;
        QObject::connect(&e.ventana->Log(), &TLogEnvio::LineaAgregada, e.ventana.get(),
                         [&](const QString &linea) { enPausa = enPausa || linea.startsWith(QStringLiteral("Esperando ")); });
        e.hijo<QPushButton>("btnEnviar")->click();
        QTRY_VERIFY_WITH_TIMEOUT(enPausa, 30000);

        e.ventana.reset();

        QCOMPARE(FPeer->messages().size(), antes + 1);
        const QStringList filas = estados(e.resultado.campaigns.first().archivo);
        QCOMPARE(filas.filter(QStringLiteral("|1")).size(), 1);
        QCOMPARE(filas.filter(QStringLiteral("|0")).size(), 2);
    }
};

QTEST_MAIN(TestMainWexoEnvio)
#include "tst_mainwexo_envio.moc"
