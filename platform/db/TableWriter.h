#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace Db {

class Connection;

// Writes the rows of one table by rowid: column names come from the table itself and are
// quoted, values are always bound.
class TableWriter
{
public:
    struct Change
    {
        QString column; // as the table spells it
        QVariant value;
    };
    using Changes = std::vector<Change>;

    TableWriter() = default; // writes nothing: every column is unknown
    // Reads the table's columns; a missing table simply has none.
    TableWriter(Connection &db, const QString &table);

    const QStringList &columns() const { return m_columns; }
    // The INTEGER PRIMARY KEY column, which SQLite keeps as the rowid; empty when none.
    QString integerKey() const { return m_integerKey; }
    // The table's spelling of a column named in any case; throws Db::Error when missing.
    QString column(const QString &name) const;

    // Throws Db::Error (SQLITE_NOTFOUND) when the row is gone.
    void update(qint64 rowId, const Changes &changes) const;
    // Returns the new rowid.
    qint64 insert(const Changes &changes) const;
    void remove(qint64 rowId) const;

private:
    Connection *m_db = nullptr;
    QString m_table;
    QStringList m_columns;
    QString m_integerKey;
    mutable QStringList m_updateColumns; // of the last update, and its statement's text
    mutable QString m_updateSql;
};

} // namespace Db
