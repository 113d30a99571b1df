/*
 * Turns an errno value into an exception: fromErrno takes the wording from TextoSistema, the
 * constructor builds the whole text once, and Mensaje reads it back.
 */
#include "OsError.h"

#include <cerrno>
#include <cstring>

// Both values go in through one arg call, so a "%1" inside the system's text or a file name is not
// taken for a placeholder.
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
    // With ENOSPC and the detail "a.db" the text ends in "No queda espacio en el disco (a.db)".
    return EOSError(codigo, texto);
}

QString EOSError::TextoSistema(int codigo)
{
    // The conditions of a disk that a user can mend, in the product's language whatever the
    // system's; the rest as the system words them.
    switch (codigo) {
    case ENOSPC:
        return QStringLiteral("No queda espacio en el disco");
    case EDQUOT:
        return QStringLiteral("Se agotó el espacio en disco asignado al usuario");
    case EROFS:
        return QStringLiteral("El disco o la carpeta es de solo lectura");
    case EIO:
        return QStringLiteral("Error de lectura o escritura en el disco");
    case EBUSY:
        return QStringLiteral("El archivo o el disco está ocupado");
    default:
        return QString::fromLocal8Bit(std::strerror(codigo));
    }
}

QString EOSError::Mensaje() const
{
    // toStdString stored UTF-8, so reading it the same way keeps the accents.
    return QString::fromUtf8(what());
}
