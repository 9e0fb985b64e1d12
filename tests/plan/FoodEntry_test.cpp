#include "core/BusyMarks.h"
#include "plan/FoodEntry.h"

#include <gtest/gtest.h>

#include "core/TableLayouts.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbTable.h"
#include "platform/TextCodec.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

struct Food {
    QString code, name, kind1, kind2, kind3;
};

// A host that records what the entry asked of the main window and files a
// dishless food under a header dish the way the shared routine does.
struct FakeHost : FoodEntryHost {
    DbTable* dishes = nullptr;
    bool mealOk = true;
    QStringList calls;

    bool CheckMealForEntry() override {
        calls << "check";
        return mealOk;
    }
    void AppendMealDishHeader() override {
        calls << "header";
        const QString meal = shownDay().currentMeal;
        dishes->Append();
        dishes->FieldByName("饭菜名称").setValue(meal + "食谱");
        dishes->FieldByName("餐别").setValue(meal);
        dishes->FieldByName("关联").setValue(meal + meal + "食谱");
        dishes->Post();
    }
    void FilterFoodsByDish() override { calls << "filter"; }
    void ResetDishGridOptions() override { calls << "grid"; }
    void FocusFoodAmount() override { calls << "focus"; }
};

class FoodEntryTest : public ::testing::Test {
protected:
    TestFolder folder;
    ScriptedPrompter prompts;
    DbTable foods{"DBTable_SWCF"}, dayFoods{"DBTable_CY0"}, dishes{"DBTable_MCY0"}, rank{"rank"};
    FakeHost host;
    std::unique_ptr<FoodEntry> entry;

    void SetUp() override {
        folder.mkdir("Temp_");
        folder.mkdir("Working");
        folder.mkdir("SdbFile");
        for (int k = 1; k <= 8; ++k) folder.write(QString("SdbFile/QLr%1.txt").arg(k), "");
        makeTable(foods, FoodCompositionTable(), "Temp_/", "SWCF.dat");
        makeTable(dayFoods, WorkspaceFoodTable(), "Working/", "Sotra0_s.dat");
        makeTable(dishes, WorkspaceDishTable(), "Working/", "Sotra0_M.dat");
        makeTable(rank, FoodrankTable(), "SdbFile/", "Foodrank.dat");
        rank.Close();
        shownDay().currentTab = 0;
        shownDay().currentMeal = "早餐";
        shownDay().entryMode = DishMode;
        host.dishes = &dishes;
        addFoods({
            {"01", "小麦粉", "谷类及制品", "小麦", "谷类"},
            {"02", "黄豆", "干豆类及制品", "大豆", "豆类"},
            {"03", "豆腐'干", "干豆类及制品", "大豆", "豆类"},
            {"04", "100%果汁", "饮料类", "果汁及果汁饮料", "饮料"},
            {"05", "A_B豆浆", "干豆类及制品", "大豆", "豆类"},
            {"06", "绿豆", "干豆类及制品", "绿豆", "豆类"},
            {"07", "萝卜", "蔬菜类及其制品", "根菜类", "蔬菜"},
        });
    }

    static void makeTable(DbTable& t, const TableLayout& layout, const QString& folderName,
                          const QString& file) {
        applyLayout(t, layout);
        t.setFolder(folderName);
        t.setTableName(file);
        t.CreateTable();
        t.Open();
    }

    void addFoods(const QList<Food>& list) {
        DbBulkWrite bulk(foods);
        for (const Food& f : list) {
            foods.Append();
            foods.FieldByName("编号").setValue(f.code);
            foods.FieldByName("食物名称").setValue(f.name);
            foods.FieldByName("类别1").setValue(f.kind1);
            foods.FieldByName("类别2").setValue(f.kind2);
            foods.FieldByName("类别3").setValue(f.kind3);
            foods.Post();
        }
        bulk.commit();
    }

    void setStoredRecent(const QStringList& names) {
        rank.Open();
        for (const QString& n : names) {
            rank.Append();
            rank.FieldByName("SWName").setValue(n);
            rank.Post();
        }
        rank.Close();
    }

    QStringList storedRecent() {
        QStringList out;
        rank.Close();
        rank.Open();
        for (rank.First(); !rank.Eof(); rank.Next()) out << rank.FieldByName("SWName").asString();
        rank.Close();
        return out;
    }

    QStringList quickList(int k) {
        QString text = fromGbk(folder.read(QString("SdbFile/QLr%1.txt").arg(k)));
        QStringList lines = text.split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    FoodEntry& open(const std::optional<FoodTreeNode>& node = FoodGroupNode(0)) {
        entry = std::make_unique<FoodEntry>(FoodEntryTables{&foods, &dayFoods, &dishes, nullptr}, host);
        entry->FormShow(node);
        return *entry;
    }
};

TEST(FoodCategoryTreeTest, FixedGroupsAndSubGroupsInOrder) {
    const auto& tree = FoodCategoryTree();
    ASSERT_EQ(tree.size(), 21);
    EXPECT_EQ(tree[0].name, "谷类及制品");
    EXPECT_EQ(tree[0].subGroups, QStringList({"小麦", "稻米", "玉米", "大麦", "小米，黄米", "其它谷类"}));
    EXPECT_EQ(tree[3].subGroups.size(), 8);
    EXPECT_EQ(tree[16].name, "饮料类");
    EXPECT_EQ(tree[16].subGroups.last(), "其它软饮料");
    EXPECT_EQ(tree[20].name, "药食两用食物及其它");
    EXPECT_EQ(tree[20].subGroups, QStringList({"药食两用植物", "其他"}));
    const QList<FoodTreeNode> nodes = FoodCategoryNodes();
    EXPECT_EQ(nodes.size(), 21 + 90);
    EXPECT_EQ(nodes[1], FoodSubGroupNode(0, 0));
    EXPECT_EQ(nodes[7], FoodGroupNode(1));
}

TEST(RecentFoodsTest, PromoteAndOrder) {
    QStringList l = {"a", "b", "c"};
    PromoteRecentFood(l, "c");
    EXPECT_EQ(l, QStringList({"c", "a", "b"}));
    PromoteRecentFood(l, "c");
    EXPECT_EQ(l, QStringList({"c", "a", "b"}));
    PromoteRecentFood(l, "new");
    EXPECT_EQ(l.first(), "new");
    // Recent matches first in recent order; the rest keep theirs.
    EXPECT_EQ(RecentFoodsFirst({"p", "q", "r", "s"}, {"s", "x", "q"}), QStringList({"s", "q", "p", "r"}));
}

TEST(QuickListGroupTest, FirstMatchingRule) {
    EXPECT_EQ(FoodQuickListGroup("谷类及制品", "根菜类"), 1);  // list 1 wins over list 4
    EXPECT_EQ(FoodQuickListGroup("蔬菜类及其制品", "嫩茎、叶、花菜类"), 2);
    EXPECT_EQ(FoodQuickListGroup("蔬菜类及其制品", "鲜豆类"), 3);
    EXPECT_EQ(FoodQuickListGroup("菌藻类", "藻类"), 4);
    EXPECT_EQ(FoodQuickListGroup("坚果、种子类", "种子"), 5);
    EXPECT_EQ(FoodQuickListGroup("禽肉类及制品", "鸡"), 6);
    EXPECT_EQ(FoodQuickListGroup("婴幼儿食品", ""), 7);
    EXPECT_EQ(FoodQuickListGroup("调味品类", "醋"), 8);
    EXPECT_EQ(FoodQuickListGroup("", ""), 0);
}

TEST_F(FoodEntryTest, ShowListsTheSelectedGroupAndLoadsRecentFoods) {
    setStoredRecent({"绿豆", "小麦粉"});
    FoodEntry& e = open(FoodGroupNode(2));  // 干豆类及制品
    EXPECT_TRUE(isBusy(BusyMark::DishRenameOff));
    EXPECT_EQ(e.recentFoods(), QStringList({"绿豆", "小麦粉"}));
    EXPECT_EQ(e.rows(), QStringList({"绿豆", "黄豆", "豆腐'干", "A_B豆浆"}));
    // A sub-group node lists nothing at show.
    FoodEntry& e2 = open(FoodSubGroupNode(2, 0));
    EXPECT_TRUE(e2.rows().isEmpty());
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(FoodEntryTest, TreeNodesFilterByGroupOrSubGroup) {
    FoodEntry& e = open();
    e.ListCategory(FoodSubGroupNode(2, 1));  // 绿豆
    EXPECT_EQ(e.rows(), QStringList({"绿豆"}));
    e.ListCategory(FoodGroupNode(3));  // 蔬菜类及其制品
    EXPECT_EQ(e.rows(), QStringList({"萝卜"}));
    e.ListCategory(FoodGroupNode(20));  // no foods: empty list
    EXPECT_TRUE(e.rows().isEmpty());
}

TEST_F(FoodEntryTest, NameSearchIsPlainSubstringWithRecentFirst) {
    setStoredRecent({"A_B豆浆", "绿豆"});
    FoodEntry& e = open();
    struct Case {
        QString text;
        QStringList rows;
    } cases[] = {
        {"豆", {"A_B豆浆", "绿豆", "黄豆", "豆腐'干"}},
        {"'", {"豆腐'干"}},
        {"%", {"100%果汁"}},
        {"_", {"A_B豆浆"}},
        {"A_B", {"A_B豆浆"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(e.FindFood(c.text)) << c.text.toStdString();
        EXPECT_EQ(e.rows(), c.rows) << c.text.toStdString();
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
    // Letter case matters; no hit empties the list.
    EXPECT_FALSE(e.FindFood("a_b"));
    EXPECT_TRUE(e.rows().isEmpty());
    EXPECT_EQ(prompts.texts(), QStringList({"没有此食物"}));
    EXPECT_FALSE(e.SearchClick(""));
    EXPECT_EQ(prompts.texts().last(), "请输入食物名称或其关键字");
}

TEST_F(FoodEntryTest, EnteringIntoAnEmptyDayCreatesHeaderThenRow) {
    FoodEntry& e = open(FoodGroupNode(0));
    ASSERT_EQ(e.rows(), QStringList({"小麦粉"}));
    ASSERT_TRUE(e.EnterClick(0));
    EXPECT_EQ(host.calls, QStringList({"check", "header", "grid", "filter", "focus"}));
    ASSERT_EQ(dishes.RecordCount(), 1);
    ASSERT_EQ(dayFoods.RecordCount(), 1);
    dayFoods.First();
    EXPECT_EQ(dayFoods.FieldByName("BH").asString(), "01");
    EXPECT_EQ(dayFoods.FieldByName("Name").asString(), "小麦粉");
    EXPECT_EQ(dayFoods.FieldByName("类别").asString(), "谷类");
    EXPECT_EQ(dayFoods.FieldByName("餐别").asString(), "早餐");
    EXPECT_EQ(dayFoods.FieldByName("关联").asString(), "早餐早餐食谱");
    EXPECT_TRUE(dayFoods.FieldByName("用量").isNull());
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
    EXPECT_EQ(quickList(1), QStringList({"小麦粉"}));
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_EQ(storedRecent(), QStringList({"小麦粉"}));
    EXPECT_FALSE(foods.Filtered());
}

TEST_F(FoodEntryTest, BlankLastRowIsFilledAndMealCheckCanRefuse) {
    host.AppendMealDishHeader();  // a dish exists already
    dayFoods.Append();
    dayFoods.FieldByName("餐别").setValue("早餐");
    dayFoods.Post();
    FoodEntry& e = open(FoodGroupNode(2));
    host.calls.clear();
    host.mealOk = false;
    EXPECT_FALSE(e.EnterClick(0));
    EXPECT_EQ(host.calls, QStringList({"check"}));
    host.mealOk = true;
    ASSERT_TRUE(e.EnterClick(0));
    EXPECT_FALSE(host.calls.contains("header"));  // dish mode with a dish: no header
    ASSERT_EQ(dayFoods.RecordCount(), 1);
    dayFoods.First();
    EXPECT_EQ(dayFoods.FieldByName("Name").asString(), "黄豆");
}

TEST_F(FoodEntryTest, SameFoodTwiceIsStoredOnceOnTop) {
    setStoredRecent({"萝卜"});
    FoodEntry& e = open();
    e.EnterFood("黄豆");
    e.EnterFood("绿豆");
    e.EnterFood("黄豆");
    EXPECT_EQ(storedRecent(), QStringList({"黄豆", "绿豆", "萝卜"}));
    // A food already in its quick list is not added again, silently.
    EXPECT_EQ(quickList(1), QStringList({"黄豆", "绿豆"}));
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(FoodEntryTest, StoredListKeepsTheLatest101) {
    QList<Food> many;
    for (int i = 0; i < 150; ++i) many.append({"9", QString("食物%1").arg(i), "油脂类", "植物油", "油"});
    addFoods(many);
    FoodEntry& e = open();
    e.setTarget(PickTarget::QuickList);  // quick-list picks: no day rows needed for this
    for (int i = 0; i < 150; ++i) e.EnterFood(QString("食物%1").arg(i));
    const QStringList stored = storedRecent();
    ASSERT_EQ(stored.size(), kRecentFoodsStored);
    EXPECT_EQ(stored.first(), "食物149");
    EXPECT_EQ(stored.last(), "食物49");
    EXPECT_EQ(e.recentFoods().size(), 150);
    // The list shows what the table holds first.
    e.FindFood("食物");
    ASSERT_EQ(e.rows().size(), 150);
    EXPECT_EQ(e.rows().mid(0, 2), QStringList({"食物149", "食物148"}));
    EXPECT_EQ(e.rows().mid(100, 3), QStringList({"食物49", "食物0", "食物1"}));
}

TEST_F(FoodEntryTest, QuickListPickWarnsAboutDuplicatesAndWritesNoRow) {
    folder.write("SdbFile/QLr1.txt", toGbk(u"黄豆\r\n"));
    FoodEntry& e = open();
    e.setTarget(PickTarget::QuickList);
    e.EnterFood("黄豆");
    EXPECT_EQ(prompts.texts(), QStringList({"“黄豆”在[谷薯豆类]中已经存在！"}));
    e.EnterFood("萝卜");
    EXPECT_EQ(quickList(4), QStringList({"萝卜"}));
    EXPECT_EQ(dayFoods.RecordCount(), 0);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(storedRecent(), QStringList({"萝卜", "黄豆"}));
    e.FormClose();
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
}

TEST_F(FoodEntryTest, SummaryTabWritesNoRowButListsAndMarksTheDay) {
    shownDay().currentTab = 7;
    FoodEntry& e = open();
    e.EnterFood("萝卜");
    EXPECT_EQ(dayFoods.RecordCount(), 0);
    EXPECT_EQ(host.calls, QStringList({"focus"}));
    EXPECT_EQ(quickList(4), QStringList({"萝卜"}));
    EXPECT_EQ(ReadSaveAlter(7), 1);
}

TEST_F(FoodEntryTest, UnknownFoodWritesNoRowButStillStoresRecent) {
    FoodEntry& e = open();
    e.EnterFood("不存在");
    EXPECT_EQ(dayFoods.RecordCount(), 0);
    EXPECT_TRUE(host.calls.contains("focus"));
    EXPECT_EQ(storedRecent(), QStringList({"不存在"}));
}

TEST_F(FoodEntryTest, MissingRecentFileIsReportedAndListStartsEmpty) {
    rank.DeleteTable();
    FoodEntry& e = open();
    EXPECT_EQ(prompts.texts(), QStringList({"数据文件未找到"}));
    EXPECT_TRUE(e.recentFoods().isEmpty());
    e.EnterFood("黄豆");
    EXPECT_EQ(prompts.texts(), QStringList({"数据文件未找到", "数据文件未找到"}));
    EXPECT_EQ(dayFoods.RecordCount(), 1);  // the entry itself still happens
}

}  // namespace
