#include "platform/DbTableModel.h"

#include "platform/CommandGuard.h"

DbTableModel::DbTableModel(DbTable* table, QObject* parent) : QAbstractTableModel(parent), table_(table) {
    if (table) {
        connect(table, &DbTable::viewAboutToReset, this, &DbTableModel::onAboutToReset);
        connect(table, &DbTable::viewReset, this, &DbTableModel::onReset);
        connect(table, &DbTable::rowAboutToBeInserted, this, [this](int r) { beginInsertRows({}, r, r); });
        connect(table, &DbTable::rowInserted, this, [this](int) {
            ++rows_;
            endInsertRows();
        });
        connect(table, &DbTable::rowAboutToBeRemoved, this, [this](int r) { beginRemoveRows({}, r, r); });
        connect(table, &DbTable::rowRemoved, this, [this](int) {
            --rows_;
            endRemoveRows();
        });
        connect(table, &DbTable::rowChanged, this, [this](int r) {
            if (r >= 0 && r < rows_ && !columns_.empty())
                emit dataChanged(index(r, 0), index(r, int(columns_.size()) - 1));
        });
        connect(table, &QObject::destroyed, this, [this] {
            beginResetModel();
            columns_.clear();
            rows_ = 0;
            endResetModel();
        });
    }
    mapColumns();
    rows_ = table_ ? table_->displayRowCount() : 0;
}

void DbTableModel::setColumns(const QStringList& fieldNames) {
    beginResetModel();
    wanted_ = fieldNames;
    mapColumns();
    endResetModel();
}

void DbTableModel::setColumnReadOnly(int column, bool on) { readOnlyColumns_[column] = on; }

int DbTableModel::fieldOfColumn(int column) const {
    return column >= 0 && column < int(columns_.size()) ? columns_[size_t(column)] : -1;
}

void DbTableModel::mapColumns() {
    columns_.clear();
    if (!table_) return;
    if (wanted_.isEmpty()) {
        for (int i = 0; i < table_->FieldCount(); ++i) columns_.push_back(i);
        return;
    }
    for (const QString& name : std::as_const(wanted_))
        if (DbField* f = table_->FindField(name)) columns_.push_back(f->index());
}

void DbTableModel::onAboutToReset() {
    if (resetting_) return;
    resetting_ = true;
    beginResetModel();
}

void DbTableModel::onReset() {
    if (!resetting_) return;
    mapColumns();
    rows_ = table_ ? table_->displayRowCount() : 0;
    resetting_ = false;
    endResetModel();
}

int DbTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DbTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DbTableModel::data(const QModelIndex& index, int role) const {
    if (!table_ || !index.isValid() || index.row() >= rows_ || index.column() >= int(columns_.size())) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const QVariant v = table_->valueAt(index.row(), columns_[size_t(index.column())]);
    if (role == Qt::EditRole) return v;
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QByteArray) return {};  // pictures are not shown as text
    return dbValueText(v);
}

bool DbTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !table_ || !index.isValid() || !(flags(index) & Qt::ItemIsEditable)) return false;
    DbTable& t = *table_;
    const int row = index.row();
    const int field = columns_[size_t(index.column())];
    try {
        if (t.currentRow() != row || t.State() == DbState::Browse) {
            if (row >= t.RecordCount()) return false;
            t.setRecNo(row + 1);
            if (t.currentRow() != row) return false;
            t.Edit();
        }
        t.Fields(field).setValue(value);
        // The field's OnChange may have posted already and moved on, even to
        // an empty row it appended for the next entry: post only this row.
        if (t.State() != DbState::Browse && t.currentRow() == row && t.Modified()) t.Post();
    } catch (const DbValueError&) {
        return false;  // typed text the field cannot take: the editor says why
    } catch (const DbError& e) {
        // The row keeps what it held before: a failed write must not leave
        // half an amount or a row stuck in edit.
        try {
            if (t.State() != DbState::Browse) t.Cancel();
        } catch (const DbError&) {
        }
        showTableError(e.what());
        return false;
    }
    return true;
}

QVariant DbTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole || section < 0 || section >= int(columns_.size()) || !table_) return {};
    if (captions_.contains(section)) return captions_.value(section);
    return table_->Fields(columns_[size_t(section)]).name();
}

bool DbTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
        section >= int(columns_.size()))
        return false;
    captions_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags DbTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (readOnly_ || readOnlyColumns_.value(index.column()) || !table_) return f;
    const int field = fieldOfColumn(index.column());
    if (field >= 0 && table_->Active() && table_->Fields(field).type() != DbFieldType::Graphic)
        f |= Qt::ItemIsEditable;
    return f;
}
