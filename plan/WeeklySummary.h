#pragma once
// The weekly summary (tab 7, "汇总"): merges the dishes and foods of every
// day that holds foods into Working/Sotra7_M.dat and Sotra7_s.dat, refuses
// days computed with different settings, accumulates the pagoda food-group
// amounts per person and day, and writes Working/Sotra7.ini, whose Works
// divides every total on the summary's pages.
//
// Rows are merged in memory and the summary tables are written once at the
// end, in one transaction each, so a failed write leaves them empty as the
// command found them.
#include <QString>
#include <QStringList>

#include "plan/FoodGroups.h"

// The settings of a day that must agree across the summed days.
struct DaySettingsValues {
    QString age;         // [年龄段] Int as text
    QString energyUnit;  // [能量单位] Name
    QString weightUnit;  // [重量单位] Name
    QString weightKind;  // 重量属性 / 输入方式 / "净重"
    QString sex;         // [性别] Name, "男"
    QString activity;    // [劳动强度] Name, "轻体力"
    // Read only under reference-intake method 2 (DRIs); empty otherwise.
    QString pregnantFlag;    // [孕妇Box] Name
    QString pregnancyStage;  // [孕妇] YQ
    QString lactating;       // [乳母] Name
};

DaySettingsValues ReadDaySettings(const QString& iniPath, bool dris);

// The names of the settings in which `day` differs from `first`, in the order
// the user is told about them: 能量单位, 重量单位, 重量属性, 年龄, 性别,
// 劳动强度, and with DRIs 乳母 and 孕期 when the pregnancy flags differ.
QStringList CheckUniformSettings(const DaySettingsValues& first, const DaySettingsValues& day, bool dris);

// Grams per unit of a weight unit name: kg 1000, 两 50, 斤 500, else 1.
double SummaryWeightFactor(const QString& unit);

// Writes the summary settings file (Working/Sotra7.ini), the group sums
// included; false when a write failed.
bool WriteSummarySettings(const QString& iniPath, int days, int persons, const DaySettingsValues& first,
                          bool dris, const FoodGroupSums& groups);

// What the window shows while the summary builds (FlatProgressBar2 over the
// days, GradProgress1 over the rows of one day). Silent when none is set.
class SummaryProgress {
public:
    virtual ~SummaryProgress() = default;
    virtual void Begin(int dayMaximum) = 0;
    virtual void StartDay(int rowMaximum) = 0;
    virtual void StepRow() = 0;
    virtual void End() = 0;
};
void setSummaryProgress(SummaryProgress* p);

struct WeeklySummaryResult {
    bool built = false;
    int mergedDays = 0;  // days with food rows: the divisor (Works)
    int persons = 0;     // sum of the merged days' diners (HZRS)
    double weightFactor = 1;
    FoodGroupSums groups{};  // grams per person and day
};

// Builds the summary from the days 0..6 in Working/ into the (emptied, open)
// summary tables DBTable_MCY7 / DBTable_CY7. `days` is the caller's count of
// filled days; the divisor is the number of days actually merged. On mixed
// settings every difference is reported through CloseSummaryTab and nothing
// is written. A table error raises DbError with the summary tables unchanged.
WeeklySummaryResult BuildSummary(int days);

// The window's BuildWeeklySummary: BuildSummary, keeping the group sums.
bool BuildWeeklySummary(int days);

// The food-group sums the summary stored in Working/Sotra7.ini
// (SummaryFoodGroupSums), also when it came from a file; zero without them.
FoodGroupSums SummaryFoodGroupSums();

// Closes the summary tab and selects `tab`; a non-empty `what` first tells
// that this setting is not uniform.
void CloseSummaryTab(int tab, const QString& what);
