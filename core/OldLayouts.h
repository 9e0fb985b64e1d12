#pragma once
// Loading the unpacked tables of a diet data file into a workspace of
// Working/: one day, or one day of a week file. Also the older layouts:
// food tables with 28 nutrient columns in the old order (converted), the
// meal "加餐" of older files (now "午加餐"), and the single-table days of
// the oldest files (recognised and refused).
//
// `source` is the folder that holds the unpacked copies (absolute, trailing
// '/'): the diet data file routines unpack into a private folder below
// Temp_/ and check every table there before anything is loaded. The prefix
// is programConfig().workspacePrefix().
#include <QHash>
#include <QString>

#include "platform/DbTable.h"

// Kinds of ConvertOldFormatDay and DeleteOldFormatTemp.
inline const QString kOneDayKind = QStringLiteral("单日");
inline const QString kSeveralDaysKind = QStringLiteral("多日");
// LoadDayFromTemp kind of a day of a week file; a one-day open passes its menu item name.
inline const QString kWeekFileDay = QStringLiteral("一周文件组");
// Menu item of the open with appending.
inline const QString kAppendItem = QStringLiteral("N_Open3");

// The meal name of today for a stored one: "加餐" is the lunch snack.
QString CurrentMealName(const QString& stored);

// Old nutrient column (1..28) -> current column (1..38) of the food table.
int OldNutrientTarget(int oldColumn);

// True when [SotraOption] Works of Options.ini (default 11) is 9 or less:
// such a setting comes from the older layout, whose one-day files open into
// the summary workspace.
bool OptionsWorksIsOlderLayout();

// Opens workspace n (creating it), points the staging tables at its files
// and checks the source for the single-table layout of the oldest files.
// True for such a file (nothing is loaded then) or after a fatal error
// (code set, -1 when the error has no number; message shown; the main
// window asked to close the normal way).
// `target` (here and below): the folder below the program folder that takes
// the day's tables in place of Working/ (a stage, WorkspaceMove).
bool ConvertOldFormatDay(int n, const QString& kind, int& code, const QString& item, const QString& source,
                         const QString& target = QStringLiteral("Working/"));
// DBSave_CY / DBSave_MCY at Working/<prefix><n>_s.Dat / _M.Dat, open with
// their rows; item "N_Open3" marks the day changed. LoadDayFromTemp replaces
// the rows (or, appending, adds to them). False when one failed.
bool OpenConversionTargets(const QString& programFolder, const QString& item, int n,
                           const QString& target = QStringLiteral("Working/"));
// Copies the source tables of day n into the staging tables (or, when the
// workspace files are missing, copies the files). True when rows were copied.
bool LoadDayFromTemp(int n, const QString& kind, const QString& source,
                     const QString& target = QStringLiteral("Working/"));
// What MoveDayFromChecked asks of a checked dish table (<base>_M.Dat) and
// food table (<base>_S.Dat): today's layout, and the rows that the row copy
// of LoadDayFromTemp would change.
DbFileQuestion CheckedDishQuestion();
DbFileQuestion CheckedFoodQuestion();
// Those questions answered by the unpacking as it wrote the checked copies,
// by file name in the checked folder.
using CheckedAnswers = QHash<QString, DbFileRows>;
// The checked copies of <base>_M.Dat and <base>_S.Dat in source moved over
// workspace n's tables, with what the row copy of LoadDayFromTemp would
// change done in place. False, with nothing changed, when a copy is missing
// or has another layout than the workspace's, or a workspace table is open;
// DbError when a move failed. A copy without an answer in `answers` is asked.
// Into a stage, the files take the names of their namesakes in Working/.
bool MoveDayFromChecked(int n, const QString& base, const QString& source, const CheckedAnswers* answers = nullptr,
                        const QString& target = QStringLiteral("Working/"));
// Food rows of the source into DBSave_CY; converts the 28-column layout.
// True when the source has the current layout (the caller copies then).
// failed is set when a table could not be opened.
bool ConvertOldFoodColumns(int n, const QString& kind, const QString& source, bool& failed,
                           const QString& target = QStringLiteral("Working/"));
// Every row of DBTable_MCY0 appended to DBSave_MCY (fields 0..3, meal
// renamed); with replaceRows the old rows go in the same transaction.
void CopyDishRowsToSave(bool replaceRows = false);
// Deletes the single-table copies (<prefix>.Dat, or <prefix>0..7.Dat) in folder.
void DeleteOldFormatTemp(const QString& folder, const QString& kind);
// Deletes the packing and unpacking copies of Temp_/.
void ClearTempFiles();
