/*
 * Groups the shown day's food rows by category. CategoryButtonClick is the entry point: it
 * switches to the all-day meal, opens the day's or summary tables, filters the foods to one
 * category and refreshes the result pages. In dish mode, filtering also marks each dish linked to
 * the filtered foods with amount 1 and shows only those dishes. CollectFoodCategories stores its
 * names in runState().shown.categoryNames.
 */
#include "plan/CategoryView.h"

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "platform/DbTable.h"

namespace {


// The dish rename handler must not react to the marker writes.
struct DishHandlersOff {
    BusyScope off{BusyMark::DishRenameOff};
};

}  // namespace

// Skips nulls, empty names, names containing 加餐 and duplicates, keeping first-seen order, and
// stops at kMaxCollectedCategories names. For example, values A, null, A, B give A, B.
QStringList CollectCategories(DbTable& foods) {
    QStringList names;
    if (!foods.Active()) return names;
    for (const QVariant& v : foods.columnValues(Field::Category)) {
        if (names.size() >= kMaxCollectedCategories) break;
        if (v.isNull()) continue;
        const QString c = v.toString();
        if (c.isEmpty() || c.contains(QStringLiteral("加餐")) || names.contains(c)) continue;
        names << c;
    }
    return names;
}

void CollectFoodCategories() {
    RunState& rs = runState();
    TDataModule1& d = *DataModule1();
    DbTable& foods = rs.shown.onSummary() ? d.DBTable_CY7 : d.DBTable_CY0;
    rs.shown.categoryNames.clear();
    if (!foods.Active()) return;
    // Clearing the filter first lets every category in the table be counted, not only the rows
    // left by an earlier category filter.
    foods.clearFilter();
    rs.shown.categoryNames = CollectCategories(foods);
}

void FilterByCategory(const QString& category) {
    RunState& rs = runState();
    TDataModule1& d = *DataModule1();
    const DbFilter byCategory = DbFilter::Equal(Field::Category, category);
    if (rs.shown.onSummary()) {
        d.DBTable_CY7.setFilter(byCategory);
        return;
    }
    DbTable& foods = d.DBTable_CY0;
    foods.setFilter(byCategory);
    // Only dish mode marks dishes; other modes stop with just the foods filtered.
    if (rs.shown.entryMode != DishMode) return;
    DbTable& dishes = d.DBTable_MCY0;
    QStringList links;
    for (const QVariant& v : foods.columnValues(Field::Link))
        if (!v.isNull() && !links.contains(v.toString())) links << v.toString();
    DishHandlersOff off;
    dishes.clearFilter();
    {
        DbBulkWrite write(dishes);
        for (dishes.First(); !dishes.Eof(); dishes.Next()) {
            const QString link = dishes.FieldByName(Field::Link).asString();
            // The amount acts as a marker: 1 when the dish's link appears among the filtered
            // foods, 0 otherwise. Rows already holding that mark are not edited.
            const double mark = links.contains(link) ? 1.0 : 0.0;
            const std::optional<double> now = dishes.FieldByName(Field::Amount).optFloat();
            if (now && *now == mark) continue;
            dishes.Edit();
            dishes.FieldByName(Field::Amount).setAsFloat(mark);
            dishes.Post();
        }
        write.commit();
    }
    dishes.setFilter(DbFilter::Equal(Field::Amount, 1.0));
    dishes.First();
    // Moving through the dishes outside the category page re-filters the
    // foods by dish; the category holds.
    foods.setFilter(byCategory);
}

void CategoryButtonClick(const QString& category) {
    RunState& rs = runState();
    ControlsOff off;
    workspaceView().ShowMealPressed(QStringLiteral("全日"));
    rs.shown.currentMeal = kAllDay;
    const bool opened = rs.shown.onSummary()
                            ? OpenSummaryTables(QStringLiteral("Working/"), QStringLiteral("Sotra7"))
                            : OpenExistingDayTables(QStringLiteral("Working/"),
                                                    QStringLiteral("Sotra") + QString::number(rs.shown.currentTab));
    // When the tables do not open, nothing is filtered or refreshed.
    if (!opened) return;
    FilterByCategory(category);
    // The summary view passes ReadDayWorks(7) as the first argument, while the day view passes 1.
    workspaceView().RefreshResultPages(rs.shown.onSummary() ? ReadDayWorks(7) : 1, 0);
}
