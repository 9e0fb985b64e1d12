/*
 * Sorts food amounts into eleven group totals. A row's category text picks a group index; milk
 * powder is scaled by a fixed factor and soybeans by a per-name factor read from SWLBLast.Dat.
 * Callers load SoybeanFactors once and then call AddToFoodGroups for each row into a FoodGroupSums
 * array. The file also turns SBS percent texts into edible factors and offers a lookup of SBS in
 * the working food table.
 */
#include "plan/FoodGroups.h"

#include <QLocale>
#include <cmath>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_tables.h"
#include "core/Unit_Pub_numbers.h"
#include "plan/FoodNutrients.h"
#include "platform/DbTable.h"

// Built once on first call; several categories share one group.
int FoodGroupOfCategory(const QString& category) {
    static const QHash<QString, int> groups{
        {QStringLiteral("谷类"), kGrains},     {QStringLiteral("薯类"), kGrains},
        {QStringLiteral("杂豆类"), kGrains},   {QStringLiteral("蔬菜类"), kVegetables},
        {QStringLiteral("水果类"), kFruit},    {QStringLiteral("畜禽肉类"), kMeat},
        {QStringLiteral("鱼虾类"), kFish},     {QStringLiteral("蛋类"), kEggs},
        {QStringLiteral("奶类"), kMilk},       {QStringLiteral("奶粉"), kMilk},
        {QStringLiteral("大豆类"), kSoybeans}, {QStringLiteral("坚果类"), kNuts},
        {QStringLiteral("油脂类"), kOils},     {QStringLiteral("盐类"), kSalt},
    };
    return groups.value(category, -1);
}

double SoybeanFactorOfText(const QString& text) {
    bool ok = false;
    // Parsed in the C locale, so "1,5" fails. For example, "0.5" gives 0.5, while "" or "-2" gives
    // 1.0.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) && v >= 0 ? v : 1.0;
}

void SoybeanFactors::set(const QString& name, const QString& factorText) {
    // The first factor set for a name is kept, and later ones are ignored.
    if (!factors_.contains(name)) factors_.insert(name, SoybeanFactorOfText(factorText));
}

SoybeanFactors SoybeanFactors::FromTable(DbTable& table) {
    SoybeanFactors f;
    DbField& name = table.FieldByName(Field::Group1);
    DbField& factor = table.FieldByName(Field::Group2);
    for (table.First(); !table.Eof(); table.Next())
        if (!name.isNull()) f.set(name.asString(), factor.asString());
    return f;
}

SoybeanFactors SoybeanFactors::Load(DbTable& table) {
    applyLayout(table, SwlbLastTable());
    table.clearFilter();
    SoybeanFactors f;
    if (OpenTableAt(table, QStringLiteral("SdbFile/"), QStringLiteral("SWLBLast.Dat"), false)) {
        try {
            f = FromTable(table);
        } catch (const DbError&) {
            // A read error drops any factors already read, so every soybean counts × 1.
            f = SoybeanFactors();
        }
    }
    // The table is closed whether or not the open succeeded.
    table.Close();
    return f;
}

bool AddToFoodGroups(FoodGroupSums& sums, const QString& category, const QString& name, double amount,
                     const SoybeanFactors& soy) {
    const int g = FoodGroupOfCategory(category);
    if (g < 0) return false;
    double w = amount;
    // For example, 100 g of 奶粉 adds 357.14 to the milk group. 200 g of a soybean with factor 0.5
    // adds 100.
    if (category == QStringLiteral("奶粉"))
        w *= kMilkPowderFactor;
    else if (g == kSoybeans)
        w *= soy.of(name);
    sums[g] += w;
    return true;
}

double EdibleFactorOfText(const QString& sbs) {
    bool ok = false;
    const double v = TextToFloat(sbs.trimmed(), &ok);
    // For example, "85" gives 0.85. Only a failed or infinite parse falls back to 1.0; negative
    // values pass through.
    return ok && std::isfinite(v) ? v / 100 : 1.0;
}

EdiblePartLookup WorkingFoodEdibleParts() {
    // The data module is looked up at each call, not when the lookup is made. The SBS is read from
    // the row that LocateFood leaves current.
    return [](const QString& name) -> std::optional<QString> {
        TDataModule1* dm = DataModule1();
        if (!dm || !dm->DBTable_SWCF.Active() || !LocateFood(name)) return std::nullopt;
        return dm->DBTable_SWCF.FieldByName(Field::EdiblePart).asString();
    };
}
