// Peak memory of loading a 100,000-recipient campaign and sending it (no pacing, one block)
// to smtp-sink on loopback: the whole process's peak resident size.
#include "BancoComun.h"

#include <QApplication>

namespace {

constexpr int PorOmision = 100000;
constexpr double ObjetivoMiB = 150;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int Destinatarios = argc > 1 ? QByteArray(argv[1]).toInt() : PorOmision; // another size, to try
    try {
        EntornoEnvio e;
        Banco::SmtpSink sink;
        Banco::crearCampaign(e.dm, QStringLiteral("Grande"), Destinatarios, sink.puerto());
        const double antes = Banco::picoMemoriaMiB();

        QElapsedTimer reloj;
        reloj.start();
        TCampaign campaign(&e.dm, QStringLiteral("Grande"));
        campaign.Cargar();
        const double cargada = Banco::picoMemoriaMiB();
        const double segundosCarga = reloj.nsecsElapsed() / 1e9;
        VentanaPrueba ventana(e.dm, &campaign);
        ventana.alLog = [&ventana](const QString &) { ventana.log.clear(); }; // the report is the window's, not ours
        reloj.restart();
        if (!correrEnvio(e.dm, ventana, campaign, e.dm.Cuentas()->ID(), {}, Banco::LimiteEnvioMs))
            Banco::fallar(QStringLiteral("El envío no terminó."));
        const double segundosEnvio = reloj.nsecsElapsed() / 1e9;
        if (campaign.TotalCorreosEnviados() != Destinatarios)
            Banco::fallar(QStringLiteral("Se enviaron %1 de %2 correos.").arg(campaign.TotalCorreosEnviados()).arg(Destinatarios));
        const double pico = Banco::picoMemoriaMiB();

        std::printf("%d destinatarios: carga %.1f s, envío %.1f s (%.0f correos/s)\n", Destinatarios, segundosCarga,
                    segundosEnvio, Destinatarios / segundosEnvio);
        Banco::informe("pico antes de cargar (Qt, base, archivo creado)", antes, "MiB", QStringLiteral("-"), true);
        Banco::informe("pico tras cargar la campaña", cargada, "MiB", QStringLiteral("-"), true);
        Banco::informe("pico de cargar y enviar, todo el proceso", pico, "MiB",
                       QStringLiteral("< %1 MiB").arg(ObjetivoMiB), pico < ObjetivoMiB);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
