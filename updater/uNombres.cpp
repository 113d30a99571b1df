/*
 * Builds backup names from the local clock and resolves the update host and the program folder;
 * nothing is cached here.
 */
#include "uNombres.h"

#include <QCoreApplication>
#include <QDateTime>

namespace Nombres {

namespace {
constexpr const char *kServidor = "http://actualizaciones.dravik.com.mx";
constexpr const char *kVariableServidor = "DRAVIK_SERVIDOR_ACTUALIZACIONES";
} // namespace

QString SelloRespaldo()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("HHmmss-ddMMyyyy"));
}

QString NombreRespaldo(const QString &archivo)
{
    // The two-argument form fills both places at once, so a '%2' inside the file name stays
    // literal.
    return QStringLiteral("%1.%2.bak").arg(archivo, SelloRespaldo());
}

QString ServidorActualizaciones()
{
    const QString propio = qEnvironmentVariable(kVariableServidor);
    // A variable set to an empty text counts as unset.
    return propio.isEmpty() ? QString::fromLatin1(kServidor) : propio;
}

QString CarpetaPrograma()
{
    return QCoreApplication::applicationDirPath() + u'/';
}

} // namespace Nombres
