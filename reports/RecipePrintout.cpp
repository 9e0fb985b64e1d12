/*
 * Builds the printout data of the current dish. It reads the dish row of the data module's dish
 * table and opens the ingredient file as a second component, filtered on the dish's link, taking
 * one row per ingredient. It then formats the margin, price, total weight and fourteen nutrient
 * totals as texts with their units. It returns nullopt when there is no usable dish row or no
 * ingredient rows.
 */
#include "reports/RecipePrintout.h"

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_numbers.h"
#include "library/LibraryFile.h"
#include "platform/DbTable.h"

namespace {


// An empty number prints as 0.
QString number(DbTable& t, const QString& field) {
    DbField* f = t.FindField(field);
    return FloatToText(f ? f->asFloat() : 0.0);
}

struct NutrientCaption {
    const char* caption;
    const char* field;
};
// Folate is stored in μg, so its caption says μg.
constexpr NutrientCaption kNutrients[14] = {
    {"能量(kcal)", "Y02"},    {"蛋白质(g)", "Y03"},   {"脂肪(g)", "Y04"},  {"碳水化合物(g)", "Y05"},
    {"膳食纤维(g)", "Y06"},   {"维生素A(μgRE)", "Y08"}, {"维生素B1(mg)", "Y12"}, {"维生素B2(mg)", "Y13"},
    {"维生素C(mg)", "Y16"},   {"维生素E(mg)", "Y10"}, {"钙(mg)", "Y20"},   {"铁(mg)", "Y26"},
    {"锌(mg)", "Y28"},        {"叶酸(μg)", "Y18"},
};

}  // namespace

std::optional<RecipeData> CurrentRecipe(TDataModule1& dm) {
    DbTable& m = dm.DBTable_CyBaseM;
    // An inactive or empty table, or a row still being inserted, gives nothing to print.
    if (!m.Active() || m.IsEmpty() || m.State() == DbState::Insert) return std::nullopt;
    const QString link = fieldText(m, Field::Link);
    if (link.isEmpty()) return std::nullopt;
    // A second component on the ingredient file: the window's view and row stay.
    LibraryFile f(dm.DBTable_CyBaseS, CYBaseSTable(), QStringLiteral("CYBaseS.dat"));
    DbTable& s = f.t;
    if (!s.Active()) return std::nullopt;
    // Only ingredient rows whose link equals the dish's link are walked by the loop below.
    s.setFilter(DbFilter::Equal(Field::Link, link));
    RecipeData r;
    for (s.First(); !s.Eof(); s.Next())
        r.rows.append({fieldText(s, Field::Ingredient), fieldText(s, Field::Amount), fieldText(s, Field::UnitPrice)});
    if (r.rows.isEmpty()) return std::nullopt;
    r.name = fieldText(m, Field::Name);
    DbField* margin = m.FindField(Field::Margin);
    // A missing margin field prints as "0(％)".
    r.margin = QString::number(margin ? margin->asInteger() : 0) + QStringLiteral("(％)");
    r.price = fieldText(m, Field::SalePrice) + QStringLiteral("(元)");
    r.total = number(m, Field::Total) + QStringLiteral("(克)");
    // The 14 matches both kNutrients and RecipeData::nutrients, in the same order.
    for (size_t i = 0; i < 14; ++i)
        r.nutrients[i] = {QString::fromUtf8(kNutrients[i].caption), number(m, QLatin1String(kNutrients[i].field))};
    return r;
}
