#pragma once
// Run-time values the windows and the shared routines consult, kept by
// concern: the program's configuration, the day and meal on screen,
// messages one window leaves for another, and the name lists for
// completion. Busy marks live in core/BusyMarks.h. One instance per
// process; the main window updates it, tests reset it whole.
#include <QString>
#include <QStringList>
#include <array>

// Entry mode: image index of the entry-mode tool button.
enum EntryMode : int { DishMode = 8, ListMode = 9 };

// Where the program runs from and how it was set up for this run.
struct ProgramConfig {
    QString programFolder;  // absolute, '/' separators, with a trailing '/'
    int referenceMode = 2;  // [参考摄入量方式] Int: 1..4; 4 = nutrition-label mode
    int saveMode = 0;       // 0 = save one day, 1 = save the week
    bool dishEntryNormal = true;  // [ButtonMov] Default1: 通常录入 (true) / 搜索录入
    QString versionText;    // "2.7.7.16"
    QString versionNumber;  // "02070716"
    QString titleText;      // base window caption
    QString resetMarker;    // [Option] Reset as read at start ("88" = restart hand-over)

    bool labelMode() const { return referenceMode == 4; }
    // Workspace file prefix: "Yybq" in label mode, else "Sotra".
    QString workspacePrefix() const { return labelMode() ? QStringLiteral("Yybq") : QStringLiteral("Sotra"); }
    // programFolder + relative path ('/' separated).
    QString path(const QString& relative) const { return programFolder + relative; }
};

// The workspace, meal and entry mode on screen and what the shown day holds.
struct ShownDay {
    int currentTab = 0;     // shown workspace: 0..6 Sunday..Saturday, 7 summary
    QString currentDataFile;
    std::array<QString, 8> dataFileNames;  // remembered per workspace 0..7
    int entryMode = DishMode;
    int rememberedEntryMode = DishMode;
    QString currentMeal = QStringLiteral("早餐");
    int currentDishCategory = 16;      // 0..15, 16 = all dishes
    int currentDishRecNo = 0;          // remembered plan dish row
    int currentFoodRecNo = 0;          // remembered plan food row
    std::array<bool, 3> snackButtonsShown{};  // FlatButton_JC1..JC3 visible (早加餐, 午加餐, 晚加餐)
    QStringList categoryNames;         // food categories of the shown workspace
    std::array<double, 38> intakePercents{};  // percent of reference per index 1..37 of the last page-1 fill
    int leftPage = 0;                  // PageControl1: 0 选项 (meal buttons), 1 分类 (category view)
    QString summaryCaption;            // caption text of the summary workspace

    bool onSummary() const { return currentTab == 7; }
};

// The dish library's change state, kept by its window and the data module's dish rename.
struct WindowMessages {
    int dishNameState = 0;             // dish library change state: 0 changed, 2 unchanged, 3 new
};

// Name lists for completion: food table in record order; dish library.
struct NameLists {
    QStringList FoodNameList;
    QStringList DishNameList;
};

struct RunState {
    ProgramConfig config;
    ShownDay shown;
    WindowMessages messages;
    NameLists names;
};

RunState& runState();
// Sets the program folder here and in the table layer.
void setProgramFolder(const QString& folder);
inline ProgramConfig& programConfig() { return runState().config; }
inline ShownDay& shownDay() { return runState().shown; }
inline WindowMessages& windowMessages() { return runState().messages; }
inline NameLists& nameLists() { return runState().names; }
