// Peak memory of loading a 100,000-recipient campaign and sending it (no pacing, one block)
// to smtp-sink on loopback: the whole process's peak resident size.
// Usage: bench_memoria [recipients]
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
        // The files are made by a process of its own, so that making them is not measured here.
        if (argc > 2 && QByteArray(argv[2]) == "--crear") {
            MessageCapture cajas;
            TdmWexoPrueba dm;
            Banco::crearCampaign(dm, QStringLiteral("Grande"), Destinatarios, quint16(QByteArray(argv[3]).toUInt()));
            return 0;
        }
        EntornoEnvio e;
        Banco::SmtpSink sink;
        QProcess crear;
        crear.start(QCoreApplication::applicationFilePath(),
                    {QString::number(Destinatarios), QStringLiteral("--crear"), QString::number(sink.puerto())});
        if (!crear.waitForFinished(600000) || crear.exitCode() != 0)
            Banco::fallar(QStringLiteral("No se pudo crear la campaña: %1").arg(QString::fromUtf8(crear.readAllStandardError())));
        e.dm.AbrirBase(QStringLiteral("Pruebas.sdb"));
        e.dm.AbrirCuentas(true);
        const double antes = Banco::picoMemoriaMiB();

        QElapsedTimer reloj;
        reloj.start();
        TCampaign campaign(&e.dm, QStringLiteral("Grande"));
        campaign.Cargar();
        const double cargada = Banco::picoMemoriaMiB();
        const double segundosCarga = reloj.nsecsElapsed() / 1e9;
        VentanaPrueba ventana(e.dm, &campaign);
        // What the window would show is not kept here.
        ventana.alLog = [&ventana](const QString &) {
            ventana.log.clear();
            ventana.cuentasMostradas.clear();
        };
        reloj.restart();
        if (!correrEnvio(e.dm, ventana, campaign, e.dm.Cuentas()->ID(), {}, Banco::LimiteEnvioMs))
            Banco::fallar(QStringLiteral("El envío no terminó."));
        const double segundosEnvio = reloj.nsecsElapsed() / 1e9;
        if (campaign.TotalCorreosEnviados() != Destinatarios)
            Banco::fallar(QStringLiteral("Se enviaron %1 de %2 correos.").arg(campaign.TotalCorreosEnviados()).arg(Destinatarios));
        const double pico = Banco::picoMemoriaMiB();

        std::printf("%d destinatarios: carga %.1f s, envío %.1f s (%.0f correos/s)\n", Destinatarios, segundosCarga,
                    segundosEnvio, Destinatarios / segundosEnvio);
        Banco::informe("pico antes de cargar (Qt, base abierta)", antes, "MiB", QStringLiteral("-"), true);
        Banco::informe("pico tras cargar la campaña", cargada, "MiB", QStringLiteral("-"), true);
        Banco::informe("pico de cargar y enviar, todo el proceso", pico, "MiB",
                       QStringLiteral("< %1 MiB").arg(ObjetivoMiB), pico < ObjetivoMiB);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
