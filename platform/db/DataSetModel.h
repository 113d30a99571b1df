#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

namespace Db {

class DataSet;

// A grid's view of a DataSet: chosen fields as columns with captions. Follows the data set's
// changes; edits made in the grid are posted through it. Should the data set be destroyed
// first, the model shows no rows.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        enum class Kind { Text, Number, Date, DateTime, Boolean };
        QString field;
        QString caption;
        Kind kind = Kind::Text;
        bool editable = false;
    };

    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);

    void setColumns(const QList<Column> &columns);
    void addColumn(const QString &field, const QString &caption, Column::Kind kind = Column::Kind::Text,
                   bool editable = false);
    const QList<Column> &columns() const { return m_columns; }
    DataSet *dataSet() const { return m_dataSet; }
    // Why the last setData() failed; setData() cannot throw into the view.
    QString lastError() const { return m_lastError; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void followRowChanged(int row);

    QPointer<DataSet> m_dataSet;
    QList<Column> m_columns;
    QString m_lastError;
};

} // namespace Db
