#pragma once
// Access to Options.ini, the workspace settings files Working/<P><n>.ini and
// the recent-file list. A value written by one window is seen by the next
// reader at once (IniFile keeps each file parsed until it changes on disk). Writers return false when
// the file could not be written (read-only folder, unreadable file); nothing
// is changed then.
//
// The program folder, the reference-intake mode (workspace prefix "Sotra" or
// "Yybq"), the current save mode and the current tab come from runState().
// Texts that the main window shows (status panels, column titles, panel
// captions) are returned, never set here.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// --- Options.ini ---------------------------------------------------------------

QString OptionsIniPath();

// The change flags (SaveAlter, Dialog) of this run are kept in memory and
// copied into Options.ini; a key whose write failed keeps its value in memory
// for the rest of the run. The first failed write is reported in a box.
// Start-up forgets what an earlier run kept.
void ResetOptionsMemory();

bool WriteOptionString(const QString& section, const QString& key, const QString& value);
// Several keys of one section: one read and at most one write of the file,
// kept in memory as each single write would be.
bool WriteOptionStrings(const QString& section, const QList<QPair<QString, QString>>& values);
QString ReadOptionString(const QString& section, const QString& key, const QString& def = {});
bool WriteOptionInteger(const QString& section, const QString& key, int value);
int ReadOptionInteger(const QString& section, const QString& key, int def);

// [SotraOption] Fielpath: folder of the last opened or saved data file.
bool WriteFielpath(const QString& folder);
QString ReadFielpath();

// [SotraOption] SaveAlter<n> / Dialog<n>, n = workspace 0..7 or 10 for the
// week. The readers give 111 for a flag never written.
bool WriteSaveAlter(const QString& text, int n);
// Several workspaces' flags at once (n, text).
bool WriteSaveAlters(const QList<QPair<int, QString>>& flags);
int ReadSaveAlter(int n);
bool WriteDialogFlag(const QString& text, int n);
int ReadDialogFlag(int n);

// [ButtonMov] Default1: true = the first dish entry button (通常录入) is down.
bool WriteButtonMov(bool firstButtonDown);
bool ReadButtonMov();

// [MDbBox] MDBase: 1 = dishes with ingredients, other = food list.
bool WriteMDbBox(int value);
int ReadMDbBox();

struct SaveModeStatus {
    int mode = 0;                         // [Option] SaveDefault
    std::optional<QString> statusPanel2;  // unset: leave the panel as it is
};
// [Option] SaveDefault (default 0) with the text of status panel 2 for 0 and 1.
SaveModeStatus ReadSaveMode();

struct MarkDayChangedResult {
    std::optional<QString> statusPanel2;  // as from ReadSaveMode
    bool saved = true;
};
// Sets the change flag of the current tab, or of the week in week save mode.
MarkDayChangedResult MarkDayChanged();

// --- Workspace settings ----------------------------------------------------------

// Working/<P><n>.ini below the program folder.
QString DayIniPath(int n);
// DayIniPath(current tab).
QString CurrentDayIniPath();

// [SotraOption] Works of Working/Sotra<n>.ini (always the diet prefix), default 11.
int ReadDayWorks(int n);
// [就餐人数] Int of Working/<P><n>.ini, default 1.
int ReadDayDiners(int n);

struct DefaultDiners {
    int diners = 1;
    // Captions of FPanel_YNB3, FPanel_YNB9, FPanel_YNB15: the meal energy
    // targets of Options.ini cut at the first blank, followed by " ％".
    QString ynb3, ynb9, ynb15;
};
// [就餐人数] Int of Options.ini (default 1) and the three target captions.
DefaultDiners ReadDefaultDiners();

// Readers of one value of any settings file (workspace file or Options.ini).
QString ReadAgeGroupName(const QString& iniPath);     // [年龄段] Name, ""
QString ReadAgeGroupInt(const QString& iniPath);      // [年龄段] Int as text, ""
QString ReadSex(const QString& iniPath);              // [性别] Name, "男"
QString ReadLabourIntensity(const QString& iniPath);  // [劳动强度] Name, "轻体力"
QString ReadPregnantFlag(const QString& iniPath);     // [孕妇Box] Name, "False"
QString ReadPregnancyStage(const QString& iniPath);   // [孕妇] YQ, "无"
QString ReadLactatingFlag(const QString& iniPath);    // [乳母] Name, "False"
QString ReadEnergyUnitName(const QString& iniPath);   // [能量单位] Name, ""
int ReadEnergyUnitNo(const QString& iniPath);         // [能量单位] Int, 0
QString ReadWeightUnitName(const QString& iniPath);   // [重量单位] Name, ""
int ReadWeightUnitNo(const QString& iniPath);         // [重量单位] Int, -1
// [重量属性] Name; when empty the older [输入方式] Name; when both are empty "净重".
QString ReadWeightKind(const QString& iniPath);

// What the main window shows of a workspace's settings.
struct DayStatusTexts {
    QString statusPanel0;       // " 重量属性: " + weight kind
    QString statusPanel1;       // diners or summary persons
    QString ynb3, ynb9, ynb15;  // FPanel_YNB3/9/15: meal energy targets + " ％"
    QString grid1Col1Title;     // DBGrid1 column 1: "用量(...)"
    QString grid1Col2Title;     // DBGrid1 column 2: "能量(...)"
    QString labelY1;            // Label_Y1: "能 量 (...)"
    QString panel2YB1;          // Panel_2YB1: "能 量(...)"
    bool saved = true;          // false when a write into the settings file failed
};

// The status texts of the current workspace's settings file; stores the
// reference-intake mode of Options.ini into the file when it has none.
DayStatusTexts ShowDayStatus();

// Fills Working/<P><n>.ini from the defaults of Options.ini.
DayStatusTexts CopyDefaultsToDay(int n);

// Status panels 0 and 1 at the start, before the settings check has run:
// what the check shows without asking (the first day's own settings, else
// the defaults when the settings dialog is off); nothing when the dialog
// will ask. Reads only: the window shows it on its first frame.
std::optional<DayStatusTexts> StartStatusTexts();

// Writes the snacks the window shows ([SotraOption] JC1..JC3) into
// Working/Sotra<n>.ini when n is the shown day and the file exists; true
// when there was nothing to write. Once the day holds foods its snacks are
// read from that file, so it keeps what the day showed.
bool KeepShownSnacks(int n);

// --- Recent files ----------------------------------------------------------------

// Registry key of the recent-file list of the current mode.
QString RecentFilesKey();
// Puts path at the head of the list of the current mode (at most 21 entries,
// no duplicates, entries whose file is gone dropped). False when the list
// could not be written.
bool AddRecentFile(const QString& path);
// The non-empty paths of the list in listing order (for the "重新打开" menu).
QStringList ReadRecentFiles();
