#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include "support/KillChild.h"
#include "support/TestFolder.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/DurableFile.h"
#include "platform/TextCodec.h"

namespace {

DbFieldList smallLayout() {
    return {dbString("Name", 10), dbFloat("用量"), dbString("餐别", 8), dbInteger("Num")};
}

// A table in Working/ of a fresh program folder.
struct TableFixture : ::testing::Test {
    TestFolder folder;
    DbTable t{"T"};

    void SetUp() override {
        folder.mkdir("Working");
        t.setFolder("Working/");
        t.setTableName("T_s.dat");
        t.setFieldDefs(smallLayout());
        t.CreateTable();
        t.Open();
    }

    void add(const QString& name, const QVariant& amount = {}, const QString& meal = {}) {
        t.Append();
        t.FieldByName("Name").setValue(name);
        t.FieldByName("用量").setValue(amount);
        t.FieldByName("餐别").setValue(meal);
        t.Post();
    }

    QStringList names(DbTable& tb) {
        QStringList out;
        tb.First();
        while (!tb.Eof()) {
            out << tb.FieldByName("Name").asString();
            tb.Next();
        }
        return out;
    }
    QStringList names() { return names(t); }
};

// Runs SQL on a raw connection (to make files the engine must cope with).
void rawExec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

qint64 rawCount(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    qint64 n = -1;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

// The first column of the first row of a query, as text ("" when none).
QString rawText(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    QString s;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

}  // namespace

TEST_F(TableFixture, RowsKeepInsertionOrderAndRecNoFollowsTheView) {
    for (const char* n : {"c", "a", "b"}) add(n);
    EXPECT_EQ(names(), (QStringList{"c", "a", "b"}));
    EXPECT_EQ(t.RecordCount(), 3);

    t.First();
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(t.RecNo(), 1);
    t.Next();
    EXPECT_EQ(t.RecNo(), 2);
    t.Last();
    EXPECT_EQ(t.RecNo(), 3);
    EXPECT_TRUE(t.Eof());
    t.Prior();
    EXPECT_EQ(t.FieldByName("Name").asString(), "a");
    t.setRecNo(1);
    EXPECT_EQ(t.FieldByName("Name").asString(), "c");

    // Deleting the last row and appending must not put the new row before
    // the others (the freed id is reused by the storage).
    t.Last();
    t.Delete();
    add("d");
    EXPECT_EQ(names(), (QStringList{"c", "a", "d"}));
    // Delete keeps the cursor at the same place: the next row.
    t.setRecNo(2);
    t.Delete();
    EXPECT_EQ(t.FieldByName("Name").asString(), "d");
    EXPECT_EQ(t.RecNo(), 2);

    // Order survives a reopen.
    t.Close();
    t.Open();
    EXPECT_EQ(names(), (QStringList{"c", "d"}));
}

// SQLite keeps no memory statistics: they would take one process-wide lock
// at every allocation, which the imports running side by side queue at.
TEST_F(TableFixture, SqliteKeepsNoMemoryStatistics) {
    add("one", 1.5);
    EXPECT_EQ(names(), QStringList{"one"});
    EXPECT_EQ(sqlite3_memory_used(), 0);
}

TEST_F(TableFixture, NullStaysApartFromZero) {
    add("zero", 0.0);
    add("none");
    add("blank", QString(""));
    t.Close();
    t.Open();
    t.First();
    EXPECT_FALSE(t.FieldByName("用量").isNull());
    EXPECT_EQ(t.FieldByName("用量").optFloat(), std::optional<double>(0.0));
    t.Next();
    EXPECT_TRUE(t.FieldByName("用量").isNull());
    EXPECT_EQ(t.FieldByName("用量").optFloat(), std::nullopt);
    EXPECT_EQ(t.FieldByName("用量").asFloat(), 0.0);
    EXPECT_EQ(t.FieldByName("用量").asString(), "");
    t.Next();
    EXPECT_TRUE(t.FieldByName("用量").isNull());  // empty text clears a number
    EXPECT_TRUE(t.FieldByName("餐别").isNull());  // and a text field
    EXPECT_EQ(t.Locate("用量", 0.0), true);
    EXPECT_EQ(t.FieldByName("Name").asString(), "zero");
    EXPECT_EQ(t.Locate("用量", QVariant()), true);
    EXPECT_EQ(t.FieldByName("Name").asString(), "none");
}

TEST_F(TableFixture, StringFieldsKeepAtMostTheirSizeInGbkBytes) {
    // Name is String(10).
    struct Case { QString in, want; } cases[] = {
        {"abcdefghijkl", "abcdefghij"},
        {"早餐早餐早餐", "早餐早餐早"},   // 12 bytes -> 10
        {"a早餐早餐早餐", "a早餐早餐"},  // 13 bytes; the 10th byte would split a character
        {"短", "短"},
    };
    for (const auto& c : cases) add(c.in);
    t.Close();
    t.Open();
    t.First();
    for (const auto& c : cases) {
        EXPECT_EQ(t.FieldByName("Name").asString(), c.want) << c.in.toStdString();
        EXPECT_LE(toGbk(t.FieldByName("Name").asString()).size(), 10);
        t.Next();
    }
}

TEST_F(TableFixture, ValuesConvertToTheFieldType) {
    t.Append();
    t.FieldByName("用量").setAsString(" 12.5 ");
    t.FieldByName("Num").setValue(2.5);  // halves to even
    t.FieldByName("Name").setValue(0.1 + 0.2);
    EXPECT_THROW(t.FieldByName("用量").setAsString("abc"), DbError);
    t.Post();
    EXPECT_EQ(t.FieldByName("用量").asFloat(), 12.5);
    EXPECT_EQ(t.FieldByName("Num").asInteger(), 2);
    EXPECT_EQ(t.FieldByName("Name").asString(), "0.3");
    EXPECT_EQ(t.FieldByName("用量").asString(), "12.5");
    // Field names without letter case; by position too.
    EXPECT_EQ(&t.FieldByName("name"), &t.Fields(0));
    EXPECT_EQ(t.FindField("nope"), nullptr);
    EXPECT_THROW(t.FieldByName("nope"), DbError);
    // Writing outside edit state is refused.
    EXPECT_THROW(t.FieldByName("Name").setValue("x"), DbError);
}

TEST_F(TableFixture, LiveFilterDropsARowThatNoLongerMatches) {
    add("a", 1, "早餐");
    add("b", 2, "午餐");
    add("c", 3, "早餐");
    add("d", 4, "早餐");
    t.setFilter(DbFilter::Equal("餐别", "早餐"));
    EXPECT_EQ(names(), (QStringList{"a", "c", "d"}));

    t.setRecNo(2);  // c
    t.Edit();
    t.FieldByName("餐别").setValue("晚餐");
    t.Post();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.FieldByName("Name").asString(), "d");  // the next row took its place
    EXPECT_EQ(t.RecNo(), 2);

    // A new row that does not match never enters the view; one that does ends it.
    add("e", 5, "午餐");
    EXPECT_EQ(t.RecordCount(), 2);
    add("f", 6, "早餐");
    EXPECT_EQ(names(), (QStringList{"a", "d", "f"}));

    // Combined conditions.
    t.setFilter(DbFilter::Equal("餐别", "午餐") || DbFilter::Equal("Name", "a"));
    EXPECT_EQ(names(), (QStringList{"a", "b", "e"}));
    t.setFilter(DbFilter::Equal("餐别", "早餐") && DbFilter::NotEqual("Name", "a"));
    EXPECT_EQ(names(), (QStringList{"d", "f"}));
    // Locate searches the view from its start.
    EXPECT_FALSE(t.Locate("Name", "b"));
    EXPECT_TRUE(t.Locate("Name", "f"));
    EXPECT_EQ(t.RecNo(), 2);

    t.clearFilter();
    EXPECT_EQ(t.RecordCount(), 6);
    EXPECT_THROW(t.setFilter(DbFilter::Equal("Nope", 1)), DbError);
    EXPECT_EQ(t.RecordCount(), 6);  // a bad filter leaves the old one
}

// One field's values over the filtered view, as the cursor would read them,
// and a posted change from another component is seen.
TEST_F(TableFixture, ColumnValuesFollowTheViewWithoutMovingTheCursor) {
    add("a", 1, "早餐");
    add("b", QVariant(), "午餐");
    add("c", 3, "早餐");
    t.setFilter(DbFilter::Equal("餐别", "早餐"));
    t.Last();
    EXPECT_EQ(t.columnValues("Name"), (QVariantList{"a", "c"}));
    EXPECT_EQ(t.FieldByName("Name").asString(), "c");
    t.clearFilter();
    const QVariantList amounts = t.columnValues("用量");
    ASSERT_EQ(amounts.size(), 3);
    EXPECT_DOUBLE_EQ(amounts[0].toDouble(), 1.0);
    EXPECT_TRUE(amounts[1].isNull());

    DbTable other("Other");
    other.setFolder(t.folder());
    other.setTableName(t.tableName());
    other.Open();
    other.Append();
    other.FieldByName("Name").setValue("早饭");
    other.Post();
    EXPECT_EQ(t.columnValues("Name").last().toString(), QString::fromUtf8("早饭"));
    EXPECT_THROW(t.columnValues("Nope"), DbError);
}

// A whole row gives what valueAt gives field by field: the stored row, the
// edit buffer of the row being edited, the row being inserted, nothing past the end.
TEST_F(TableFixture, RowValuesMatchValueAtInEveryState) {
    add("a", 1.5, "早餐");
    add("b", {}, "午餐");
    add("c", 3, "晚餐");
    const auto same = [this](const char* what) {
        for (int r = -1; r <= t.displayRowCount(); ++r) {
            const std::vector<QVariant>& v = t.rowValues(r);
            const bool inRange = r >= 0 && r < t.displayRowCount();
            ASSERT_EQ(v.size(), inRange ? size_t(t.FieldCount()) : 0u) << what << " row " << r;
            for (int f = 0; f < int(v.size()); ++f) EXPECT_EQ(v[size_t(f)], t.valueAt(r, f)) << what << r << f;
        }
    };
    same("browse");
    t.setRecNo(2);
    t.Edit();
    t.FieldByName("用量").setValue(7.0);
    EXPECT_EQ(t.rowValues(1)[1], QVariant(7.0));
    same("edit");
    t.Cancel();
    t.Append();
    t.FieldByName("Name").setValue("d");
    EXPECT_EQ(t.rowValues(3)[0], QVariant("d"));
    same("insert");
}

// A table used for lookups (the food composition table during the sums)
// and a pass over a long day keep no rows beyond those a walk or a grid
// read; the pass still sees every row as rowValues gives it.
TEST_F(TableFixture, LookupsAndPassesKeepNoRowsInMemory) {
    {
        DbBulkWrite bulk(t);
        for (int i = 0; i < 300; ++i) add(QString::number(i), i, i % 2 ? "午餐" : "早餐");
        bulk.commit();
    }
    t.Close();
    t.Open();
    const int atOpen = t.keptRowCount();
    for (int r : {250, 3, 120, 299, 60}) {
        t.setRecNo(r);
        EXPECT_EQ(t.FieldByName("Name").asString(), QString::number(r - 1));
        ASSERT_TRUE(t.Locate("Name", QString::number(r)));
        EXPECT_EQ(t.RecNo(), r + 1);
    }
    EXPECT_EQ(t.keptRowCount(), atOpen) << "a jump keeps the rows it lands on";

    t.setFilter(DbFilter::Equal("餐别", "午餐"));
    t.setRecNo(70);
    t.Edit();
    t.FieldByName("用量").setValue(-1.0);
    const int before = t.keptRowCount();
    std::vector<std::vector<QVariant>> seen;
    t.forEachRow([&seen](const std::vector<QVariant>& v) { seen.push_back(v); });
    EXPECT_EQ(t.keptRowCount(), before);
    ASSERT_EQ(seen.size(), 150u);
    for (int r = 0; r < 150; ++r) EXPECT_EQ(seen[size_t(r)], t.rowValues(r)) << r;
    EXPECT_EQ(seen[69][1], QVariant(-1.0)) << "the row being edited as it is typed";
    t.Cancel();

    // A walk reads ahead.
    t.clearFilter();
    t.First();
    t.Next();
    EXPECT_GT(t.keptRowCount(), before);
}

TEST_F(TableFixture, FilterValuesAreTakenLiterally) {
    for (const char* n : {"a'b", "a%b", "a_b", "a*b", "axb", "AXB"}) add(n);
    struct Case { DbFilter f; QStringList want; } cases[] = {
        {DbFilter::Equal("Name", "a_b"), {"a_b"}},
        {DbFilter::Equal("Name", "a%b"), {"a%b"}},
        {DbFilter::Equal("Name", "a'b"), {"a'b"}},
        {DbFilter::Equal("Name", "a*b"), {"a*b"}},
        {DbFilter::Equal("Name", "x' OR '1'='1"), {}},
        {DbFilter::Contains("Name", "%"), {"a%b"}},
        {DbFilter::Contains("Name", "_"), {"a_b"}},
        {DbFilter::Contains("Name", "*"), {"a*b"}},
        {DbFilter::Contains("Name", "'"), {"a'b"}},
        {DbFilter::Contains("Name", "x"), {"axb"}},  // letter case matters
        {DbFilter::Contains("Name", ""), {"a'b", "a%b", "a_b", "a*b", "axb", "AXB"}},
    };
    for (const auto& c : cases) {
        t.setFilter(c.f);
        EXPECT_EQ(names(), c.want);
    }
}

TEST_F(TableFixture, TwoComponentsOnOneFileSeeEachOthersPosts) {
    DbTable other;
    other.setFolder(folder.path("Working"));  // absolute and without the trailing '/'
    other.setTableName("t_S.DAT");             // other letter case
    other.Open();
    other.setFilter(DbFilter::Equal("餐别", "早餐"));
    EXPECT_EQ(other.RecordCount(), 0);

    add("a", 1, "早餐");
    EXPECT_EQ(other.RecordCount(), 1);
    other.First();
    EXPECT_EQ(other.FieldByName("Name").asString(), "a");

    other.Edit();
    other.FieldByName("用量").setValue(7);
    other.Post();
    t.First();
    EXPECT_EQ(t.FieldByName("用量").asFloat(), 7.0);

    // A change through t that moves the row out of other's filter.
    t.Edit();
    t.FieldByName("餐别").setValue("午餐");
    t.Post();
    EXPECT_EQ(other.RecordCount(), 0);
    EXPECT_TRUE(other.Eof());

    // Deleting a table that another component holds open is refused.
    t.Close();
    EXPECT_THROW(t.DeleteTable(), DbError);
    other.Close();
    t.DeleteTable();
    EXPECT_FALSE(QFileInfo::exists(folder.path("Working/T_s.dat")));
}

TEST_F(TableFixture, BulkWritesRunInOneTransaction) {
    int commits = 0;
    sqlite3_commit_hook(
        t.connection()->handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
    const QString path = t.filePath();
    {
        DbBulkWrite bulk(t);
        for (int i = 0; i < 200; ++i) add(QString::number(i), i);
        EXPECT_EQ(sqlite3_get_autocommit(t.connection()->handle()), 0);
        // Nothing is in the file for others until the end of the scope.
        EXPECT_EQ(rawCount(path, "SELECT count(*) FROM sotra_rows"), 0);
        EXPECT_EQ(t.RecordCount(), 200);
    }
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(rawCount(path, "SELECT count(*) FROM sotra_rows"), 200);

    // Left by an exception: every write of the scope is undone, and the view follows.
    try {
        DbBulkWrite bulk(t);
        add("lost");
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(t.RecordCount(), 200);
    EXPECT_EQ(rawCount(path, "SELECT count(*) FROM sotra_rows"), 200);
    t.Last();
    EXPECT_EQ(t.FieldByName("Name").asString(), "199");
    sqlite3_commit_hook(t.connection()->handle(), nullptr, nullptr);
}

TEST_F(TableFixture, UsesARollbackJournalNeverWal) {
    auto journalMode = [](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
        sqlite3_step(st);
        const QString mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return mode;
    };
    EXPECT_EQ(journalMode(t.connection()->handle()), "delete");
    // A file switched to WAL elsewhere comes back to the rollback journal.
    t.Close();
    rawExec(t.filePath(), "PRAGMA journal_mode=WAL");
    t.Open();
    EXPECT_EQ(journalMode(t.connection()->handle()), "delete");
    add("x");
    t.Close();
    EXPECT_FALSE(QFileInfo::exists(folder.path("Working/T_s.dat-wal")));
}

TEST_F(TableFixture, ExposedFieldsFollowTheComponentNotTheFile) {
    t.Close();
    // The component knows three of the four fields, in another order.
    t.setPersistentFields({"餐别", "name", "用量"});
    t.Open();
    ASSERT_EQ(t.FieldCount(), 3);
    EXPECT_EQ(t.Fields(1).name(), "Name");
    t.Append();
    t.Fields(0).setValue("早餐");
    t.Fields(1).setValue("a");
    t.Post();

    // A field the component does not expose is kept untouched by its edits.
    DbTable all;
    all.setFolder("Working/");
    all.setTableName("T_s.dat");
    all.Open();
    all.First();
    all.Edit();
    all.FieldByName("Num").setValue(42);
    all.Post();
    t.First();
    t.Edit();
    t.Fields(2).setValue(3);
    t.Post();
    all.First();
    EXPECT_EQ(all.FieldByName("Num").asInteger(), 42);
    EXPECT_EQ(all.FieldByName("用量").asFloat(), 3.0);

    // A declared field missing in the file stops the open.
    t.Close();
    t.setPersistentFields({"Name", "Missing"});
    EXPECT_THROW(t.Open(), DbError);
    EXPECT_FALSE(t.Active());
}

// A component reopened on a file with its columns in another order keeps
// each field object, and its handler, with the field's name.
TEST_F(TableFixture, FieldObjectsFollowTheirNamesToAFileOfAnotherOrder) {
    DbTable other;
    other.setFolder("Working/");
    other.setTableName("U_s.dat");
    other.setFieldDefs({dbInteger("Num"), dbString("餐别", 8), dbFloat("用量"), dbString("name", 10)});
    other.CreateTable();

    int amountChanges = 0;
    t.FieldByName("用量").OnChange = [&](DbField&) { ++amountChanges; };
    t.Close();
    t.setTableName("U_s.dat");
    t.Open();
    ASSERT_EQ(t.FieldCount(), 4);
    EXPECT_EQ(t.Fields(0).name(), "Num");
    EXPECT_EQ(t.Fields(3).name(), "name");
    t.Append();
    t.FieldByName("Num").setValue(7);
    t.FieldByName("Name").setValue("x");
    EXPECT_EQ(amountChanges, 0);
    t.FieldByName("用量").setValue(5);
    EXPECT_EQ(amountChanges, 1);
    t.Post();

    other.Open();
    other.First();
    EXPECT_EQ(other.FieldByName("用量").asFloat(), 5.0);
    EXPECT_EQ(other.FieldByName("Num").asInteger(), 7);
    EXPECT_EQ(other.FieldByName("name").asString(), "x");
}

TEST_F(TableFixture, EventsAndEditStates) {
    int scrolls = 0, before = 0, after = 0, changes = 0;
    t.Close();
    t.setPersistentFields({"Name", "用量", "餐别", "Num"});
    // Handlers set before the open stay with the field across opens.
    t.FieldByName("用量").OnChange = [&](DbField& f) {
        ++changes;
        EXPECT_NE(f.table().State(), DbState::Browse);
    };
    t.Open();
    t.Close();
    t.Open();
    t.AfterScroll = [&](DbTable&) { ++scrolls; };
    t.BeforePost = [&](DbTable&) { ++before; };
    t.AfterPost = [&](DbTable&) { ++after; };

    // Edit on an empty table appends.
    t.Edit();
    EXPECT_EQ(t.State(), DbState::Insert);
    t.FieldByName("Name").setValue("a");
    t.Post();
    add("b");
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);

    t.First();
    EXPECT_EQ(scrolls, 1);
    changes = 0;
    t.Edit();
    t.FieldByName("用量").setValue(5);
    t.FieldByName("用量").setValue(5);  // every assignment counts
    EXPECT_EQ(changes, 2);
    // Moving on posts a changed row.
    t.Next();
    EXPECT_EQ(t.State(), DbState::Browse);
    EXPECT_EQ(before, 3);
    t.First();
    EXPECT_EQ(t.FieldByName("用量").asFloat(), 5.0);

    // Cancel restores; closing drops an unposted edit.
    t.Edit();
    t.FieldByName("Name").setValue("zz");
    t.Cancel();
    EXPECT_EQ(t.FieldByName("Name").asString(), "a");
    t.Edit();
    t.FieldByName("Name").setValue("zz");
    t.Close();
    t.Open();
    EXPECT_EQ(t.FieldByName("Name").asString(), "a");
    // Cancelling an insert leaves nothing behind; deleting on an empty view fails.
    t.Append();
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 2);
    t.setFilter(DbFilter::Equal("Name", "none"));
    EXPECT_THROW(t.Delete(), DbError);
}

TEST_F(TableFixture, CreateEmptyAndDeleteTables) {
    add("a");
    EXPECT_THROW(t.CreateTable(), DbError);  // open
    t.Close();
    EXPECT_THROW(t.CreateTable(), DbError);  // exists
    t.EmptyTable();
    t.Open();
    EXPECT_EQ(t.RecordCount(), 0);
    add("b");
    t.EmptyTable();  // open as well
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_TRUE(t.Eof());
    t.Close();
    t.DeleteTable();
    EXPECT_FALSE(t.Exists());
    EXPECT_THROW(t.Open(), DbError);
    EXPECT_THROW(t.EmptyTable(), DbError);
    EXPECT_THROW(t.DeleteTable(), DbError);
    // A file that is not a table refuses to open.
    folder.write("Working/Junk.dat", "not a table at all, just bytes");
    DbTable junk;
    junk.setFolder("Working/");
    junk.setTableName("Junk.dat");
    EXPECT_THROW(junk.Open(), DbError);
}

// A new table file killed while it is written is not under its name, so
// the next run makes it afresh; never a file cut short that no open takes.
TEST(TableCreate, AKilledCreateLeavesNoTableAndTheNextOneMakesIt) {
    static const char* const kChild = "SOTRA_TABLE_CREATE_KILL_CHILD";
    if (qEnvironmentVariableIsSet(kChild)) {
        armKillPoints();
        SetKillPointsInWrites(true);
        announceKillChildReady();
        DbSession::createFile(qEnvironmentVariable(kChild) + "Data/T.dat", smallLayout());
        return;
    }
    TestFolder t;
    const QString path = t.path("Data/T.dat");
    sweepKillPoints(
        kChild, t.root(), "TableCreate.AKilledCreateLeavesNoTableAndTheNextOneMakesIt",
        [&] {
            QDir(t.path("Data")).removeRecursively();
            t.mkdir("Data");
        },
        [&](const QString&) {
            EXPECT_FALSE(QFileInfo::exists(path));
            RemoveLeftoverTemporaries(path);
            EXPECT_TRUE(QDir(t.path("Data")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
            DbSession::createFile(path, smallLayout());
            EXPECT_EQ(rawCount(path, "SELECT count(*) FROM sotra_rows"), 0);
        });
}

// New files are written from one image per layout: layouts that differ only
// in a field's type (the same column type underneath) must not share one.
TEST_F(TableFixture, NewFilesKeepTheTypesTheirLayoutGives) {
    const std::vector<DbFieldList> layouts{{dbInteger("A"), dbMemo("B")},
                                           {dbBoolean("A"), dbMemo("B")},
                                           {dbBoolean("A"), dbString("B", 40)}};
    for (size_t i = 0; i < layouts.size(); ++i) {
        SCOPED_TRACE(i);
        DbTable made;
        made.setFolder("Working/");
        made.setTableName(QStringLiteral("L%1.dat").arg(i));
        made.setFieldDefs(layouts[i]);
        made.CreateTable();
        made.Open();
        ASSERT_NE(made.connection(), nullptr);
        EXPECT_EQ(made.connection()->layout(), layouts[i]);
        made.Close();
    }
}

// A closed file's connection is kept for the next open, which takes it back
// only while the file is the one it had and nothing has written to it.
TEST_F(TableFixture, AReopenSeesWhateverBefellTheFileWhileItWasClosed) {
    const QString path = folder.path("Working/T_s.dat");
    const QString other = folder.path("Working/Other_s.dat");
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        QStringList rows;  // empty: the open must fail
        bool sameOpen;
    };
    const std::vector<Case> cases{
        {"nothing", [] {}, {"a"}, true},
        {"a write by another program", [&] { rawExec(path, "UPDATE sotra_rows SET c0='b'"); }, {"b"}, false},
        {"a row added by another program",
         [&] { rawExec(path, "INSERT INTO sotra_rows(c0) VALUES('c')"); }, {"a", "c"}, false},
        {"replaced by another file",
         [&] {
             DbTable o;
             o.setFolder("Working/");
             o.setTableName("Other_s.dat");
             o.setFieldDefs(smallLayout());
             o.CreateTable();
             o.Open();
             o.Append();
             o.FieldByName("Name").setValue("d");
             o.Post();
             o.Close();
             ASSERT_TRUE(QFile::remove(path));
             ASSERT_TRUE(QFile::rename(other, path));
         },
         {"d"}, false},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(path)); }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!t.Exists()) {
            t.CreateTable();
        }
        t.Open();
        t.EmptyTable();
        add("a");
        const quint64 serial = t.connection()->serial();
        t.Close();
        // Kept, but no longer held: the file may be replaced or removed.
        EXPECT_FALSE(dbSession().isOpen(path));
        c.meanwhile();
        if (c.rows.isEmpty()) {
            EXPECT_THROW(t.Open(), DbError);
            continue;
        }
        t.Open();
        EXPECT_EQ(names(), c.rows);
        EXPECT_EQ(t.connection()->serial() == serial, c.sameOpen);
        t.Close();
    }
}

// Asked of the file whatever the filter, on the connection the table holds
// in its own session (as the data module's tables are): no other opening.
TEST_F(TableFixture, FileHasRowsIsAskedOnTheTablesOwnConnection) {
    DbSession own;
    // A new table of the small layout in Working/, open.
    auto makeOpen = [](DbTable& tb, const QString& file) {
        tb.setFolder("Working/");
        tb.setTableName(file);
        tb.setFieldDefs(smallLayout());
        tb.CreateTable();
        tb.Open();
    };
    DbTable u("U", nullptr, &own);
    makeOpen(u, "U_s.dat");
    u.Append();
    u.FieldByName("Name").setValue("a");
    u.Post();
    u.setFilter(DbFilter::Equal("Name", "none"));
    const quint64 serial = u.connection()->serial();
    EXPECT_EQ(u.RecordCount(), 0);
    EXPECT_TRUE(u.FileHasRows());
    DbTable next("N", nullptr, &own);
    makeOpen(next, "N_s.dat");
    EXPECT_EQ(next.connection()->serial(), serial + 1) << "a connection was opened in between";
    u.EmptyTable();
    EXPECT_FALSE(u.FileHasRows());
}

TEST_F(TableFixture, BinaryBooleanAndMemoFieldsRoundTrip) {
    t.Close();
    DbTable m;
    m.setFolder("Working/");
    m.setTableName("M.dat");
    m.setFieldDefs({dbString("K", 4), dbMemo("Text"), dbGraphic("Picture"), dbBoolean("Flag")});
    m.CreateTable();
    m.Open();
    const QString longText(5000, QChar(u'食'));
    const QByteArray pic("\x00\xff\xd8 jpeg", 8);
    m.Append();
    m.FieldByName("Text").setValue(longText);
    m.FieldByName("Picture").setValue(pic);
    m.FieldByName("Flag").setAsString("True");
    m.Post();
    m.Close();
    m.Open();
    EXPECT_EQ(m.FieldByName("Text").asString(), longText);
    EXPECT_EQ(m.FieldByName("Picture").asBytes(), pic);
    EXPECT_TRUE(m.FieldByName("Flag").asBoolean());
    EXPECT_EQ(m.fileLayout(), (DbFieldList{dbString("K", 4), dbMemo("Text"), dbGraphic("Picture"), dbBoolean("Flag")}));
}

// Whether a table holds a file open, asked by any path to the file: through
// a link to it or to its folder too.
TEST_F(TableFixture, IsOpenFindsTheFileByAnyPathToIt) {
    const QString path = folder.path("Working/T_s.dat");
    ASSERT_TRUE(QFile::link(path, folder.path("Working/Link_s.dat")));
    ASSERT_TRUE(QFile::link(folder.path("Working"), folder.path("Linked")));
    folder.write("Working/Other_s.dat", "x");
    struct Case {
        const char* what;
        QString path;
        bool open;
    };
    const Case cases[] = {
        {"the path", path, true},
        {"a link to the file", folder.path("Working/Link_s.dat"), true},
        {"through a linked folder", folder.path("Linked/T_s.dat"), true},
        {"another file", folder.path("Working/Other_s.dat"), false},
        {"a missing file", folder.path("Working/None_s.dat"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(dbSession().isOpen(c.path), c.open) << c.what;
    t.Close();
    for (const Case& c : cases) EXPECT_FALSE(dbSession().isOpen(c.path)) << c.what;
}

// ---------------------------------------------------------------------------
// Files from outside

struct ImportFixture : TableFixture {
    QString source() { return folder.path("Temp_/In_s.dat"); }
    QString target() { return folder.path("Working/Out_s.dat"); }

    // A well-formed table file of ours, with rows, to spoil.
    void makeSource() {
        folder.mkdir("Temp_");
        DbTable s;
        s.setFolder("Temp_/");
        s.setTableName("In_s.dat");
        s.setFieldDefs(smallLayout());
        s.CreateTable();
        s.Open();
        for (const char* n : {"one", "two"}) {
            s.Append();
            s.FieldByName("Name").setValue(n);
            s.FieldByName("用量").setValue(1.5);
            s.Post();
        }
        s.Close();
    }
};

TEST_F(ImportFixture, AGoodFileIsCopiedRowByRowIntoAFreshTable) {
    makeSource();
    // Values as another writer could have left them: too long, wrong storage class.
    rawExec(source(), "INSERT INTO sotra_rows(c0, c1, c3) VALUES('abcdefghijklmnop', '2.25', 'x')");
    folder.write("Working/Out_s.dat", "old");
    const DbFieldList layout = importTableFile(source(), target());
    EXPECT_EQ(layout, smallLayout());
    DbTable out;
    out.setFolder("Working/");
    out.setTableName("Out_s.dat");
    out.Open();
    EXPECT_EQ(names(out), (QStringList{"one", "two", "abcdefghij"}));
    out.Last();
    EXPECT_EQ(out.FieldByName("用量").asFloat(), 2.25);
}

// The question asked during the import is answered of the copy as written
// (values re-cut), as dbFileRowsMatching answers it of the file afterwards.
TEST_F(ImportFixture, AQuestionIsAnsweredOfTheCopyAsItIsWritten) {
    makeSource();
    rawExec(source(), "INSERT INTO sotra_rows(c0) VALUES('abcdefghijklmnop')");
    DbFieldList wider = smallLayout();
    wider[0].size = 20;
    struct Case {
        const char* what;
        DbFileQuestion question;
        DbFileRows answer;
    };
    const Case cases[] = {
        {"re-cut name", {smallLayout(), DbFilter::Equal("Name", "abcdefghij")}, DbFileRows::SomeMatch},
        {"a meal no row has", {smallLayout(), DbFilter::Equal("餐别", "午餐")}, DbFileRows::NoneMatch},
        {"no meal", {smallLayout(), DbFilter::Equal("餐别", QVariant()) || DbFilter::Equal("Name", "x")},
         DbFileRows::SomeMatch},
        {"no row without a name", {smallLayout(), DbFilter::Equal("Name", QVariant())}, DbFileRows::NoneMatch},
        {"any row", {smallLayout(), DbFilter()}, DbFileRows::SomeMatch},
        {"another layout", {wider, DbFilter()}, DbFileRows::OtherLayout},
        {"a name asked for as cut", {smallLayout(), DbFilter::Equal("Name", "abcdefghijklmnop")}, DbFileRows::SomeMatch},
        {"a name besides two", {smallLayout(), DbFilter::NotEqual("Name", "one") && DbFilter::NotEqual("Name", "two")},
         DbFileRows::SomeMatch},
        {"a meal", {smallLayout(), DbFilter::NotEqual("餐别", QVariant())}, DbFileRows::NoneMatch},
        {"none of the names",
         {smallLayout(), DbFilter::NotEqual("Name", "one") && DbFilter::NotEqual("Name", "two") &&
                             DbFilter::NotEqual("Name", "abcdefghij")},
         DbFileRows::NoneMatch},
        {"an amount", {smallLayout(), DbFilter::Equal("用量", 1.5) && DbFilter::Equal("Name", "two")},
         DbFileRows::SomeMatch},
        {"no amount", {smallLayout(), DbFilter::Equal("用量", QVariant()) && DbFilter::Equal("Name", "one")},
         DbFileRows::NoneMatch},
        {"a part of a name", {smallLayout(), DbFilter::Contains("Name", "fgh")}, DbFileRows::SomeMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbFileRows answer = c.answer == DbFileRows::SomeMatch ? DbFileRows::NoneMatch : DbFileRows::SomeMatch;
        EXPECT_EQ(importTableFile(source(), target(), -1, &c.question, &answer), smallLayout());
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(dbFileRowsMatching(target(), c.question.layout, c.question.filter), c.answer);
    }
}

TEST_F(ImportFixture, EachValueNotStoredAsOursWouldBeIsConvertedOnImport) {
    // One such value in an otherwise clean file; the stored class and value of
    // the imported row (columns: Name String(10), 用量 Float, 餐别 String(8), Num Integer).
    struct Case { const char* what; const char* insert; const char* query; const char* expected; } cases[] = {
        {"text too long in GBK", "INSERT INTO sotra_rows(c0) VALUES('一二三四五六')", "c0", "text:'一二三四五'"},
        {"broken UTF-8", "INSERT INTO sotra_rows(c0) VALUES(CAST(X'6180' AS TEXT))", "hex(CAST(c0 AS BLOB))",
         "text:'61EFBFBD'"},
        {"empty text", "INSERT INTO sotra_rows(c0) VALUES('')", "c0", "null:NULL"},
        {"number in a text field", "INSERT INTO sotra_rows(c0) VALUES(12)", "c0", "text:'12'"},
        {"integer in a real field", "INSERT INTO sotra_rows(c1) VALUES(3)", "c1", "real:3.0"},
        {"text in a real field", "INSERT INTO sotra_rows(c1) VALUES('2.25')", "c1", "real:2.25"},
        {"real in an integer field", "INSERT INTO sotra_rows(c3) VALUES(2.5)", "c3", "integer:2"},
        {"text in an integer field", "INSERT INTO sotra_rows(c3) VALUES(' 7')", "c3", "integer:7"},
    };
    for (const auto& c : cases) {
        QFile::remove(source());
        makeSource();
        rawExec(source(), c.insert);
        QFile::remove(target());
        ASSERT_NO_THROW(importTableFile(source(), target())) << c.what;
        const QByteArray q = QByteArray("SELECT typeof(") + c.query + ") || ':' || quote(" + c.query +
                             ") FROM sotra_rows ORDER BY id DESC LIMIT 1";
        EXPECT_EQ(rawText(target(), q.constData()), QString::fromUtf8(c.expected)) << c.what;
        EXPECT_EQ(rawCount(target(), "SELECT count(*) FROM sotra_rows"), 3) << c.what;
    }
    // A value no field can hold refuses the file.
    QFile::remove(source());
    makeSource();
    rawExec(source(), "INSERT INTO sotra_rows(c1) VALUES(9e999)");
    folder.write("Working/Out_s.dat", "keep me");
    EXPECT_THROW(importTableFile(source(), target()), DbError);
    EXPECT_EQ(folder.read("Working/Out_s.dat"), "keep me");
}

TEST_F(ImportFixture, ImportedTextIsStoredAsOurOwnWriteOfItWouldStoreIt) {
    // Text the import may keep byte for byte and text it must convert: each
    // lands as our own write of the same characters stores it (Name String(10)).
    const QByteArray texts[] = {
        "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE4\xBA\x94\xE5\x85\xAD",  // five CJK: fits exactly
        "ab\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B",            // ASCII and CJK: fits exactly
        "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE4\xBA\x94\xE5\x85\xAD\xE4\xB8\x83",  // six CJK: cut
        "\xC3\xA9\xC3\xA9",                                              // outside CJK: counted wide
        "\xF0\x9F\x8D\x8E",                                              // above the basic plane
        "\xF0\x9F\x8D\x8E\xF0\x9F\x8D\x8E",                              // two of them: past the bound
        "a\xED\xA0\x80",                                                 // an encoded surrogate
        "a\xE0\x80\xAF",                                                 // an overlong form
        "\xEF\xBB\xBFx",                                                 // a byte order mark
        "ab\xE4\xB8",                                                    // cut inside a character
        "\xF4\x90\x80\x80",                                              // past the last code point
    };
    for (const QByteArray& text : texts) {
        t.Append();
        t.FieldByName("Name").setValue(QString::fromUtf8(text));
        t.Post();
        const QString ours = rawText(t.filePath(), "SELECT quote(CAST(c0 AS BLOB)) FROM sotra_rows ORDER BY id DESC LIMIT 1");
        QFile::remove(source());
        makeSource();
        rawExec(source(), ("INSERT INTO sotra_rows(c0) VALUES(CAST(X'" + text.toHex() + "' AS TEXT))").constData());
        QFile::remove(target());
        ASSERT_NO_THROW(importTableFile(source(), target())) << text.toHex().constData();
        EXPECT_EQ(rawText(target(), "SELECT quote(CAST(c0 AS BLOB)) FROM sotra_rows ORDER BY id DESC LIMIT 1"), ours)
            << text.toHex().constData();
    }
}

TEST_F(ImportFixture, AFileStoredAsOursWouldStoreItIsCopiedValueForValueWithIdsFromOne) {
    makeSource();
    rawExec(source(),
            "INSERT INTO sotra_rows(c0, c1, c2, c3) VALUES('早餐米饭', 0.1, '加餐', -4);"
            "INSERT INTO sotra_rows(c0, c1, c2, c3) VALUES('x', NULL, NULL, NULL);"
            "DELETE FROM sotra_rows WHERE c0='two';");
    importTableFile(source(), target());
    const char* all =
        "SELECT group_concat(id || '|' || quote(c0) || typeof(c1) || quote(c1) || quote(c2) || typeof(c3) || quote(c3), ';') "
        "FROM (SELECT * FROM sotra_rows ORDER BY id)";
    EXPECT_EQ(rawText(target(), "SELECT group_concat(id) FROM sotra_rows"), "1,2,3");
    // The same values in the same order; only the ids are new.
    const QString in = rawText(source(), all), out = rawText(target(), all);
    EXPECT_EQ(out.section(u';', 0, 0).section(u'|', 1), in.section(u';', 0, 0).section(u'|', 1));
    EXPECT_EQ(out.section(u';', 1, 1).section(u'|', 1), in.section(u';', 1, 1).section(u'|', 1));
    EXPECT_EQ(out.section(u';', 2, 2).section(u'|', 1), in.section(u';', 2, 2).section(u'|', 1));
    EXPECT_TRUE(out.contains(QStringLiteral("'早餐米饭'real0.1'加餐'integer-4"))) << qPrintable(out);
}

// Each refused for its own reason (the refusal names it), the target kept.
// Files made from scratch are built with plain sqlite3, not with our
// writer: one of our two tables alone, or a third table beside them.
TEST_F(ImportFixture, HostileFilesAreRefusedWithoutRunningAnything) {
    // A file from scratch: our field list and rows tables as our writer makes
    // them for one String(10) field, each with a row.
    const QByteArray fields =
        "CREATE TABLE sotra_fields(no INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL, "
        "size INTEGER NOT NULL); INSERT INTO sotra_fields VALUES(0, 'Name', 'String', 10);";
    const QByteArray rows =
        "CREATE TABLE sotra_rows(id INTEGER PRIMARY KEY, c0 TEXT); INSERT INTO sotra_rows(c0) VALUES('one');";
    const QByteArray other = "CREATE TABLE other(x);";
    struct Case {
        const char* what;
        bool fromScratch;  // else our writer's file, changed by `sql`
        QByteArray sql;
        const char* reason;  // nullptr: taken
    } cases[] = {
        {"trigger", false, "CREATE TRIGGER tr AFTER INSERT ON sotra_rows BEGIN DELETE FROM sotra_rows; END;",
         "holds a trigger"},
        {"view", false, "CREATE VIEW v AS SELECT * FROM sotra_rows;", "holds a view"},
        {"index", false, "CREATE INDEX ix ON sotra_rows(c0);", "holds an index"},
        {"extra table", false, "CREATE TABLE other(x);", "unexpected table"},
        {"layout off its field list", false, "UPDATE sotra_fields SET type='Float' WHERE no=0;",
         "layout does not match its field list"},
        {"unknown type", false, "UPDATE sotra_fields SET type='Evil' WHERE no=0;", "field list"},
        {"generated column", false,
         "DROP TABLE sotra_rows; CREATE TABLE sotra_rows(id INTEGER PRIMARY KEY, c0 TEXT, c1 REAL, c2 TEXT, "
         "c3 INTEGER AS (length(c0)));",
         "layout does not match its field list"},
        {"both tables from scratch", true, fields + rows, nullptr},
        {"field list alone", true, fields, "not a table file"},
        {"rows alone", true, rows, "not a table file"},
        {"no table", true, "CREATE TABLE x(y); DROP TABLE x;", "not a table file"},
        {"a third table", true, fields + rows + other, "unexpected table"},
        {"a third table for the field list", true, rows + other, "unexpected table"},
        {"field list of another shape", true,
         "CREATE TABLE sotra_fields(no INTEGER PRIMARY KEY, name TEXT, type TEXT, size INTEGER);"
         "INSERT INTO sotra_fields VALUES(0, 'Name', 'String', 10);" + rows,
         "unexpected table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(source());
        if (c.fromScratch)
            folder.mkdir("Temp_");
        else
            makeSource();
        rawExec(source(), c.sql.constData());
        folder.write("Working/Out_s.dat", "keep me");
        if (!c.reason) {
            ASSERT_NO_THROW(importTableFile(source(), target()));
            EXPECT_EQ(rawText(target(), "SELECT group_concat(c0) FROM sotra_rows"), "one");
            continue;
        }
        try {
            importTableFile(source(), target());
            ADD_FAILURE() << "taken";
        } catch (const DbError& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).endsWith(QStringLiteral("refused (%1)").arg(c.reason)))
                << e.what();
        }
        EXPECT_EQ(folder.read("Working/Out_s.dat"), "keep me");
    }
    QFile::remove(source());
    folder.write("Temp_/In_s.dat", QByteArray(4096, 'x'));
    EXPECT_THROW(importTableFile(source(), target()), DbError);
}

// Damage to a received file: refused when the copy meets it (the rows, the
// schema, an end cut off), or left behind when the copy never reads it (a free
// page): the copy is then a sound table with every row.
TEST_F(ImportFixture, DamagedFilesAreRefusedOrImportedWithoutTheirDamage) {
    makeSource();
    // Rows over several leaf pages below an interior root, and free pages.
    rawExec(source(),
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
            "INSERT INTO sotra_rows(c0, c1, c3) SELECT 'row' || i, i, i FROM n;"
            "CREATE TABLE spare(x); INSERT INTO spare SELECT zeroblob(3000) FROM sotra_rows LIMIT 5; DROP TABLE spare;");
    QFile in(source());
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    in.close();
    auto u16 = [](const QByteArray& b, qsizetype at) { return (quint8(b[at]) << 8) | quint8(b[at + 1]); };
    auto u32 = [&](const QByteArray& b, qsizetype at) { return quint32(u16(b, at)) << 16 | quint32(u16(b, at + 2)); };
    const qsizetype page = u16(good, 16);
    auto at = [page](quint32 n) { return qsizetype(n - 1) * page; };
    const quint32 root = quint32(rawCount(source(), "SELECT rootpage FROM sqlite_schema WHERE name='sotra_rows'"));
    ASSERT_EQ(good[at(root)], 0x05) << "the rows' root is an interior page";
    const quint32 firstLeaf = u32(good, at(root) + u16(good, at(root) + 12));
    const quint32 freeTrunk = u32(good, 32);
    ASSERT_GT(freeTrunk, 0u);

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> spoil;
        bool taken;
    } cases[] = {
        {"a leaf of rows of no page type", [&](QByteArray& b) { b[at(firstLeaf)] = 0; }, false},
        {"a leaf claiming more cells than it holds",
         [&](QByteArray& b) { b[at(firstLeaf) + 3] = char(0xFF), b[at(firstLeaf) + 4] = char(0xFF); }, false},
        {"a leaf linked twice", [&](QByteArray& b) { b.replace(at(root) + 8, 4, b.mid(at(root) + u16(b, at(root) + 12), 4)); },
         false},
        {"the end cut off", [&](QByteArray& b) { b.truncate(at(firstLeaf) + page / 2); }, false},
        {"the schema page spoilt", [&](QByteArray& b) { b[100] = 0; }, false},
        {"a free page of garbage", [&](QByteArray& b) { b.replace(at(freeTrunk), page, QByteArray(page, char(0x7F))); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = good;
        c.spoil(bytes);
        for (const bool fromFile : {true, false}) {
            folder.write("Temp_/In_s.dat", bytes);
            folder.write("Working/Out_s.dat", "keep me");
            try {
                if (fromFile)
                    importTableFile(source(), target());
                else
                    importTableData(bytes, source(), target(), -1, nullptr, nullptr);
                EXPECT_TRUE(c.taken) << "taken, from the " << (fromFile ? "file" : "bytes");
                EXPECT_EQ(rawText(target(), "PRAGMA integrity_check"), "ok");
                EXPECT_EQ(rawCount(target(), "SELECT count(*) FROM sotra_rows"), 602);
            } catch (const DbError& e) {
                EXPECT_FALSE(c.taken) << e.what();
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("refused"))) << e.what();
                EXPECT_EQ(folder.read("Working/Out_s.dat"), "keep me");
            }
        }
    }
}

// A full disk for real: the child's file size limit lies below the copy's
// size, so the kernel refuses the copy's bytes past it. The import says so,
// the old target stays, and nothing is left beside it.
TEST_F(ImportFixture, FullDiskImportFailsAndKeepsTheOldTarget) {
    static const char* const kChild = "SOTRA_IMPORT_FULL_DISK_CHILD";
    if (qEnvironmentVariableIsSet(kChild)) {
        const QString root = qEnvironmentVariable(kChild);
        limitFileSizeOfThisProcess(4096);
        EXPECT_THROW(importTableFile(root + "Temp_/In_s.dat", root + "Working/Out_s.dat"), DbError);
        return;
    }
    makeSource();
    ASSERT_GT(QFileInfo(source()).size(), 4096);
    folder.write("Working/Out_s.dat", "keep me");
    const FinishedChildRun run =
        runChildToEnd(kChild, folder.root(), "ImportFixture.FullDiskImportFailsAndKeepsTheOldTarget");
    EXPECT_TRUE(run.passed) << run.out.constData();
    EXPECT_EQ(folder.read("Working/Out_s.dat"), "keep me");
    EXPECT_EQ(QDir(folder.path("Working")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Out_s.dat", "T_s.dat"}));
}

TEST_F(ImportFixture, TriggersInAFileNeverRunOnOrdinaryOpen) {
    makeSource();
    rawExec(source(),
            "CREATE TABLE log(x); CREATE TRIGGER tr AFTER INSERT ON sotra_rows BEGIN INSERT INTO log VALUES(1); END;"
            "CREATE TRIGGER tu AFTER UPDATE ON sotra_rows BEGIN INSERT INTO log VALUES(2); END;");
    DbTable s;
    s.setFolder("Temp_/");
    s.setTableName("In_s.dat");
    s.Open();
    s.Append();
    s.FieldByName("Name").setValue("three");
    s.Post();
    s.First();
    s.Edit();
    s.FieldByName("Name").setValue("uno");
    s.Post();
    s.Close();
    EXPECT_EQ(rawCount(source(), "SELECT count(*) FROM log"), 0);
    EXPECT_EQ(rawCount(source(), "SELECT count(*) FROM sotra_rows"), 3);
}

// Working copies skip the sync per commit; master tables (SdbFile/, CYLib/)
// and files anywhere else are synced at every commit.
TEST(TableSync, DependsOnTheFolderBelowTheProgramFolder) {
    TestFolder folder;
    const QTemporaryDir elsewhere;
    struct Case {
        QString folder;
        int synchronous;  // 0 OFF, 2 FULL
    };
    const Case cases[] = {
        {folder.path("Working"), 0},  {folder.path("Temp_"), 0},          {folder.path("Temp_/open-1"), 0},
        {folder.path("SdbFile"), 2},  {folder.path("CYLib"), 2},          {folder.path("UserFile"), 2},
        {folder.path("Working2"), 2}, {elsewhere.path() + "/Working", 2}, {folder.root(), 2},
    };
    for (const Case& c : cases) {
        QDir().mkpath(c.folder);
        for (bool created : {true, false}) {
            DbTable t;
            t.setFolder(c.folder);
            t.setTableName("S.dat");
            t.setFieldDefs(smallLayout());
            if (created) t.CreateTable();
            t.Open();
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(t.connection()->handle(), "PRAGMA synchronous", -1, &st, nullptr),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int(st, 0), c.synchronous) << c.folder.toStdString();
            sqlite3_finalize(st);
        }
    }
}

// A run of imports from bytes reads each table's field list as it is, though
// the tables before had one of the same columns: other names, another size,
// two names alike in letter case, a list cut short.
TEST_F(ImportFixture, EachTableOfARunHasItsOwnFieldList) {
    makeSource();
    const QByteArray first = folder.read("Temp_/In_s.dat");
    auto edited = [&](const char* sql) {
        folder.write("Temp_/In_s.dat", first);
        rawExec(source(), sql);
        return folder.read("Temp_/In_s.dat");
    };
    DbFieldList renamed = smallLayout(), wider = smallLayout();
    renamed[2].name = QStringLiteral("Other");
    wider[0].size = 20;
    const struct {
        const char* what;
        QByteArray bytes;
        std::optional<DbFieldList> layout;  // none: refused
    } cases[] = {
        {"as made", first, smallLayout()},
        {"a field renamed", edited("UPDATE sotra_fields SET name='Other' WHERE no=2"), renamed},
        {"as made again", first, smallLayout()},
        {"a text field wider", edited("UPDATE sotra_fields SET size=20 WHERE no=0"), wider},
        {"two names alike", edited("UPDATE sotra_fields SET name='name' WHERE no=2"), std::nullopt},
        {"the last field gone", edited("DELETE FROM sotra_fields WHERE no=3"), std::nullopt},
        {"a field of another type than its column", edited("UPDATE sotra_fields SET type='Integer' WHERE no=1"),
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const DbFieldList layout = importTableData(c.bytes, source(), target(), -1, nullptr, nullptr);
            ASSERT_TRUE(c.layout);
            EXPECT_EQ(layout, *c.layout);
        } catch (const DbError& e) {
            EXPECT_FALSE(c.layout) << e.what();
        }
    }
    releaseKeptImportConnections();
}

// Imports from bytes keep a writer per layout and empty it between tables:
// each table written after others of either layout, larger or smaller, is
// the file a fresh writer makes of it, with the header a commit gives it.
TEST_F(ImportFixture, EachTableOfARunIsTheFileAFreshWriterMakesOfIt) {
    makeSource();
    const QByteArray small = folder.read("Temp_/In_s.dat");
    rawExec(source(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                      "INSERT INTO sotra_rows(c0, c1, c3) SELECT 'row' || i, i, i FROM n;");
    const QByteArray large = folder.read("Temp_/In_s.dat");
    DbTable other;
    other.setFolder("Temp_/");
    other.setTableName("In_m.dat");
    other.setFieldDefs({dbString("饭菜名称", 20), dbString("餐别", 8)});
    other.CreateTable();
    other.Open();
    other.Append();
    other.FieldByName("饭菜名称").setValue("早餐食谱");
    other.Post();
    other.Close();
    const QByteArray dishes = folder.read("Temp_/In_m.dat");

    auto fresh = [&](const QByteArray& bytes) {
        releaseKeptImportConnections();
        importTableData(bytes, source(), target(), -1, nullptr, nullptr);
        releaseKeptImportConnections();
        return folder.read("Working/Out_s.dat");
    };
    const QByteArray run[] = {large, dishes, small, large, small, dishes, large};
    QList<QByteArray> expected;
    for (const QByteArray& b : run) expected.append(fresh(b));
    for (size_t i = 0; i < std::size(run); ++i) {
        SCOPED_TRACE(i);
        importTableData(run[i], source(), target(), -1, nullptr, nullptr);
        const QByteArray written = folder.read("Working/Out_s.dat");
        EXPECT_EQ(written, expected[qsizetype(i)]);
        // Change counter, the count's valid-for number and the library version.
        EXPECT_EQ(written.mid(24, 4), written.mid(92, 4));
        EXPECT_NE(written.mid(24, 4), QByteArray(4, '\0'));
        EXPECT_EQ(qFromBigEndian<quint32>(written.constData() + 96), quint32(sqlite3_libversion_number()));
    }
    releaseKeptImportConnections();
    EXPECT_EQ(rawText(target(), "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(rawCount(target(), "SELECT count(*) FROM sotra_rows"), 602);
}
