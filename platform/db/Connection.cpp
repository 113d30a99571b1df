#include "Connection.h"

#include "LogBatchingVfs.h"
#include "Sqlite.h"

#include <algorithm>

namespace Db {

namespace {

// Long enough to ride out another process's short write; a real lock-up still surfaces.
constexpr int BusyTimeoutMs = 5000;
// The statements a data set and its writer use over and over fit well within this.
constexpr size_t MaxPrepared = 32;

} // namespace

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::open(const QString &path, OpenMode mode, const QByteArray &key)
{
    close();

    // FULLMUTEX: a worker thread may use the connection while the main thread waits on it.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::Create)
        flags |= SQLITE_OPEN_CREATE;

    sqlite3 *db = nullptr;
    // Through the layer that writes each commit's log frames in one call: many small commits
    // in a row spend most of their time in those writes.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, logBatchingVfs());
    // The handle is allocated even when opening fails, so it is owned from here on.
    m_db = db;
    m_fileName = path;
    const QString context = QStringLiteral("Cannot open \"%1\"").arg(path);
    try {
        if (rc != SQLITE_OK)
            Sqlite::raise(m_db, rc, context);
        sqlite3_busy_timeout(m_db, BusyTimeoutMs);
        if (!key.isEmpty()) {
            const int keyRc = sqlite3_key(m_db, key.constData(), int(key.size()));
            if (keyRc != SQLITE_OK)
                Sqlite::raise(m_db, keyRc, context);
        }
        // The engine reads lazily: touch the schema now so a foreign file or a wrong key
        // fails here, not at some later query.
        char *message = nullptr;
        const int readRc = sqlite3_exec(m_db, "select count(*) from sqlite_master", nullptr, nullptr, &message);
        if (readRc != SQLITE_OK) {
            const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(readRc));
            sqlite3_free(message);
            throw Error(readRc, context + QStringLiteral(": ") + text);
        }
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close()
{
    dropPrepared();
    if (m_db) {
        // close_v2 defers the release until statements still alive are finalized.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_fileName.clear();
}

bool Connection::isOpen() const
{
    return m_db != nullptr;
}

QString Connection::fileName() const
{
    return m_fileName;
}

void Connection::exec(const QString &sql)
{
    if (!m_db)
        throw Error(SQLITE_MISUSE, QStringLiteral("The database is not open"));
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        throw Error(rc, text);
    }
}

sqlite3_stmt *Connection::takePrepared(const QByteArray &sql)
{
    Sqlite::HandleLock lock(m_db);
    const auto found = std::find_if(m_prepared.begin(), m_prepared.end(),
                                    [&sql](const auto &entry) { return entry.first == sql; });
    if (found == m_prepared.end())
        return nullptr;
    sqlite3_stmt *stmt = found->second;
    m_prepared.erase(found);
    return stmt;
}

void Connection::keepPrepared(const QByteArray &sql, sqlite3_stmt *stmt)
{
    Sqlite::HandleLock lock(m_db);
    // A statement of an earlier opening, or one more than the cache holds, is simply let go.
    if (!m_db || sqlite3_db_handle(stmt) != m_db || m_prepared.size() >= MaxPrepared) {
        sqlite3_finalize(stmt);
        return;
    }
    m_prepared.emplace_back(sql, stmt);
}

void Connection::dropPrepared()
{
    Sqlite::HandleLock lock(m_db);
    for (const auto &entry : m_prepared)
        sqlite3_finalize(entry.second);
    m_prepared.clear();
}

int Connection::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

qint64 Connection::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

} // namespace Db
