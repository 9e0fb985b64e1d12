#include "plan/DaySums.h"

#include <QVariant>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_settings.h"
#include "plan/FoodNutrients.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"

namespace {

const QString kAllDay = QStringLiteral("全日");
const QString kOldSnack = QStringLiteral("加餐");
constexpr int kLunchSnack = 4;

struct Columns {
    int name, amount, category, meal;
    std::array<int, 38> y;
};

constexpr int kColumnCount = 4 + 38;

const std::array<QString, kColumnCount>& columnNames() {
    static const std::array<QString, kColumnCount> names = [] {
        std::array<QString, kColumnCount> n;
        n[0] = QStringLiteral("Name");
        n[1] = QStringLiteral("用量");
        n[2] = QStringLiteral("类别");
        n[3] = QStringLiteral("餐别");
        for (int k = 0; k < 38; ++k) n[size_t(4 + k)] = nutrientFieldName(k + 1);
        return n;
    }();
    return names;
}

int& columnAt(Columns& c, int i) {
    switch (i) {
        case 0:
            return c.name;
        case 1:
            return c.amount;
        case 2:
            return c.category;
        case 3:
            return c.meal;
        default:
            return c.y[size_t(i - 4)];
    }
}

// Finding 42 fields by name took a tenth of an entry on a short day: the
// positions are kept per table and checked against the names before use
// (a table opened with another layout finds them again).
Columns columnsOf(DbTable& t) {
    struct Known {
        const DbTable* table;
        Columns c;
    };
    static std::array<Known, 4> known{};
    static size_t next = 0;
    const auto& names = columnNames();
    for (Known& k : known) {
        if (k.table != &t) continue;
        bool same = true;
        for (int i = 0; i < kColumnCount && same; ++i) {
            const int f = columnAt(k.c, i);
            same = f < t.FieldCount() && t.Fields(f).name() == names[size_t(i)];
        }
        if (same) return k.c;
    }
    Columns c{};
    for (int i = 0; i < kColumnCount; ++i) columnAt(c, i) = t.FieldByName(names[size_t(i)]).index();
    known[next] = {&t, c};
    next = (next + 1) % known.size();
    return c;
}

// One row as the sums read it. An empty nutrient value adds nothing, as 0 does.
struct Row {
    QString name, category, meal;
    QVariant amount;
    std::array<double, 38> y;
};

// A stored number; an empty value counts as 0.
double number(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) return *static_cast<const double*>(v.constData());
    return v.isValid() ? v.toDouble() : 0.0;
}

void readRow(DbTable& t, int r, const Columns& c, Row& row) {
    static const QVariant none;
    const std::vector<QVariant>& v = t.rowValues(r);
    const auto at = [&v](int i) -> const QVariant& { return size_t(i) < v.size() ? v[size_t(i)] : none; };
    row.name = at(c.name).toString();
    row.category = at(c.category).toString();
    row.meal = at(c.meal).toString();
    row.amount = at(c.amount);
    for (int k = 0; k < 38; ++k) row.y[size_t(k)] = number(at(c.y[size_t(k)]));
}

void addInto(NutrientTotals& totals, const Row& row, double divisor) {
    for (int k = 0; k < 38; ++k) totals[size_t(k)] += row.y[size_t(k)] / divisor;
}

// A row of the day and of its own meal (when it is one of the six).
void addToDayAndMeal(WorkspaceSums& s, const Row& row, double divisor) {
    addInto(s.dayTotals, row, divisor);
    const int m = SumMealIndex(row.meal);
    if (m >= 0) addInto(s.mealTotals[size_t(m)], row, divisor);
}

double energyOf(const Row& row) {
    return row.y[1];
}

bool hidden(const QString& category) {
    return category.startsWith(u'_');
}

void selectShown(WorkspaceSums& s, const SumOptions& o) {
    const int m = SumMealIndex(o.shownMeal);
    if (o.labelMode || o.shownMeal == kAllDay)
        s.totals = s.dayTotals;
    else if (m >= 0)
        s.totals = s.mealTotals[size_t(m)];
}

void sumSummary(DbTable& rows, const Columns& c, const SumOptions& o, WorkspaceSums& s) {
    const double works = s.works;
    Row row;
    const int n = rows.RecordCount();
    for (int r = 0; r < n; ++r) {
        readRow(rows, r, c, row);
        if (!row.name.isEmpty()) addToDayAndMeal(s, row, works);
        const int m = row.meal == kOldSnack ? kLunchSnack : SumMealIndex(row.meal);
        if (m >= 0) s.mealEnergy[size_t(m)] += energyOf(row);
        // No edible-part factor in the summary.
        if (!row.amount.isNull() && !hidden(row.category)) s.edibleWeight += row.amount.toDouble();
    }
    selectShown(s, o);
}

void sumDay(DbTable& rows, const Columns& c, const SumOptions& o, const FoodLookup& lookup,
            WorkspaceSums& s) {
    const bool gross = o.weightKind == QStringLiteral("毛重");
    Row row;
    const int n = rows.RecordCount();
    for (int r = 0; r < n; ++r) {
        readRow(rows, r, c, row);
        const int m = SumMealIndex(row.meal);
        if (o.labelMode) {
            if (!row.name.isEmpty()) addToDayAndMeal(s, row, 1);
        } else {
            bool counted = true;
            if (m >= 3) {  // a snack counts while its button is shown
                counted = o.snackShown[size_t(m - 3)];
                if (counted) s.mealEnergy[size_t(m)] += energyOf(row);
            } else if (row.meal == kOldSnack) {
                s.mealEnergy[kLunchSnack] += energyOf(row);
            }
            if (counted && !hidden(row.category)) {
                const bool shown = o.shownMeal == kAllDay || row.meal == o.shownMeal;
                if (shown) {
                    if (o.swcbCheck == 1 && row.meal == kAllDay)
                        prompter().message(
                            QString(),
                            QStringLiteral("发现 “") + row.name +
                                QStringLiteral("” 的餐别为[全日]，属于录入错误，") + u'\r' +
                                QStringLiteral("为避免对三餐营养分析造成影响，建议在食材列表模式下，") +
                                u'\r' +
                                QStringLiteral("找到该食物将其移动到正确的餐别中，或删除再重新录入。"),
                            MsgIcon::Warning, MbOk, MbOk);
                    // Nameless rows are never summed, so there is nothing to check.
                    if (o.checkFoods && !row.name.isEmpty() && lookup.foods && lookup.names &&
                        !LocateFood(*lookup.foods, *lookup.names, row.name))
                        ShowUnknownFoodMessage(row.name);
                }
                if (!row.name.isEmpty()) addToDayAndMeal(s, row, 1);
            }
        }
        if (m >= 0 && m < 3) s.mealEnergy[size_t(m)] += energyOf(row);

        // The weight covers every row of the table, whatever meal is shown.
        if (row.amount.isNull() || hidden(row.category)) continue;
        const double amount = row.amount.toDouble();
        if (!gross) {
            s.edibleWeight += amount;
            continue;
        }
        if (!lookup.foods || !lookup.names || !LocateFood(*lookup.foods, *lookup.names, row.name)) continue;
        bool ok = false;
        const int sbs = lookup.foods->FieldByName(QStringLiteral("SBS")).asString().trimmed().toInt(&ok);
        s.edibleWeight += ok ? amount * sbs / 100 : amount;
    }
    selectShown(s, o);
}

}  // namespace

const std::array<QString, kSumMealCount>& SumMealNames() {
    static const std::array<QString, kSumMealCount> names{QStringLiteral("早餐"),   QStringLiteral("午餐"),
                                                          QStringLiteral("晚餐"),   QStringLiteral("早加餐"),
                                                          QStringLiteral("午加餐"), QStringLiteral("晚加餐")};
    return names;
}

int SumMealIndex(const QString& meal) {
    const auto& names = SumMealNames();
    for (int i = 0; i < kSumMealCount; ++i)
        if (names[size_t(i)] == meal) return i;
    return -1;
}

WorkspaceSums SumWorkspaceRows(DbTable& rows, DbTable& dishes, const SumOptions& options,
                               const FoodLookup& lookup) {
    WorkspaceSums s;
    s.works = options.summary ? std::max(1, options.works) : 1;
    if (!dishes.Active() || dishes.IsEmpty()) return s;
    s.hasData = true;
    if (!rows.Active()) return s;
    const Columns c = columnsOf(rows);
    if (options.summary)
        sumSummary(rows, c, options, s);
    else
        sumDay(rows, c, options, lookup, s);
    return s;
}

WorkspaceSums SumWorkspaceNutrients(bool checkFoods, int dayCount) {
    TDataModule1* m = DataModule1();
    if (!m) return {};
    const RunState& rs = runState();
    SumOptions o;
    o.shownMeal = rs.currentMeal;
    o.summary = rs.onSummary();
    o.labelMode = rs.labelMode();
    o.works = dayCount;
    o.snackShown = rs.snackButtonsShown;
    o.checkFoods = checkFoods;
    o.weightKind = ReadWeightKind(CurrentDayIniPath());
    if (!o.summary) o.swcbCheck = ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SWCBCheck"), 0);
    const FoodLookup lookup{&m->DBTable_SWCF, &rs.FoodNameList};
    if (o.summary) return SumWorkspaceRows(m->DBTable_CY7, m->DBTable_MCY7, o, lookup);
    return SumWorkspaceRows(m->DBTable_CY0, m->DBTable_MCY0, o, lookup);
}
