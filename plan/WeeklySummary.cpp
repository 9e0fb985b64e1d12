/*
 * Builds the weekly summary by walking the seven day workspaces in tab order. It merges their food
 * rows by name and meal and their dish rows by first appearance, all in memory, then writes both
 * into the summary tables and the summary settings file. The first merged day fixes the field
 * layout and the settings that every later day must match, and a mismatch stops the build before
 * anything is written. Food-group amounts are taken per diner for each day, summed, and then
 * averaged over the merged days. Progress goes to the SummaryProgress registered by
 * setSummaryProgress, or to a no-op one when none is set.
 */
#include "plan/WeeklySummary.h"

#include <QHash>
#include <QVariant>
#include <cmath>
#include <vector>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/KillPoints.h"
#include "platform/LookupHold.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"

namespace {

const QString kInfoTitle = QStringLiteral("提示");

// The progress while no window shows it: nothing.
class SilentSummaryProgress final : public SummaryProgress {
public:
    void Begin(int) override {}
    void StartDay(int) override {}
    void StepRow() override {}
    void End() override {}
};
SilentSummaryProgress g_silentProgress;
// Set by setSummaryProgress and never deleted here; the object must stay alive while a build can
// run, or be reset to null.
SummaryProgress* g_progress = nullptr;

SummaryProgress& progress() {
    return g_progress ? *g_progress : g_silentProgress;
}

QString s(const char16_t* t) {
    return QString::fromUtf16(t);
}

// Looks the name up under Working/ in the program folder; any non-empty path from FindPathNoCase
// counts as present.
bool workingFileExists(const QString& name) {
    return !FindPathNoCase(programConfig().programFolder, QStringLiteral("Working/") + name).isEmpty();
}

// Controls off and both progress bars shown for the build, however it ends.
struct BuildScope {
    // Lives for the whole of BuildSummary, and its destructor restores the controls and ends the
    // progress. The workspace is therefore re-enabled even after an early return on mixed settings
    // or a DbError escaping the writes.
    explicit BuildScope(int dayMaximum) {
        progress().Begin(dayMaximum);
        workspaceView().DisableWorkspaceControls();
    }
    ~BuildScope() {
        workspaceView().EnableWorkspaceControls();
        progress().End();
    }
};

// A merge key: name and meal, each told apart from a null one. Rows whose
// name and meal are both null never merge (the key is then empty).
QString mergeKey(const QVariant& name, const QVariant& meal) {
    if (name.isNull() && meal.isNull()) return {};
    auto part = [](const QVariant& v) { return v.isNull() ? QStringLiteral("\x01") : v.toString(); };
    return part(name) + QChar(0) + part(meal);
}

using Row = std::vector<QVariant>;

// Copies the first `fields` values of the current record; moving the cursor is left to the caller.
Row readRow(DbTable& t, int fields) {
    Row r(fields);
    for (int i = 0; i < fields; ++i) r[i] = t.Fields(i).value();
    return r;
}

// Summary rows in order of first appearance, with the key index.
struct MergedRows {
    std::vector<Row> rows;
    QHash<QString, int> byKey;
    // An empty key never matches, so rows without a name and a meal are always added as new rows.
    int find(const QString& key) const { return key.isEmpty() ? -1 : byKey.value(key, -1); }
    void append(Row r, const QString& key) {
        // Only the first row of a key is indexed, and later merges fold into that row.
        if (!key.isEmpty() && !byKey.contains(key)) byKey.insert(key, int(rows.size()));
        rows.push_back(std::move(r));
    }
};

// Appends every row and commits once, after the last Post. A DbError on any row leaves the commit
// unreached and propagates to BuildSummary.
void writeRows(DbTable& t, const std::vector<Row>& rows) {
    DbBulkWrite bulk(t);
    for (const Row& r : rows) {
        t.Append();
        {
            // Some forty fields a row: the watchers are told once, not per field.
            DbFieldChangesAtOnce once(t);
            for (int i = 0; i < int(r.size()); ++i)
                if (!r[i].isNull()) t.Fields(i).setValue(r[i]);
        }
        t.Post();
    }
    bulk.commit();
}

// Meals other than the three snacks always pass. A snack passes only if its JC key (1, 2 or 3 in
// list order) is 1 in that day's Sotra<day>.ini, and a missing file counts as off.
bool snackOn(int day, const QString& meal) {
    static const QStringList snacks{s(u"早加餐"), s(u"午加餐"), s(u"晚加餐")};
    const int k = snacks.indexOf(meal);
    if (k < 0) return true;
    const QString ini = QStringLiteral("Sotra%1.ini").arg(day);
    if (!workingFileExists(ini)) return false;
    return IniFile(programConfig().path(QStringLiteral("Working/") + ini))
               .readInteger(QStringLiteral("SotraOption"), QStringLiteral("JC%1").arg(k + 1), 0) == 1;
}

}  // namespace

void setSummaryProgress(SummaryProgress* p) {
    g_progress = p;
}

namespace {
// The summary's group sums live in its settings file, so a summary opened
// from a file shows its pagoda as it was built.
const char16_t* const kGroupSection = u"宝塔汇总";
// Indexed like FoodGroupSums; WriteSummarySettings and SummaryFoodGroupSums both rely on this
// order to match stored values to groups.
const char16_t* const kGroupKeys[kFoodGroupCount] = {u"G", u"V", u"F", u"M", u"A", u"E",
                                                     u"K", u"S", u"N", u"O", u"L"};
}  // namespace

// Each missing, non-numeric or non-finite value reads as 0, so an absent section yields all zeros.
FoodGroupSums SummaryFoodGroupSums() {
    FoodGroupSums sums{};
    const IniFile ini(programConfig().path(QStringLiteral("Working/Sotra7.ini")));
    for (int g = 0; g < kFoodGroupCount; ++g) {
        bool ok = false;
        const double v = TextToFloat(ini.readString(s(kGroupSection), s(kGroupKeys[g])), &ok);
        sums[size_t(g)] = ok && std::isfinite(v) ? v : 0;
    }
    return sums;
}

// The pregnancy fields are read only under dris and stay empty otherwise.
DaySettingsValues ReadDaySettings(const QString& iniPath, bool dris) {
    DaySettingsValues v;
    v.age = ReadAgeGroupInt(iniPath);
    v.energyUnit = ReadEnergyUnitName(iniPath);
    v.weightUnit = ReadWeightUnitName(iniPath);
    v.weightKind = ReadWeightKind(iniPath);
    v.sex = ReadSex(iniPath);
    v.activity = ReadLabourIntensity(iniPath);
    if (dris) {
        v.pregnantFlag = ReadPregnantFlag(iniPath);
        v.pregnancyStage = ReadPregnancyStage(iniPath);
        v.lactating = ReadLactatingFlag(iniPath);
    }
    return v;
}

// Adds each differing setting's display name once, in the fixed order of the calls below; an empty
// result means the day may be merged.
QStringList CheckUniformSettings(const DaySettingsValues& first, const DaySettingsValues& day, bool dris) {
    QStringList differ;
    auto cmp = [&](const QString& a, const QString& b, const char16_t* name) {
        if (a != b) differ << s(name);
    };
    cmp(first.energyUnit, day.energyUnit, u"能量单位");
    cmp(first.weightUnit, day.weightUnit, u"重量单位");
    cmp(first.weightKind, day.weightKind, u"重量属性");
    cmp(first.age, day.age, u"年龄");
    cmp(first.sex, day.sex, u"性别");
    cmp(first.activity, day.activity, u"劳动强度");
    if (dris && first.pregnantFlag != day.pregnantFlag) {
        cmp(first.lactating, day.lactating, u"乳母");
        cmp(first.pregnancyStage, day.pregnancyStage, u"孕期");
    }
    return differ;
}

// A non-positive factor from WeightUnitFactor becomes 1, so totals are never scaled by zero or a
// negative number.
double SummaryWeightFactor(const QString& unit) {
    const int f = WeightUnitFactor(unit);
    return f > 0 ? f : 1;
}

// Unit numbers are indexes into the lists below, matched without regard to case. An unmatched name
// gets 0: "KG" gives weight number 1, and an unlisted energy unit gives 0.
bool WriteSummarySettings(const QString& iniPath, int days, int persons, const DaySettingsValues& first,
                          bool dris, const FoodGroupSums& groups) {
    const QString t = QStringLiteral("True");
    const QString f = QStringLiteral("False");
    // Lactation is written as True only together with the pregnancy flag. The pregnancy stage is
    // written only when pregnant and not lactating; otherwise 无 is stored.
    const bool pregnant = dris && first.pregnantFlag == t;
    const bool lactating = pregnant && first.lactating == t;
    const QString weightUnits[] = {QStringLiteral("g"), QStringLiteral("kg"), s(u"两"), s(u"斤")};
    const QString energyUnits[] = {QStringLiteral("Kcal"), QStringLiteral("kJ"), QStringLiteral("Mj")};
    int weightNo = 0, energyNo = 0;
    for (int i = 0; i < 4; ++i)
        if (first.weightUnit.compare(weightUnits[i], Qt::CaseInsensitive) == 0) weightNo = i;
    for (int i = 0; i < 3; ++i)
        if (first.energyUnit.compare(energyUnits[i], Qt::CaseInsensitive) == 0) energyNo = i;

    IniFile ini(iniPath);
    // Some twenty-five keys: one replacement of the file, not one each.
    bool ok = ini.beginChanges();
    auto put = [&](const char16_t* section, const char16_t* key, const QString& value) {
        // The write comes before && ok, so every key is still attempted after one fails, and ok
        // ends false if any write failed.
        ok = ini.writeString(s(section), s(key), value) && ok;
    };
    put(u"SotraOption", u"Page", QStringLiteral("7"));
    put(u"SotraOption", u"Works", QString::number(days));
    put(u"总人数", u"HZRS", QString::number(persons));
    put(u"年龄段", u"Int", first.age);
    put(u"年龄段", u"Name", first.age + s(u"～"));
    put(u"性别", u"Name", first.sex);
    put(u"劳动强度", u"Name", first.activity);
    put(u"乳母", u"Name", lactating ? t : f);
    put(u"孕妇", u"YQ", pregnant && !lactating ? first.pregnancyStage : s(u"无"));
    put(u"孕妇Box", u"Name", dris ? first.pregnantFlag : QString());
    put(u"重量单位", u"Name", first.weightUnit);
    put(u"重量单位", u"Int", QString::number(weightNo));
    put(u"能量单位", u"Name", first.energyUnit);
    put(u"能量单位", u"Int", QString::number(energyNo));
    put(u"重量属性", u"Name", first.weightKind);
    for (int g = 0; g < kFoodGroupCount; ++g)
        put(kGroupSection, kGroupKeys[g], FloatToText(groups[size_t(g)]));
    // False when the file could not be replaced or any single key failed.
    return ini.saveChanges() && ok;
}

WeeklySummaryResult BuildSummary(int /*days*/) {
    WeeklySummaryResult result;
    TDataModule1& dm = *DataModule1();
    RunState& rs = runState();
    // Reference mode 2 brings the pregnancy and lactation settings into both the checks and the
    // settings file.
    const bool dris = rs.config.referenceMode == 2;
    // 6 is the last day index, which serves as the maximum of the day progress bar.
    BuildScope scope(6);
    // Each day's settings file is read some ten times over; nothing but
    // IniFile writes it meanwhile.
    const LookupHold lookups;

    const SoybeanFactors soy = SoybeanFactors::Load(dm.DBTable_XS);
    MergedRows dishes, foods;
    DaySettingsValues first;
    FoodGroupSums groups{};
    // Field indices taken from the first merged day and reused for every later day, so every day's
    // food table must share that field layout.
    int foodFields = 0, amountField = -1, firstNutrient = -1, nameField = -1, mealField = -1, kindField = -1;

    for (int n = 0; n <= 6; ++n) {
        // Each day is opened into the same DBTable_CY0 and DBTable_MCY0, so their contents are
        // replaced on every pass.
        workspaceView().SelectTab(n);
        const QString name = QStringLiteral("Sotra%1").arg(n);
        // Days without a foods file, whose tables fail to open, or without food rows are skipped;
        // they add neither to the divisor nor to the diners.
        if (!workingFileExists(name + QStringLiteral("_s.dat")) ||
            !OpenExistingDayTables(QStringLiteral("Working/"), name))
            continue;
        DbTable& dayFoods = dm.DBTable_CY0;
        DbTable& dayDishes = dm.DBTable_MCY0;
        if (!dayFoods.Active()) continue;
        // In dish mode a scroll of the dishes filters the foods by dish: clear
        // the dishes first and read the foods before walking the dishes.
        if (dayDishes.Active()) dayDishes.clearFilter();
        dayFoods.clearFilter();
        if (dayFoods.IsEmpty()) continue;

        // Diners are added before the settings check, but a day that then fails the check ends the
        // build with nothing written.
        const int diners = ReadDayDiners(n);
        result.persons += diners;
        const int dishCount = dayDishes.Active() ? dayDishes.RecordCount() : 0;
        // The bar advances one step per food row and per dish row.
        progress().StartDay(dayFoods.RecordCount() + dishCount);

        const QString ini = programConfig().path(QStringLiteral("Working/") + name + QStringLiteral(".ini"));
        const DaySettingsValues values = ReadDaySettings(ini, dris);
        // The first merged day becomes the reference for settings, field layout and weight factor;
        // later days are only compared against it.
        if (result.mergedDays == 0) {
            first = values;
            foodFields = dayFoods.FieldCount();
            amountField = dayFoods.FieldByName(Field::Amount).index();
            firstNutrient = dayFoods.FieldByName(QStringLiteral("Y01")).index();
            nameField = dayFoods.FieldByName(Field::Name).index();
            mealField = dayFoods.FieldByName(Field::Meal).index();
            kindField = dayFoods.FieldByName(Field::Category).index();
            // The first merged day's unit: the settings check makes the others equal.
            if (first.weightUnit.isEmpty())
                prompter().message(kInfoTitle,
                                   s(u"汇总计算出现异常\r原因：重量单位取值为空，请逐日检查计算设置。"),
                                   MsgIcon::Information, MbOk, MbOk);
            result.weightFactor = SummaryWeightFactor(first.weightUnit);
        } else {
            const QStringList differ = CheckUniformSettings(first, values, dris);
            if (!differ.isEmpty()) {
                // Each differing setting gets its own message and a reselection of tab 0. The
                // build then returns with built false and nothing written.
                for (const QString& what : differ) CloseSummaryTab(0, what);
                return result;
            }
        }
        ++result.mergedDays;
        // Under 毛重 the groups take the edible part, as each day's page does.
        const bool gross = first.weightKind != s(u"净重");
        const EdiblePartLookup ediblePart = WorkingFoodEdibleParts();
        // The factor is 1 under 净重 or when the food has no edible-part entry; otherwise the parsed
        // edible part scales the amount.
        auto edibleFactor = [&](const QString& food) {
            if (!gross) return 1.0;
            const std::optional<QString> sbs = ediblePart(food);
            return sbs ? EdibleFactorOfText(*sbs) : 1.0;
        };
        // All food rows are copied before the dishes are walked, because moving the dish cursor
        // would filter the foods.
        std::vector<Row> dayRows;
        dayRows.reserve(dayFoods.RecordCount());
        for (dayFoods.First(); !dayFoods.Eof(); dayFoods.Next())
            dayRows.push_back(readRow(dayFoods, foodFields));

        if (dishCount > 0) {
            for (dayDishes.First(); !dayDishes.Eof(); dayDishes.Next()) {
                Row r = readRow(dayDishes, 4);
                const QString key = mergeKey(r[0], r[1]);
                // The summary's very first dish is kept unconditionally. Every later dish needs a
                // new key, a non-null meal and snackOn for its day, so a repeated name and meal
                // keeps only its first row.
                if (dishes.rows.empty()) {
                    dishes.append(std::move(r), key);
                } else if (dishes.find(key) < 0 && !r[1].isNull() && snackOn(n, r[1].toString())) {
                    dishes.append(std::move(r), key);
                }
                progress().StepRow();
            }
        }

        FoodGroupSums day{};
        for (Row& r : dayRows) {
            progress().StepRow();
            const QString kind = r[kindField].toString();
            // Categories starting with '_' are neither added to the groups nor merged.
            if (kind.startsWith(QLatin1Char('_'))) continue;
            // A missing amount or category shows one message per row and keeps the row out of the
            // group sums; the row is still merged below.
            if (r[amountField].isNull() || kind.isEmpty())
                prompter().message(kInfoTitle, s(u"数据异常：\r某个食物的用量或类别为空，该食物未被汇总。"),
                                   MsgIcon::Information, MbOk, MbOk);
            else
                AddToFoodGroups(day, kind, r[nameField].toString(),
                                r[amountField].toDouble() * edibleFactor(r[nameField].toString()), soy);

            // A food with the same name and meal on any day folds into the first such row. The
            // amount and the 38 nutrients from Y01 on are added, while the other fields keep the
            // first row's values.
            const QString key = mergeKey(r[nameField], r[mealField]);
            const int at = foods.find(key);
            if (at < 0) {
                foods.append(std::move(r), key);
                continue;
            }
            Row& sum = foods.rows[at];
            // A null counts as 0 on either side.
            auto add = [&](int i) { sum[i] = sum[i].toDouble() + r[i].toDouble(); };
            add(amountField);
            for (int k = 0; k < 38; ++k) add(firstNutrient + k);
        }
        // Per diner: 800 of a group over 4 diners adds 200. With no diners, the day's total is
        // added unchanged.
        for (int g = 0; g < kFoodGroupCount; ++g) groups[g] += diners > 0 ? day[g] / diners : day[g];
    }

    // qMax keeps a build with no merged day from dividing by zero; its groups then stay zero.
    const int divisor = qMax(1, result.mergedDays);
    // Averaged over the merged days and scaled by the weight factor. With factor 1, two days at
    // 200 and 300 per person give (1 × 500) / 2 = 250.
    for (int g = 0; g < kFoodGroupCount; ++g) result.groups[g] = result.weightFactor * groups[g] / divisor;
    {
        // A dish posted in dish mode would filter the summary foods by its link.
        BusyScope mark(BusyMark::SummaryBuilding);
        dm.DBTable_MCY7.clearFilter();
        dm.DBTable_CY7.clearFilter();
        // Foods are written first, then dishes. Only the dish write is guarded; a failure while
        // writing foods propagates directly.
        writeRows(dm.DBTable_CY7, foods.rows);
        KillPoint("summary: foods written");
        try {
            writeRows(dm.DBTable_MCY7, dishes.rows);
            KillPoint("summary: dishes written");
        } catch (const DbError&) {
            // The foods are in their own file: take them out again, so a
            // failed build leaves both tables empty.
            try {
                // Closed, emptied and reopened. Errors here are swallowed so that the rethrown
                // DbError is the original one.
                dm.DBTable_CY7.Close();
                dm.DBTable_CY7.EmptyTable();
                dm.DBTable_CY7.Open();
            } catch (const DbError&) {
            }
            throw;
        }
    }
    // Written only after both tables are filled, with the merged-day count as Works.
    WriteSummarySettings(programConfig().path(QStringLiteral("Working/Sotra7.ini")), divisor, result.persons,
                         first, dris, result.groups);
    KillPoint("summary: settings written");
    result.built = true;
    return result;
}

// Keeps only the built flag; the group sums are read back later through SummaryFoodGroupSums from
// the settings file.
bool BuildWeeklySummary(int days) {
    return BuildSummary(days).built;
}

// Tab 7 is the summary, so it is removed only when more than seven tabs exist. The summary tables
// are reset only when the dish summary is open and holds rows.
void CloseSummaryTab(int tab, const QString& what) {
    if (!what.isEmpty())
        prompter().message(kInfoTitle,
                           what + s(u"不统一，不能汇总。") + QStringLiteral("\r") +
                               s(u"要在每个工作区中打开计算设置窗口，对") + what + s(u"统一设置。"),
                           MsgIcon::Information, MbOk, MbOk);
    TDataModule1* dm = DataModule1();
    if (dm && dm->DBTable_MCY7.Active() && !dm->DBTable_MCY7.IsEmpty()) ResetSummaryTables();
    WorkspaceView& v = workspaceView();
    if (v.TabCount() > 7) v.RemoveSummaryTab();
    v.SelectTab(tab);
}
