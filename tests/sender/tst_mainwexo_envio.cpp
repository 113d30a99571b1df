// The main window sending for real: runs of the sending thread against the SMTP test peer,
// block after block, Detener during a run, and quitting while a mail is in hand.
#include "EscenarioVentana.h"
#include "Fixtures.h"
#include "SmtpPeer.h"

#include "uAvisos.h"

#include <QAbstractItemView>
#include <QDate>
#include <QLocale>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The options of a quick campaign send; the block wait is the test's.
Fixture::Datos datos(const SmtpPeer &peer, const QList<int> &destinatarios, int bloque, int esperaBloque,
                     int esperaCorreos, int alTerminar = 0)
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
                  {QStringLiteral("Correos_Cambiar"), 50},
                  {QStringLiteral("Al_Terminar_Campaign"), alTerminar}};
    return d;
}

// The header's value in a mail as the peer got it.
QString encabezado(const SmtpPeer::Message &mensaje, const QByteArray &nombre)
{
    for (const QByteArray &linea : mensaje.raw.split('\n')) {
        if (linea.startsWith(nombre + ": "))
            return QString::fromUtf8(linea.mid(nombre.size() + 2)).trimmed();
    }
    return {};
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

Q_DECLARE_METATYPE(SmtpPeer::Options)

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

    // Two campaigns, blocks of two, and the option to go on when a campaign is finished:
    // Primavera (3 mails) in two blocks, then Verano (1 mail), which the window loads and
    // starts as Enviar would once Primavera is done, in a third.
    void bloquesHastaTerminar()
    {
        QFETCH(int, esperaBloque);
        const int antes = int(FPeer->messages().size());
        EscenarioVentana e(datos(*FPeer, {3, 1}, 2, esperaBloque, 0, 1));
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

    void siguienteBloqueSoloDeLaElegida_data()
    {
        QTest::addColumn<int>("alTerminar");
        QTest::addColumn<int>("espera"); // before the first run and between blocks, on both bases
        QTest::newRow("al terminar se detiene") << 0 << 1;
        QTest::newRow("al terminar continúa") << 1 << 0;
        QTest::newRow("al terminar continúa tras la espera") << 1 << 1;
    }

    // Two main databases, each with its own company and two accounts of which the second is
    // the default, and a campaign on each. The user picks the second card: the next blocks
    // send that campaign only, from its own database's default account. Only when the options
    // say to go on does the other campaign follow by itself, after the block wait, from its
    // own database's default account too.
    void siguienteBloqueSoloDeLaElegida()
    {
        QFETCH(int, alTerminar);
        QFETCH(int, espera);
        const int antes = int(FPeer->messages().size());
        const auto preparar = [&](Fixture::Datos d, const QString &previa) {
            Fixture::Cuenta otra = d.cuentas.first();
            otra.nombre = previa;
            otra.correo = previa.toLower() + QStringLiteral("@velora.test");
            d.cuentas.prepend(otra);
            d.opciones << qMakePair(QStringLiteral("Cuenta_Predeterminada"), QVariant(2))
                       << qMakePair(QStringLiteral("Minutos_PorEnviar"), QVariant(espera));
            return d;
        };
        EscenarioVentana e(preparar(datos(*FPeer, {2}, 2, espera, 0, alTerminar), QStringLiteral("Sur")));
        Fixture::Datos norte = datos(*FPeer, {}, 2, espera, 0, alTerminar);
        norte.base = QStringLiteral("Norte.sdb");
        norte.cuentas.first().nombre = QStringLiteral("Norte");
        norte.cuentas.first().correo = QStringLiteral("norte@velora.test");
        norte.campaigns << Fixture::Campaign{QStringLiteral("Verano"), 3};
        norte.opciones << qMakePair(QStringLiteral("Razon_Social"), QVariant(QStringLiteral("Empresa Norte")));
        const Fixture::Resultado otra = Fixture::crear(e.dm, preparar(norte, QStringLiteral("Oeste")));
        e.dm.CerrarBase();
        e.fechasEnOrden();
        Fixture::ejecutar(otra.campaigns.first().archivo, QStringLiteral("update Campaigns set Fecha = '2026-03-20'"));
        TfrmMainWexo &w = *e.ventana;
        w.show();
        auto *tarjetas = e.hijo<QAbstractItemView>("grdCampaigns");
        QCOMPARE(w.Campaign()->NombreCampaign(), QStringLiteral("Primavera"));
        tarjetas->setCurrentIndex(tarjetas->model()->index(1, TdmWexo::colNombre));
        QCOMPARE(w.Campaign()->NombreCampaign(), QStringLiteral("Verano"));

        e.hijo<QPushButton>("btnEnviar")->click();
        const int esperados = alTerminar == 1 ? 5 : 3;
        QTRY_VERIFY_WITH_TIMEOUT(terminado(w) && FPeer->messages().size() >= antes + esperados, 30000);
        QTest::qWait(200); // nothing else goes out
        QCOMPARE(FPeer->messages().size(), antes + esperados);

        const auto mensajes = FPeer->messages().mid(antes);
        for (int i = 0; i < mensajes.size(); ++i) {
            const bool deNorte = i < 3;
            QCOMPARE(mensajes.at(i).mailFrom, deNorte ? QStringLiteral("norte@velora.test") : QStringLiteral("ventas@velora.test"));
            QCOMPARE(encabezado(mensajes.at(i), "Organization"),
                     deNorte ? QStringLiteral("Empresa Norte") : QStringLiteral("Empresa de Prueba"));
        }
        for (const QString &fila : estados(otra.campaigns.first().archivo))
            QVERIFY2(fila.endsWith(QStringLiteral("|1")), qPrintable(fila));
        const QString pendiente = alTerminar == 1 ? QStringLiteral("|1") : QStringLiteral("|0");
        for (const QString &fila : estados(e.resultado.campaigns.first().archivo))
            QVERIFY2(fila.endsWith(pendiente), qPrintable(fila));
        // One run per block, each started by the window: two for Verano, one for Primavera.
        QCOMPARE(w.Log().Lineas().filter(QStringLiteral("Se inicio el envío ")).size(), alTerminar == 1 ? 3 : 2);
        // Going on ends with the other campaign; stopping leaves the finished one shown.
        QCOMPARE(e.texto("lblCampaigns"), alTerminar == 1 ? QStringLiteral("Primavera") : QStringLiteral("Verano"));
        QCOMPARE(e.texto("lblTotalCorreoCampaign"), QStringLiteral("La campaña ha sido enviada"));
        QCOMPARE(e.panel(3)->Texto(), QStringLiteral("Envío detenido"));
        QCOMPARE(e.panel(1)->Texto(), QStringLiteral("Enviado %1 correos").arg(esperados));
    }

    // No notification service and no notification area: each end-of-run notice shows in a
    // window that holds nobody, so blocks of one mail go on one after the other unattended.
    void avisosSinDetenerElEnvio()
    {
        const int antes = int(FPeer->messages().size());
        EscenarioVentana e(datos(*FPeer, {3}, 1, 0, 0));
        TfrmMainWexo &w = *e.ventana;
        w.show();
        bool modal = false;
        QObject::connect(e.dm.Avisos(), &TAvisos::Mostrado, &w,
                         [&modal] { modal = modal || QApplication::activeModalWidget(); });

        e.hijo<QPushButton>("btnEnviar")->click();
        QTRY_VERIFY_WITH_TIMEOUT(terminado(w) && FPeer->messages().size() == antes + 3, 30000);

        QCOMPARE(e.avisos(), QStringList({QStringLiteral("A la campaña Primavera le quedan 2 correos pendientes."),
                                          QStringLiteral("A la campaña Primavera le quedan 1 correos pendientes."),
                                          QStringLiteral("La campaña Primavera ha enviado todos los correos.")}));
        QVERIFY(!modal);
        QCOMPARE(e.cajas.count(), 0);
        QVERIFY(e.ventanaAviso()->isVisible());
        QVERIFY(!e.ventanaAviso()->isModal());
        QCOMPARE(e.ventanaAviso()->Texto(), e.avisos().last());
    }

    void aplazadosNoSonErrores_data()
    {
        QTest::addColumn<SmtpPeer::Options>("servidor");
        QTest::addColumn<QStringList>("filas");    // Correo|Status|TipoError, in row order
        QTest::addColumn<QStringList>("status");   // of the campaign, at each end-of-run notice
        QTest::addColumn<QStringList>("avisos");
        QTest::addColumn<QString>("errores");      // the panel's error counter

        const QString p1 = QStringLiteral("para1@velora.test|1|<null>"), p3 = QStringLiteral("para3@velora.test|1|<null>"),
                      p4 = QStringLiteral("para4@velora.test|1|<null>");
        const QString todos = QStringLiteral("La campaña Primavera ha enviado todos los correos.");
        SmtpPeer::Options limite;
        limite.refuseAt = SmtpPeer::Stage::Mail;
        limite.refuseCode = 450;
        limite.refuseText = QStringLiteral("4.7.1 Error: too much mail");
        limite.refuseAfter = 2;
        limite.refuseTimes = 1;
        QTest::newRow("límite del remitente")
            << limite << QStringList{p1, QStringLiteral("para2@velora.test|1|<null>"), p3, p4}
            << QStringList{"0", "2"}
            << QStringList{QStringLiteral("A la campaña Primavera le quedan 2 correos pendientes."), todos}
            << QStringLiteral("No hay errores");
        SmtpPeer::Options ocupado;
        ocupado.refuseAt = SmtpPeer::Stage::Rcpt;
        ocupado.refuseCode = 450;
        ocupado.refuseText = QStringLiteral("4.2.0 Greylisted, try again later");
        ocupado.refuseAddress = QStringLiteral("para2@velora.test");
        ocupado.refuseTimes = 1;
        QTest::newRow("buzón aplazado una vez")
            << ocupado << QStringList{p1, QStringLiteral("para2@velora.test|1|<null>"), p3, p4}
            << QStringList{"0", "2"}
            << QStringList{QStringLiteral("A la campaña Primavera le quedan 1 correos pendientes."), todos}
            << QStringLiteral("No hay errores");
        SmtpPeer::Options rechazo = ocupado;
        rechazo.refuseCode = 550;
        rechazo.refuseText = QStringLiteral("5.1.1 No such user");
        rechazo.refuseTimes = 0;
        QTest::newRow("buzón rechazado")
            << rechazo << QStringList{p1, QStringLiteral("para2@velora.test|2|550"), p3, p4} << QStringList{"3"}
            << QStringList{QStringLiteral("La campaña Primavera terminó con errores: 3 correos enviados y 1 con error.")}
            << QStringLiteral("Hay 1 error en el envío");
    }

    // Blocks against a server that defers for now or refuses for good: a deferral tried again
    // in the next block is no error on the panel nor in the notice, its row keeps no reply code
    // once delivered, and the campaign reads sent only when nothing is left to send.
    void aplazadosNoSonErrores()
    {
        QFETCH(SmtpPeer::Options, servidor);
        QFETCH(QStringList, filas);
        QFETCH(QStringList, status);
        QFETCH(QStringList, avisos);
        QFETCH(QString, errores);
        SmtpPeer peer(servidor);
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Fixture::Datos d = datos(peer, {4}, 10, 0, 0);
        d.cuentas.first().useTls = 0;
        EscenarioVentana e(d);
        const QString archivo = e.resultado.campaigns.first().archivo;
        QStringList vistos;
        QObject::connect(e.dm.Avisos(), &TAvisos::Mostrado, e.ventana.get(), [&] {
            vistos << Fixture::filas(archivo, QStringLiteral("select Status from Campaigns"));
        });
        TfrmMainWexo &w = *e.ventana;
        w.show();

        e.hijo<QPushButton>("btnEnviar")->click();
        QTRY_VERIFY_WITH_TIMEOUT(terminado(w) && e.avisos().size() == avisos.size(), 30000);

        QCOMPARE(peer.recipients().size(), filas.filter(QStringLiteral("|1|")).size());
        QCOMPARE(Fixture::filas(archivo, QStringLiteral("select Correo, Status, TipoError from Correos order by rowid")),
                 filas);
        QCOMPARE(vistos, status);
        QCOMPARE(e.avisos(), avisos);
        // The panel counts what the notice counts.
        QCOMPARE(e.panel(1)->Texto(), QStringLiteral("Enviado %1 correos").arg(peer.recipients().size()));
        QCOMPARE(e.panel(2)->Texto(), errores);
        QCOMPARE(e.texto("lblErrores"), errores);
    }

    // A run whose mails all fail: the notice and the panel say so, never that it was sent.
    void fallosNoSonExito()
    {
        const quint16 cerrado = Fixtures::closedPort();
        Fixture::Datos d = datos(*FPeer, {2}, 10, 0, 0);
        d.cuentas.first().puerto = cerrado;
        EscenarioVentana e(d);
        TfrmMainWexo &w = *e.ventana;
        w.show();

        e.hijo<QPushButton>("btnEnviar")->click();
        QTRY_VERIFY_WITH_TIMEOUT(terminado(w) && !e.avisos().isEmpty(), 30000);

        QCOMPARE(e.avisos(), QStringList{QStringLiteral("La campaña Primavera terminó con errores: 0 correos enviados y 2 con error.")});
        QCOMPARE(e.texto("lblCampaigns"), QStringLiteral("Primavera"));
        QCOMPARE(e.texto("lblTotalCorreoCampaign"), QStringLiteral("La campaña ha sido enviada con errores"));
        QCOMPARE(Fixture::filas(e.resultado.campaigns.first().archivo, QStringLiteral("select Status from Campaigns")),
                 QStringList{QStringLiteral("3")});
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
        // Mails left to send: the campaign is pending, on file and on its card.
        QCOMPARE(Fixture::filas(e.resultado.campaigns.first().archivo, QStringLiteral("select Status from Campaigns")),
                 QStringList{QStringLiteral("0")});
        const QAbstractItemModel *tarjetas = e.hijo<QAbstractItemView>("grdCampaigns")->model();
        QVERIFY2(tarjetas->index(0, TdmWexo::colStatus).data().toString().endsWith(QStringLiteral(" - Pendiente")),
                 qPrintable(tarjetas->index(0, TdmWexo::colStatus).data().toString()));
        QCOMPARE(e.panel(3)->Texto(), QStringLiteral("Envío detenido"));
        QCOMPARE(w.Correctos(), 1);
        QVERIFY(e.activo("btnEnviar"));
        // The end-of-run notice shows, and holds nothing.
        QCOMPARE(e.avisos(), QStringList{QStringLiteral("A la campaña Primavera le quedan 3 correos pendientes.")});
        QVERIFY(e.ventanaAviso()->isVisible() && !QApplication::activeModalWidget());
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

    // With no notification area closing the window is the only way out: it ends the program,
    // after the mail in hand, whose outcome is written.
    void cerrarSinBandejaTermina()
    {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        const int antes = int(FPeer->messages().size());
        EscenarioVentana e(datos(*FPeer, {3}, 10, 5, 1));
        TfrmMainWexo &w = *e.ventana;
        w.show();
        QObject::connect(&w.Log(), &TLogEnvio::LineaAgregada, &w, [&w](const QString &linea) {
            if (linea.startsWith(QStringLiteral("Esperando ")))
                QTimer::singleShot(0, &w, [&w] { w.close(); });
        });
        e.hijo<QPushButton>("btnEnviar")->click();
        QTimer guardia; // never hang the suite
        guardia.setSingleShot(true);
        QObject::connect(&guardia, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
        guardia.start(30000);

        QCOMPARE(QCoreApplication::exec(), 0);

        QVERIFY(!w.isVisible());
        QVERIFY(!w.EnvioActivo());
        QCOMPARE(FPeer->messages().size(), antes + 1);
        const QStringList filas = estados(e.resultado.campaigns.first().archivo);
        QCOMPARE(filas.filter(QStringLiteral("|1")).size(), 1);
        QCOMPARE(filas.filter(QStringLiteral("|0")).size(), 2);
    }
};

QTEST_MAIN(TestMainWexoEnvio)
#include "tst_mainwexo_envio.moc"
