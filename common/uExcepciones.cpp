#include "uExcepciones.h"

EConvertError::EConvertError(const QString &mensaje)
    : std::runtime_error(mensaje.toStdString())
{
}

QString EConvertError::Mensaje() const
{
    return QString::fromUtf8(what());
}
