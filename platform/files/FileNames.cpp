/*
 * Two checks on names and paths that work on the text alone, so neither needs the file to exist.
 */
#include "FileNames.h"

#include <QDir>
#include <QFileInfo>

namespace FileNames {

bool isPlainFileName(const QString &name)
{
    if (name.trimmed().isEmpty() || name.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool isInsideFolder(const QString &path, const QString &folder, bool allowSelf)
{
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (target == base)
        return allowSelf;
    // The added slash keeps a sibling out: for the folder /a/b, the path /a/bc does not start with
    // /a/b/.
    return target.startsWith(base + u'/');
}

} // namespace FileNames
