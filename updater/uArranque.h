#pragma once

#include <QString>

// Starts a program detached, with no arguments, in `carpeta`. False when it could not start.
bool AbrirPrograma(const QString &programa, const QString &carpeta);

// Starts renup of `carpeta`: in a terminal window (x-terminal-emulator) when the desktop has
// one, so its text and its wait for Enter can be seen; else detached, its text kept in
// "renup.log" of the folder.
bool AbrirRenup(const QString &carpeta);
