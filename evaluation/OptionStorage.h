#pragma once
// Loading and storing the settings dialog's pages: which file each page is
// read from, which keys go into which files in which order, and the texts the
// main window shows afterwards. The dialog's state is plain data here.
#include <QByteArray>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "core/Unit_Pub_settings.h"
#include "evaluation/ReferenceIntakes.h"

class DbTable;
class IniFile;

// The calculation page.
struct CalcSettings {
    int method = 2;      // [参考摄入量方式] Int
    int weightUnit = 0;  // 0 g, 1 kg, 2 两, 3 斤
    int energyUnit = 0;  // 0 Kcal, 1 kJ, 2 Mj
    bool gross = false;  // 毛重
    QString editBF = QStringLiteral("25～30"), editLC = QStringLiteral("40"),
            editSP = QStringLiteral("30～35 ");
    std::array<bool, 3> extraMeals{};  // 早加餐, 午加餐, 晚加餐
    int carbCorrection = 1;            // 1 修正, 2 不修正
    bool autoRni = true;               // "自动计算"
};

// The system page.
struct SystemSettings {
    bool window = false;       // [Option] Window
    int saveDefault = 0;       // 0 保存当日数据, 1 保存一周数据
    bool windowsOnOff = true;  // 自动打开
    bool upData = false;       // 自动升级
    int server = 0;            // 0 服务器1, 1 服务器2, 2 服务器3
};

// Everything the dialog stores.
struct OptionState {
    CalcSettings calc;
    PersonState person;
    QString evaluation1;  // Edit_PJ of the method-1 page
    SystemSettings system;
    bool extraMealsChanged = false;
};

QString WeightUnitName(int i);  // "g", "kg", "两", "斤"
QString EnergyUnitName(int i);  // "Kcal", "kJ", "Mj"
// Diners of a spin box: 1 when it reads below 1.
int SpinValueOrOne(int v);

// --- Loading -------------------------------------------------------------------------------------

// The file of the day-empty rule: Options.ini when `dayEmpty`, else the current day's file.
QString DayRuleFile(bool dayEmpty);
// The calculation page from a file; false (state unchanged) when it does not exist.
bool LoadCalcSettings(const QString& file, CalcSettings& c);
// The person page of `method` from a workspace file; false when it does not exist.
bool LoadPersonStatus(const QString& file, int method, PersonState& p);
bool LoadPersonStatus(const IniFile& ini, int method, PersonState& p);
// The person pages from the current record of the person table.
void ShowPersonRecord(DbTable& ry, PersonState& p, double infantWeightOfOptions);
SystemSettings LoadSystemSettings();

// --- Storing -------------------------------------------------------------------------------------

struct SettingWrite {
    QString section, key, value;
};

struct WorkspaceWrites {
    std::vector<SettingWrite> keys;    // in writing order
    DayStatusTexts status;             // what the main window shows afterwards
    bool infantWeightMissing = false;  // "小于1岁体重设置不能为零"
};
// The keys SaveWorkspaceSettings writes for day n (summaryDays: [SotraOption] Works on tab 7).
WorkspaceWrites WorkspaceSettingWrites(const OptionState& s, int n, int summaryDays = 0);

// Writes the keys into day n's file (target 1) or Options.ini (target 2).
// [修正碳水化合物] Int always goes into Options.ini as well.
struct SaveResult {
    DayStatusTexts status;
    bool infantWeightMissing = false;
    bool ok = true;
    QString failedFile;
};
SaveResult SaveWorkspaceSettings(const OptionState& s, int n, int target);
// Options.ini, then the current day or, in week save mode, the seven days.
SaveResult SaveAllWorkspaceSettings(const OptionState& s, int saveMode);

// What the dialog's page changes store, held until 确定 rather than written:
// nothing reaches a file (a day's unit above all) before the user confirms.
// The dialog reads its files through it, so a page sees what an earlier
// page change set, as it would read it back from the file.
class PendingSettings {
public:
    // The keys SaveAllWorkspaceSettings would write now (the snacks aside:
    // they do not change in the dialog); the status texts they give.
    WorkspaceWrites keep(const OptionState& s, int saveMode);
    // The file with the kept keys over it, in this object only.
    IniFile file(const QString& path) const;
    // Whether the file exists or would after the kept writes.
    bool exists(const QString& path) const;

private:
    std::map<QString, std::vector<SettingWrite>> keys_;
};

struct SystemSaveResult {
    bool ok = true;
    int saveMode = 0;
    QString nLSave1Caption;  // also N1_LSave1, N2_LSave1
    QString statusPanel2, statusPanel3;
    bool updateOn = false;
    bool extraMealsWritten = false;  // the main window lays its meal buttons out again
};
// SaveSystemSettings: nothing (ok false) when Options.ini does not exist.
SystemSaveResult SaveSystemSettings(const OptionState& s);
// [SotraOption] JC1..JC3 into a settings file (only when the boxes were clicked).
bool SaveExtraMeals(const OptionState& s, const QString& file);

// --- Person record ----------------------------------------------------------------------------------

struct PersonSaveResult {
    bool ok = true;
    int badBox = 0;  // the box that is not a number
    QString error;   // a table error
    // Carbohydrate notes of the main window (FPanel_SB9, FPanel_YSB9).
    QString sb9, ysb9;
};
// SavePersonIntakes: checks every box first; writes the person and the 37
// values into the current record whole or not at all.
PersonSaveResult SavePersonIntakes(DbTable& ry, const PersonState& p, const QString& evaluation1,
                                   const std::optional<HeightWeightResult>& hw,
                                   const std::array<QString, kReferenceBoxes>& boxes);
// LoadStoredIntakes: the boxes from the record "Names"; nullopt when there is none.
std::optional<std::array<QString, kReferenceBoxes>> LoadStoredIntakes(DbTable& ry);

// --- Settings files as they were --------------------------------------------------------------------

// The bytes of Options.ini and of the seven day files of both prefixes.
struct SettingsSnapshot {
    std::map<QString, std::optional<QByteArray>> files;  // absent file: nullopt
};
SettingsSnapshot TakeSettingsSnapshot();
// Writes every file back as it was (removes the ones that were absent).
bool RestoreSettingsSnapshot(const SettingsSnapshot& s);
// The same for the listed files only.
bool RestoreSettingsFiles(const SettingsSnapshot& s, const QStringList& files);
// The days 0..6 (current prefix) whose computation keys (units, basis,
// diners, carbohydrate correction, method) differ from the snapshot.
std::vector<int> DaysWithChangedComputation(const SettingsSnapshot& s);
// [重量单位] Name of day n (current prefix) as the snapshot holds it.
QString WeightUnitInSnapshot(const SettingsSnapshot& s, int n);
// Whether any setting of day n's file (current prefix) differs from the snapshot.
bool DaySettingsChangedSince(const SettingsSnapshot& s, int n);
