// One run of the sending thread in a process of its own, for the tests that kill it midway,
// run two at once or trace its system calls.
// Usage: velora-envio-prueba <campaign> <main database>
// The campaign is a name of the campaigns folder or the path of its file there; the main database
// a file name of the data folder or a path. Works on the data folder of the HOME it inherits;
// every report line goes to standard output, and a stop of the campaign as "Detenido: <reason>".
// Exit code: 0 the run ended, 1 it did not end in time, 2 wrong arguments, 3 an error stopped
// the program (its text on standard error).
#include "MessageCapture.h"
#include "VentanaPrueba.h"

#include "files/FileNames.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>

namespace {

void escribir(const QString &texto, std::FILE *salida)
{
    std::fputs((texto + u'\n').toUtf8().constData(), salida);
    std::fflush(salida);
}

// The sender opens a main database by its name in the data folder; a path is opened as it is.
void abrirBase(TdmWexoPrueba &dm, const QString &base)
{
    if (FileNames::isPlainFileName(base))
        dm.AbrirBase(base);
    else
        dm.AbrirBase(Fixture::archivoBase(dm, base), QString());
    dm.AbrirCuentas(true);
}

// A campaign file lives in the campaigns folder, which its name leads to.
QString nombreCampaign(const TdmWexoPrueba &dm, const QString &campaign)
{
    if (FileNames::isPlainFileName(campaign))
        return campaign;
    const QFileInfo archivo(campaign);
    if (QDir(archivo.absolutePath()) != QDir(dm.RutaCampaigns()))
        throw std::runtime_error(QStringLiteral("La campaña \"%1\" no está en la carpeta de campañas %2.")
                                     .arg(campaign, dm.RutaCampaigns())
                                     .toStdString());
    return archivo.completeBaseName();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList argumentos = QCoreApplication::arguments();
    if (argumentos.size() != 3) {
        std::fputs("uso: velora-envio-prueba <campaña> <base>\n", stderr);
        return 2;
    }
    MessageCapture cajas;
    try {
        TdmWexoPrueba dm;
        abrirBase(dm, argumentos.at(2));
        TCampaign campaign(&dm, nombreCampaign(dm, argumentos.at(1)));
        campaign.Cargar();
        VentanaPrueba ventana(dm, &campaign);
        ventana.alLog = [](const QString &linea) { escribir(linea, stdout); };
        const bool termino = correrEnvio(dm, ventana, campaign, dm.Cuentas()->ID());
        for (const QString &motivo : ventana.detenciones)
            escribir(QStringLiteral("Detenido: ") + motivo, stdout);
        return termino ? 0 : 1;
    } catch (const std::exception &e) {
        escribir(QString::fromUtf8(e.what()), stderr);
        return 3;
    }
}
