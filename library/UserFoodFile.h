#pragma once
// User food files (.Cfk): the user's own foods (code "20111") in our archive
// container around one table file, TempFoodb.dat (older files hold
// userfdb.dat). This unit reads a received file into a private folder and
// checks it before anything else changes, merges its foods into a food
// table ("打开" warns about duplicates and keeps them, "追加" asks and skips
// them), writes a file aside and replaces the old one only when complete,
// and rebuilds the working food table from the built-in data and the
// user's file.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/DbTypes.h"

class DbTable;
class QTemporaryDir;

inline const QString kUserFoodCode = QStringLiteral("20111");
inline const QString kUserFoodTableFile = QStringLiteral("TempFoodb.dat");
inline const QString kOldUserFoodTableFile = QStringLiteral("userfdb.dat");
// A received user food file never unpacks to more than this.
inline constexpr qint64 kMaxUserFoodFileBytes = 32 * 1024 * 1024;
// Nor holds more rows than this (as a day file): narrow rows pass the byte bound.
inline constexpr qint64 kMaxUserFoodRows = 100000;

// --- What a food can hold ---------------------------------------------------------

// The largest value per 100 g edible part of nutrient n (1..38, the order of
// the Y fields): what 100 g can hold in the nutrient's unit (g 100, mg 1e5,
// μg 1e8); energy 1000 kcal (fat, the richest, gives 9 per gram).
double MaxFoodValue(int nutrient);
// A finite value from 0 to MaxFoodValue (the marker values included).
bool FoodValueFits(int nutrient, double value);
// The edible part (SBS): a number in it lies from 0 to 100.
bool EdiblePartFits(const QString& sbs);
// A name without control or format characters (line breaks, NUL, bidi
// controls) and without line or paragraph separators: each name is one
// line of the quick lists and one cell of the grids.
bool FoodNameFits(const QString& name);
// The message when a typed value does not fit.
QString FoodValueRefusedText(int nutrient);
// The message when a typed name does not fit.
QString FoodNameRefusedText();

// UserFile/用户食物成分库.Cfk below the program folder.
QString DefaultUserFoodFile();
// [SWCFPath] path of Options.ini (empty: no user food file).
QString RememberedUserFoodFile();
bool RememberUserFoodFile(const QString& path);

// --- Layouts ------------------------------------------------------------------------

enum class FoodFileLayout {
    Current,       // no field y01: values by position 3..40
    OldWithTaste,  // y01 and 性味: 26..33 by position, the map, the later nutrients by name
    Old,           // y01, no 性味, no Y56: 25..32 by position, the map
    Incompatible,  // y01, no 性味, but Y56: rows keep no values
    Invalid,       // not a food table we can read at all
};
// Classifies a table's layout; the fields each kind reads must exist with
// a text or number type as the kind needs.
FoodFileLayout ClassifyFoodLayout(const DbFieldList& layout);

// MapOldFoodColumns as (target field, source field), in table order.
const QList<QPair<QString, QString>>& OldFoodColumnMap();
// Moves the older layout's named values of src's current row into dst's row
// being edited (a null reads as 0).
void MapOldFoodColumns(DbTable& src, DbTable& dst);

// --- Reading a received file ----------------------------------------------------------

// A received file unpacked into a private folder below Temp_/ and checked:
// the table was copied through the defensive import and its layout
// classified. The folder goes with the object.
struct StagedUserFoods {
    std::unique_ptr<QTemporaryDir> dir;
    QString table;  // the checked copy of the table; empty: the file held no table
    FoodFileLayout layout = FoodFileLayout::Invalid;
    ~StagedUserFoods();
};

enum class StageResult { Missing, Staged, Refused };
// Unpacks `file`. Only the entry names of a user food file are accepted
// (tempfoodb.dat/.idx, userfdb.dat/.idx, each once, no ".." part); more than
// kMaxUserFoodFileBytes or kMaxUserFoodRows, a table that fails the import or
// a layout of kind Invalid refuses the whole file. Nothing outside the
// private folder changes.
StageResult StageUserFoodFile(const QString& file, StagedUserFoods& out);

// --- Merging ----------------------------------------------------------------------------

enum class MergeMode { Open, Append };  // "打开", "追加"

struct MergeResult {
    int appended = 0;      // foods whose name was new
    bool stopped = false;  // "取消提示" while appending
    bool failed = false;   // "数据错误，打开文件失败. " was shown; nothing was added
};

// Every 食物名称 of the table in table order (its filter is switched off).
QStringList ListFoodNames(DbTable& table);

// Whether every food of `source`'s view fits: its name, edible part and the
// values it would give (FoodNameFits, EdiblePartFits, FoodValueFits).
bool UserFoodsFit(DbTable& source, FoodFileLayout layout);

// Copies the foods of `source` (open, positioned by the caller's filter) into
// `target` (open, food composition layout), asking and warning about
// duplicates as the mode says, in one transaction. Shows
// "追加完毕\r（n个食物已追加）" after an append that added foods and was not
// stopped; "此版本数据不兼容，请与客服联系解决。" once for a file of the
// incompatible layout. A table-layer failure rolls the target back and raises.
MergeResult MergeFoodTable(DbTable& source, DbTable& target, MergeMode mode, FoodFileLayout layout);

// Copies every food of `source`'s view into `target` (TempFoodb layout):
// code, name, edible part, the 38 values and the three categories.
int CopyFoodRows(DbTable& source, DbTable& target);

// --- The working food table -----------------------------------------------------------

// The built-in food data unpacked ahead of RebuildWorkingFoodTable, off the
// window's thread, into a private folder below Temp_/.
struct FoodsUnpackedAhead {
    QString folder;   // empty: nothing was unpacked ahead
    bool ok = false;  // the whole archive came out; written by the step
};
// Makes the folder (window's thread) and returns the step that unpacks into
// it, for a BackgroundJob (platform/BackgroundJob.h); an empty step when the
// folder cannot be made. Threads: the step uses its own archive reader and
// files only, tells no error (the rebuild unpacks again and tells it) and
// writes `ahead.ok` alone; read it only after the job was waited for.
std::function<void()> UnpackBuiltInFoodsAhead(const std::shared_ptr<FoodsUnpackedAhead>& ahead);

// Temp_/Foods.dat rebuilt from the built-in food data and opened as `target`
// (food composition layout, filter off). What `ahead` unpacked is moved into
// place instead of unpacking again (and its folder goes); when it failed or
// is incomplete, the archive is unpacked here. False when that fails (the
// table opening messages were shown; `target` stays closed).
bool RebuildWorkingFoodTable(DbTable& target, const FoodsUnpackedAhead& ahead = {});

enum class UserFoodMode { Open = 0, Append = 1 };
struct OpenUserFoodResult {
    bool tableOpen = false;  // `target` is open on the working food table
    bool refused = false;    // the user file was refused (message shown)
    MergeResult merge;
};
// Rebuilds (Open) or extends (Append) the working food table as `target` with
// the foods of the user food file `file` (missing: nothing to merge, no
// message). A refused file (UserFoodsFit false included) shows
// "数据错误，打开文件失败. " and leaves the table as it was.
// `ahead`: as for RebuildWorkingFoodTable (Open only).
OpenUserFoodResult OpenUserFoodFile(const QString& file, DbTable& target, UserFoodMode mode,
                                    const FoodsUnpackedAhead& ahead = {});

// --- Writing ------------------------------------------------------------------------------

// Writes the user foods of the food table file `foodTable` (read through a
// component of its own: posted rows only) into `path`: the table is built in
// a private folder, packed beside `path` under a temporary name and renamed
// over `path` only when complete. False when anything failed; `path` is
// then as it was. Table-layer errors raise.
bool WriteUserFoodFile(const QString& foodTable, const QString& path);
