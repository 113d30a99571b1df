// One run of the sending thread in a process of its own, for the tests that kill it midway,
// run two at once or trace its system calls.
// Usage: velora-envio-prueba <campaign> <main database file name>
// Works on the data folder of the HOME it inherits; every report line goes to standard output,
// and a stop of the campaign as "Detenido: <reason>".
#include "MessageCapture.h"
#include "VentanaPrueba.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    if (argumentos.size() != 3) {
        std::fputs("uso: velora-envio-prueba <campaña> <base>\n", stderr);
        return 2;
    }
    MessageCapture cajas;
    TdmWexoPrueba dm;
    dm.AbrirBase(argumentos.at(2));
    dm.AbrirCuentas(true);
    TCampaign campaign(&dm, argumentos.at(1));
    campaign.Cargar();
    VentanaPrueba ventana(dm, &campaign);
    ventana.alLog = [](const QString &linea) {
        std::fputs((linea + u'\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
    };
    const bool termino = correrEnvio(dm, ventana, campaign, dm.Cuentas()->ID());
    for (const QString &motivo : ventana.detenciones)
        std::fputs((QStringLiteral("Detenido: ") + motivo + u'\n').toUtf8().constData(), stdout);
    return termino ? 0 : 1;
}
