// Which rows of a sheet the day's Excel import takes, and as what.
#include <gtest/gtest.h>

#include "reports/ExcelImport.h"

namespace {

// Column 1 from row 1 down ("" leaves the cell out); amounts by row.
Sheet sheetOf(const QStringList& names, const std::map<int, CellValue>& amounts = {}) {
    // Names go in column 1 starting at row 1, and amounts go in column 2 of the rows given.
    Sheet s;
    for (int i = 0; i < names.size(); ++i)
        if (!names[i].isEmpty()) s.set(i + 1, 1, names[i]);
    for (const auto& [row, v] : amounts) s.set(row, 2, v);
    return s;
}

// "meal:name" for foods, "[meal]" for headings.
QStringList shape(const ImportedList& l) {
    QStringList out;
    // A heading shows as its meal in brackets, and a food as its meal, a colon and its name.
    for (const ImportedItem& i : l.items) out << (i.heading ? u'[' + i.meal + u']' : i.meal + u':' + i.name);
    return out;
}

TEST(ExcelImportList, RowsTakenAndWhatTheyBecome) {
    struct Case {
        const char* what;
        QStringList names;
        QStringList expected;
    };
    const QString title = QStringLiteral("食物名称");
    // Reading starts at row 3, and row 3 is never taken as a food. Reading stops at the first
    // empty row after row 3, or at a total or average row. A row is a heading when a meal name
    // falls within its first 10 bytes, and it gives one heading for each meal found there. The
    // cases count two bytes per Chinese character: 一二三晚餐 ends at byte 10, while the leading space
    // in " 一二三晚餐" pushes 晚餐 out to byte 11.
    const Case cases[] = {
        {"the export's layout", {title, "", "  早餐", "黄瓜", "馒头", "  午加餐", "苹果", "  总摄入量：", "黄瓜"},
         {"[早餐]", "早餐:黄瓜", "早餐:馒头", "[午加餐]", "午加餐:苹果"}},
        {"the summary's total row ends it too", {title, "", "  晚餐", "黄瓜", "  平均摄入量：", "苹果"},
         {"[晚餐]", "晚餐:黄瓜"}},
        {"an empty row ends it", {title, "", "  晚餐", "黄瓜", "", "苹果"}, {"[晚餐]", "晚餐:黄瓜"}},
        {"foods above the first heading have no meal", {title, "", "  说明", "黄瓜", "  晚餐", "苹果"},
         {":黄瓜", "[晚餐]", "晚餐:苹果"}},
        {"a food in row 3 is never taken", {title, "", "黄瓜", "苹果"}, {":苹果"}},
        {"an empty row 3 does not end it", {title, "", "", "黄瓜"}, {":黄瓜"}},
        {"two headings of one meal", {title, "", "  午餐", "黄瓜", "  午餐", "苹果"},
         {"[午餐]", "午餐:黄瓜", "[午餐]", "午餐:苹果"}},
        {"every meal named in the first 10 bytes", {title, "", "早餐午餐", "黄瓜"}, {"[早餐]", "[午餐]", "午餐:黄瓜"}},
        {"a meal named further on changes nothing", {title, "", "  早餐", "黄瓜", "一二三四晚餐", "苹果"},
         {"[早餐]", "早餐:黄瓜", "早餐:苹果"}},
        {"a meal ending at byte 10 is within it", {title, "", "  午餐", "一二三晚餐", "苹果"},
         {"[午餐]", "[晚餐]", "晚餐:苹果"}},
        {"a meal cut at byte 10 is not", {title, "", "  午餐", " 一二三晚餐", "苹果"}, {"[午餐]", "午餐:苹果"}},
        {"nothing before row 3 counts", {"  早餐", "黄瓜", "", "苹果"}, {":苹果"}},
    };
    for (const Case& c : cases) {
        const ImportedList l = ReadImportedFoodList(sheetOf(c.names));
        EXPECT_TRUE(l.ok) << c.what;
        EXPECT_EQ(shape(l), c.expected) << c.what << ": " << shape(l).join(u' ').toStdString();
    }
}

TEST(ExcelImportList, AFoodNamedLikeAMealIsAFood) {
    // A text the lookup knows as a food stays a food even though it contains a meal name. 晚餐肉 is
    // not known, so it becomes a second 晚餐 heading.
    const auto known = [](const QString& t) { return t == u"午餐肉" || t == u"玉米片(早餐)"; };
    const Sheet s = sheetOf({"t", "", "  早餐", "玉米片(早餐)", "  午餐", "午餐肉", "  晚餐", "晚餐肉"});
    EXPECT_EQ(shape(ReadImportedFoodList(s, known)),
              (QStringList{"[早餐]", "早餐:玉米片(早餐)", "[午餐]", "午餐:午餐肉", "[晚餐]", "[晚餐]"}));
}

TEST(ExcelImportList, Amounts) {
    const QStringList names{"t", "", "  早餐", "黄瓜", "苹果", "馒头", "米饭", "梨"};
    const ImportedList l = ReadImportedFoodList(sheetOf(
        names, {{4, 70.0}, {5, QStringLiteral("120.5")}, {6, QStringLiteral(" 80 ")}, {7, QStringLiteral("")}}));
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    ASSERT_EQ(l.items.size(), 6u);
    EXPECT_EQ(l.items[1].amount, 70.0);
    EXPECT_EQ(l.items[2].amount, 120.5);
    EXPECT_EQ(l.items[3].amount, 80.0);
    EXPECT_FALSE(l.items[4].amount);  // an empty text
    // Both an empty text and a missing cell leave the amount unset.
    EXPECT_FALSE(l.items[5].amount);  // no cell

    // A number as a food name reads as its text.
    Sheet s = sheetOf({"t", "", "  早餐"});
    s.set(4, 1, 12.5);
    const ImportedList n = ReadImportedFoodList(s);
    ASSERT_EQ(n.items.size(), 2u);
    EXPECT_EQ(n.items[1].name, u"12.5");

    // A text amount that does not read as a number fails the whole list and leaves no items, and
    // "1e999", which overflows, and "nan" count as such texts.
    for (const char* bad : {"七十", "70g", "1e999", "nan"}) {
        const ImportedList b = ReadImportedFoodList(sheetOf(names, {{4, 70.0}, {6, QString::fromUtf8(bad)}}));
        EXPECT_FALSE(b.ok) << bad;
        EXPECT_TRUE(b.items.empty()) << bad;
    }
}

}  // namespace

// Amounts are grams unless the amount column's title names the day's unit as
// our export writes it.
TEST(ExcelImportList, UnitOfTheAmountsFromTheirTitle) {
    const struct {
        const char* title;
        int factor;
    } cases[] = {{"用量(g)", 1}, {"用量(kg)", 1000}, {"用量(两)", 50}, {"用量(斤)", 500},
                 {"用量(磅)", 1}, {"用量", 1},        {"", 1},         {"斤", 1}};
    for (const auto& c : cases) {
        Sheet s = sheetOf({"食物名称", "", "  早餐", "黄瓜"}, {{4, 0.2}});
        if (*c.title) s.set(1, 2, QString::fromUtf8(c.title));
        const ImportedList l = ReadImportedFoodList(s);
        EXPECT_EQ(l.unitFactor, c.factor) << c.title;
        ASSERT_EQ(l.items.size(), 2u);
        // The amount is not scaled; the factor is reported on its own.
        EXPECT_EQ(l.items[1].amount, 0.2) << c.title;  // kept as written
    }
}
