#pragma once
// Diet data files (.Dtx, .Ybq in nutrition-label mode): one day or the whole
// week of workspaces packed into one archive by DataModule1()->BackupFile1,
// with the file list first. The File menu commands of the main window (new,
// open, open with appending, save, save as, the other save kinds, recent
// files, path reset), packing, opening, and the data-file name each
// workspace remembers (shownDay().dataFileNames, shownDay().currentDataFile).
//
// Saving only reads the workspace: a day goes through staging copies in
// Temp_/, and the archive is packed into a temporary file beside the target
// and renamed over it only when complete (through a link to the file it
// names, with the replaced file's permissions; a read-only file is refused).
// A failed save keeps the change flags. Opening unpacks into a fresh private
// folder below Temp_/ within size and row bounds, checks every entry and
// table there and that the file holds the days it names, and only then
// replaces each workspace table's rows in one transaction.
//
// The window is reached through dataFileView() and workspaceView().
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "core/OldLayouts.h"

class TBackupFile;

// What the diet data file commands ask of the main window beyond the
// workspace view.
class DataFileView {
public:
    virtual ~DataFileView() = default;
    // Save menu items on or off (EnableSaveMenus); check marks of the save menu.
    virtual void EnableSaveMenus(bool on) = 0;
    virtual void CheckSaveMenu() = 0;
    // Items of the "重新打开" submenu, captions "0& <path>", "1& <path>" ...
    virtual void SetRecentFilesMenu(const QStringList& captions) = 0;
    // Column 1 of DBGrid1 editable; no active control.
    virtual void MakeFoodNameColumnEditable() = 0;
    virtual void ClearActiveControl() = 0;
    // Result tab set and result page to 0; SetResultAreaSize ("in"/"out" by ToolbarButton).
    virtual void ResetResultPages() = 0;
    virtual void SetResultAreaSize() = 0;
    virtual void ShowIntakeVsReference() = 0;
    // The whole day with the shown result page recomputed for `divisor` days (SelectAllDay).
    virtual void SelectAllDay(int divisor) = 0;
    // Whether the summary's close button is shown.
    virtual bool SummaryCloseButtonShown() = 0;
    // No person settings in the new day: the first-run settings check.
    virtual void CheckFirstRunSettings() = 0;
};

DataFileView& dataFileView();
void setDataFileView(DataFileView* v);

// Kinds of a save.
inline const QString kWeekKind = QStringLiteral("一周");
inline const QString kDayKind = QStringLiteral("当日");

// ".Dtx" / ".Ybq" by mode; the file dialogs' filter ("数据文件(*.Dtx)").
QString DataFileExtension();
QString DataFileFilter();
// Folder the file dialogs start in: [SotraOption] Fielpath when it exists, else UserFile/.
QString DataFileFolder();

// What a file list (the "FILE:LIST" lines) holds: 0 nothing known, 1 one day, 2 several days.
int DataFileKind(const QStringList& fileList);
// Whether a file-name part may be an entry of a diet data file.
bool IsDataFileEntryName(const QString& fileName);

// --- File menu -------------------------------------------------------------------

// New: asks to save changes, empties Working/ and shows an empty day 0.
// False when it stopped (a save not done, the day not opened).
bool N_NewClick();
// Open (item "N_Open2") and open with appending ("N_Open3").
void N_OpenClick(const QString& item);
// Opens a file from the menu (or the command line, a recent entry, a save);
// add puts it at the head of the recent list. True when it was loaded.
bool OpenDataFileFromMenu(const QString& path, const QString& item, bool add);
// Unpacks, checks and loads a diet data file; saveMode becomes 0 for one day,
// 1 for several days. True when it was loaded.
bool OpenDataFile(const QString& path, const QString& item, int& saveMode);
// A diet data file received from outside, unpacked by `archive` into a fresh
// private folder below Temp_/ (removed with this object) and checked there:
// only diet data entries, each once, within size bounds, every table through
// the defensive import with its layout checked, and the days the file names
// complete. Nothing of the working data is touched.
struct ReceivedDataFile {
    enum Status { Ok, NotUnpacked, TooLarge, Damaged, DiskError };
    Status status = NotUnpacked;
    int kind = 0;            // DataFileKind of its file list
    QStringList fileList;    // the archive's "FILE:LIST" lines
    QString source;          // the checked copies (absolute, trailing '/')
    int archiveError = 0;    // the archive's error code when it could not be read
    CheckedAnswers answers;  // what MoveDayFromChecked asks, of each checked day table
    std::unique_ptr<QTemporaryDir> folder;
};
ReceivedDataFile UnpackReceivedDataFile(TBackupFile& archive, const QString& path);

// Whether workspace n has a named food in Working/, whatever the shown
// filters: a day without one is never offered for saving. A table that
// cannot be read counts as holding foods.
bool DayHoldsFoods(int n);

// The checked copies of a one-day file (source) loaded into workspace n, its
// settings file included. OldVersion: a single-table file of the oldest
// layout, nothing loaded (the caller says so); Failed: said already.
// `answers`: the unpacking's (ReceivedDataFile::answers) for that source.
// The day's files move in as one step (WorkspaceMove) with the change marks
// `marks` (as WorkspaceMove::commit), so a failure or a kill leaves the day
// as it was or as the file has it; DbError when the move failed.
enum class CheckedDayLoad { Loaded, OldVersion, Failed };
CheckedDayLoad LoadCheckedDay(int n, const QString& item, const QString& source,
                              const CheckedAnswers* answers = nullptr, const QList<QPair<int, QString>>& marks = {});

// The command-line file: opens it and remembers its folder; true.
bool OpenDataFileAt(const QString& path);

// Recent files: the "重新打开" captions, and the click on one.
QStringList LoadRecentFilesMenu();
void PopupMenu_FilePopup();
void N_ReOpenClick(const QString& caption);

// Save ("保存"), save as ("另存为..."), the other kind or the current meal
// (items N_LSave1 / N_LSave2 and their grid copies).
void N_Save1Click();
void N0_LSaveClick();
void N_LSave2Click(const QString& item);
void SaveAsDialog(int n, const QString& kind);

// Packs Temp_/<name> (one day or meal) or Working/<name>0..7 (kind "一周")
// into file. A day's settings take [SotraOption] Page := `page` (the
// workspace saved; the shown tab when negative), 7 marking a summary.
// False with the message shown when it failed.
bool PackDataFile(const QString& folder, const QString& name, const QString& kind, const QString& file,
                  int page = -1);
// Saves workspace n (kind "当日") or one meal of it into file; true when written.
bool SaveDay(const QString& file, const QString& kind, bool noReload, int n);
// Saves workspace n under name (asking for one when needed); done false when
// the dialog was cancelled or the save failed.
void SaveDayToFile(const QString& name, int n, bool& done, bool noReload);
void SaveDayByTab(int n, bool& done, bool noReload);
void SaveWeek(bool& done);

// Remembers path (without extension) for the workspaces the list text names,
// or without a list for every workspace whose settings file exists.
bool RememberFileNames(const QString& path, const QString& listText);
// Adds and selects the summary tab for a file opened into it.
void ShowSummaryTab(const QString& path);

// "还原文件初始路径": resets the remembered folder and restarts.
void N_ResetClick();
