/*
 * Works out how much of each of nine nutrients comes from animal foods and how much from other
 * foods, and stores those shares. ShowFoodSources lifts the table's filter and calls
 * SumFoodSourceRows, which reads the amount, the category and nine nutrient columns of each row
 * and passes them to AddFoodSourceRow to add into the animal or plant sums.
 * ComputeFoodSourceShares turns those sums into percentages of the totals that FoodSourceTotals
 * supplies. WriteFoodSourceShares then stores each share that has a positive total. All arrays use
 * the index order of FoodSourceNutrients.
 */
#include "evaluation/FoodSources.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/FieldKeys.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbTable.h"

namespace {

// The Options.ini section that gets the Z<i> and D<i> keys.
const QString kSection = QStringLiteral("SWLY");

// A share far outside 0..100 only comes from rows the totals did not count;
// it is still written, within what an integer key can hold.
int toKeyValue(double v) {
    // Clamping before the cast keeps the conversion in range: 3e10 is written as 2147483647.
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return int(std::clamp(v, lo, hi));
}

}  // namespace

const std::array<FoodSourceNutrient, kFoodSourceCount>& FoodSourceNutrients() {
    // `n` is the 1-based nutrient number. FoodSourceTotals reads totals[n - 1] with it, and
    // SumFoodSourceRows uses it to build the column name.
    static const std::array<FoodSourceNutrient, kFoodSourceCount> table = {{
        {2, u"能量"},
        {3, u"蛋白质"},
        {4, u"脂肪"},
        {8, u"维生素A"},
        {12, u"维生素B1"},
        {13, u"维生素B2"},
        {20, u"钙"},
        {26, u"铁"},
        {28, u"锌"},
    }};
    return table;
}

bool IsAnimalSourceCategory(const QString& category) {
    static const QStringList animal{QStringLiteral("畜禽肉类"), QStringLiteral("鱼虾类"),
                                    QStringLiteral("蛋类"), QStringLiteral("奶类"), QStringLiteral("奶粉")};
    return animal.contains(category);
}

void AddFoodSourceRow(FoodSourceSums& sums, bool summary, const QVariant& amount, const QString& category,
                      const std::array<QVariant, kFoodSourceCount>& values) {
    // A row with no amount adds nothing to either class, even when its nutrient values are filled.
    if (amount.isNull()) return;
    if (!summary && category.isEmpty()) return;
    // Any other category goes to plant, and so does an empty one on a summary row.
    FoodSourceValues& target = IsAnimalSourceCategory(category) ? sums.animal : sums.plant;
    for (int i = 0; i < kFoodSourceCount; ++i)
        if (!values[size_t(i)].isNull()) target[size_t(i)] += values[size_t(i)].toDouble();
}

FoodSourceSums SumFoodSourceRows(DbTable& rows, bool summary) {
    FoodSourceSums sums;
    if (!rows.Active()) return sums;
    // Field positions are looked up once, and then each row is read by position.
    const int amount = rows.FieldByName(Field::Amount).index();
    const int category = rows.FieldByName(Field::Category).index();
    std::array<int, kFoodSourceCount> columns{};
    for (int i = 0; i < kFoodSourceCount; ++i)
        columns[size_t(i)] = rows.FieldByName(nutrientFieldName(FoodSourceNutrients()[size_t(i)].n)).index();
    std::array<QVariant, kFoodSourceCount> values;
    const int n = rows.RecordCount();
    for (int r = 0; r < n; ++r) {
        // Every slot is overwritten on each row, so no value carries over from the row before.
        for (int i = 0; i < kFoodSourceCount; ++i) values[size_t(i)] = rows.valueAt(r, columns[size_t(i)]);
        AddFoodSourceRow(sums, summary, rows.valueAt(r, amount), rows.valueAt(r, category).toString(),
                         values);
    }
    return sums;
}

FoodSourceValues FoodSourceTotals(const NutrientTotals& totals, int days, bool summary) {
    // Values of `days` below 1 count as 1. A summary average of 2000 over 7 days becomes 14000,
    // which matches the sum over the stored rows.
    const double factor = summary ? std::max(1, days) : 1;
    FoodSourceValues t{};
    for (int i = 0; i < kFoodSourceCount; ++i)
        t[size_t(i)] = totals[size_t(FoodSourceNutrients()[size_t(i)].n - 1)] * factor;
    return t;
}

FoodSourceShares ComputeFoodSourceShares(const FoodSourceSums& sums, const FoodSourceValues& totals) {
    FoodSourceShares s;
    for (size_t i = 0; i < size_t(kFoodSourceCount); ++i) {
        double z = sums.plant[i], d = sums.animal[i];
        const double t = totals[i];
        // With a total of 0 or less, the raw sums are kept and written stays false. Example: plant
        // 45 and animal 75 of a total of 120 give 37.5 and 62.5, which round half to even to 38
        // and 62.
        if (t > 0) {
            z = z / t * 100;
            d = d / t * 100;
            s.written[i] = true;
        }
        s.plant[i] = RoundHalfEven(z);
        s.animal[i] = RoundHalfEven(d);
    }
    return s;
}

bool WriteFoodSourceShares(const FoodSourceShares& shares) {
    bool ok = true;
    for (int i = 0; i < kFoodSourceCount; ++i) {
        if (!shares.written[size_t(i)]) continue;
        // `i` is the position in FoodSourceNutrients, not the nutrient number: 铁 sits at position
        // 7 and writes Z7 and D7.
        const QString n = QString::number(i);
        // The write comes before the &&, so every key is tried even after a failure.
        ok = WriteOptionInteger(kSection, u'Z' + n, toKeyValue(shares.plant[size_t(i)])) && ok;
        ok = WriteOptionInteger(kSection, u'D' + n, toKeyValue(shares.animal[size_t(i)])) && ok;
    }
    return ok;
}

FoodSourceResult ShowFoodSources(DbTable& rows, bool summary, const FoodSourceValues& totals) {
    FoodSourceSums sums;
    if (rows.Filtered()) {
        // Every row counts, whatever meal or dish the view shows; the view
        // and its current record come back afterwards.
        const DbFilter shown = rows.filter();
        const int recNo = rows.RecNo();
        // Restores the saved filter and record number. It runs on the normal path and also before
        // an exception is passed on, so the view never stays unfiltered.
        auto back = [&] {
            rows.setFilter(shown);
            rows.setRecNo(recNo);
        };
        rows.clearFilter();
        try {
            sums = SumFoodSourceRows(rows, summary);
        } catch (...) {
            back();
            throw;
        }
        back();
    } else {
        sums = SumFoodSourceRows(rows, summary);
    }
    // The shares are computed only after the view is back as it was.
    FoodSourceResult r;
    r.shares = ComputeFoodSourceShares(sums, totals);
    r.written = WriteFoodSourceShares(r.shares);
    return r;
}
