#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "platform/DbTableModel.h"
#include "platform/DbSession.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// Fails the test on every complaint of QAbstractItemModelTester.
QStringList g_modelFailures;
void collectFailures(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type != QtDebugMsg && type != QtInfoMsg) g_modelFailures << msg;
}

struct ModelFixture : ::testing::Test {
    TestFolder folder;
    DbTable t{"T"};
    QtMessageHandler previous = nullptr;

    void SetUp() override {
        g_modelFailures.clear();
        previous = qInstallMessageHandler(collectFailures);
        folder.mkdir("Working");
        t.setFolder("Working/");
        t.setTableName("G.dat");
        t.setFieldDefs({dbString("Name", 10), dbFloat("用量"), dbString("餐别", 8)});
        t.CreateTable();
        t.Open();
    }
    void TearDown() override {
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_modelFailures.isEmpty()) << g_modelFailures.join('\n').toStdString();
    }
    void add(const QString& name, const QVariant& amount, const QString& meal) {
        t.Append();
        t.FieldByName("Name").setValue(name);
        t.FieldByName("用量").setValue(amount);
        t.FieldByName("餐别").setValue(meal);
        t.Post();
    }
    static QString cell(const DbTableModel& m, int r, int c) { return m.data(m.index(r, c)).toString(); }
};

}  // namespace

TEST_F(ModelFixture, FollowsEveryChangeOfTheTableConsistently) {
    DbTableModel model(&t);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "用量");

    add("a", 1.5, "早餐");
    add("b", QVariant(), "午餐");
    add("c", 0.0, "早餐");
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(model, 0, 1), "1.5");
    EXPECT_FALSE(model.data(model.index(1, 1)).isValid());  // null shows nothing
    EXPECT_EQ(cell(model, 2, 1), "0");

    // The row being inserted shows as an extra last row until posted or cancelled.
    t.Append();
    EXPECT_EQ(model.rowCount(), 4);
    t.FieldByName("Name").setValue("new");
    EXPECT_EQ(cell(model, 3, 0), "new");
    t.Cancel();
    EXPECT_EQ(model.rowCount(), 3);

    // Live filter: the edited row leaves the grid.
    t.setFilter(DbFilter::Equal("餐别", "早餐"));
    EXPECT_EQ(model.rowCount(), 2);
    t.First();
    t.Edit();
    t.FieldByName("餐别").setValue("晚餐");
    t.Post();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(cell(model, 0, 0), "c");

    // Another component on the same file appends a matching row.
    DbTable other;
    other.setFolder("Working/");
    other.setTableName("G.dat");
    other.Open();
    other.Append();
    other.FieldByName("Name").setValue("d");
    other.FieldByName("餐别").setValue("早餐");
    other.Post();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(model, 1, 0), "d");

    t.Last();
    t.Delete();
    EXPECT_EQ(model.rowCount(), 1);
    t.clearFilter();
    EXPECT_EQ(model.rowCount(), 3);
    t.Close();
    EXPECT_EQ(model.rowCount(), 0);
    t.Open();
    EXPECT_EQ(model.rowCount(), 3);
}

TEST_F(ModelFixture, EditingACellMovesTheCursorSetsTheFieldAndPosts) {
    add("a", 1, "早餐");
    add("b", 2, "早餐");
    int changes = 0;
    t.FieldByName("用量").OnChange = [&](DbField&) { ++changes; };
    DbTableModel model(&t);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    EXPECT_TRUE(model.setData(model.index(1, 1), "2.75"));
    EXPECT_EQ(t.RecNo(), 2);
    EXPECT_EQ(t.State(), DbState::Browse);
    EXPECT_EQ(changes, 1);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole).toDouble(), 2.75);
    // Bad input is refused and the row is left as it was.
    EXPECT_FALSE(model.setData(model.index(0, 1), "abc"));
    t.Cancel();
    EXPECT_EQ(cell(model, 0, 1), "1");

    // Chosen columns, captions and read-only columns.
    model.setColumns({"餐别", "name"});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(cell(model, 0, 1), "a");
    model.setHeaderData(1, Qt::Horizontal, "食物名称");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "食物名称");
    model.setColumnReadOnly(1, true);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), "x"));
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

// An amount typed into the grid whose change handler posts the row and
// appends an empty one for the next entry: only the edited row is stored.
TEST_F(ModelFixture, EditThatAppendsTheNextRowLeavesItUnposted) {
    add("a", 1.0, "早餐");
    DbTableModel model(&t);
    t.FieldByName("用量").OnChange = [this](DbField&) {
        t.Post();
        t.Append();
    };
    ASSERT_TRUE(model.setData(model.index(0, 1), 150.0));
    t.FieldByName("用量").OnChange = nullptr;
    EXPECT_EQ(t.State(), DbState::Insert);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 1);
    t.First();
    EXPECT_DOUBLE_EQ(t.FieldByName("用量").asFloat(), 150.0);
}

// A write the file refuses (full disk, lock) is reported once and the row
// keeps its old value; reads go on working and the next write succeeds.
TEST_F(ModelFixture, FailedWriteSaysSoAndKeepsTheRow) {
    add("a", 1, "早餐");
    DbTableModel model(&t);
    ScriptedPrompter sp;
    dbSetWriteFailure(true);
    EXPECT_FALSE(model.setData(model.index(0, 1), "2"));
    t.Append();
    t.FieldByName("Name").setValue("b");
    EXPECT_THROW(t.Post(), DbError);
    t.Cancel();
    dbSetWriteFailure(false);
    EXPECT_EQ(t.State(), DbState::Browse);
    EXPECT_EQ(cell(model, 0, 1), "1");
    EXPECT_EQ(sp.texts(), QStringList{"磁盘错误！"});
    g_modelFailures.clear();  // the logged engine text is expected here

    EXPECT_TRUE(model.setData(model.index(0, 1), "3"));
    EXPECT_EQ(cell(model, 0, 1), "3");
}
