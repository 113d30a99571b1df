#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

// Application cursor to wait / back to normal, then pending events are processed once
// so the change shows before the caller blocks.
void CursorEspera();
void CursorNormal();

// A byte count for people: "1.5 KB", "3 MB", "512 bytes". At most two decimals, no thousands
// separator, the user's decimal separator; 0 gives " bytes".
QString FormatoBytes(qint64 bytes);

// Ends (SIGTERM) every process of this user whose executable is `nombre`: the file-name part of
// its path, or else the whole path, equal to it with the letters a-z compared without case
// (every other character exactly). Other users' processes are never touched. True when the
// last matching process took the request; false when it did not or nothing matched. Does not
// wait for the processes to go.
bool TerminarProceso(const QString &nombre);

// A window painted white behind its controls, as the program's windows are.
void FondoBlanco(QWidget *ventana);
