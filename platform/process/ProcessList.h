#pragma once

#include <QList>
#include <QString>

#include <functional>

#include <sys/types.h>

// Running processes as /proc shows them, and ending one of them safely.
namespace Process {

struct Entry
{
    pid_t pid = 0;
    // Full path of the executable (the exe link, without the " (deleted)" mark of a replaced
    // file), or the kernel's short command name when the link cannot be read.
    QString executable;
};

// Processes whose real and effective user are the caller's, in /proc order. The caller itself
// is included. Kernel threads (no executable) are left out.
QList<Entry> ownProcesses();

// Sends SIGTERM to pid through a pidfd. Once the pidfd is open, stillSame is asked with the
// process as it is then; a pid reused by another program (or user) in between is left alone.
// False when the process is gone, changed or refused the signal.
bool terminate(pid_t pid, const std::function<bool(const Entry &)> &stillSame);

} // namespace Process
