/*
 * Presents a DataSet to Qt views as a table whose rows are the data set's filtered rows, by the
 * same numbers, and whose columns are the configured fields. A read takes a fresh Record in data()
 * and converts it by the column's kind, so no cell values are cached here. A write goes through
 * setData() into the data set's edit and post, and the views hear of it through the data set's
 * signals, which this model turns into Qt's model notifications.
 */
#include "DataSetModel.h"

#include "DataSet.h"
#include "DbError.h"
#include "Values.h"

#include <QLocale>

namespace Db {

namespace {

using Kind = DataSetModel::Column::Kind;

// The zero date stands for "no date" in stored data: it shows blank, as a missing one does.
bool isBlankDate(const QDateTime &date)
{
    return !date.isValid() || date == Values::zeroDate();
}

QVariant displayValue(const Record &record, const DataSetModel::Column &column)
{
    switch (column.kind) {
    case Kind::Text:
        return record.text(column.field);
    case Kind::Number:
        // Left as a value instead of text, so that the view does the formatting and a sorting
        // proxy puts 9 before 10.
        return record.value(column.field);
    case Kind::Date: {
        const QDateTime date = record.dateTime(column.field);
        return isBlankDate(date) ? QString() : QLocale().toString(date.date(), QLocale::ShortFormat);
    }
    case Kind::DateTime: {
        const QDateTime date = record.dateTime(column.field);
        return isBlankDate(date) ? QString() : QLocale().toString(date, QLocale::ShortFormat);
    }
    case Kind::Boolean:
        return {}; // shown by its check box
    }
    return {};
}

QVariant editValue(const Record &record, const DataSetModel::Column &column)
{
    switch (column.kind) {
    case Kind::Text:
        return record.text(column.field);
    case Kind::Number:
        return record.value(column.field);
    case Kind::Date: {
        const QDateTime date = record.dateTime(column.field);
        // A blank date gives a null variant, not the zero date, so an editor doesn't start from
        // that placeholder. Otherwise the time is cut off here.
        return isBlankDate(date) ? QVariant() : QVariant(date.date());
    }
    case Kind::DateTime: {
        const QDateTime date = record.dateTime(column.field);
        return isBlankDate(date) ? QVariant() : QVariant(date);
    }
    case Kind::Boolean:
        return record.boolean(column.field);
    }
    return {};
}

} // namespace

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
{
    if (!dataSet)
        return;
    // Qt wants each begin call before the rows change and its end call after, so these connections
    // rely on the data set emitting its signals in pairs around the change.
    connect(dataSet, &DataSet::aboutToReset, this, &DataSetModel::beginResetModel);
    connect(dataSet, &DataSet::reset, this, &DataSetModel::endResetModel);
    connect(dataSet, &DataSet::rowAboutToBeInserted, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(dataSet, &DataSet::rowInserted, this, &DataSetModel::endInsertRows);
    connect(dataSet, &DataSet::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(dataSet, &DataSet::rowRemoved, this, &DataSetModel::endRemoveRows);
    connect(dataSet, &DataSet::rowChanged, this, &DataSetModel::followRowChanged);
    // QPointer is already null when destroyed is emitted, so the views that query again after this
    // reset get a row count of 0.
    connect(dataSet, &QObject::destroyed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

void DataSetModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void DataSetModel::addColumn(const QString &field, const QString &caption, Column::Kind kind, bool editable)
{
    // The index is taken before appending: with three columns present, the new one is announced as
    // column 3.
    const auto column = int(m_columns.size());
    beginInsertColumns({}, column, column);
    m_columns.append({field, caption, kind, editable});
    endInsertColumns();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_dataSet)
        return {};
    const Column &column = m_columns.at(index.column());
    const Record record = m_dataSet->recordAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayValue(record, column);
    case Qt::EditRole:
        return editValue(record, column);
    case Qt::CheckStateRole:
        if (column.kind == Kind::Boolean)
            return record.boolean(column.field) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (column.kind == Kind::Number)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        if (column.kind == Kind::Boolean)
            return QVariant::fromValue(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).caption;
    // Vertical headers, other roles and sections out of range get the base class's answer, which
    // for display is the section number plus one.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (!index.isValid() || !m_columns.at(index.column()).editable)
        return flags;
    // A boolean is toggled through its check box and so never gets the editable flag, which would
    // let a view open an editor over it.
    return flags | (m_columns.at(index.column()).kind == Kind::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_dataSet)
        return false;
    const Column &column = m_columns.at(index.column());
    if (!column.editable)
        return false;
    QVariant stored = value;
    if (column.kind == Kind::Boolean) {
        if (role != Qt::CheckStateRole && role != Qt::EditRole)
            return false;
        // A check state arrives as a number: 2 (checked) stores true, while 0 and 1 (partially
        // checked) store false.
        stored = role == Qt::CheckStateRole ? value.toInt() == Qt::Checked : value.toBool();
    } else if (role != Qt::EditRole) {
        return false;
    }
    try {
        // Editing works on the current row, so the data set moves to the edited cell's row first
        // and its current row changes with it. The move posts edits pending on another row, and a
        // failure there also lands in the catch below.
        m_dataSet->moveTo(index.row());
        m_dataSet->edit();
        m_dataSet->setValue(column.field, stored);
        m_dataSet->post(); // the data set's rowChanged tells the views
        m_lastError.clear();
        return true;
    } catch (const Error &error) {
        // Drops the rejected value, so the data set isn't left in editing with a change that would
        // be posted again on the next move.
        m_dataSet->cancel();
        m_lastError = error.message();
        return false;
    }
}

void DataSetModel::followRowChanged(int row)
{
    // Without columns the last index would be column -1, which is invalid. With four, the range
    // runs from column 0 to 3.
    if (m_columns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

} // namespace Db
