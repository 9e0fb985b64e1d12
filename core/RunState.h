#pragma once
// Run-time values the main window holds and the shared routines consult:
// the widget-free half of the main window. One instance per process; the
// main window updates it, tests set it up. Busy marks that the original
// windows kept in control tags are plain members here.
#include <QString>
#include <QStringList>
#include <array>

// Entry mode: image index of the entry-mode tool button.
enum EntryMode : int { DishMode = 8, ListMode = 9 };

struct RunState {
    QString programFolder;  // absolute, '/' separators, with a trailing '/'
    int referenceMode = 2;  // [参考摄入量方式] Int: 1..4; 4 = nutrition-label mode
    int saveMode = 0;       // 0 = save one day, 1 = save the week
    int currentTab = 0;     // shown workspace: 0..6 Sunday..Saturday, 7 summary

    // Program identity.
    QString versionText;    // "2.7.7.16"
    QString versionNumber;  // "02070716"
    QString titleText;      // base window caption
    QString resetMarker;    // [Option] Reset as read at start ("88" = restart hand-over)

    // Data files (diet data files of the workspaces).
    QString currentDataFile;
    std::array<QString, 8> dataFileNames;  // remembered per workspace 0..7

    // Entry state.
    int entryMode = DishMode;          // current mode
    int rememberedEntryMode = DishMode;
    QString currentMeal = QStringLiteral("早餐");
    int currentDishCategory = 16;      // 0..15, 16 = all dishes
    int currentDishRecNo = 0;          // remembered plan dish row
    int currentFoodRecNo = 0;          // remembered plan food row
    bool dishEntryNormal = true;       // [ButtonMov] Default1: 通常录入 (true) / 搜索录入
    int pickTarget = 0;                // where a picked food goes (0 meal, 1 quick list, 2 library dish, 3 dish sheet)
    int pickListTarget = 0;            // FPanel_BTJ7 tag: where a food chosen in the pick list goes (0 menu, 1 library dish)
    int pickListKind = 0;              // Panel16 tag: what the pick list holds (1 foods)
    std::array<bool, 3> snackButtonsShown{};  // FlatButton_JC1..JC3 visible (早加餐, 午加餐, 晚加餐)
    int entryRequestTag = 0;           // 1 replace ingredient, 4 fold the entry panel, 10 ingredient entered
    int categoryCount = 0;             // food categories of the shown workspace
    QStringList categoryNames;
    std::array<double, 38> intakePercents{};  // percent of reference per index 1..37 of the last page-1 fill

    // Busy marks other than the scoped ones of core/BusyMarks.h.
    bool dishRenameOff = false;        // plan dish rename handler does nothing; an entry window is open
    bool ignoreNextEnter = false;      // after a recomputation
    bool mealBoxTouched = false;       // Panel_Box tag: an amount was entered in the meal box
    int leftPage = 0;                  // PageControl1: 0 选项 (meal buttons), 1 分类 (category view)
    QString dishLinkKey;               // Panel_GL caption: link key of the dish being entered
    QString summaryCaption;            // caption text of the summary workspace
    // Dish library rename state (FPanel_NT1, FPanel_NT2, FPanel_T0P1, Panel4, Panel13 tags).
    int dishNameGuard = 0;             // FPanel_NT1: library dish rename handler off
    int dishLibEditTag = 0;            // FPanel_NT2: 1 = library change handlers off
    int dishLibRenameBusy = 0;         // FPanel_T0P1: rename being handled
    int dishRenameRefused = 0;         // Panel4: 1 = the last rename was refused
    int dishNameState = 0;             // Panel13: 2 = duplicate name found, 0 = accepted

    // Name lists for completion: food table in record order; dish library.
    QStringList FoodNameList;
    QStringList DishNameList;

    bool labelMode() const { return referenceMode == 4; }
    // Workspace file prefix: "Yybq" in label mode, else "Sotra".
    QString workspacePrefix() const { return labelMode() ? QStringLiteral("Yybq") : QStringLiteral("Sotra"); }
    // programFolder + relative path ('/' separated).
    QString path(const QString& relative) const { return programFolder + relative; }
    bool onSummary() const { return currentTab == 7; }
};

RunState& runState();
