// The food library editor's rules on the build's food table: copies of
// built-in foods, new foods with their defaults, markers through a save,
// failed saves, "新建" and closing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "library/FoodLibraryEditor.h"
#include "library/UserFoodFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

class FoodLibraryEditorTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    std::unique_ptr<FoodLibraryEditor> ed;

    void SetUp() override {
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
        ed = std::make_unique<FoodLibraryEditor>(dm);
        ASSERT_TRUE(ed->Load());
    }
    DbTable& t() { return ed->table(); }
    bool locate(const QString& name) {
        t().clearFilter();
        return t().Locate("食物名称", name);
    }
    QString text(const char* field) { return t().FieldByName(field).asString(); }
};

TEST_F(FoodLibraryEditorTest, CopyOfABuiltInFoodIsAUserFoodOnce) {
    ASSERT_TRUE(locate("番茄"));
    EXPECT_FALSE(ed->RowEditable());
    EXPECT_FALSE(ed->DeleteFood());
    const QString energy = text("Y30"), group = text("类别2");
    ASSERT_TRUE(ed->CopyFoodAsUserFood());
    EXPECT_EQ(text("食物名称"), "*番茄");
    EXPECT_EQ(text("编号"), kUserFoodCode);
    EXPECT_EQ(text("Y30"), energy);
    EXPECT_EQ(text("类别2"), group);
    EXPECT_EQ(text("类别3"), "蔬菜类");
    EXPECT_TRUE(ed->RowEditable());
    EXPECT_TRUE(ed->changed());

    ASSERT_TRUE(locate("番茄"));
    EXPECT_FALSE(ed->CopyFoodAsUserFood());
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].text, "  “番茄”已存在，不能重复录入");
    t().setFilter(DbFilter::Equal("食物名称", "*番茄"));
    EXPECT_EQ(t().RecordCount(), 1);
}

// A new food while the sub-group 稻米 is selected gets its group's defaults.
TEST_F(FoodLibraryEditorTest, NewFoodTakesTheGroupDefaults) {
    ed->ShowNode(FoodSubGroupNode(0, 1));
    ASSERT_EQ(ed->selectedNode()->text, "稻米");
    ed->AppendFood();
    t().FieldByName("食物名称").setAsString("窝窝头");
    ed->PostPending();
    ASSERT_TRUE(locate("窝窝头"));
    EXPECT_EQ(text("编号"), kUserFoodCode);
    EXPECT_EQ(text("SBS"), "100");
    EXPECT_EQ(text("类别1"), "谷类及制品");
    EXPECT_EQ(text("类别2"), "小麦");
    EXPECT_EQ(text("类别3"), "谷类");
    for (int i = 3; i <= 40; ++i) EXPECT_EQ(t().Fields(i).value(), QVariant(0.0)) << i;
}

TEST_F(FoodLibraryEditorTest, MarkersSurviveASaveAndReopen) {
    ed->AppendFood();
    t().FieldByName("食物名称").setAsString("窝窝头");
    ed->PostPending();
    ASSERT_TRUE(locate("窝窝头"));
    ASSERT_TRUE(ed->SetMarker("Y48", 4));
    EXPECT_EQ(FormatNutrientValue(t().FieldByName("Y48").value()), "(0)");
    ASSERT_TRUE(ed->Save());
    EXPECT_FALSE(ed->changed());
    EXPECT_EQ(RememberedUserFoodFile(), DefaultUserFoodFile());

    ASSERT_TRUE(ed->Load());
    ASSERT_TRUE(locate("窝窝头"));
    EXPECT_EQ(text("Y48"), "4E-10");
    struct Case {
        QVariant v;
        const char* shown;
    } cases[] = {{1E-10, "Tr"}, {2E-10, "..."}, {3E-10, "\u2014"}, {5E-10, "()"}, {6E-10, "un"},
                 {1.1E-10, "1.1E-10"}, {0.0, "0"}, {52.3, "52.3"}, {QVariant(), ""}};
    for (const Case& c : cases) EXPECT_EQ(FormatNutrientValue(c.v), QString::fromUtf8(c.shown));
}

TEST_F(FoodLibraryEditorTest, AFailedSaveKeepsTheChangesAndTheWindow) {
    ed->AppendFood();
    t().FieldByName("食物名称").setAsString("窝窝头");
    dbSetWriteFailure(true);
    EXPECT_THROW(ed->PostPending(), DbError);  // the post itself fails
    dbSetWriteFailure(false);
    ed->PostPending();
    // The base data ships UserFile/ (the empty menu database): a file takes its place.
    QDir(tf.path("UserFile")).removeRecursively();
    tf.write("UserFile", "a file where the folder should be");
    EXPECT_FALSE(ed->Save());
    EXPECT_TRUE(sp.showedText("磁盘错误！"));
    EXPECT_TRUE(ed->changed());
    sp.buttonAnswers = {MbYes};
    EXPECT_FALSE(ed->Close());  // the save at closing failed: the window stays
    EXPECT_TRUE(t().Active());
}

// After "新建" the old file keeps its foods: a later "保存" asks for a name.
TEST_F(FoodLibraryEditorTest, NewLeavesNoCurrentFile) {
    ed->AppendFood();
    t().FieldByName("食物名称").setAsString("窝窝头");
    ASSERT_TRUE(ed->Save());
    const QByteArray saved = tf.read("UserFile/用户食物成分库.Cfk");

    sp.buttonAnswers = {0};
    sp.fileAnswers = {tf.path("UserFile/copy.Cfk")};
    ASSERT_TRUE(ed->NewFile());
    EXPECT_FALSE(locate("窝窝头"));
    EXPECT_TRUE(ed->currentFile().isEmpty());
    EXPECT_TRUE(QFile::exists(tf.path("UserFile/copy.Cfk")));
    sp.fileAnswers = {};  // the dialog is cancelled
    EXPECT_FALSE(ed->Save());
    EXPECT_EQ(tf.read("UserFile/用户食物成分库.Cfk"), saved);
}

// Closing without saving rebuilds the shared table from the file as it was.
TEST_F(FoodLibraryEditorTest, CloseRebuildsTheSharedTable) {
    ed->AppendFood();
    t().FieldByName("食物名称").setAsString("窝窝头");
    ASSERT_TRUE(ed->Save());
    ed->AppendFood();
    t().FieldByName("食物名称").setAsString("带鱼");
    ed->PostPending();
    sp.buttonAnswers = {MbNo};
    ASSERT_TRUE(ed->Close());
    EXPECT_TRUE(nameLists().FoodNameList.contains("窝窝头"));
    EXPECT_FALSE(nameLists().FoodNameList.contains("带鱼"));
    EXPECT_TRUE(dm.DBTable_SWCF.Active());
}

TEST_F(FoodLibraryEditorTest, SearchShowsTheMarkedFoods) {
    EXPECT_GT(ed->FindFoodByName("苹果"), 3);
    for (t().First(); !t().Eof(); t().Next()) EXPECT_TRUE(text("食物名称").contains("苹果"));
    EXPECT_EQ(ed->FindFoodByName("不存在的食物"), 0);
    EXPECT_TRUE(sp.showedText("没有此食物"));
    EXPECT_TRUE(t().IsEmpty());
}

// A day or a habit keeps the former name of a renamed staple: it still finds the food.
TEST_F(FoodLibraryEditorTest, SearchFindsRenamedFoodsByTheirFormerName) {
    ASSERT_EQ(ed->FindFoodByName("精盐"), 1);
    EXPECT_EQ(text("食物名称"), "食盐");
    // 水牛乳 still carries the word; the renamed milks come with it.
    ASSERT_GE(ed->FindFoodByName("牛乳"), 2);
    QStringList names;
    for (t().First(); !t().Eof(); t().Next()) names << text("食物名称");
    EXPECT_TRUE(names.contains("牛奶")) << names.join(' ').toStdString();
    EXPECT_TRUE(names.contains("牛奶(脱脂)")) << names.join(' ').toStdString();
    for (const QString& n : names) EXPECT_TRUE(n.contains("牛乳") || n.startsWith("牛奶")) << n.toStdString();
}

}  // namespace
