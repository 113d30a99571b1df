#include "ReservedFile.h"

#include "FileDescriptor.h"
#include "OsError.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileDescriptor openFile(const QString &path, int flags)
{
    return FileDescriptor(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600));
}

[[noreturn]] void fail(int error, const QString &path)
{
    throw EOSError::fromErrno(error, path);
}

// Only a plain file will do: a FIFO or a folder in its place is an error.
FileDescriptor openRegular(const QString &path, int flags, struct stat &info)
{
    FileDescriptor fd = openFile(path, flags | O_NONBLOCK);
    if (!fd.isValid())
        fail(errno, path);
    if (::fstat(fd.get(), &info) != 0)
        fail(errno, path);
    if (!S_ISREG(info.st_mode))
        fail(EINVAL, path);
    return fd;
}

// The whole of `bytes` at `offset`, then on the disk.
void writeAt(const FileDescriptor &fd, const QByteArray &bytes, qint64 offset, const QString &path)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::pwrite(fd.get(), bytes.constData() + written, size_t(bytes.size() - written),
                                   off_t(offset + written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, path);
        }
        written += n;
    }
    if (::fdatasync(fd.get()) != 0)
        fail(errno, path);
}

} // namespace

ReservedFile::ReservedFile(QString path, qint64 size)
    : m_path(std::move(path))
    , m_size(size)
{
}

void ReservedFile::reserve()
{
    struct stat info {};
    const FileDescriptor fd = openRegular(m_path, O_RDWR | O_CREAT, info);
    if (info.st_size >= m_size && info.st_blocks * 512 >= m_size)
        return;
    // Blocks allocated now: writing into them later needs no free space.
    if (const int error = ::posix_fallocate(fd.get(), 0, off_t(m_size)); error != 0)
        fail(error, m_path);
}

QByteArray ReservedFile::used() const
{
    struct stat info {};
    FileDescriptor fd;
    try {
        fd = openRegular(m_path, O_RDONLY, info);
    } catch (const EOSError &e) {
        if (e.Codigo() == ENOENT)
            return {};
        throw;
    }
    QByteArray bytes(qsizetype(info.st_size), '\0');
    qint64 read = 0;
    while (read < bytes.size()) {
        const ssize_t n = ::pread(fd.get(), bytes.data() + read, size_t(bytes.size() - read), off_t(read));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno, m_path);
        if (n == 0)
            break;
        read += n;
    }
    bytes.truncate(qsizetype(read));
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

QList<QByteArray> ReservedFile::records() const
{
    QByteArray bytes = used();
    // Only lines with their line break are whole.
    bytes.truncate(bytes.lastIndexOf('\n') + 1);
    QList<QByteArray> result = bytes.split('\n');
    result.removeLast(); // what follows the last line break
    return result;
}

void ReservedFile::add(const QByteArray &record)
{
    const QByteArray bytes = used();
    // A record cut short is written over.
    const qint64 offset = bytes.lastIndexOf('\n') + 1;
    struct stat info {};
    const FileDescriptor fd = openRegular(m_path, O_WRONLY, info);
    if (offset + record.size() + 1 > info.st_size) // never grown: that would need free space
        fail(ENOSPC, m_path);
    writeAt(fd, record + '\n', offset, m_path);
}

void ReservedFile::clear()
{
    const QByteArray bytes = used();
    if (bytes.isEmpty())
        return;
    struct stat info {};
    const FileDescriptor fd = openRegular(m_path, O_WRONLY, info);
    writeAt(fd, QByteArray(bytes.size(), '\0'), 0, m_path);
}

void ReservedFile::removeIfEmpty()
{
    try {
        if (used().isEmpty())
            QFile::remove(m_path);
    } catch (const EOSError &) {
        // Left for the next reading to report.
    }
}
