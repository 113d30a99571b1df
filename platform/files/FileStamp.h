#pragma once

#include <QString>

#include <optional>

#include <sys/stat.h>

// What tells one state of a file from another without reading it: the same file (device and
// inode), its size and its modification and change times.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};

    // Nothing when the path names no file that can be looked at.
    static std::optional<FileStamp> of(const QString &path);
    // The same for an open file, without looking its name up.
    static std::optional<FileStamp> of(int descriptor);
    bool operator==(const FileStamp &other) const;
};
