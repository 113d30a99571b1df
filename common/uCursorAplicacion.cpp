#include "uCursorAplicacion.h"

#include <QCursor>
#include <QGuiApplication>

void PonerCursorAplicacion(Qt::CursorShape forma)
{
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(forma));
    else
        QGuiApplication::setOverrideCursor(QCursor(forma));
}

void QuitarCursorAplicacion()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}
