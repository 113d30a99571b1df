#pragma once

#include <QString>
#include <QStringList>

class TdmBase;

// The HTML files of one folder of the data folder, listed and deleted by name. Templates and
// signatures are the two such lists; they differ only in their folder and in what the user
// calls one of their files.
class TArchivosHTML
{
public:
    virtual ~TArchivosHTML() = default;
    TArchivosHTML(const TArchivosHTML &) = delete;
    TArchivosHTML &operator=(const TArchivosHTML &) = delete;

    TdmBase *Owner() const { return FOwner; }
    // Full paths of the listed files, in listing order.
    const QStringList &Items() const { return FItems; }

    // Lists the folder again: every file directly in it whose name matches "*.htm*".
    void Actualizar();
    void Limpiar() { FItems.clear(); }
    // Deletes <folder><nombre>.html. True when no such file is there afterwards; false for a
    // name that is no plain file name (nothing is touched then).
    bool Eliminar(const QString &nombre);
    // Deletes Items()[index]; false for an index outside the list.
    bool Eliminar(int index);

    // The class's folder, with its trailing separator (created when missing).
    virtual QString Carpeta() const = 0;
    // The file that holds the entry called `nombre`: <folder><nombre>.html. A name that would
    // leave the folder (a separator, "..", a control character) or is empty gives an empty
    // path, and `error` (when given) gets a Spanish text that says why.
    QString Archivo(const QString &nombre, QString *error = nullptr) const;

protected:
    // `queEs`: what one entry is called in messages, e.g. "la plantilla".
    TArchivosHTML(TdmBase *owner, const QString &queEs);

private:
    TdmBase *FOwner;
    QStringList FItems;
    QString FQueEs;
};
