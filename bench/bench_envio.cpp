// Sending rate: a 2,000-recipient campaign, no pacing, one block, to smtp-sink on loopback.
// Beside it two ceilings, measured in the same rounds: smtp-source sending the same message size
// over one session to the same sink (the loopback and the sink), and single-row commits
// flushed to the disk one by one (write-ahead log, synchronous=FULL) in the campaigns folder,
// since every outcome must reach the disk. Target: 0.8 of the lower one.
#include "BancoComun.h"

#include "uConstructorCorreo.h"
#include "uListaTexto.h"

#include "db/Connection.h"
#include "db/Statement.h"

#include <QApplication>

#include <algorithm>
#include <vector>

namespace {

constexpr int Destinatarios = 2000;
constexpr int Rondas = 5;

// The bytes of the mail to the first recipient, as the run builds it.
qsizetype tamanoDelCorreo(TdmWexo &dm, TCampaign &campaign)
{
    const QString correo = QStringLiteral("para1@velora.test");
    campaign.FindPara(correo);
    QFile cuerpo(dm.RutaCampaigns() + campaign.UIDTexto() + QStringLiteral(".html"));
    cuerpo.open(QIODevice::ReadOnly);
    QStringList html = ListaTexto::Lineas(QString::fromUtf8(cuerpo.readAll()));
    QStringList texto = ListaTexto::Lineas(campaign.Texto());
    ConstructorCorreo::TDatosEnvio datos;
    datos.Nombre = QStringLiteral("Banco");
    datos.CorreoElectronico = QStringLiteral("banco@velora.test");
    datos.Empresa = dm.Empresa();
    datos.RutaCampaigns = dm.RutaCampaigns();
    Mime::MessageBuilder msg;
    ConstructorCorreo::ConstruirCorreo(msg, campaign, correo, ConstructorCorreo::ValoresPersonalizacion(campaign),
                                       html, texto, datos);
    return msg.toBytes().size();
}

// Commits per second when each one waits for the disk: one row updated per commit.
double techoDeCommits(const QString &carpeta)
{
    const QString archivo = carpeta + QStringLiteral("techo.sdb");
    double tasa = 0;
    {
        Db::Connection db;
        db.open(archivo, Db::Connection::OpenMode::Create);
        db.exec(QStringLiteral("pragma journal_mode=wal; pragma synchronous=full; "
                               "create table Fila (Valor integer); insert into Fila values (0)"));
        QElapsedTimer reloj;
        reloj.start();
        for (int k = 1; k <= Destinatarios; ++k) {
            Db::Statement update(db, QStringLiteral("update Fila set Valor = ?"));
            update.bind(1, k);
            update.exec();
        }
        tasa = Destinatarios / (reloj.nsecsElapsed() / 1e9);
    }
    for (const char *sufijo : {"", "-wal", "-shm"})
        QFile::remove(archivo + QLatin1String(sufijo));
    return tasa;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    try {
        EntornoEnvio e;
        Banco::SmtpSink sink;
        QStringList nombres;
        for (int ronda = 1; ronda <= Rondas; ++ronda)
            nombres << QStringLiteral("Banco %1").arg(ronda);
        Banco::crearCampaigns(e.dm, nombres, Destinatarios, sink.puerto());
        qsizetype tamano = 0;
        struct Ronda
        {
            double tasa, techo, techoDisco;
            double razon() const { return tasa / std::min(techo, techoDisco); }
        };
        std::vector<Ronda> rondas;
        // Each round measures the three one right after the other, so that what slows a shared
        // host at that moment weighs on all three; the figures are those of the median round.
        for (const QString &nombre : std::as_const(nombres)) {
            TCampaign campaign(&e.dm, nombre);
            campaign.Cargar();
            VentanaPrueba ventana(e.dm, &campaign);
            QElapsedTimer reloj;
            reloj.start();
            if (!correrEnvio(e.dm, ventana, campaign, e.dm.Cuentas()->ID(), {}, Banco::LimiteEnvioMs))
                Banco::fallar(QStringLiteral("El envío no terminó."));
            const double segundos = reloj.nsecsElapsed() / 1e9;
            if (campaign.TotalCorreosEnviados() != Destinatarios)
                Banco::fallar(QStringLiteral("Se enviaron %1 de %2 correos:\n%3")
                                  .arg(campaign.TotalCorreosEnviados())
                                  .arg(Destinatarios)
                                  .arg(ventana.log.mid(0, 20).join(u'\n')));
            Ronda ronda{Destinatarios / segundos, 0, 0};
            if (tamano == 0)
                tamano = tamanoDelCorreo(e.dm, campaign);

            QProcess fuente;
            reloj.restart();
            fuente.start(Banco::postfix(QStringLiteral("smtp-source")),
                         {QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-d"), QStringLiteral("-m"),
                          QString::number(Destinatarios), QStringLiteral("-l"), QString::number(tamano),
                          QStringLiteral("-f"), QStringLiteral("banco@velora.test"), QStringLiteral("-t"),
                          QStringLiteral("para1@velora.test"), QStringLiteral("127.0.0.1:%1").arg(sink.puerto())});
            if (!fuente.waitForFinished(600000) || fuente.exitCode() != 0)
                Banco::fallar(
                    QStringLiteral("smtp-source falló: %1").arg(QString::fromUtf8(fuente.readAllStandardError())));
            ronda.techo = Destinatarios / (reloj.nsecsElapsed() / 1e9);
            ronda.techoDisco = techoDeCommits(e.dm.RutaCampaigns());
            std::printf("ronda %d: Velsend %.1f correos/s, smtp-source %.1f correos/s, commits %.1f/s, razón %.2f\n",
                        int(rondas.size()) + 1, ronda.tasa, ronda.techo, ronda.techoDisco, ronda.razon());
            std::fflush(stdout);
            rondas.push_back(ronda);
        }
        std::sort(rondas.begin(), rondas.end(), [](const Ronda &a, const Ronda &b) { return a.razon() < b.razon(); });
        const Ronda &mediana = rondas.at(rondas.size() / 2);
        const double menor = std::min(mediana.techo, mediana.techoDisco);
        const double razon = mediana.razon();

        std::printf("%d correos de %lld bytes a smtp-sink en 127.0.0.1; la ronda mediana de %d:\n", Destinatarios,
                    qlonglong(tamano), Rondas);
        Banco::informe("smtp-source, una sesión (techo)", mediana.techo, "correos/s", QStringLiteral("-"), true);
        Banco::informe("commits asegurados en disco (techo)", mediana.techoDisco, "commits/s", QStringLiteral("-"), true);
        Banco::informe("Velsend, un bloque sin pausas", mediana.tasa, "correos/s",
                       QStringLiteral(">= %1 (0.8 del menor techo)").arg(menor * 0.8, 0, 'f', 1), razon >= 0.8);
        Banco::informe("razón contra el menor techo", razon, "", QStringLiteral(">= 0.8"), razon >= 0.8);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
