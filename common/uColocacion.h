#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

// Places top-level windows by their frame (title bar and borders included) inside the work area
// of their screen, the screen less its panels, which need not start at 0,0. A window manager
// frames a window only when it is shown; until then the frame counts as nothing, so a
// TColocador places the window again once its frame is known.
namespace Colocacion {

// The work area of the screen that holds most of the window (the primary one when none does).
QRect AreaDeTrabajo(const QWidget *ventana);
// Whether the window manager has framed the shown window (never on a display without one).
bool MarcoConocido(const QWidget *ventana);
// The window's frame rectangle; the client area alone while the window is not yet framed.
QRect Marco(const QWidget *ventana);
// Moves the window so that its frame's bottom right corner is `margen` pixels inside the work
// area's.
void AbajoDerecha(QWidget *ventana, int margen);
// Moves the window as little as it takes for its frame to lie inside the work area; a frame
// larger than the area keeps the area's top left corner, so the title bar stays reachable.
void DentroDelArea(QWidget *ventana);

} // namespace Colocacion

// Keeps one top-level window in its place: at every show, and again once the window manager's
// frame is known.
class TColocador : public QObject
{
    Q_OBJECT
public:
    enum class Lugar {
        AbajoDerechaPrimeraVez, // bottom right when first shown, then wherever the user put it
        AbajoDerecha,           // bottom right at every show
        DondeEste,              // where it is, brought inside the work area
    };

    // Owned by `ventana`. `margen` is the distance from the work area's edges at the bottom right.
    TColocador(QWidget *ventana, Lugar lugar, int margen = 10);

    // Places the window now, by the rule for its next showing.
    void Colocar();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QWidget *FVentana;
    Lugar FLugar;
    int FMargen;
    bool FMostrada = false;    // placed by a showing that has settled
    bool FEsperaMarco = false; // shown, the frame not yet known
};
