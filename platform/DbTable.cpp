#include "platform/DbTable.h"

#include <sqlite3.h>

#include <QDir>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaMethod>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>
#include <QtEndian>
#include <QtDebug>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "platform/DurableFile.h"
#include "platform/TextCodec.h"

namespace {

constexpr int kReadAhead = 64;
constexpr int kCacheLimit = 16384;

// Shortest text of a float with 15 significant digits ("0.1", "1E-10").
QString floatText(double v) {
    if (v == 0) return QStringLiteral("0");
    QString s = QLocale::c().toString(v, 'g', 15);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0) return s;
    QString mant = s.left(e);
    QString exp = s.mid(e + 1);
    bool neg = exp.startsWith(QLatin1Char('-'));
    if (exp.startsWith(QLatin1Char('+')) || neg) exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) exp.remove(0, 1);
    return mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
}

QString textOf(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float: return floatText(v.toDouble());
        case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::QByteArray: return fromGbk(v.toByteArray());
        default: return v.toString();
    }
}

// Text of at most `size` GBK bytes. Converting is skipped when the text
// surely fits: ASCII takes 1 byte, the unified ideographs 2, anything else
// at most 4 per UTF-16 unit.
QString fitField(const QString& s, int size) {
    qsizetype most = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        most += u < 0x80 ? 1 : (u >= 0x4E00 && u <= 0x9FA5) ? 2 : 4;
    }
    return most <= size ? s : fitGbk(s, size);
}

// A value in the form the field stores; throws DbValueError for a value the
// type cannot take.
QVariant convertValue(const DbFieldDef& f, const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    const bool isText = v.typeId() == QMetaType::QString;
    auto bad = [&]() {
        return DbValueError(QStringLiteral("'%1' is not a valid value for field %2").arg(textOf(v), f.name));
    };
    switch (f.type) {
        case DbFieldType::String: {
            const QString s = fitField(textOf(v), f.size);
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        case DbFieldType::Memo: {
            const QString s = textOf(v);
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        case DbFieldType::Float: {
            double d;
            if (isText) {
                const QString s = v.toString().trimmed();
                if (s.isEmpty()) return {};
                bool ok = false;
                d = QLocale::c().toDouble(s, &ok);
                if (!ok) throw bad();
            } else {
                bool ok = false;
                d = v.toDouble(&ok);
                if (!ok) throw bad();
            }
            if (std::isnan(d)) return {};
            if (!std::isfinite(d)) throw bad();
            return QVariant(d);
        }
        case DbFieldType::Integer: {
            if (isText) {
                const QString s = v.toString().trimmed();
                if (s.isEmpty()) return {};
                bool ok = false;
                const qint64 i = s.toLongLong(&ok);
                if (!ok) throw bad();
                return QVariant(i);
            }
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                const double d = std::nearbyint(v.toDouble());  // halves to even
                if (!std::isfinite(d) || std::fabs(d) > 9.0e18) throw bad();
                return QVariant(qint64(d));
            }
            bool ok = false;
            const qint64 i = v.toLongLong(&ok);
            if (!ok) throw bad();
            return QVariant(i);
        }
        case DbFieldType::Boolean: {
            if (isText) {
                const QString s = v.toString().trimmed();
                if (s.isEmpty()) return {};
                if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1") ||
                    s.compare(QStringLiteral("t"), Qt::CaseInsensitive) == 0)
                    return QVariant(true);
                if (s.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0") ||
                    s.compare(QStringLiteral("f"), Qt::CaseInsensitive) == 0)
                    return QVariant(false);
                throw bad();
            }
            return QVariant(v.toBool());
        }
        case DbFieldType::Graphic: {
            const QByteArray b = v.toByteArray();
            return b.isEmpty() ? QVariant() : QVariant(b);
        }
    }
    return {};
}

// The value of result column `col` as the field type holds it.
QVariant readColumn(sqlite3_stmt* st, int col, DbFieldType type) {
    if (sqlite3_column_type(st, col) == SQLITE_NULL) return {};
    switch (type) {
        case DbFieldType::String:
        case DbFieldType::Memo: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            const int n = sqlite3_column_bytes(st, col);
            return QVariant(QString::fromUtf8(p, n));
        }
        case DbFieldType::Float: return QVariant(sqlite3_column_double(st, col));
        case DbFieldType::Integer: return QVariant(qint64(sqlite3_column_int64(st, col)));
        case DbFieldType::Boolean: return QVariant(sqlite3_column_int64(st, col) != 0);
        case DbFieldType::Graphic: {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st, col));
            const int n = sqlite3_column_bytes(st, col);
            return QVariant(QByteArray(p, n));
        }
    }
    return {};
}

QByteArray col(int c) { return "c" + QByteArray::number(c); }

// Folder as a path with '/' and a trailing '/', below the program folder when relative.
QString absoluteFolder(const QString& folder) {
    QString f = QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(f)) f = dbProgramFolder() + f;
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f;
}

// The existing file in `folder` named `name` without regard to letter case
// (the exact name first); else folder + name.
QString resolveFile(const QString& folder, const QString& name) {
    const QString exact = folder + name;
    if (QFileInfo::exists(exact)) return exact;
    QDir dir(folder);
    if (dir.exists()) {
        const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& e : entries)
            if (e.compare(name, Qt::CaseInsensitive) == 0) return folder + e;
    }
    return exact;
}

// The field object of `name` out of `fields`, so handlers set on it stay;
// a new one when there is none. Fields mostly keep their places between
// opens, so place `expected` is tried before a search.
std::unique_ptr<DbField> takeField(std::vector<std::unique_ptr<DbField>>& fields, const QString& name,
                                   int expected = -1) {
    const auto sameName = [&](const std::unique_ptr<DbField>& old) {
        return old && old->name().compare(name, Qt::CaseInsensitive) == 0;
    };
    std::unique_ptr<DbField> f;
    if (expected >= 0 && size_t(expected) < fields.size() && sameName(fields[size_t(expected)]))
        f = std::move(fields[size_t(expected)]);
    for (auto& old : fields)
        if (!f && sameName(old)) f = std::move(old);
    if (!f) f = std::make_unique<DbField>();
    return f;
}

}  // namespace

QString dbValueText(const QVariant& v) { return v.isNull() ? QString() : textOf(v); }

// ---------------------------------------------------------------------------
// DbField

QVariant DbField::value() const {
    if (!table_->Active()) return {};
    table_->sync();
    const DbTable& t = *table_;
    if (t.state_ == DbState::Edit || t.state_ == DbState::Insert) return t.buf_[size_t(index_)];
    return t.cur_ ? (*t.cur_)[size_t(index_)] : QVariant();
}

QString DbField::asString() const { return textOf(value()); }

double DbField::asFloat() const {
    const QVariant v = value();
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) return QLocale::c().toDouble(v.toString().trimmed());
    return v.toDouble();
}

qint64 DbField::asInteger() const {
    const QVariant v = value();
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return qint64(std::nearbyint(v.toDouble()));
    if (v.typeId() == QMetaType::QString) return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

bool DbField::asBoolean() const {
    const QVariant v = value();
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
    }
    return v.toBool();
}

QByteArray DbField::asBytes() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return v.isNull() ? QByteArray() : toGbk(textOf(v));
}

std::optional<double> DbField::optFloat() const {
    const QVariant v = value();
    if (v.isNull()) return std::nullopt;
    return asFloat();
}

void DbField::setValue(const QVariant& v) { table_->setFieldValue(*this, v); }

// ---------------------------------------------------------------------------
// DbTable: set-up

DbTable::DbTable(QObject* parent, DbSession* session)
    : QObject(parent), session_(session ? session : &dbSession()) {}

DbTable::DbTable(const QString& name, QObject* parent, DbSession* session) : DbTable(parent, session) {
    setObjectName(name);
}

DbTable::~DbTable() {
    if (conn_) conn_->detach(this);
}

void DbTable::setFolder(const QString& folder) {
    Close();
    folder_ = folder;
}

void DbTable::setTableName(const QString& fileName) {
    Close();
    tableName_ = fileName;
}

QString DbTable::filePath() const { return resolveFile(absoluteFolder(folder_), tableName_); }

bool DbTable::Exists() const { return !tableName_.isEmpty() && QFileInfo(filePath()).isFile(); }

void DbTable::setFieldDefs(const DbFieldList& defs) { fieldDefs_ = defs; }

void DbTable::setPersistentFields(const QStringList& names) {
    Close();
    persistent_ = names;
    // Field objects exist from now on, so handlers can be set before Open.
    std::vector<std::unique_ptr<DbField>> next;
    for (int i = 0; i < names.size(); ++i) {
        std::unique_ptr<DbField> f = takeField(fields_, names[i], i);
        f->table_ = this;
        f->index_ = i;
        const int d = dbFieldIndex(fieldDefs_, names[i]);
        f->def_ = d >= 0 ? fieldDefs_[d] : DbFieldDef{names[i], DbFieldType::String, 0};
        next.push_back(std::move(f));
    }
    fields_ = std::move(next);
}

void DbTable::setLayout(const DbFieldList& defs, int exposed) {
    setFieldDefs(defs);
    QStringList names;
    const int n = exposed < 0 ? int(defs.size()) : std::min<int>(exposed, int(defs.size()));
    for (int i = 0; i < n; ++i) names << defs[i].name;
    setPersistentFields(names);
}

const DbFieldList& DbTable::fileLayout() const {
    requireActive();
    return conn_->layout();
}

// ---------------------------------------------------------------------------
// Files

void DbTable::CreateTable() {
    if (Active()) throw DbError(QStringLiteral("%1: cannot create an open table").arg(tableName_));
    if (tableName_.isEmpty()) throw DbError(QStringLiteral("No table name"));
    const QString path = filePath();
    if (QFileInfo::exists(path)) throw DbError(QStringLiteral("%1: table already exists").arg(path));
    DbSession::createFile(path, fieldDefs_);
}

void DbTable::DeleteTable() {
    if (Active()) throw DbError(QStringLiteral("%1: cannot delete an open table").arg(tableName_));
    const QString path = filePath();
    if (!QFileInfo(path).isFile()) throw DbError(QStringLiteral("%1: table file not found").arg(path));
    if (session_->isOpen(path)) throw DbError(QStringLiteral("%1: table is in use").arg(path));
    if (!QFile::remove(path)) throw DbError(QStringLiteral("%1: cannot delete").arg(path));
    QFile::remove(path + QStringLiteral("-journal"));
}

void DbTable::EmptyTable() {
    if (Active()) {
        if (state_ != DbState::Browse) Cancel();
        DbStmt st(*conn_, "DELETE FROM sotra_rows");
        st.step();
        conn_->notifyChanged(this);
        emitReset([this] {
            view_.clear();
            cache_.clear();
            resetCursorState();
        });
        return;
    }
    auto conn = session_->acquire(filePath());
    {
        DbStmt st(*conn, "DELETE FROM sotra_rows");
        st.step();
    }
    conn->notifyChanged(nullptr);
}

// ---------------------------------------------------------------------------
// Open and close

void DbTable::Open() {
    if (Active()) return;
    if (tableName_.isEmpty()) throw DbError(QStringLiteral("No table name"));
    auto conn = session_->acquire(filePath());
    const DbFieldList& layout = conn->layout();

    // Bind the exposed fields to file columns, keeping the field objects
    // (and their handlers) of an earlier open.
    QStringList names = persistent_;
    if (names.isEmpty())
        for (const DbFieldDef& d : layout) names << d.name;
    std::vector<std::unique_ptr<DbField>> next;
    // Names are unique in a layout, and the fields mostly come in the file's
    // order and in the order of the last open: the expected place is tried
    // before a search (a summary opens fourteen files of some forty fields).
    const auto sameName = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    int c = -1;
    for (int i = 0; i < names.size(); ++i) {
        c = c + 1 < layout.size() && sameName(layout[c + 1].name, names[i]) ? c + 1 : dbFieldIndex(layout, names[i]);
        if (c < 0) throw DbError(QStringLiteral("%1: field '%2' not found").arg(tableName_, names[i]));
        std::unique_ptr<DbField> f = takeField(fields_, names[i], i);
        f->table_ = this;
        f->index_ = i;
        f->column_ = c;
        f->def_ = layout[c];
        next.push_back(std::move(f));
    }
    fields_ = std::move(next);

    conn_ = conn;
    selectRangeSql_ = "SELECT id, " + selectList() + " FROM sotra_rows WHERE id>=? AND id<=? ORDER BY id";
    // The write statements wait for the first post: most opens only read
    // (a summary, a report, a look at a day), and compiling a statement of
    // some forty columns costs more than reading a day's rows.
    insertSt_ = updateSt_ = nullptr;
    try {
        rangeSt_ = conn_->statement(selectRangeSql_);
        compileFilter();
    } catch (...) {
        conn_.reset();
        throw;
    }
    conn_->attach(this);
    emitReset([this] {
        state_ = DbState::Browse;
        stale_ = false;
        cache_.clear();
        rebuildView(0);
        resetCursorState();
        // The first row alone: many opens only look a row up or read one
        // column, and a walk or a grid reads its own block when it moves.
        loadCurrent(true);
    });
    scrolled();
}

void DbTable::Close() {
    if (!Active()) return;
    emitReset([this] {
        state_ = DbState::Inactive;
        insertRow_ = -1;
        modified_ = false;
        view_.clear();
        view_.shrink_to_fit();
        cache_.clear();
        pos_ = -1;
        bof_ = eof_ = true;
        buf_.clear();
        cur_.reset();
        conn_->detach(this);
        session_->release(std::move(conn_));
        conn_.reset();
    });
}

void DbTable::requireActive() const {
    if (!Active()) throw DbError(QStringLiteral("%1: table is not open").arg(tableName_));
}

sqlite3_stmt* DbTable::writeStatement(bool insert) {
    sqlite3_stmt*& st = insert ? insertSt_ : updateSt_;
    if (st) return st;
    QByteArray sql;
    if (insert) {
        sql = "INSERT INTO sotra_rows(" + selectList() + ") VALUES(";
        for (size_t i = 0; i < fields_.size(); ++i) sql += i ? ",?" : "?";
        sql += ')';
    } else {
        sql = "UPDATE sotra_rows SET ";
        for (size_t i = 0; i < fields_.size(); ++i) sql += (i ? "," : "") + col(fields_[i]->column_) + "=?";
        sql += " WHERE id=?";
    }
    st = conn_->statement(sql);
    return st;
}

QByteArray DbTable::selectList() const {
    // Appended in place: a temporary per column cost more than the statement's text.
    QByteArray s;
    s.reserve(qsizetype(fields_.size()) * 5);
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i) s += ',';
        s += 'c';
        s += QByteArray::number(fields_[i]->column_);
    }
    return s;
}

void DbTable::emitReset(const std::function<void()>& change) {
    emit viewAboutToReset();
    change();
    emit viewReset();
}

void DbTable::resetCursorState() {
    pos_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
}

// ---------------------------------------------------------------------------
// Filter and view

namespace {

// The WHERE clause of `filter` over the columns of `layout`, with ? for the
// values in `binds`. `table` names the file in the error of an unknown field.
void compileFilterSql(const DbFilter& filter, const DbFieldList& layout, const QString& table, QByteArray& sql,
                      QVariantList& binds) {
    std::function<void(const DbFilter::Node&)> emitNode = [&](const DbFilter::Node& n) {
        switch (n.kind) {
            case DbFilter::Kind::All: sql += "1"; return;
            case DbFilter::Kind::And:
            case DbFilter::Kind::Or: {
                sql += '(';
                for (size_t i = 0; i < n.parts.size(); ++i) {
                    if (i) sql += n.kind == DbFilter::Kind::And ? " AND " : " OR ";
                    emitNode(*n.parts[i]);
                }
                sql += ')';
                return;
            }
            default: break;
        }
        const int c = dbFieldIndex(layout, n.field);
        if (c < 0) throw DbError(QStringLiteral("%1: field '%2' not found").arg(table, n.field));
        const QByteArray cn = col(c);
        if (n.kind == DbFilter::Kind::Contains) {
            const QString text = n.value.toString();
            if (text.isEmpty()) {
                sql += "1";
            } else {
                sql += "(instr(" + cn + ",?)>0)";
                binds << text;
            }
            return;
        }
        // A value that the field type cannot hold matches nothing (the
        // comparison of a number field with a text, say).
        QVariant v;
        bool valid = true;
        try {
            v = convertValue(layout[c], n.value);
        } catch (const DbError&) {
            valid = false;
        }
        const bool eq = n.kind == DbFilter::Kind::Equal;
        if (!valid) {
            sql += eq ? "0" : "1";
        } else if (v.isNull()) {
            sql += "(" + cn + (eq ? " IS NULL)" : " IS NOT NULL)");
        } else {
            sql += eq ? "(" + cn + "=?)" : "(" + cn + " IS NULL OR " + cn + "<>?)";
            binds << v;
        }
    };
    emitNode(*filter.root());
}

}  // namespace

void DbTable::compileFilter() {
    filterSql_.clear();
    filterBinds_.clear();
    if (filter_.isEmpty()) {
        memberSql_.clear();
        return;
    }
    QByteArray sql;
    QVariantList binds;
    compileFilterSql(filter_, conn_->layout(), tableName_, sql, binds);
    filterSql_ = sql;
    filterBinds_ = binds;
    memberSql_ = "SELECT 1 FROM sotra_rows WHERE id=? AND " + filterSql_;
}

std::vector<qint64> DbTable::readView() {
    std::vector<qint64> ids;
    QByteArray sql = "SELECT id FROM sotra_rows";
    if (!filterSql_.isEmpty()) sql += " WHERE " + filterSql_;
    sql += " ORDER BY id";
    DbStmt st(*conn_, sql);
    for (int i = 0; i < filterBinds_.size(); ++i) st.bind(i + 1, filterBinds_[i]);
    ids.reserve(view_.size());
    while (st.step()) ids.push_back(sqlite3_column_int64(st.get(), 0));
    return ids;
}

void DbTable::rebuildView(qint64 keepId) {
    view_ = readView();
    if (view_.empty()) {
        pos_ = -1;
        return;
    }
    const auto it = std::lower_bound(view_.begin(), view_.end(), keepId);
    pos_ = it == view_.end() ? int(view_.size()) - 1 : int(it - view_.begin());
}

QVariantList DbTable::columnValues(const QString& field) {
    requireActive();
    sync();
    const DbField& f = FieldByName(field);
    QByteArray sql = "SELECT " + col(f.column_) + " FROM sotra_rows";
    if (!filterSql_.isEmpty()) sql += " WHERE " + filterSql_;
    sql += " ORDER BY id";
    DbStmt st(*conn_, sql);
    for (int i = 0; i < filterBinds_.size(); ++i) st.bind(i + 1, filterBinds_[i]);
    QVariantList out;
    out.reserve(qsizetype(view_.size()));
    while (st.step()) out.append(readColumn(st.get(), 0, f.type()));
    return out;
}

void DbTable::sync() {
    if (!stale_ || !Active()) return;
    stale_ = false;
    cache_.clear();
    const qint64 keep = state_ == DbState::Browse ? (pos_ >= 0 ? view_[size_t(pos_)] : 0) : bufId_;
    rebuildView(keep);
    if (view_.empty()) bof_ = eof_ = true;
    if (state_ == DbState::Insert) insertRow_ = int(view_.size());
    if (state_ == DbState::Browse) loadCurrent();
}

void DbTable::markStale() {
    if (!Active() || stale_) return;
    emitReset([this] {
        stale_ = true;
        cache_.clear();
    });
}

void DbTable::rowWritten(DbRowChange kind, qint64 id) {
    // A stale view is re-read whole at the next access anyway.
    if (!Active() || stale_) return;
    if (kind == DbRowChange::Unknown) {
        markStale();
        return;
    }
    cache_.remove(id);
    try {
        const int idx = indexOfId(id);
        const bool member = kind != DbRowChange::Deleted && rowMatches(id);
        if (idx >= 0 && member) {
            if (state_ == DbState::Browse && idx == pos_) cur_ = rowById(id, idx);
            emit rowChanged(idx);
        } else if (idx >= 0) {
            // Our own edit of that row would post into nothing or out of the
            // view: let the full re-read (and Post) sort it out.
            if (state_ == DbState::Edit && idx == pos_) {
                markStale();
                return;
            }
            removeFromView(idx);
        } else if (member) {
            insertIntoView(id);
        }
    } catch (const DbError& e) {
        qWarning("%s", e.what());
        markStale();
    }
}

void DbTable::removeFromView(int idx) {
    emit rowAboutToBeRemoved(idx);
    view_.erase(view_.begin() + idx);
    if (state_ == DbState::Insert) insertRow_ = int(view_.size());
    emit rowRemoved(idx);
    if (pos_ > idx) {
        --pos_;
    } else if (pos_ == idx) {
        // As a re-read would: the cursor takes the next row, or the new last one.
        if (view_.empty()) {
            pos_ = -1;
            if (state_ == DbState::Browse) bof_ = eof_ = true;
        } else if (pos_ >= int(view_.size())) {
            pos_ = int(view_.size()) - 1;
        }
        if (state_ == DbState::Browse) loadCurrent();
    }
}

void DbTable::insertIntoView(qint64 id) {
    const auto it = std::lower_bound(view_.begin(), view_.end(), id);
    const int at = int(it - view_.begin());
    const bool wasEmpty = view_.empty();
    emit rowAboutToBeInserted(at);
    view_.insert(it, id);
    if (state_ == DbState::Insert) insertRow_ = int(view_.size());
    emit rowInserted(at);
    if (wasEmpty) {
        pos_ = 0;
        if (state_ == DbState::Browse) {
            bof_ = true;
            eof_ = false;
            loadCurrent();
        }
    } else if (pos_ >= at) {
        ++pos_;
    }
}

void DbTable::Refresh() {
    requireActive();
    checkBrowseMode();
    emitReset([this] {
        stale_ = true;
        sync();
    });
}

void DbTable::setFilter(const DbFilter& f) {
    if (!Active()) {
        filter_ = f;
        return;
    }
    checkBrowseMode();
    const DbFilter old = filter_;
    const QByteArray oldSql = filterSql_;
    const QVariantList oldBinds = filterBinds_;
    filter_ = f;
    try {
        compileFilter();
    } catch (...) {
        filter_ = old;
        compileFilter();
        throw;
    }
    // The same rows (the same condition on a view kept up to date, or a new
    // condition that happens to select them): the grids keep their rows and
    // only the cursor goes to the first one.
    bool same = !stale_ && filterSql_ == oldSql && filterBinds_ == oldBinds;
    std::vector<qint64> next;
    if (!same) {
        next = readView();
        same = !stale_ && next == view_;
    }
    if (same) {
        resetCursorState();
        loadCurrent();
    } else {
        // Only the selection changes unless the view was stale.
        refiltering_ = !stale_;
        const auto done = qScopeGuard([this] { refiltering_ = false; });
        emitReset([this, &next] {
            if (stale_) cache_.clear();
            stale_ = false;
            view_ = std::move(next);
            resetCursorState();
            loadCurrent();
        });
    }
    scrolled();
}

bool DbTable::rowMatches(qint64 id) {
    if (filterSql_.isEmpty()) return true;
    DbStmt st(*conn_, memberSql_);
    st.bindId(1, id);
    for (int i = 0; i < filterBinds_.size(); ++i) st.bind(i + 2, filterBinds_[i]);
    return st.step();
}

int DbTable::indexOfId(qint64 id) const {
    const auto it = std::lower_bound(view_.begin(), view_.end(), id);
    return it != view_.end() && *it == id ? int(it - view_.begin()) : -1;
}

// ---------------------------------------------------------------------------
// Rows

DbTable::RowPtr DbTable::rowById(qint64 id, int viewIndex) {
    auto it = cache_.constFind(id);
    if (it != cache_.constEnd()) return it.value();
    if (cache_.size() > kCacheLimit) cache_.clear();
    // Read ahead along the view: a walk or a grid asks for the next rows soon.
    readAhead(viewIndex, [this](qint64 rowId, RowPtr r) { cache_.insert(rowId, std::move(r)); });
    it = cache_.constFind(id);
    if (it == cache_.constEnd()) {
        // Gone behind our back; show it empty until the view is re-read.
        cache_.insert(id, std::make_shared<Row>(fields_.size()));
        it = cache_.constFind(id);
    }
    return it.value();
}

void DbTable::readAhead(int first, const std::function<void(qint64, RowPtr)>& take) {
    const size_t last = std::min(view_.size() - 1, size_t(first) + kReadAhead - 1);
    readRows(view_[size_t(first)], view_[last], take);
}

void DbTable::readRows(qint64 from, qint64 to, const std::function<void(qint64, RowPtr)>& take) {
    DbStmt st(*conn_, rangeSt_);
    st.bindId(1, from);
    st.bindId(2, to);
    const int n = int(fields_.size());
    while (st.step()) {
        auto r = std::make_shared<Row>(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) (*r)[size_t(i)] = readColumn(st.get(), i + 1, fields_[size_t(i)]->type());
        take(sqlite3_column_int64(st.get(), 0), std::move(r));
    }
}

void DbTable::forEachRow(const std::function<void(const std::vector<QVariant>&)>& f) {
    if (!Active()) return;
    sync();
    QHash<qint64, RowPtr> block;  // rows read for this pass alone
    const Row gone(fields_.size());  // as rowById shows a row gone behind our back
    for (int row = 0; row < int(view_.size()); ++row) {
        if ((state_ == DbState::Edit && row == pos_) || (state_ == DbState::Insert && row == insertRow_)) {
            f(buf_);
            continue;
        }
        const qint64 id = view_[size_t(row)];
        RowPtr r = cache_.value(id);
        if (!r) {
            if (!block.contains(id)) {
                block.clear();
                readAhead(row, [&block](qint64 rowId, RowPtr read) { block.insert(rowId, std::move(read)); });
            }
            r = block.value(id);
        }
        f(r ? *r : gone);
    }
}

DbTable::RowPtr DbTable::readRow(qint64 id) {
    const auto it = cache_.constFind(id);
    if (it != cache_.constEnd()) return it.value();
    RowPtr r;
    readRows(id, id, [&r](qint64, RowPtr read) { r = std::move(read); });
    // Gone behind our back: empty until the view is re-read, as rowById shows it.
    return r ? r : std::make_shared<Row>(fields_.size());
}

const DbTable::Row& DbTable::rowAt(qint64 id, int viewIndex) {
    // No copy of the row's pointer: the sums read every value of a day this way.
    const auto it = cache_.constFind(id);
    if (it != cache_.constEnd()) return *it.value();
    return *rowById(id, viewIndex);  // the cache keeps it
}

void DbTable::loadCurrent(bool alone) {
    modified_ = false;
    if (pos_ < 0 || view_.empty()) {
        cur_.reset();
        bufId_ = 0;
        return;
    }
    bufId_ = view_[size_t(pos_)];
    cur_ = alone ? readRow(bufId_) : rowById(bufId_, pos_);
}

QVariant DbTable::valueAt(int row, int field) {
    if (!Active() || field < 0 || field >= FieldCount() || row < 0) return {};
    sync();
    if ((state_ == DbState::Edit && row == pos_) || (state_ == DbState::Insert && row == insertRow_))
        return buf_[size_t(field)];
    if (row >= int(view_.size())) return {};
    return rowAt(view_[size_t(row)], row)[size_t(field)];
}

const std::vector<QVariant>& DbTable::rowValues(int row) {
    static const Row none;
    if (!Active() || row < 0) return none;
    sync();
    if ((state_ == DbState::Edit && row == pos_) || (state_ == DbState::Insert && row == insertRow_)) return buf_;
    if (row >= int(view_.size())) return none;
    return rowAt(view_[size_t(row)], row);
}

int DbTable::displayRowCount() {
    if (!Active()) return 0;
    sync();
    return int(view_.size()) + (state_ == DbState::Insert ? 1 : 0);
}

const std::vector<qint64>& DbTable::viewIds() {
    if (Active()) sync();
    return view_;
}

QVariant DbTable::valueById(qint64 id, int field) {
    if (!Active() || field < 0 || field >= FieldCount()) return {};
    sync();
    if (state_ == DbState::Edit && id == bufId_) return buf_[size_t(field)];
    auto it = cache_.constFind(id);
    if (it == cache_.constEnd()) {
        const int idx = indexOfId(id);
        if (idx >= 0) return rowAt(id, idx)[size_t(field)];
        // Not in the view: read that row alone.
        if (cache_.size() > kCacheLimit) cache_.clear();
        DbStmt st(*conn_, rangeSt_);
        st.bindId(1, id);
        st.bindId(2, id);
        if (!st.step()) return {};
        return readColumn(st.get(), field + 1, fields_[size_t(field)]->type());
    }
    return (*it.value())[size_t(field)];
}

QVariant DbTable::insertValue(int field) const {
    if (state_ != DbState::Insert || field < 0 || field >= int(buf_.size())) return {};
    return buf_[size_t(field)];
}

int DbTable::currentRow() const {
    if (state_ == DbState::Insert) return insertRow_;
    return pos_;
}

// ---------------------------------------------------------------------------
// Cursor

// Marks the table as changing the rows of its view for a scope.
class RowChangeMark {
public:
    explicit RowChangeMark(DbTable& t) : t_(t) { ++t_.changingRows_; }
    ~RowChangeMark() { --t_.changingRows_; }
    RowChangeMark(const RowChangeMark&) = delete;
    RowChangeMark& operator=(const RowChangeMark&) = delete;

private:
    DbTable& t_;
};

void DbTable::checkBrowseMode() {
    if (state_ == DbState::Edit || state_ == DbState::Insert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

// Where every move and every new row starts: an inactive table throws, a
// table whose rows are being changed stays (false), a pending edit is
// posted or dropped and the view is brought up to date.
bool DbTable::settleForMove() {
    requireActive();
    if (ChangingRows()) return false;
    checkBrowseMode();
    sync();
    return true;
}

void DbTable::scrolled() {
    if (AfterScroll) AfterScroll(*this);
}

void DbTable::moveTo(int index, bool fireScroll, bool jump) {
    pos_ = index;
    loadCurrent(jump);
    if (fireScroll) scrolled();
}

void DbTable::First() {
    if (!settleForMove()) return;
    bof_ = true;
    eof_ = view_.empty();
    moveTo(view_.empty() ? -1 : 0, true);
}

void DbTable::Last() {
    if (!settleForMove()) return;
    eof_ = true;
    bof_ = view_.empty();
    moveTo(int(view_.size()) - 1, true);
}

void DbTable::Next() {
    if (!settleForMove()) return;
    if (eof_) return;
    if (pos_ + 1 < int(view_.size())) {
        bof_ = false;
        moveTo(pos_ + 1, true);
    } else {
        eof_ = true;
        scrolled();
    }
}

void DbTable::Prior() {
    if (!settleForMove()) return;
    if (bof_) return;
    if (pos_ > 0) {
        eof_ = false;
        moveTo(pos_ - 1, true);
    } else {
        bof_ = true;
        scrolled();
    }
}

int DbTable::RecNo() const {
    if (!Active()) return 0;
    const_cast<DbTable*>(this)->sync();
    if (state_ == DbState::Insert) return int(view_.size()) + 1;
    return pos_ + 1;
}

void DbTable::setRecNo(int recNo) {
    if (!settleForMove()) return;
    if (recNo < 1 || recNo > int(view_.size())) return;
    bof_ = eof_ = false;
    // A step to a neighbour is a walk and reads ahead; anything else is a jump.
    moveTo(recNo - 1, true, std::abs(recNo - 1 - pos_) > 1);
}

int DbTable::RecordCount() const {
    if (!Active()) return 0;
    const_cast<DbTable*>(this)->sync();
    return int(view_.size());
}

bool DbTable::Locate(const QString& field, const QVariant& value) { return Locate(DbFilter::Equal(field, value)); }

bool DbTable::Locate(const DbFilter& where) {
    if (!settleForMove()) return false;
    // Compile `where` with the view's own condition in front.
    const DbFilter saved = filter_;
    const QByteArray savedSql = filterSql_, savedMember = memberSql_;
    const QVariantList savedBinds = filterBinds_;
    filter_ = saved && where;
    QByteArray sql;
    QVariantList binds;
    try {
        compileFilter();
        sql = filterSql_;
        binds = filterBinds_;
    } catch (...) {
        filter_ = saved;
        filterSql_ = savedSql;
        memberSql_ = savedMember;
        filterBinds_ = savedBinds;
        throw;
    }
    filter_ = saved;
    filterSql_ = savedSql;
    memberSql_ = savedMember;
    filterBinds_ = savedBinds;

    QByteArray q = "SELECT id FROM sotra_rows";
    if (!sql.isEmpty()) q += " WHERE " + sql;
    q += " ORDER BY id LIMIT 1";
    qint64 id = 0;
    {
        DbStmt st(*conn_, q);
        for (int i = 0; i < binds.size(); ++i) st.bind(i + 1, binds[i]);
        if (!st.step()) return false;
        id = sqlite3_column_int64(st.get(), 0);
    }
    const int idx = indexOfId(id);
    if (idx < 0) return false;
    bof_ = eof_ = false;
    moveTo(idx, true, true);
    return true;
}

// ---------------------------------------------------------------------------
// Editing

DbField& DbTable::Fields(int i) {
    if (i < 0 || i >= FieldCount())
        throw DbError(QStringLiteral("%1: field number %2 out of range").arg(tableName_).arg(i));
    return *fields_[size_t(i)];
}

DbField* DbTable::FindField(const QString& name) {
    // Callers spell names as declared: the exact match is the quick one. No
    // two fields differ only by case (the file could not hold them).
    for (auto& f : fields_)
        if (f->name() == name) return f.get();
    for (auto& f : fields_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

QString fieldText(DbTable& t, const QString& field) {
    DbField* f = t.FindField(field);
    return f ? f->asString() : QString();
}

DbField& DbTable::FieldByName(const QString& name) {
    DbField* f = FindField(name);
    if (!f) throw DbError(QStringLiteral("%1: field '%2' not found").arg(tableName_, name));
    return *f;
}

QStringList DbTable::FieldNames() const {
    QStringList out;
    for (const auto& f : fields_) out << f->name();
    return out;
}

void DbTable::setFieldValue(DbField& f, const QVariant& v) {
    if (state_ != DbState::Edit && state_ != DbState::Insert)
        throw DbError(QStringLiteral("%1: not in edit or insert state").arg(tableName_));
    buf_[size_t(f.index_)] = convertValue(f.def_, v);
    modified_ = true;
    static const QMetaMethod changedSignal = QMetaMethod::fromSignal(&DbTable::rowChanged);
    if (fieldsAtOnce_ > 0)
        fieldsTouched_ = true;
    else if (isSignalConnected(changedSignal))
        emit rowChanged(currentRow());
    if (f.OnChange) f.OnChange(f);
}

DbFieldChangesAtOnce::DbFieldChangesAtOnce(DbTable& table) : table_(table) {
    ++table_.fieldsAtOnce_;
}

DbFieldChangesAtOnce::~DbFieldChangesAtOnce() {
    if (--table_.fieldsAtOnce_ > 0 || !table_.fieldsTouched_) return;
    table_.fieldsTouched_ = false;
    const int row = table_.currentRow();
    try {
        if (row >= 0) emit table_.rowChanged(row);
    } catch (...) {
        // A watcher's failure must not leave a destructor.
    }
}

void DbTable::Append() {
    if (!settleForMove()) return;
    RowChangeMark mark(*this);
    const int row = int(view_.size());
    emit rowAboutToBeInserted(row);
    state_ = DbState::Insert;
    insertRow_ = row;
    buf_.assign(fields_.size(), QVariant());
    bufId_ = 0;
    modified_ = false;
    bof_ = eof_ = false;
    emit rowInserted(row);
}

void DbTable::Edit() {
    requireActive();
    if (ChangingRows() || state_ == DbState::Edit || state_ == DbState::Insert) return;
    sync();
    if (view_.empty()) {
        Append();
        return;
    }
    buf_ = cur_ ? *cur_ : Row(fields_.size());
    state_ = DbState::Edit;
    modified_ = false;
}

void DbTable::Post() {
    requireActive();
    if (ChangingRows() || (state_ != DbState::Edit && state_ != DbState::Insert)) return;
    if (BeforePost) BeforePost(*this);
    sync();
    // Compiled before anything changes: a failure leaves the row being edited.
    sqlite3_stmt* write = writeStatement(state_ == DbState::Insert);
    // A grid told of the new row moves its current row before the post is
    // done; its handler must not post the same buffer again.
    std::optional<RowChangeMark> mark(std::in_place, *this);
    const int n = FieldCount();
    if (state_ == DbState::Insert) {
        qint64 id;
        {
            DbStmt st(*conn_, write);
            for (int i = 0; i < n; ++i) st.bind(i + 1, buf_[size_t(i)]);
            st.step();
            id = sqlite3_last_insert_rowid(conn_->handle());
        }
        conn_->notifyChanged(this, DbRowChange::Inserted, id);
        const int row = insertRow_;
        const bool keep = rowMatches(id);
        if (!keep) emit rowAboutToBeRemoved(row);
        auto stored = std::make_shared<const Row>(std::move(buf_));
        cache_.insert(id, stored);  // replaces a row of a freed id
        state_ = DbState::Browse;
        insertRow_ = -1;
        if (keep) {
            // The new id is above every other: the row ends the view.
            view_.push_back(id);
            pos_ = int(view_.size()) - 1;
            bufId_ = id;
            cur_ = stored;
            emit rowChanged(row);
        } else {
            emit rowRemoved(row);
            if (pos_ >= int(view_.size())) pos_ = int(view_.size()) - 1;
            loadCurrent();
        }
    } else {
        {
            DbStmt st(*conn_, write);
            for (int i = 0; i < n; ++i) st.bind(i + 1, buf_[size_t(i)]);
            st.bindId(n + 1, bufId_);
            st.step();
        }
        if (sqlite3_changes(conn_->handle()) == 0)
            throw DbError(QStringLiteral("%1: the row was deleted by another component").arg(tableName_));
        conn_->notifyChanged(this, DbRowChange::Updated, bufId_);
        cur_ = std::make_shared<const Row>(std::move(buf_));
        cache_.insert(bufId_, cur_);
        state_ = DbState::Browse;
        const int row = indexOfId(bufId_);
        const bool match = rowMatches(bufId_);
        if (row >= 0 && match) {
            emit rowChanged(row);
        } else if (row >= 0) {
            // The live filter: the row leaves the view, the cursor takes the next one.
            dropFromView(row);
        } else if (match) {
            // Another component had moved the row out of our view while we
            // edited it; our post brings it back.
            insertIntoView(bufId_);
            pos_ = indexOfId(bufId_);
        }
    }
    modified_ = false;
    mark.reset();
    if (AfterPost) AfterPost(*this);
}

void DbTable::Cancel() {
    if (ChangingRows()) return;
    if (state_ == DbState::Insert) {
        {
            // The insert row leaves the grid: its handler must not post it.
            RowChangeMark mark(*this);
            const int row = insertRow_;
            emit rowAboutToBeRemoved(row);
            state_ = DbState::Browse;
            insertRow_ = -1;
            emit rowRemoved(row);
            bof_ = view_.empty();
            eof_ = view_.empty();
            loadCurrent();
        }
        scrolled();
    } else if (state_ == DbState::Edit) {
        state_ = DbState::Browse;
        loadCurrent();
        if (pos_ >= 0) emit rowChanged(pos_);
    }
}

void DbTable::Delete() {
    requireActive();
    if (ChangingRows()) return;
    if (state_ == DbState::Insert) {
        Cancel();
        return;
    }
    state_ = DbState::Browse;
    sync();
    if (view_.empty() || pos_ < 0) throw DbError(QStringLiteral("%1: cannot delete in an empty table").arg(tableName_));
    const int row = pos_;
    const qint64 id = view_[size_t(row)];
    {
        DbStmt st(*conn_, "DELETE FROM sotra_rows WHERE id=?");
        st.bindId(1, id);
        st.step();
    }
    conn_->notifyChanged(this, DbRowChange::Deleted, id);
    cache_.remove(id);
    dropFromView(row);
    scrolled();
}

void DbTable::dropFromView(int row) {
    emit rowAboutToBeRemoved(row);
    view_.erase(view_.begin() + row);
    emit rowRemoved(row);
    // The cursor takes the row that moved into the place, or the new last one.
    if (view_.empty()) {
        pos_ = -1;
        bof_ = eof_ = true;
    } else if (row >= int(view_.size())) {
        pos_ = int(view_.size()) - 1;
        eof_ = true;
    } else {
        pos_ = row;
    }
    loadCurrent();
}

// ---------------------------------------------------------------------------
// Bulk writes

DbBulkWrite::DbBulkWrite(DbTable& table) : exceptions_(std::uncaught_exceptions()) {
    if (!table.Active()) throw DbError(QStringLiteral("%1: table is not open").arg(table.tableName()));
    conn_ = table.conn_;
    conn_->begin();
}

DbBulkWrite::~DbBulkWrite() {
    if (done_) return;
    if (std::uncaught_exceptions() > exceptions_) {
        conn_->rollback();
        return;
    }
    try {
        conn_->commit();
    } catch (const DbError& e) {
        qWarning("%s", e.what());
    }
}

void DbBulkWrite::commit() {
    if (done_) return;
    done_ = true;
    conn_->commit();
}

void DbBulkWrite::rollback() {
    if (done_) return;
    done_ = true;
    conn_->rollback();
}

bool DbTable::FileHasRows() const {
    requireActive();
    DbStmt st(*conn_, QByteArrayLiteral("SELECT 1 FROM sotra_rows LIMIT 1"));
    return st.step();
}

bool dbFileHasRows(const QString& path, DbSession& session) {
    auto conn = session.acquire(QFileInfo(path).absoluteFilePath());
    DbStmt st(*conn, QByteArrayLiteral("SELECT 1 FROM sotra_rows LIMIT 1"));
    return st.step();
}

QByteArray dbFileRowsDigest(const QString& path) {
    auto conn = dbSession().acquire(QFileInfo(path).absoluteFilePath());
    DbStmt st(*conn, QByteArrayLiteral("SELECT * FROM sotra_rows ORDER BY id"));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool any = false;
    while (st.step()) {
        any = true;
        for (int c = 0, n = sqlite3_column_count(st.get()); c < n; ++c) {
            // The type and the length go in too, so no two rows read alike.
            const int type = sqlite3_column_type(st.get(), c);
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st.get(), c));
            const int size = sqlite3_column_bytes(st.get(), c);
            const qint32 head[2] = {type, size};
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(head), sizeof head));
            if (bytes && size > 0) hash.addData(QByteArrayView(bytes, size));
        }
    }
    return any ? hash.result() : QByteArray();
}

DbFileRows dbFileRowsMatching(const QString& path, const DbFieldList& layout, const DbFilter& filter) {
    auto conn = dbSession().acquireToRead(QFileInfo(path).absoluteFilePath());
    if (!(conn->layout() == layout)) return DbFileRows::OtherLayout;
    QByteArray where = "1";
    QVariantList binds;
    if (!filter.isEmpty()) {
        where.clear();
        compileFilterSql(filter, layout, QFileInfo(path).fileName(), where, binds);
    }
    DbStmt st(*conn, "SELECT 1 FROM sotra_rows WHERE " + where + " LIMIT 1");
    for (int i = 0; i < binds.size(); ++i) st.bind(i + 1, binds[i]);
    return st.step() ? DbFileRows::SomeMatch : DbFileRows::NoneMatch;
}

// ---------------------------------------------------------------------------
// Import of a table file from outside

namespace {

int importAuthorizer(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ: return SQLITE_OK;
        default: return SQLITE_DENY;
    }
}

// A connection, closed when its handle goes unless given back to the slot
// it was taken from.
struct SqliteHandle {
    sqlite3* db = nullptr;
    sqlite3** home = nullptr;
    SqliteHandle() = default;
    explicit SqliteHandle(sqlite3*& slot) : db(std::exchange(slot, nullptr)), home(&slot) {}
    SqliteHandle(const SqliteHandle&) = delete;
    SqliteHandle& operator=(const SqliteHandle&) = delete;
    void giveBack() {
        if (home && !*home) *home = std::exchange(db, nullptr);
    }
    ~SqliteHandle() { sqlite3_close_v2(db); }
};

// A table in memory an import writes into (DbSession::createInMemory), with
// its insert statement: rolled back after each import, so the next table of
// the same layout finds it empty, its schema read and the statement made.
struct ImportWriter {
    DbFieldList layout;
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    ImportWriter() = default;
    ImportWriter(const ImportWriter&) = delete;
    ImportWriter& operator=(const ImportWriter&) = delete;
    ~ImportWriter() {
        sqlite3_finalize(insert);
        sqlite3_close_v2(db);
    }
};

// The connections imports from bytes read and write with, kept by each
// thread from one import to the next: opening and closing them, reading
// their schemas and making the statements costs about as much as copying a
// day's table. A week's tables come in a few layouts (a day's dishes and
// foods), each with its writer. Only an import that went through gives the
// reading connection back; a kept one holds the last table read until the
// next import replaces it.
// A field list that passed readReceivedLayout's checks, with its rows
// table's SQL and its names and types as a file stores them.
struct KnownLayout {
    QByteArray rowsSql;
    DbFieldList layout;
    std::vector<QByteArray> names, types;
};

struct KeptImportConnections {
    sqlite3* received = nullptr;
    std::vector<std::unique_ptr<ImportWriter>> writers;
    std::vector<KnownLayout> layouts;
    ~KeptImportConnections() { sqlite3_close_v2(received); }
};

KeptImportConnections& keptImportConnections() {
    thread_local KeptImportConnections kept;
    return kept;
}

struct StmtHandle {
    sqlite3_stmt* st = nullptr;
    ~StmtHandle() { sqlite3_finalize(st); }
};

// Whether UTF-8 text is stored unchanged by a String field of `size`: valid
// UTF-8 (which reads back into the same QString) whose worst-case GBK length,
// counted as fitField counts it, is within the size.
bool fitsAsStored(const unsigned char* p, int n, int size) {
    qint64 most = 0;
    for (int i = 0; i < n;) {
        const unsigned char b = p[i];
        char32_t u;
        int len;
        if (b < 0x80) {
            ++most;
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF) {
            u = b & 0x1F;
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            u = b & 0x0F;
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            u = b & 0x07;
            len = 4;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            u = (u << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates, code points past Unicode and the byte
        // order mark (which a reader may drop) are left to the full conversion.
        if ((len == 3 && u < 0x800) || (len == 4 && (u < 0x10000 || u > 0x10FFFF)) || (u >= 0xD800 && u <= 0xDFFF) ||
            u == 0xFEFF)
            return false;
        // Two UTF-16 units above the basic plane, four bytes counted for each.
        most += len == 4 ? 8 : (u >= 0x4E00 && u <= 0x9FA5) ? 2 : 4;
        i += len;
    }
    return most <= size;
}

// Binds column `c` of `read` to parameter `p` of `write` unchanged where
// converting it would give the same value: a null, a finite real of a Float
// field, an integer of an Integer field, text that a String field keeps as it
// is. Anything else is left to the full conversion (false).
bool bindStoredAsIs(sqlite3_stmt* read, int c, sqlite3_stmt* write, int p, const DbFieldDef& f) {
    sqlite3_value* v = sqlite3_column_value(read, c);
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: sqlite3_bind_null(write, p); return true;
        case SQLITE_FLOAT:
            if (f.type != DbFieldType::Float || !std::isfinite(sqlite3_value_double(v))) return false;
            sqlite3_bind_value(write, p, v);
            return true;
        case SQLITE_INTEGER:
            if (f.type != DbFieldType::Integer) return false;
            sqlite3_bind_value(write, p, v);
            return true;
        case SQLITE_TEXT: {
            if (f.type != DbFieldType::String) return false;
            const unsigned char* text = sqlite3_value_text(v);
            const int n = sqlite3_value_bytes(v);
            if (!text || n == 0 || !fitsAsStored(text, n, f.size)) return false;
            sqlite3_bind_text(write, p, reinterpret_cast<const char*>(text), n, SQLITE_TRANSIENT);
            return true;
        }
        default: return false;
    }
}

DbError refusal(const QString& source, const QString& why) {
    return DbError(QStringLiteral("%1: refused (%2)").arg(source, why));
}

// A received file's connection runs nothing but reads of our tables.
void restrictReceived(sqlite3* db) {
    dbHardenConnection(db);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 64 * 1024 * 1024);
    sqlite3_set_authorizer(db, importAuthorizer, nullptr);
}

// Read-only and immutable: nothing is written beside the file, no journal
// of it is replayed.
void openReceived(const QFileInfo& src, const QString& source, SqliteHandle& in) {
    const QByteArray uri = QUrl::fromLocalFile(src.absoluteFilePath()).toEncoded() + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.constData(), &in.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        throw refusal(source, QStringLiteral("cannot open"));
    restrictReceived(in.db);
}

// The bytes read in place, read-only: they must outlive their reading (a
// kept connection goes on pointing at them, unread, until the next bytes
// replace them). A kept connection (in.db set) is restricted already; the
// deserialize is an ATTACH its restriction would refuse.
void openReceivedData(const QByteArray& bytes, const QString& source, SqliteHandle& in) {
    const bool kept = in.db;
    if (kept)
        sqlite3_set_authorizer(in.db, nullptr, nullptr);
    else if (sqlite3_open_v2(":memory:", &in.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX,
                             nullptr) != SQLITE_OK)
        throw refusal(source, QStringLiteral("cannot open"));
    if (sqlite3_deserialize(in.db, "main", reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData())),
                            bytes.size(), bytes.size(), SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
        throw refusal(source, QStringLiteral("cannot open"));
    if (kept)
        sqlite3_set_authorizer(in.db, importAuthorizer, nullptr);
    else
        restrictReceived(in.db);
}


// Exactly our two tables and nothing else: no trigger, view or index.
// Returns the rows table's SQL, which readReceivedLayout checks against the
// field list (one read of the schema for both).
QByteArray checkOnlyOurTables(sqlite3* db, const QString& source) {
    StmtHandle st;
    if (sqlite3_prepare_v2(db, "SELECT type, name, sql FROM sqlite_schema", -1, &st.st, nullptr) != SQLITE_OK)
        throw refusal(source, QStringLiteral("unreadable schema"));
    int tables = 0;
    QByteArray rowsSql;
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
        const QByteArray type(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 0)));
        const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 1)));
        const QByteArray sql(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 2)));
        if (type != "table")
            throw refusal(source, QStringLiteral("holds %1 %2").arg(type == "index" ? u"an" : u"a", QString::fromUtf8(type)));
        if (name == "sotra_fields" && sql == dbFieldsTableSql()) {
            ++tables;
        } else if (name == "sotra_rows") {
            ++tables;
            rowsSql = sql;
        } else {
            throw refusal(source, QStringLiteral("unexpected table"));
        }
    }
    if (rc != SQLITE_DONE || tables != 2) throw refusal(source, QStringLiteral("not a table file"));
    return rowsSql;
}

// The field list, and the rows table (its SQL as the schema holds it)
// exactly as that list makes it.
// The field list stored at `st` when it is, byte for byte, one the thread's
// imports checked before under the same rows table SQL: then the checks below
// would take it as it is. Otherwise null, with `st` reset for them.
const DbFieldList* knownReceivedLayout(sqlite3_stmt* st, const QByteArray& rowsSql) {
    auto sameText = [st](int c, const QByteArray& b) {
        const unsigned char* t = sqlite3_column_text(st, c);
        return t && QByteArrayView(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, c)) == b;
    };
    for (const KnownLayout& k : keptImportConnections().layouts) {
        if (k.rowsSql != rowsSql) continue;
        int i = 0, rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const bool same = i < k.layout.size() && sqlite3_column_int(st, 0) == i && sameText(1, k.names[size_t(i)]) &&
                              sameText(2, k.types[size_t(i)]) &&
                              (k.layout[i].type != DbFieldType::String || sqlite3_column_int64(st, 3) == k.layout[i].size);
            if (!same) break;
            ++i;
        }
        if (rc == SQLITE_DONE && i == k.layout.size()) return &k.layout;
        break;
    }
    sqlite3_reset(st);
    return nullptr;
}

DbFieldList readReceivedLayout(sqlite3* db, const QString& source, const QByteArray& rowsSql) {
    DbFieldList layout;
    QSet<QString> seen;  // the names case-folded: none may come twice in any letter case
    StmtHandle st;
    if (sqlite3_prepare_v2(db, "SELECT no, name, type, size FROM sotra_fields ORDER BY no", -1, &st.st, nullptr) !=
        SQLITE_OK)
        throw refusal(source, QStringLiteral("field list"));
    if (const DbFieldList* known = knownReceivedLayout(st.st, rowsSql)) return *known;
    int rc;
    while ((rc = sqlite3_step(st.st)) == SQLITE_ROW) {
        DbFieldDef f;
        const int no = sqlite3_column_int(st.st, 0);
        f.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 1)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.st, 2)));
        const sqlite3_int64 size = sqlite3_column_int64(st.st, 3);
        if (no != layout.size() || layout.size() >= 4096 || f.name.trimmed().isEmpty() || f.name.size() > 128 ||
            !dbTypeFromName(type, f.type) || (f.type == DbFieldType::String && (size < 1 || size > 8192)) ||
            seen.contains(f.name.toCaseFolded()))
            throw refusal(source, QStringLiteral("field list"));
        seen.insert(f.name.toCaseFolded());
        f.size = f.type == DbFieldType::String ? int(size) : 0;
        layout.append(f);
    }
    if (rc != SQLITE_DONE || layout.isEmpty()) throw refusal(source, QStringLiteral("field list"));
    if (rowsSql != dbRowsTableSql(layout)) throw refusal(source, QStringLiteral("layout does not match its field list"));
    KnownLayout known{rowsSql, layout, {}, {}};
    for (const DbFieldDef& f : layout) {
        known.names.push_back(f.name.toUtf8());
        known.types.push_back(dbTypeName(f.type).toUtf8());
    }
    auto& layouts = keptImportConnections().layouts;
    if (layouts.size() >= 4) layouts.erase(layouts.begin());
    layouts.push_back(std::move(known));
    return layout;
}

// A leaf page of the rows table gives each row a cell of four bytes at least
// and a two-byte pointer (SQLite refuses a page that claims more cells than
// fit): a file of `bytes` holds fewer rows than this, a bound kept loose.
qint64 mostRowsIn(qint64 bytes) { return bytes / 4; }

// Counted first: a file of a million narrow rows is refused before any is
// copied. A file too small to hold more than maxRows rows is not counted:
// the copy, which counts them too, reads every row anyway.
void checkRowCount(sqlite3* db, const QString& source, qint64 bytes, qint64 maxRows) {
    if (mostRowsIn(bytes) <= maxRows) return;
    StmtHandle beyond;
    if (sqlite3_prepare_v2(db, "SELECT id FROM sotra_rows LIMIT 1 OFFSET ?", -1, &beyond.st, nullptr) != SQLITE_OK)
        throw refusal(source, QStringLiteral("rows unreadable"));
    sqlite3_bind_int64(beyond.st, 1, maxRows);
    const int rc = sqlite3_step(beyond.st);
    if (rc == SQLITE_ROW) throw refusal(source, QStringLiteral("too many rows"));
    if (rc != SQLITE_DONE) throw refusal(source, QStringLiteral("rows unreadable"));
}

// Whether `filter` selects a row of the file open at db, whose field list is `layout`.
bool anyRowSelected(sqlite3* db, const QString& path, const DbFieldList& layout, const DbFilter& filter) {
    QByteArray where = "1";
    QVariantList binds;
    if (!filter.isEmpty()) {
        where.clear();
        compileFilterSql(filter, layout, QFileInfo(path).fileName(), where, binds);
    }
    StmtHandle st;
    const QByteArray sql = "SELECT 1 FROM sotra_rows WHERE " + where + " LIMIT 1";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st.st, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("%1: cannot read").arg(path));
    for (int i = 0; i < binds.size(); ++i) DbStmt::bindRaw(st.st, i + 1, binds[i]);
    const int rc = sqlite3_step(st.st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw DbError(QStringLiteral("%1: cannot read").arg(path));
    return rc == SQLITE_ROW;
}

// A filter of Equal and NotEqual terms on String fields (joined by And and
// Or) decided from the text each row is written with, as compileFilterSql's
// SQL decides it of the written table: the copy then answers a question
// without a statement of its own. Any other filter is left to that SQL.
class WrittenTextFilter {
public:
    WrittenTextFilter(const DbFilter& filter, const DbFieldList& layout) : slotOf_(size_t(layout.size()), -1) {
        usable_ = filter.isEmpty() || add(*filter.root(), layout, root_);
    }
    bool usable() const { return usable_; }
    // The slot of layout field c in a row's texts, or -1 when no term reads it.
    int slotOf(int c) const { return slotOf_[size_t(c)]; }
    int slotCount() const { return slots_; }
    // Whether a row whose fields hold `texts` (by slot; null: empty) matches.
    bool matches(const std::vector<std::optional<QByteArrayView>>& texts) const { return matches(root_, texts); }

private:
    struct Term {
        DbFilter::Kind kind = DbFilter::Kind::All;
        bool always = true;  // All, or a value no field of its type holds
        int slot = -1;
        std::optional<QByteArray> value;  // the bound text; null: "is empty"
        std::vector<Term> parts;
    };

    bool add(const DbFilter::Node& n, const DbFieldList& layout, Term& t) {
        t.kind = n.kind;
        switch (n.kind) {
            case DbFilter::Kind::All: return true;
            case DbFilter::Kind::And:
            case DbFilter::Kind::Or:
                t.parts.resize(n.parts.size());
                for (size_t i = 0; i < n.parts.size(); ++i)
                    if (!add(*n.parts[i], layout, t.parts[i])) return false;
                return true;
            case DbFilter::Kind::Equal:
            case DbFilter::Kind::NotEqual: break;
            default: return false;
        }
        const int c = dbFieldIndex(layout, n.field);
        if (c < 0 || layout[c].type != DbFieldType::String) return false;
        try {
            const QVariant v = convertValue(layout[c], n.value);
            if (!v.isNull()) t.value = v.toString().toUtf8();
            t.always = false;
        } catch (const DbError&) {
            // No text matches it: the SQL says 0 (Equal) or 1 (NotEqual).
            t.always = n.kind == DbFilter::Kind::NotEqual;
            return true;
        }
        int& slot = slotOf_[size_t(c)];
        if (slot < 0) slot = slots_++;
        t.slot = slot;
        return true;
    }

    static bool matches(const Term& t, const std::vector<std::optional<QByteArrayView>>& texts) {
        switch (t.kind) {
            case DbFilter::Kind::And:
                return std::all_of(t.parts.begin(), t.parts.end(), [&](const Term& p) { return matches(p, texts); });
            case DbFilter::Kind::Or:
                return std::any_of(t.parts.begin(), t.parts.end(), [&](const Term& p) { return matches(p, texts); });
            case DbFilter::Kind::Equal:
            case DbFilter::Kind::NotEqual: {
                if (t.slot < 0) return t.always;
                const std::optional<QByteArrayView>& text = texts[size_t(t.slot)];
                // "c IS NULL" / "c = ?"; NotEqual is "c IS NOT NULL" / "c IS NULL OR c <> ?".
                const bool equal = t.value ? text && *text == QByteArrayView(*t.value) : !text;
                return t.kind == DbFilter::Kind::Equal ? equal : !equal;
            }
            default: return true;
        }
    }

    std::vector<int> slotOf_;
    int slots_ = 0;
    bool usable_ = false;
    Term root_;
};

// The kept writer of a layout, taken for one import, inside its
// transaction; given back rolled back (empty again), or closed when that
// failed.
class WriterInUse {
public:
    explicit WriterInUse(const DbFieldList& layout) {
        auto& writers = keptImportConnections().writers;
        const auto kept = std::find_if(writers.begin(), writers.end(),
                                       [&](const std::unique_ptr<ImportWriter>& w) { return w->layout == layout; });
        if (kept != writers.end()) {
            w_ = std::move(*kept);
            writers.erase(kept);
            DbSession::createInMemory(layout, w_->db);
            return;
        }
        w_ = std::make_unique<ImportWriter>();
        w_->layout = layout;
        w_->db = DbSession::createInMemory(layout);
        QByteArray marks;
        for (int i = 0; i < layout.size(); ++i) marks += ",?";
        // The table is made from the layout (id, then c0, c1, ... in order):
        // its values go by position, with no column names to look up.
        const QByteArray ins = "INSERT INTO sotra_rows VALUES(NULL" + marks + ")";
        if (sqlite3_prepare_v2(w_->db, ins.constData(), -1, &w_->insert, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("cannot write (%1)").arg(QString::fromUtf8(sqlite3_errmsg(w_->db))));
    }
    WriterInUse(const WriterInUse&) = delete;
    WriterInUse& operator=(const WriterInUse&) = delete;
    ~WriterInUse() {
        sqlite3_reset(w_->insert);
        if (sqlite3_exec(w_->db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) return;
        auto& writers = keptImportConnections().writers;
        // More layouts than a week's run of imports has: the oldest goes.
        if (writers.size() >= 4) writers.erase(writers.begin());
        writers.push_back(std::move(w_));
    }
    sqlite3* db() const { return w_->db; }
    sqlite3_stmt* insert() const { return w_->insert; }

private:
    std::unique_ptr<ImportWriter> w_;
};

// The table's pages as a file holds them, taken inside the transaction,
// with the header the commit would have given them (a change counter one
// higher, matched by the count of pages' valid-for number, and the library's
// version): the bytes a committed copy of the same rows would have.
struct SerializedTable {
    unsigned char* bytes = nullptr;
    sqlite3_int64 size = 0;
    explicit SerializedTable(sqlite3* db) {
        bytes = sqlite3_serialize(db, "main", &size, 0);
        if (!bytes || size < 100) return;
        // As SQLite's commit writes them (big-endian words of the header).
        const auto put = [this](int at, quint32 v) { qToBigEndian(v, bytes + at); };
        const quint32 counter = qFromBigEndian<quint32>(bytes + 24) + 1;
        put(24, counter);
        put(92, counter);
        put(96, quint32(sqlite3_libversion_number()));
    }
    SerializedTable(const SerializedTable&) = delete;
    SerializedTable& operator=(const SerializedTable&) = delete;
    ~SerializedTable() { sqlite3_free(bytes); }
};

// The rows copied in one transaction into the layout's table held in memory;
// the question, when there is one, asked of the written rows there. Then the
// table's bytes replace `target` at once through the one write routine: no
// scratch file, journal or lock on the disk in between, and on any failure
// the old file stays.
void copyReceivedRows(sqlite3* in, const QString& source, const DbFieldList& layout, const QString& targetPath,
                      const QString& target, qint64 maxRows, const DbFileQuestion* question, DbFileRows* answer) {
    const WriterInUse out(layout);
    QByteArray list;
    for (int i = 0; i < layout.size(); ++i) list += ",+" + col(i);
    StmtHandle read;
    // The ids first: the copy checks they rise. Each value is read as the
    // expression +cN, the value as stored: SQLite then gives the result
    // column its text as name and looks up no table, column and type of it
    // (five names made for each of some forty columns).
    const QByteArray sel = "SELECT id" + list + " FROM sotra_rows ORDER BY id";
    const auto cannotWrite = [&](const QString& why) {
        return DbError(QStringLiteral("%1: cannot write (%2)").arg(target, why));
    };
    if (sqlite3_prepare_v2(in, sel.constData(), -1, &read.st, nullptr) != SQLITE_OK)
        throw refusal(source, QStringLiteral("rows unreadable"));
    sqlite3_stmt* const write = out.insert();
    // The question, when its filter allows, is decided of each row as it is
    // written (the texts of the fields it reads), until a row matches.
    const bool asked = question && answer && layout == question->layout;
    std::optional<WrittenTextFilter> filter;
    if (asked) filter.emplace(question->filter, layout);
    const bool byRow = filter && filter->usable();
    bool matched = false;
    std::vector<std::optional<QByteArrayView>> texts(byRow ? size_t(filter->slotCount()) : 0);
    std::vector<QByteArray> converted(texts.size());
    int rc;
    qint64 rows = 0;
    sqlite3_int64 lastId = 0;
    while ((rc = sqlite3_step(read.st)) == SQLITE_ROW) {
        if (++rows > maxRows && maxRows >= 0) throw refusal(source, QStringLiteral("too many rows"));
        // A table's rows come in the order of their ids; a damaged tree that
        // still reads gives some twice or out of order.
        const sqlite3_int64 id = sqlite3_column_int64(read.st, 0);
        if (rows > 1 && id <= lastId) throw refusal(source, QStringLiteral("damaged"));
        lastId = id;
        for (int i = 0; i < layout.size(); ++i) {
            const int slot = byRow && !matched ? filter->slotOf(i) : -1;
            // Values are re-typed and re-cut as our own writes would store them.
            if (bindStoredAsIs(read.st, i + 1, write, i + 1, layout[i])) {
                if (slot >= 0) {
                    // A String field's value as stored: text or null.
                    sqlite3_value* v = sqlite3_column_value(read.st, i + 1);
                    texts[size_t(slot)] = sqlite3_value_type(v) == SQLITE_NULL
                                              ? std::nullopt
                                              : std::optional<QByteArrayView>(QByteArrayView(
                                                    reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                                    sqlite3_value_bytes(v)));
                }
            } else {
                const QVariant v = convertValue(layout[i], readColumn(read.st, i + 1, layout[i].type));
                DbStmt::bindRaw(write, i + 1, v);
                if (slot >= 0) {
                    // The text bindRaw writes for it.
                    converted[size_t(slot)] = v.isNull() ? QByteArray() : v.toString().toUtf8();
                    texts[size_t(slot)] = v.isNull() ? std::nullopt : std::optional<QByteArrayView>(converted[size_t(slot)]);
                }
            }
        }
        matched = matched || (byRow && filter->matches(texts));
        if (sqlite3_step(write) != SQLITE_DONE) throw cannotWrite(QString::fromUtf8(sqlite3_errmsg(out.db())));
        sqlite3_reset(write);
    }
    if (rc != SQLITE_DONE) throw refusal(source, QStringLiteral("rows unreadable"));
    if (question && answer)
        *answer = !asked                                                                     ? DbFileRows::OtherLayout
                  : (byRow ? matched : anyRowSelected(out.db(), targetPath, layout, question->filter)) ? DbFileRows::SomeMatch
                                                                                                   : DbFileRows::NoneMatch;
    const SerializedTable table(out.db());
    if (!table.bytes) throw cannotWrite(QStringLiteral("no memory"));
    // A journal left beside the old file would be played into the new one.
    QFile::remove(targetPath + QStringLiteral("-journal"));
    DurableOptions options;
    // The mode SQLite gives the files it makes (0644 less the umask); a
    // working copy is synced as its commits would be: not at all.
    options.mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    options.scratch = dbIsWorkingCopy(targetPath);
    const DurableWrite written =
        WriteFileDurably(targetPath, QByteArrayView(reinterpret_cast<const char*>(table.bytes), qsizetype(table.size)), options);
    if (!written) throw cannotWrite(written.reason);
}

}  // namespace

DbFieldList importTableFile(const QString& source, const QString& target, qint64 maxRows) {
    return importTableFile(source, target, maxRows, nullptr, nullptr);
}

namespace {

// The checks and the copy, from a received file open at `in`.
DbFieldList importReceived(SqliteHandle& in, qint64 bytes, const QString& source, const QString& target,
                           qint64 maxRows, const DbFileQuestion* question, DbFileRows* answer) {
    const QByteArray rowsSql = checkOnlyOurTables(in.db, source);
    // No integrity check of the whole file first: the copy reads every page
    // of the rows (refused when one is damaged, or when the ids do not come in
    // order, as from a page linked twice) and of the field list, and takes
    // nothing else from the file.
    const DbFieldList layout = readReceivedLayout(in.db, source, rowsSql);
    if (maxRows >= 0) checkRowCount(in.db, source, bytes, maxRows);

    // Rows go into a fresh table, which then replaces the target whole.
    const QString targetPath = QFileInfo(target).absoluteFilePath();
    if (dbSession().isOpen(targetPath)) throw DbError(QStringLiteral("%1: table is in use").arg(target));
    copyReceivedRows(in.db, source, layout, targetPath, target, maxRows, question, answer);
    return layout;
}

}  // namespace

DbFieldList importTableFile(const QString& source, const QString& target, qint64 maxRows,
                            const DbFileQuestion* question, DbFileRows* answer) {
    const QFileInfo src(source);
    if (!src.isFile()) throw refusal(source, QStringLiteral("not found"));
    SqliteHandle in;
    openReceived(src, source, in);
    const DbFieldList layout = importReceived(in, src.size(), source, target, maxRows, question, answer);
    // Files are imported one at a time, far apart (a library, the user's
    // foods): the written table is not held until the next.
    releaseKeptImportConnections();
    return layout;
}

DbFieldList importTableData(const QByteArray& bytes, const QString& source, const QString& target, qint64 maxRows,
                            const DbFileQuestion* question, DbFileRows* answer) {
    SqliteHandle in(keptImportConnections().received);
    openReceivedData(bytes, source, in);
    const DbFieldList layout = importReceived(in, bytes.size(), source, target, maxRows, question, answer);
    in.giveBack();
    return layout;
}

void releaseKeptImportConnections() {
    KeptImportConnections& kept = keptImportConnections();
    sqlite3_close_v2(std::exchange(kept.received, nullptr));
    kept.writers.clear();
    kept.layouts.clear();
}
