// Rules of the dish entry windows that need no table: which category a
// button selects, the set total typed, and the modal window's four values.
#include <gtest/gtest.h>

#include "plan/DishEntry.h"

namespace {

QStringList captionsWithGap() {
    QStringList c(16);
    c[0] = "面点主食类";
    c[1] = "荤菜类";
    c[3] = "荤素菜类";  // category 2 has no caption
    c[15] = "自定";
    return c;
}

}  // namespace

TEST(DishCategoryButtons, DockedClosesTheGapButKeepsEachCaptionsCategory) {
    const QList<DishCategoryButton> b = DockedCategoryButtons(captionsWithGap());
    ASSERT_EQ(b.size(), 4);
    const int buttons[] = {0, 1, 2, 3}, categories[] = {0, 1, 3, 15};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(b[i].button, buttons[i]) << i;
        EXPECT_EQ(b[i].category, categories[i]) << i;
    }
    EXPECT_EQ(b[2].caption, "荤素菜类");
}

TEST(DishCategoryButtons, ModalLeavesTheEmptyButtonOut) {
    const QList<DishCategoryButton> b = ModalCategoryButtons(captionsWithGap());
    ASSERT_EQ(b.size(), 4);
    EXPECT_EQ(b[2].button, 3);
    EXPECT_EQ(b[2].category, 3);
    EXPECT_EQ(b[3].button, 15);
}

TEST(DishEntryRules, SetTotalMustBeAboveZero) {
    struct Case {
        const char* text;
        std::optional<double> want;
    } cases[] = {
        {"250", 250}, {" 82.5 ", 82.5}, {"0", std::nullopt}, {"", std::nullopt},
        {"-5", std::nullopt}, {"abc", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSetTotal(QString::fromUtf8(c.text)), c.want) << c.text;
}

TEST(DishEntryRules, ModalValuesFollowTheTargetWeight) {
    using V = std::array<std::optional<double>, 4>;
    using T = std::array<std::optional<QString>, 4>;
    struct Case {
        const char* what;
        std::optional<double> total;
        V stored;
        double target;
        T want;
    } cases[] = {
        {"a quarter", 400, V{1000, 40, 20.2, 100}, 100, T{"250", "10", "5.1", "25"}},
        {"energy halves to even, others to one decimal", 200, V{5, 0.25, 0.35, 1}, 100, T{"2", "0.1", "0.2", "0.5"}},
        {"no total", 0, V{1000, 40, 20, 100}, 100, T{"0", "0", "0", "0"}},
        {"null total", std::nullopt, V{1000, 40, 20, 100}, 100, T{"0", "0", "0", "0"}},
        {"a null value leaves its label", 400, V{1000, std::nullopt, 20, std::nullopt}, 100,
         T{"250", std::nullopt, "5", std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(DishNutrientTexts(c.total, c.stored, c.target), c.want) << c.what;
}
