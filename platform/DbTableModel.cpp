/*
 * Shows a DbTable's view to a Qt item view. Each column maps to one exposed field (every field in
 * order, or the wanted names the table has), and each row is a display row of the table: the view
 * plus any row being inserted. The table's signals become the model's insert, remove, change and
 * reset notices. While a DbModelHold holds the model, those notices are held back and rows are
 * read by the ids captured at the hold, so the grid's rows stay put; the last release then
 * repaints or resets once. setData edits through the table's cursor and posts at once.
 */
#include "platform/DbTableModel.h"

#include "platform/CommandGuard.h"

DbTableModel::DbTableModel(DbTable* table, QObject* parent) : QAbstractTableModel(parent), table_(table) {
    if (table) {
        connect(table, &DbTable::viewAboutToReset, this, &DbTableModel::onAboutToReset);
        connect(table, &DbTable::viewReset, this, &DbTableModel::onReset);
        // The begin and end halves both test holds_, so a notice is sent whole or not at all; a
        // held one only marks the rows touched for releaseRows.
        connect(table, &DbTable::rowAboutToBeInserted, this, [this](int r) {
            if (holds_ == 0) beginInsertRows({}, r, r);
        });
        connect(table, &DbTable::rowInserted, this, [this](int) {
            if (holds_ > 0) {
                heldTouched_ = true;
                return;
            }
            ++rows_;
            endInsertRows();
        });
        connect(table, &DbTable::rowAboutToBeRemoved, this, [this](int r) {
            if (holds_ == 0) beginRemoveRows({}, r, r);
        });
        connect(table, &DbTable::rowRemoved, this, [this](int) {
            if (holds_ > 0) {
                heldTouched_ = true;
                return;
            }
            --rows_;
            endRemoveRows();
        });
        connect(table, &DbTable::rowChanged, this, [this](int r) {
            if (holds_ > 0)
                heldTouched_ = true;
            else
                changed(r, r);
        });
        // Emptying the model here leaves the grid no row or column to ask the table about.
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

// Names the table lacks are skipped, so there can be fewer columns than names.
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

// Columns hold field indexes (positions among exposed fields), which Fields() and valueAt take.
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

// Empty ranges emit nothing: releaseRows with rows_ 0 calls changed(0, -1), which fails first <=
// last.
void DbTableModel::changed(int first, int last) {
    if (first >= 0 && last < rows_ && first <= last && !columns_.empty())
        emit dataChanged(index(first, 0), index(last, int(columns_.size()) - 1));
}

// Holds nest; only the outermost captures the ids and the insert state. Example: five view ids
// while inserting give six rows.
void DbTableModel::holdRows() {
    if (holds_++ > 0) return;
    heldTouched_ = false;
    heldIds_.clear();
    heldInsert_ = false;
    if (!table_ || !table_->Active()) return;
    heldIds_ = table_->viewIds();
    heldInsert_ = table_->State() == DbState::Insert;
    // The model's rows are the view's: a model behind its table (never
    // expected) is brought level first.
    if (int(heldIds_.size()) + (heldInsert_ ? 1 : 0) != rows_) {
        beginResetModel();
        rows_ = int(heldIds_.size()) + (heldInsert_ ? 1 : 0);
        endResetModel();
    }
}

// Only the last release acts, and a release without a hold does nothing. Unchanged ids and insert
// state need at most one repaint of every row, and only if a held signal arrived; any other
// difference resets the model.
void DbTableModel::releaseRows() {
    if (holds_ == 0 || --holds_ > 0) return;
    const bool insert = table_ && table_->State() == DbState::Insert;
    const bool same = table_ && table_->Active() ? table_->viewIds() == heldIds_ && insert == heldInsert_
                                                 : heldIds_.empty() && !heldInsert_;
    heldIds_.clear();
    heldIds_.shrink_to_fit();
    if (same) {
        if (heldTouched_) changed(0, rows_ - 1);
        return;
    }
    beginResetModel();
    mapColumns();
    rows_ = table_ ? table_->displayRowCount() : 0;
    endResetModel();
}

// A pure refilter does not change values, so it does not mark held rows touched; releaseRows' id
// comparison still sees the changed row set.
void DbTableModel::onAboutToReset() {
    if (holds_ > 0) {
        if (!table_ || !table_->refiltering()) heldTouched_ = true;
        return;
    }
    // resetting_ keeps a nested reset signal from opening a second beginResetModel.
    if (resetting_) return;
    resetting_ = true;
    beginResetModel();
}

// Only ends a reset this model began, so begin and end stay paired.
void DbTableModel::onReset() {
    if (holds_ > 0) return;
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
    const int field = columns_[size_t(index.column())];
    QVariant v;
    // While held, a row past the held ids is the row being inserted; valueById gives null for a
    // row since removed.
    if (holds_ == 0)
        v = table_->valueAt(index.row(), field);
    else if (index.row() < int(heldIds_.size()))
        v = table_->valueById(heldIds_[size_t(index.row())], field);
    else
        v = table_->insertValue(field);
    if (role == Qt::EditRole) return v;
    // Display text leaves nulls and byte values blank; the edit role gets the raw value.
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QByteArray) return {};  // pictures are not shown as text
    return dbValueText(v);
}

bool DbTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !table_ || !index.isValid() || !(flags(index) & Qt::ItemIsEditable)) return false;
    if (holds_ > 0) return false;  // held rows are not the table's
    DbTable& t = *table_;
    if (t.ChangingRows()) return false;  // the row is being posted
    const int row = index.row();
    const int field = columns_[size_t(index.column())];
    try {
        // Moves the cursor unless it is already on this row in edit or insert state. Grid row 3 is
        // record number 4.
        if (t.currentRow() != row || t.State() == DbState::Browse) {
            // A row at or past RecordCount is the insert row, which the cursor cannot be moved to.
            if (row >= t.RecordCount()) return false;
            t.setRecNo(row + 1);
            // The move can be refused (for example during a row change), so the landing is checked
            // before Edit.
            if (t.currentRow() != row) return false;
            t.Edit();
        }
        t.Fields(field).setValue(value);
        // The field's OnChange may have posted already and moved on, even to
        // an empty row it appended for the next entry: post only this row.
        if (t.State() != DbState::Browse && t.currentRow() == row && t.Modified()) t.Post();
    } catch (const DbValueError&) {
        // This failure returns without Cancel, so the table keeps whatever state it was in.
        return false;  // typed text the field cannot take: the editor says why
    } catch (const std::exception& e) {
        // The grid's edit is a command of its own and nothing may unwind
        // through the item view. The row keeps what it held before: a failed
        // write must not leave half an amount or a row stuck in edit.
        try {
            // A failing Cancel is swallowed too: nothing may escape into the item view.
            if (t.State() != DbState::Browse) t.Cancel();
        } catch (const std::exception&) {
        }
        // Table errors and other command errors are shown by different handlers.
        if (dynamic_cast<const DbError*>(&e))
            showTableError(e.what());
        else
            showCommandError(e.what());
        return false;
    }
    return true;
}

QVariant DbTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole || section < 0 || section >= int(columns_.size()) || !table_) return {};
    const QString name = table_->Fields(columns_[size_t(section)]).name();
    // Captions are keyed by lowercased field name, so the lookup ignores letter case; the field
    // name is the fallback.
    return captions_.value(name.toLower(), name);
}

bool DbTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0)
        return false;
    // A column keeps its caption by field name: the table may be closed now
    // and its columns mapped only once it opens.
    QString field;
    // An unmapped section falls back to the wanted names, so a caption can be set before the table
    // opens.
    if (section < int(columns_.size()) && table_)
        field = table_->Fields(columns_[size_t(section)]).name();
    else if (section < wanted_.size())
        field = wanted_[section];
    else
        return false;
    captions_[field.toLower()] = value.toString();
    // Only a mapped column has a header to repaint.
    if (section < int(columns_.size())) emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags DbTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (readOnly_ || readOnlyColumns_.value(index.column()) || !table_) return f;
    const int field = fieldOfColumn(index.column());
    // Editable only when neither the model nor the column is read-only, the column maps to a
    // field, the table is active and the field is not Graphic.
    if (field >= 0 && table_->Active() && table_->Fields(field).type() != DbFieldType::Graphic)
        f |= Qt::ItemIsEditable;
    return f;
}

// Null models are skipped; each held model is released once by the destructor.
DbModelHold::DbModelHold(std::initializer_list<DbTableModel*> models) {
    for (DbTableModel* m : models) {
        if (!m) continue;
        m->holdRows();
        models_.emplace_back(m);
    }
}

DbModelHold::~DbModelHold() {
    // Releases in the reverse order of holding.
    for (auto it = models_.rbegin(); it != models_.rend(); ++it)
        if (*it) (*it)->releaseRows();
}
