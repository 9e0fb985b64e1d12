#include "platform/DbSession.h"
#include "platform/WriteFailure.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <cstring>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <atomic>

#include "platform/DbTable.h"
#include "platform/DurableFile.h"
#include "platform/PrivateFolder.h"

namespace {

std::atomic<bool> gWriteFailure{false};
std::atomic<int> gRefusedWrites{0};

// 'SotB' in the file header marks our table files.
constexpr int kApplicationId = 0x536F7442;
constexpr int kFormatVersion = 1;

QString sqliteMessage(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }

const char* columnType(DbFieldType t) {
    switch (t) {
        case DbFieldType::String:
        case DbFieldType::Memo: return "TEXT";
        case DbFieldType::Float: return "REAL";
        case DbFieldType::Integer:
        case DbFieldType::Boolean: return "INTEGER";
        case DbFieldType::Graphic: return "BLOB";
    }
    return "BLOB";
}

void checkLayout(const DbFieldList& fields) {
    if (fields.isEmpty()) throw DbError(QStringLiteral("A table needs at least one field"));
    QSet<QString> seen;
    for (const DbFieldDef& f : fields) {
        if (f.name.trimmed().isEmpty()) throw DbError(QStringLiteral("A field has no name"));
        if (f.type == DbFieldType::String && (f.size < 1 || f.size > 8192))
            throw DbError(QStringLiteral("Bad size of field %1").arg(f.name));
        const QString key = f.name.toCaseFolded();
        if (seen.contains(key)) throw DbError(QStringLiteral("Field %1 declared twice").arg(f.name));
        seen.insert(key);
    }
}

}  // namespace

int dbFieldIndex(const DbFieldList& fields, const QString& name) {
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString dbTypeName(DbFieldType t) {
    switch (t) {
        case DbFieldType::String: return QStringLiteral("String");
        case DbFieldType::Float: return QStringLiteral("Float");
        case DbFieldType::Integer: return QStringLiteral("Integer");
        case DbFieldType::Boolean: return QStringLiteral("Boolean");
        case DbFieldType::Memo: return QStringLiteral("Memo");
        case DbFieldType::Graphic: return QStringLiteral("Graphic");
    }
    return {};
}

bool dbTypeFromName(const QString& text, DbFieldType& out) {
    for (DbFieldType t : {DbFieldType::String, DbFieldType::Float, DbFieldType::Integer, DbFieldType::Boolean,
                          DbFieldType::Memo, DbFieldType::Graphic}) {
        if (dbTypeName(t) == text) {
            out = t;
            return true;
        }
    }
    return false;
}

const char* dbFieldsTableSql() {
    return "CREATE TABLE sotra_fields(no INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL, "
           "size INTEGER NOT NULL)";
}

QByteArray dbRowsTableSql(const DbFieldList& fields) {
    // Built in place: every import of a table compares its file with this.
    QByteArray sql;
    sql.reserve(48 + fields.size() * 16);
    sql += "CREATE TABLE sotra_rows(id INTEGER PRIMARY KEY";
    for (int i = 0; i < fields.size(); ++i) {
        sql += ", c";
        sql += QByteArray::number(i);
        sql += ' ';
        sql += columnType(fields[i].type);
    }
    sql += ')';
    return sql;
}

void dbHardenConnection(sqlite3* db) {
    // Our tables need none of this, and a file from elsewhere must not be
    // able to run anything when it is read.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // (PRAGMA trusted_schema is the flag SQLITE_DBCONFIG_TRUSTED_SCHEMA set above.)
    sqlite3_exec(db, "PRAGMA cell_size_check=ON", nullptr, nullptr, nullptr);
}

namespace {
QString& programFolderOfTables() {
    static QString folder;
    return folder;
}
}  // namespace

void dbSetProgramFolder(const QString& folder) { programFolderOfTables() = folder; }
const QString& dbProgramFolder() { return programFolderOfTables(); }

bool dbIsWorkingCopy(const QString& path) {
    const QString& root = dbProgramFolder();
    if (root.isEmpty()) return false;
    const QString file = dbPathKey(path);
    // The two folders' real paths, looked up once per program folder (each
    // look-up reads every link of the path) once both exist.
    struct Folders {
        QString root;
        QString dirs[2];
    };
    thread_local Folders known;
    if (known.root != root) {
        Folders f{root, {}};
        bool found = true;
        for (int i = 0; i < 2; ++i) {
            const QString dir = root + QLatin1String(i == 0 ? "Working" : "Temp_");
            const QString canon = QFileInfo(dir).canonicalFilePath();
            found = found && !canon.isEmpty();
            f.dirs[i] = (canon.isEmpty() ? dbPathKey(dir) : canon) + QLatin1Char('/');
        }
        if (!found) {
            for (const QString& dir : f.dirs)
                if (file.startsWith(dir, Qt::CaseInsensitive)) return true;
            return false;
        }
        known = f;
    }
    for (const QString& dir : known.dirs)
        if (file.startsWith(dir, Qt::CaseInsensitive)) return true;
    return false;
}

void dbApplySyncLevel(sqlite3* db, const QString& path) {
    // Working copies: what the user keeps is made durable by the archive
    // save, which syncs, so an open or save of a week need not wait on
    // hundreds of disk flushes; a crash of the program still loses nothing the
    // system has been handed. Master tables have no other copy: a power cut
    // must not tear a commit.
    const char* sql = dbIsWorkingCopy(path) ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL";
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

QString dbPathKey(const QString& path) {
    const QFileInfo fi(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // Nothing at the path (a table about to be written): no link can be
    // resolved, and the walk through every folder of it would find that out
    // only at its end.
    struct stat st {};
    if (::lstat(QFile::encodeName(fi.absoluteFilePath()).constData(), &st) != 0)
        return QDir::cleanPath(fi.absoluteFilePath());
    const QString canon = fi.canonicalFilePath();
    return canon.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canon;
}

// ---------------------------------------------------------------------------

namespace {
quint64 g_connections = 0;
}

DbConnection::DbConnection(const QString& path, sqlite3* db) : path_(path), db_(db), serial_(++g_connections) {}

DbConnection::~DbConnection() {
    if (txDepth_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* st : std::as_const(stmts_)) sqlite3_finalize(st);
    sqlite3_close_v2(db_);
}

sqlite3_stmt* DbConnection::statement(const QByteArray& sql) {
    auto it = stmts_.constFind(sql);
    if (it != stmts_.constEnd()) return it.value();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK)
        fail(QStringLiteral("Cannot prepare a statement"));
    stmts_.insert(sql, st);
    return st;
}

void DbConnection::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString();
        sqlite3_free(err);
        throw DbError(QStringLiteral("%1: %2").arg(path_, msg));
    }
}

void DbConnection::fail(const QString& what) const {
    throw DbError(QStringLiteral("%1 (%2): %3").arg(what, path_, sqliteMessage(db_)));
}

void DbConnection::begin() {
    if (txDepth_ == 0) {
        if (gWriteFailure.load()) {
            ++gRefusedWrites;
            throw DbError(QStringLiteral("%1: database or disk is full (write failure seam)").arg(path_));
        }
        exec("BEGIN IMMEDIATE");
        txFailed_ = false;
    }
    ++txDepth_;
}

void DbConnection::commit() {
    if (txDepth_ <= 0) return;
    if (--txDepth_ > 0) return;
    if (txFailed_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        notifyChanged(nullptr);
        throw DbError(QStringLiteral("%1: an inner write failed, all writes were undone").arg(path_));
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString msg = sqliteMessage(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        notifyChanged(nullptr);
        throw DbError(QStringLiteral("%1: commit failed: %2").arg(path_, msg));
    }
}

void DbConnection::rollback() {
    if (txDepth_ <= 0) return;
    if (--txDepth_ > 0) {
        txFailed_ = true;
        return;
    }
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    notifyChanged(nullptr);
}

void DbConnection::attach(DbTable* t) {
    if (std::find(tables_.begin(), tables_.end(), t) == tables_.end()) tables_.push_back(t);
}

void DbConnection::detach(DbTable* t) { tables_.erase(std::remove(tables_.begin(), tables_.end(), t), tables_.end()); }

void DbConnection::notifyChanged(DbTable* writer, DbRowChange kind, qint64 id) {
    ++changes_;
    if (tables_.size() == 1 && tables_[0] == writer) return;
    // A copy: a handler may close a table and detach it.
    const std::vector<DbTable*> tables = tables_;
    for (DbTable* t : tables) {
        if (t == writer || std::find(tables_.begin(), tables_.end(), t) == tables_.end()) continue;
        if (kind == DbRowChange::Unknown)
            t->markStale();
        else
            t->rowWritten(kind, id);
    }
}

// ---------------------------------------------------------------------------

DbStmt::~DbStmt() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

void DbStmt::bindRaw(sqlite3_stmt* st, int i, const QVariant& v) {
    if (v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: sqlite3_bind_double(st, i, v.toDouble()); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool: sqlite3_bind_int64(st, i, v.toLongLong()); break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text64(st, i, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
}

void DbStmt::bindId(int i, qint64 id) { sqlite3_bind_int64(st_, i, id); }

void dbSetWriteFailure(bool on) { gWriteFailure.store(on); }
bool dbWriteFailure() { return gWriteFailure.load(); }
int dbRefusedWrites() { return gRefusedWrites.load(); }

bool DbStmt::step() {
    if (gWriteFailure.load() && !sqlite3_stmt_readonly(st_)) {
        ++gRefusedWrites;
        throw DbError(QStringLiteral("%1: database or disk is full (write failure seam)").arg(conn_.path()));
    }
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    conn_.fail(QStringLiteral("Table access failed"));
}

// ---------------------------------------------------------------------------

namespace {

// Reads and checks the layout of an open table file.
DbFieldList readLayout(sqlite3* db, const QString& path) {
    auto bad = [&](const QString& why) { return DbError(QStringLiteral("%1: not a table file (%2)").arg(path, why)); };
    DbFieldList fields;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT no, name, type, size FROM sotra_fields ORDER BY no", -1, &st, nullptr) !=
        SQLITE_OK)
        throw bad(sqliteMessage(db));
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        DbFieldDef f;
        const int no = sqlite3_column_int(st, 0);
        f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        const sqlite3_int64 size = sqlite3_column_int64(st, 3);
        if (no != fields.size() || fields.size() >= 4096 || f.name.isEmpty() || f.name.size() > 128 ||
            !dbTypeFromName(type, f.type) || size < 0 || size > 8192) {
            sqlite3_finalize(st);
            throw bad(QStringLiteral("field list"));
        }
        f.size = f.type == DbFieldType::String ? int(size) : 0;
        fields.append(f);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw bad(sqliteMessage(db));
    checkLayout(fields);
    // The rows table must be exactly what the field list says.
    if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_schema WHERE type='table' AND name='sotra_rows'", -1, &st,
                           nullptr) != SQLITE_OK)
        throw bad(sqliteMessage(db));
    QByteArray sql;
    if (sqlite3_step(st) == SQLITE_ROW) sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (sql != dbRowsTableSql(fields)) throw bad(QStringLiteral("rows table"));
    return fields;
}

sqlite3* openFile(const QString& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = sqliteMessage(db);
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("%1: cannot open (%2)").arg(path, msg));
    }
    sqlite3_extended_result_codes(db, 1);
    dbHardenConnection(db);
    return db;
}

// So many files of a day, a week's summary and the master tables stay open
// between uses; each holds its schema and statements, not its pages.
constexpr size_t kKeptConnections = 24;

// Which file is at `path` and when it last changed; empty when there is none.
QByteArray fileStamp(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const qint64 parts[] = {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size),
                            qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec),
                            qint64(st.st_ctim.tv_sec), qint64(st.st_ctim.tv_nsec)};
    return QByteArray(reinterpret_cast<const char*>(parts), sizeof parts);
}

// Changes when another connection (of this program or another) has
// committed to the file since the last asking; -1 when it cannot be read.
qint64 dataVersion(DbConnection& conn) {
    sqlite3_stmt* st = nullptr;
    try {
        st = conn.statement(QByteArrayLiteral("PRAGMA data_version"));
    } catch (const DbError&) {
        return -1;
    }
    const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_reset(st);
    return v;
}
}  // namespace

void DbSession::release(std::shared_ptr<DbConnection> conn) {
    // Another holder, an open transaction or a read-only file: it goes as before.
    if (!conn || conn.use_count() != 1 || conn->txDepth_ > 0 || !conn->tables_.empty() ||
        sqlite3_db_readonly(conn->db_, "main") != 0 || sqlite3_get_autocommit(conn->db_) == 0)
        return;
    // A statement still stepping would keep the file locked against writers.
    for (sqlite3_stmt* st = sqlite3_next_stmt(conn->db_, nullptr); st; st = sqlite3_next_stmt(conn->db_, st))
        if (sqlite3_stmt_busy(st)) return;
    QByteArray stamp = fileStamp(conn->path_);
    const qint64 version = dataVersion(*conn);
    if (stamp.isEmpty() || version < 0) return;
    const auto it = open_.constFind(conn->path_);
    if (it != open_.constEnd() && it.value().lock() == conn) open_.erase(it);
    sqlite3_db_release_memory(conn->db_);
    kept_.push_back({std::move(conn), std::move(stamp), version});
    if (kept_.size() > kKeptConnections) kept_.erase(kept_.begin());
}

std::shared_ptr<DbConnection> DbSession::takeKept(const QString& key) {
    const auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.conn->path_ == key; });
    if (it == kept_.end()) return nullptr;
    Kept kept = std::move(*it);
    kept_.erase(it);
    // Replaced, removed or touched by anything since: opened afresh.
    if (fileStamp(key) != kept.stamp || dataVersion(*kept.conn) != kept.version) return nullptr;
    open_.insert(key, kept.conn);
    return std::move(kept.conn);
}

std::shared_ptr<DbConnection> DbSession::acquire(const QString& path) {
    const QString key = dbPathKey(path);
    if (auto live = open_.value(key).lock()) return live;
    if (auto kept = takeKept(key)) return kept;
    if (!QFileInfo(key).isFile()) throw DbError(QStringLiteral("%1: table file not found").arg(path));

    sqlite3* db = nullptr;
    bool readOnly = false;
    try {
        db = openFile(key, SQLITE_OPEN_READWRITE);
    } catch (const DbError&) {
        db = openFile(key, SQLITE_OPEN_READONLY);
        readOnly = true;
    }
    auto conn = std::make_shared<DbConnection>(key, db);
    // Rollback journal always: archives copy the single file.
    if (!readOnly) sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    dbApplySyncLevel(db, key);
    conn->layout_ = readLayout(db, key);
    open_.insert(key, conn);
    // Forget expired entries now and then.
    if (open_.size() > 64) {
        for (auto it = open_.begin(); it != open_.end();) it = it.value().expired() ? open_.erase(it) : ++it;
    }
    return conn;
}

std::shared_ptr<DbConnection> DbSession::acquireToRead(const QString& path) {
    const QString key = dbPathKey(path);
    if (auto live = open_.value(key).lock()) return live;
    if (!QFileInfo(key).isFile()) throw DbError(QStringLiteral("%1: table file not found").arg(path));
    auto conn = std::make_shared<DbConnection>(key, openFile(key, SQLITE_OPEN_READONLY));
    conn->layout_ = readLayout(conn->db_, key);
    return conn;
}

bool DbSession::isOpen(const QString& path) const {
    // A file's key ends in its own name unless that name is a link: when no
    // open file has the name, the path (each link of which realpath would
    // read) need not be resolved. A staged week asks this of every file.
    const QFileInfo fi(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QString tail = QLatin1Char('/') + fi.fileName();
    bool named = false;
    for (auto it = open_.cbegin(); it != open_.cend() && !named; ++it)
        named = it.key().endsWith(tail) && !it.value().expired();
    if (!named && !fi.isSymLink()) return false;
    return !open_.value(dbPathKey(path)).expired();
}

namespace {

// Our header, the field list and the empty rows table, written inside one
// transaction that is left open. On failure the file is closed and removed.
void beginNewLayout(sqlite3* db, const QString& path, const DbFieldList& fields) {
    auto fail = [&](const QString& why) {
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("%1: cannot create table (%2)").arg(path, why));
    };
    const QByteArray header = QByteArray("BEGIN; PRAGMA application_id=") + QByteArray::number(kApplicationId) +
                              "; PRAGMA user_version=" + QByteArray::number(kFormatVersion) + "; " +
                              dbFieldsTableSql() + "; " + dbRowsTableSql(fields) + ";";
    if (sqlite3_exec(db, header.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sqliteMessage(db));
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO sotra_fields(no, name, type, size) VALUES(?,?,?,?)", -1, &st, nullptr) !=
        SQLITE_OK)
        fail(sqliteMessage(db));
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray name = fields[i].name.toUtf8();
        const QByteArray type = dbTypeName(fields[i].type).toUtf8();
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, type.constData(), int(type.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 4, fields[i].type == DbFieldType::String ? fields[i].size : 0);
        if (sqlite3_step(st) != SQLITE_DONE) {
            sqlite3_finalize(st);
            fail(sqliteMessage(db));
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// The bytes of an empty table file of `fields`, built once per layout in
// memory: a new file is these bytes written at once, not some fifty
// statements compiled and run against the disk (a week's open makes fourteen).
// A layout is checked (checkLayout) when its image is made.
QByteArray emptyTableImage(const DbFieldList& fields) {
    static QMutex mutex;  // the import makes files on several threads
    // By the whole field list (names, types and sizes: types that share a
    // column type still differ in it); a program knows a handful of layouts.
    static std::vector<std::pair<DbFieldList, QByteArray>> images;
    const QMutexLocker lock(&mutex);
    for (const auto& [layout, image] : images)
        if (layout == fields) return image;
    checkLayout(fields);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("cannot create table (no memory)"));
    }
    beginNewLayout(db, QStringLiteral(":memory:"), fields);
    sqlite3_int64 size = 0;
    unsigned char* bytes = nullptr;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        bytes = sqlite3_serialize(db, "main", &size, 0);
    sqlite3_close_v2(db);
    if (!bytes) throw DbError(QStringLiteral("cannot create table (no memory)"));
    QByteArray image(reinterpret_cast<const char*>(bytes), qsizetype(size));
    sqlite3_free(bytes);
    images.emplace_back(fields, image);
    return image;
}

// A new, empty table file at `path`, synced to the disk when `durable`;
// throws DbError when the write seam is on, the layout is bad, the file
// exists, its folder does not or the write fails (nothing is left then).
void writeNewFile(const QString& path, const DbFieldList& fields, bool durable) {
    if (gWriteFailure.load()) {
        ++gRefusedWrites;
        throw DbError(QStringLiteral("%1: database or disk is full (write failure seam)").arg(path));
    }
    checkLayout(fields);
    if (QFileInfo::exists(path)) throw DbError(QStringLiteral("%1: table already exists").arg(path));
    if (!QFileInfo(path).absoluteDir().exists())
        throw DbError(QStringLiteral("%1: folder does not exist").arg(path));
    const QByteArray image = emptyTableImage(fields);
    DurableOptions options;
    // 0644, as SQLite makes its files; in a private folder (day data) the
    // file stays private, and its journal takes the file's mode.
    options.mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    options.scratch = !durable;
    // Whole or not at all under its name, and never over a file made meanwhile.
    options.newOnly = true;
    const DurableWrite written = WriteFileDurably(path, image, options);
    if (!written) throw DbError(QStringLiteral("%1: cannot create table (%2)").arg(path, written.reason));
}

}  // namespace

void DbSession::createFile(const QString& path, const DbFieldList& fields) {
    // Master tables have no other copy: synced as their commits are.
    writeNewFile(path, fields, !dbIsWorkingCopy(path));
}

sqlite3* DbSession::createInMemory(const DbFieldList& fields, sqlite3* reuse) {
    if (gWriteFailure.load()) {
        ++gRefusedWrites;
        throw DbError(QStringLiteral("database or disk is full (write failure seam)"));
    }
    sqlite3* db = reuse;
    if (!db) {
        checkLayout(fields);
        // A plain in-memory database, not a deserialized one: sqlite3_serialize
        // reads its pages through the open transaction (see the header).
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);
            throw DbError(QStringLiteral("cannot create table (no memory)"));
        }
        sqlite3_extended_result_codes(db, 1);
        dbHardenConnection(db);
        // The empty image's pages copied in (a third of building the layout
        // again), read in place through a connection of their own.
        const QByteArray image = emptyTableImage(fields);
        sqlite3* from = nullptr;
        bool copied = sqlite3_open_v2(":memory:", &from, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX,
                                      nullptr) == SQLITE_OK &&
                      sqlite3_deserialize(from, "main",
                                          reinterpret_cast<unsigned char*>(const_cast<char*>(image.constData())),
                                          image.size(), image.size(), SQLITE_DESERIALIZE_READONLY) == SQLITE_OK;
        if (copied) {
            sqlite3_backup* backup = sqlite3_backup_init(db, "main", from, "main");
            copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
        }
        sqlite3_close_v2(from);
        if (!copied) {
            const QString why = sqliteMessage(db);
            sqlite3_close_v2(db);
            throw DbError(QStringLiteral("cannot create table (%1)").arg(why));
        }
    }
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString why = sqliteMessage(db);
        if (!reuse) sqlite3_close_v2(db);
        throw DbError(QStringLiteral("cannot create table (%1)").arg(why));
    }
    return db;
}

DbSession& dbSession() {
    static DbSession session;
    return session;
}
