/*
 * Compiles one SQL statement, binds values to it, steps it and reads the current row's columns.
 * The constructor takes a prepared statement from the connection or prepares one, and the
 * destructor gives it back under the same SQL text. The usual order is bind, then next() with
 * column reads or exec(), then reset() before new values are bound after next(). Failures to
 * prepare, bind or step become Db::Error, with the connection locked while its message is read.
 * Column reads check the index first, since the engine does not define what it does with a bad
 * one.
 */
#include "Statement.h"

#include "Connection.h"
#include "Sqlite.h"
#include "Values.h"

namespace Db {

namespace {

// True when the text left after the first statement holds another one (not just
// blanks, semicolons or comments).
bool holdsAnotherStatement(sqlite3 *db, const char *tail)
{
    sqlite3_stmt *next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, -1, &next, nullptr);
    sqlite3_finalize(next);
    // Blanks and comments prepare with SQLITE_OK and no statement. Text that does not compile is
    // more than that, so an error counts as another statement too.
    return rc != SQLITE_OK || next != nullptr;
}

} // namespace

Statement::Statement(Connection &db, const QString &sql)
    : m_db(db)
{
    sqlite3 *handle = db.handle();
    if (!handle)
        throw Error(SQLITE_MISUSE, QStringLiteral("The database is not open"));
    m_sql = sql.toUtf8();
    const QByteArray &text = m_sql;
    // Held until the constructor ends, so the message raise() reads belongs to this prepare and
    // not to another thread's call.
    Sqlite::HandleLock lock(handle);
    m_stmt = db.takePrepared(text);
    if (m_stmt)
        return;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        Sqlite::raise(handle, rc);
    }
    // Blank or comment-only SQL prepares without an error but gives no statement.
    if (!m_stmt)
        throw Error(SQLITE_MISUSE, QStringLiteral("No statement in \"%1\"").arg(sql));
    // A second statement would be silently ignored: refuse it instead.
    if (tail && *tail && holdsAnotherStatement(handle, tail)) {
        // The destructor does not run when a constructor throws, so the statement has to be
        // finalized here.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw Error(SQLITE_MISUSE, QStringLiteral("One statement only: \"%1\"").arg(sql));
    }
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    // Reset ends a run left halfway, which could keep its read lock, and clearing the bindings
    // keeps these values from the next user of the same SQL. The connection must outlive the
    // statement.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_db.keepPrepared(m_sql, m_stmt);
}

// The engine refuses new values between a step and a reset, which ends up here as an Error.
Statement &Statement::bind(int position, const QVariant &value)
{
    const QVariant stored = Values::toStored(value);
    int rc = SQLITE_OK;
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(m_stmt, position, stored.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(m_stmt, position, stored.toDouble());
        break;
    case QMetaType::QString: {
        const QByteArray text = stored.toString().toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes; text is gone at the end of this case.
        rc = sqlite3_bind_text64(m_stmt, position, text.constData(), sqlite3_uint64(text.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray blob = stored.toByteArray();
        // A null QByteArray would bind NULL: an empty blob is still a value.
        rc = sqlite3_bind_blob64(m_stmt, position, blob.isNull() ? "" : blob.constData(),
                                 sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        rc = sqlite3_bind_null(m_stmt, position);
    }
    if (rc != SQLITE_OK) {
        Sqlite::HandleLock lock(m_db.handle());
        Sqlite::raise(m_db.handle(), rc, QStringLiteral("Binding parameter %1").arg(position));
    }
    return *this;
}

Statement &Statement::bind(const QString &name, const QVariant &value)
{
    const bool hasPrefix = name.startsWith(u':') || name.startsWith(u'@') || name.startsWith(u'$');
    const QStringList candidates = hasPrefix ? QStringList{name}
                                             : QStringList{u':' + name, u'@' + name, u'$' + name};
    // The engine knows a parameter by its full name, prefix included. For "id" this tries ":id",
    // "@id", then "$id", and the first one present is bound.
    for (const QString &candidate : candidates) {
        const int position = sqlite3_bind_parameter_index(m_stmt, candidate.toUtf8().constData());
        if (position > 0)
            return bind(position, value);
    }
    throw Error(SQLITE_RANGE, QStringLiteral("No parameter named \"%1\"").arg(name));
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

// After false the statement is finished but not reset: call reset() before binding again.
bool Statement::next()
{
    Sqlite::HandleLock lock(m_db.handle());
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Sqlite::raise(m_db.handle(), rc);
}

int Statement::exec()
{
    // One lock spans the steps, the change count and the row id, so another thread's insert cannot
    // come in between. Rows the statement returns are stepped over and dropped.
    Sqlite::HandleLock lock(m_db.handle());
    int rc;
    do {
        rc = sqlite3_step(m_stmt);
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) {
        // Copied before the reset, while the failed step is still the latest call to run on the
        // connection.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db.handle()));
        sqlite3_reset(m_stmt);
        throw Error(rc, message);
    }
    const int changed = sqlite3_changes(m_db.handle());
    m_lastInsertRowId = sqlite3_last_insert_rowid(m_db.handle());
    sqlite3_reset(m_stmt);
    return changed;
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    check(column);
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QStringList Statement::columnNames() const
{
    QStringList names;
    const int count = columnCount();
    names.reserve(count);
    for (int column = 0; column < count; ++column)
        names << columnName(column);
    return names;
}

int Statement::columnIndex(const QString &name) const
{
    const int count = columnCount();
    for (int column = 0; column < count; ++column) {
        if (columnName(column).compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

bool Statement::isNull(int column) const
{
    check(column);
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const
{
    check(column);
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB: {
        // A zero-length blob comes as a null pointer with size 0 and gives an empty QByteArray,
        // not an invalid QVariant.
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return {};
    }
}

QString Statement::text(int column) const
{
    check(column);
    if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
        return {};
    // Text is read as the bytes stored, so text written in another code page is still seen.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return Values::decodeText(QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)));
}

// The engine converts other types itself: null gives 0 and the text "12abc" gives 12.
qint64 Statement::integer(int column) const
{
    check(column);
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    check(column);
    return sqlite3_column_double(m_stmt, column);
}

bool Statement::boolean(int column) const
{
    return Values::toBool(value(column));
}

QDateTime Statement::dateTime(int column) const
{
    return Values::toDateTime(value(column));
}

void Statement::check(int column) const
{
    if (column < 0 || column >= sqlite3_column_count(m_stmt))
        throw Error(SQLITE_RANGE, QStringLiteral("No column %1").arg(column));
}

} // namespace Db
