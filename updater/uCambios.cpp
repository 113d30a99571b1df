/*
 * Changes files in the program folder at once and keeps a list of the changes, m_cambios, that
 * Deshacer walks backwards. Colocar is the main path: it creates missing folders, saves what
 * stands at the destination and renames the staged file into place. The list lives only in memory,
 * so it can take changes back only while this object exists and until Confirmar clears it.
 */
#include "uCambios.h"

#include "uErrores.h"

#include "OsError.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

namespace {

// std::rename replaces an existing file and does not work across file systems. On failure it
// leaves the reason in errno, which the throwing callers put in their message.
bool renombrar(const QString &de, const QString &a)
{
    return std::rename(QFile::encodeName(de).constData(), QFile::encodeName(a).constData()) == 0;
}

} // namespace

TCambios::TCambios(const QString &carpeta, const QString &guardados)
    : m_carpeta(carpeta)
    , m_guardados(guardados)
{
}

// Once a path is saved or created, the file there is the run's own and must not be saved as if it
// were the old one. Apartado does not count: a file written where one was set aside still needs
// its own Creado entry.
bool TCambios::guardadoOCreado(const QString &archivo) const
{
    for (const Cambio &c : m_cambios) {
        if (c.archivo == archivo && (c.tipo == Tipo::Guardado || c.tipo == Tipo::Creado))
            return true;
    }
    return false;
}

bool TCambios::Apartar(const QString &archivo, const QString &respaldo)
{
    const QFileInfo info(ruta(archivo));
    // exists() follows links, so a link that leads nowhere is only seen through isSymLink().
    if (!info.exists() && !info.isSymLink())
        return false;
    if (!renombrar(ruta(archivo), ruta(respaldo)))
        return false;
    m_cambios << Cambio{Tipo::Apartado, archivo, ruta(respaldo)};
    return true;
}

void TCambios::Guardar(const QString &archivo)
{
    const QFileInfo info(ruta(archivo));
    if (guardadoOCreado(archivo))
        return;
    if (!info.exists() && !info.isSymLink()) {
        // Noted before the caller writes the file; if it never does, Deshacer finds nothing there
        // and counts it as removed.
        m_cambios << Cambio{Tipo::Creado, archivo, QString()};
        return;
    }
    if (!m_guardados.mkpath(QStringLiteral(".")))
        throw EActualizacion(QStringLiteral("No se pudo crear la carpeta %1.").arg(m_guardados.path()));
    // The length of the list names the copy: with three changes noted it is "3", and the entry
    // added below makes the next one at least "4", so names do not collide.
    const QString copia = m_guardados.filePath(QString::number(m_cambios.size()));
    if (!renombrar(ruta(archivo), copia))
        throw EActualizacion(QStringLiteral("No se pudo apartar %1: %2").arg(archivo, EOSError::TextoSistema(errno)));
    m_cambios << Cambio{Tipo::Guardado, archivo, copia};
    // The caller writes a new file; the saved one keeps the old bytes.
}

// Works from the top down: for "doc/es/a.txt" it creates "doc", then "doc/es". Noting them in that
// order lets Deshacer remove the inner folder first.
void TCambios::crearCarpetas(const QString &relativo)
{
    const QString padre = QFileInfo(relativo).path();
    if (padre == QLatin1String(".") || padre.isEmpty() || QFileInfo(ruta(padre)).isDir())
        return;
    crearCarpetas(padre);
    if (!m_carpeta.mkdir(padre))
        throw EActualizacion(QStringLiteral("No se pudo crear la carpeta %1.").arg(padre));
    m_cambios << Cambio{Tipo::CarpetaCreada, padre, QString()};
}

void TCambios::Colocar(const QString &origen, const QString &archivo)
{
    crearCarpetas(archivo);
    // Guardar notes the change before the rename, so when the rename fails Deshacer can still
    // bring the old file back.
    Guardar(archivo);
    if (!renombrar(origen, ruta(archivo)))
        throw EActualizacion(QStringLiteral("No se pudo colocar %1: %2").arg(archivo, EOSError::TextoSistema(errno)));
}

void TCambios::ColocarCarpeta(const QString &carpetaPreparada)
{
    const QDir base(carpetaPreparada);
    QDirIterator it(carpetaPreparada, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList archivos;
    // The names are collected before the first move, because Colocar takes files out of the folder
    // being walked.
    while (it.hasNext())
        archivos << base.relativeFilePath(it.next());
    archivos.sort();
    for (const QString &archivo : archivos)
        Colocar(base.filePath(archivo), archivo);
}

QStringList TCambios::Deshacer()
{
    QStringList lineas;
    // Last first, so a file leaves before its folder is removed, and a new file leaves before the
    // one set aside from its place returns.
    for (qsizetype i = m_cambios.size() - 1; i >= 0; --i) {
        const Cambio &c = m_cambios.at(i);
        switch (c.tipo) {
        case Tipo::Creado:
            if (QFile::remove(ruta(c.archivo)) || !QFileInfo::exists(ruta(c.archivo)))
                lineas << QStringLiteral("Eliminado %1").arg(c.archivo);
            else
                lineas << QStringLiteral("No se pudo eliminar %1").arg(c.archivo);
            break;
        case Tipo::Guardado:
        case Tipo::Apartado:
            QFile::remove(ruta(c.archivo));
            if (renombrar(c.copia, ruta(c.archivo)))
                lineas << QStringLiteral("Restaurado %1").arg(c.archivo);
            else
                lineas << QStringLiteral("No se pudo restaurar %1 desde %2").arg(c.archivo, c.copia);
            break;
        case Tipo::CarpetaCreada:
            // rmdir removes only an empty folder, so one that holds other files stays.
            m_carpeta.rmdir(c.archivo);
            break;
        }
    }
    m_cambios.clear();
    return lineas;
}
