#pragma once
// Dish library files (.Cys): the library's three tables and its category
// files in our archive container. The file commands of the dish library
// window are plain routines here; the window asks through prompter() and
// shows progress through a ProgressSink.
//
// Opening unpacks into a fresh private folder below Temp_/, accepts only the
// entry names a library file holds (each once), imports every table through
// the defensive import within size and row bounds, checks its layout,
// converts older layouts (28 nutrient columns, the older text table, the
// plain category list CyLBID.lbs) and builds the new working copy aside; the
// files in Working/ are swapped only when all of that succeeded.
//
// Saving stages the library into a private folder (only dishes with a name,
// a link key and at least one ingredient, and their text rows), packs it into a temporary file
// beside the target, swaps CYLib/ and SdbFile/UserCYName.Dat, renames the
// packed file over the target, refreshes Working/ and writes [CYBase]
// CyDBName. Any failure before the rename leaves CYLib/, the previous file,
// UserCYName.Dat and CyDBName as they were.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "platform/DbTypes.h"

class ProgressSink;

inline const QString kDishLibraryTitle = QStringLiteral("Sotra 菜肴库文件");
inline const QString kOpenLibraryMode = QStringLiteral("打开");
inline const QString kAppendLibraryMode = QStringLiteral("追加打开");
// A received library never unpacks to more than this, nor holds more rows per table.
inline constexpr qint64 kMaxDishLibraryBytes = 64 * 1024 * 1024;
inline constexpr qint64 kMaxDishLibraryRows = 200000;

// DishLibraryChangeState values (the window keeps the state).
enum DishLibraryChange { kLibraryChanged = 0, kLibraryUnchanged = 2, kLibraryNewUnchanged = 3 };

// --- File names ----------------------------------------------------------------------

// "数据文件(*.Cys)" for the file dialogs.
QString DishLibraryFilter();
// The library file at the window's start: [CYBase] CyDBName when that file
// exists, else UserFile/用户菜肴库.Cys.
QString InitialDishLibraryFile();
// Where the open dialog starts: the folder of CyDBName when it exists, else UserFile/.
QString DishLibraryFolder();
// UserFile/新建菜肴库.Cys below the program folder.
QString NewDishLibraryFile();

// --- Layouts and conversion -------------------------------------------------------------

enum class DishTableVersion {
    Current,   // y38
    Old28,     // y28 without y38: converted
    TooOld,    // no y28: refused with the version message
    Invalid,   // not a table of that kind
};
// Version of a dish or ingredient table (ingredient: isIngredient).
DishTableVersion ClassifyDishTable(const DbFieldList& layout, bool isIngredient);
// Text table: true when it needs the conversion (no Field_辅料); valid set
// false when it is no text table at all (no text 关联).
bool TextTableNeedsConversion(const DbFieldList& layout, bool& valid);

// The conversion of the 28-column layout as (new column, old column); the
// new columns Y11, Y17 and Y25 are set to 0 and have no old column.
const QList<QPair<QString, QString>>& OldDishColumnMap();

// --- Open ---------------------------------------------------------------------------------

// Whether "打开" must first ask about unsaved edits (as closing does).
bool OpenNeedsSaveQuestion(int changeState, const QString& mode);

struct OpenDishLibraryResult {
    bool opened = false;   // the working copy (or the AppendLibrary) was replaced
    QString file;          // the file opened ("打开": the new library file name)
};
// The open dialog (title mode + "菜肴库文件"), then OpenDishLibraryFile.
// Cancel: nothing happens.
OpenDishLibraryResult OpenDishLibrary(const QString& mode, ProgressSink* progress);
// Reads `file` into Working/ ("打开": CYBaseM/S/T.Dat and CyButton.lbs;
// "追加打开": TempCYBaseM/S/T.Dat and TempCyButton.lbs). The three library
// tables of the data module are closed meanwhile and reopened afterwards on
// the working copy ("打开", OpenCyWorkTables) or on the AppendLibrary
// ("追加打开", OpenAppendLibraryTables), also after a failure. A refused or
// too old file shows its message and changes nothing in Working/. An
// archive without a text table keeps the text table the target had.
OpenDishLibraryResult OpenDishLibraryFile(const QString& file, const QString& mode, ProgressSink* progress);
// Opens the three library tables on the AppendLibrary in Working/
// (TempCYBase*); false with "辅库文件 TempCYBaseS 丢失" / "主库文件 TempCYBaseM 丢失".
bool OpenAppendLibraryTables();

// --- Category upkeep at the window's start ----------------------------------------------

// Opens DBTable_CyBaseS, DBTable_CyBaseM and (creating it when missing)
// DBTable_CyBaseT on folder (e.g. "CYLib/") and brings an older library's
// categories up to date: a folder without CyButton.lbs gets one from the
// plain list CyLBID.lbs (line k = category k), or the ten default captions;
// a CyButton.lbs that exists is never rewritten. Dishes of the oldest
// libraries, whose 类别 holds a caption instead of a number, get that
// caption's number, and their ingredient and text rows follow the new link
// key. True when a dish was renumbered (the window marks the library changed).
bool OpenLibraryTablesAt(const QString& folder, ProgressSink* progress);

// --- Save ----------------------------------------------------------------------------------

// Packs the given table and category files into a dish library file, as a
// save does (the build makes the sample library with it).
bool PackDishLibrary(const QStringList& files, const QString& archiveFile);

// Named dishes of the working library without an ingredient row, which a
// save does not keep: "name（category caption）", in file order. Pending
// edits of the three library tables are posted first.
QStringList DishesWithoutIngredients();
// Before a save: when DishesWithoutIngredients lists any, says which (the
// first ten and the count) and asks "继续" / "取消". False when the cook goes
// back to them; true when there are none or the save may go on.
bool ConfirmDishesWithoutIngredients();

// Saves the working library into `file`. currentViewOnly: the file gets the
// dishes of DBTable_CyBaseM's current view (its filter) as an export
// (CyDBName stays the library's file); CYLib/, Working/ and UserCYName.Dat
// keep every dish either way. Pending edits of the three
// library tables are posted first. True when everything was written; false
// with the message shown, and then nothing changed.
bool SaveDishLibrary(const QString& file, bool currentViewOnly, ProgressSink* progress);
// The save dialog ("保存菜肴文件", UserFile/), then SaveDishLibrary. Returns
// the file saved; empty when cancelled (pending edits cancelled) or failed.
QString SaveDishLibraryAs(bool currentViewOnly, ProgressSink* progress);

// --- New library ----------------------------------------------------------------------------

// After the window's ClearDishLibrary returned true: writes the ten default
// captions into Working/CyButton.lbs and returns the new library's file
// name (NewDishLibraryFile). The window then marks the library new (state 3),
// reloads its buttons and appends a first dish row.
QString StartNewDishLibrary();

// --- AppendLibrary merge ----------------------------------------------------------------------

struct MergeAppendResult {
    int appended = 0;
    bool cancelled = false;  // "取消" ended the walk
};
// Copies the dishes of AppendLibrary category appendCategory (16: all) into
// the working library's category named targetCaption (Working/CyButton.lbs),
// with their ingredient and text rows, asking about each name that category
// already holds ("不追加", "自动追加", "取消"). Shows "追加完毕\r(n个菜肴已追加)"
// when any was appended. All three tables are written in one transaction each.
MergeAppendResult MergeAppendCategory(int appendCategory, const QString& targetCaption, ProgressSink* progress);
