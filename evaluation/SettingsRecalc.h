#pragma once
// Recomputing the stored food values of the days whose settings changed,
// and the single-setting writes of the status-bar pop-ups.
#include <QString>
#include <vector>

#include "platform/DbTypes.h"

class ProgressSink;

// Recomputes the food rows of every listed day that has dishes and foods,
// each with its own settings file; the shown day is reopened afterwards.
// Returns the days recomputed.
std::vector<int> RecalcDays(const std::vector<int>& days, ProgressSink* bar);
class SettingsChange;
// A settings change whose days could not all be recomputed; `file` is the
// one whose write failed. The user is to be told the change is not complete.
class SettingsNotCompleted : public DbError {
public:
    explicit SettingsNotCompleted(const QString& f) : DbError(QStringLiteral("设置保存失败：") + f), file(f) {}
    QString file;
};
// RecalcDays, each day's amounts converted from its weight unit before the
// change into its unit now, after the change is marked as having its
// settings files written; when a write fails, the change is undone as far
// as it must be (SettingsChange), then SettingsNotCompleted (or the error
// itself, when it came before any day) goes on to the caller.
std::vector<int> RecalcDaysOrUndo(const std::vector<int>& days, SettingsChange& change, ProgressSink* bar);
// At start, once the food table is open, before each settings change and
// before days are saved from Working/:
// the days a killed settings change had not recomputed are recomputed under
// its new settings; those a failed write left are recomputed as they are.
void FinishInterruptedSettingsRecompute();
// Days 0..6 in week save mode (`week`), else the current day.
std::vector<int> DaysOfSaveMode(bool week);

// [就餐人数] Int of day n (target 1) or Options.ini (target 2); the text of status panel 1.
bool SaveDiners(int n, int target, int diners, QString* statusPanel1 = nullptr);
// [重量属性] Name "毛重" / "净重"; the text of status panel 0.
bool SaveWeightKind(int n, int target, bool gross, QString* statusPanel0 = nullptr);
// [Option] SaveDefault of Options.ini; the text of status panel 2.
bool SaveModeSetting(int mode, QString* statusPanel2 = nullptr);
