/*
 * Builds and runs the insert, update and delete statements for one table. The constructor reads
 * the column names and finds the key that stands for the rowid; column() then maps a name in any
 * case to the table's spelling, which is the one a Change should carry. Identifiers are quoted
 * into the SQL and values are bound in the order of the changes.
 */
#include "TableWriter.h"

#include "Connection.h"
#include "Sqlite.h"
#include "Statement.h"

namespace Db {

TableWriter::TableWriter(Connection &db, const QString &table)
    : m_db(&db)
    , m_table(table)
{
    Statement info(db, QStringLiteral("pragma table_info(%1)").arg(Sqlite::quoteIdentifier(table)));
    int keyColumns = 0;
    QString key;
    while (info.next()) {
        const QString name = info.text(1);
        m_columns << name;
        // Field 5 is the column's place in the primary key, from 1, and 0 outside it. A key of two
        // integer columns makes keyColumns 2, so integerKey() stays empty.
        if (info.integer(5) > 0) {
            ++keyColumns;
            if (info.text(2).compare(QLatin1String("integer"), Qt::CaseInsensitive) == 0)
                key = name;
        }
    }
    // Only a lone INTEGER PRIMARY KEY is the rowid under another name.
    if (keyColumns == 1)
        m_integerKey = key;
}

QString TableWriter::column(const QString &name) const
{
    if (m_columns.contains(name)) // mostly spelled as the table does
        return name;
    for (const QString &column : m_columns) {
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    throw Error(SQLITE_ERROR, QStringLiteral("No column \"%1\" in \"%2\"").arg(name, m_table));
}

// Rebuilds the SQL text when the columns or their order differ from the last call. Changes to A
// and B give set "A" = ?, "B" = ?, with the values at positions 1 and 2 and the row id at 3.
void TableWriter::update(qint64 rowId, const Changes &changes) const
{
    if (changes.empty())
        return;
    QStringList columns;
    columns.reserve(qsizetype(changes.size()));
    for (const Change &change : changes)
        columns << change.column;
    // The same columns are written again and again (a sending run sets the same five per row).
    if (columns != m_updateColumns) {
        QStringList assignments;
        for (const QString &column : std::as_const(columns))
            assignments << Sqlite::quoteIdentifier(column) + QStringLiteral(" = ?");
        m_updateSql = QStringLiteral("update %1 set %2 where rowid = ?")
                          .arg(Sqlite::quoteIdentifier(m_table), assignments.join(QStringLiteral(", ")));
        m_updateColumns = columns;
    }
    Statement statement(*m_db, m_updateSql);
    int position = 1;
    for (const Change &change : changes)
        statement.bind(position++, change.value);
    statement.bind(position, rowId);
    // The engine counts a matched row even if its values stay the same, so 0 means no row had that
    // id.
    if (statement.exec() == 0)
        throw Error(SQLITE_NOTFOUND, QStringLiteral("Row %1 of \"%2\" no longer exists").arg(rowId).arg(m_table));
}

qint64 TableWriter::insert(const Changes &changes) const
{
    const QString table = Sqlite::quoteIdentifier(m_table);
    QString sql;
    // SQLite has no insert with an empty column list, so a row of defaults needs its own form.
    if (changes.empty()) {
        sql = QStringLiteral("insert into %1 default values").arg(table);
    } else {
        QStringList columns;
        QStringList marks;
        for (const Change &change : changes) {
            columns << Sqlite::quoteIdentifier(change.column);
            marks << QStringLiteral("?");
        }
        sql = QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    Statement statement(*m_db, sql);
    int position = 1;
    for (const Change &change : changes)
        statement.bind(position++, change.value);
    statement.exec();
    return statement.lastInsertRowId();
}

// A row already gone is no error here, unlike in update().
void TableWriter::remove(qint64 rowId) const
{
    Statement statement(*m_db, QStringLiteral("delete from %1 where rowid = ?").arg(Sqlite::quoteIdentifier(m_table)));
    statement.bind(1, rowId);
    statement.exec();
}

} // namespace Db
