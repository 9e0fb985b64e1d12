#include "plan/DaySums.h"

#include <QVariant>
#include <cmath>
#include <vector>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_settings.h"
#include "plan/FoodNutrients.h"
#include "platform/DbSession.h"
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
        n[0] = Field::Name;
        n[1] = Field::Amount;
        n[2] = Field::Category;
        n[3] = Field::Meal;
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

void readRow(const std::vector<QVariant>& v, const Columns& c, Row& row) {
    static const QVariant none;
    const auto at = [&v](int i) -> const QVariant& { return size_t(i) < v.size() ? v[size_t(i)] : none; };
    row.name = at(c.name).toString();
    row.category = at(c.category).toString();
    row.meal = at(c.meal).toString();
    row.amount = at(c.amount);
    for (int k = 0; k < 38; ++k) row.y[size_t(k)] = number(at(c.y[size_t(k)]));
}

void readRow(DbTable& t, int r, const Columns& c, Row& row) {
    readRow(t.rowValues(r), c, row);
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
    rows.forEachRow([&](const std::vector<QVariant>& values) {
        readRow(values, c, row);
        if (!row.name.isEmpty()) addToDayAndMeal(s, row, works);
        const int m = row.meal == kOldSnack ? kLunchSnack : SumMealIndex(row.meal);
        if (m >= 0) s.mealEnergy[size_t(m)] += energyOf(row);
        // No edible-part factor in the summary.
        if (!row.amount.isNull() && !hidden(row.category)) s.edibleWeight += row.amount.toDouble();
    });
    selectShown(s, o);
}

// --- A day: sums by meal that rows can be taken out of again ------------------------------

// Six meals, then 加餐 of older files, 全日 and any other text.
constexpr int kBucketCount = 9;
constexpr int kOldSnackBucket = 6;
constexpr int kAllDayBucket = 7;
constexpr int kOtherBucket = 8;

int bucketOf(const QString& meal) {
    const int m = SumMealIndex(meal);
    if (m >= 0) return m;
    if (meal == kOldSnack) return kOldSnackBucket;
    if (meal == kAllDay) return kAllDayBucket;
    return kOtherBucket;
}

struct Bucket {
    std::array<ExactSum, 38> shown;   // named rows of a shown category
    std::array<ExactSum, 38> hidden;  // named rows of a "_" category (label mode counts them)
    ExactSum energy;                  // Y02 of every row, as the meal energies take it
    int shownRows = 0;                // rows of a shown category, named or not
};

struct DayParts {
    std::array<Bucket, kBucketCount> buckets;
    ExactSum weight;  // edible weight of every row of a shown category
};

// What one row adds to the day.
struct RowPart {
    int bucket = kOtherBucket;
    QString name;
    bool hiddenCategory = false;
    std::array<double, 38> y{};
    std::optional<double> weight;
};

RowPart partOf(const Row& row, bool gross, const FoodLookup& lookup) {
    RowPart p;
    p.bucket = bucketOf(row.meal);
    p.name = row.name;
    p.hiddenCategory = hidden(row.category);
    p.y = row.y;
    if (row.amount.isNull() || p.hiddenCategory) return p;
    const double amount = row.amount.toDouble();
    if (!gross) {
        p.weight = amount;
        return p;
    }
    if (!lookup.foods || !lookup.names || !LocateFood(*lookup.foods, *lookup.names, row.name)) return p;
    bool ok = false;
    const int sbs = lookup.foods->FieldByName(Field::EdiblePart).asString().trimmed().toInt(&ok);
    p.weight = ok ? amount * sbs / 100 : amount;
    return p;
}

void apply(DayParts& d, const RowPart& p, bool add) {
    Bucket& b = d.buckets[size_t(p.bucket)];
    const auto put = [add](ExactSum& sum, double v) { add ? sum.add(v) : sum.subtract(v); };
    if (!p.name.isEmpty()) {
        auto& target = p.hiddenCategory ? b.hidden : b.shown;
        for (int k = 0; k < 38; ++k) put(target[size_t(k)], p.y[size_t(k)]);
    }
    put(b.energy, p.y[1]);
    if (!p.hiddenCategory) b.shownRows += add ? 1 : -1;
    if (p.weight) put(d.weight, *p.weight);
}

// The sums for the shown meal and buttons: a snack counts while its button
// is shown; in label mode every named row counts.
WorkspaceSums compose(const DayParts& d, const SumOptions& o) {
    WorkspaceSums s;
    s.hasData = true;
    std::array<ExactSum, 38> day{};
    std::array<std::array<ExactSum, 38>, kSumMealCount> meals{};
    for (int b = 0; b < kBucketCount; ++b) {
        const bool snack = b >= 3 && b < kSumMealCount;
        if (!o.labelMode && snack && !o.snackShown[size_t(b - 3)]) continue;
        const Bucket& k = d.buckets[size_t(b)];
        for (int n = 0; n < 38; ++n) {
            ExactSum v = k.shown[size_t(n)];
            if (o.labelMode) v += k.hidden[size_t(n)];
            day[size_t(n)] += v;
            if (b < kSumMealCount) meals[size_t(b)][size_t(n)] += v;
        }
    }
    for (int n = 0; n < 38; ++n) {
        s.dayTotals[size_t(n)] = day[size_t(n)].value();
        for (int m = 0; m < kSumMealCount; ++m) s.mealTotals[size_t(m)][size_t(n)] = meals[size_t(m)][size_t(n)].value();
    }
    for (int m = 0; m < 3; ++m) s.mealEnergy[size_t(m)] = d.buckets[size_t(m)].energy.value();
    if (!o.labelMode) {
        for (int m = 3; m < kSumMealCount; ++m)
            if (o.snackShown[size_t(m - 3)]) s.mealEnergy[size_t(m)] = d.buckets[size_t(m)].energy.value();
        ExactSum lunchSnack = d.buckets[kOldSnackBucket].energy;
        if (o.snackShown[1]) lunchSnack += d.buckets[kLunchSnack].energy;
        s.mealEnergy[kLunchSnack] = lunchSnack.value();
    }
    s.edibleWeight = d.weight.value();
    selectShown(s, o);
    return s;
}

// Every row of `rows` into `d`, with the messages the sums give about the
// shown meal's rows.
void fillDay(DbTable& rows, const Columns& c, const SumOptions& o, const FoodLookup& lookup, DayParts& d) {
    const bool gross = o.weightKind == QStringLiteral("毛重");
    Row row;
    rows.forEachRow([&](const std::vector<QVariant>& values) {
        readRow(values, c, row);
        const int m = SumMealIndex(row.meal);
        const bool counted = o.labelMode || m < 3 || o.snackShown[size_t(m - 3)];
        if (!o.labelMode && counted && !hidden(row.category) &&
            (o.shownMeal == kAllDay || row.meal == o.shownMeal)) {
            if (o.swcbCheck == 1 && row.meal == kAllDay)
                prompter().message(
                    QString(),
                    QStringLiteral("发现 “") + row.name + QStringLiteral("” 的餐别为[全日]，属于录入错误，") + u'\r' +
                        QStringLiteral("为避免对三餐营养分析造成影响，建议在食材列表模式下，") + u'\r' +
                        QStringLiteral("找到该食物将其移动到正确的餐别中，或删除再重新录入。"),
                    MsgIcon::Warning, MbOk, MbOk);
            // Nameless rows are never summed, so there is nothing to check.
            if (o.checkFoods && !row.name.isEmpty() && lookup.foods && lookup.names &&
                !LocateFood(*lookup.foods, *lookup.names, row.name))
                ShowUnknownFoodMessage(row.name);
        }
        apply(d, partOf(row, gross, lookup), true);
    });
}

// Whether a pass over the rows must run for its messages.
bool messagesDue(const DayParts& d, const SumOptions& o) {
    return o.checkFoods || (!o.labelMode && o.swcbCheck == 1 && o.shownMeal == kAllDay &&
                            d.buckets[kAllDayBucket].shownRows > 0);
}

// --- Kept sums per workspace ----------------------------------------------------------------

// What the kept sums were computed from: the open of the rows' file and how
// many changes it had told, the same of the dish table (a day without
// dishes has no sums), the food table (edible parts, measured values) and
// the settings a row's part depends on.
struct DayKey {
    quint64 rows = 0, rowChanges = 0, dishes = 0, dishChanges = 0, foods = 0, foodChanges = 0;
    qsizetype foodNames = 0;
    QString weightKind;
    bool labelMode = false;
    bool operator==(const DayKey&) const = default;
};

struct KeptDay {
    DayKey key;
    DayParts parts;
    std::optional<std::array<bool, 38>> measured;
};

// One per workspace file open; a few are plenty (a week and the label day).
std::vector<KeptDay>& keptDays() {
    static std::vector<KeptDay> kept;
    return kept;
}

KeptDay* keptFor(quint64 rowsSerial) {
    for (KeptDay& k : keptDays())
        if (k.key.rows == rowsSerial) return &k;
    return nullptr;
}

void keep(const DayKey& key, const DayParts& parts) {
    if (key.rows == 0) return;
    if (KeptDay* k = keptFor(key.rows)) {
        *k = {key, parts, std::nullopt};
        return;
    }
    std::vector<KeptDay>& kept = keptDays();
    if (kept.size() >= 10) kept.erase(kept.begin());
    kept.push_back({key, parts, std::nullopt});
}

DayKey keyOf(DbTable& rows, DbTable& dishes, const FoodLookup& lookup, const SumOptions& o) {
    DayKey k;
    if (const DbConnection* c = rows.connection()) {
        k.rows = c->serial();
        k.rowChanges = c->changes();
    }
    if (const DbConnection* c = dishes.connection()) {
        k.dishes = c->serial();
        k.dishChanges = c->changes();
    }
    if (const DbConnection* c = lookup.foods ? lookup.foods->connection() : nullptr) {
        k.foods = c->serial();
        k.foodChanges = c->changes();
    }
    k.foodNames = lookup.names ? lookup.names->size() : 0;
    k.weightKind = o.weightKind;
    k.labelMode = o.labelMode;
    return k;
}

// The kept sums of the module's day when they are current for `o`.
KeptDay* currentKept(TDataModule1& m, const FoodLookup& lookup, const SumOptions& o) {
    const DayKey key = keyOf(m.DBTable_CY0, m.DBTable_MCY0, lookup, o);
    KeptDay* k = keptFor(key.rows);
    return k && k->key == key ? k : nullptr;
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
    if (options.summary) {
        sumSummary(rows, c, options, s);
        return s;
    }
    DayParts parts;
    fillDay(rows, c, options, lookup, parts);
    return compose(parts, options);
}

namespace {

// The options of the shown workspace (see SumWorkspaceNutrients).
SumOptions shownOptions(bool checkFoods, int dayCount) {
    const RunState& rs = runState();
    SumOptions o;
    o.shownMeal = rs.shown.currentMeal;
    o.summary = rs.shown.onSummary();
    o.labelMode = rs.config.labelMode();
    o.works = dayCount;
    o.snackShown = rs.shown.snackButtonsShown;
    o.checkFoods = checkFoods;
    o.weightKind = ReadWeightKind(CurrentDayIniPath());
    if (!o.summary) o.swcbCheck = ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SWCBCheck"), 0);
    return o;
}

FoodLookup moduleLookup(TDataModule1& m) {
    return {&m.DBTable_SWCF, &nameLists().FoodNameList};
}

bool noDishes(DbTable& dishes) {
    return !dishes.Active() || dishes.IsEmpty();
}

}  // namespace

WorkspaceSums SumWorkspaceNutrients(bool checkFoods, int dayCount) {
    TDataModule1* m = DataModule1();
    if (!m) return {};
    const SumOptions o = shownOptions(checkFoods, dayCount);
    const FoodLookup lookup = moduleLookup(*m);
    if (o.summary) return SumWorkspaceRows(m->DBTable_CY7, m->DBTable_MCY7, o, lookup);
    DbTable& rows = m->DBTable_CY0;
    // A filtered view (the category page) sums its own rows, never kept.
    if (noDishes(m->DBTable_MCY0) || !rows.Active() || rows.Filtered())
        return SumWorkspaceRows(rows, m->DBTable_MCY0, o, lookup);
    if (const KeptDay* k = currentKept(*m, lookup, o); k && !messagesDue(k->parts, o)) return compose(k->parts, o);
    const DayKey key = keyOf(rows, m->DBTable_MCY0, lookup, o);
    DayParts parts;
    fillDay(rows, columnsOf(rows), o, lookup, parts);
    keep(key, parts);
    return compose(parts, o);
}

// --- Kept sums of a day -------------------------------------------------------------------

__int128 ExactSum::unitsOf(double v) {
    const double units = std::nearbyint(v * 1e10);
    return std::isfinite(units) ? static_cast<__int128>(units) : 0;
}

double ExactSum::value() const {
    return static_cast<double>(units_) / 1e10;
}

std::optional<WorkspaceSums> KeptDaySums() {
    TDataModule1* m = DataModule1();
    if (!m || shownDay().onSummary()) return std::nullopt;
    // Kept only for a day with dishes (as unfiltered when its sums were filled).
    const SumOptions o = shownOptions(false, 1);
    const KeptDay* k = currentKept(*m, moduleLookup(*m), o);
    if (!k || messagesDue(k->parts, o)) return std::nullopt;
    return compose(k->parts, o);
}

std::optional<std::array<bool, 38>> KeptMeasuredNutrients() {
    TDataModule1* m = DataModule1();
    if (!m || shownDay().onSummary()) return std::nullopt;
    const KeptDay* k = currentKept(*m, moduleLookup(*m), shownOptions(false, 1));
    return k ? k->measured : std::nullopt;
}

void KeepMeasuredNutrients(const std::array<bool, 38>& measured) {
    TDataModule1* m = DataModule1();
    if (!m || shownDay().onSummary()) return;
    if (KeptDay* k = currentKept(*m, moduleLookup(*m), shownOptions(false, 1))) k->measured = measured;
}

struct DayRowChange::Impl {
    bool current = false;
    quint64 changesBefore = 0;
    quint64 serial = 0;
    qint64 id = 0;           // the row changed (0: a row being inserted)
    std::size_t viewRows = 0;
    std::optional<RowPart> before;
    SumOptions options;
};

DayRowChange::DayRowChange() : d_(std::make_unique<Impl>()) {
    TDataModule1* m = DataModule1();
    if (!m || shownDay().onSummary()) return;
    DbTable& rows = m->DBTable_CY0;
    if (!rows.Active()) return;
    d_->options = shownOptions(false, 1);
    const FoodLookup lookup = moduleLookup(*m);
    const KeptDay* k = currentKept(*m, lookup, d_->options);
    if (!k) return;
    const int r = rows.currentRow();
    const std::vector<qint64>& ids = rows.viewIds();
    d_->viewRows = ids.size();
    if (rows.State() == DbState::Browse || (rows.State() == DbState::Edit && !rows.Modified())) {
        // The row as posted is what the sums hold of it.
        if (r < 0 || size_t(r) >= ids.size()) return;
        d_->id = ids[size_t(r)];
        Row row;
        readRow(rows, r, columnsOf(rows), row);
        d_->before = partOf(row, d_->options.weightKind == QStringLiteral("毛重"), lookup);
    } else if (rows.State() != DbState::Insert) {
        return;  // an edit already under way: what was posted is not at hand
    }
    d_->serial = k->key.rows;
    d_->changesBefore = k->key.rowChanges;
    d_->current = true;
}

DayRowChange::~DayRowChange() = default;

void DayRowChange::done() {
    if (!d_->current) return;
    d_->current = false;
    TDataModule1* m = DataModule1();
    if (!m) return;
    DbTable& rows = m->DBTable_CY0;
    const DbConnection* c = rows.connection();
    KeptDay* k = keptFor(d_->serial);
    // Anything but the one post: the sums are filled again when next asked.
    if (!k || !c || c->serial() != d_->serial || c->changes() != d_->changesBefore + 1 ||
        rows.State() != DbState::Browse)
        return;
    const int r = rows.currentRow();
    const std::vector<qint64>& ids = rows.viewIds();
    if (r < 0 || size_t(r) >= ids.size()) return;
    const bool same = d_->id ? ids[size_t(r)] == d_->id : ids.size() == d_->viewRows + 1 && size_t(r) + 1 == ids.size();
    if (!same) return;
    Row row;
    readRow(rows, r, columnsOf(rows), row);
    const RowPart after = partOf(row, d_->options.weightKind == QStringLiteral("毛重"), moduleLookup(*m));
    if (d_->before) apply(k->parts, *d_->before, false);
    apply(k->parts, after, true);
    k->key.rowChanges = c->changes();
    // The nutrients the day's foods measure follow its named rows.
    if (!d_->before || d_->before->name != after.name || d_->before->hiddenCategory != after.hiddenCategory)
        k->measured.reset();
}
