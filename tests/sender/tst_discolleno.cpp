// The data folder on a small real file system that fills up while a campaign is sent: the
// mail whose row cannot be written is kept where a restarted program finds it, and the peer
// gets every mail once.
#include "SmallDisk.h"
#include "SmtpPeer.h"
#include "VeloraFixture.h"
#include "VentanaPrueba.h"

#include "uMemoriaEnvios.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <memory>

using Fixture::filas;

namespace {

constexpr int Destinatarios = 8;
constexpr int LlenoAntesDel = 6; // the disk fills while this mail goes out
const QString Correo6 = QStringLiteral("para6@velora.test");

// Why this system cannot give the test a file system of its own; empty when it can.
QString sinMontajes;

// A throw-away HOME whose data folder is a tmpfs of a few megabytes, with the campaign
// "Promo" of eight To rows sent without waits.
struct EntornoDisco
{
    explicit EntornoDisco(const SmtpPeer &peer)
        : disco(home.dataFolder(), 4 * 1024 * 1024)
        , servidor(peer)
    {
        if (!disco.isMounted())
            return;
        dm = std::make_unique<TdmWexoPrueba>();
        QDir().mkpath(dm->RutaCampaigns());
        hecho = crearDatosEnvio(*dm, peer.port(), Destinatarios, 0);
        archivo = hecho.campaigns.first().archivo;
        abrir();
    }

    // The sender's module, the campaign and the window double on the files made.
    void abrir()
    {
        if (!dm) {
            dm = std::make_unique<TdmWexoPrueba>();
            dm->AbrirBase(QFileInfo(hecho.base).fileName());
        }
        dm->AbrirCuentas(true);
        campaign = std::make_unique<TCampaign>(dm.get(), QStringLiteral("Promo"));
        campaign->Cargar();
        ventana = std::make_unique<VentanaPrueba>(*dm, campaign.get());
    }

    // All of them closed, so that the disk can be mounted again.
    void cerrar()
    {
        ventana.reset();
        campaign.reset();
        dm.reset();
    }

    // One run in this process; the disk fills (and `alLlenar` runs) while the mail to
    // para<LlenoAntesDel> goes out: the window hears of it as it goes, and the peer (made with
    // Peer()) answers it only after the disk is full.
    bool correrHastaLlenar(const std::function<void()> &alLlenar)
    {
        int enviando = 0;
        return correrEnvio(*dm, *ventana, *campaign, dm->Cuentas()->ID(), [&](TPelkEnvioThread &) {
            ventana->alLog = [&](const QString &linea) {
                if (linea.startsWith(QLatin1String("Enviando (")) && ++enviando == LlenoAntesDel) {
                    lleno = disco.fill();
                    if (alLlenar)
                        alLlenar();
                    servidor.release();
                }
            };
        });
    }

    static SmtpPeer::Options Peer()
    {
        SmtpPeer::Options opciones;
        opciones.holdAt = LlenoAntesDel;
        return opciones;
    }

    QStringList status() const
    {
        return filas(archivo, QStringLiteral("select Status from Correos where Tipo_Mail = 0 order by Correo"));
    }

    TempHome home;
    SmallDisk disco;
    const SmtpPeer &servidor;
    MessageCapture cajas;
    std::unique_ptr<TdmWexoPrueba> dm;
    Fixture::Resultado hecho;
    QString archivo;
    std::unique_ptr<TCampaign> campaign;
    std::unique_ptr<VentanaPrueba> ventana;
    bool lleno = false;
};

} // namespace

class tst_DiscoLleno : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!sinMontajes.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no file system of its own can be mounted here: ") + sinMontajes));
    }

    // The sixth mail goes out as the disk fills: its row cannot be written, so the campaign
    // stops and the notice promises no resend. After the space comes back, a new process
    // saves that outcome before sending the rest, and the peer has every mail once.
    void resultadoSobreviveAlReinicio()
    {
        SmtpPeer peer(EntornoDisco::Peer());
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        EntornoDisco e(peer);
        QVERIFY2(e.disco.isMounted(), qPrintable(e.disco.errorString()));

        QVERIFY(e.correrHastaLlenar({}));
        QVERIFY(e.lleno);
        QCOMPARE(peer.messages().size(), LlenoAntesDel);
        QCOMPARE(e.status(), QStringList({"1", "1", "1", "1", "1", "0", "0", "0"}));
        QCOMPARE(e.ventana->detenciones.size(), 1);
        const QString aviso = e.ventana->detenciones.first();
        QVERIFY2(aviso.startsWith(QStringLiteral("El correo a %1 se envió, pero su resultado no se pudo guardar").arg(Correo6)),
                 qPrintable(aviso));
        QVERIFY2(aviso.contains(QStringLiteral("No se volverá a enviar a ese destinatario")), qPrintable(aviso));
        // The engine's words come after the Spanish ones, for support.
        QVERIFY2(aviso.contains(QStringLiteral("está lleno. Libere espacio")), qPrintable(aviso));
        // Every mail that went out is counted, in the file and in the window's day label.
        QCOMPARE(e.dm->CorreosDeHoy(), LlenoAntesDel);
        QCOMPARE(e.ventana->correctos, LlenoAntesDel);
        QCOMPARE(e.ventana->timers, 0);

        // A new program after the space came back.
        e.disco.release();
        QProcess reinicio;
        reinicio.start(QStringLiteral(ENVIO_DRIVER), {QStringLiteral("Promo"), QFileInfo(e.hecho.base).fileName()});
        QVERIFY(reinicio.waitForFinished(120000));
        const QByteArray salida = reinicio.readAllStandardOutput();
        QVERIFY2(reinicio.exitCode() == 0 && !salida.contains("Detenido:"), salida.constData());

        QSet<QString> para;
        for (const SmtpPeer::Message &m : peer.messages()) {
            QVERIFY2(!para.contains(m.recipients.first()), qPrintable(m.recipients.first()));
            para.insert(m.recipients.first());
        }
        QCOMPARE(para.size(), Destinatarios);
        QCOMPARE(e.status(), QStringList(Destinatarios, QStringLiteral("1")));
        const QStringList sexto = filas(e.archivo, QStringLiteral("select Enviado_Desde, substr(Mensaje, 1, 11) "
                                                                  "from Correos where Correo = '%1'").arg(Correo6));
        QCOMPARE(sexto, QStringList({"a@velora.test|Enviado el "}));
        QCOMPARE(e.dm->CorreosDeHoy(), Destinatarios);
    }

    // When even the kept record cannot be written (its file moved away, its space still
    // taken), the notice promises nothing: the mail went out, its outcome could not be saved,
    // and to whom.
    void sinLugarParaElResultado()
    {
        SmtpPeer peer(EntornoDisco::Peer());
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        EntornoDisco e(peer);
        QVERIFY2(e.disco.isMounted(), qPrintable(e.disco.errorString()));

        const QString reserva = TMemoriaEnvios::ArchivoReserva(e.archivo);
        QVERIFY(e.correrHastaLlenar([&reserva] { QVERIFY(QFile::rename(reserva, reserva + QStringLiteral(".aparte"))); }));
        QVERIFY(e.lleno);
        QCOMPARE(peer.messages().size(), LlenoAntesDel);
        QCOMPARE(e.ventana->detenciones.size(), 1);
        const QString aviso = e.ventana->detenciones.first();
        QVERIFY2(aviso.startsWith(QStringLiteral("El correo a %1 se envió, pero su resultado no se pudo guardar").arg(Correo6)),
                 qPrintable(aviso));
        QVERIFY2(aviso.contains(QStringLiteral("ni en ningún otro lugar")), qPrintable(aviso));
        QVERIFY2(!aviso.contains(QStringLiteral("No se volverá a enviar")), qPrintable(aviso));
        QCOMPARE(e.dm->CorreosDeHoy(), LlenoAntesDel);
    }

    // A data folder that became read-only: the run stops before any mail, saying so in Spanish.
    void carpetaDeSoloLectura()
    {
        SmtpPeer peer;
        QVERIFY2(peer.isReady(), qPrintable(peer.errorString()));
        EntornoDisco e(peer);
        QVERIFY2(e.disco.isMounted(), qPrintable(e.disco.errorString()));
        e.cerrar();
        QVERIFY(e.disco.setReadOnly(true));
        e.abrir();
        QVERIFY(correrEnvio(*e.dm, *e.ventana, *e.campaign, e.dm->Cuentas()->ID()));

        QCOMPARE(peer.messages().size(), 0);
        QCOMPARE(e.status(), QStringList(Destinatarios, QStringLiteral("0")));
        QCOMPARE(e.ventana->detenciones.size(), 1);
        const QString aviso = e.ventana->detenciones.first();
        QVERIFY2(aviso.contains(QStringLiteral("solo lectura")) && !aviso.contains(QStringLiteral("Read-only")),
                 qPrintable(aviso));
    }
};

int main(int argc, char *argv[])
{
    // Before any thread: the mounts of this test are its own.
    sinMontajes = SmallDisk::enterPrivateMounts();
    QApplication app(argc, argv);
    tst_DiscoLleno prueba;
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_discolleno.moc"
