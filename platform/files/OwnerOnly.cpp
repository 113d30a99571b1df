/*
 * Reads the mode of a path or descriptor, works out the tightened one and sets it only where it
 * differs.
 */
#include "OwnerOnly.h"

#include <QFile>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace OwnerOnly {

namespace {

// The mode to set, or nothing to do.
std::optional<mode_t> tightened(const struct stat &st)
{
    if (st.st_uid != ::geteuid() || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        return std::nullopt;
    // Drops the group and other bits but keeps setuid, setgid and sticky: 01755 becomes 01700.
    return st.st_mode & 07700;
}

} // namespace

bool tighten(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0)
        return false;
    const auto mode = tightened(st);
    // A mode already tight counts as success without a chmod.
    return mode && (*mode == (st.st_mode & 07777) || ::chmod(native.constData(), *mode) == 0);
}

bool tighten(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    const auto mode = tightened(st);
    return mode && (*mode == (st.st_mode & 07777) || ::fchmod(fd, *mode) == 0);
}

} // namespace OwnerOnly
