/*
 * Decides what the settings dialog's OK does, from the boxes' values, and carries out the table
 * work of those steps. EvaluateOptionOk turns the input into a plan: a refusal, or the layout,
 * person record and recomputation flags. OptionOkDays merges that plan's save-mode days with the
 * days whose computation changed. EvaluateSystemSave judges the system page's save. The remaining
 * functions act on the data module's tables: finding the plan's person record, selecting that
 * person's intake row and reopening the shown day without filters.
 */
#include "evaluation/OptionOk.h"

#include <QFileInfo>
#include <algorithm>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_tables.h"
#include "evaluation/SettingsRecalc.h"

// Maps a 1-based box number to its caption, in the same order as the reference boxes. A number
// below 1 or above kReferenceBoxes gives an empty string. For example, n = 4 gives 碳水化合物(g).
QString ReferenceBoxCaption(int n) {
    static const char* const c[kReferenceBoxes] = {
        "能量(kcal)",     "蛋白质(g)",     "脂肪(g)",         "碳水化合物(g)", "膳食纤维(g)",  "胆固醇(mg)",
        "维生素A(μgRAE)", "维生素D(μg)",   "维生素E(mgα-TE)", "维生素K(μg)",   "维生素B1(mg)", "维生素B2(mg)",
        "维生素B6(mg)",   "维生素B12(μg)", "维生素C(mg)",     "泛酸(mg)",      "叶酸(μgDFE)",  "烟酸(mgNE)",
        "钙(mg)",         "磷(mg)",        "钾(mg)",          "钠(mg)",        "镁(mg)",       "氯(mg)",
        "铁(mg)",         "碘(μg)",        "锌(mg)",          "硒(μg)",        "铜(mg)",       "氟(mg)",
        "铬(μg)",         "锰(mg)",        "钼(μg)",          "烟酰胺(mg)",    "胆碱(mg)",     "生物素(μg)",
        "大豆异黄酮(mg)"};
    if (n < 1 || n > kReferenceBoxes) return {};
    return QString::fromUtf8(c[n - 1]);
}

OptionOkPlan EvaluateOptionOk(const OptionOkInput& in) {
    OptionOkPlan p;
    // Typed intakes are checked before anything is written; computed ones replace the boxes anyway.
    if (!in.autoRni) {
        // FirstBadBox reports 0 when every box is acceptable, otherwise the 1-based number of the
        // first box that is not.
        if (const int bad = FirstBadBox(in.boxes); bad != 0) {
            p.badBox = bad;
            p.refusal = QStringLiteral("参考摄入量数值错误：") + ReferenceBoxCaption(bad);
            return p;
        }
    }
    // Method 4 returns once the layout and person record are set, so endEdit, computeIntakes and
    // the person flags keep their struct defaults.
    const bool label = in.method == 4;
    p.referenceMode = in.method;
    p.labelLayout = label;
    p.dietLayout = !label && in.dayTabs == 1;
    p.personRecord = label ? QStringLiteral("Yybq") : QStringLiteral("Names");
    if (label) return p;  // the label's intakes are always computed; no person, no recomputation
    p.endEdit = in.editMode;
    p.computeIntakes = in.autoRni;
    // These flags are set only with auto computation. Method 1 asks its question while the person
    // is not right, and every other method counts the person as right.
    p.personAlwaysOk = in.autoRni && in.method != 1;
    p.askPersonWhenNotOk = in.autoRni && in.method == 1;
    if (p.askPersonWhenNotOk) p.personQuestion = QStringLiteral("\r人员状况设置异常，确定设置正确吗？");
    // A week is recomputed when the system page chose it or when the main window already saves by
    // week.
    p.recalcWeek = in.weekChosen || in.saveMode == 1;
    return p;
}

std::vector<int> OptionOkDays(const OptionOkPlan& plan, bool personOk, const std::vector<int>& changedDays) {
    std::vector<int> days;
    // The save-mode days come first. Changed days are then appended in their given order, and days
    // already present are skipped. If the save mode gives {3} and the changed days are {1, 3}, the
    // result is {3, 1}.
    if (!plan.labelLayout && personOk) days = DaysOfSaveMode(plan.recalcWeek);
    for (int n : changedDays)
        if (std::find(days.begin(), days.end(), n) == days.end()) days.push_back(n);
    return days;
}

OptionOkSystem EvaluateSystemSave(const SystemSaveResult& y, bool iniExists, const QString& iniPath) {
    OptionOkSystem s;
    // A failed save with no Options.ini gives no refusal, and apply stays false.
    if (!y.ok && iniExists) s.refusal = QStringLiteral("设置保存失败：") + iniPath;
    s.apply = y.ok;
    return s;
}

void FindOkPersonRecord(const OptionOkPlan& plan) {
    TDataModule1* dm = DataModule1();
    if (!dm) return;
    // Outside the label layout the table must first reopen on RyRNI.dat. If the file is missing or
    // the open fails, no lookup is done.
    if (!plan.labelLayout &&
        (!QFileInfo::exists(programConfig().path(QStringLiteral("SdbFile/RyRNI.dat"))) ||
         !OpenTableAt(dm->DBTable_Ry, QStringLiteral("SdbFile/"), QStringLiteral("RyRNI.dat"), false)))
        return;
    dm->FindPersonByName(plan.personRecord);
}

void SelectOkIntakeRow(const PersonState& person) {
    if (TDataModule1* dm = DataModule1()) SelectRniRecordAt(dm->DBTable_RNI, RniRowOfPerson(person).record);
}

void ReopenDayForOk() {
    // Filters are cleared before the reopen so that the day's tables come back unfiltered.
    ClearDayFilters();
    ReopenCurrentDay();
}
