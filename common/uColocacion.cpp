#include "uColocacion.h"

#include "screen/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace {
// How long a shown window waits for the window manager's frame before it settles.
constexpr int EsperaMarcoMs = 1500;
} // namespace

namespace Colocacion {

namespace {

std::optional<QMargins> marcoConocido(const QWidget *ventana)
{
    const QWindow *nativa = ventana->windowHandle();
    if (!nativa || !ventana->isVisible())
        return std::nullopt;
    std::optional<QMargins> margenes = WindowFrame::extents(nativa);
    // Elsewhere than on X11, Qt's own frame, asked only once the window is mapped (asked
    // earlier, the platform keeps "no frame").
    if (!margenes && nativa->isExposed() && QGuiApplication::platformName() != QLatin1String("xcb")) {
        const QRect marco = ventana->frameGeometry();
        const QRect cliente = ventana->geometry();
        const QMargins qt(cliente.left() - marco.left(), cliente.top() - marco.top(), marco.right() - cliente.right(),
                          marco.bottom() - cliente.bottom());
        if (!qt.isNull() && qt.left() >= 0 && qt.top() >= 0 && qt.right() >= 0 && qt.bottom() >= 0)
            margenes = qt;
    }
    return margenes;
}

// Until the window is framed its frame is taken as nothing; TColocador places it again.
QMargins marcoDe(const QWidget *ventana)
{
    return marcoConocido(ventana).value_or(QMargins());
}

// Puts the frame's top left corner at `esquina`: the client area goes where the frame leaves it,
// so the result does not hang on the platform's own idea of the frame.
void moverMarco(QWidget *ventana, const QPoint &esquina)
{
    const QMargins margenes = marcoDe(ventana);
    const QPoint cliente = esquina + QPoint(margenes.left(), margenes.top());
    if (cliente != ventana->geometry().topLeft())
        ventana->setGeometry(QRect(cliente, ventana->size()));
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

bool MarcoConocido(const QWidget *ventana)
{
    return marcoConocido(ventana).has_value();
}

QRect Marco(const QWidget *ventana)
{
    return ventana->geometry().marginsAdded(marcoDe(ventana));
}

void AbajoDerecha(QWidget *ventana, int margen)
{
    const QRect area = AreaDeTrabajo(ventana);
    const QSize marco = Marco(ventana).size();
    moverMarco(ventana, QPoint(area.right() + 1 - margen - marco.width(), area.bottom() + 1 - margen - marco.height()));
    DentroDelArea(ventana); // a window too large for the margin still shows its title bar
}

void DentroDelArea(QWidget *ventana)
{
    const QRect area = AreaDeTrabajo(ventana);
    if (area.isEmpty())
        return;
    const QRect marco = Marco(ventana);
    const int x = std::max(area.left(), std::min(marco.left(), area.right() + 1 - marco.width()));
    const int y = std::max(area.top(), std::min(marco.top(), area.bottom() + 1 - marco.height()));
    moverMarco(ventana, QPoint(x, y));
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
    const QEvent::Type tipo = evento->type();
    if (objeto == FVentana && tipo == QEvent::Show) {
        Colocar();
        // Settles when the window manager's frame shows, or after a while on a display
        // without one; afterwards the window stays where the user puts it.
        FEsperaMarco = true;
        QTimer::singleShot(EsperaMarcoMs, this, [this] {
            if (FEsperaMarco) {
                FEsperaMarco = false;
                FMostrada = true;
            }
        });
        if (QWindow *ventana = FVentana->windowHandle())
            ventana->installEventFilter(this); // once: the handle lives as long as the window
    } else if (FEsperaMarco && (tipo == QEvent::Expose || tipo == QEvent::Move || tipo == QEvent::Resize)
               && Colocacion::MarcoConocido(FVentana)) {
        // Framed by now: placed again with its real frame.
        FEsperaMarco = false;
        Colocar();
        FMostrada = true;
    }
    return false;
}
