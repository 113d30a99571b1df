/*
 * Resolves a window id once, at construction, to a widget or a foreign window; id 0 leaves both
 * empty.
 */
#include "uPropietario.h"

TPropietario::TPropietario(quintptr handle)
{
    if (handle == 0)
        return;
    FWidget = QWidget::find(WId(handle));
    // Dialogs belong to a top-level window, and the id may name a child.
    if (FWidget)
        FWidget = FWidget->window();
    else
        FExterna.reset(QWindow::fromWinId(WId(handle)));
}

TPropietario::~TPropietario() = default;

void TPropietario::Adoptar(QWidget *dialogo) const
{
    dialogo->setWindowModality(Qt::ApplicationModal);
    if (!FExterna)
        return;
    dialogo->winId(); // creates the native window, which the transient hint needs
    if (QWindow *ventana = dialogo->windowHandle())
        ventana->setTransientParent(FExterna.get());
}
