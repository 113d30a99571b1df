#include "uVentanaDueno.h"

#include <QWidget>
#include <QWindow>

void AsignarDueno(QWidget &ventana, quintptr handle)
{
    ventana.setWindowModality(Qt::ApplicationModal);
    if (handle == 0)
        return;
    if (QWidget *propia = QWidget::find(WId(handle))) {
        ventana.setParent(propia->window(), ventana.windowFlags() | Qt::Dialog);
        return;
    }
    if (QWindow *ajena = QWindow::fromWinId(WId(handle))) {
        ajena->setParent(nullptr);
        ventana.winId(); // makes the window handle to set the parent on
        ajena->QObject::setParent(&ventana); // freed with the library's window
        ventana.windowHandle()->setTransientParent(ajena);
    }
}
