#pragma once

#include <QString>

// Closes the product program before its files are replaced: a close request to its window,
// and when the window is still there after a while (or there is no X display to ask through)
// its process is ended. Returns the text of an error on the way, empty when there was none.
QString CerrarSoftware(int esperaMs = 5000);
