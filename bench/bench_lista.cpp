// Rebuilding the sender's campaign list over 100 campaign files of 10,000 recipients each.
#include "BancoComun.h"

#include <QApplication>

#include <algorithm>

namespace {

constexpr int Archivos = 100;
constexpr int Destinatarios = 10000;
constexpr double ObjetivoMs = 1000;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    try {
        EntornoEnvio e;
        // Only this campaign is built through the database; the other 99 are copies of its file,
        // so all have the same recipients.
        const QString primero = Banco::crearCampaign(e.dm, QStringLiteral("Campaña 001"), Destinatarios);
        for (int n = 2; n <= Archivos; ++n) {
            // The number is padded to three digits, giving "Campaña 002" to "Campaña 100".
            // QFile::copy does not overwrite, so a name already taken ends the benchmark.
            const QString copia = e.dm.RutaCampaigns() + QStringLiteral("Campaña %1.cam").arg(n, 3, 10, QLatin1Char('0'));
            if (!QFile::copy(primero, copia))
                Banco::fallar(QStringLiteral("No se pudo copiar a %1.").arg(copia));
        }

        QList<double> tiempos;
        for (int vuelta = 0; vuelta < 5; ++vuelta) {
            QElapsedTimer reloj;
            reloj.start();
            e.dm.ActualizarCampaigns();
            tiempos << reloj.nsecsElapsed() / 1e6;
        }
        // A list that skipped files would look fast, so the totals are checked before any figure
        // is printed: 100 campaigns and 100 x 10000 = 1000000 mails.
        if (e.dm.memCampaigns()->Count() != Archivos || e.dm.CorreosTotal() != Archivos * Destinatarios)
            Banco::fallar(QStringLiteral("La lista tiene %1 campañas y %2 correos.")
                              .arg(e.dm.memCampaigns()->Count())
                              .arg(e.dm.CorreosTotal()));
        std::printf("%d archivos de campaña de %d destinatarios\n", Archivos, Destinatarios);
        // Reported before the sort, while the first element is still the first turn.
        Banco::informe("ActualizarCampaigns, la primera vez", tiempos.first(), "ms",
                       QStringLiteral("< %1 ms").arg(ObjetivoMs), tiempos.first() < ObjetivoMs);
        std::sort(tiempos.begin(), tiempos.end());
        // Index 2 of the five sorted times, so one unusually slow turn does not shift the figure
        // much.
        const double mediana = tiempos.at(tiempos.size() / 2);
        Banco::informe("ActualizarCampaigns, mediana de 5", mediana, "ms", QStringLiteral("< %1 ms").arg(ObjetivoMs),
                       mediana < ObjetivoMs);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
