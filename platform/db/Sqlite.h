#pragma once

// Internal to the database layer: includes the engine header, which is private to this library.

#include "DbError.h"

#include <QString>

#include <sqlite3.h>

namespace Db::Sqlite {

// Throws Db::Error with the connection's message for a failed result code.
// Call while holding HandleLock so another thread cannot overwrite the message first.
[[noreturn]] void raise(sqlite3 *db, int rc, const QString &context = {});

// Holds the connection's own mutex, so a call and the error text or row id it leaves
// behind belong together when several threads share the connection.
class HandleLock
{
public:
    explicit HandleLock(sqlite3 *db)
        : m_mutex(db ? sqlite3_db_mutex(db) : nullptr)
    {
        if (m_mutex)
            sqlite3_mutex_enter(m_mutex);
    }
    ~HandleLock()
    {
        if (m_mutex)
            sqlite3_mutex_leave(m_mutex);
    }
    HandleLock(const HandleLock &) = delete;
    HandleLock &operator=(const HandleLock &) = delete;

private:
    sqlite3_mutex *m_mutex;
};

// "name" -> "\"name\"", doubling any quote inside.
QString quoteIdentifier(const QString &name);

} // namespace Db::Sqlite
