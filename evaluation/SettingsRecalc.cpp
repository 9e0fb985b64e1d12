/*
 * Recomputes the stored food rows of a list of days, either plainly or under a SettingsChange that
 * is finished or undone when a write fails, and writes the single settings the status-bar pop-ups
 * change. recalcDays is the shared loop: it makes each day the shown tab in turn, and DayVisit
 * restores the tab and reopens it afterwards. A change left by a killed run is picked up through
 * SettingsChange::interrupted and then driven through the same RecalcDaysOrUndo path.
 */
#include "evaluation/SettingsRecalc.h"

#include <optional>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "evaluation/OptionStorage.h"
#include "evaluation/SettingsChange.h"
#include "plan/Recalc.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/KillPoints.h"

namespace {

// The shown tab and the bulk mark come back whatever happens.
struct DayVisit {
    // Fields are set in declaration order, so the tab is saved and the bulk mark taken before any
    // day is switched to.
    RunState& rs = runState();
    int tab = rs.shown.currentTab;
    std::optional<BusyScope> bulk{std::in_place, BusyMark::BulkRecalc};
    ~DayVisit() {
        rs.shown.currentTab = tab;
        // The mark is released before the shown day is reopened, so the reopen runs outside the
        // bulk recompute.
        bulk.reset();
        ReopenCurrentDay();
    }
};

// Target 2 writes Options.ini; every other target writes day n's own settings file.
bool writeTo(int n, int target, const QString& section, const QString& key, const QString& value) {
    if (target == 2) return WriteOptionString(section, key, value);
    return IniFile(DayIniPath(n)).writeString(section, key, value);
}

}  // namespace

namespace {

// `at`: the day being recomputed.
std::vector<int> recalcDays(const std::vector<int>& days, const SettingsSnapshot* before, ProgressSink* bar,
                            int* at = nullptr) {
    std::vector<int> done;
    DayVisit visit;
    for (int n : days) {
        // Numbers outside 0..6 are ignored and never appear in the result.
        if (n < 0 || n > 6) continue;
        // Set before the recompute, so a DbError thrown during it can be tied to this day's rows
        // file.
        if (at) *at = n;
        // RecalcWorkspaceFoods gets no day argument, so the day to recompute is chosen by making
        // it the shown tab.
        visit.rs.shown.currentTab = n;
        // Days without data are passed over and left out of the returned list.
        if (DayHasData(n)) {
            // The amounts were typed in the unit the day had then.
            RecalcWorkspaceFoods(bar, before ? WeightUnitInSnapshot(*before, n) : QString());
            KillPoint("settings change: a day recomputed");
            done.push_back(n);
        }
    }
    return done;
}

}  // namespace

std::vector<int> RecalcDays(const std::vector<int>& days, ProgressSink* bar) {
    return recalcDays(days, nullptr, bar);
}

std::vector<int> RecalcDaysOrUndo(const std::vector<int>& days, SettingsChange& change, ProgressSink* bar) {
    int at = -1;
    try {
        if (!change.settingsWritten(days)) throw SettingsNotCompleted(SettingsChange::recordPath());
        return recalcDays(days, change.convertsUnits() ? &change.before() : nullptr, bar, &at);
    } catch (const SettingsNotCompleted&) {
        change.undoUnfinished();
        throw;
    } catch (const DbError&) {
        change.undoUnfinished();
        // An error before any day was reached (at still -1) goes on unchanged; after that it names
        // the rows file of the day being recomputed.
        if (at < 0) throw;
        throw SettingsNotCompleted(DayRowsPath(at));
    } catch (...) {
        change.undoUnfinished();
        throw;
    }
}

void FinishInterruptedSettingsRecompute() {
    const std::unique_ptr<SettingsChange> change = SettingsChange::interrupted();
    if (!change) return;
    // Without the food table nothing can be recomputed: the days not yet
    // reached get their settings back, as after a failed write.
    TDataModule1* dm = DataModule1();
    if (!dm || !dm->DBTable_SWCF.Active()) {
        change->undoUnfinished();
        return;
    }
    RecalcDaysOrUndo(change->daysNotRecomputed(), *change, nullptr);
    // Reached only when every day was recomputed; if RecalcDaysOrUndo throws, the change is left
    // to its undo and the error goes on.
    change->done();
}

std::vector<int> DaysOfSaveMode(bool week) {
    if (!week) return {shownDay().currentTab};
    return {0, 1, 2, 3, 4, 5, 6};
}

bool SaveDiners(int n, int target, int diners, QString* statusPanel1) {
    // The panel text is set even when the write below fails.
    if (statusPanel1) *statusPanel1 = QStringLiteral(" 就餐人数: ") + QString::number(diners);
    return writeTo(n, target, QStringLiteral("就餐人数"), QStringLiteral("Int"), QString::number(diners));
}

bool SaveWeightKind(int n, int target, bool gross, QString* statusPanel0) {
    const QString kind = gross ? QStringLiteral("毛重") : QStringLiteral("净重");
    if (statusPanel0) *statusPanel0 = QStringLiteral(" 重量属性: ") + kind;
    return writeTo(n, target, QStringLiteral("重量属性"), QStringLiteral("Name"), kind);
}

bool SaveModeSetting(int mode, QString* statusPanel2) {
    if (statusPanel2)
        *statusPanel2 =
            mode == 1 ? QStringLiteral("保存模式: 一周数据") : QStringLiteral("保存模式: 当日数据");
    // Any mode other than 1 is stored as 0, day save mode.
    return WriteOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), mode == 1 ? 1 : 0);
}
