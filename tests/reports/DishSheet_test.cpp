// The dish nutrition sheet's rules: its settings, the right column, the
// category buttons, the print marks over the working library and the
// sheet's content as the report takes it.
#include <gtest/gtest.h>

#include <QDate>

#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "reports/DishSheet.h"
#include "tests/library/DishDialogFixture.h"

namespace {

// Adds 红烧肉 to category 4 and builds the extra-food sheet file with three rows: 牛奶, a row without a
// name, and 苹果. Each row has amount 250, Y02 135 and Y21 80.
struct DishSheetFixture : DishDialogFixture {
    void SetUp() override {
        DishDialogFixture::SetUp();
        // The same name in a second category.
        addDish(4, "红烧肉", {{"猪肉", 100}});
        showCategory(1);
        DbTable& sheet = dm->DBTable_CYPE;
        sheet.setFolder("CYLib/");
        sheet.setTableName("CYPrintEdit.DAT");
        // The CYLib folder is made before the table file is created in it.
        folder.mkdir("CYLib");
        sheet.CreateTable();
        sheet.Open();
        for (const char* name : {"牛奶", "", "苹果"}) {
            sheet.Append();
            // The middle row is posted with its name left unset.
            if (*name) sheet.FieldByName("Name").setAsString(QString::fromUtf8(name));
            sheet.FieldByName("用量").setAsFloat(250);
            sheet.FieldByName("Y02").setAsFloat(135);
            sheet.FieldByName("Y21").setAsFloat(80);
            sheet.Post();
        }
        // The table is closed again, so the editor's Open is what opens it.
        sheet.Close();
    }
    // Pairs the Name and PrintBJ columns read from the file and keeps the names whose mark is "*".
    QStringList marksInFile() {
        QStringList out;
        const QStringList names = fileColumn(dm->DBTable_CyBaseM, "Name");
        const QStringList marks = fileColumn(dm->DBTable_CyBaseM, "PrintBJ");
        for (qsizetype i = 0; i < names.size(); ++i)
            if (marks[i] == "*") out << names[i];
        return out;
    }
};

TEST(DishSheetRules, SettingsAsRead) {
    TestFolder tf;
    // No keys: empty texts, both blocks off, margins 10.
    DishSheetSettings s = ReadDishSheetSettings();
    EXPECT_EQ(s.selector, "");
    EXPECT_EQ(s.title, "");
    EXPECT_EQ(s.extraTitle, "");
    EXPECT_EQ(s.noteTitle, "");
    EXPECT_FALSE(s.extraFoods);
    EXPECT_FALSE(s.note);
    EXPECT_EQ((std::array{s.top, s.bottom, s.left, s.right}), (std::array{10, 10, 10, 10}));

    // FJSWBox1 is "True", which turns the extra foods on. FJSWBox2 is "true", which leaves the
    // note off. A margin of "0" and the text "2x" both fall back to 10, while 200 and 1 are kept.
    const std::pair<const char*, const char*> keys[] = {
        {"YYName", "磷"},        {"FJSWBox1", "True"},   {"FJSWBox2", "true"},   {"Title", "本周套餐"},
        {"FJSMTitle1", "加餐"},  {"FJSMTitle2", "提示"}, {"TopPrint", "200"},    {"BottomPrint", "1"},
        {"LeftPrint", "0"},      {"RightPrint", "2x"}};
    for (const auto& [k, v] : keys) ASSERT_TRUE(WriteOptionString("CYBasePrintEdit", k, QString::fromUtf8(v)));
    s = ReadDishSheetSettings();
    EXPECT_EQ(s.selector, "磷");
    EXPECT_TRUE(s.extraFoods);
    EXPECT_FALSE(s.note) << "only \"True\" turns a block on";
    EXPECT_EQ(s.title, "本周套餐");
    EXPECT_EQ(s.extraTitle, "加餐");
    EXPECT_EQ(s.noteTitle, "提示");
    EXPECT_EQ((std::array{s.top, s.bottom, s.left, s.right}), (std::array{200, 1, 10, 10}));
}

TEST(DishSheetRules, RightColumnAndButtons) {
    const std::pair<const char*, const char*> columns[] = {
        {"维生素C", "Y16"}, {"钙", "Y20"}, {"磷", "Y21"}, {"铁", "Y26"}, {"", "Y22"}, {"锌", "Y22"}};
    for (const auto& [selector, field] : columns)
        EXPECT_EQ(RightColumnField(QString::fromUtf8(selector)), field) << selector;

    QStringList defaults;
    DefaultCategoryList(defaults);
    while (defaults.size() < 16) defaults << QString();
    // With the default captions, tags 1 to 8 give these category numbers. Tags outside 1 to 8 give
    // -1.
    const int expected[] = {0, 1, 2, 3, 4, 5, 6, 9};
    for (int tag = 1; tag <= 8; ++tag) EXPECT_EQ(SheetButtonCategory(tag, defaults), expected[tag - 1]) << tag;
    EXPECT_EQ(SheetButtonCategory(0, defaults), -1);
    EXPECT_EQ(SheetButtonCategory(9, defaults), -1);
    // Numbers follow the category file, not the button's position.
    QStringList moved = defaults;
    moved[1] = "肉菜";
    // The caption of button 2 now sits at index 12, so tag 2 gives 12. Once index 12 is emptied,
    // no category carries the caption and tag 2 gives -1.
    moved[12] = "荤菜类";
    EXPECT_EQ(SheetButtonCategory(2, moved), 12);
    moved[12] = "";
    EXPECT_EQ(SheetButtonCategory(2, moved), -1);
}

TEST(DishSheetRules, DateTextIsTodayUntilSet) {
    // The date text is unpadded year, month and day followed by 年, 月 and 日.
    const QDate d = QDate::currentDate();
    EXPECT_EQ(DayReportDateText(), QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()));
    SetDayReportDateText("2024年1月2日");
    EXPECT_EQ(DayReportDateText(), "2024年1月2日");
    // An empty string is kept as the date, while a null QString brings back today's date.
    SetDayReportDateText("");
    EXPECT_EQ(DayReportDateText(), "") << "an emptied date box prints no date";
    SetDayReportDateText(QString());
    EXPECT_EQ(DayReportDateText(), QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()));
}

TEST_F(DishSheetFixture, MarksByNameOverEveryCategory) {
    DishSheetEditor e(*dm);
    e.Open();
    // Category 1 lists its two dishes unmarked until marks are set.
    QList<ListedDish> meat = e.DishesOfCategory(1);
    ASSERT_EQ(meat.size(), 2);
    EXPECT_EQ(meat[0].name, "红烧肉");
    EXPECT_FALSE(meat[0].marked);

    // Marks go by name, so 红烧肉 is marked in both category 1 and category 4.
    e.UpdatePrintMarks("红烧肉", true);
    e.UpdatePrintMarks("拍黄瓜", true);
    EXPECT_EQ(marksInFile(), (QStringList{"红烧肉", "拍黄瓜", "红烧肉"}));
    EXPECT_EQ(e.MarkedDishNames(), (QStringList{"红烧肉", "拍黄瓜", "红烧肉"}));
    QList<ListedDish> cold = e.DishesOfCategory(4);
    ASSERT_EQ(cold.size(), 2);
    EXPECT_TRUE(cold[0].marked && cold[1].marked);
    // A category number of -1 lists no dishes.
    EXPECT_TRUE(e.DishesOfCategory(-1).isEmpty());

    // Unmarking by name clears the mark on both records of 红烧肉.
    e.UpdatePrintMarks("红烧肉", false);
    EXPECT_EQ(marksInFile(), QStringList{"拍黄瓜"});
    e.UpdatePrintMarks("红烧肉", true);
    e.ClearPrintMarks();
    EXPECT_EQ(marksInFile(), QStringList{});
    EXPECT_TRUE(e.MarkedDishNames().isEmpty());
    // The library window's view and current dish are left as they were.
    EXPECT_EQ(dm->DBTable_CyBaseM.FieldByName("Name").asString(), "红烧肉");
    EXPECT_EQ(dm->DBTable_CyBaseM.RecordCount(), 2);
}

TEST_F(DishSheetFixture, ContentHasTheMarkedDishesAndFiveExtraLines) {
    DishSheetEditor e(*dm);
    e.Open();
    // Opening the editor opens the extra-food file built by the fixture.
    ASSERT_TRUE(e.extraFoodsOpen());
    e.UpdatePrintMarks("清炒菠菜", true);
    e.UpdatePrintMarks("红烧肉", true);
    SetDayReportDateText("2026年1月5日");
    DishSheetSettings o;
    o.selector = "磷";
    o.title = "午餐";
    o.extraFoods = true;
    o.note = true;
    o.top = 20;
    // The note text is split at line breaks into one printed line each.
    const DishSheetContent c = e.Content(o, "多喝水\n少吃盐");
    // The date is reset to a null string, which brings back today's date.
    SetDayReportDateText(QString());
    EXPECT_EQ(c.title, "午餐");
    EXPECT_EQ(c.date, "2026年1月5日");
    EXPECT_EQ(c.rightCaption, "磷");
    QStringList names;
    for (const SheetLine& l : c.dishes) names << l.name;
    // The marked dishes come in the order the file stores them, so 红烧肉 is listed twice.
    EXPECT_EQ(names, (QStringList{"红烧肉", "清炒菠菜", "红烧肉"}));
    // The three file rows are followed by two empty lines, making five extra lines.
    ASSERT_EQ(c.extra.size(), 5);
    EXPECT_EQ(c.extra[0].name, "牛奶");
    EXPECT_EQ(c.extra[0].amount, "250");
    EXPECT_EQ(c.extra[0].energy, "135");
    EXPECT_EQ(c.extra[0].right, "80") << "磷 is Y21";
    EXPECT_EQ(c.extra[1].amount, "") << "a row without a name prints nothing";
    EXPECT_EQ(c.extra[2].name, "苹果");
    EXPECT_EQ(c.extra[3].name, "");
    EXPECT_EQ(c.noteLines, (QStringList{"多喝水", "少吃盐"}));
    EXPECT_EQ(c.top, 20);

    o.selector = "";
    o.extraFoods = false;
    // With the extra foods off there are no extra lines, and an empty selector gives an empty
    // right caption.
    const DishSheetContent off = e.Content(o, "x");
    EXPECT_TRUE(off.extra.isEmpty());
    EXPECT_EQ(off.extra.size(), 0);
    EXPECT_EQ(off.rightCaption, "");
}

TEST_F(DishSheetFixture, MissingExtraFoodFileLeavesTheTableClosed) {
    // Without the file, Open leaves the table closed. Entering an amount then fails, and the
    // content still gets five empty extra lines.
    QFile::remove(folder.path("CYLib/CYPrintEdit.DAT"));
    DishSheetEditor e(*dm);
    e.Open();
    EXPECT_FALSE(e.extraFoodsOpen());
    EXPECT_FALSE(e.EnterExtraFoodAmount());
    DishSheetSettings o;
    o.extraFoods = true;
    const DishSheetContent c = e.Content(o, {});
    ASSERT_EQ(c.extra.size(), 5);
    EXPECT_EQ(c.extra[0].name, "");
}

TEST_F(DishSheetFixture, AmountWithoutANameWarns) {
    DishSheetEditor e(*dm);
    e.Open();
    DbTable& sheet = dm->DBTable_CYPE;
    // The current row is the one the fixture posted without a name, so entering an amount fails
    // and shows a single prompt asking for a food name.
    sheet.setRecNo(2);
    EXPECT_FALSE(e.EnterExtraFoodAmount());
    ASSERT_EQ(prompts.shown.size(), 1);
    EXPECT_EQ(prompts.shown[0].text, "请输入食物名称");
}

}  // namespace
