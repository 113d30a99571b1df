// Runs of the sending thread over real campaign files, to a real SMTP peer.
#include "ResumenCorreo.h"
#include "Fixtures.h"
#include "SmtpPeer.h"
#include "VeloraFixture.h"
#include "VentanaPrueba.h"

#include "dSMTP.h"
#include "db/Values.h"
#include "fMainWexo.h"
#include "uConstructorCorreo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QtTest>

#include "db/Connection.h"

#include <sys/stat.h>

#include <memory>

using Fixture::filas;

namespace {

const QString Nombre = QStringLiteral("Promo");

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

    bool correr(const std::function<void(TPelkEnvioThread &)> &preparar = {}, int limite = 240000)
    {
        return correrEnvio(e.dm, *ventana, *campaign_, primeraCuenta, preparar, limite);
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

Q_DECLARE_METATYPE(SmtpPeer::Options)

class tst_Envio : public QObject
{
    Q_OBJECT

private slots:
    // A machine without the Spanish locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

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
        Envio envio({cuenta(u'a', Fixtures::closedPort()), cuenta(u'b', peer.port(), 2, tls.authUser, tls.authPassword),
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
            // Day and month names in Spanish (Mexico) whatever the system's locale.
            QCOMPARE(c.at(5), QStringLiteral("Enviado el ")
                                  + QLocale(QLocale::Spanish, QLocale::Mexico).toString(enviado, "ddd dd-MMM-yyyy HH:mm"));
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

    // Pictures of this machine that are not embedded never leave it: left out of every mail,
    // said once in the run's report. Web pictures stay.
    void imagenesLocales()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 2, 0, 0}, opciones(10, 0, 100));
        Fixtures::writeFile(envio.hecho.campaigns.first().cuerpo,
                            QStringLiteral("<p>Hola [NOMBRE]<img src=\"file:///etc/secreto.png\" alt=\"\">"
                                           "<img src=\"/home/josé/foto.png\"><img src=\"https://velora.test/logo.png\"></p>")
                                .toUtf8());
        QVERIFY(envio.correr());
        QCOMPARE(peer.messages().size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QString html = campo(nodo(peer.parse(i), {0}), "text");
            QVERIFY2(!html.contains(QStringLiteral("/etc/")) && !html.contains(QStringLiteral("/home/")), qPrintable(html));
            QVERIFY(html.contains(QStringLiteral("<img src=\"https://velora.test/logo.png\">")));
        }
        QCOMPARE(envio.ventana->lineas(QStringLiteral("La imagen ")),
                 QStringList({ConstructorCorreo::TextoImagenOmitida(QStringLiteral("file:///etc/secreto.png")),
                              ConstructorCorreo::TextoImagenOmitida(QStringLiteral("/home/josé/foto.png"))}));
    }

    // A failure outside one mail (here a body file that is a FIFO: it must not hang the run)
    // ends the run: the end steps and the hand-back still run, and the next block follows.
    void errorGeneral()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 3, 0, 0}, opciones(10, 0, 100));
        const QString cuerpo = envio.hecho.campaigns.first().cuerpo;
        QVERIFY(QFile::remove(cuerpo));
        QCOMPARE(::mkfifo(QFile::encodeName(cuerpo).constData(), 0600), 0);
        QVERIFY(envio.correr(nullptr, 30000));

        VentanaPrueba &v = *envio.ventana;
        QCOMPARE(peer.messages().size(), 0);
        QCOMPARE(envio.statusPara(), QStringList({"0", "0", "0"}));
        QVERIFY2(v.log.last().startsWith(QStringLiteral("Error general: ")), qPrintable(v.log.last()));
        QVERIFY(v.log.contains(QStringLiteral("Finalizado, esperando siguiente campaña.")));
        QCOMPARE(v.finalizados, 1);
        QCOMPARE(v.timers, 1);
        QVERIFY(v.detenciones.isEmpty());
        QVERIFY(envio.e.dm.notificaciones.isEmpty());
    }

    // A picture or attachment of the campaign that cannot be read (missing, not a plain file,
    // no permission) is checked before the first mail: the run stops naming it, nothing goes
    // out and every recipient stays to send.
    void archivoDeLaCampaignIlegible_data()
    {
        QTest::addColumn<bool>("imagen"); // else the attachment
        QTest::addColumn<QString>("como"); // "falta", "fifo" or "permiso"
        QTest::addColumn<QString>("razon");
        QTest::newRow("adjunto que falta") << false << "falta" << "el archivo no existe";
        QTest::newRow("adjunto FIFO") << false << "fifo" << "no es un archivo";
        QTest::newRow("adjunto sin permiso") << false << "permiso" << "no hay permiso para leerlo";
        QTest::newRow("imagen que falta") << true << "falta" << "el archivo no existe";
        QTest::newRow("imagen FIFO") << true << "fifo" << "no es un archivo";
    }

    void archivoDeLaCampaignIlegible()
    {
        QFETCH(bool, imagen);
        QFETCH(QString, como);
        QFETCH(QString, razon);
        if (como == QLatin1String("permiso") && ::geteuid() == 0)
            QSKIP("root lee cualquier archivo");
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 3, 0, 0}, opciones(10, 0, 100));
        const QString archivo = imagen ? envio.hecho.campaigns.first().imagenes.first() : envio.hecho.adjunto;
        if (como == QLatin1String("permiso")) {
            QVERIFY(QFile::setPermissions(archivo, {}));
        } else {
            QVERIFY(QFile::remove(archivo));
            if (como == QLatin1String("fifo"))
                QCOMPARE(::mkfifo(QFile::encodeName(archivo).constData(), 0600), 0);
        }
        QVERIFY(envio.correr(nullptr, 30000));

        VentanaPrueba &v = *envio.ventana;
        QCOMPARE(peer.messages().size(), 0);
        QCOMPARE(envio.statusPara(), QStringList({"0", "0", "0"}));
        QCOMPARE(v.detenciones.size(), 1);
        QVERIFY2(v.detenciones.first().startsWith(QStringLiteral("No se puede leer el archivo %1: %2.").arg(archivo, razon)),
                 qPrintable(v.detenciones.first()));
        QVERIFY2(v.detenciones.first().contains(QStringLiteral("siguen pendientes")), qPrintable(v.detenciones.first()));
        QCOMPARE(v.timers, 0);
        QCOMPARE(v.errores, 0);
    }

    // A day counter that cannot be read or written stops the campaign before any mail.
    void contadorInservible_data()
    {
        // The file, "{hoy}" standing for today's key; empty: a folder where the file should be.
        QTest::addColumn<QByteArray>("contenido");
        QTest::newRow("no se puede escribir") << QByteArray();
        QTest::newRow("no es un número") << QByteArray("[Correos por dia]\r\n{hoy}=abc\r\n");
        QTest::newRow("negativo") << QByteArray("[Correos por dia]\r\n{hoy}=-1000\r\n");
        // Read as no section at all, the day's count would start again from 0.
        QTest::newRow("encabezado sin cierre") << QByteArray("[Correos por dia\r\n{hoy}=3\r\n");
    }

    void contadorInservible()
    {
        QFETCH(QByteArray, contenido);
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 3, 0, 0}, opciones(10, 0, 100, false, 4));
        const QString ini = envio.e.dm.ArchivoCorreos();
        if (contenido.isEmpty()) {
            QVERIFY(QDir().mkpath(ini));
        } else {
            const QString hoy = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
            Fixtures::writeFile(ini, contenido.replace("{hoy}", hoy.toUtf8()));
        }
        QVERIFY(envio.correr());

        VentanaPrueba &v = *envio.ventana;
        QCOMPARE(peer.messages().size(), 0);
        QCOMPARE(envio.statusPara(), QStringList({"0", "0", "0"}));
        QCOMPARE(v.detenciones.size(), 1);
        QVERIFY2(v.detenciones.first().startsWith(QStringLiteral("No se puede usar el contador de correos del día")),
                 qPrintable(v.detenciones.first()));
        QCOMPARE(v.timers, 0);
        QCOMPARE(v.finalizados, 1);
        QVERIFY(v.lineas(QStringLiteral("Error general")).isEmpty());
    }

    // An address is one mailbox: a list passed as one address fails its own mail, never
    // reaching the envelope.
    void direccionConLista()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 3, 0, 0}, opciones(10, 0, 100));
        Fixture::ejecutar(envio.archivo, QStringLiteral("update Correos set Correo = 'para2@velora.test,oculto@attacker.test' "
                                                        "where Correo = 'para2@velora.test'"));
        envio.campaign_->Cargar();
        QVERIFY(envio.correr());

        QCOMPARE(peer.recipients(), QStringList({"para1@velora.test", "para3@velora.test"}));
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Correo, Status, TipoError from Correos where Status = 2")),
                 QStringList({"para2@velora.test,oculto@attacker.test|2|InvalidHeader"}));
    }

    // Each outcome lands on its To row: a CC row of the same address before it, or capitals
    // that another program left in the file, do not keep it from there.
    void resultadoEnLaFilaPara()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 2, 0, 0}, opciones(10, 0, 100));
        Fixture::ejecutar(envio.archivo, QStringLiteral(
            "update Correos set rowid = rowid + 100;"
            "update Correos set Correo = 'PARA2@Velora.Test' where Correo = 'para2@velora.test';"
            "insert into Correos (rowid, Tipo_Mail, Correo, Nombre, Status) values (1, 1, 'para1@velora.test', 'Copia', 0)"));
        envio.campaign_->Cargar();
        QVERIFY(envio.correr());

        QCOMPARE(peer.messages().size(), 2);
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Tipo_Mail, Correo, Status from Correos order by rowid")),
                 QStringList({"1|para1@velora.test|0", "0|para1@velora.test|1", "0|PARA2@Velora.Test|1"}));
        QCOMPARE(envio.ventana->timers, 0); // nothing left to send
    }

    // Refusals and closed sessions, as the peer answers them, against the rows.
    void respuestasDelServidor_data()
    {
        QTest::addColumn<SmtpPeer::Options>("servidor");
        QTest::addColumn<int>("espera");
        QTest::addColumn<QStringList>("status");    // of the To rows, in address order
        QTest::addColumn<QStringList>("recibidos"); // what the peer accepted, in order
        QTest::addColumn<int>("timers");            // next blocks asked for
        QTest::addColumn<QString>("tipoError");     // of the rows left pending with a reply

        const QString p1 = QStringLiteral("para1@velora.test"), p2 = QStringLiteral("para2@velora.test"),
                      p3 = QStringLiteral("para3@velora.test");
        SmtpPeer::Options inactivo;
        inactivo.idleTimeout = 1;
        QTest::newRow("sesión cerrada por inactividad") << inactivo << 2 << QStringList{"1", "1", "1"}
                                                        << QStringList{p1, p2, p3} << 0 << QString();
        inactivo.idleReply = true;
        QTest::newRow("421 al cerrar por inactividad") << inactivo << 2 << QStringList{"1", "1", "1"}
                                                       << QStringList{p1, p2, p3} << 0 << QString();
        inactivo.tls = SmtpPeer::Tls::StartTls;
        QTest::newRow("sesión STARTTLS cerrada por inactividad") << inactivo << 2 << QStringList{"1", "1", "1"}
                                                                 << QStringList{p1, p2, p3} << 0 << QString();
        SmtpPeer::Options fin;
        fin.refuseAt = SmtpPeer::Stage::Data;
        fin.refuseCode = 421;
        fin.refuseText = QStringLiteral("4.3.0 Closing connection");
        fin.refuseTimes = 1;
        QTest::newRow("421 al final de los datos") << fin << 0 << QStringList{"0", "0", "0"} << QStringList{} << 1
                                                   << QStringLiteral("421");
        SmtpPeer::Options limite;
        limite.refuseAt = SmtpPeer::Stage::Mail;
        limite.refuseCode = 450;
        limite.refuseText = QStringLiteral("4.7.1 Error: too much mail");
        limite.refuseAfter = 1;
        QTest::newRow("450 por límite de envío") << limite << 0 << QStringList{"1", "0", "0"} << QStringList{p1} << 1
                                                 << QStringLiteral("450");
        SmtpPeer::Options gris;
        gris.refuseAt = SmtpPeer::Stage::Rcpt;
        gris.refuseCode = 450;
        gris.refuseText = QStringLiteral("4.2.0 Greylisted, try again later");
        gris.refuseAddress = p2;
        QTest::newRow("450 a un destinatario") << gris << 0 << QStringList{"1", "0", "1"} << QStringList{p1, p3} << 1
                                               << QStringLiteral("450");
    }

    void respuestasDelServidor()
    {
        QFETCH(SmtpPeer::Options, servidor);
        QFETCH(int, espera);
        QFETCH(QStringList, status);
        QFETCH(QStringList, recibidos);
        QFETCH(int, timers);
        QFETCH(QString, tipoError);
        SmtpPeer peer(servidor);
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        const int useTls = servidor.tls == SmtpPeer::Tls::StartTls ? 2 : 0;
        Envio envio({cuenta(u'a', peer.port(), useTls)}, {Nombre, 3, 0, 0}, opciones(10, espera, 100));
        QVERIFY(envio.correr([&peer](TPelkEnvioThread &hilo) { hilo.dmSMTP()->setCertificadosCA(peer.caCertificates()); }));

        QCOMPARE(peer.recipients(), recibidos);
        QCOMPARE(envio.statusPara(), status);
        QCOMPARE(envio.ventana->timers, timers);
        QCOMPARE(envio.e.dm.CorreosDeHoy(), recibidos.size());
        // Closed sessions are opened again quietly: no failure, no account moved.
        QCOMPARE(conexiones(*envio.ventana).size(), 1);
        if (tipoError.isEmpty()) {
            QCOMPARE(envio.ventana->errores, 0);
        } else {
            const QStringList pendientes = filas(envio.archivo, QStringLiteral(
                "select TipoError, Mensaje from Correos where Status = 0 and TipoError is not null"));
            QCOMPARE(pendientes.size(), 1);
            QCOMPARE(pendientes.first().section(u'|', 0, 0), tipoError);
            QVERIFY2(pendientes.first().contains(servidor.refuseText), qPrintable(pendientes.first()));
        }
    }

    // A mailbox refused for now three times while the program runs becomes a failure; a
    // sender's limit never fails the recipient it happened to hit.
    void tresRechazosTemporales_data()
    {
        QTest::addColumn<int>("etapa"); // SmtpPeer::Stage
        QTest::addColumn<QStringList>("porRun");
        QTest::addColumn<int>("recibidos");
        QTest::newRow("buzón ocupado") << int(SmtpPeer::Stage::Rcpt) << QStringList{"0|1", "0|1", "2|1"} << 1;
        QTest::newRow("límite del remitente") << int(SmtpPeer::Stage::Mail) << QStringList{"0|0", "0|0", "0|0"} << 0;
    }

    void tresRechazosTemporales()
    {
        QFETCH(int, etapa);
        QFETCH(QStringList, porRun);
        QFETCH(int, recibidos);
        SmtpPeer::Options ocupado;
        ocupado.refuseAt = SmtpPeer::Stage(etapa);
        ocupado.refuseCode = 450;
        ocupado.refuseAddress = QStringLiteral("para1@velora.test");
        SmtpPeer peer(ocupado);
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 2, 0, 0}, opciones(10, 0, 100));
        for (const QString &status : porRun) {
            QVERIFY(envio.correr());
            QCOMPARE(envio.statusPara().join(u'|'), status);
        }
        QCOMPARE(peer.messages().size(), recibidos);
    }

    // "STARTTLS when offered" with a password: a server that offers no STARTTLS (a man in the
    // middle may have struck it) gets no AUTH. An account without TLS logs in as chosen.
    void starttlsQuitado_data()
    {
        QTest::addColumn<int>("useTls");
        QTest::addColumn<int>("recibidos");
        QTest::addColumn<int>("autenticaciones");
        QTest::newRow("STARTTLS cuando se ofrezca") << 3 << 0 << 0;
        QTest::newRow("sin TLS") << 0 << 1 << 1;
    }

    void starttlsQuitado()
    {
        QFETCH(int, useTls);
        QFETCH(int, recibidos);
        QFETCH(int, autenticaciones);
        SmtpPeer::Options plano;
        plano.authUser = QStringLiteral("usuario");
        plano.authPassword = QStringLiteral("secreto");
        SmtpPeer peer(plano);
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port(), useTls, plano.authUser, plano.authPassword)}, {Nombre, 1, 0, 0},
                    opciones(10, 0, 100));
        QVERIFY(envio.correr());

        QCOMPARE(peer.messages().size(), recibidos);
        QCOMPARE(peer.authAttempts(), autenticaciones);
        if (recibidos == 0) {
            const QStringList fila = filas(envio.archivo, QStringLiteral("select Status, TipoError, Mensaje from Correos"));
            QCOMPARE(fila.first().section(u'|', 0, 1), QStringLiteral("2|TlsError"));
            QVERIFY2(fila.first().contains(QStringLiteral("no ofreció STARTTLS")), qPrintable(fila.first()));
        }
    }

    // Rows another process sent after this one loaded the campaign are not sent again.
    void enviadaPorOtroProceso()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 3, 0, 0}, opciones(10, 0, 100));
        Fixture::ejecutar(envio.archivo, QStringLiteral("update Correos set Status = 1 where Correo = 'para2@velora.test'"));
        QVERIFY(envio.correr());

        QCOMPARE(peer.recipients(), QStringList({"para1@velora.test", "para3@velora.test"}));
        QCOMPARE(envio.statusPara(), QStringList({"1", "1", "1"}));
    }

    // Another program holds the campaign file locked before the run: nothing goes out.
    void archivoBloqueado()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 2, 0, 0}, opciones(10, 0, 100));
        Db::Connection otro;
        otro.open(envio.archivo);
        otro.exec(QStringLiteral("begin immediate"));
        QVERIFY(envio.correr());
        otro.exec(QStringLiteral("rollback"));

        QCOMPARE(peer.messages().size(), 0);
        QCOMPARE(envio.statusPara(), QStringList({"0", "0"}));
        QCOMPARE(envio.ventana->detenciones.size(), 1);
        QVERIFY2(envio.ventana->detenciones.first().startsWith(QStringLiteral("No se puede escribir en el archivo")),
                 qPrintable(envio.ventana->detenciones.first()));
        // What to do, in Spanish; the engine's own words only after it.
        QVERIFY2(envio.ventana->detenciones.first().contains(
                     QStringLiteral("Otro programa está usando el archivo de campaña \"Promo.cam\". Ciérrelo")),
                 qPrintable(envio.ventana->detenciones.first()));
        QCOMPARE(envio.ventana->timers, 0);
    }

    // The file locked while a mail goes out: its outcome cannot be written. The campaign
    // stops, the mail counts for the day, and a later run writes the outcome instead of
    // sending that mail again.
    void resultadoSinGuardar()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 3, 0, 0}, opciones(10, 0, 100));
        Db::Connection otro;
        otro.open(envio.archivo);
        bool bloqueado = false;
        QVERIFY(envio.correr([&](TPelkEnvioThread &) {
            envio.ventana->alLog = [&](const QString &linea) {
                if (!bloqueado && linea.startsWith(QLatin1String("Enviando ("))) {
                    otro.exec(QStringLiteral("begin immediate"));
                    bloqueado = true;
                }
            };
        }));
        QCOMPARE(peer.messages().size(), 1);
        QCOMPARE(envio.statusPara(), QStringList({"0", "0", "0"}));
        QCOMPARE(envio.e.dm.CorreosDeHoy(), 1);
        QCOMPARE(envio.ventana->timers, 0);
        QCOMPARE(envio.ventana->detenciones.size(), 1);
        QVERIFY2(envio.ventana->detenciones.first().startsWith(
                     QStringLiteral("El correo a para1@velora.test se envió, pero su resultado no se pudo guardar")),
                 qPrintable(envio.ventana->detenciones.first()));

        otro.exec(QStringLiteral("rollback"));
        QVERIFY(envio.correr());
        QCOMPARE(peer.recipients(), QStringList({"para1@velora.test", "para2@velora.test", "para3@velora.test"}));
        QCOMPARE(envio.statusPara(), QStringList({"1", "1", "1"}));
        QCOMPARE(envio.e.dm.CorreosDeHoy(), 3);
    }

    // The day's counter breaks while a mail goes out. The mail before is counted while this
    // one travels, so both are kept for a later run: the notice says so, neither is sent
    // again, and the next run counts them before sending the rest.
    void contadorRotoEnCamino()
    {
        SmtpPeer::Options retenido;
        retenido.holdAt = 2;
        SmtpPeer peer(retenido);
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        Envio envio({cuenta(u'a', peer.port())}, {Nombre, 4, 0, 0}, opciones(10, 0, 100));
        const QString ini = envio.e.dm.ArchivoCorreos();
        const QByteArray hoy = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toUtf8();
        int enviando = 0;
        QVERIFY(envio.correr([&](TPelkEnvioThread &) {
            envio.ventana->alLog = [&](const QString &linea) {
                if (linea.startsWith(QLatin1String("Enviando (")) && ++enviando == 2) {
                    Fixtures::writeFile(ini, "[Correos por dia]\r\n" + hoy + "=abc\r\n");
                    peer.release();
                }
            };
        }));
        QCOMPARE(peer.messages().size(), 3);
        QCOMPARE(envio.statusPara(), QStringList({"1", "1", "1", "0"}));
        VentanaPrueba &v = *envio.ventana;
        QCOMPARE(v.timers, 0);
        QCOMPARE(v.detenciones.size(), 1);
        QVERIFY2(v.detenciones.first().startsWith(
                     QStringLiteral("No se pudieron anotar los correos enviados a para2@velora.test y "
                                    "para3@velora.test en el contador de correos del día")),
                 qPrintable(v.detenciones.first()));
        QVERIFY2(v.detenciones.first().contains(QStringLiteral("Se anotarán al volver a enviar")),
                 qPrintable(v.detenciones.first()));

        Fixtures::writeFile(ini, "[Correos por dia]\r\n" + hoy + "=1\r\n");
        QVERIFY(envio.correr());
        QCOMPARE(peer.recipients(), QStringList({"para1@velora.test", "para2@velora.test", "para3@velora.test",
                                                 "para4@velora.test"}));
        QCOMPARE(envio.statusPara(), QStringList({"1", "1", "1", "1"}));
        QCOMPARE(envio.e.dm.CorreosDeHoy(), 4);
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
        // The campaign is marked at the end of every run: pending while mails are left.
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Status from Campaigns")), QStringList({"0"}));
        QCOMPARE(envio.ventana->timers, 1); // mails remain: the window counts down to the next block
    }

    // Three accounts refusing every connection: the first recipient tries A, B, C and C again,
    // the next ones C only, until the fifth failure moves the run back to A.
    void ordenDeLasCuentas()
    {
        const quint16 cerrado = Fixtures::closedPort();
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
        QCOMPARE(filas(envio.archivo, QStringLiteral("select Status from Campaigns")), QStringList({"0"}));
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
