#pragma once

#include <QtGlobal>

class QWidget;

// Makes a library window modal over the host's window `handle` (a native window id; 0:
// none): its child when the window belongs to this process, else transient for it.
void AsignarDueno(QWidget &ventana, quintptr handle);
