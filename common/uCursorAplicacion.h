#pragma once

#include <QApplication>
#include <Qt>

// The application cursor as a single setting rather than Qt's override stack:
// setting replaces whatever override is active, clearing removes them all.
void PonerCursorAplicacion(Qt::CursorShape forma);
void QuitarCursorAplicacion();

// A cursor for the life of the object on Qt's override stack, so guards nest: an inner one
// gives back the outer one's cursor.
class CursorTemporal
{
public:
    explicit CursorTemporal(Qt::CursorShape forma = Qt::WaitCursor) { QApplication::setOverrideCursor(forma); }
    ~CursorTemporal() { QApplication::restoreOverrideCursor(); }
    CursorTemporal(const CursorTemporal &) = delete;
    CursorTemporal &operator=(const CursorTemporal &) = delete;
};
