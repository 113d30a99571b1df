#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

// A ZIP archive that cannot be read or unpacked; the text is for the user.
class EArchiveError : public std::runtime_error
{
public:
    explicit EArchiveError(const QString &mensaje);
    QString Mensaje() const;
};

// Unpacks ZIP archives (libzip) under a folder. Every entry name is checked before anything is
// written: absolute names, ".." and links are refused, so an archive can only write inside
// the folder. Entries are streamed in pieces.
class ZipArchive
{
public:
    // Bytes written so far and in all; called often enough to keep a window responsive.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Creates sub-folders as needed and overwrites files. Throws EArchiveError naming the
    // archive and the entry or the system's reason (a full disk, for one).
    static void extractAll(const QString &archive, const QString &folder, const Progress &progress = {});

    // The relative path an entry name stands for, or an empty text when the name is refused.
    static QString safeEntryPath(const QString &entryName);
};
