#pragma once
// Start-up and close of the main program, without widgets: the option reads
// at start, the working-folder clean-up, the update-check setting, and the
// close sequence with its save prompts. The main window implements
// ShutdownView; tests record it.
#include <QString>
#include <QStringList>

// The fixed text the updater passes as the first argument when it restarts
// the program; never taken for a file name.
inline const QString kRestartMarker = QStringLiteral("5F3A9C0E7B21D4468A");

// What the close sequence asks of the main window.
class ShutdownView {
public:
    virtual ~ShutdownView() = default;
    // Posts pending grid edits of the shown workspace.
    virtual void PostWorkspaceEdits() = 0;
    // Saves day n / the week to its file; false when the file dialog was
    // cancelled or the save failed.
    virtual bool SaveDayByTab(int n) = 0;
    virtual bool SaveWeek() = 0;
    virtual void SaveWindowPosition() = 0;
    // Closes the dish-name entry window and the windows Form_YYswIn and Form_YYQSwlr.
    virtual void CloseEntryWindowsForExit() = 0;
    // Starts the program of the program folder anew (restart hand-over).
    virtual void RestartProgram() = 0;
};

// --- Start-up ------------------------------------------------------------------

// Clears Temp_/ (with the unpack folders a killed run left in it),
// UpDate/Skins/ and UpDate/UpTemp/ of an earlier run; closes Working/ to
// other users.
void RemoveLeftoverFolders();
// Reads Options.ini into runState(): save mode ([Option] SaveDefault),
// reset marker ([Option] Reset), version texts, reference-intake method
// ([参考摄入量方式] Int, default 2), title text; run flags as at start.
void ReadStartupOptions();
// Opens SdbFile/RyRNI.dat as DBTable_Ry when it exists; true when open.
bool OpenPersonTable();
// Whether the open person table has a field of that name.
bool RyTableHasField(const QString& name);
// The message of a base-data upgrade at start (reset marker set to "88" in
// memory when it was not).
QString BaseDataUpgradeMessage();
// The data file named by the command-line arguments (without the program
// name): the first one, unless it is the restart marker.
QString StartupDataFile(const QStringList& arguments);
// Start-up step after the window is placed: [Option] Reset written back
// empty when the marker in memory is "88" (the marker itself stays).
void ClearStoredResetMarker();
// [Option] UpData: true when it is 1 (the update timer runs); otherwise it
// is written as false. panel3 gets the status text.
bool ApplyUpdateCheckSetting(QString& panel3);

// --- Close ---------------------------------------------------------------------

// The whole close sequence of the main window: true when the window may
// close. A restart hand-over ([Option] Reset = "88") cleans up and starts
// the program again without prompts.
bool FormClose(ShutdownView& view);
// The day prompts ("保存", "全部保存", "不保存", "取消"); returns go-on.
bool AskSaveChangedDays(ShutdownView& view);
// The week prompt; returns go-on (true when the week is unchanged).
bool AskSaveWeek(ShutdownView& view);
// Dialog 0..7 and 10 := "1", SaveAlter := "0".
void ResetChangeFlags();
// Closes the shared and workspace tables, clears Working/, Temp_/ and
// UpDate/ and empties the name lists.
void CloseAllAndCleanUp(ShutdownView& view);
