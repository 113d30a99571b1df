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
    bool regular = false; // a plain file, no folder, device or pipe

    // Nothing when the path names no file that can be looked at.
    static std::optional<FileStamp> of(const QString &path);
    // The same for an open file, without looking its name up.
    static std::optional<FileStamp> of(int descriptor);
    // As `of`, with the times left at zero and not asked for. Asking a file's times makes the
    // system stamp its next write to the nanosecond, and every file written after that one gets
    // a new time too: for a file written many times a second, such as a counter, that costs
    // each flush of any other file an extra write of its metadata.
    static std::optional<FileStamp> withoutTimes(const QString &path);
    static std::optional<FileStamp> withoutTimes(int descriptor);
    bool operator==(const FileStamp &other) const;
};
