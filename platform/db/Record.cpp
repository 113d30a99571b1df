/*
 * Finds a result's columns by name and reads the cells of one row through them. Fields builds its
 * two lookup tables once; Record pairs it with a PackedRow, passes reads on to that row and gives
 * null, 0 or -1 when there is none. boolean() and dateTime() take the raw value and let Values
 * interpret it.
 */
#include "Record.h"

#include "DbError.h"
#include "PackedRow.h"
#include "Sqlite.h"
#include "Values.h"

namespace Db {

Fields::Fields(const QStringList &names, int rowIdColumn)
    : m_names(names)
    , m_rowIdColumn(rowIdColumn)
{
    // Backwards, so the first of two columns with one name wins.
    for (int column = int(names.size()) - 1; column >= 0; --column)
        m_index[names.at(column).toCaseFolded()] = column;
    // Runs after m_index is complete, since it reads it. With "Id" and "ID" as columns 0 and 1,
    // both spellings lead to 0.
    for (const QString &name : names)
        m_exact.insert(name, m_index.value(name.toCaseFolded()));
}

int Fields::indexOf(const QString &name) const
{
    // Mostly spelled as the columns are: folding the case costs more than the lookup.
    const auto exact = m_exact.constFind(name);
    return exact != m_exact.cend() ? *exact : m_index.value(name.toCaseFolded(), -1);
}

int Fields::index(const QString &name) const
{
    const int column = indexOf(name);
    if (column < 0)
        throw Error(SQLITE_ERROR, QStringLiteral("No field \"%1\"").arg(name));
    return column;
}

// Owns neither: the fields and the row must outlive the record. A null row is allowed.
Record::Record(const Fields &fields, const PackedRow *row)
    : m_fields(&fields)
    , m_row(row)
{
}

bool Record::isNull(int column) const
{
    return !m_row || m_row->kind(column) == PackedRow::Kind::Null;
}

QVariant Record::value(int column) const
{
    return m_row ? m_row->value(column) : QVariant();
}

QString Record::text(int column) const
{
    return m_row ? m_row->text(column) : QString();
}

qint64 Record::integer(int column) const
{
    return m_row ? m_row->integer(column) : 0;
}

double Record::real(int column) const
{
    return m_row ? m_row->real(column) : 0.0;
}

bool Record::boolean(int column) const
{
    return Values::toBool(value(column));
}

QDateTime Record::dateTime(int column) const
{
    return Values::toDateTime(value(column));
}

qint64 Record::rowId() const
{
    const int column = m_fields->rowIdColumn();
    return m_row && column >= 0 ? m_row->integer(column) : -1;
}

} // namespace Db
