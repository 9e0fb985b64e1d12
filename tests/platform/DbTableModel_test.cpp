#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <functional>
#include <stdexcept>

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

// Any other error an edit's handlers raise stops at the grid too: nothing
// unwinds through the item view, the row keeps its value and the user is told.
TEST_F(ModelFixture, OtherErrorOfAnEditSaysSoAndKeepsTheRow) {
    add("a", 1, "早餐");
    DbTableModel model(&t);
    ScriptedPrompter sp;
    t.FieldByName("用量").OnChange = [](DbField&) { throw std::runtime_error("reader refused"); };
    EXPECT_FALSE(model.setData(model.index(0, 1), "2"));
    t.FieldByName("用量").OnChange = nullptr;
    EXPECT_EQ(t.State(), DbState::Browse);
    EXPECT_EQ(cell(model, 0, 1), "1");
    EXPECT_EQ(sp.texts(), QStringList{"操作未完成！"});
    g_modelFailures.clear();
}

// A second component on the file, filtered to breakfast with a grid's model
// on it, follows every write of the first without a full re-read: after each
// step its view, its model and its cursor are what a fresh component shows,
// and only a rolled-back transaction resets the model.
TEST_F(ModelFixture, AnotherComponentFollowsEachWrittenRow) {
    add("a", 1, "早餐");
    add("b", 2, "午餐");
    add("c", 3, "早餐");
    DbTable other{"Other"};
    other.setFolder("Working/");
    other.setTableName("G.dat");
    other.Open();
    other.setFilter(DbFilter::Equal("餐别", "早餐"));
    DbTableModel model(&other);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    auto at = [this](const QString& name) {
        t.clearFilter();
        ASSERT_TRUE(t.Locate("Name", name)) << name.toStdString();
    };
    auto setMeal = [&](const QString& name, const QString& meal) {
        at(name);
        t.Edit();
        t.FieldByName("餐别").setValue(meal);
        t.Post();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        QString otherCurrent;  // the other's cursor after the step
        bool reset = false;
    };
    const std::vector<Step> steps = {
        {"a matching row is inserted", [&] { add("d", 4, "早餐"); }, "a"},
        {"a row of another meal is inserted", [&] { add("e", 5, "晚餐"); }, "a"},
        {"an edit moves a row out", [&] { setMeal("a", "午餐"); }, "c"},
        {"an edit moves a row in", [&] { setMeal("b", "早餐"); }, "c"},
        {"a value changes in place",
         [&] {
             at("c");
             t.Edit();
             t.FieldByName("用量").setValue(30);
             t.Post();
         },
         "c"},
        {"the current row is deleted",
         [&] {
             at("c");
             t.Delete();
         },
         "d"},
        {"a transaction is rolled back",
         [&] {
             DbBulkWrite bulk(t);
             add("f", 6, "早餐");
             at("d");
             t.Delete();
             bulk.rollback();
         },
         "d", true},
        {"a transaction is committed",
         [&] {
             DbBulkWrite bulk(t);
             add("g", 7, "早餐");
             add("h", 8, "午餐");
             bulk.commit();
         },
         "d"},
    };
    other.First();
    for (const Step& s : steps) {
        resets.clear();
        if (QString(s.what) == "the current row is deleted") {
            ASSERT_TRUE(other.Locate("Name", "c"));
        }
        s.act();
        DbTable fresh;
        fresh.setFolder("Working/");
        fresh.setTableName("G.dat");
        fresh.Open();
        fresh.setFilter(DbFilter::Equal("餐别", "早餐"));
        QStringList want, shown;
        for (fresh.First(); !fresh.Eof(); fresh.Next())
            want << fresh.FieldByName("Name").asString() + "=" + fresh.FieldByName("用量").asString();
        for (int r = 0; r < model.rowCount(); ++r) shown << cell(model, r, 0) + "=" + cell(model, r, 1);
        EXPECT_EQ(shown, want) << s.what;
        EXPECT_EQ(other.RecordCount(), want.size()) << s.what;
        EXPECT_EQ(other.FieldByName("Name").asString(), s.otherCurrent) << s.what;
        EXPECT_EQ(resets.count(), s.reset ? 1 : 0) << s.what;
        if (QString(s.what) == "a value changes in place") {
            EXPECT_EQ(cell(model, 1, 1), "30");
        }
    }
    EXPECT_GE(changed.count(), 1);
    // The walk of the other component still sees every row once.
    QStringList walked;
    for (other.First(); !other.Eof(); other.Next()) walked << other.FieldByName("Name").asString();
    EXPECT_EQ(walked, (QStringList{"b", "d", "g"}));
}

// One amount typed into a grid row: that row changes, nothing is reset, and
// re-applying the filter the grid already shows (as the entry does after
// every amount) resets nothing either; a filter that selects other rows does.
TEST_F(ModelFixture, OneRowEditAndTheSameFilterAgainResetNothing) {
    for (const char* n : {"a", "b", "c"}) add(n, 1, "早餐");
    add("x", 1, "午餐");
    t.setFilter(DbFilter::Equal("餐别", "早餐"));
    DbTableModel model(&t);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    ASSERT_TRUE(model.setData(model.index(1, 1), "75"));
    EXPECT_EQ(resets.count(), 0);
    ASSERT_GE(changed.count(), 1);
    for (const auto& args : changed) {
        EXPECT_EQ(args[0].toModelIndex().row(), 1);
        EXPECT_EQ(args[1].toModelIndex().row(), 1);
    }
    EXPECT_EQ(cell(model, 1, 1), "75");

    t.Last();
    t.setFilter(DbFilter::Equal("餐别", "早餐"));
    EXPECT_EQ(t.RecNo(), 1);  // the cursor still goes to the first row
    // Another condition that happens to select the same rows.
    t.setFilter(DbFilter::Equal("餐别", "早餐") && DbFilter::NotEqual("Name", "x"));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(resets.count(), 0);
    t.clearFilter();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(cell(model, 3, 0), "x");
}

// A hold keeps the grid's rows while the table's view changes and comes
// back; the release resets only when the rows differ.
TEST_F(ModelFixture, HeldRowsResetOnlyWhenTheyChanged) {
    for (const char* n : {"a", "b"}) add(n, 1, "早餐");
    add("x", 1, "午餐");
    t.setFilter(DbFilter::Equal("餐别", "早餐"));
    DbTableModel model(&t);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    {
        // Filters off and on again with nothing written: not a signal.
        const DbModelHold hold{&model};
        t.clearFilter();
        t.setFilter(DbFilter::Equal("餐别", "早餐"));
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changed.count(), 0);
    {
        const DbModelHold hold{&model};
        t.clearFilter();  // as a refresh does to sum the whole day
        EXPECT_EQ(t.RecordCount(), 3);
        EXPECT_EQ(model.rowCount(), 2);
        t.Last();
        t.Edit();
        t.FieldByName("用量").setValue(9);  // a row the grid does not show
        t.Post();
        t.First();
        t.Edit();
        t.FieldByName("用量").setValue(5);  // one it shows
        t.Post();
        EXPECT_EQ(cell(model, 0, 1), "5");                    // held rows show current values
        EXPECT_FALSE(model.setData(model.index(1, 1), "7"));  // but take no edits
        t.setFilter(DbFilter::Equal("餐别", "早餐"));
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(cell(model, 0, 1), "5");

    {
        const DbModelHold hold{&model, nullptr};
        t.clearFilter();
        add("c", 2, "早餐");
        t.setFilter(DbFilter::Equal("餐别", "早餐"));
    }
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(model, 2, 0), "c");
}

// The second component is itself inserting or editing a row when the first
// writes: its pending row stays last in the grid, and its edit still posts.
TEST_F(ModelFixture, AnotherComponentBusyWithItsOwnRowFollowsToo) {
    add("a", 1, "早餐");
    add("b", 2, "早餐");
    DbTable other{"Other"};
    other.setFolder("Working/");
    other.setTableName("G.dat");
    other.Open();
    other.setFilter(DbFilter::Equal("餐别", "早餐"));
    DbTableModel model(&other);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

    other.Append();
    other.FieldByName("Name").setValue("new");
    other.FieldByName("餐别").setValue("早餐");
    add("c", 3, "早餐");
    t.First();
    t.Delete();  // a
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(model, 0, 0), "b");
    EXPECT_EQ(cell(model, 1, 0), "c");
    EXPECT_EQ(cell(model, 2, 0), "new");
    other.Post();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(model, 2, 0), "new");

    // other edits b while t moves b out of breakfast: other's post still
    // lands on b (its whole row, the later write wins), and other's grid
    // shows what the file holds.
    other.First();
    other.Edit();
    other.FieldByName("用量").setValue(20);
    t.clearFilter();
    ASSERT_TRUE(t.Locate("Name", "b"));
    t.Edit();
    t.FieldByName("餐别").setValue("午餐");
    t.Post();
    other.Post();
    ASSERT_TRUE(t.Locate("Name", "b"));
    EXPECT_EQ(t.FieldByName("用量").asFloat(), 20.0);
    EXPECT_EQ(t.FieldByName("餐别").asString(), "早餐");
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(model, 0, 0), "b");
    EXPECT_EQ(cell(model, 0, 1), "20");
    EXPECT_EQ(other.FieldByName("Name").asString(), "b");
}

// A grid whose current-row handler moves the table to the row it shows, as
// the windows' grids do. The model's row signals reach that handler in the
// middle of a post, a cancel or a delete; it must neither post the row a
// second time nor store a row being cancelled.
TEST_F(ModelFixture, AGridFollowingItsCurrentRowCannotPostTwice) {
    struct Case {
        const char* what;
        std::function<void(QItemSelectionModel&, DbTableModel&)> change;
        QStringList file;  // every row of the file afterwards
        QStringList view;  // the breakfast rows the grid shows
    } cases[] = {
        {"a new row that leaves the view",
         [&](QItemSelectionModel& sel, DbTableModel& m) {
             t.Append();
             t.FieldByName("Name").setValue("x");
             t.FieldByName("餐别").setValue("午餐");
             sel.setCurrentIndex(m.index(2, 0), QItemSelectionModel::ClearAndSelect);
             t.Post();
         },
         {"a", "b", "x"},
         {"a", "b"}},
        {"a typed new row cancelled",
         [&](QItemSelectionModel& sel, DbTableModel& m) {
             t.Append();
             t.FieldByName("Name").setValue("y");
             sel.setCurrentIndex(m.index(2, 0), QItemSelectionModel::ClearAndSelect);
             t.Cancel();
         },
         {"a", "b"},
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.clearFilter();
        t.EmptyTable();
        add("a", 1, "早餐");
        add("b", 2, "早餐");
        t.setFilter(DbFilter::Equal("餐别", "早餐"));
        DbTableModel model(&t);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QItemSelectionModel sel(&model);
        int moves = 0;
        QObject::connect(&sel, &QItemSelectionModel::currentRowChanged, [&](const QModelIndex& cur) {
            if (!cur.isValid() || t.currentRow() == cur.row()) return;
            ++moves;
            t.setRecNo(cur.row() + 1);
        });
        c.change(sel, model);
        const int movesDuringChange = moves;
        EXPECT_EQ(t.State(), DbState::Browse);
        EXPECT_EQ(model.rowCount(), c.view.size());
        // The cursor is on a row of the view and the table can move on.
        EXPECT_GE(t.currentRow(), 0);
        EXPECT_LT(t.currentRow(), c.view.size());
        QStringList view;
        for (t.First(); !t.Eof(); t.Next()) view << t.FieldByName("Name").asString();
        EXPECT_EQ(view, c.view);
        t.clearFilter();
        QStringList file;
        for (t.First(); !t.Eof(); t.Next()) file << t.FieldByName("Name").asString();
        EXPECT_EQ(file, c.file);
        // The grid did try to move while the rows changed.
        EXPECT_GT(movesDuringChange, 0);
    }
}

TEST_F(ModelFixture, FieldsWrittenAtOnceTellTheGridOnce) {
    add("a", 1.0, "早餐");
    DbTableModel model(&t);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    t.First();
    t.Edit();
    t.FieldByName("用量").setValue(2.0);
    EXPECT_EQ(changed.count(), 1);  // one field alone: told at once
    {
        const DbFieldChangesAtOnce once(t);
        {
            const DbFieldChangesAtOnce inner(t);
            t.FieldByName("用量").setValue(3.0);
            t.FieldByName("Name").setValue("b");
        }
        t.FieldByName("餐别").setValue("午餐");
        EXPECT_EQ(changed.count(), 1);
    }
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(cell(model, 0, 0), "b");
    EXPECT_EQ(cell(model, 0, 2), "午餐");
    {
        const DbFieldChangesAtOnce nothing(t);  // no field written: nothing told
    }
    EXPECT_EQ(changed.count(), 2);
    t.Post();
}
