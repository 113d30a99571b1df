#include "OsError.h"

#include <cstring>

EOSError::EOSError(int codigo, const QString &textoSistema)
    : std::runtime_error(QStringLiteral("Error del sistema operativo. Código: %1. %2")
                             .arg(QString::number(codigo), textoSistema)
                             .toStdString())
    , m_codigo(codigo)
{
}

EOSError EOSError::fromErrno(int codigo, const QString &detalle)
{
    QString texto = TextoSistema(codigo);
    if (!detalle.isEmpty())
        texto += QStringLiteral(" (%1)").arg(detalle);
    return EOSError(codigo, texto);
}

QString EOSError::TextoSistema(int codigo)
{
    return QString::fromLocal8Bit(std::strerror(codigo));
}

QString EOSError::Mensaje() const
{
    return QString::fromUtf8(what());
}
