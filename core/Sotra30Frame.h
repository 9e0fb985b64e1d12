#pragma once
// The widget-free half of the main window frame: entry-mode texts, the save
// menu captions, the window position in Options.ini, the signature panel's
// texts and the registration of the file types and registry values. The
// window asks these and shows the answers.
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

// --- Entry mode ----------------------------------------------------------------

// What the frame shows for an entry mode (DishMode / ListMode).
struct EntryModeTexts {
    QString modeButtonCaption;  // ToolbarButton_Mode: "<\n<\n<" or ">\n>\n>"
    QString lrswCaption;        // Btn_LRsw
    QString slswCaption;        // Btn_SLsw
    QString moveHint;           // SpeedButton_Move
    QString moveGlyph;          // SdbFile/Image/Move1.BMP or Move2.BMP when present, else empty
    QString grid1Col0Title;     // DBGrid1 column 0
    bool dishPanelVisible;      // Panel_GL
    bool excel2Enabled;         // Excel2 "从 Excel 中返回数据"
};
EntryModeTexts EntryModeTextsFor(int mode);
// Hint of ToolbarButton_Mode while the mouse moves over it.
QString ModeButtonHint(int mode);
// Hint of Btn_LRsw after a switch into `mode`.
QString EntryButtonHint(int mode);
// The mode after a toggle; [MDbBox] MDBase written at once (1 dish, 0 list)
// and runState() entry mode and remembered mode updated.
int ToggleEntryModeState();
// [MDbBox] MDBase as an entry mode.
int StoredEntryMode();

// --- Status bar ------------------------------------------------------------------

// Texts of status panels 0, 1, 2 and 4 with no workspace settings shown.
QString EmptyStatusText(int panel);

// --- Save menus ------------------------------------------------------------------

struct SaveMenuInput {
    int saveDefault = 0;      // [Option] SaveDefault
    int currentSaveMode = 0;  // programConfig().saveMode
    bool onSummary = false;
    bool labelMode = false;
    bool shownTableEmpty = false;  // day tab: the table the mode shows has no rows
    bool summaryHasFoods = false;  // summary tab: food rows present
};
struct SaveMenuState {
    bool enable = false;           // EnableSaveMenus(enable)
    bool setMealCaptions = false;  // then SetMealSaveCaptions
    // Captions; empty: leave as it is.
    QString nSave1, n1Save, n2Save, n0LSave, nLSave1;
    // N1_LSave1 and N2_LSave1 of the grid pop-ups; empty: they copy N_LSave1.
    QString gridLSave1;
    bool otherItemsVisible = true;  // N_LSave2, N_LSave, Excel1, Excel2
};
SaveMenuState ComputeSaveMenuState(const SaveMenuInput& in);

struct MealSaveCaptions {
    bool visible = true;  // N_LSave2, N1_LSave2, N2_LSave2
    bool enabled = true;
    QString caption;  // all three (empty: leave)
};
// pressedMeal: the meal of the pressed meal button ("全日" for FlatButton_0).
MealSaveCaptions ComputeMealSaveCaptions(bool labelMode, const QString& pressedMeal);

// Caption of N_LSave1 (and N1_/N2_LSave1) at start: the other kind of save.
QString OtherSaveCaption(int saveMode);

// --- Window position ---------------------------------------------------------------

struct WindowPosition {
    int top = 1, left = 1, width = 973, height = 730, splitter = 236;
};
// [Option] Window = 1 (default 0).
bool WindowPositionSaved();
// [Windows] Top, Left, Width, Height, Splitter with the defaults above.
WindowPosition ReadWindowPosition();
// The stored position made to fit `available` (the screen's free area): the
// size at most the area's (never below `minimum`), the window inside it,
// the splitter within the window's height. Options.ini is text anyone can edit.
WindowPosition FitWindowPosition(const WindowPosition& stored, const QRect& available, const QSize& minimum);
// The first position when none is stored: `size` (CheckScreenSize's) centred
// on the free area less the window's `frame`, and made to fit it.
WindowPosition FirstWindowPosition(const QSize& size, const QRect& available, const QMargins& frame,
                                   const QSize& minimum);
// Writes them and [MDbBox] MDBase (0 in list mode, 1 otherwise).
bool WriteWindowPosition(const WindowPosition& pos, int entryMode);

// --- Signature and title --------------------------------------------------------------

// The user's report signature from [WordDot] Footer.
QString ReadSignature();
// Timer_Logo: the base text when the panel shows something else, otherwise
// the signature read again.
QString NextLogoText(const QString& shown, const QString& baseText);
// Base window caption: product name and version text.
QString MakeTitleText(const QString& versionText);

// --- Shell registration -------------------------------------------------------------

// File type ".Dtx" (".Ybq" in label mode) of the program, and the values
// Software\MELVO\Shell\Edition "Version Serial", "Version ID" and
// Software\MELVO\Shell\PathName "Path" in the registry store. False when one
// of them could not be written.
bool RegisterShell();
