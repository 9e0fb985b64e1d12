#include <gtest/gtest.h>

#include "core/TableLayouts.h"
#include "core/Unit_Pub_tables.h"
#include "platform/TextCodec.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

QStringList namesOf(const DbFieldList& f) {
    QStringList out;
    for (const auto& d : f) out << d.name;
    return out;
}

// Creates folder/file with `layout` and returns it open.
void create(DbTable& t, const QString& folder, const QString& file, const TableLayout& layout) {
    applyLayout(t, layout);
    t.setFolder(folder);
    t.setTableName(file);
    t.CreateTable();
    t.Open();
}

}  // namespace

TEST(TableLayouts, FieldListsHaveTheSharedNumbering) {
    struct Case {
        const char* what;
        const TableLayout& l;
        int fields, exposed;
        QStringList at;  // names at numbers 0, 1, 2, 3, 40 (when present)
    } cases[] = {
        {"food rows", WorkspaceFoodTable(), 44, 44, {"BH", "Name", "用量", "Y01", "Y38"}},
        {"dish rows", WorkspaceDishTable(), 5, 4, {"饭菜名称", "餐别", "用量", "关联"}},
        {"food composition", FoodCompositionTable(), 46, 46, {"编号", "食物名称", "SBS", "Y29", "Y66"}},
        {"editor copy", FoodEditorTable(), 47, 0, {"编号", "食物名称", "SBS", "Y29", "Y66"}},
        {"picker list", ListCxTable(), 8, 7, {"BH", "Name", "类别1", "类别2"}},
        {"dishes", CYBaseMTable(), 46, 46, {"Name", "类别", "关联", "Y01", "Y38"}},
        {"ingredients", CYBaseSTable(), 45, 0, {"BH", "原料名称", "用量", "Y01", "Y38"}},
        {"ingredients shipped", CYBaseSShippedTable(), 45, 0, {"BH", "原料名称", "用量", "Y01", "Y38"}},
        {"dish sheet", CYPrintEditTable(), 32, 29, {"Name", "用量", "类别", "关联"}},
        {"texts", CYBaseTTable(), 14, 0, {"关联", "辅料", "Field_辅料", "口味"}},
        {"texts converted", CYBaseTConversionTable(), 11, 0, {"关联", "Field_辅料", "口味", "Field_特点"}},
        {"texts shipped", CYBaseTShippedTable(), 12, 0, {"关联", "Field_辅料", "口味", "Field_特点"}},
        {"dish names", UserCYNameTable(), 4, 0, {"Name", "类别", "总量", "Bj"}},
        {"food rank", FoodrankTable(), 2, 0, {"SWName", "分类3"}},
        {"food groups", SwlbLastTable(), 2, 0, {"类别1", "类别2"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.l.fields.size(), c.fields) << c.what;
        EXPECT_EQ(c.l.exposed.size(), c.exposed) << c.what;
        const int nums[] = {0, 1, 2, 3, 40};
        for (int i = 0; i < c.at.size(); ++i) EXPECT_EQ(c.l.fields[nums[i]].name, c.at[i]) << c.what;
    }
    // Sizes and types the readers and the GBK cut depend on.
    EXPECT_EQ(WorkspaceFoodTable().fields[41], dbString("类别", 22));
    EXPECT_EQ(WorkspaceFoodTable().fields[43], dbString("关联", 60));
    EXPECT_EQ(WorkspaceDishTable().fields[1].size, 8);
    EXPECT_EQ(WorkspaceDishStagingTable().fields[1].size, 7);
    EXPECT_EQ(CYBaseMTable().fields[42], dbInteger("毛利率"));
    EXPECT_EQ(CYBaseSTable().fields[1].size, 30);
    EXPECT_EQ(CYBaseSShippedTable().fields[44], dbString("类别", 30));
    EXPECT_EQ(CYBaseTShippedTable().fields[10], dbGraphic("Picture"));
    EXPECT_EQ(CYBaseTShippedTable().fields[11], dbString("标签", 6));
    EXPECT_EQ(namesOf(FoodEditorTable().fields).mid(41), (QStringList{"类别1", "类别2", "类别3", "产地", "COMP", "Bji"}));
}

TEST(TableLayouts, OlderFoodFileIsReadByNameAndCopiedByPosition) {
    TestFolder folder;
    folder.mkdir("Temp_");
    folder.mkdir("Working");
    // An older workspace food file: Name of 28 bytes.
    TableLayout old = WorkspaceFoodTable();
    old.fields[1] = dbString("Name", 28);
    old.exposed.clear();
    DbTable src("DBSave_CY");
    create(src, "Temp_/", "Sotra_S.Dat", old);
    src.Close();

    // The component exposes the 44 shared fields by name, whatever the file holds.
    applyLayout(src, WorkspaceFoodTable());
    src.Open();
    ASSERT_EQ(src.FieldCount(), 44);
    const QString longName = QString::fromUtf8("很长很长很长很长很长很长很长很长的食物名称");
    for (int r = 0; r < 2; ++r) {
        src.Append();
        src.FieldByName("name").setValue(longName);
        src.FieldByName("用量").setValue(100 + r);
        src.FieldByName("y38").setValue(0.5);
        src.FieldByName("餐别").setValue("早餐");
        src.FieldByName("关联").setValue("早餐早餐食谱");
        src.Post();
    }
    src.First();
    EXPECT_EQ(toGbk(src.FieldByName("Name").asString()).size(), 28);  // the file's size rules

    DbTable dst("DBTable_CY0");
    create(dst, "Working/", "Sotra0_s.dat", WorkspaceFoodTable());
    EXPECT_EQ(AppendRowsByPosition(src, dst, 44), 2);
    dst.Close();
    dst.Open();
    EXPECT_EQ(namesOf(dst.fileLayout()), namesOf(WorkspaceFoodTable().fields));
    dst.Last();
    src.Last();
    for (int i = 0; i < 44; ++i) EXPECT_EQ(dst.Fields(i).value(), src.Fields(i).value()) << i;
    EXPECT_EQ(dst.FieldByName("用量").asFloat(), 101.0);
    EXPECT_TRUE(dst.FieldByName("Y01").isNull());  // empty fields stay empty
}

TEST(TableLayouts, DishSheetFieldNumbersTwoToTwentyEightAreY01ToY27) {
    TestFolder folder;
    folder.mkdir("CYLib");
    DbTable ship;
    TableLayout shipped = CYPrintEditTable();
    shipped.exposed.clear();
    create(ship, "CYLib/", "CYPrintEdit.DAT", shipped);
    ship.Append();
    for (int n = 1; n <= 28; ++n) ship.FieldByName(nutrientFieldName(n)).setValue(n);
    ship.FieldByName("类别").setValue("x");
    ship.Post();
    ship.Close();

    DbTable pe("DBTable_CYPE");
    applyLayout(pe, CYPrintEditTable());
    pe.setFolder("CYLib/");
    pe.setTableName("cyprintedit.dat");
    pe.Open();
    ASSERT_EQ(pe.FieldCount(), 29);
    EXPECT_EQ(pe.Fields(0).name(), "Name");
    EXPECT_EQ(pe.Fields(1).name(), "用量");
    for (int i = 2; i <= 28; ++i) {
        EXPECT_EQ(pe.Fields(i).name(), nutrientFieldName(i - 1));
        EXPECT_EQ(pe.Fields(i).asInteger(), i - 1);
    }
}

TEST(UnitPubTables, OpenTableAtReportsMissingAndBrokenFiles) {
    TestFolder folder;
    ScriptedPrompter prompts;
    folder.mkdir("Working");
    DbTable t("DBSave_CY");
    applyLayout(t, WorkspaceDishTable());

    EXPECT_FALSE(OpenTableAt(t, "Working/", "Sotra0_M.dat", false));
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "数据文件未找到");
    EXPECT_EQ(prompts.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(prompts.shown[0].buttons, int(MbOk));

    folder.write("Working/Bad_M.dat", "garbage");
    EXPECT_FALSE(OpenTableAt(t, "Working/", "Bad_M.dat", false));
    ASSERT_EQ(prompts.shown.size(), 2);
    EXPECT_EQ(prompts.shown[1].text, "数据文件打开失败，或丢失");
    EXPECT_FALSE(t.Active());
    // Emptying a file that is not a table raises to the caller.
    EXPECT_THROW(OpenTableAt(t, "Working/", "Bad_M.dat", true), DbError);

    t.setFolder("Working/");
    t.setTableName("Sotra0_M.dat");
    t.CreateTable();
    t.Open();
    t.Append();
    t.FieldByName("饭菜名称").setValue("x");
    t.Post();
    EXPECT_TRUE(OpenTableAt(t, folder.path("Working/"), "Sotra0_M.dat", false));
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_TRUE(OpenTableAt(t, "Working/", "Sotra0_M.dat", true));
    EXPECT_EQ(t.RecordCount(), 0);
    EXPECT_EQ(prompts.shown.size(), 2);
}

TEST(UnitPubTables, ResetListCxAndLookupSwlbLast) {
    TestFolder folder;
    ScriptedPrompter prompts;
    folder.mkdir("SdbFile");

    DbTable cx("DBTable_CX");
    ResetListCx(cx);  // no file: stays closed, says nothing
    EXPECT_FALSE(cx.Active());
    create(cx, "SdbFile/", "ListCx.dat", ListCxTable());
    cx.Append();
    cx.FieldByName("Name").setValue("米饭");
    cx.Post();
    cx.Close();
    ResetListCx(cx);
    EXPECT_TRUE(cx.Active());
    EXPECT_EQ(cx.RecordCount(), 0);
    EXPECT_EQ(cx.FieldCount(), 7);

    DbTable rank("DBTable_SWRank");
    EXPECT_EQ(LookupSwlbLast(rank, "谷类及制品"), "");
    EXPECT_TRUE(prompts.showedText("数据文件未找到"));

    DbTable groups;
    create(groups, "SdbFile/", "SWLBLast.Dat", SwlbLastTable());
    const char* rows[][2] = {{"谷类及制品", "其它谷类"}, {"谷类及制品", "小麦"}, {"Logo定制1", "a'b%"}};
    for (const auto& r : rows) {
        groups.Append();
        groups.FieldByName("类别1").setValue(QString::fromUtf8(r[0]));
        groups.FieldByName("类别2").setValue(QString::fromUtf8(r[1]));
        groups.Post();
    }
    groups.Close();
    EXPECT_EQ(LookupSwlbLast(rank, "谷类及制品"), "其它谷类");
    EXPECT_EQ(LookupSwlbLast(rank, "Logo定制1"), "a'b%");
    EXPECT_EQ(LookupSwlbLast(rank, "x' OR '1'='1"), "");
    EXPECT_FALSE(rank.Active());
    EXPECT_FALSE(rank.Filtered());
}
