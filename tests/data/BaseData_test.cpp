// The program folder's base data as the build makes it (build/basedata):
// the tables open through the engine and hold what the TSV sources hold.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/backup.h"
#include "plan/FoodEntry.h"
#include "platform/DbTable.h"
#include "platform/TextCodec.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {
const QString kBase = QStringLiteral(SOTRA_BINARY_DIR "/basedata/");

int tsvRows(const QString& relative) {
    QFile f(TestFolder::sourcePath("data/" + relative));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts).size()) - 1;
}

// The foods of data/food/derived.tsv, in file order.
QStringList derivedFoods() {
    QFile f(TestFolder::sourcePath("data/food/derived.tsv"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList names;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString name = lines[i].section(u'\t', 0, 0);
        if (!names.contains(name)) names << name;
    }
    return names;
}

struct Opened {
    DbTable table;
    Opened(const QString& folder, const QString& file) {
        table.setFolder(folder);
        table.setTableName(file);
        table.Open();
    }
};
}  // namespace

TEST(BaseData, TablesHoldEveryRowOfTheirSource) {
    struct Case {
        const char* file;
        const char* source;
    } cases[] = {
        {"SdbFile/RyRNI.dat", "ref/RyRNI.tsv"},       {"SdbFile/XSDIRs.Dat", "ref/XSDIRs.tsv"},
        {"SdbFile/YYBQNIV.DAT", "ref/YYBQNIV.tsv"},   {"SdbFile/RyNT18.dat", "ref/RyNT18.tsv"},
        {"SdbFile/SWLBLast.Dat", "sdb/SWLBLast.tsv"}, {"SdbFile/Foodrank.dat", "sdb/Foodrank.tsv"},
    };
    for (const auto& c : cases) {
        const QString file = QString::fromUtf8(c.file);
        Opened t(kBase + file.section(u'/', 0, 0) + u'/', file.section(u'/', 1));
        EXPECT_EQ(t.table.RecordCount(), tsvRows(QString::fromUtf8(c.source))) << c.file;
    }
}

TEST(BaseData, PersonRowReadsBackByName) {
    Opened t(kBase + "SdbFile/", "RyRNI.dat");
    ASSERT_TRUE(t.table.Locate("Name", QStringLiteral("Names")));
    EXPECT_EQ(t.table.FieldByName("性别").asString(), QString::fromUtf8("男"));
    EXPECT_EQ(t.table.FieldByName("年龄段").asString(), QString::fromUtf8("18～"));
    EXPECT_DOUBLE_EQ(t.table.FieldByName("能量").asFloat(), 2250);
    EXPECT_EQ(t.table.FieldByName("人数").asInteger(), 1);
    EXPECT_TRUE(t.table.FieldByName("Bji").isNull());
}

TEST(BaseData, ArchivesRestoreTheFoodAndIntakeTables) {
    TestFolder folder;
    ScriptedPrompter prompter;
    struct Case {
        const char* archive;
        const char* table;
        const char* source;
    } cases[] = {
        {"SdbFile/FoodData.pak", "Foods.dat", "food/foods.tsv"},
        {"SdbFile/BaseData.pak", "DRIs.dat", "ref/DRIs.tsv"},
    };
    for (const auto& c : cases) {
        TBackupFile archive;
        const QString target = folder.mkdir("Temp_") + u'/';
        ASSERT_TRUE(archive.RestoreArchive(kBase + QString::fromUtf8(c.archive), target)) << c.archive;
        Opened t(target, QString::fromUtf8(c.table));
        // The food table also holds the foods the build derives from recipes.
        const int derived = QString::fromUtf8(c.table) == "Foods.dat" ? int(derivedFoods().size()) : 0;
        EXPECT_EQ(t.table.RecordCount(), tsvRows(QString::fromUtf8(c.source)) + derived) << c.table;
    }
    EXPECT_TRUE(prompter.shown.isEmpty());

    // Marker values keep their text form through the table.
    Opened foods(folder.path("Temp_/"), "Foods.dat");
    ASSERT_TRUE(foods.table.Locate("食物名称", QString::fromUtf8("食盐")));
    EXPECT_EQ(foods.table.FieldByName("Y66").asString(), QStringLiteral("3E-10"));
    EXPECT_EQ(foods.table.FieldByName("类别3").asString(), QString::fromUtf8("盐类"));
}

// The entry window's tree filters the food table by node: the lamb node is not empty.
TEST(BaseData, LambNodeOfTheCategoryTreeListsTheLambFoods) {
    TestFolder folder;
    ScriptedPrompter prompter;
    TBackupFile archive;
    ASSERT_TRUE(archive.RestoreArchive(kBase + "SdbFile/FoodData.pak", folder.mkdir("Temp_") + u'/'));
    Opened foods(folder.path("Temp_/"), "Foods.dat");
    const QList<FoodCategoryGroup>& tree = FoodCategoryTree();
    int group = 0;
    while (group < tree.size() && tree[group].name != QString::fromUtf8("畜肉类及制品")) ++group;
    ASSERT_LT(group, tree.size());
    const int sub = tree[group].subGroups.indexOf(QString::fromUtf8("羊"));
    ASSERT_GE(sub, 0);
    foods.table.setFilter(FoodCategoryFilter(FoodSubGroupNode(group, sub)));
    EXPECT_EQ(foods.table.RecordCount(), 11);
    EXPECT_TRUE(foods.table.Locate("食物名称", QString::fromUtf8("山羊肉")));
}

// Steamed, fried and boiled staples are derived from table foods by recipe
// and finished weight. 馒头: 100 g flour (11.85 g water, 367 kcal, 8.89 g
// protein per 100 g), 1 g dry yeast (5.08, 325, 40.44) and 60 g water give
// 156 g: water 11.85 + 0.0508 + 60 - (161 - 156) = 66.9008 g, energy 370.25
// kcal, protein 9.2944 g, each per 156 g. Chloride, which neither ingredient
// measures, stays unmeasured.
TEST(BaseData, DerivedFoodsFollowTheirRecipes) {
    TestFolder folder;
    ScriptedPrompter prompter;
    TBackupFile archive;
    ASSERT_TRUE(archive.RestoreArchive(kBase + "SdbFile/FoodData.pak", folder.mkdir("Temp_") + u'/'));
    Opened foods(folder.path("Temp_/"), "Foods.dat");
    DbTable& t = foods.table;
    ASSERT_TRUE(t.Locate("食物名称", QString::fromUtf8("馒头")));
    EXPECT_EQ(t.FieldByName("编号").asString(), "0101039");
    EXPECT_EQ(t.FieldByName("SBS").asString(), "100");
    EXPECT_EQ(t.FieldByName("类别3").asString(), QString::fromUtf8("谷类"));
    EXPECT_NEAR(t.FieldByName("Y29").asFloat(), 66.9008 / 1.56, 0.0001);
    EXPECT_NEAR(t.FieldByName("Y30").asFloat(), 370.25 / 1.56, 0.0001);
    EXPECT_NEAR(t.FieldByName("Y31").asFloat(), 9.2944 / 1.56, 0.0001);
    EXPECT_EQ(t.FieldByName("Y53").asString(), QStringLiteral("3E-10"));

    // Every recipe is in the table with a plausible water share and energy.
    const QStringList derived = derivedFoods();
    for (const char* staple : {"馒头", "花卷", "油条", "包子皮"})
        EXPECT_TRUE(derived.contains(QString::fromUtf8(staple))) << staple;
    for (const QString& name : derived) {
        ASSERT_TRUE(t.Locate("食物名称", name)) << name.toStdString();
        const double water = t.FieldByName("Y29").asFloat();
        EXPECT_TRUE(water > 10 && water < 95) << name.toStdString() << " " << water;
        EXPECT_GT(t.FieldByName("Y30").asFloat(), 20) << name.toStdString();
    }
    EXPECT_TRUE(prompter.shown.isEmpty());
}
