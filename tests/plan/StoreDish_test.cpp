/*
 * Tests storing the current plan dish into the dish library and finding it again from a typed dish
 * name. The fixture builds a three-food composition table in Temp_/SWCF.dat, opens day 0 in dish
 * mode on lunch, and adds the lunch dish 红烧鸡块. Plan foods appended later carry that dish's link.
 * library() reads CYLib/CYBaseM.dat, CYBaseS.dat and SdbFile/UserCYName.Dat back as text, so cases
 * can be compared whole. Refusals, a failed write and an unopenable file must each leave that text
 * unchanged.
 */
#include "plan/StoreDish.h"

#include "plan/LibraryDishSearch.h"

#include <gtest/gtest.h>

#include <QFile>

#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbSession.h"
#include "platform/IniFile.h"
#include "tests/core/DataModuleFixture.h"

namespace {

// One composition row for makeFoods. As the gross-weight test shows, an sbs of 69 makes 69% of the
// weight count.
struct StoredFood {
    QString name;
    QString sbs;
    double kcal, protein, fat;  // per 100 g edible part (Y30, Y31, Y32 of the food table)
};

struct StoreDishTest : DataModuleFixture {
    // Meal plus dish name. addPlanFood gives it to every plan food, so they all belong to the one
    // plan dish.
    const QString link = QStringLiteral("午餐红烧鸡块");

    void SetUp() override {
        DataModuleFixture::SetUp();
        // Captions are reset from CYLib/ first, because StoreCurrentDish looks its caption up
        // among them; 荤菜类 ends up stored as category 1.
        ASSERT_TRUE(ResetCategoryCaptions("CYLib/"));
        makeFoods({{"鸡腿", "69", 181, 16.0, 13.0}, {"土豆", "94", 81, 2.6, 0.2}, {"胡萝卜", "96", 39, 1.0, 0.2}});
        openDay(0);
        shownDay().entryMode = DishMode;
        shownDay().currentMeal = QStringLiteral("午餐");
        addDish(dm->DBTable_MCY0, "午餐", "红烧鸡块", link);
    }

    // Recreates the composition table from scratch and numbers codes from 1. FoodNameList is kept
    // in step with it, one name per row, because a plan food missing from the table is refused as
    // UnknownFood.
    void makeFoods(const QList<StoredFood>& foods) {
        DbTable& t = dm->DBTable_SWCF;
        applyLayout(t, FoodCompositionTable());
        t.setFolder("Temp_/");
        t.setTableName("SWCF.dat");
        t.CreateTable();
        t.Open();
        nameLists().FoodNameList.clear();
        int code = 1;
        for (const StoredFood& f : foods) {
            t.Append();
            t.FieldByName("编号").setValue(QString::number(code++));
            t.FieldByName("食物名称").setValue(f.name);
            t.FieldByName("SBS").setValue(f.sbs);
            t.FieldByName("Y30").setValue(f.kcal);
            t.FieldByName("Y31").setValue(f.protein);
            t.FieldByName("Y32").setValue(f.fat);
            t.Post();
            nameLists().FoodNameList << f.name;
        }
    }

    // Writes the day ini keys for diners, energy unit, weight unit and net or gross weight (净重 by
    // default). ASSERTs stop the caller through ASSERT_NO_FATAL_FAILURE when a write fails.
    void daySettings(int diners, const QString& energy, const QString& unit, const QString& kind = "净重") {
        IniFile ini(DayIniPath(0));
        ASSERT_TRUE(ini.writeInteger("就餐人数", "Int", diners));
        ASSERT_TRUE(ini.writeString("能量单位", "Name", energy));
        ASSERT_TRUE(ini.writeString("重量单位", "Name", unit));
        ASSERT_TRUE(ini.writeString("重量属性", "Name", kind));
    }

    // The plan rows hold values no recompute would give: storing must not copy them.
    void addPlanFood(const QString& name, const QVariant& amount, const QString& category) {
        Quiet q;
        DbTable& t = dm->DBTable_CY0;
        t.Append();
        // Every row gets code 9, lunch and the dish link; only name, amount and category differ.
        t.FieldByName("BH").setValue("9");
        t.FieldByName("Name").setValue(name);
        t.FieldByName("用量").setValue(amount);
        t.FieldByName("Y02").setValue(9999.0);
        t.FieldByName("Y03").setValue(-1.0);
        t.FieldByName("类别").setValue(category);
        t.FieldByName("餐别").setValue("午餐");
        t.FieldByName("关联").setValue(link);
        t.Post();
    }
    // Amounts are divided so that, in the matching weight unit, they stand for 300, 150 and 50 g.
    // Scale 50 for 两 gives 6, 3 and 1; scale 1000 for kg gives 0.3, 0.15 and 0.05.
    void addThreeFoods(double scale) {
        addPlanFood("鸡腿", 300.0 / scale, "禽肉类");
        addPlanFood("土豆", 150.0 / scale, "薯类");
        addPlanFood("胡萝卜", 50.0 / scale, "蔬菜类");
    }

    // Every stored row of the three library files, as text.
    QString library() {
        QStringList out;
        // Separate tables from the data module's, opened only here. Files are read in the fixed
        // order M, S, then name list, and a missing file adds nothing. Each row is its fields
        // joined by |, and rows are joined by newlines.
        DbTable m("m"), s("s"), n("n");
        const std::pair<DbTable*, QString> files[] = {
            {&m, "CYLib/CYBaseM.dat"}, {&s, "CYLib/CYBaseS.dat"}, {&n, "SdbFile/UserCYName.Dat"}};
        for (const auto& [t, file] : files) {
            if (!QFile::exists(folder.path(file))) continue;
            // The folder is the path up to the first slash, and the table name is the rest.
            t->setFolder(file.section('/', 0, 0) + "/");
            t->setTableName(file.section('/', 1));
            t->Open();
            for (t->First(); !t->Eof(); t->Next()) {
                QStringList row;
                for (int i = 0; i < t->FieldCount(); ++i) row << dbValueText(t->Fields(i).value());
                out << row.join('|');
            }
            t->Close();
        }
        return out.join('\n');
    }
    // Closes the data module's library tables before deleting their four files, so each case
    // starts with no library.
    void removeLibrary() {
        dm->DBTable_CyBaseM.Close();
        dm->DBTable_CyBaseS.Close();
        dm->DBTable_CyBaseT.Close();
        dm->DBTable_CYName.Close();
        for (const char* f : {"CYLib/CYBaseM.dat", "CYLib/CYBaseS.dat", "CYLib/CYBaseT.dat",
                              "SdbFile/UserCYName.Dat"})
            QFile::remove(folder.path(f));
    }
    // Moves to the first dish row and stores it under the given category caption.
    StoreDishOutcome store(const QString& caption = "荤菜类") {
        dm->DBTable_MCY0.First();
        return StoreCurrentDish(caption);
    }
};

// The library keeps grams and the whole dish in kcal whatever the day shows.
TEST_F(StoreDishTest, LibraryDishIsTheSameForEveryDayBasis) {
    // Diners, energy unit and weight unit vary. Each case clears the plan foods and the library,
    // stores once, and must produce the same library text as the first case.
    struct Case {
        const char* what;
        int diners;
        QString energy, unit;
        double scale;  // plan amount = grams / scale
    };
    const Case cases[] = {
        {"1 diner, kcal, g", 1, "Kcal", "g", 1},
        {"3 diners, kJ, g", 3, "kJ", "g", 1},
        {"2 diners, Mj, 两", 2, "Mj", "两", 50},
        {"1 diner, kcal, kg", 1, "Kcal", "kg", 1000},
    };
    QString first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        removeLibrary();
        {
            Quiet q;
            dm->DBTable_CY0.clearFilter();
            while (!dm->DBTable_CY0.IsEmpty()) dm->DBTable_CY0.Delete();
        }
        ASSERT_NO_FATAL_FAILURE(daySettings(c.diners, c.energy, c.unit));
        addThreeFoods(c.scale);
        prompts.shown.clear();
        ASSERT_EQ(store(), StoreDishOutcome::Stored) << prompts.texts().join("|").toStdString();
        // On success the only prompt is the completion message.
        EXPECT_EQ(prompts.texts(), QStringList({"操作完成。"}));
        const QString got = library();
        if (first.isEmpty()) first = got;
        EXPECT_EQ(got.toStdString(), first.toStdString());
    }

    // The first case read back field by field.
    DbTable& m = dm->DBTable_CyBaseM;
    // Reopened through OpenCyLibFiles to check the stored dish field by field; every case left the
    // same text.
    ASSERT_TRUE(OpenCyLibFiles("CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat"));
    ASSERT_EQ(m.RecordCount(), 1);
    EXPECT_EQ(m.FieldByName("Name").asString(), "红烧鸡块");
    EXPECT_EQ(m.FieldByName("类别").asString(), "1");
    // The library link is the category number followed by the name, in place of the plan's
    // meal-based link.
    EXPECT_EQ(m.FieldByName("关联").asString(), "1红烧鸡块");
    // The gram sum 300 + 150 + 50 = 500.
    EXPECT_EQ(m.FieldByName("总量").asFloat(), 500.0);
    EXPECT_EQ(m.FieldByName("毛利率").asInteger(), 45);
    EXPECT_EQ(m.FieldByName("Y02").asFloat(), 543 + 122 + 20);  // 181×3, 81×1.5 = 121.5 → 122, 19.5 → 20
    EXPECT_DOUBLE_EQ(m.FieldByName("Y03").asFloat(), 52.4);      // 48 + 3.9 + 0.5
    DbTable& s = dm->DBTable_CyBaseS;
    EXPECT_EQ(column(s, "原料名称"), QStringList({"鸡腿", "土豆", "胡萝卜"}));
    // Amounts come back in grams whatever unit the plan used.
    EXPECT_EQ(column(s, "用量"), QStringList({"300", "150", "50"}));
    EXPECT_EQ(column(s, "类别3"), QStringList({"禽肉类", "薯类", "蔬菜类"}));
    EXPECT_EQ(column(s, "关联"), QStringList(3, "1红烧鸡块"));
    EXPECT_EQ(column(s, "类别"), QStringList(3, "1"));
    // The name search finds the new dish without a restart.
    EXPECT_TRUE(nameLists().DishNameList.contains("红烧鸡块"));
    EXPECT_EQ(shownDay().currentDishCategory, 1);
}

// On a gross-weight day only nutrients are cut to the edible share; 总量 keeps the typed 100 g.
TEST_F(StoreDishTest, GrossWeightDayStoresTheEdiblePartsNutrients) {
    ASSERT_NO_FATAL_FAILURE(daySettings(1, "Kcal", "g", "毛重"));
    addPlanFood("鸡腿", 100.0, "禽肉类");
    ASSERT_EQ(store(), StoreDishOutcome::Stored);
    ASSERT_TRUE(OpenCyLibFiles("CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat"));
    EXPECT_EQ(dm->DBTable_CyBaseM.FieldByName("Y02").asFloat(), 125);  // 181 × 0.69 = 124.9
    EXPECT_EQ(dm->DBTable_CyBaseM.FieldByName("总量").asFloat(), 100);
}

// Each refusal is compared with the library text taken after the first successful store, so none
// of them may write anything.
TEST_F(StoreDishTest, RefusalsStoreNothing) {
    ASSERT_NO_FATAL_FAILURE(daySettings(1, "Kcal", "g"));
    addThreeFoods(1);
    ASSERT_EQ(store(), StoreDishOutcome::Stored);
    const QString before = library();

    // The same name under another category: the refusal names the first one.
    prompts.shown.clear();
    EXPECT_EQ(store("冷菜类"), StoreDishOutcome::Duplicate);
    EXPECT_EQ(prompts.texts(), QStringList({"在“荤菜类”中，已有同名菜肴，不能重复存入。"}));
    EXPECT_EQ(library(), before);

    // A caption that is no category.
    EXPECT_EQ(store("没有这类"), StoreDishOutcome::NoCategory);

    // A food the food table no longer has.
    {
        Quiet q;
        dm->DBTable_MCY0.Edit();
        // Renaming the dish makes its name new, so the next refusal comes from the unknown food
        // and not from a duplicate.
        dm->DBTable_MCY0.FieldByName("饭菜名称").setValue("新菜");
        dm->DBTable_MCY0.Post();
    }
    addPlanFood("改了名的食物", 20.0, "蔬菜类");
    prompts.shown.clear();
    EXPECT_EQ(store(), StoreDishOutcome::UnknownFood);
    EXPECT_TRUE(prompts.texts().join("").contains("改了名的食物"));
    EXPECT_EQ(library(), before);

    // No weight unit.
    IniFile(DayIniPath(0)).writeString("重量单位", "Name", "");
    EXPECT_EQ(store(), StoreDishOutcome::NoWeightUnit);
    EXPECT_EQ(library(), before);
}

// Names are compared as values: no pattern characters, no quoting.
TEST_F(StoreDishTest, NamesWithQuotesPercentAndUnderscore) {
    ASSERT_NO_FATAL_FAILURE(daySettings(1, "Kcal", "g"));
    addThreeFoods(1);
    // _ and % would act as wildcards in a pattern where _ is any one character, so 鸡'块_% would
    // match 鸡'块x%. The quote and the doubled quote would interfere with quoting. All three storing
    // as separate dishes shows exact comparison.
    const QStringList names = {"鸡'块_%", "鸡'块x%", "鸡''块"};
    for (const QString& n : names) {
        Quiet q;
        dm->DBTable_MCY0.Edit();
        dm->DBTable_MCY0.FieldByName("饭菜名称").setValue(n);
        dm->DBTable_MCY0.Post();
        prompts.shown.clear();
        EXPECT_EQ(store(), StoreDishOutcome::Stored) << n.toStdString() << prompts.texts().join("|").toStdString();
    }
    ASSERT_TRUE(OpenCyLibFiles("CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat"));
    EXPECT_EQ(column(dm->DBTable_CyBaseM, "Name"), names);
    // Three dishes of three foods each make 9 food rows.
    EXPECT_EQ(dm->DBTable_CyBaseS.RecordCount(), 9);
}

// A write failure during the second store throws DbError and must leave both the library files and
// the dish name list as they were. Clearing the failure lets the same store succeed.
TEST_F(StoreDishTest, FailedWriteLeavesTheLibraryAsItWas) {
    ASSERT_NO_FATAL_FAILURE(daySettings(1, "Kcal", "g"));
    addThreeFoods(1);
    ASSERT_EQ(store(), StoreDishOutcome::Stored);
    {
        Quiet q;
        dm->DBTable_MCY0.Edit();
        dm->DBTable_MCY0.FieldByName("饭菜名称").setValue("另一道菜");
        dm->DBTable_MCY0.Post();
    }
    const QString before = library();
    dbSetWriteFailure(true);
    EXPECT_THROW(store(), DbError);
    dbSetWriteFailure(false);
    EXPECT_EQ(library(), before);
    EXPECT_FALSE(nameLists().DishNameList.contains("另一道菜"));
    // And the next try works.
    EXPECT_EQ(store(), StoreDishOutcome::Stored);
}

TEST_F(StoreDishTest, UnopenableLibraryIsReported) {
    ASSERT_NO_FATAL_FAILURE(daySettings(1, "Kcal", "g"));
    addThreeFoods(1);
    // A library file that is not a table makes the store return LibraryClosed with the E062
    // message.
    folder.write("CYLib/CYBaseS.dat", "not a table");
    EXPECT_EQ(store(), StoreDishOutcome::LibraryClosed);
    EXPECT_EQ(prompts.texts(), QStringList({"菜肴库打开失败(E062)"}));
}

// View stub that counts pick-list requests and keeps the last one; its other callbacks do nothing.
struct PickListView : FoodNutrientsView {
    int pickLists = 0;
    PickListRequest pickList;  // the last one asked
    void RefreshResultPages() override {}
    void ShowPickList(const PickListRequest& r) override {
        ++pickLists;
        pickList = r;
    }
    void AddListedFood(int) override {}
};

// A stored dish is found by the next typed dish name, without a restart.
TEST_F(StoreDishTest, StoredDishIsOfferedForATypedDishName) {
    PickListView view;
    setFoodNutrientsView(&view);
    DbTable& cx = dm->DBTable_CX;
    // ListCx receives the pick-list rows, so it is created empty in SdbFile/ first.
    applyLayout(cx, ListCxTable());
    cx.setFolder("SdbFile/");
    cx.setTableName("ListCx.dat");
    cx.CreateTable();
    cx.Open();
    ASSERT_NO_FATAL_FAILURE(daySettings(1, "Kcal", "g"));
    addThreeFoods(1);
    ASSERT_EQ(store(), StoreDishOutcome::Stored);
    shownDay().currentMeal = "晚餐";
    DbTable& dishes = dm->DBTable_MCY0;
    // Appends a dinner dish with the typed name and makes it the current dish row. Prompts are
    // cleared so each case sees only its own offer.
    auto typeDish = [&](const QString& typed) {
        addDish(dishes, "晚餐", typed);
        dishes.Last();
        shownDay().currentDishRecNo = dishes.RecNo();
        prompts.shown.clear();
    };

    struct Case {
        const char* what;
        QString typed;
        int answer;  // 0 录入, 1 不录入
        bool entered;
    };
    const Case cases[] = {
        {"fragment, declined", "红烧", 1, false},
        {"pinyin initials, entered", "hsjk", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        typeDish(c.typed);
        prompts.buttonAnswers = {c.answer};
        // Both a name fragment and pinyin initials find the stored 红烧鸡块 and ask once. Answering 录入
        // returns true and puts the library dish in place of the typed one.
        EXPECT_EQ(OfferLibraryDish(c.typed, nullptr), c.entered);
        ASSERT_EQ(prompts.shown.size(), 1);
        EXPECT_EQ(prompts.shown[0].text, "\r从菜肴库找到“ 红烧鸡块 ”，是否录入？");
        EXPECT_EQ(prompts.shown[0].captions, QStringList({"录入", "不录入"}));
    }
    // The declined name stays a plain dish; the entered one became the library dish.
    dishes.clearFilter();
    // The stored lunch dish comes first, then 红烧 kept as typed after the decline, then the
    // accepted dish under its library name.
    EXPECT_EQ(column(dishes, "饭菜名称"), QStringList({"红烧鸡块", "红烧", "红烧鸡块"}));
    DbTable& foods = dm->DBTable_CY0;
    foods.setFilter(DbFilter::Equal("餐别", "晚餐"));
    // The library dish's three foods were copied into dinner with their gram amounts.
    EXPECT_EQ(column(foods, "Name"), QStringList({"鸡腿", "土豆", "胡萝卜"}));
    EXPECT_EQ(column(foods, "用量"), QStringList({"300", "150", "50"}));

    // Two library dishes hold the fragment: the pick list opens with both.
    {
        Quiet q;
        dishes.First();
        dishes.Edit();
        // Renamed with a quote, an underscore and a percent and stored again, so the library holds
        // two names containing 红烧.
        dishes.FieldByName("饭菜名称").setValue("红烧鸡块'_%");
        dishes.Post();
    }
    ASSERT_EQ(store(), StoreDishOutcome::Stored);
    QString found;
    bool focus = false;
    OpenCyLibTables();
    // A fragment matching one library dish fills found directly. One matching both leaves found
    // empty and opens the dish pick list, with both names written to ListCx.
    FindLibraryDish("鸡块'_", found, focus);
    EXPECT_EQ(found, "红烧鸡块'_%");
    FindLibraryDish("红烧", found, focus);
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(view.pickLists, 1);
    EXPECT_EQ(view.pickList.kind, PickDishes);
    EXPECT_EQ(view.pickList.target, PickLibraryDishIntoMeal);
    EXPECT_EQ(column(cx, "Name"), QStringList({"红烧鸡块", "红烧鸡块'_%"}));
    // By initials both names match, and the first is part of the second:
    // each dish is still listed once.
    FindLibraryDish("hsjk", found, focus);
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(view.pickLists, 2);
    EXPECT_EQ(column(cx, "Name"), QStringList({"红烧鸡块", "红烧鸡块'_%"}));

    // No library file: said so, nothing found.
    removeLibrary();
    prompts.shown.clear();
    FindLibraryDish("红烧", found, focus);
    EXPECT_TRUE(found.isEmpty());
    // With no library file, the search shows the missing-file message and finds nothing.
    EXPECT_EQ(prompts.texts(), QStringList({" 文件丢失！(00892) "}));
    setFoodNutrientsView(nullptr);
}

}  // namespace
