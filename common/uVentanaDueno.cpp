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
        // Another process's window: ours stays above it, and the stand-in goes with ours.
        QObject::connect(&ventana, &QObject::destroyed, [ajena] { delete ajena; });
        ventana.winId(); // makes the window handle to set the parent on
        ventana.windowHandle()->setTransientParent(ajena);
    }
}
