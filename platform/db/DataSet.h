#pragma once

#include "PackedRow.h"
#include "Record.h"
#include "TableWriter.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Db {

class Connection;
class Statement;

// The rows of a select held in memory, with a current row, editing one table by rowid.
//   DataSet accounts(db, "select rowid, * from Cuentas order by Orden, rowid", "Cuentas");
//   accounts.open();
//   for (accounts.first(); !accounts.eof(); accounts.next()) use(accounts.text("Nombre"));
// The select names the rowid as a column ("rowid", or the table's INTEGER PRIMARY KEY)
// for editing to find the row again. Rows edited or appended keep their place until refresh().
// Signals are emitted directly by the calling thread and no event loop is needed, so a worker
// thread may drive it; anything connected must then live in that thread too.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)
    // Decides which rows navigation and counts see.
    using Filter = std::function<bool(const Record &)>;

    DataSet(Connection &db, const QString &selectSql, const QString &tableName = {},
            const QVariantList &parameters = {}, QObject *parent = nullptr);
    ~DataSet() override;

    QString selectSql() const { return m_selectSql; }
    QString tableName() const { return m_tableName; }
    // Bound at the next open() or refresh(): positional from 1, or by name (":name").
    void setParameters(const QVariantList &parameters);
    void setParameter(const QString &name, const QVariant &value);

    // Runs the select; the first row becomes current. Does nothing when already open.
    void open();
    // Drops the rows; pending changes are discarded.
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    // Runs the select again, staying on the current row while it still exists.
    void refresh();
    State state() const { return m_state; }

    // Navigation sees the filtered rows only. Moving while editing posts the changes first.
    void first();
    void last();
    void next();  // at the last row only sets eof()
    void prior(); // at the first row only sets bof()
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    int recordCount() const { return int(m_visible.size()); }
    int recNo() const { return m_current; } // -1 when empty
    bool moveTo(int index);                 // false, staying put, when out of range
    bool isEmpty() const { return m_visible.empty(); }

    // Moves to the first row whose field equals the value; false, staying put, when none does.
    // Text compares with the case sensitivity given, numbers as numbers, dates as dates.
    bool locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs = Qt::CaseSensitive);
    bool locateRowId(qint64 rowId);

    void setFilter(Filter filter);
    void clearFilter();
    bool isFiltered() const { return bool(m_filter); }

    // The current row; while editing, with the values set so far. Unknown names throw.
    QStringList fieldNames() const;
    bool hasField(const QString &name) const;
    bool isNull(const QString &name) const;
    QVariant value(const QString &name) const; // qint64, double, QString, QByteArray or null
    QString text(const QString &name) const;
    qint64 integer(const QString &name) const;
    double real(const QString &name) const;
    bool boolean(const QString &name) const;
    QDateTime dateTime(const QString &name) const;
    qint64 rowId() const; // -1 when there is no current row
    Record record() const;             // the current row
    Record recordAt(int index) const;  // a row by its place among the filtered rows

    // Editing. Names are the table's columns; values are bound, never spliced into SQL.
    void edit();
    void append();
    void setValue(const QString &name, const QVariant &value);
    // UPDATE of the columns set, or INSERT; then the row is read back so defaults show.
    void post();
    // Off: an edited row is kept as set, not read back. Only for tables whose rows hold what
    // is written to them (no triggers, no computed columns): saves a query per post.
    void setReadBackEdits(bool readBack) { m_readBackEdits = readBack; }
    void cancel();
    // Deletes the current row; the next one becomes current, or the previous at the end.
    void remove();

signals:
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int index);
    void rowInserted(int index);
    void rowAboutToBeRemoved(int index);
    void rowRemoved(int index);
    void rowChanged(int index);
    void currentChanged(int index);
    void stateChanged(Db::DataSet::State state);

private:
    // A fresh result, read completely before anything visible changes.
    struct Loaded
    {
        Fields fields;
        TableWriter table;
        std::vector<PackedRow> rows;
        std::vector<int> visible;
    };

    void checkOpen() const;
    void checkBrowse(); // posts pending edits, as moving away from an edited row does
    void requireRowId() const;
    Loaded load() const;
    void adopt(Loaded &&loaded);
    void bindParameters(Statement &statement) const;
    static int findRowIdColumn(const QStringList &names, const TableWriter &table);
    std::optional<PackedRow> readBack(qint64 rowId) const;
    bool passes(const Fields &fields, const PackedRow &row) const;
    std::vector<int> visibleRows(const Fields &fields, const std::vector<PackedRow> &rows) const;
    int visibleIndexOf(qint64 rowId) const;
    int scanVisibleIndexOf(qint64 rowId) const;
    void indexRowIds();
    void indexRow(int rowIndex);
    const PackedRow *currentRow() const;
    void setCurrent(int index);
    void setState(State state);
    void dropVisible(int index);
    void postEdit();
    void postInsert();
    void leaveEditing();

    Connection &m_db;
    QString m_selectSql;
    QString m_tableName;
    QVariantList m_parameters;
    std::vector<std::pair<QString, QVariant>> m_namedParameters;

    Fields m_fields;
    TableWriter m_table;
    std::vector<PackedRow> m_rows; // removed rows stay as empty slots until the next load
    std::vector<int> m_visible;    // indexes into m_rows passing the filter, in order
    QHash<qint64, int> m_rowIndex; // rowid -> its first slot in m_rows, so locating by rowid is no scan
    Filter m_filter;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Inactive;
    TableWriter::Changes m_changes; // stored forms
    // The row being edited or appended: its values, and packed as the fields read it, packed
    // again only when read after a change (a post sets several values at once).
    QVariantList m_edited;
    mutable PackedRow m_buffer;
    mutable bool m_bufferStale = false;
    bool m_readBackEdits = true;
};

} // namespace Db
