#pragma once
// The table engine's session: one SQLite connection per table file, shared by
// every component open on that file so that they see each other's posts.
//
// File format: a table file is an SQLite database (rollback journal) holding
//   sotra_fields(no, name, type, size)  the declared layout, in field order
//   sotra_rows(id INTEGER PRIMARY KEY, c0, c1, ...)  one column per field
// Rows are kept in insertion order by `id`.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/DbTypes.h"

struct sqlite3;
struct sqlite3_stmt;
class DbTable;

// What a write did to one row, as told to the other components on the file.
enum class DbRowChange { Inserted, Updated, Deleted, Unknown };

// One open table file. Owned through shared_ptr by the tables open on it;
// the file is closed when the last one lets go.
class DbConnection {
public:
    DbConnection(const QString& path, sqlite3* db);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    // The file's layout as read at open.
    const DbFieldList& layout() const { return layout_; }

    // A prepared statement, cached by its text; reset and unbound on return.
    sqlite3_stmt* statement(const QByteArray& sql);
    // Runs statements without results; throws DbError on failure.
    void exec(const char* sql);
    [[noreturn]] void fail(const QString& what) const;

    // Bulk-write transactions (nested guards join the outermost one).
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return txDepth_; }

    // Change notification among the components open on this file.
    void attach(DbTable* t);
    void detach(DbTable* t);
    int attachedCount() const { return int(tables_.size()); }
    // Tells every attached table but `writer` that row `id` changed as
    // `kind` says; Unknown (a rollback, an emptied table) makes each re-read.
    void notifyChanged(DbTable* writer, DbRowChange kind = DbRowChange::Unknown, qint64 id = 0);
    // Which open of a file this is (never reused in a run) and how many
    // changes it has told: together they say whether something computed
    // from the rows earlier still holds.
    quint64 serial() const { return serial_; }
    quint64 changes() const { return changes_; }

private:
    friend class DbSession;
    QString path_;
    sqlite3* db_;
    DbFieldList layout_;
    QHash<QByteArray, sqlite3_stmt*> stmts_;
    std::vector<DbTable*> tables_;
    int txDepth_ = 0;
    bool txFailed_ = false;
    quint64 serial_;
    quint64 changes_ = 0;
};

class DbSession {
public:
    DbSession() = default;
    DbSession(const DbSession&) = delete;
    DbSession& operator=(const DbSession&) = delete;

    // The connection of an existing table file (shared when already open);
    // throws DbError when the file is missing, unreadable or not a table file.
    std::shared_ptr<DbConnection> acquire(const QString& path);
    // For one question asked of a file no component holds open: a read-only
    // connection of its own, without the journal and sync settings of a
    // shared one (the shared one when the file is open). Throws as acquire.
    std::shared_ptr<DbConnection> acquireToRead(const QString& path);
    // Whether some component holds `path` open.
    bool isOpen(const QString& path) const;
    // A table letting go of its connection: when nothing else holds it, it
    // is kept open for the next acquire of the same file, which takes it
    // back only if the file is still the one it had and nobody has changed it
    // since (a day switched to and back, a summary built again: no open,
    // schema read and layout check each time).
    void release(std::shared_ptr<DbConnection> conn);

    // Creates a new table file with `fields`; throws DbError when it exists or fails.
    static void createFile(const QString& path, const DbFieldList& fields);
    // A new, empty table of `fields` held in memory, for a caller that fills
    // it at once and writes it out whole (sqlite3_serialize inside the
    // transaction, which reads the pages through it, then WriteFileDurably):
    // no file, journal or lock until then. It comes back open inside a
    // transaction that the caller rolls back, which leaves the table empty
    // for the next fill. Throws DbError when the write seam is on or the
    // layout is bad, as createFile does. With `reuse` (a connection this
    // made for the same fields, rolled back since) nothing is made: its
    // schema and the caller's statements on it stay valid.
    static sqlite3* createInMemory(const DbFieldList& fields, sqlite3* reuse = nullptr);

private:
    struct Kept {
        std::shared_ptr<DbConnection> conn;
        QByteArray stamp;  // the file's identity and times when it was kept
        qint64 version;    // its data version then
    };
    std::shared_ptr<DbConnection> takeKept(const QString& key);

    QHash<QString, std::weak_ptr<DbConnection>> open_;
    std::vector<Kept> kept_;  // oldest first
};

// A cached statement in use: reset and unbound again when it goes.
class DbStmt {
public:
    DbStmt(DbConnection& c, const QByteArray& sql) : conn_(c), st_(c.statement(sql)) {}
    DbStmt(DbConnection& c, sqlite3_stmt* st) : conn_(c), st_(st) {}
    ~DbStmt();
    DbStmt(const DbStmt&) = delete;
    DbStmt& operator=(const DbStmt&) = delete;
    sqlite3_stmt* get() const { return st_; }
    void bind(int i, const QVariant& v) { bindRaw(st_, i, v); }  // 1-based
    static void bindRaw(sqlite3_stmt* st, int i, const QVariant& v);
    void bindId(int i, qint64 id);
    // true: a row is ready; false: done; throws DbError on failure.
    bool step();

private:
    DbConnection& conn_;
    sqlite3_stmt* st_;
};

// The session every table uses unless given another one.
DbSession& dbSession();

// Test seam: while on, every statement that would change a table file, every
// write transaction and every new table file fails with DbError, as a full
// disk or a locked file would. Reads go on working.
void dbSetWriteFailure(bool on);
bool dbWriteFailure();

// The key under which a file is shared: its absolute, cleaned path.
QString dbPathKey(const QString& path);

// Applies the settings every connection gets: rollback journal, no triggers or
// views, defensive mode, untrusted schema.
void dbHardenConnection(sqlite3* db);

// The program folder the table layer resolves relative folders against and
// finds the working copies in; the program's setup gives it.
void dbSetProgramFolder(const QString& folder);
const QString& dbProgramFolder();

// Whether a table file is a working copy: below the program folder's
// Working/ or Temp_/. Working copies skip the sync per commit; every other
// table file (the master tables of SdbFile/ and CYLib/, a user's own files)
// is synced at each commit.
bool dbIsWorkingCopy(const QString& path);
// Sets the connection's sync level for the file at `path` (see above).
void dbApplySyncLevel(sqlite3* db, const QString& path);

// CREATE TABLE text of the rows table for `fieldCount` fields.
QByteArray dbRowsTableSql(const DbFieldList& fields);
// CREATE TABLE text of the layout table.
const char* dbFieldsTableSql();
