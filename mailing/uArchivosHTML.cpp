/*
 * Keeps a list of the HTML files in the folder a subclass names through Carpeta(), and deletes
 * them by position or by entry name. The list changes only through Actualizar and Limpiar, so a
 * deleted file stays in it until one of them runs.
 */
#include "uArchivosHTML.h"

#include "files/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TArchivosHTML::TArchivosHTML(TdmBase *owner, const QString &queEs)
    : FOwner(owner)
    , FQueEs(queEs)
{
}

void TArchivosHTML::Actualizar()
{
    FItems.clear();
    const QDir carpeta(Carpeta());
    const QStringList nombres = carpeta.entryList({QStringLiteral("*.htm*")}, QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QString &nombre : nombres)
        FItems << carpeta.filePath(nombre);
}

namespace {

bool borrar(const QString &archivo)
{
    // exists() follows links, so a link whose target is gone reads as missing. The isSymLink test
    // lets such a link be removed too, and the same pair of tests decides the result.
    if (QFileInfo::exists(archivo) || QFileInfo(archivo).isSymLink())
        QFile::remove(archivo);
    return !QFileInfo::exists(archivo) && !QFileInfo(archivo).isSymLink();
}

} // namespace

bool TArchivosHTML::Eliminar(const QString &nombre)
{
    const QString archivo = Archivo(nombre);
    return !archivo.isEmpty() && borrar(archivo);
}

bool TArchivosHTML::Eliminar(int index)
{
    if (index < 0 || index >= FItems.size())
        return false;
    return borrar(FItems.at(index));
}

QString TArchivosHTML::Archivo(const QString &nombre, QString *error) const
{
    if (!FileNames::isPlainFileName(nombre)) {
        if (error) {
            *error = QStringLiteral("El nombre de %1 no es válido: \"%2\". Escriba un nombre sin \"/\", sin \"\\\", "
                                    "sin \"..\" y sin caracteres de control.")
                         .arg(FQueEs, nombre);
        }
        return {};
    }
    return Carpeta() + nombre + QStringLiteral(".html");
}
