// Runs of the sending thread over real campaign files, to a real SMTP peer.
#include "ResumenCorreo.h"
#include "Fixtures.h"
#include "SmtpPeer.h"
#include "VeloraFixture.h"
#include "VentanaPrueba.h"

#include "dSMTP.h"
#include "db/Values.h"
#include "fMainWexo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using Fixture::filas;

namespace {

const QString Nombre = QStringLiteral("Promo");

// A loopback port where nothing listens: connecting is refused at once.
quint16 puertoCerrado()
{
    QTcpServer servidor;
    servidor.listen(QHostAddress::LocalHost, 0);
    return servidor.serverPort();
}

Fixture::Cuenta cuenta(QChar letra, quint16 puerto, int useTls = 0, const QString &usuario = {},
                       const QString &clave = {})
{
    return {QStringLiteral("Cuenta %1").arg(letra.toUpper()), QStringLiteral("%1@velora.test").arg(letra),
            QStringLiteral("127.0.0.1"), puerto, useTls, usuario, clave};
}

QList<QPair<QString, QVariant>> opciones(int bloque, int espera, int cambiar, bool automatico = false,
                                         int totalDia = 500)
{
    return {{QStringLiteral("Correos_Bloque"), bloque},
            {QStringLiteral("Espera_Correos"), espera},
            {QStringLiteral("Correos_Cambiar"), cambiar},
            {QStringLiteral("Cambio_Automatico_Cuentas"), automatico},
            {QStringLiteral("Total_Correos_Dia"), totalDia}};
}

// "a@velora.test" for each "Conectando a a@velora.test en 127.0.0.1" of the report.
QStringList conexiones(const VentanaPrueba &ventana)
{
    QStringList cuentas;
    for (const QString &linea : ventana.lineas(QStringLiteral("Conectando a ")))
        cuentas << linea.section(u' ', 2, 2);
    return cuentas;
}

QString notificacion(const QString &texto)
{
    return QStringList{TfrmMainWexo::TextoTitulo(), QStringLiteral("La campaña finalizo"), texto}.join(u'|');
}

// A campaign "Promo" made by the fixture library and loaded, with the window double on it.
struct Envio
{
    Envio(const QList<Fixture::Cuenta> &cuentas, Fixture::Campaign campaign, const QList<QPair<QString, QVariant>> &op)
    {
        Fixture::Datos datos;
        datos.cuentas = cuentas;
        campaign.nombre = Nombre;
        datos.campaigns << campaign;
        datos.opciones = op;
        hecho = Fixture::crear(e.dm, datos);
        archivo = hecho.campaigns.first().archivo;
        e.dm.AbrirCuentas(true);
        primeraCuenta = e.dm.Cuentas()->ID();
        campaign_ = std::make_unique<TCampaign>(&e.dm, Nombre);
        campaign_->Cargar();
        ventana = std::make_unique<VentanaPrueba>(e.dm, campaign_.get());
    }

    bool correr(const std::function<void(TPelkEnvioThread &)> &preparar = {})
    {
        return correrEnvio(e.dm, *ventana, *campaign_, primeraCuenta, preparar);
    }

    // Status of the To rows, in address order.
    QStringList statusPara() const
    {
        return filas(archivo, QStringLiteral("select Status from Correos where Tipo_Mail = 0 order by Correo"));
    }

    EntornoEnvio e;
    Fixture::Resultado hecho;
    QString archivo;
    qint64 primeraCuenta = 0;
    std::unique_ptr<TCampaign> campaign_;
    std::unique_ptr<VentanaPrueba> ventana;
};

using namespace ResumenCorreo;

} // namespace

class tst_Envio : public QObject
{
    Q_OBJECT

private slots:
    // To, CC and BCC recipients, a body file with two pictures, an attachment, and three
    // accounts of which the first refuses: the mails go through the second one.
    void envioCompleto()
    {
        SmtpPeer::Options tls;
        tls.tls = SmtpPeer::Tls::StartTls;
        tls.authUser = QStringLiteral("usuario");
        tls.authPassword = QStringLiteral("secreto");
        SmtpPeer peer(tls);
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        QList<QPair<QString, QVariant>> op = opciones(10, 0, 100);
        op << qMakePair(QStringLiteral("Respuesta_Otro_Mail"), QVariant(QStringLiteral("respuestas@velora.test")))
           << qMakePair(QStringLiteral("Respuesta_Lectura"), QVariant(1));
        Envio envio({cuenta(u'a', puertoCerrado()), cuenta(u'b', peer.port(), 2, tls.authUser, tls.authPassword),
                     cuenta(u'c', peer.port())},
                    {Nombre, 3, 2, 1}, op);
        VentanaPrueba &v = *envio.ventana;
        QVERIFY(envio.correr([&peer](TPelkEnvioThread &hilo) { hilo.dmSMTP()->setCertificadosCA(peer.caCertificates()); }));

        // The peer: one mail per To recipient, every CC address on each, the BCC list nowhere.
        const QList<SmtpPeer::Message> mensajes = peer.messages();
        QCOMPARE(mensajes.size(), 3);
        for (int k = 0; k < mensajes.size(); ++k) {
            const SmtpPeer::Message &m = mensajes.at(k);
            QCOMPARE(m.mailFrom, QStringLiteral("b@velora.test"));
            QCOMPARE(m.recipients, QStringList({QStringLiteral("para%1@velora.test").arg(k + 1),
                                                QStringLiteral("cc1@velora.test"), QStringLiteral("cc2@velora.test")}));
            QVERIFY(m.tls);
            QCOMPARE(m.authUser, tls.authUser);
            QVERIFY(!m.raw.contains("cco1"));
        }

        const QJsonObject resumen = peer.parse(0);
        QCOMPARE(SmtpPeer::structure(resumen),
                 QStringLiteral("multipart/mixed(multipart/related(text/html,image/png,image/png),text/plain)"));
        QCOMPARE(resumen.value(QStringLiteral("defects")).toArray().size(), 0);
        QCOMPARE(encabezado(resumen, "subject"), QStringLiteral("Novedades para  Ana"));
        QCOMPARE(encabezado(resumen, "from"), QStringLiteral("Cuenta B <b@velora.test>"));
        QCOMPARE(encabezado(resumen, "to"), QStringLiteral("Ana Peña 1 <para1@velora.test>"));
        QCOMPARE(encabezado(resumen, "cc"),
                 QStringLiteral("Ana Peña 1 <cc1@velora.test>, Luis Peña 2 <cc2@velora.test>"));
        QCOMPARE(encabezado(resumen, "organization"), QStringLiteral("Empresa de Prueba"));
        QCOMPARE(encabezado(resumen, "reply-to"), QStringLiteral("respuestas@velora.test"));
        QCOMPARE(encabezado(resumen, "disposition-notification-to"), QStringLiteral("Cuenta B <b@velora.test>"));

        const QJsonObject html = nodo(resumen, {0, 0});
        QCOMPARE(campo(html, "charset"), QStringLiteral("utf-8"));
        const QString texto = campo(html, "text");
        for (const int parte : {1, 2}) {
            QString id = campo(nodo(resumen, {0, parte}), "content_id");
            id.remove(u'<').remove(u'>');
            QVERIFY2(texto.contains(QStringLiteral("src=\"cid:%1\"").arg(id)), qPrintable(texto));
        }
        QVERIFY(!texto.contains(envio.hecho.campaigns.first().uid));
        for (const char *valor : {"Lic.", " Ana ", " Pe&ntilde;a 1 ", " Empresa 1 ", "canci&oacute;n del ni&ntilde;o"})
            QVERIFY2(texto.contains(QString::fromUtf8(valor)), valor);
        QCOMPARE(campo(nodo(resumen, {1}), "filename"), QStringLiteral("Lista de precios.txt"));

        // Every row's outcome.
        const QStringList para = filas(envio.archivo, QStringLiteral(
            "select Status, Error, Enviado_Desde, ifnull(TipoError, '-'), FechaEnvio, Mensaje "
            "from Correos where Tipo_Mail = 0 order by Correo"));
        QCOMPARE(para.size(), 3);
        for (const QString &fila : para) {
            const QStringList c = fila.split(u'|');
            QCOMPARE(c.mid(0, 4), QStringList({"1", "0", "b@velora.test", "-"}));
            const QDateTime enviado = Db::Values::toDateTime(c.at(4));
            QVERIFY(enviado.isValid());
            QCOMPARE(c.at(5), QStringLiteral("Enviado el ") + QLocale().toString(enviado, "ddd dd-MMM-yyyy HH:mm"));
        }
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Tipo_Mail, Status, ifnull(Error, '-'), "
                                                     "ifnull(Mensaje, '-') from Correos where Tipo_Mail <> 0")),
                 QStringList({"1|0|-|-", "1|0|-|-", "2|0|-|-"}));
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Status, Fecha_Enviado > '1900' from Campaigns")),
                 QStringList({"2|1"}));
        QCOMPARE(envio.e.dm.CorreosDeHoy(), 3);

        // What the window was told.
        QCOMPARE(conexiones(v), QStringList({"a@velora.test", "b@velora.test"}));
        QVERIFY2(v.lineas(QStringLiteral("Codigo: 111, ")).size() == 1, qPrintable(v.log.join(u'\n')));
        QVERIFY(v.log.first().startsWith(QStringLiteral("Se inicio el envío ")));
        QCOMPARE(v.lineas(QStringLiteral("Enviando (")).size(), 3);
        QVERIFY(v.log.contains(QStringLiteral("Enviando \"Novedades para [NOMBRE]\"")));
        const qsizetype fin = v.log.indexOf(QStringLiteral("***"));
        QVERIFY(fin > 0 && v.log.at(fin - 1).startsWith(QStringLiteral("Finalizó el envío ")));
        QCOMPARE(v.log.mid(fin + 1), QStringList({QString(), QStringLiteral("Finalizado, esperando siguiente campaña.")}));
        QCOMPARE(v.correctos, 3);
        QCOMPARE(v.errores, 0);
        QCOMPARE(v.finalizados, 1);
        QCOMPARE(v.timers, 0);
        QCOMPARE(v.idCuentaDevuelta, envio.primeraCuenta);
        QCOMPARE(v.enviadosCuenta, 3);
        QCOMPARE(envio.e.dm.notificaciones,
                 QStringList({notificacion(QStringLiteral("La campaña Promo ha enviado todos los correos."))}));
        QCOMPARE(envio.e.dm.memCampaigns()->Count(), 0);
    }

    // The body file in the encodings other programs may have saved it in.
    void codificacionDelCuerpo_data()
    {
        const QString cuerpo = QStringLiteral("<p>Canción para [NOMBRE]</p>");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("UTF-8") << cuerpo.toUtf8();
        QTest::newRow("UTF-8 con BOM") << QByteArray("\xEF\xBB\xBF") + cuerpo.toUtf8();
        QByteArray utf16("\xFF\xFE");
        utf16.append(reinterpret_cast<const char *>(cuerpo.utf16()), cuerpo.size() * 2);
        QTest::newRow("UTF-16 con BOM") << utf16;
        QTest::newRow("Windows-1252") << cuerpo.toLatin1();
    }

    void codificacionDelCuerpo()
    {
        QFETCH(QByteArray, bytes);
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 1, 0, 0}, opciones(10, 0, 100));
        Fixtures::writeFile(envio.hecho.campaigns.first().cuerpo, bytes);
        QVERIFY(envio.correr());
        QCOMPARE(peer.messages().size(), 1);
        const QJsonObject resumen = peer.parse(0);
        QCOMPARE(SmtpPeer::structure(resumen), QStringLiteral("multipart/mixed(text/html,text/plain)"));
        QCOMPARE(campo(nodo(resumen, {0}), "text").trimmed(), QStringLiteral("<p>Canci&oacute;n para \n Ana </p>"));
    }

    // A failure outside one mail (here the day's counter file cannot be written) ends the run:
    // the row already written stays, the end steps and the hand-back still run.
    void errorGeneral()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 3, 0, 0}, opciones(10, 0, 100));
        QVERIFY(QDir().mkpath(envio.e.dm.ArchivoCorreos())); // a folder where the file should be
        QVERIFY(envio.correr());

        VentanaPrueba &v = *envio.ventana;
        QCOMPARE(peer.messages().size(), 1);
        QCOMPARE(envio.statusPara(), QStringList({"1", "0", "0"}));
        QVERIFY2(v.log.last().startsWith(QStringLiteral("Error general: ")), qPrintable(v.log.last()));
        QVERIFY(v.log.contains(QStringLiteral("Finalizado, esperando siguiente campaña.")));
        QCOMPARE(v.finalizados, 1);
        QCOMPARE(v.timers, 1);
        QVERIFY(envio.e.dm.notificaciones.isEmpty());
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Status from Campaigns")), QStringList({"1"}));
    }

    void limitesDeBloqueYDia_data()
    {
        QTest::addColumn<int>("bloque");
        QTest::addColumn<int>("totalDia");
        QTest::addColumn<int>("yaHoy");
        QTest::addColumn<int>("enviados");
        QTest::newRow("bloque -1") << -1 << 500 << 0 << 0;
        QTest::newRow("bloque 0") << 0 << 500 << 0 << 1;
        QTest::newRow("bloque 1") << 1 << 500 << 0 << 1;
        QTest::newRow("bloque 3") << 3 << 500 << 0 << 3;
        QTest::newRow("límite del día con 9 de 10") << 10 << 10 << 9 << 1;
    }

    void limitesDeBloqueYDia()
    {
        QFETCH(int, bloque);
        QFETCH(int, totalDia);
        QFETCH(int, yaHoy);
        QFETCH(int, enviados);
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 5, 0, 0}, opciones(bloque, 0, 100, false, totalDia));
        for (int k = 0; k < yaHoy; ++k)
            envio.e.dm.AumentarCorreoDia();
        QVERIFY(envio.correr());

        QCOMPARE(peer.messages().size(), enviados);
        QCOMPARE(envio.statusPara().count(QStringLiteral("1")), enviados);
        QCOMPARE(envio.statusPara().count(QStringLiteral("0")), 5 - enviados);
        QCOMPARE(envio.e.dm.CorreosDeHoy(), yaHoy + enviados);
        // The campaign is marked at the end of every run, whatever is left.
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Status from Campaigns")), QStringList({"2"}));
        QCOMPARE(envio.ventana->timers, 1); // mails remain: the window counts down to the next block
    }

    // Three accounts refusing every connection: the first recipient tries A, B, C and C again,
    // the next ones C only, until the fifth failure moves the run back to A.
    void ordenDeLasCuentas()
    {
        const quint16 cerrado = puertoCerrado();
        Envio envio({cuenta(u'a', cerrado), cuenta(u'b', cerrado), cuenta(u'c', cerrado)}, {Nombre, 7, 0, 0},
                    opciones(10, 0, 5));
        QVERIFY(envio.correr());

        const QStringList a{"a@velora.test"}, b{"b@velora.test"}, c{"c@velora.test"};
        QCOMPARE(conexiones(*envio.ventana), a + b + c + c + c + c + c + c + a + b + c + c + c);
        QCOMPARE(envio.ventana->lineas(QStringLiteral("Error al enviar: ")).size(), 7);
        const QStringList fallos = filas(envio.archivo, QStringLiteral(
            "select distinct Status, Error, TipoError, Mensaje <> '', ifnull(Enviado_Desde, '-') from Correos"));
        QCOMPARE(fallos, QStringList({"2|1|111|1|-"}));
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Status from Campaigns")), QStringList({"3"}));
        QCOMPARE(envio.ventana->idCuentaDevuelta, envio.primeraCuenta);
        QCOMPARE(envio.ventana->timers, 0);
        // Every mail failed: the notice says so, it does not call the campaign sent.
        QCOMPARE(envio.e.dm.notificaciones, QStringList({notificacion(QStringLiteral(
                                                "La campaña Promo terminó con errores: 0 correos enviados y 7 con error."))}));
    }

    void cambioDeCuenta_data()
    {
        QTest::addColumn<bool>("rechazar");
        QTest::addColumn<bool>("automatico");
        QTest::addColumn<QStringList>("cuentas");     // connections, in order
        QTest::addColumn<QStringList>("remitentes"); // Enviado_Desde of the To rows, in address order
        const QString a = QStringLiteral("a@velora.test"), b = QStringLiteral("b@velora.test");
        QTest::newRow("enviados, cambio automático") << false << true << QStringList{a, b, a}
                                                     << QStringList{a, a, b, b, a, a};
        QTest::newRow("enviados, sin cambio automático") << false << false << QStringList{a}
                                                         << QStringList{a, a, a, a, a, a};
        QTest::newRow("errores, cambio automático") << true << true << QStringList{a, b, a} << QStringList{};
        QTest::newRow("errores, sin cambio automático") << true << false << QStringList{a, b, a} << QStringList{};
    }

    // Correos_Cambiar 2: after two sent mails only with the automatic change, after two failed
    // ones always; from the last account the change goes to the first.
    void cambioDeCuenta()
    {
        QFETCH(bool, rechazar);
        QFETCH(bool, automatico);
        QFETCH(QStringList, cuentas);
        QFETCH(QStringList, remitentes);
        SmtpPeer::Options rechazo;
        if (rechazar)
            rechazo.refuseAt = SmtpPeer::Stage::Rcpt;
        SmtpPeer peer(rechazo);
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port()), cuenta(u'b', peer.port())}, {Nombre, 6, 0, 0},
                    opciones(10, 0, 2, automatico));
        QVERIFY(envio.correr());

        QCOMPARE(conexiones(*envio.ventana), cuentas);
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Enviado_Desde from Correos where Status = 1 "
                                                     "order by Correo")),
                 remitentes);
        // Mails are built ahead with the account in use; a switch must not send one under the old one.
        QStringList remitentesRecibidos;
        for (const SmtpPeer::Message &recibido : peer.messages())
            remitentesRecibidos << recibido.mailFrom;
        QCOMPARE(remitentesRecibidos, remitentes);
        if (rechazar) {
            QCOMPARE(filas(envio.archivo, QStringLiteral("select distinct Status, TipoError from Correos")),
                     QStringList({"2|550"}));
        }
    }

    // A stop pressed while the run waits between two mails ends it after the wait: the
    // recipients it did not reach keep status 0.
    void detenerDuranteLaPausa()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 4, 0, 0}, opciones(10, 2, 100));
        QVERIFY(envio.correr([&envio](TPelkEnvioThread &hilo) {
            envio.ventana->alLog = [&hilo](const QString &linea) {
                if (linea == QLatin1String("Esperando 2 para el siguiente correo."))
                    hilo.setDetener(true);
            };
        }));

        QCOMPARE(peer.messages().size(), 1);
        QCOMPARE(envio.statusPara(), QStringList({"1", "0", "0", "0"}));
        QCOMPARE(envio.ventana->lineas(QStringLiteral("Enviando (")).size(), 1);
        QCOMPARE(envio.ventana->timers, 0);
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Status from Campaigns")), QStringList({"2"}));
        QCOMPARE(envio.e.dm.notificaciones,
                 QStringList({notificacion(QStringLiteral("A la campaña Promo le quedan 3 correos pendientes."))}));
    }

    // CC and BCC rows are never sent on their own: once no To row is pending the pause ends
    // at once, the campaign is finished and no further block follows.
    void soloQuedanCopias()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 1, 2, 1}, opciones(10, 600, 100));
        QVERIFY(envio.correr());
        QVERIFY(envio.correr()); // nothing left for a second run either

        QCOMPARE(peer.messages().size(), 1);
        QVERIFY(envio.ventana->log.contains(QStringLiteral("Esperando 600 para el siguiente correo.")));
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Tipo_Mail, Status from Correos order by Tipo_Mail")),
                 QStringList({"0|1", "1|0", "1|0", "2|0"}));
        QCOMPARE(envio.ventana->timers, 0);
        QCOMPARE(envio.ventana->finalizados, 2);
        const QString todos = notificacion(QStringLiteral("La campaña Promo ha enviado todos los correos."));
        QCOMPARE(envio.e.dm.notificaciones, QStringList({todos, todos}));
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Status from Campaigns")), QStringList({"2"}));
        QCOMPARE(envio.e.dm.memCampaigns()->Count(), 0);
    }
};

QTEST_MAIN(tst_Envio)
#include "tst_envio.moc"
