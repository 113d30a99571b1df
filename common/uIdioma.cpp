#include "uIdioma.h"

QLocale LocaleProducto()
{
    return QLocale(QLocale::Spanish, QLocale::Mexico);
}
