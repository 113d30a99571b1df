#include "WriteAheadLog.h"

#include "Connection.h"
#include "DbError.h"
#include "Statement.h"

#include <QStringList>

namespace Db {

namespace {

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
    if (m_active)
        pragma(db, QStringLiteral("pragma synchronous=normal"));
}

WriteAheadLog::~WriteAheadLog()
{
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

} // namespace Db
