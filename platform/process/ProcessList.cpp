#include "ProcessList.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <optional>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Process {
namespace {

std::optional<Entry> readEntry(pid_t pid)
{
    const QByteArray base = "/proc/" + QByteArray::number(pid);
    // Both the real and the effective user must be ours: the status line reads
    // "Uid: real effective saved filesystem".
    QFile status(QString::fromLatin1(base + "/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool own = false;
    // /proc files report no size, so they are read whole rather than line by line.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            const uid_t me = getuid();
            own = ids.size() >= 2 && ids[0].toUInt() == me && ids[1].toUInt() == me && geteuid() == me;
            break;
        }
    }
    if (!own)
        return std::nullopt;

    Entry entry;
    entry.pid = pid;
    char target[4096];
    const ssize_t n = readlink((base + "/exe").constData(), target, sizeof target - 1);
    if (n > 0) {
        QByteArray path(target, n);
        static const QByteArray deleted(" (deleted)");
        if (path.endsWith(deleted))
            path.chop(deleted.size());
        entry.executable = QFile::decodeName(path);
        return entry;
    }
    // No exe link: a kernel thread (nothing to match) or a process we may not look into.
    QFile comm(QString::fromLatin1(base + "/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray name = comm.readAll().trimmed();
    QFile cmdline(QString::fromLatin1(base + "/cmdline"));
    if (name.isEmpty() || !cmdline.open(QIODevice::ReadOnly) || cmdline.read(1).isEmpty())
        return std::nullopt;
    entry.executable = QFile::decodeName(name);
    return entry;
}

class PidFd
{
public:
    explicit PidFd(pid_t pid) : m_fd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}
    ~PidFd()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    PidFd(const PidFd &) = delete;
    PidFd &operator=(const PidFd &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool signal(int sig) const { return syscall(SYS_pidfd_send_signal, m_fd, sig, nullptr, 0) == 0; }

private:
    int m_fd;
};

} // namespace

QList<Entry> ownProcesses()
{
    QList<Entry> entries;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        bool numeric = false;
        const int pid = name.toInt(&numeric);
        if (!numeric || pid <= 0)
            continue;
        if (std::optional<Entry> entry = readEntry(pid))
            entries << *entry;
    }
    return entries;
}

bool terminate(pid_t pid, const std::function<bool(const Entry &)> &stillSame)
{
    const PidFd fd(pid);
    if (!fd.isOpen())
        return false;
    // The pidfd pins the process: what is read now belongs to the one that will get the signal.
    const std::optional<Entry> now = readEntry(pid);
    if (!now || !stillSame(*now))
        return false;
    return fd.signal(SIGTERM);
}

} // namespace Process
