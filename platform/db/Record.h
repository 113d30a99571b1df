#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Db {

class PackedRow;

// The column names of a result, looked up without regard to case.
class Fields
{
public:
    Fields() = default;
    Fields(const QStringList &names, int rowIdColumn);

    const QStringList &names() const { return m_names; }
    int count() const { return int(m_names.size()); }
    int indexOf(const QString &name) const; // the first column of that name, -1 when missing
    int index(const QString &name) const;   // throws Db::Error when missing
    int rowIdColumn() const { return m_rowIdColumn; } // -1 when the result has no row id

private:
    QStringList m_names;
    QHash<QString, int> m_index; // case-folded name -> column
    QHash<QString, int> m_exact; // each column's own spelling -> the column indexOf gives
    int m_rowIdColumn = -1;
};

// Read access to one row of a DataSet. A view: valid until that data set changes.
// Without a row (an empty data set) every field reads null; unknown names throw.
class Record
{
public:
    Record(const Fields &fields, const PackedRow *row);

    bool hasRow() const { return m_row != nullptr; }
    const Fields &fields() const { return *m_fields; }

    bool isNull(const QString &name) const { return isNull(m_fields->index(name)); }
    QVariant value(const QString &name) const { return value(m_fields->index(name)); }
    QString text(const QString &name) const { return text(m_fields->index(name)); }
    qint64 integer(const QString &name) const { return integer(m_fields->index(name)); }
    double real(const QString &name) const { return real(m_fields->index(name)); }
    bool boolean(const QString &name) const { return boolean(m_fields->index(name)); }
    QDateTime dateTime(const QString &name) const { return dateTime(m_fields->index(name)); }

    bool isNull(int column) const;
    QVariant value(int column) const; // qint64, double, QString, QByteArray or null
    QString text(int column) const;   // UTF-8 when valid, else Windows-1252
    qint64 integer(int column) const;
    double real(int column) const;
    bool boolean(int column) const;   // any non-zero number is true
    QDateTime dateTime(int column) const;
    qint64 rowId() const;             // -1 without a row or a row id column

private:
    const Fields *m_fields;
    const PackedRow *m_row;
};

} // namespace Db
