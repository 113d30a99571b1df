// The sender's main window: the countdown, the counters and their texts, the campaign cards,
// what Enviar refuses, the application's error handler and the window's own behaviour.
#include "EscenarioVentana.h"

#include "uAplicacionWexo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <new>
#include <stdexcept>

namespace {

// Makes one campaign for each entry of destinatarios, the entry being its number of recipients.
// There are three names, so the list may hold three entries at most. A limiteDia of 0 counts as
// reached before any mail has gone out.
Fixture::Datos datos(const QList<int> &destinatarios, bool conCuenta = true, int limiteDia = 500)
{
    Fixture::Datos d;
    if (conCuenta)
        d.cuentas << cuentaVentas(QStringLiteral("127.0.0.1"), 9); // no test here reaches a run
    const QStringList nombres = {QStringLiteral("Primavera"), QStringLiteral("Verano"), QStringLiteral("Otoño")};
    for (int i = 0; i < destinatarios.size(); ++i)
        d.campaigns << Fixture::Campaign{nombres.at(i), destinatarios.at(i)};
    // Minutos_PorEnviar ends up as seconds in the window: the 3 given here shows as "Faltan 3
    // segundos" after Enviar.
    d.opciones = {{QStringLiteral("Minutos_PorEnviar"), 3}, {QStringLiteral("Total_Correos_Dia"), limiteDia}};
    return d;
}

QColor colorDe(const QWidget *control)
{
    return control->palette().color(QPalette::WindowText);
}

// Throws from its event handler, as a faulty handler would.
class Lanzador : public QObject
{
public:
    explicit Lanzador(bool memoria) : FMemoria(memoria) {}
    bool event(QEvent *e) override
    {
        // Only the posted User event throws; other events the object receives take the normal
        // path.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Running out of memory is a case of its own, because the window adds a notice for it that
        // other errors do not get.
        if (FMemoria)
            throw std::bad_alloc();
        throw std::runtime_error("falla de prueba");
    }

private:
    bool FMemoria;
};

} // namespace

// Each test builds its own scenario, a data folder with a main window on it, and works the window
// through child widgets looked up by name. Results are read from the labels, the panels, the
// report lines and the recorded notices, so no test waits for a user.
class TestMainWexo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // No notification service: notifications show as (recorded) message boxes.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // Each row lists the steps to perform and the state expected after the last one. A count of 0
    // is ambiguous, as it stands both for the initial state and for sending, so the text of panel
    // 3 tells them apart; -1 means stopped with Detener.
    void cuentaRegresiva_data()
    {
        QTest::addColumn<int>("limiteDia");
        QTest::addColumn<QStringList>("pasos");
        QTest::addColumn<int>("segundos");
        QTest::addColumn<QString>("panel3");
        QTest::addColumn<bool>("libre"); // Enviar, accounts combo and cards usable
        QTest::addColumn<bool>("detener");
        QTest::addColumn<bool>("reloj");

        const QString detenido = QStringLiteral("Envío detenido");
        QTest::newRow("al inicio") << 500 << QStringList{} << 0 << "Detenido por ahora" << true << false << false;
        QTest::newRow("Enviar") << 500 << QStringList{"enviar"} << 3 << "Faltan 3 segundos" << false << true << true;
        QTest::newRow("un tic") << 500 << QStringList{"enviar", "tic"} << 2 << "Faltan 2 segundos" << false << true
                                << true;
        // A double click cuts the countdown short: it goes from 3 straight to 1, and the clock
        // keeps running for the last second.
        QTest::newRow("doble clic en la cuenta")
            << 500 << QStringList{"enviar", "panel3"} << 1 << "Faltan 1 segundos" << false << true << true;
        // With no countdown running there is nothing to shorten, so the double click must not
        // start one.
        QTest::newRow("doble clic detenido") << 500 << QStringList{"panel3"} << 0 << "Detenido por ahora" << true
                                             << false << false;
        QTest::newRow("Detener en la cuenta")
            << 500 << QStringList{"enviar", "tic", "detener"} << -1 << detenido << true << false << false;
        QTest::newRow("doble clic tras Detener")
            << 500 << QStringList{"enviar", "detener", "panel3"} << -1 << detenido << true << false << false;
        // At the daily limit the countdown ends in the sending state without a run.
        QTest::newRow("límite del día")
            << 0 << QStringList{"enviar", "panel3", "tic"} << 0 << "Enviando" << false << true << false;
        // Once the count has reached 0, a double click must not put it back to 1.
        QTest::newRow("doble clic enviando")
            << 0 << QStringList{"enviar", "panel3", "tic", "panel3"} << 0 << "Enviando" << false << true << false;
        QTest::newRow("Detener enviando")
            << 0 << QStringList{"enviar", "panel3", "tic", "detener"} << -1 << detenido << true << false << false;
    }

    void cuentaRegresiva()
    {
        QFETCH(int, limiteDia);
        QFETCH(QStringList, pasos);
        EscenarioVentana e(datos({2}, true, limiteDia));
        TfrmMainWexo &w = *e.ventana;
        w.show();

        for (const QString &paso : std::as_const(pasos)) {
            if (paso == QLatin1String("enviar")) {
                e.hijo<QPushButton>("btnEnviar")->click();
            } else if (paso == QLatin1String("tic")) {
                // The tick is measured from the current value, which must be above 0: a stopped
                // clock would never bring the next value.
                const int antes = w.Segundos();
                QVERIFY(antes > 0);
                QTRY_COMPARE(w.Segundos(), antes - 1); // the real one-second timer
            } else if (paso == QLatin1String("panel3")) {
                QTest::mouseDClick(e.panel(3), Qt::LeftButton);
            } else {
                // Any other word lands here, so a misspelt step would press Detener.
                e.hijo<QPushButton>("btnDetener")->click();
            }
        }

        QTEST(w.Segundos(), "segundos");
        QTEST(e.panel(3)->Texto(), "panel3");
        QFETCH(bool, libre);
        QCOMPARE(e.activo("btnEnviar"), libre);
        QCOMPARE(e.activo("grdCampaigns"), libre);
        // Rows that never press Enviar make no claim about the accounts combo.
        if (pasos.contains(QStringLiteral("enviar")))
            QCOMPARE(e.activo("lcbCuentas"), libre);
        QTEST(e.activo("btnDetener"), "detener");
        QTEST(e.hijo<QTimer>("timWEXO")->isActive(), "reloj");
        // No row may have a sending thread at work, not even those whose panel reads "Enviando".
        QVERIFY(!w.EnvioActivo());
        // The notice is due only when the countdown runs out at a limit of 0: the count goes 3,
        // then 1 by the double click, then 0 by the tick. It stays recorded if Detener follows.
        const bool enLimite = limiteDia == 0 && pasos.contains(QStringLiteral("tic"));
        QCOMPARE(e.avisos().contains(QStringLiteral("Has enviado el maximo de correos del día")), enLimite);
    }

    // n is used both as the mails sent and as the errors of the window, while deHoy is the
    // separate count for the day, compared with limite.
    void contadores_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("deHoy");
        QTest::addColumn<int>("limite");
        QTest::addColumn<QString>("enviados");
        QTest::addColumn<QString>("errores");
        QTest::addColumn<QString>("dia");
        QTest::addColumn<QColor>("colorDia");

        const QColor negro(Qt::black);
        const QColor rojo(0xFF, 0, 0);
        QTest::newRow("ninguno") << 0 << 0 << 500 << "Ningún correo se ha enviado" << "No hay errores"
                                 << "No se ha enviado ningún correo en todo el día" << negro;
        // The run's texts have a singular form, but the day's text keeps its plural even for 1.
        QTest::newRow("uno") << 1 << 1 << 500 << "Enviado 1 correo" << "Hay 1 error en el envío"
                             << "Se han enviado en el día 1 correos" << negro;
        QTest::newRow("varios") << 7 << 7 << 500 << "Enviado 7 correos" << "Hay 7 errores en el envío"
                                << "Se han enviado en el día 7 correos" << negro;
        // The limit counts as reached when the day's count equals it: 3 of 3 already turns the
        // text red, although this window has sent only 2.
        QTest::newRow("límite alcanzado") << 2 << 3 << 3 << "Enviado 2 correos" << "Hay 2 errores en el envío"
                                          << "Ya se completó el total de correos por día (3 correos)." << rojo;
        // With a limit of 0 the limit text wins over the one for no mails sent.
        QTest::newRow("límite 0") << 0 << 0 << 0 << "Ningún correo se ha enviado" << "No hay errores"
                                  << "Ya se completó el total de correos por día (0 correos)." << rojo;
    }

    void contadores()
    {
        QFETCH(int, n);
        QFETCH(int, deHoy);
        QFETCH(int, limite);
        EscenarioVentana e(datos({1}, true, limite));
        // The window is never shown in this test, so the database is opened by hand.
        e.dm.AbrirBase(QStringLiteral("Pruebas.sdb"));
        // The day's count must stand before the setters run, since they are the last calls that
        // can bring the day label up to date.
        for (int i = 0; i < deHoy; ++i)
            e.dm.AumentarCorreoDia();

        e.ventana->setCorrectos(n);
        e.ventana->setError(n);

        QTEST(e.panel(1)->Texto(), "enviados");
        QTEST(e.texto("lblEnviados"), "enviados");
        QCOMPARE(e.panel(1)->Color(), n > 0 ? QColor(0x00, 0x80, 0x00) : QColor(Qt::black));
        QTEST(e.panel(2)->Texto(), "errores");
        QTEST(e.texto("lblErrores"), "errores");
        QCOMPARE(e.panel(2)->Color(), n > 0 ? QColor(0xFF, 0x00, 0x00) : QColor(Qt::black));
        // The button must be usable as soon as the error count is above 0, though the test itself
        // logs no line.
        QCOMPARE(e.activo("btnVerErrores"), n > 0);
        QTEST(e.texto("lblCorreosDia"), "dia");
        QTEST(colorDe(e.hijo<QLabel>("lblCorreosDia")), "colorDia");
    }

    void tarjetasYPendientes_data()
    {
        QTest::addColumn<QList<int>>("destinatarios");
        QTest::addColumn<QString>("campaign");
        QTest::addColumn<QString>("pendientes");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("total");

        QTest::newRow("sin campañas") << QList<int>{} << "Campaña" << "Seleccione una campaña"
                                      << "Seleccione una campaña" << "No se tienen correos por enviar";
        // The campaign's label has a singular form for one mail; the overall total does not.
        QTest::newRow("una, un correo") << QList<int>{1} << "Primavera" << "1 correo por enviar en la campaña"
                                        << "Base Pruebas.sdb" << "Se tienen 1 correos por enviar";
        // The campaign's label counts the loaded campaign alone, 3, while the total adds up all
        // cards: 3 + 2 = 5.
        QTest::newRow("dos") << QList<int>{3, 2} << "Primavera" << "3 correos pendientes en la campaña"
                             << "Base Pruebas.sdb" << "Se tienen 5 correos por enviar";
    }

    void tarjetasYPendientes()
    {
        QFETCH(QList<int>, destinatarios);
        EscenarioVentana e(datos(destinatarios));
        // The checks below need Primavera at row 0 and Verano at row 1, so the dates are put in
        // order before the window lists the cards.
        e.fechasEnOrden();
        e.ventana->show();

        const auto *tarjetas = e.hijo<QAbstractItemView>("grdCampaigns");
        QCOMPARE(tarjetas->model()->rowCount(), destinatarios.size());
        QTEST(e.texto("lblCampaigns"), "campaign");
        QTEST(e.texto("lblTotalCorreoCampaign"), "pendientes");
        QTEST(e.texto("lblBase"), "base");
        QTEST(e.texto("lblTotalCorreos"), "total");
        if (destinatarios.isEmpty()) {
            // Without campaigns nothing is loaded and Campaign() is null. The return keeps the
            // checks below from calling first() on an empty list.
            QVERIFY(!e.ventana->Campaign());
            return;
        }
        // The first card is current, and its campaign loaded, without any click.
        QCOMPARE(tarjetas->currentIndex().row(), 0);
        QCOMPARE(e.ventana->PorEnviar(), destinatarios.first());
        if (destinatarios.size() > 1) {
            // Focusing another card loads its campaign.
            const QModelIndex segunda = tarjetas->model()->index(1, TdmWexo::colNombre);
            // The view is looked up again because tarjetas points to a const object and
            // setCurrentIndex changes it.
            e.hijo<QAbstractItemView>("grdCampaigns")->setCurrentIndex(segunda);
            QCOMPARE(e.texto("lblCampaigns"), QStringLiteral("Verano"));
            QCOMPARE(e.texto("lblTotalCorreoCampaign"), QStringLiteral("2 correos pendientes en la campaña"));
            QCOMPARE(e.ventana->Campaign()->NombreCampaign(), QStringLiteral("Verano"));
        }
    }

    void enviarSinCuentasOCampaigns_data()
    {
        QTest::addColumn<bool>("conCuenta");
        QTest::addColumn<QList<int>>("destinatarios");
        QTest::addColumn<bool>("baseAbierta");
        QTest::addColumn<QString>("aviso");

        // Here a campaign exists and loading it gives the window its database. The rows without
        // campaigns have none to load, so they ask for the database to be opened by hand.
        QTest::newRow("sin cuentas") << false << QList<int>{2} << false
                                     << "No hay cuentas dadas de alta en Velora Mailing.";
        // Both missing: the accounts come first.
        QTest::newRow("sin nada") << false << QList<int>{} << true << "No hay cuentas dadas de alta en Velora Mailing.";
        QTest::newRow("sin campañas") << true << QList<int>{} << true << "No hay campañas por enviar.";
    }

    void enviarSinCuentasOCampaigns()
    {
        QFETCH(bool, conCuenta);
        QFETCH(QList<int>, destinatarios);
        QFETCH(QString, aviso);
        EscenarioVentana e(datos(destinatarios, conCuenta));
        QFETCH(bool, baseAbierta);
        if (baseAbierta)
            e.dm.AbrirBase(QStringLiteral("Pruebas.sdb"));
        e.ventana->show();

        e.hijo<QPushButton>("btnEnviar")->click();

        // Both lists are compared whole: one refusal gives exactly one report line and one notice
        // with the same text.
        QCOMPARE(e.ventana->Log().Lineas(), QStringList{aviso});
        QCOMPARE(e.avisos(), QStringList{aviso});
        // The panel keeps its initial text instead of "Envío detenido", because no countdown was
        // ever started.
        QCOMPARE(e.panel(3)->Texto(), QStringLiteral("Detenido por ahora"));
        QVERIFY(e.activo("btnEnviar"));
    }

    void erroresDeLosManejadores_data()
    {
        QTest::addColumn<bool>("memoria");
        QTest::addColumn<QString>("linea");
        QTest::addColumn<QStringList>("avisos");

        QTest::newRow("error") << false << "Error no controlado: falla de prueba" << QStringList{};
        QTest::newRow("sin memoria")
            << true << "Error no controlado: std::bad_alloc"
            << QStringList{"No hay memoria para continuar. Cierra y Abre WEXO para intentar liberar recursos."};
    }

    void erroresDeLosManejadores()
    {
        QFETCH(bool, memoria);
        EscenarioVentana e(datos({1}));
        // The cast is unchecked and relies on main() having created a TAplicacionWexo rather than
        // a plain QApplication.
        auto &app = static_cast<TAplicacionWexo &>(*qApp);
        // The handler holds a reference to the local scenario, so it has to be removed before the
        // scenario goes away. No check stands between setting and removing it, since a failing one
        // would return early and leave it in place.
        app.setManejadorExcepciones([&e](const std::exception &error) { e.ventana->apeZARNException(error); });

        Lanzador lanzador(memoria);
        // Qt's event queue takes ownership of the event. It is delivered through the application,
        // which has to catch what the receiver throws: an exception that got past it would end the
        // test here.
        QCoreApplication::postEvent(&lanzador, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&lanzador);
        app.setManejadorExcepciones({});

        // value(0) gives an empty string when there is no line, so a silent handler fails the
        // comparison instead of an index check.
        QTEST(e.ventana->Log().Lineas().value(0), "linea");
        QTEST(e.avisos(), "avisos"); // the error itself shows no box
        QVERIFY(e.activo("btnVerErrores"));
    }

    void erroresAlCargarYAlEnviar()
    {
        EscenarioVentana e(datos({2}));
        // Written before the window is first shown, so that the first listing of the cards already
        // meets it.
        Fixtures::writeFile(e.dm.RutaCampaigns() + QStringLiteral("Rota.cam"), "esto no es una campaña");
        e.ventana->show();

        // The unreadable file is reported and left out; the good one is listed and loaded.
        QCOMPARE(e.hijo<QAbstractItemView>("grdCampaigns")->model()->rowCount(), 1);
        QCOMPARE(e.ventana->Log().Count(), 1);
        QVERIFY(e.ventana->Log().Lineas().first().startsWith(QStringLiteral("Error no controlado: ")));
        QCOMPARE(e.texto("lblCampaigns"), QStringLiteral("Primavera"));

        // A campaign whose main database is gone: Enviar says why on screen (the status bar and
        // a notice) and in the report, and nothing starts. The unreadable file is not reported
        // again by the refresh.
        Fixture::ejecutar(e.resultado.campaigns.first().archivo,
                          QStringLiteral("update Campaigns set Base = 'Desaparecida.sdb'"));
        // The campaign file was changed behind the window's back, so the refresh is called
        // directly to load it again.
        e.ventana->FormShow();
        e.hijo<QPushButton>("btnEnviar")->click();
        const QString motivo = QStringLiteral("No se puede enviar la campaña \"Primavera\": No se encontró la base de "
                                              "datos \"Desaparecida.sdb\"");
        // One line from loading plus one from Enviar: a third would mean that the refresh had
        // reported Rota.cam again.
        QCOMPARE(e.ventana->Log().Count(), 2);
        QVERIFY2(e.ventana->Log().Lineas().last().startsWith(motivo), qPrintable(e.ventana->Log().Lineas().last()));
        // The database engine's own message closes the line in brackets, after the Spanish
        // explanation.
        QVERIFY(e.ventana->Log().Lineas().last().endsWith(QStringLiteral("unable to open database file)")));
        QCOMPARE(e.panel(0)->Texto(), e.ventana->Log().Lineas().last());
        QCOMPARE(e.avisos(), QStringList{e.ventana->Log().Lineas().last()});
        QVERIFY(e.ventanaAviso()->isVisible());
        // 0 and not -1: the send was refused before a countdown existed, so there was nothing to
        // stop.
        QCOMPARE(e.ventana->Segundos(), 0);
        QVERIFY(e.activo("btnEnviar"));
        QVERIFY(!e.activo("lcbCuentas"));
        // Notices appear in their own window; a message box would have been counted here.
        QCOMPARE(e.cajas.count(), 0);
    }

    // A data folder with damaged files: a campaign file of random bytes, an empty one, and a
    // truncated main database that a good campaign names. Each bad file gets one Spanish line
    // that names it; Enviar on the campaign whose database is damaged says why on screen; the
    // good campaigns stay listed; no bad file changes by a byte.
    void archivosDanados()
    {
        EscenarioVentana e(datos({2, 1}));
        e.fechasEnOrden();
        const QString campaigns = e.dm.RutaCampaigns();
        QByteArray azar(4096, Qt::Uninitialized);
        // Random content cannot in practice pass for a database, as the first 16 bytes of an
        // SQLite file are fixed.
        for (char &c : azar)
            c = char(QRandomGenerator::global()->bounded(256));
        Fixtures::writeFile(campaigns + QStringLiteral("Roto.cam"), azar);
        Fixtures::writeFile(campaigns + QStringLiteral("Vacio.cam"), {});
        QFile base(e.resultado.base);
        QVERIFY(base.open(QIODevice::ReadOnly));
        const QByteArray completa = base.readAll();
        const QString truncada = e.dm.RutaDataBase() + QStringLiteral("Truncada.sdb");
        // Half the file keeps the header but loses later pages, so it still looks like a database
        // and must be reported as damaged, unlike the random bytes.
        Fixtures::writeFile(truncada, completa.left(completa.size() / 2));
        // Only the second campaign, Verano, is moved to the truncated database; Primavera stays on
        // the good one.
        Fixture::ejecutar(e.resultado.campaigns.at(1).archivo, QStringLiteral("update Campaigns set Base = 'Truncada.sdb'"));
        const QStringList malos = {campaigns + QStringLiteral("Roto.cam"), campaigns + QStringLiteral("Vacio.cam"), truncada};
        // Gives one checksum for each bad file, in the order of malos, or an empty list as soon as
        // one of them cannot be read.
        const auto sumas = [&malos] {
            QStringList todas;
            for (const QString &archivo : malos) {
                QFile f(archivo);
                if (!f.open(QIODevice::ReadOnly))
                    return QStringList();
                todas << QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
            }
            return todas;
        };
        const QStringList antes = sumas();
        // Without this check, two failed readings would give two empty lists, and the final
        // comparison would pass without having compared anything.
        QCOMPARE(antes.size(), 3);

        TfrmMainWexo &w = *e.ventana;
        w.show();
        w.FormShow(); // a refresh tells nothing new
        // There are four campaign files in the folder, and only the two readable ones get a card.
        QCOMPARE(e.hijo<QAbstractItemView>("grdCampaigns")->model()->rowCount(), 2);
        // The whole report is compared after two listings, so each bad file has its line only
        // once. The Spanish part gives the bare file name, while the engine's part gives the full
        // path through %1.
        QCOMPARE(w.Log().Lineas(),
                 QStringList({QStringLiteral("Error no controlado: El archivo \"Roto.cam\" no es un archivo de campaña o "
                                             "está dañado. Restáurelo de una copia de seguridad o quítelo de la carpeta "
                                             "de campañas. (Cannot open \"%1\": file is encrypted or is not a database)")
                                  .arg(malos.at(0)),
                              QStringLiteral("Error no controlado: El archivo \"Vacio.cam\" no tiene las tablas de una "
                                             "campaña: está vacío o incompleto. Vuelva a crear la campaña en Velora "
                                             "Mailing o quite el archivo de la carpeta de campañas. (no such table: "
                                             "Campaigns)")}));

        // The campaign on the truncated database: Enviar says why, and nothing starts.
        auto *tarjetas = e.hijo<QAbstractItemView>("grdCampaigns");
        tarjetas->setCurrentIndex(tarjetas->model()->index(1, TdmWexo::colNombre));
        QCOMPARE(w.Campaign()->NombreCampaign(), QStringLiteral("Verano"));
        e.hijo<QPushButton>("btnEnviar")->click();
        // The third line, after the two from loading; it is empty if Enviar reported nothing.
        const QString motivo = w.Log().Lineas().value(2);
        QVERIFY2(motivo.startsWith(QStringLiteral("No se puede enviar la campaña \"Verano\": La base de datos "
                                                  "\"Truncada.sdb\" está dañada. Restáurela de una copia de seguridad. (")),
                 qPrintable(motivo));
        QCOMPARE(e.panel(0)->Texto(), motivo);
        QCOMPARE(e.avisos(), QStringList{motivo});
        QVERIFY(!e.activo("btnDetener"));

        // The good campaign still starts.
        tarjetas->setCurrentIndex(tarjetas->model()->index(0, TdmWexo::colNombre));
        e.hijo<QPushButton>("btnEnviar")->click();
        // The earlier refusal leaves nothing behind: the countdown starts at its full 3 seconds.
        // Detener follows at once, well before a run could begin.
        QCOMPARE(w.Segundos(), 3);
        e.hijo<QPushButton>("btnDetener")->click();

        // Covers everything done since the first reading: two listings, a refused send and the
        // start of another campaign.
        QCOMPARE(sumas(), antes);
    }

    void informe()
    {
        EscenarioVentana e(datos({1}));
        TfrmMainWexo &w = *e.ventana;
        QVERIFY(!e.activo("btnVerErrores"));
        w.AgregarLog(QStringLiteral("Se inicio el envío."));
        w.AgregarLog(QStringLiteral("Canción enviada"));
        // Ordinary lines are enough to enable the button; no error is needed.
        QVERIFY(e.activo("btnVerErrores"));

        const QString archivo = e.home.path() + QStringLiteral("/informe.txt");
        QVERIFY(w.GuardarInforme(archivo));
        QFile guardado(archivo);
        QVERIFY(guardado.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(guardado.readAll()), QStringLiteral("Se inicio el envío.\nCanción enviada\n"));
        // A folder that does not exist: the user is told, nothing is written.
        QVERIFY(!w.GuardarInforme(e.home.path() + QStringLiteral("/no/existe/informe.txt")));
        // The count also shows that the successful save before it opened no box.
        QCOMPARE(e.cajas.count(), 1);

        w.mnLimpiarinformeClick();
        QVERIFY(w.Log().isEmpty());
        QVERIFY(!e.activo("btnVerErrores"));
    }

    void ventanaDeBandeja()
    {
        EscenarioVentana e(datos({1}));
        TfrmMainWexo &w = *e.ventana;

        // Shown at the bottom right of the work area, 10 pixels from its edges; on a screen
        // narrower than the window, at the area's left edge.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The available area leaves out what the desktop reserves, such as a task bar.
        const QRect area = w.screen()->availableGeometry();
        const QRect marco = w.frameGeometry();
        QCOMPARE(marco.bottom(), area.bottom() - 10);
        // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 1919 and
        // a frame 400 wide, left is 1919 - 10 - 400 + 1 = 1510, and the frame covers 1510 to 1909.
        // If the result falls left of the area, max() holds the window at its edge.
        QCOMPARE(marco.left(), std::max(area.left(), area.right() - 10 - marco.width() + 1));
        QVERIFY(w.isVisible());
        w.bbtOcultarClick();
        QVERIFY(!w.isVisible());
        // The tray object must exist even though the window is now hidden.
        QVERIFY(e.hijo<QObject>("tryVOSK"));

        // Fading out on deactivation: from 255 in steps of 10, down to 95 (16 steps), then
        // opaque again on activation.
        for (int i = 0; i < 17; ++i)
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support setting window opacity");
        // The 17 warnings announced above are the 16 fading steps, (255 - 95) / 10, plus the
        // return to opaque. QTest fails a test whose announced message never comes, so this counts
        // on a platform plugin without window opacity.
        w.apeZARNDeactivate();
        QTRY_COMPARE(w.Alfa(), 95);
        // The opacity is a fraction, 95 / 255 or about 0.37, so it is scaled back and rounded
        // before comparing.
        QCOMPARE(qRound(w.windowOpacity() * 255), 95);
        w.apeZARNActivate();
        QCOMPARE(w.Alfa(), 255);
        QCOMPARE(w.windowOpacity(), 1.0);
    }
};

// Written out because QTEST_MAIN would create a plain QApplication, while the test of the
// exception handler casts qApp to TAplicacionWexo. The application is declared first, so it
// outlives the test object.
int main(int argc, char *argv[])
{
    TAplicacionWexo app(argc, argv);
    TestMainWexo test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwexo.moc"
