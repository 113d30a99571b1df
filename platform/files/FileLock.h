#pragma once

#include "FileDescriptor.h"

#include <QString>

// An exclusive advisory lock on a file for the life of the object, between processes and
// between open files of one process, also on a network file system. It takes one byte far
// past any data that SQLite's own locks never use, so a database file can be locked this way
// while the engine works on it.
class FileLock
{
public:
    explicit FileLock(QString path);
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    enum class Result { Locked, HeldElsewhere, Failed };
    // Does not wait. Failed: the file cannot be opened for writing (errorString says why).
    Result tryLock();
    QString errorString() const { return m_error; }

private:
    QString m_path;
    FileDescriptor m_fd; // closing it releases the lock
    QString m_error;
};
