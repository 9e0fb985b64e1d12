#pragma once
// The data source a grid binds to: a table model over a DbTable. Rows are the
// table's (filtered) view plus the row being inserted; columns its fields or
// a chosen list of them. An edit moves the table to the row, sets the field
// (its OnChange runs) and posts.
#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <initializer_list>
#include <vector>

#include "platform/DbTable.h"

class DbTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DbTableModel(DbTable* table, QObject* parent = nullptr);

    DbTable* table() const { return table_; }
    // Shown fields by name, in this order; empty: every field of the table.
    void setColumns(const QStringList& fieldNames);
    void setReadOnly(bool on) { readOnly_ = on; }
    void setColumnReadOnly(int column, bool on);
    // Field number of a column, -1 when none.
    int fieldOfColumn(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // While held, the model keeps showing the rows it showed when the hold
    // began, whatever the table's view does (a refresh that clears the
    // filters to sum the whole day and puts them back). The last release
    // resets the model only when the rows differ; else it reports the values
    // as changed. Holds nest.
    void holdRows();
    void releaseRows();

private:
    void mapColumns();
    void changed(int first, int last);
    void onAboutToReset();
    void onReset();

    QPointer<DbTable> table_;
    QStringList wanted_;
    std::vector<int> columns_;  // field numbers
    QHash<QString, QString> captions_;  // by lower-case field name
    QHash<int, bool> readOnlyColumns_;
    bool readOnly_ = false;
    int rows_ = 0;
    bool resetting_ = false;
    int holds_ = 0;
    std::vector<qint64> heldIds_;  // the rows shown while held
    bool heldInsert_ = false;      // and the row being inserted after them
    bool heldTouched_ = false;     // the table signalled something meanwhile
};

// Holds the rows of some models for a scope (see DbTableModel::holdRows).
class DbModelHold {
public:
    explicit DbModelHold(std::initializer_list<DbTableModel*> models);
    ~DbModelHold();
    DbModelHold(const DbModelHold&) = delete;
    DbModelHold& operator=(const DbModelHold&) = delete;

private:
    std::vector<QPointer<DbTableModel>> models_;
};
