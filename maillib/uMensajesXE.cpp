#include "uMensajesXE.h"

#include "uMyMessage.h"

#include <QGuiApplication>

int MostrarMensaje(const QString &texto, const QString &titulo, int flags)
{
    return TMyMessage().ShowMsg(texto, titulo, flags);
}

void MostrarError(const QString &texto)
{
    // Read at each call: a program may change its title after start-up.
    MostrarMensaje(texto, QGuiApplication::applicationDisplayName(), MB::Ok | MB::IconError);
}
