#include "uMyScreen.h"

#include "uCursorAplicacion.h"

#include <QCoreApplication>

TMyScreen::TMyScreen(QObject *parent)
    : QObject(parent)
{
}

void TMyScreen::setProcesarMensajes(bool procesar)
{
    m_procesarMensajes = procesar;
    procesarSiToca();
}

void TMyScreen::Reloj() const
{
    PonerCursorAplicacion(Qt::WaitCursor);
    procesarSiToca();
}

void TMyScreen::AppStart() const
{
    PonerCursorAplicacion(Qt::BusyCursor);
    procesarSiToca();
}

void TMyScreen::Normal() const
{
    QuitarCursorAplicacion();
    procesarSiToca();
}

void TMyScreen::procesarSiToca() const
{
    if (m_procesarMensajes)
        QCoreApplication::processEvents();
}
