#include "FileLock.h"

#include "OsError.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>

namespace {

// Past the bytes SQLite locks (from 0x40000000, 512 of them) and inside the page it leaves unused.
constexpr off_t LockedByte = 0x40000400;

} // namespace

FileLock::FileLock(QString path)
    : m_path(std::move(path))
{
}

FileLock::Result FileLock::tryLock()
{
    if (!m_fd.isValid()) {
        // A write lock needs a file open for writing.
        m_fd = FileDescriptor(::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CLOEXEC));
        if (!m_fd.isValid()) {
            m_error = EOSError::TextoSistema(errno);
            return Result::Failed;
        }
    }
    // An open file description lock: unlike a process's record locks it conflicts within one
    // process too and is not dropped when the engine closes another descriptor of the file.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = LockedByte;
    lock.l_len = 1;
    if (::fcntl(m_fd.get(), F_OFD_SETLK, &lock) == 0)
        return Result::Locked;
    const int error = errno;
    if (error == EAGAIN || error == EACCES)
        return Result::HeldElsewhere;
    m_error = EOSError::TextoSistema(error);
    return Result::Failed;
}
