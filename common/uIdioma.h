#pragma once

#include <QLocale>

// The product speaks Spanish (Mexico): the names of days and months in the dates it writes
// come from that locale, whatever the system's.
QLocale LocaleProducto();
