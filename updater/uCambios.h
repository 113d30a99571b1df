#pragma once

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

// Every change an update makes to the program folder, so a failed run can be taken back
// whole: files moved aside are moved back, files replaced come back from a saved copy, files
// and folders the run created are removed. Saved copies live in a folder of the staging area,
// on the same file system, so saving and restoring are renames.
class TCambios
{
public:
    TCambios(const QString &carpeta, const QString &guardados);
    ~TCambios() = default;
    TCambios(const TCambios &) = delete;
    TCambios &operator=(const TCambios &) = delete;

    // Renames `archivo` to `respaldo` (both relative to the folder) when it exists. False when
    // there was nothing to rename or the rename failed; the file then stays in place.
    bool Apartar(const QString &archivo, const QString &respaldo);
    // Moves `origen` (a file of the staging area) to `archivo`, creating folders as needed. A
    // file already there is saved first. Throws EActualizacion when it cannot be done.
    void Colocar(const QString &origen, const QString &archivo);
    // Colocar for every file below a staging folder, under the same relative names.
    void ColocarCarpeta(const QString &carpetaPreparada);
    // Saves `archivo` before the caller writes it in place.
    void Guardar(const QString &archivo);

    // The changes are final: nothing will be taken back.
    void Confirmar() { m_cambios.clear(); }
    // Takes every change back, last first; one line per file for the log.
    QStringList Deshacer();

private:
    enum class Tipo { Apartado, Guardado, Creado, CarpetaCreada };
    struct Cambio
    {
        Tipo tipo;
        QString archivo; // relative to the folder
        QString copia;   // full path of the backup or saved copy
    };

    QString ruta(const QString &relativo) const { return m_carpeta.filePath(relativo); }
    bool guardadoOCreado(const QString &archivo) const;
    void crearCarpetas(const QString &relativo);

    QDir m_carpeta;
    QDir m_guardados;
    QList<Cambio> m_cambios;
};
