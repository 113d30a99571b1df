#include "uColocacion.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace Colocacion {

namespace {

// The frame of the last window seen framed: the guess for one not yet framed.
QMargins ultimoMarco;

QMargins marcoDe(const QWidget *ventana)
{
    const QRect marco = ventana->frameGeometry();
    const QRect cliente = ventana->geometry();
    const QMargins margenes(cliente.left() - marco.left(), cliente.top() - marco.top(),
                            marco.right() - cliente.right(), marco.bottom() - cliente.bottom());
    // While the window manager reparents a window the frame reads as nothing or less.
    const bool conocido = !margenes.isNull() && margenes.left() >= 0 && margenes.top() >= 0
                          && margenes.right() >= 0 && margenes.bottom() >= 0;
    if (conocido && ventana->isVisible())
        ultimoMarco = margenes;
    return conocido ? margenes : ultimoMarco;
}

} // namespace

QRect AreaDeTrabajo(const QWidget *ventana)
{
    const QRect marco = Marco(ventana);
    const QScreen *elegida = nullptr;
    qint64 mejor = 0;
    for (const QScreen *pantalla : QGuiApplication::screens()) {
        const QRect comun = pantalla->geometry().intersected(marco);
        const qint64 superficie = qint64(comun.width()) * comun.height();
        if (superficie > mejor) {
            mejor = superficie;
            elegida = pantalla;
        }
    }
    if (!elegida)
        elegida = ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
    return elegida ? elegida->availableGeometry() : QRect();
}

QRect Marco(const QWidget *ventana)
{
    return ventana->geometry().marginsAdded(marcoDe(ventana));
}

void AbajoDerecha(QWidget *ventana, int margen)
{
    const QRect area = AreaDeTrabajo(ventana);
    const QSize marco = Marco(ventana).size();
    ventana->move(area.right() + 1 - margen - marco.width(), area.bottom() + 1 - margen - marco.height());
    DentroDelArea(ventana); // a window too large for the margin still shows its title bar
}

void DentroDelArea(QWidget *ventana)
{
    const QRect area = AreaDeTrabajo(ventana);
    if (area.isEmpty())
        return;
    const QRect marco = Marco(ventana);
    // QWidget::move places a top-level window's frame.
    const int x = std::max(area.left(), std::min(marco.left(), area.right() + 1 - marco.width()));
    const int y = std::max(area.top(), std::min(marco.top(), area.bottom() + 1 - marco.height()));
    if (QPoint(x, y) != marco.topLeft())
        ventana->move(x, y);
}

} // namespace Colocacion

TColocador::TColocador(QWidget *ventana, Lugar lugar, int margen)
    : QObject(ventana)
    , FVentana(ventana)
    , FLugar(lugar)
    , FMargen(margen)
{
    FVentana->installEventFilter(this);
}

void TColocador::Colocar()
{
    const bool abajoDerecha =
        FLugar == Lugar::AbajoDerecha || (FLugar == Lugar::AbajoDerechaPrimeraVez && !FMostrada);
    if (abajoDerecha)
        Colocacion::AbajoDerecha(FVentana, FMargen);
    else
        Colocacion::DentroDelArea(FVentana);
}

bool TColocador::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == FVentana && evento->type() == QEvent::Show) {
        Colocar();
        FEsperaMarco = true;
        if (QWindow *ventana = FVentana->windowHandle())
            ventana->installEventFilter(this); // once: the handle lives as long as the window
    } else if (objeto == FVentana->windowHandle() && evento->type() == QEvent::Expose && FEsperaMarco
               && FVentana->windowHandle()->isExposed()) {
        // Framed by now: placed again with its real frame.
        FEsperaMarco = false;
        Colocar();
        FMostrada = true;
    }
    return false;
}
