#include "fMainUpdate.h"
#include "uErrores.h"
#include "uMensajesXE.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("reneva"));
    QApplication::setApplicationDisplayName(QStringLiteral("ORLIMO Software Update"));

    std::unique_ptr<TfrmMainUpdate> ventana;
    try {
        ventana = std::make_unique<TfrmMainUpdate>();
    } catch (const std::exception &e) {
        // Above all a missing "renup.dat": without the address there is nothing to do.
        std::fprintf(stderr, "%s\n", e.what());
        MostrarError(TextoError(e));
        return 1;
    }
    if (ventana->SenalAlIniciar() != 0)
        return 0; // asked to end while an interrupted update was being finished
    QObject::connect(ventana.get(), &TfrmMainUpdate::terminado, &app, &QCoreApplication::quit);
    ventana->show();
    return QApplication::exec();
}
