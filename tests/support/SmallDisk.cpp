/*
 * Provides a disk of limited size by mounting a tmpfs inside a private mount namespace.
 * enterPrivateMounts() has to succeed first, as it gives the right to mount and keeps the mounts
 * from spreading. After that a SmallDisk mounts in its constructor, can be filled, emptied or made
 * read-only, and unmounts in its destructor.
 */
#include "SmallDisk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeProcFile(const char *path, const QByteArray &text)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QString fillerPath(const QString &folder)
{
    return folder + QStringLiteral("/.relleno");
}

} // namespace

QString SmallDisk::enterPrivateMounts()
{
    // Read before unshare(): in a new user namespace without a mapping these calls no longer give
    // the outside ids.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        // Saved because the second unshare() overwrites errno.
        const int asUser = errno;
        // Without the right to mount: as root of a user namespace of our own.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace: %1; no user namespace: %2")
                .arg(systemText(asUser), systemText(errno));
        // For a process without privileges the kernel accepts gid_map only after setgroups is
        // denied. The map "0 1000 1" makes outside user 1000 root inside, for one id.
        if (!writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", QByteArray("0 ") + QByteArray::number(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", QByteArray("0 ") + QByteArray::number(gid) + " 1"))
            return QStringLiteral("the user namespace could not be mapped");
    }
    // What is mounted from here on stays in this namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("mounts cannot be made private: %1").arg(systemText(errno));
    return {};
}

SmallDisk::SmallDisk(QString folder, qint64 bytes)
    : m_folder(std::move(folder))
{
    QDir().mkpath(m_folder);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_error = QStringLiteral("tmpfs cannot be mounted on %1: %2").arg(m_folder, systemText(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // A detached unmount works even while files on the disk are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    // Appending lets a later fill() add to the same file, so release() has just one to remove.
    const int fd = ::open(QFile::encodeName(fillerPath(m_folder)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Big pieces first, then single pages, until the disk takes no more.
    const QByteArray piece(64 * 1024, 'x');
    const long page = ::sysconf(_SC_PAGESIZE);
    bool full = false;
    // With 4096-byte pages the sizes are 65536, 32768, 16384, 8192 and 4096. Each is repeated
    // until a write falls short, and the last size decides the result.
    for (qsizetype size = piece.size(); size >= page; size /= 2) {
        while (::write(fd, piece.constData(), size_t(size)) == size) {
        }
        full = errno == ENOSPC;
    }
    ::close(fd);
    return full;
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    // A remount without MS_RDONLY makes the disk writable again.
    const unsigned long flags = readOnly ? MS_REMOUNT | MS_RDONLY : MS_REMOUNT;
    return ::mount(nullptr, QFile::encodeName(m_folder).constData(), nullptr, flags, nullptr) == 0;
}

void SmallDisk::release()
{
    QFile::remove(fillerPath(m_folder));
}
