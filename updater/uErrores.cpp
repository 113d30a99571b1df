/*
 * Reads an exception's text as UTF-8, the encoding EActualizacion stores.
 */
#include "uErrores.h"

QString TextoError(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}
