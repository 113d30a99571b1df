#pragma once

#include <Qt>

// The application cursor as a single setting rather than Qt's override stack:
// setting replaces whatever override is active, clearing removes them all.
void PonerCursorAplicacion(Qt::CursorShape forma);
void QuitarCursorAplicacion();
