#pragma once
// A table component: a folder and a file name, a field list, a cursor over the
// rows in insertion order (optionally filtered) and one row buffer for edits.
//
// Failures raise DbError. Moving the cursor while editing posts a changed row
// (or cancels an unchanged one); closing cancels.
//
// While a post, a cancel or an append changes the rows a grid shows, the
// signals it sends may reach handlers that move the cursor (a grid's
// current-row handler) and so post again. Such calls are refused: moves,
// posts and other row changes made meanwhile do nothing.
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/DbFilter.h"
#include "platform/DbSession.h"
#include "platform/DbTypes.h"

class DbTable;
enum class DbFileRows;

enum class DbState { Inactive, Browse, Edit, Insert };

// One field of an open table, bound to the current row.
class DbField {
public:
    const QString& name() const { return def_.name; }
    DbFieldType type() const { return def_.type; }
    int size() const { return def_.size; }  // as the file holds it
    const DbFieldDef& def() const { return def_; }
    int index() const { return index_; }
    DbTable& table() const { return *table_; }

    // Null QVariant when the field is empty; else QString, double, qint64,
    // bool or QByteArray by type.
    QVariant value() const;
    bool isNull() const { return value().isNull(); }
    // Empty text / 0 / false when null. Floats as their shortest text.
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    bool asBoolean() const;
    QByteArray asBytes() const;
    std::optional<double> optFloat() const;

    // Only in edit or insert state. Values are converted to the field's type;
    // empty text makes the field null; String(n) keeps n GBK bytes.
    void setValue(const QVariant& v);
    void setAsString(const QString& s) { setValue(QVariant(s)); }
    void setAsFloat(double v) { setValue(QVariant(v)); }
    void setAsInteger(qint64 v) { setValue(QVariant(v)); }
    void setAsBoolean(bool v) { setValue(QVariant(v)); }
    void clear() { setValue(QVariant()); }

    // Runs after every assignment to the field.
    std::function<void(DbField&)> OnChange;

private:
    friend class DbTable;
    DbTable* table_ = nullptr;
    int index_ = 0;   // position among the exposed fields
    int column_ = 0;  // position in the file
    DbFieldDef def_;
};

class DbTable : public QObject {
    Q_OBJECT
public:
    explicit DbTable(QObject* parent = nullptr, DbSession* session = nullptr);
    // A named component (the name becomes the objectName).
    explicit DbTable(const QString& name, QObject* parent = nullptr, DbSession* session = nullptr);
    ~DbTable() override;

    // Where the table lives. A relative folder is taken below the program
    // folder; '\' is read as '/'. Changing either closes the table.
    void setFolder(const QString& folder);
    const QString& folder() const { return folder_; }
    void setTableName(const QString& fileName);
    const QString& tableName() const { return tableName_; }
    // The file: an existing file whose name differs only in letter case is
    // taken, else folder + file name.
    QString filePath() const;
    bool Exists() const;

    // The layout CreateTable writes.
    void setFieldDefs(const DbFieldList& defs);
    const DbFieldList& fieldDefs() const { return fieldDefs_; }
    // The fields the component exposes, by name, in this order, whatever the
    // file holds (other fields stay in the file untouched). Empty: every
    // field of the file in file order.
    void setPersistentFields(const QStringList& names);
    const QStringList& persistentFields() const { return persistent_; }
    // Both from one layout: create with `defs`, expose the first `exposed`
    // (all when negative).
    void setLayout(const DbFieldList& defs, int exposed = -1);

    // Creates the file with fieldDefs(); the table must be closed and the
    // file must not exist.
    void CreateTable();
    // Deletes the file; the table must be closed and no other component open on it.
    void DeleteTable();
    // Removes every row (open or closed).
    void EmptyTable();

    void Open();
    void Close();
    bool Active() const { return state_ != DbState::Inactive; }
    void setActive(bool on) { on ? Open() : Close(); }
    DbState State() const { return state_; }
    // The layout of the open file.
    const DbFieldList& fileLayout() const;

    // Cursor. RecNo is 1-based in the filtered view (0 when empty; in insert
    // state RecordCount() + 1).
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecNo() const;
    // Moves to record recNo of the view; a number outside 1..RecordCount() is ignored.
    void setRecNo(int recNo);
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // Whether the open table's file holds a row, whatever the filter, asked on
    // the connection the table holds (no second opening of the file).
    bool FileHasRows() const;
    // Moves to the first row of the view (from the start) that matches; the
    // cursor stays when none does.
    bool Locate(const QString& field, const QVariant& value);
    bool Locate(const DbFilter& where);

    // Live filter: rows that stop matching after a post leave the view.
    void setFilter(const DbFilter& f);
    void clearFilter() { setFilter(DbFilter()); }
    const DbFilter& filter() const { return filter_; }
    bool Filtered() const { return !filter_.isEmpty(); }
    // Re-reads the rows of the file.
    void Refresh();

    // Editing. Insert and Append both add the row at the end of the file
    // (rows keep insertion order). Edit on an empty view appends.
    void Append();
    void Insert() { Append(); }
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }
    // True while a post, cancel or append changes the view (see above).
    bool ChangingRows() const { return changingRows_ > 0; }

    int FieldCount() const { return int(fields_.size()); }
    DbField& Fields(int i);
    DbField& FieldByName(const QString& name);
    DbField* FindField(const QString& name);
    QStringList FieldNames() const;

    // One field's values over the view, in view order, read in one pass
    // without moving the cursor (the name lists built at start).
    QVariantList columnValues(const QString& field);

    // A value of the view without moving the cursor (the edit buffer for the
    // row being edited or inserted); row 0-based, as a grid asks.
    QVariant valueAt(int row, int field);
    // Every value of a view row at once, as valueAt gives them one by one
    // (indexed by field position); empty for a row out of range. Valid until
    // the next read or change of the table.
    const std::vector<QVariant>& rowValues(int row);
    // Every view row in order, as rowValues gives them (the sums of a day):
    // rows not already kept are read in blocks and let go after their turn,
    // so one pass over a long view leaves the table holding what it held.
    // `f` must not change the table.
    void forEachRow(const std::function<void(const std::vector<QVariant>&)>& f);
    // Rows a grid shows: the view plus the row being inserted.
    int displayRowCount();
    // The ids of the view, ascending (a grid's rows without the one being inserted).
    const std::vector<qint64>& viewIds();
    // How many rows the table holds read in memory besides its current one.
    int keptRowCount() const { return int(cache_.size()); }
    // A value of the row with `id` whether the view holds it or not (the edit
    // buffer while that row is being edited); null when the row is gone.
    QVariant valueById(qint64 id, int field);
    // A value of the row being inserted; null when none is.
    QVariant insertValue(int field) const;
    // 0-based grid row of the cursor, -1 when none.
    int currentRow() const;

    std::function<void(DbTable&)> AfterScroll;
    std::function<void(DbTable&)> BeforePost;
    std::function<void(DbTable&)> AfterPost;

    // Internal: the connection told us another component changed the rows
    // (markStale: in ways unknown, so the view is re-read at the next access;
    // rowWritten: row `id`, which then enters, stays in or leaves the view).
    void markStale();
    void rowWritten(DbRowChange kind, qint64 id);
    DbConnection* connection() const { return conn_.get(); }
    // True while the view resets because only the filter changed: the rows'
    // values are what they were.
    bool refiltering() const { return refiltering_; }

signals:
    void viewAboutToReset();
    void viewReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);

private:
    friend class DbField;
    friend class DbBulkWrite;
    friend class DbFieldChangesAtOnce;
    friend class RowChangeMark;
    using Row = std::vector<QVariant>;
    using RowPtr = std::shared_ptr<const Row>;

    void requireActive() const;
    void requireBrowse(const char* what);
    void checkBrowseMode();
    bool settleForMove();
    void sync();
    std::vector<qint64> readView();  // ids of the rows the filter selects
    void rebuildView(qint64 keepId);
    // `alone`: a jump (a lookup by record number or value) reads only the
    // row it lands on and keeps it out of the cache, so a table used for
    // lookups holds just its current row.
    void loadCurrent(bool alone = false);
    RowPtr readRow(qint64 id);
    RowPtr rowById(qint64 id, int viewIndex);
    // The rows with ids from view row `first` on, at most kReadAhead of the view, to `take`.
    void readAhead(int first, const std::function<void(qint64, RowPtr)>& take);
    // The rows with ids from `from` to `to`, to `take`.
    void readRows(qint64 from, qint64 to, const std::function<void(qint64, RowPtr)>& take);
    const Row& rowAt(qint64 id, int viewIndex);
    void moveTo(int index, bool fireScroll, bool jump = false);
    // Removes view row `row` (its file row is gone or no longer matches).
    void dropFromView(int row);
    // Another component's write moved a row out of or into the view.
    void removeFromView(int row);
    void insertIntoView(qint64 id);
    void scrolled();
    void setFieldValue(DbField& f, const QVariant& v);
    bool rowMatches(qint64 id);
    void compileFilter();
    int indexOfId(qint64 id) const;
    QByteArray selectList() const;
    // The insert or update statement of the exposed fields, compiled at its first use.
    sqlite3_stmt* writeStatement(bool insert);
    void resetCursorState();
    void emitReset(const std::function<void()>& change);

    DbSession* session_;
    QString folder_, tableName_;
    DbFieldList fieldDefs_;
    QStringList persistent_;
    std::shared_ptr<DbConnection> conn_;
    std::vector<std::unique_ptr<DbField>> fields_;

    DbState state_ = DbState::Inactive;
    DbFilter filter_;
    QByteArray filterSql_;      // WHERE clause text with ? placeholders
    QVariantList filterBinds_;  // values for the placeholders

    std::vector<qint64> view_;  // ids of the filtered view, ascending
    int pos_ = -1;              // index in view_, -1 when empty
    bool bof_ = true, eof_ = true;
    bool stale_ = false;
    bool refiltering_ = false;
    int changingRows_ = 0;  // RowChangeMark scopes
    int fieldsAtOnce_ = 0;  // DbFieldChangesAtOnce scopes
    bool fieldsTouched_ = false;

    RowPtr cur_;    // the current row as stored (browse state)
    Row buf_;       // the edit buffer (edit and insert states)
    qint64 bufId_ = 0;
    bool modified_ = false;
    int insertRow_ = -1;  // grid row of the row being inserted

    QHash<qint64, RowPtr> cache_;  // rows read ahead, cleared on any change
    QByteArray selectRangeSql_, memberSql_;
    // Prepared once per open (the write ones at their first use); owned by the connection.
    sqlite3_stmt* rangeSt_ = nullptr;
    sqlite3_stmt* insertSt_ = nullptr;
    sqlite3_stmt* updateSt_ = nullptr;
};

// The text of `field` in the current row (the edit buffer while editing):
// empty when the table is closed, has no current row or no such field.
QString fieldText(DbTable& t, const QString& field);

// Runs the writes of its scope in one transaction on the table's file:
// committed at the end of the scope, rolled back when left by an exception.
class DbBulkWrite {
public:
    explicit DbBulkWrite(DbTable& table);
    ~DbBulkWrite();
    DbBulkWrite(const DbBulkWrite&) = delete;
    DbBulkWrite& operator=(const DbBulkWrite&) = delete;
    void commit();    // throws DbError when the commit fails
    void rollback();  // undoes the scope's writes (all of the outermost guard's)

private:
    std::shared_ptr<DbConnection> conn_;
    int exceptions_;
    bool done_ = false;
};

// The field writes of its scope tell the watchers of the row (a grid) once,
// at the end, rather than once per field: a computed food row sets some forty
// fields, and each telling makes the grid work out what to repaint.
class DbFieldChangesAtOnce {
public:
    explicit DbFieldChangesAtOnce(DbTable& table);
    ~DbFieldChangesAtOnce();
    DbFieldChangesAtOnce(const DbFieldChangesAtOnce&) = delete;
    DbFieldChangesAtOnce& operator=(const DbFieldChangesAtOnce&) = delete;

private:
    DbTable& table_;
};

// Whether the table file at path holds a row, without a component opened on
// it, on `session`'s connection to it. DbError when it is not a table file of
// ours.
bool dbFileHasRows(const QString& path, DbSession& session = dbSession());

// A digest of every row of the table file at path (ids and values in id
// order), asked without a component opened on it; empty when it holds no
// row. Two digests differ when any row was written with other values.
// DbError when it is not a table file of ours.
QByteArray dbFileRowsDigest(const QString& path);

// What a table file holds, asked without a component opened on it: whether
// its field list is exactly `layout` and, if so, whether `filter` selects a
// row. DbError when it is not a table file of ours.
enum class DbFileRows { OtherLayout, NoneMatch, SomeMatch };
DbFileRows dbFileRowsMatching(const QString& path, const DbFieldList& layout, const DbFilter& filter);

// Copies a table file received from outside (an unpacked archive) into a
// fresh table file at `target` (replaced when present). The source is opened
// read-only and defensively (no triggers or views run, untrusted schema); a
// file that is not a plain table file of ours (other objects such as
// triggers, views, indexes or tables, a layout that does not match its field
// list, damage to the rows or the field list) is refused with DbError and
// `target` is left as it was; damage to pages the copy does not read stays
// behind with them.
// Values are re-typed and String(n) re-cut as our own writes store them.
// A source with more than maxRows rows (when maxRows >= 0) is refused too.
// Returns the layout copied.
// The copy is filled in memory and written whole through WriteFileDurably
// (synced unless `target` is a working copy).
// Threads: imports may run side by side on plain threads (the week open
// does for megabytes of tables, core/DietDataFiles), each with its own
// source and target: an import works on connections of its own thread (kept
// by the thread from one import to the next) and shares none, and the one
// shared thing it writes, the cache of empty-table images, is locked. It
// reads the session's set of open files without a lock, so no thread may
// open or close a table while imports run; the caller waits for all of them
// before it touches a table again.
DbFieldList importTableFile(const QString& source, const QString& target, qint64 maxRows = -1);
// The same, answering `question` (when not null) into `answer` as
// dbFileRowsMatching(target, question->layout, question->filter) would
// after the import, asked of the copy on the connection that wrote it: no
// second opening of the file.
struct DbFileQuestion {
    DbFieldList layout;
    DbFilter filter;
};
DbFieldList importTableFile(const QString& source, const QString& target, qint64 maxRows,
                            const DbFileQuestion* question, DbFileRows* answer);
// Closes the connections this thread's imports from bytes kept for the
// next one (and the last table they hold). For a caller whose run of
// imports is over: the program would otherwise carry them to its end.
// An import from a file keeps none.
void releaseKeptImportConnections();
// The same for the bytes of a table file held in memory (an archive's entry
// unpacked there); `source` names it in the refusals.
DbFieldList importTableData(const QByteArray& bytes, const QString& source, const QString& target, qint64 maxRows,
                            const DbFileQuestion* question, DbFileRows* answer);
