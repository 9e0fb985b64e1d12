/*
 * Checks the number helpers used for stored values: decimal rounding away from zero, half-even
 * rounding, 15-digit text and its read-back, the tiny values that stand for nutrient markers, and
 * the weight and energy unit factors. The cases pin exact results, so any change in rounding or
 * text form shows up here.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <random>
#include <vector>

#include "core/Unit_Pub_numbers.h"

TEST(RoundToDecimals, HalvesAwayFromZeroOnTheDecimalText) {
    struct Case {
        int n;
        double x, want;
    } cases[] = {
        {1, 0.05, 0.1},
        {2, 2.675, 2.68},
        {0, 2.5, 3},
        {0, 0.4, 0},
        {2, 1.005, 1.01},
        {2, 1.015, 1.02},
        {1, 0.25, 0.3},
        {0, 0.5, 1},
        {0, 9.5, 10},
        {2, 0.995, 1.0},
        {2, 0.005, 0.01},
        {2, 0.004, 0},
        {1, 17.43, 17.4},
        {1, 218.8, 218.8},
        {1, -0.05, -0.1},
        {0, -2.5, -3},
        {2, 1.234, 1.23},
        {0, 1e20, 1e20},
        {2, 123456789.125, 123456789.13},
        {1, 0.0000001, 0},
        {2, 99.995, 100},
        {0, 0, 0},
    };
    // 2.675 and 1.005 are stored just below their halves, yet they round up, because rounding goes
    // by the decimal text of the value and not by its binary value.
    for (const auto& c : cases) EXPECT_EQ(RoundToDecimals(c.n, c.x), c.want) << c.n << " " << c.x;
}

TEST(RoundToDecimals, ZeroResultIsPositiveAndSpecialValuesPass) {
    // A negative value that rounds to zero comes back as +0, not -0; NaN and infinity pass through
    // unchanged.
    EXPECT_FALSE(std::signbit(RoundToDecimals(0, -0.4)));
    EXPECT_FALSE(std::signbit(RoundToDecimals(2, -0.001)));
    EXPECT_TRUE(std::isnan(RoundToDecimals(1, NAN)));
    EXPECT_EQ(RoundToDecimals(1, INFINITY), INFINITY);
}

TEST(RoundHalfEven, TiesGoToTheEvenNeighbour) {
    struct Case {
        double x, want;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},  {3.5, 4},  {-2.5, -2},
                 {-1.5, -2}, {2.4999, 2}, {2.51, 3}, {-0.2, 0}, {1e15 + 0.5, 1e15}};
    // 1e15 + 0.5 is exactly representable as a double, so it is a true tie and goes to the even
    // 1e15. -0.5 gives +0.
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.x), c.want) << c.x;
    EXPECT_FALSE(std::signbit(RoundHalfEven(-0.5)));
    // 17.5 and -7.5 each lie between an odd and an even neighbour, and both go to the even one.
    EXPECT_EQ(RoundHalfEvenInt(17.5), 18);
    EXPECT_EQ(RoundHalfEvenInt(-7.5), -8);
}

TEST(FloatToText, ShortestFormAtFifteenDigits) {
    struct Case {
        double x;
        const char* want;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {52.3, "52.3"},
        {100, "100"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {2.67499999999999982, "2.675"},
        {1.0 / 3, "0.333333333333333"},
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {1e-5, "1E-5"},
        {1.5e-5, "1.5E-5"},
        {1e-10, "1E-10"},
        {-3e-10, "-3E-10"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.25e20, "1.25E20"},
        {INFINITY, "INF"},
    };
    // From 1E15 upward and below 1E-4 the text switches to exponent form with a capital E and no
    // plus sign or leading zeros. The 0.3 and 2.675 cases show the 15th digit absorbing binary
    // error.
    for (const auto& c : cases) EXPECT_EQ(FloatToText(c.x), QString::fromUtf8(c.want)) << c.want;
}

// The 15-digit text of a value is the value rounded to 15 significant digits,
// halfway cases up, whichever way it is found: the same number as the long
// form of the C locale reads.
TEST(FloatToText, FifteenDigitsAreTheCorrectlyRoundedValue) {
    // The listed values sit on rounding ties, at the edges of the double range and on common sums;
    // the rest are random.
    std::vector<double> xs = {1000000000000005.0, 1000000000000015.0, 999.9999999999999, 0.1 + 0.2,
                              2.675, 1.005, 123.4 + 0.01, 1e-300, 4.9e-324, 1.5e308,
                              5e-5, 9.5, 0.3 * 3};
    // A constant seed keeps the 6000 random values the same on every run.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 3000; ++i) {
        const double x = mantissa(rng) * std::pow(10.0, exponent(rng));
        xs.push_back(x);
        xs.push_back(RoundToDecimals(i % 4, x));  // values as the program keeps them
    }
    for (const double x : xs) {
        // The reference is the C locale's 'e' form with 14 decimals, which is 15 significant
        // digits, read back into a double.
        const double want = QLocale::c().toDouble(QLocale::c().toString(x, 'e', 14));
        EXPECT_EQ(TextToFloat(FloatToText(x)), want) << x;
        // A negated input must give the negated value.
        EXPECT_EQ(TextToFloat(FloatToText(-x)), -want) << x;
    }
}

TEST(FloatToText, ReadsBackInTheCLocale) {
    bool ok = false;
    // Surrounding spaces are accepted. A comma as decimal point is not: it gives 0 with ok false.
    EXPECT_EQ(TextToFloat(" 2.675 ", &ok), 2.675);
    EXPECT_TRUE(ok);
    EXPECT_EQ(TextToFloat("1E-10", &ok), 1e-10);
    EXPECT_EQ(TextToFloat("2,5", &ok), 0.0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(TextToFloat(FloatToText(0.1 + 0.2)), 0.3);
}

TEST(NutrientMarkers, RecognisedByTextFormOnly) {
    const char* shown[] = {"Tr", "...", "—", "(0)", "()", "un"};
    // shown holds the text of each marker in index order, and marker i + 1 is the value (i + 1) ×
    // 1e-10.
    for (int i = 0; i < kNutrientMarkerCount; ++i) {
        const double v = (i + 1) * 1e-10;  // 3 * 1e-10 is not exactly 3E-10 but has its text
        EXPECT_TRUE(IsNutrientMarker(v)) << i;
        EXPECT_EQ(NutrientMarkerIndex(v), i + 1);
        EXPECT_EQ(MarkerText(v), QString::fromUtf8(shown[i]));
        EXPECT_EQ(NutrientValueText(v), QString::fromUtf8(shown[i]));
        EXPECT_EQ(NutrientValueOrZero(v), 0.0);
    }
    // Only the exact 15-digit marker texts count. 1.00000000000001e-10 keeps an extra digit in its
    // text, and 7E-10 is not a marker.
    for (double v : {0.0, 7e-10, 1.5e-10, 1.00000000000001e-10, -1e-10, 1e-9, 52.3}) {
        EXPECT_FALSE(IsNutrientMarker(v)) << v;
        EXPECT_TRUE(MarkerText(v).isEmpty());
    }
    EXPECT_EQ(NutrientValueText(52.3), QStringLiteral("52.3"));
    EXPECT_EQ(NutrientValueText(7e-10), QStringLiteral("7E-10"));
}

TEST(NutrientMarkers, ComputationsCountSmallAndNegativeAsZero) {
    // Any negative value or any value under 1e-9 counts as zero in computations; 1e-9 itself is
    // kept.
    EXPECT_EQ(NutrientValueOrZero(-4), 0.0);
    EXPECT_EQ(NutrientValueOrZero(9e-10), 0.0);
    EXPECT_EQ(NutrientValueOrZero(1e-9), 1e-9);
    EXPECT_EQ(NutrientValueOrZero(0.4), 0.4);
}

TEST(UnitFactors, WeightAndEnergy) {
    // Weight factors are grams per unit; any other text, including a different case, gives 0.
    EXPECT_EQ(WeightUnitFactor("g"), 1);
    EXPECT_EQ(WeightUnitFactor("kg"), 1000);
    EXPECT_EQ(WeightUnitFactor(QString::fromUtf8("两")), 50);
    EXPECT_EQ(WeightUnitFactor(QString::fromUtf8("斤")), 500);
    EXPECT_EQ(WeightUnitFactor(""), 0);
    EXPECT_EQ(WeightUnitFactor("KG"), 0);
    // Energy factors convert kcal into the named unit; unknown text gives 1.0, so it counts as
    // kcal.
    EXPECT_EQ(EnergyUnitFactor("Kcal"), 1.0);
    EXPECT_EQ(EnergyUnitFactor("kJ"), 4.184);
    EXPECT_EQ(EnergyUnitFactor("Mj"), 4.184 / 1000);
    EXPECT_EQ(EnergyUnitFactor("kj"), 1.0);  // exact texts only
    EXPECT_EQ(EnergyUnitFactor(""), 1.0);
    // 100 g of 52.3 kcal in kJ: 218.8 before the caller's whole-number rule.
    EXPECT_EQ(RoundToDecimals(1, 52.3 * EnergyUnitFactor("kJ")), 218.8);
}
