/*
 * Asks the product's windows to close, polls until they are gone and ends the process by name when
 * the wait runs out. With a display but no matching window it returns without ending anything.
 */
#include "uCierre.h"

#include "uErrores.h"
#include "uFuncionesXE.h"
#include "uNombres.h"

#include "window/X11Windows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

QString CerrarSoftware(int esperaMs)
{
    try {
        const std::unique_ptr<X11Windows> x11 = X11Windows::connect();
        if (!x11) {
            TerminarProceso(Nombres::Producto);
            return QString();
        }
        const QList<uint32_t> ventanas = x11->findByTitle(Nombres::TituloProducto);
        if (ventanas.isEmpty())
            return QString();
        for (const uint32_t ventana : ventanas)
            x11->requestClose(ventana);
        const QDeadlineTimer plazo(esperaMs);
        while (!x11->findByTitle(Nombres::TituloProducto).isEmpty()) {
            if (plazo.hasExpired()) {
                TerminarProceso(Nombres::Producto);
                break;
            }
            // Handles this program's own events, so its window keeps responding during the wait;
            // the sleep after it keeps the loop from spinning.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(50);
        }
        return QString();
    } catch (const std::exception &e) {
        return TextoError(e);
    }
}
