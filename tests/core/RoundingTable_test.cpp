// The one parameterised rounding routine and the named tables that use it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Unit_Pub_numbers.h"

namespace {

TEST(RoundByTable, EachRuleByItsColumnDecimals) {
    const RoundingTable away{HalfRule::AwayOnDecimalText, 2, {{1, 0}, {2, 1}}};
    const RoundingTable even{HalfRule::EvenOnBinary, 2, {{1, 0}, {2, 1}}};
    struct Case {
        const char* what;
        const RoundingTable& table;
        int column;
        double x, want;
    } cases[] = {
        {"away, whole", away, 1, 2.5, 3},
        {"away, whole below a half", away, 1, 0.4, 0},
        {"away, one decimal", away, 2, 0.05, 0.1},
        {"away, a column not listed", away, 9, 2.675, 2.68},
        {"away, negative", away, 1, -2.5, -3},
        {"even, whole tie down", even, 1, 2.5, 2},
        {"even, whole tie up", even, 1, 3.5, 4},
        {"even, two decimals on the binary value", even, 9, 0.125, 0.12},
        {"even, 0.375 is exact", even, 9, 0.375, 0.38},
        {"even, on the product as computed (267.5)", even, 9, 2.675, 2.68},
        {"even, 12.95 x 10 is 129.5", RoundingTable{HalfRule::EvenOnBinary, 1, {}}, 9, 12.95, 13.0},
        {"even, one decimal", even, 2, 0.25, 0.2},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundByTable(c.table, c.column, c.x), c.want) << c.what;
    EXPECT_FALSE(std::signbit(RoundByTable(even, 1, -0.4)));
    EXPECT_FALSE(std::signbit(RoundByTable(away, 1, -0.4)));
}

TEST(DishExcelPer100gRounding, ClassesOfTheNutrientColumns) {
    const RoundingTable& t = DishExcelPer100gRounding();
    struct Case {
        int nutrient;
        double x;
        const char* want;
    } cases[] = {
        {2, 2.5, "3"},     {2, 0.4, "0"},         {2, 0.5, "1"},       {7, 12.5, "13"},
        {8, 1.49, "1"},    {20, 99.5, "100"},     {21, 0.45, "0"},     {22, 7.5, "8"},
        {24, 3.5, "4"},    {3, 2.25, "2.3"},      {4, 0.05, "0.1"},    {5, 10.04, "10"},
        {6, 1.15, "1.2"},  {18, 0.95, "1"},       {19, 3.33, "3.3"},   {23, 2.45, "2.5"},
        {26, 0.25, "0.3"}, {27, 5.55, "5.6"},     {9, 2.675, "2.68"},  {10, 0.005, "0.01"},
        {25, 1.004, "1"},  {28, 12.345, "12.35"}, {29, 0.125, "0.13"}, {2, 0, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundedTextByTable(t, c.nutrient, c.x), QString::fromUtf8(c.want))
            << "Y" << c.nutrient << " " << c.x;
}

// The tables that look alike differ where the outputs do: which nutrients are
// whole or keep two decimals, and how a whole half goes.
TEST(NamedRoundingTables, EachOutputByItsOwnTable) {
    const RoundingTable& total = DishTotalRounding();
    const RoundingTable& intoDay = DishIntoDayRounding();
    const RoundingTable& foodRow = FoodRowRounding();
    struct Case {
        const char* what;
        const RoundingTable& table;
        int nutrient;
        double x;
        const char* want;
    } cases[] = {
        {"dish total: whole, halves to even", total, 2, 2.5, "2"},
        {"dish total: 21 and 22 whole", total, 21, 7.5, "8"},
        {"dish total: 22", total, 22, 6.5, "6"},
        {"dish total: 10-15 two decimals", total, 15, 0.125, "0.13"},
        {"dish total: 19 one decimal", total, 19, 0.125, "0.1"},
        {"dish total: 28-30, 33 two decimals", total, 33, 1.005, "1.01"},
        {"dish total: others one decimal", total, 1, 1.25, "1.3"},
        {"into a day: whole halves away", intoDay, 2, 2.5, "3"},
        {"into a day: 21 whole", intoDay, 21, 0.5, "1"},
        {"into a day: 12 two decimals", intoDay, 12, 2.675, "2.68"},
        {"into a day: 38 one decimal", intoDay, 38, 7.04, "7"},
        {"food row: 21 one decimal", foodRow, 21, 7.45, "7.5"},
        {"food row: 19 two decimals", foodRow, 19, 0.125, "0.13"},
        {"food row: 24 whole", foodRow, 24, 3.5, "4"},
        {"food row: 5 one decimal", foodRow, 5, 10.04, "10"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundedTextByTable(c.table, c.nutrient, c.x), QString::fromUtf8(c.want)) << c.what;
}

}  // namespace
