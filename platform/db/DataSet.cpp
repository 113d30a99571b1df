/*
 * Keeps the result of a select in memory and lets a caller move through it, filter it and edit one
 * row at a time. load() builds the new rows aside and adopt() moves them in, so a failing query
 * leaves the old ones in place. m_visible lists the slots of m_rows that pass the filter, in
 * ascending order, and m_current is a position in m_visible, not a slot. edit() or append() starts
 * a change, setValue() collects it, and post() writes it through the TableWriter; moving the
 * cursor posts a pending change first.
 */
#include "DataSet.h"

#include "Connection.h"
#include "Sqlite.h"
#include "Statement.h"
#include "Values.h"

#include <algorithm>

namespace Db {

namespace {

// The wrapped select in readBack keeps its own parameters, so this name must differ from theirs.
const QString RowIdParameter = QStringLiteral(":dataset_rowid");

QVariantList rowValues(const PackedRow &row)
{
    QVariantList values;
    const int count = row.columnCount();
    values.reserve(count);
    for (int column = 0; column < count; ++column)
        values << row.value(column);
    return values;
}

bool isDate(const QVariant &value)
{
    return value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate;
}

// A null wanted value matches only a missing one. Otherwise dates are compared as date-times, then
// text takes precedence over bytes and bytes over numbers, so a number sought in a text column is
// compared as text. The case setting matters for text alone.
bool matches(const Record &record, int column, const QVariant &wanted, Qt::CaseSensitivity cs)
{
    const QVariant have = record.value(column);
    if (!wanted.isValid() || wanted.isNull())
        return !have.isValid();
    if (!have.isValid())
        return false;
    if (isDate(wanted))
        return Values::toDateTime(have) == Values::toDateTime(wanted);
    const QVariant want = Values::toStored(wanted);
    const auto isType = [](const QVariant &v, QMetaType::Type type) { return v.typeId() == type; };
    if (isType(want, QMetaType::QString) || isType(have, QMetaType::QString))
        return have.toString().compare(want.toString(), cs) == 0;
    if (isType(want, QMetaType::QByteArray) || isType(have, QMetaType::QByteArray))
        return have.toByteArray() == want.toByteArray();
    // Compared as integers because doubles lose digits beyond 2^53: 9007199254740993 would equal
    // 9007199254740992.
    if (isType(want, QMetaType::LongLong) && isType(have, QMetaType::LongLong))
        return have.toLongLong() == want.toLongLong();
    return have.toDouble() == want.toDouble();
}

Error misuse(const QString &message)
{
    return Error(SQLITE_MISUSE, message);
}

} // namespace

// Runs no query until open(). The connection is held by reference and must outlive the data set
// while it is in use. With an empty table name the rows can be read but not edited.
DataSet::DataSet(Connection &db, const QString &selectSql, const QString &tableName,
                 const QVariantList &parameters, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_selectSql(selectSql)
    , m_tableName(tableName)
    , m_parameters(parameters)
{
}

DataSet::~DataSet() = default;

void DataSet::setParameters(const QVariantList &parameters)
{
    // Rows already loaded stay as they are until a refresh(), but readBack binds the current
    // values too, so a row posted in between is read with the new ones.
    m_parameters = parameters;
}

void DataSet::setParameter(const QString &name, const QVariant &value)
{
    const auto same = [&](const auto &entry) { return entry.first == name; };
    const auto found = std::find_if(m_namedParameters.begin(), m_namedParameters.end(), same);
    if (found != m_namedParameters.end())
        found->second = value;
    else
        m_namedParameters.emplace_back(name, value);
}

// Opening and reading

void DataSet::open()
{
    if (isOpen())
        return;
    // Loaded before any signal goes out: if the select fails, the set is still closed and
    // followers have not been told of a reset.
    Loaded loaded = load();
    emit aboutToReset();
    adopt(std::move(loaded));
    m_current = m_visible.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_visible.empty();
    m_state = State::Browse;
    emit reset();
    emit stateChanged(m_state);
    emit currentChanged(m_current);
}

// Drops a pending edit without posting it. The filter and the parameters stay for the next open().
void DataSet::close()
{
    if (!isOpen())
        return;
    emit aboutToReset();
    adopt(Loaded());
    m_changes.clear();
    m_edited.clear();
    m_buffer = PackedRow();
    m_current = -1;
    m_bof = m_eof = true;
    m_state = State::Inactive;
    emit reset();
    emit stateChanged(m_state);
    emit currentChanged(m_current);
}

void DataSet::refresh()
{
    checkOpen();
    checkBrowse();
    // Taken after checkBrowse has posted a pending edit and before adopt() replaces the rows it is
    // read from.
    const qint64 keptRowId = rowId();
    const int keptIndex = m_current;
    Loaded loaded = load();
    emit aboutToReset();
    adopt(std::move(loaded));
    // With a rowid column the cursor follows its row, and falls back to the first one if that row
    // is gone. Without one it keeps its position within the new count: from index 7, with 5 rows
    // loaded, it goes to 4.
    int current = m_fields.rowIdColumn() >= 0 ? visibleIndexOf(keptRowId) : std::min(keptIndex, recordCount() - 1);
    if (current < 0 && !m_visible.empty())
        current = 0;
    m_current = current;
    m_bof = m_eof = m_visible.empty();
    emit reset();
    emit currentChanged(m_current);
}

// Touches no member, so a throw from the select, the table or the filter leaves the data set as it
// was.
DataSet::Loaded DataSet::load() const
{
    Loaded loaded;
    Statement statement(m_db, m_selectSql);
    bindParameters(statement);
    // The writer comes before the fields because findRowIdColumn asks it for the table's integer
    // key.
    if (!m_tableName.isEmpty())
        loaded.table = TableWriter(m_db, m_tableName);
    const QStringList names = statement.columnNames();
    loaded.fields = Fields(names, findRowIdColumn(names, loaded.table));
    while (statement.next())
        loaded.rows.push_back(PackedRow::fromStatement(statement));
    loaded.visible = visibleRows(loaded.fields, loaded.rows);
    return loaded;
}

void DataSet::adopt(Loaded &&loaded)
{
    m_fields = std::move(loaded.fields);
    m_table = std::move(loaded.table);
    m_rows = std::move(loaded.rows);
    m_visible = std::move(loaded.visible);
    // Reads m_fields and m_rows, so it comes after both are in place.
    indexRowIds();
}

void DataSet::indexRowIds()
{
    m_rowIndex.clear();
    m_rowIndex.reserve(qsizetype(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        indexRow(i);
}

// The first slot with a given rowid wins, since a join can list one rowid several times. Emptied
// slots and rowids that are not integers stay out of the index.
void DataSet::indexRow(int rowIndex)
{
    const int column = m_fields.rowIdColumn();
    const PackedRow &row = m_rows[rowIndex];
    if (column >= 0 && row.isValid() && row.kind(column) == PackedRow::Kind::Integer
        && !m_rowIndex.contains(row.integer(column)))
        m_rowIndex.insert(row.integer(column), rowIndex);
}

void DataSet::bindParameters(Statement &statement) const
{
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < m_parameters.size(); ++i)
        statement.bind(i + 1, m_parameters.at(i));
    for (const auto &[name, value] : m_namedParameters)
        statement.bind(name, value);
}

int DataSet::findRowIdColumn(const QStringList &names, const TableWriter &table)
{
    // SQLite names a selected rowid after the table's INTEGER PRIMARY KEY, when it has one.
    QStringList candidates = {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")};
    if (!table.integerKey().isEmpty())
        candidates << table.integerKey();
    // The order of the candidates decides, not that of the columns: for a select of "id" and
    // "rowid" with "id" as the key, the result is 1.
    for (const QString &candidate : std::as_const(candidates)) {
        for (int column = 0; column < names.size(); ++column) {
            if (names.at(column).compare(candidate, Qt::CaseInsensitive) == 0)
                return column;
        }
    }
    return -1;
}

bool DataSet::passes(const Fields &fields, const PackedRow &row) const
{
    // The slot of a deleted row fails the first test, so the filter is not called on it.
    return row.isValid() && (!m_filter || m_filter(Record(fields, &row)));
}

// Walks the slots upwards, which gives the ascending order that the binary search in
// visibleIndexOf relies on.
std::vector<int> DataSet::visibleRows(const Fields &fields, const std::vector<PackedRow> &rows) const
{
    std::vector<int> visible;
    visible.reserve(rows.size());
    for (int i = 0; i < int(rows.size()); ++i) {
        if (passes(fields, rows[i]))
            visible.push_back(i);
    }
    return visible;
}

// Navigation

void DataSet::first()
{
    checkOpen();
    checkBrowse();
    setCurrent(m_visible.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_visible.empty();
}

void DataSet::last()
{
    checkOpen();
    checkBrowse();
    // Counted after checkBrowse, because posting may have added or hidden a row.
    setCurrent(recordCount() - 1);
    m_bof = m_visible.empty();
    m_eof = true;
}

// At the last row the cursor stays and just the end mark is set: with three rows, the third call
// after open() leaves m_current at 2 and makes m_eof true, which ends a loop that tests it.
void DataSet::next()
{
    checkOpen();
    checkBrowse();
    if (m_current + 1 < recordCount()) {
        setCurrent(m_current + 1);
        m_bof = m_eof = false;
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    checkOpen();
    checkBrowse();
    if (m_current > 0) {
        setCurrent(m_current - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

bool DataSet::moveTo(int index)
{
    checkOpen();
    if (index < 0 || index >= recordCount())
        return false;
    checkBrowse();
    setCurrent(index);
    m_bof = m_eof = false;
    return true;
}

// Searches the visible rows from the top, not from the cursor, so the first of several matches is
// found. Without a match the search leaves the cursor alone.
bool DataSet::locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs)
{
    checkOpen();
    checkBrowse();
    const int column = m_fields.index(field);
    for (int i = 0; i < recordCount(); ++i) {
        if (matches(recordAt(i), column, value, cs))
            return moveTo(i);
    }
    return false;
}

bool DataSet::locateRowId(qint64 rowId)
{
    checkOpen();
    checkBrowse();
    const int index = visibleIndexOf(rowId);
    return index >= 0 && moveTo(index);
}

// With m_visible holding 0, 2, 5, slot 5 gives position 2. For a hidden slot 3 the search lands on
// 5, which differs, and the scan decides.
int DataSet::visibleIndexOf(qint64 rowId) const
{
    const auto slot = m_rowIndex.constFind(rowId);
    if (slot != m_rowIndex.cend()) {
        // m_visible is in slot order: a binary search finds the slot's place.
        const auto place = std::lower_bound(m_visible.begin(), m_visible.end(), *slot);
        if (place != m_visible.end() && *place == *slot)
            return int(place - m_visible.begin());
    }
    // Hidden, gone, or a select listing one rowid twice: the rows themselves decide.
    return scanVisibleIndexOf(rowId);
}

int DataSet::scanVisibleIndexOf(qint64 rowId) const
{
    const int column = m_fields.rowIdColumn();
    if (column < 0)
        return -1;
    for (int i = 0; i < recordCount(); ++i) {
        const PackedRow &row = m_rows[m_visible[i]];
        if (row.kind(column) == PackedRow::Kind::Integer && row.integer(column) == rowId)
            return i;
    }
    return -1;
}

void DataSet::setFilter(Filter filter)
{
    // On a closed set the filter is just kept; load() applies it at the next open().
    if (!isOpen()) {
        m_filter = std::move(filter);
        return;
    }
    checkBrowse();
    const qint64 keptRowId = rowId();
    // The new filter must be in m_filter before visibleRows runs, since passes() reads it there.
    // The old one waits in the argument, and a second swap restores it if the new filter throws.
    std::swap(m_filter, filter);
    std::vector<int> visible;
    try {
        visible = visibleRows(m_fields, m_rows);
    } catch (...) {
        std::swap(m_filter, filter);
        throw;
    }
    emit aboutToReset();
    m_visible = std::move(visible);
    // Looked up after m_visible is replaced, since the position refers to the new list. A row that
    // the filter hides gives way to the first visible one.
    const int kept = visibleIndexOf(keptRowId);
    m_current = kept >= 0 ? kept : (m_visible.empty() ? -1 : 0);
    m_bof = m_eof = m_visible.empty();
    emit reset();
    emit currentChanged(m_current);
}

void DataSet::clearFilter()
{
    setFilter({});
}

// Silent when the position stays the same, which is why dropVisible sets m_current and emits the
// signal itself.
void DataSet::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged(m_current);
}

// Field access

QStringList DataSet::fieldNames() const
{
    return m_fields.names();
}

bool DataSet::hasField(const QString &name) const
{
    return m_fields.indexOf(name) >= 0;
}

// While editing, this is the row being built, packed again only after a value has changed. The
// pointer leads into m_buffer or m_rows, so it must not be kept across a setValue, a post or a
// reload.
const PackedRow *DataSet::currentRow() const
{
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_bufferStale) {
            m_buffer = PackedRow::fromValues(m_edited);
            m_bufferStale = false;
        }
        return &m_buffer;
    }
    return m_current >= 0 ? &m_rows[m_visible[m_current]] : nullptr;
}

Record DataSet::record() const
{
    checkOpen();
    return Record(m_fields, currentRow());
}

Record DataSet::recordAt(int index) const
{
    checkOpen();
    if (index < 0 || index >= recordCount())
        throw Error(SQLITE_RANGE, QStringLiteral("No row %1 in %2").arg(index).arg(m_tableName));
    // Reads the stored row, so values set but not yet posted do not show here, unlike in record().
    return Record(m_fields, &m_rows[m_visible[index]]);
}

bool DataSet::isNull(const QString &name) const { return record().isNull(name); }
QVariant DataSet::value(const QString &name) const { return record().value(name); }
QString DataSet::text(const QString &name) const { return record().text(name); }
qint64 DataSet::integer(const QString &name) const { return record().integer(name); }
double DataSet::real(const QString &name) const { return record().real(name); }
bool DataSet::boolean(const QString &name) const { return record().boolean(name); }
QDateTime DataSet::dateTime(const QString &name) const { return record().dateTime(name); }

qint64 DataSet::rowId() const
{
    // A row being inserted has no rowid until the database assigns one.
    if (!isOpen() || m_state == State::Insert)
        return -1;
    return Record(m_fields, currentRow()).rowId();
}

// Editing

void DataSet::edit()
{
    checkOpen();
    // A second call keeps the values set so far, and during an insert it leaves the insert
    // running.
    if (m_state != State::Browse)
        return;
    if (m_current < 0)
        throw misuse(QStringLiteral("No row to edit in %1").arg(m_tableName));
    requireRowId();
    // m_edited starts as a copy of the whole row so that unchanged fields can still be read;
    // m_changes holds just the columns that are set, and those alone are written.
    m_edited = rowValues(*currentRow());
    m_bufferStale = true;
    m_changes.clear();
    setState(State::Edit);
}

void DataSet::append()
{
    checkOpen();
    checkBrowse();
    if (m_tableName.isEmpty())
        throw misuse(QStringLiteral("This data set edits no table"));
    // One empty value for each column. m_current stays on the old row, so cancel() returns to it.
    m_edited = QVariantList(m_fields.count());
    m_bufferStale = true;
    m_changes.clear();
    setState(State::Insert);
}

void DataSet::setValue(const QString &name, const QVariant &value)
{
    checkOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        throw misuse(QStringLiteral("Call edit() or append() before setting \"%1\"").arg(name));
    const QString column = m_table.column(name);
    QVariant stored = Values::toStored(value);

    // A column that the select does not list goes into m_changes alone: it is written but has no
    // field to show it.
    const int field = m_fields.indexOf(name);
    if (field >= 0) {
        m_edited[field] = stored;
        m_bufferStale = true;
    }
    // Setting a column twice keeps one entry with the last value, so the statement names it once.
    const auto same = [&](const TableWriter::Change &change) { return change.column == column; };
    const auto found = std::find_if(m_changes.begin(), m_changes.end(), same);
    if (found != m_changes.end())
        found->value = std::move(stored);
    else
        m_changes.push_back({column, std::move(stored)});
}

// Does nothing while browsing. If the write throws, the state and the collected changes remain, so
// the caller can correct a value and post again, or cancel.
void DataSet::post()
{
    checkOpen();
    if (m_state == State::Edit)
        postEdit();
    else if (m_state == State::Insert)
        postInsert();
}

void DataSet::postEdit()
{
    // With nothing set there is nothing to write, and the database is not touched.
    if (m_changes.empty()) {
        leaveEditing();
        return;
    }
    const int rowIndex = m_visible[m_current];
    const qint64 id = Record(m_fields, &m_rows[rowIndex]).rowId(); // the edit leaves the rowid alone
    m_table.update(id, m_changes);

    std::optional<PackedRow> fresh = m_readBackEdits ? readBack(id) : std::nullopt;
    // Must come before leaveEditing(), which clears m_edited. The values as set stand in when the
    // read-back is switched off or finds no row.
    m_rows[rowIndex] = fresh ? std::move(*fresh) : PackedRow::fromValues(m_edited);
    leaveEditing();
    // The edit may have made the row fail the filter; it then leaves the visible rows but keeps
    // its slot in m_rows.
    if (passes(m_fields, m_rows[rowIndex]))
        emit rowChanged(m_current);
    else
        dropVisible(m_current);
}

void DataSet::postInsert()
{
    const qint64 id = m_table.insert(m_changes);
    std::optional<PackedRow> fresh = readBack(id);
    if (!fresh) {
        QVariantList values = m_edited;
        // Without a read-back the new rowid is filled in here; otherwise the row could not be
        // found or edited later.
        if (m_fields.rowIdColumn() >= 0)
            values[m_fields.rowIdColumn()] = id;
        fresh = PackedRow::fromValues(values);
    }
    // Goes to the end whatever order the select asks for, until a refresh() sorts it in. As the
    // highest slot it also keeps m_visible ascending.
    m_rows.push_back(std::move(*fresh));
    indexRow(int(m_rows.size()) - 1);
    leaveEditing();
    // A row that the filter hides is stored all the same, and the cursor stays where it was.
    if (passes(m_fields, m_rows.back())) {
        const int index = recordCount();
        emit rowAboutToBeInserted(index);
        m_visible.push_back(int(m_rows.size()) - 1);
        emit rowInserted(index);
        // Followers hear of the new row before it becomes the current one.
        setCurrent(index);
        m_bof = m_eof = false;
    }
}

// The select itself, narrowed to one row, so computed columns and defaults show as a refresh
// would show them. Nothing when the row no longer matches it or the select cannot be wrapped.
std::optional<PackedRow> DataSet::readBack(qint64 rowId) const
{
    const int column = m_fields.rowIdColumn();
    if (column < 0)
        return std::nullopt;
    QString select = m_selectSql.trimmed();
    // A semicolon inside the parentheses would be a syntax error, so trailing ones go, even with
    // spaces between them.
    while (select.endsWith(u';'))
        select = select.chopped(1).trimmed();
    try {
        Statement statement(m_db, QStringLiteral("select * from (%1) where %2 = %3")
                                      .arg(select, Sqlite::quoteIdentifier(m_fields.names().at(column)), RowIdParameter));
        bindParameters(statement);
        statement.bind(RowIdParameter, rowId);
        // A row with a different number of columns would not fit m_fields, so it is not used.
        if (statement.next() && statement.columnCount() == m_fields.count())
            return PackedRow::fromStatement(statement);
    } catch (const Error &) {
        // The change is stored; showing the values as set is the next best thing.
    }
    return std::nullopt;
}

void DataSet::cancel()
{
    if (m_state == State::Edit || m_state == State::Insert)
        leaveEditing();
}

void DataSet::leaveEditing()
{
    m_changes.clear();
    m_edited.clear();
    m_buffer = PackedRow();
    setState(State::Browse);
}

void DataSet::remove()
{
    checkOpen();
    // A row not yet posted exists just in the buffer, so dropping it is enough. A pending edit is
    // dropped below, and the stored row is then deleted.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (m_current < 0)
        throw misuse(QStringLiteral("No row to delete in %1").arg(m_tableName));
    requireRowId();
    const qint64 id = rowId();
    m_table.remove(id);
    // The slot is emptied, not erased, so the slot numbers in m_visible and m_rowIndex stay valid:
    // after deleting slot 2 of 5, slots 3 and 4 keep their numbers.
    m_rows[m_visible[m_current]] = PackedRow();
    m_rowIndex.remove(id);
    dropVisible(m_current);
}

// Removing the last of four rows, index 3, moves the cursor to 2; removing the single row left
// gives -1. The slot in m_rows is left to the caller.
void DataSet::dropVisible(int index)
{
    emit rowAboutToBeRemoved(index);
    m_visible.erase(m_visible.begin() + index);
    emit rowRemoved(index);
    // The same index now holds another row: followers hear of it either way.
    m_current = std::min(index, recordCount() - 1);
    m_bof = m_eof = m_visible.empty();
    emit currentChanged(m_current);
}

// Checks

void DataSet::checkOpen() const
{
    if (!isOpen())
        throw misuse(QStringLiteral("The data set on %1 is not open").arg(m_tableName));
}

// Lets a move save the pending change first. If the write fails, the exception leaves the calling
// method before it moves the cursor.
void DataSet::checkBrowse()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

// Updates and deletes address a row by its rowid, so both a table name and a rowid column are
// needed; append() checks the table name alone.
void DataSet::requireRowId() const
{
    if (m_tableName.isEmpty() || m_fields.rowIdColumn() < 0)
        throw misuse(QStringLiteral("The select \"%1\" has no rowid to edit by").arg(m_selectSql));
}

void DataSet::setState(State state)
{
    // Followers are told of real changes of state, not of repeated ones.
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(m_state);
}

} // namespace Db
