#pragma once

#include <QString>
#include <QtGlobal>

// Application cursor to wait / back to normal, then pending events are processed once
// so the change shows before the caller blocks.
void CursorEspera();
void CursorNormal();

// A byte count for people: "1.5 KB", "3 MB", "512 bytes". At most two decimals, no thousands
// separator, the user's decimal separator; 0 gives " bytes".
QString FormatoBytes(qint64 bytes);
