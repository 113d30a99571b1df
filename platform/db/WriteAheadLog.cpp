#include "WriteAheadLog.h"

#include "OsError.h"
#include "Connection.h"
#include "DbError.h"
#include "Statement.h"
#include "files/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace Db {

namespace {

constexpr int IoErr = 10; // SQLite's SQLITE_IOERR
// A commit waits for the flush under way and then its own, one and a half syncs on average;
// a second thread starts its sync at once, so a commit waits about one.
constexpr int Flushers = 2;
// After a flush one thread watches for the next request this long before it sleeps: a run sends
// a mail every few hundred microseconds, and waking a sleeping thread costs the caller a system
// call and the flush its start.
constexpr auto SpinTime = std::chrono::microseconds(250);

void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

FileDescriptor openForSync(const QString &path)
{
    return FileDescriptor(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
}

QString failure(const QString &path, int error)
{
    return QStringLiteral("No se pudo asegurar en el disco \"%1\": %2").arg(path, EOSError::TextoSistema(error));
}

// The first column of the first row of a pragma; empty when it gives none or fails.
QString pragma(Connection &db, const QString &sql)
{
    try {
        Statement statement(db, sql);
        return statement.next() ? statement.text(0) : QString();
    } catch (const Error &) {
        return {};
    }
}

} // namespace

WriteAheadLog::WriteAheadLog(Connection &db)
    : m_db(db)
{
    if (!db.isOpen())
        return;
    m_journalMode = pragma(db, QStringLiteral("pragma journal_mode"));
    m_synchronous = pragma(db, QStringLiteral("pragma synchronous"));
    // Another connection holding the file, or a file system without shared memory, keeps the
    // old mode: slower, just as safe.
    m_active = pragma(db, QStringLiteral("pragma journal_mode=wal")).compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    if (m_active) {
        pragma(db, QStringLiteral("pragma synchronous=normal"));
        m_logFile = db.fileName() + QStringLiteral("-wal");
    }
}

WriteAheadLog::~WriteAheadLog()
{
    if (!m_flushers.empty()) {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_asking.notify_all();
        for (std::thread &flusher : m_flushers)
            flusher.join();
    }
    if (!m_active || !m_db.isOpen())
        return;
    // Leaving the log checkpoints it into the file; when another connection still reads the
    // file this fails and the file simply stays in log mode, which SQLite reads as well.
    if (!m_synchronous.isEmpty())
        pragma(m_db, QStringLiteral("pragma synchronous=%1").arg(m_synchronous.toInt()));
    // A file still in log mode was left so by a run that was killed: back to the usual journal.
    static const QStringList rollbackModes = {QStringLiteral("delete"), QStringLiteral("truncate"),
                                              QStringLiteral("persist")};
    const QString mode = m_journalMode.toLower();
    const QString restored = rollbackModes.contains(mode) ? mode : QStringLiteral("delete");
    pragma(m_db, QStringLiteral("pragma journal_mode=%1").arg(restored));
}

std::uint64_t WriteAheadLog::flush()
{
    if (!m_active)
        return 0;
    std::uint64_t ticket = 0;
    bool wake = true;
    {
        const std::lock_guard lock(m_mutex);
        ticket = ++m_asked;
        wake = !m_spinning;
    }
    if (m_flushers.empty())
        startFlushers();
    if (wake)
        m_asking.notify_one(); // one idle thread is enough
    return ticket;
}

void WriteAheadLog::startFlushers()
{
    m_flushers.reserve(Flushers);
    for (int k = 0; k < Flushers; ++k)
        m_flushers.emplace_back([this] { flushLoop(); });
}

void WriteAheadLog::waitFlushed(std::uint64_t ticket)
{
    if (!m_active || ticket == 0)
        return;
    std::unique_lock lock(m_mutex);
    m_flushed.wait(lock, [&] { return m_done >= ticket || m_failure; });
    if (m_failure)
        throw Error(IoErr, *m_failure);
}

// One fdatasync of the log covers every commit written before it started, however many, and
// waits for the pages an earlier one still writes: whichever ends, every flush up to its own
// is on the disk.
void WriteAheadLog::flushLoop()
{
    FileDescriptor log;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_stop && m_asked == m_started && !m_spinning) {
            m_spinning = true;
            const std::uint64_t taken = m_started;
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + SpinTime;
            while (m_asked.load(std::memory_order_acquire) == taken && std::chrono::steady_clock::now() < until)
                cpuRelax();
            lock.lock();
            m_spinning = false;
        }
        m_asking.wait(lock, [this] { return m_stop || m_asked > m_started; });
        if (m_asked == m_started)
            return; // stopped, with every flush asked for taken

        const std::uint64_t target = m_asked;
        m_started = target;
        lock.unlock();
        int error = 0;
        if (!log.isValid()) {
            log = openForSync(m_logFile);
            // No log yet: nothing was committed through it, so nothing waits for the disk.
            if (!log.isValid() && errno != ENOENT)
                error = errno;
        }
        if (log.isValid() && ::fdatasync(log.get()) != 0)
            error = errno;
        lock.lock();
        // The log file is new with the run: its name must reach the disk too.
        if (!error && log.isValid() && !m_folderSynced) {
            m_folderSynced = true;
            lock.unlock();
            const FileDescriptor folder = openForSync(QFileInfo(m_logFile).absolutePath());
            if (folder.isValid() && ::fsync(folder.get()) != 0 && errno != EINVAL)
                error = errno; // some network file systems cannot sync a folder: nothing to do there
            lock.lock();
        }
        if (error && !m_failure)
            m_failure = failure(m_logFile, error);
        m_done = std::max(m_done, target);
        m_flushed.notify_all();
    }
}

} // namespace Db
