#include "Transaction.h"

#include "Connection.h"
#include "Sqlite.h"

namespace Db {

Transaction::Transaction(Connection &db)
    : m_db(db)
{
    if (!db.handle())
        throw Error(SQLITE_MISUSE, QStringLiteral("The database is not open"));
    m_nested = sqlite3_get_autocommit(db.handle()) == 0;
    // IMMEDIATE takes the write lock up front: a deferred transaction that upgrades later
    // can fail with SQLITE_BUSY at once, without waiting out the busy timeout.
    m_db.exec(m_nested ? QStringLiteral("savepoint nested") : QStringLiteral("begin immediate"));
}

Transaction::~Transaction()
{
    if (m_done || !m_db.handle())
        return;
    // Never throws: the engine may have rolled back on its own already, which is fine.
    const char *sql = m_nested ? "rollback to nested; release nested" : "rollback";
    sqlite3_exec(m_db.handle(), sql, nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_db.exec(m_nested ? QStringLiteral("release nested") : QStringLiteral("commit"));
    m_done = true;
}

} // namespace Db
