/*
 * Opens a folder and takes flock on it in the constructor, keeping the outcome for the caller to
 * ask.
 */
#include "FolderLock.h"

#include "OsError.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>

FolderLock::FolderLock(const QString &folder)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (!m_fd.isValid()) {
        m_error = EOSError::TextoSistema(errno);
        return;
    }
    int result = 0;
    // A signal can interrupt the wait; only that error tries again.
    do
        result = ::flock(m_fd.get(), LOCK_EX);
    while (result != 0 && errno == EINTR);
    m_locked = result == 0;
    if (!m_locked)
        m_error = EOSError::TextoSistema(errno);
}
