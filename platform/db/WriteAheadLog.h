#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Db {

class Connection;

// For a long run of small commits on one file: while alive, the file uses the write-ahead log
// with synchronous=NORMAL, so a commit is one append instead of several syncs of a rollback
// journal. Every committed row survives a killed process; a power cut keeps those that flush()
// has brought to the disk (the file stays sound either way). On destruction the file goes back
// to the journal mode and sync level it had, so other programs find it as it was.
class WriteAheadLog
{
public:
    explicit WriteAheadLog(Connection &db);
    ~WriteAheadLog();
    WriteAheadLog(const WriteAheadLog &) = delete;
    WriteAheadLog &operator=(const WriteAheadLog &) = delete;

    // Brings every commit made so far to the disk, on a thread of its own, so the caller goes
    // on meanwhile; it starts at once also while an earlier flush is still under way. Returns
    // the flush's number for waitFlushed.
    std::uint64_t flush();
    // Waits until flush `ticket` (and every one before it) is on the disk. Throws Db::Error
    // when the disk refused it. Without the log every commit is flushed by the engine itself.
    void waitFlushed(std::uint64_t ticket);

private:
    void flushLoop();
    void startFlushers();

    Connection &m_db;
    QString m_journalMode;
    QString m_synchronous;
    bool m_active = false;

    QString m_logFile;
    std::mutex m_mutex;
    std::condition_variable m_asking;  // a flush asked for, or the end: for the flushing threads
    std::condition_variable m_flushed; // a flush done, or failed: for waitFlushed
    std::atomic<std::uint64_t> m_asked = 0; // written under m_mutex; read without it by a spinning thread
    std::uint64_t m_started = 0; // the newest flush a thread has taken
    bool m_spinning = false;     // a flushing thread watches m_asked for a while before it sleeps
    std::uint64_t m_done = 0;    // every flush up to this one is on the disk
    std::optional<QString> m_failure; // the first flush that failed; later ones are not done
    bool m_folderSynced = false;
    bool m_stop = false;
    std::vector<std::thread> m_flushers; // started by the first flush
};

} // namespace Db
