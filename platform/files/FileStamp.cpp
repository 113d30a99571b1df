/*
 * Takes a file's identity, size and times from the system, by path or by open descriptor, and
 * compares two such stamps. Both `of` forms go through stampOf; both withoutTimes forms go through
 * statx, whose mask leaves the times out. A failed system call gives nothing rather than a default
 * stamp.
 */
#include "FileStamp.h"

#include <QFile>

#include <fcntl.h>
#include <sys/sysmacros.h>

namespace {

FileStamp stampOf(const struct stat &info)
{
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, S_ISREG(info.st_mode)};
}

std::optional<FileStamp> stampWithoutTimes(int folder, const char *path, int flags)
{
    struct statx info;
    if (::statx(folder, path, flags, STATX_TYPE | STATX_INO | STATX_SIZE, &info) != 0)
        return std::nullopt;
    // The times keep their zero defaults, so compare such a stamp only with others made the same
    // way.
    FileStamp stamp;
    stamp.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    stamp.inode = info.stx_ino;
    stamp.size = off_t(info.stx_size);
    stamp.regular = S_ISREG(info.stx_mode);
    return stamp;
}

} // namespace

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

std::optional<FileStamp> FileStamp::of(int descriptor)
{
    struct stat info;
    if (::fstat(descriptor, &info) != 0)
        return std::nullopt;
    return stampOf(info);
}

std::optional<FileStamp> FileStamp::withoutTimes(const QString &path)
{
    return stampWithoutTimes(AT_FDCWD, QFile::encodeName(path).constData(), 0);
}

std::optional<FileStamp> FileStamp::withoutTimes(int descriptor)
{
    // With AT_EMPTY_PATH the empty name makes statx look at the descriptor itself.
    return stampWithoutTimes(descriptor, "", AT_EMPTY_PATH);
}

bool FileStamp::operator==(const FileStamp &other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
        && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec
        && regular == other.regular;
}
