/*
 * Guards Qt's event delivery so that an exception costs only the event that raised it, passing the
 * error to the installed handler or else to the log.
 */
#include "uAplicacionWexo.h"

#include <QDebug>

#include <stdexcept>

TAplicacionWexo::TAplicacionWexo(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TAplicacionWexo::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        Manejar(e);
    } catch (...) {
        Manejar(std::runtime_error("excepción desconocida"));
    }
    return false;
}

void TAplicacionWexo::Manejar(const std::exception &e) const
{
    // The handler must not throw back into the event loop either.
    try {
        if (FManejador) {
            FManejador(e);
            return;
        }
    } catch (const std::exception &otra) {
        qWarning("Error al registrar un error: %s", otra.what());
    } catch (...) {
    }
    // Reached when no handler is installed or the handler itself threw, so the original error is
    // still logged.
    qWarning("Error no controlado: %s", e.what());
}
