/*
 * Turns SQLite result codes into exceptions and quotes names for use in SQL.
 */
#include "DbError.h"

#include "Sqlite.h"

namespace Db {

Error::Error(int code, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_code(code)
    , m_message(message)
{
}

namespace Sqlite {

void raise(sqlite3 *db, int rc, const QString &context)
{
    // The connection's message is more specific; without a connection only the code's general text
    // is available.
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    throw Error(rc, text);
}

QString quoteIdentifier(const QString &name)
{
    // Doubling inner quotes keeps the name whole: a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace Sqlite
} // namespace Db
