/*
 * Runs old-format and current-format day files from a source folder through the conversion and
 * move code, then checks what lands in Working/. It covers nutrient columns remapped from the
 * 28-column layout, the meal 加餐 renamed 午加餐, rows without a name or meal dropped in the newer
 * layouts, and the single-table kind recognised or reported. Each test writes source files under
 * Temp_/src with makeTable and then either converts with ConvertOldFormatDay followed by
 * LoadDayFromTemp or moves with MoveDayFromChecked. The results are read back through separate
 * tables, and the work tables are closed after every test.
 */
#include "core/OldLayouts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "core/DataModule.h"
#include "core/TableLayouts.h"
#include "core/Workspaces.h"
#include "tests/core/DataModuleFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// The 28-nutrient food layout with a 28-character Name, used to feed the conversion an old file.
DbFieldList oldFoodLayout() {
    DbFieldList f{dbString(QStringLiteral("BH"), 8), dbString(QStringLiteral("Name"), 28), dbFloat(QStringLiteral("用量"))};
    // Nutrient columns 1 to 28 in order, each named by nutrientFieldName.
    for (int n = 1; n <= 28; ++n) f << dbFloat(nutrientFieldName(n));
    f << dbString(QStringLiteral("类别"), 22) << dbString(QStringLiteral("餐别"), 30) << dbString(QStringLiteral("关联"), 60);
    return f;
}

// Creates the file, opens it, lets fill append rows, then closes it so later code opens it afresh.
void makeTable(const QString& folder, const QString& name, const DbFieldList& layout,
               const std::function<void(DbTable&)>& fill) {
    DbTable t;
    t.setFieldDefs(layout);
    t.setFolder(folder);
    t.setTableName(name);
    t.CreateTable();
    t.Open();
    fill(t);
    t.Close();
}

void openFile(DbTable& t, const QString& path) {
    // Splits the path into its folder, with a trailing slash like the other folders here, and its
    // file name.
    t.setFolder(QFileInfo(path).absolutePath() + u'/');
    t.setTableName(QFileInfo(path).fileName());
    t.Open();
}

class OldLayoutsTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter prompts;
    TDataModule1 dm;
    QString src;
    // Every test gets an empty Working/ and a source dish file holding one 加餐 row with link k1,
    // which the conversions must rename.
    void SetUp() override {
        tf.mkdir(QStringLiteral("Working"));
        src = tf.mkdir(QStringLiteral("Temp_/src")) + u'/';
        makeTable(src, QStringLiteral("Sotra_M.Dat"), WorkspaceDishTable().fields, [](DbTable& t) {
            t.Append();
            t.FieldByName(QStringLiteral("饭菜名称")).setAsString(QStringLiteral("点心"));
            t.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("加餐"));
            t.FieldByName(QStringLiteral("关联")).setAsString(QStringLiteral("k1"));
            t.Post();
        });
    }
    void TearDown() override { CloseWorkTables(); }

    // Opens a table in Working/ and returns it, so a test can read it in one expression.
    DbTable& openWorking(DbTable& t, const QString& name) {
        t.setFolder(tf.path(QStringLiteral("Working/")));
        t.setTableName(name);
        t.Open();
        return t;
    }
};

TEST_F(OldLayoutsTest, TwentyEightColumnFoodsConvertAndSnackIsRenamed) {
    // Each nutrient n is set to 100 + n, so the value found in a new column shows which old column
    // it came from.
    makeTable(src, QStringLiteral("Sotra_S.Dat"), oldFoodLayout(), [](DbTable& t) {
        t.Append();
        t.FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("饼干"));
        t.FieldByName(QStringLiteral("用量")).setAsFloat(50);
        for (int n = 1; n <= 28; ++n) t.FieldByName(nutrientFieldName(n)).setAsFloat(100 + n);
        t.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("加餐"));
        t.FieldByName(QStringLiteral("关联")).setAsString(QStringLiteral("k1"));
        t.Post();
        t.Append();  // no name: the conversion keeps it
        t.Post();
    });
    int code = 0;
    // Returns false for this two-table day, and LoadDayFromTemp then loads it into Working/ as day
    // 0.
    ASSERT_FALSE(ConvertOldFormatDay(0, kOneDayKind, code, src));
    ASSERT_TRUE(LoadDayFromTemp(0, QStringLiteral("N_Open2"), src));
    // The work tables are closed before the files are read back through separate tables.
    CloseWorkTables();

    DbTable foods;
    openWorking(foods, QStringLiteral("Sotra0_s.dat"));
    ASSERT_EQ(foods.RecordCount(), 2);
    foods.First();
    EXPECT_EQ(foods.FieldByName(QStringLiteral("Name")).asString(), QStringLiteral("饼干"));
    EXPECT_EQ(foods.FieldByName(QStringLiteral("用量")).asFloat(), 50);
    // Old column 8 stays at Y08, while old columns 22, 28, 16 and 26 move to Y26, Y09, Y10 and
    // Y33.
    EXPECT_EQ(foods.FieldByName(QStringLiteral("Y08")).asFloat(), 108);  // vitamin A stays
    EXPECT_EQ(foods.FieldByName(QStringLiteral("Y26")).asFloat(), 122);  // iron
    EXPECT_EQ(foods.FieldByName(QStringLiteral("Y09")).asFloat(), 128);  // vitamin D
    EXPECT_EQ(foods.FieldByName(QStringLiteral("Y10")).asFloat(), 116);  // vitamin E
    EXPECT_EQ(foods.FieldByName(QStringLiteral("Y33")).asFloat(), 126);  // manganese
    // These new columns have no old source and stay null rather than 0.
    for (int empty : {11, 17, 25, 31, 32, 34, 35, 36, 37, 38})
        EXPECT_TRUE(foods.FieldByName(nutrientFieldName(empty)).isNull()) << empty;
    // 加餐 becomes 午加餐 in the foods and in the dish row.
    EXPECT_EQ(foods.FieldByName(QStringLiteral("餐别")).asString(), QStringLiteral("午加餐"));

    DbTable dishes;
    applyLayout(dishes, WorkspaceDishTable());
    openWorking(dishes, QStringLiteral("Sotra0_M.dat"));
    ASSERT_EQ(dishes.RecordCount(), 1);
    dishes.First();
    EXPECT_EQ(dishes.FieldByName(QStringLiteral("餐别")).asString(), QStringLiteral("午加餐"));
}

TEST_F(OldLayoutsTest, CurrentLayoutWithShortNamesDropsRowsWithoutNameOrMeal) {
    DbFieldList layout = WorkspaceFoodTable().fields;
    // Index 1 is Name; shortening it to 28 characters makes this an older variant of today's
    // layout.
    layout[1].size = 28;
    makeTable(src, QStringLiteral("Sotra_S.Dat"), layout, [](DbTable& t) {
        for (const auto& [name, meal] : {std::pair{"米饭", "午餐"}, {"", "午餐"}, {"面", ""}}) {
            t.Append();
            t.FieldByName(QStringLiteral("Name")).setAsString(QString::fromUtf8(name));
            t.FieldByName(QStringLiteral("餐别")).setAsString(QString::fromUtf8(meal));
            t.FieldByName(QStringLiteral("Y38")).setAsFloat(1.5);
            t.Post();
        }
    });
    int code = 0;
    ASSERT_FALSE(ConvertOldFormatDay(0, kOneDayKind, code, src));
    ASSERT_TRUE(LoadDayFromTemp(0, QStringLiteral("N_Open2"), src));
    CloseWorkTables();
    DbTable foods;
    openWorking(foods, QStringLiteral("Sotra0_s.dat"));
    // Of the three rows, only the one with both a name and a meal survives, and its Y38 comes
    // across unchanged.
    ASSERT_EQ(foods.RecordCount(), 1);
    foods.First();
    EXPECT_EQ(foods.FieldByName(QStringLiteral("Name")).asString(), QStringLiteral("米饭"));
    EXPECT_EQ(foods.FieldByName(QStringLiteral("Y38")).asFloat(), 1.5);
}

// A day of today's layout is moved in instead of copied row by row: the
// workspace ends the same either way.
TEST_F(OldLayoutsTest, MovedDayEqualsTheRowCopy) {
    // Four rows: one complete, one without a name, one without a meal and one 加餐 row.
    makeTable(src, QStringLiteral("Sotra_S.Dat"), WorkspaceFoodTable().fields, [](DbTable& t) {
        for (const auto& [name, meal] : {std::pair{"米饭", "午餐"}, {"", "午餐"}, {"面", ""}, {"饼干", "加餐"}}) {
            t.Append();
            t.FieldByName(QStringLiteral("Name")).setAsString(QString::fromUtf8(name));
            t.FieldByName(QStringLiteral("餐别")).setAsString(QString::fromUtf8(meal));
            t.FieldByName(QStringLiteral("Y38")).setAsFloat(1.5);
            t.Post();
        }
    });
    // The mark field the program never writes; the row copy leaves it empty.
    DbTable marked;
    openFile(marked, src + QStringLiteral("Sotra_M.Dat"));
    marked.First();
    marked.Edit();
    // BJi is set on the source dish row; since both days must compare equal, the move has to leave
    // it empty too.
    marked.FieldByName(QStringLiteral("BJi")).setAsString(QStringLiteral("x"));
    marked.Post();
    marked.Close();
    // Reads a Working/ file as one string per row, with the fields joined by |, so whole tables
    // can be compared.
    auto rows = [&](const QString& file) {
        DbTable t;
        openWorking(t, file);
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList row;
            for (int i = 0; i < t.FieldCount(); ++i) row << t.Fields(i).value().toString();
            out << row.join(u'|');
        }
        return out;
    };
    // The move consumes its source, so it gets its own copy while src feeds the row copy.
    const QString copy = tf.mkdir(QStringLiteral("Temp_/copy")) + u'/';
    for (const char* f : {"Sotra_M.Dat", "Sotra_S.Dat"})
        ASSERT_TRUE(QFile::copy(src + QLatin1String(f), copy + QLatin1String(f)));

    int code = 0;
    ASSERT_FALSE(ConvertOldFormatDay(0, kOneDayKind, code, src));
    ASSERT_TRUE(LoadDayFromTemp(0, QStringLiteral("N_Open2"), src));
    CloseWorkTables();
    // Day 1 is moved in, and afterwards its source food file is gone.
    ASSERT_TRUE(MoveDayFromChecked(1, QStringLiteral("Sotra"), copy));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("Sotra_S.Dat")));

    const QStringList dishes = rows(QStringLiteral("Sotra0_M.dat")), foods = rows(QStringLiteral("Sotra0_s.dat"));
    // Only 米饭 and 饼干 remain; the rows missing a name or a meal are dropped.
    ASSERT_EQ(foods.size(), 2);
    EXPECT_TRUE(foods[0].contains(QStringLiteral("米饭")));
    ASSERT_EQ(dishes.size(), 1);
    EXPECT_TRUE(dishes[0].contains(QStringLiteral("午加餐"))) << dishes[0].toStdString();
    // Day 1, which was moved, must equal day 0, which was copied, row for row and field for field.
    EXPECT_EQ(rows(QStringLiteral("Sotra1_M.dat")), dishes);
    EXPECT_EQ(rows(QStringLiteral("Sotra1_s.dat")), foods);
}

// Each table is fixed up when it alone needs it: the dishes of one day, the
// foods of another.
TEST_F(OldLayoutsTest, MoveFixesUpATableWhenItAloneNeedsIt) {
    // One complete food row; the dish file from SetUp still carries 加餐.
    makeTable(src, QStringLiteral("Sotra_S.Dat"), WorkspaceFoodTable().fields, [](DbTable& t) {
        t.Append();
        t.FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("米饭"));
        t.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("午餐"));
        t.Post();
    });
    const QString foodsOnly = tf.mkdir(QStringLiteral("Temp_/foods")) + u'/';
    for (const char* f : {"Sotra_M.Dat", "Sotra_S.Dat"})
        ASSERT_TRUE(QFile::copy(src + QLatin1String(f), foodsOnly + QLatin1String(f)));
    {
        // In the second source the dish needs nothing, since its meal is 午餐, but the foods get a
        // row with no name.
        DbTable dish, food;
        openFile(dish, foodsOnly + QStringLiteral("Sotra_M.Dat"));
        dish.Edit();
        dish.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("午餐"));
        dish.Post();
        openFile(food, foodsOnly + QStringLiteral("Sotra_S.Dat"));
        food.Append();
        food.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("午餐"));
        food.Post();
    }
    // Day 0 needs only its dish renamed, and day 1 only its nameless food dropped.
    ASSERT_TRUE(MoveDayFromChecked(0, QStringLiteral("Sotra"), src));
    ASSERT_TRUE(MoveDayFromChecked(1, QStringLiteral("Sotra"), foodsOnly));
    DbTable t;
    EXPECT_EQ(openWorking(t, QStringLiteral("Sotra0_M.dat")).FieldByName(QStringLiteral("餐别")).asString(),
              QStringLiteral("午加餐"));
    EXPECT_EQ(openWorking(t, QStringLiteral("Sotra0_s.dat")).RecordCount(), 1);
    EXPECT_EQ(openWorking(t, QStringLiteral("Sotra1_M.dat")).FieldByName(QStringLiteral("餐别")).asString(),
              QStringLiteral("午餐"));
    EXPECT_EQ(openWorking(t, QStringLiteral("Sotra1_s.dat")).RecordCount(), 1);
}

// Another layout is left to the row copy, and nothing is changed.
TEST_F(OldLayoutsTest, MoveLeavesOtherLayoutsToTheRowCopy) {
    DbFieldList layout = WorkspaceFoodTable().fields;
    // A shorter Name field makes a layout that the move does not take.
    layout[1].size = 28;
    makeTable(src, QStringLiteral("Sotra_S.Dat"), layout, [](DbTable&) {});
    // The move declines: it returns false, leaves both source files in place and writes nothing
    // into Working/.
    EXPECT_FALSE(MoveDayFromChecked(0, QStringLiteral("Sotra"), src));
    EXPECT_TRUE(QFileInfo::exists(src + QStringLiteral("Sotra_S.Dat")));
    EXPECT_TRUE(QFileInfo::exists(src + QStringLiteral("Sotra_M.Dat")));
    EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("Working/Sotra0_M.dat"))));
}

TEST_F(OldLayoutsTest, SingleTableDayIsRecognised) {
    // A lone Sotra.Dat marks the single-table kind, so the call returns true with code 0.
    makeTable(src, QStringLiteral("Sotra.Dat"), {dbString(QStringLiteral("Name"), 20)}, [](DbTable&) {});
    int code = 0;
    EXPECT_TRUE(ConvertOldFormatDay(0, kOneDayKind, code, src));
    EXPECT_EQ(code, 0);
    // DeleteOldFormatTemp removes that table from the source folder.
    DeleteOldFormatTemp(src, kOneDayKind);
    EXPECT_FALSE(QFileInfo::exists(src + QStringLiteral("Sotra.Dat")));
}

// An old single table that cannot be read ends the run the normal way (the
// changed days are offered for saving, then the clean-up), not by a forced close.
TEST_F(OldLayoutsTest, UnreadableOldTableAsksForTheNormalClose) {
    // Records which of the two close paths is called.
    struct ClosingView : RecordingView {
        QStringList closes;
        void CloseMainWindow() override { closes << QStringLiteral("forced"); }
        void RequestClose() override { closes << QStringLiteral("close"); }
    } view;
    // The view is set only around this call and is cleared before it goes out of scope.
    setWorkspaceView(&view);
    // Text that is not a table makes Sotra.Dat unreadable.
    tf.write(QStringLiteral("Temp_/src/Sotra.Dat"), "not a table");
    int code = 0;
    EXPECT_TRUE(ConvertOldFormatDay(0, kOneDayKind, code, src));
    setWorkspaceView(nullptr);
    // Code 10 marks the failure; the error prompt is shown and RequestClose is the only close
    // requested.
    EXPECT_EQ(code, 10);
    EXPECT_TRUE(prompts.showedText(QStringLiteral("文件错误，请重新运行软件！ Error: 00101")));
    EXPECT_EQ(view.closes, QStringList{QStringLiteral("close")});
}

TEST(OldLayoutMaps, NutrientOrderAndMealName) {
    // Only the bare 加餐 is renamed; 早加餐 keeps its name.
    EXPECT_EQ(CurrentMealName(QStringLiteral("加餐")), QStringLiteral("午加餐"));
    EXPECT_EQ(CurrentMealName(QStringLiteral("早加餐")), QStringLiteral("早加餐"));
    QSet<int> targets;
    // Every target goes into a set, so a size of 28 means no two old columns share a target.
    for (int n = 1; n <= 28; ++n) targets.insert(OldNutrientTarget(n));
    EXPECT_EQ(targets.size(), 28);  // no two old columns land on one new column
}

}  // namespace
