#pragma once

#include <QString>

// A small tmpfs mounted over a folder, for tests that need a real disk that fills up. The
// mount is seen only by this process and the processes it starts, and goes with them.
class SmallDisk
{
public:
    // Gives the process a mount namespace of its own, as root or through a user namespace.
    // Call first thing in main(), before any thread starts. Empty when it worked, else why not.
    static QString enterPrivateMounts();

    // Mounts `bytes` of tmpfs over `folder` (created when missing).
    SmallDisk(QString folder, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString errorString() const { return m_error; }

    // Takes every byte left with a file of its own; false when it could not.
    bool fill();
    // Gives the space back.
    void release();
    // Mounts it again read-only (no file on it may be open for writing), or writable; false
    // when that failed.
    bool setReadOnly(bool readOnly);

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_error;
};
