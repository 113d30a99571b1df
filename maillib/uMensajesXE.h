#pragma once

#include <QString>

// Message boxes of the mail library and of the updater, called with Windows MessageBox
// flags (see MB in uCajaMensaje.h). The box belongs to the application's active window.

// Shows `texto` captioned `titulo`; returns the MB::Id of the button that closed the box.
int MostrarMensaje(const QString &texto, const QString &titulo, int flags);
// An error box with one OK button, captioned with the application's title as it is now.
void MostrarError(const QString &texto);
