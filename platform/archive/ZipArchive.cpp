/*
 * Unpacks in two passes over one open archive. The first turns each entry into an Entry with a
 * checked relative path, permission bits and a size, and throws while the disk is still untouched
 * if one is refused. The second creates the folders and streams each file through one shared
 * buffer, reporting the running byte count. A throw in the second pass leaves the files extracted
 * so far where they are.
 */
#include "ZipArchive.h"

#include "files/FileDescriptor.h"

#include "OsError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <zip.h>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

EArchiveError::EArchiveError(const QString &mensaje)
    : std::runtime_error(mensaje.toStdString())
{
}

QString EArchiveError::Mensaje() const
{
    return QString::fromUtf8(what());
}

namespace {

// zip_discard closes without writing anything back and has no failure to report, which suits a
// deleter and an archive opened read-only.
struct ZipClose { void operator()(zip_t *p) const { zip_discard(p); } };
struct ZipFileClose { void operator()(zip_file_t *p) const { zip_fclose(p); } };

struct Entry
{
    zip_uint64_t index = 0;
    QString path;
    bool isFolder = false;
    // Kept when the archive gives no Unix mode or one without permission bits.
    mode_t mode = 0644;
    qint64 size = 0;
};

constexpr qint64 kChunk = 256 * 1024;

} // namespace

// Rebuilds the name from its plain parts: "a//./b\c.txt" becomes "a/b/c.txt", while "../x", "/x"
// and "C:x" give an empty text. A name with nothing left, such as "./", comes out empty too and so
// counts as refused.
QString ZipArchive::safeEntryPath(const QString &entryName)
{
    QString name = entryName;
    name.replace(u'\\', u'/'); // archives made on Windows may use either separator
    if (name.isEmpty() || name.startsWith(u'/') || (name.size() >= 2 && name.at(1) == u':'))
        return QString();
    QStringList parts;
    for (const QString &part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return QString();
        for (const QChar c : part) {
            if (c.category() == QChar::Other_Control)
                return QString();
        }
        if (part != QLatin1String("."))
            parts << part;
    }
    return parts.join(u'/');
}

void ZipArchive::extractAll(const QString &archive, const QString &folder, const Progress &progress)
{
    const QString archiveName = QFileInfo(archive).fileName();
    int error = 0;
    // The consistency check makes a damaged archive more likely to fail here than halfway through
    // writing.
    const std::unique_ptr<zip_t, ZipClose> zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw EArchiveError(QStringLiteral("No se pudo abrir el archivo %1: %2").arg(archiveName, why));
    }

    // Every name is judged before anything is written.
    QList<Entry> entries;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            throw EArchiveError(QStringLiteral("El archivo %1 está dañado.").arg(archiveName));
        const QString stored = QString::fromUtf8(st.name);
        Entry entry;
        entry.index = static_cast<zip_uint64_t>(i);
        entry.path = safeEntryPath(stored);
        if (entry.path.isEmpty())
            throw EArchiveError(QStringLiteral("El archivo %1 contiene una ruta no permitida: %2").arg(archiveName, stored));
        // Judged on the stored name, because safeEntryPath drops the trailing separator.
        entry.isFolder = stored.endsWith(u'/') || stored.endsWith(u'\\');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip.get(), entry.index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX) {
            // The Unix mode sits in the upper 16 bits: 0x81A40000 gives octal 100644, a regular
            // file with permissions 0644.
            const mode_t mode = attributes >> 16;
            if (S_ISLNK(mode) || ((mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode)))
                throw EArchiveError(QStringLiteral("El archivo %1 contiene un enlace o archivo especial no permitido: %2").arg(archiveName, stored));
            // The mask drops the setuid, setgid and sticky bits.
            if (mode & 0777)
                entry.mode = mode & 0777;
        }
        // An entry of unknown size adds nothing to the total, so the bytes done can end up above
        // it.
        entry.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        total += entry.size;
        entries << entry;
    }

    const QDir target(folder);
    qint64 done = 0;
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (const Entry &entry : entries) {
        const QString path = target.filePath(entry.path);
        // Files need their parent made as well, because an archive need not list its folders.
        const QString parent = entry.isFolder ? path : QFileInfo(path).path();
        if (!QDir().mkpath(parent))
            throw EArchiveError(QStringLiteral("No se pudo crear la carpeta %1 al extraer %2.").arg(parent, archiveName));
        if (entry.isFolder)
            continue;

        const std::unique_ptr<zip_file_t, ZipFileClose> in(zip_fopen_index(zip.get(), entry.index, 0));
        if (!in)
            throw EArchiveError(QStringLiteral("No se pudo leer %1 de %2: %3").arg(entry.path, archiveName, QString::fromUtf8(zip_strerror(zip.get()))));
        // A file already there is replaced, not written through: it may be a link.
        ::unlink(QFile::encodeName(path).constData());
        // O_EXCL makes this fail if something took the name again after the unlink, and O_NOFOLLOW
        // refuses a link in its place.
        FileDescriptor out(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, entry.mode));
        if (out.get() < 0)
            throw EArchiveError(QStringLiteral("No se pudo crear %1 al extraer %2: %3").arg(entry.path, archiveName, EOSError::TextoSistema(errno)));
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.get(), kChunk);
            if (n < 0)
                throw EArchiveError(QStringLiteral("No se pudo leer %1 de %2: %3").arg(entry.path, archiveName, QString::fromUtf8(zip_file_strerror(in.get()))));
            if (n == 0)
                break;
            // write may take fewer bytes than asked, so the loop goes on from where it stopped; a
            // call interrupted by a signal is repeated.
            for (zip_int64_t written = 0; written < n;) {
                const ssize_t w = ::write(out.get(), buffer.get() + written, static_cast<size_t>(n - written));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    throw EArchiveError(QStringLiteral("No se pudo escribir %1 al extraer %2: %3").arg(entry.path, archiveName, EOSError::TextoSistema(errno)));
                }
                written += w;
            }
            done += n;
            if (progress)
                progress(done, total);
        }
        ::fchmod(out.get(), entry.mode); // the umask must not strip what the archive says
        // Some file systems report a failed write only at close, so its result counts as part of
        // the writing.
        if (out.close() != 0)
            throw EArchiveError(QStringLiteral("No se pudo escribir %1 al extraer %2: %3").arg(entry.path, archiveName, EOSError::TextoSistema(errno)));
    }
}
