#pragma once

#include "FileDescriptor.h"

#include <QString>

// An exclusive lock on a folder between processes (flock on the folder itself), held for the
// life of the object. Waits while another process holds it; the lock goes with the process,
// also when it is killed.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder);
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool isLocked() const { return m_locked; }
    // Why the lock could not be taken.
    QString errorString() const { return m_error; }

private:
    FileDescriptor m_fd; // closing it releases the lock
    bool m_locked = false;
    QString m_error;
};
