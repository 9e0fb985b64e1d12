#pragma once
// The transfer into a menu database: saved one-day diet files (a batch from a
// source folder) or the shown day copied into the tables of a menu database
// folder. Per day one FoodID row (staple kind, side-food short names, day
// totals), per dish one dish row and its ingredient rows in the tables of its
// meal; FoodYyMc gives short names and food groups and gets the marks of the
// short names used. Refused files and dishes are lines of the error list,
// written to UserFile/MenuTransfer/Error.txt after every line.
//
// Each day file is a received file: unpacked and checked in a private folder
// (UnpackReceivedDataFile) and only then loaded into workspace 0. The menu
// database is never written in place: its tables are copied into a stage
// folder beside them, the whole run writes there, and only a finished run
// renames the copies over the originals. A run that stops, is cancelled or
// killed leaves the database as it was; a kill during the renames is
// completed by the next transfer into that folder (FinishInterruptedTransfer).
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/BusyMarks.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_numbers.h"

class DbBulkWrite;
class DbTable;
class ProgressSink;
class TBackupFile;

// --- Menu database tables ----------------------------------------------------------------

const TableLayout& MenuDayTable();         // FoodID.DAT
const TableLayout& MenuDishTable();        // Food_Mbf.DAT, Food_Mlc.DAT, Food_Msp.DAT
const TableLayout& MenuIngredientTable();  // Food_Sbf.DAT, Food_Slc.DAT, Food_Ssp.DAT
const TableLayout& MenuFoodNameTable();    // FoodYyMc.dat

inline const QString kMenuDayFile = QStringLiteral("FoodID.DAT");
inline const QString kMenuFoodNameFile = QStringLiteral("FoodYyMc.dat");
// The dish and ingredient table of 早餐, 午餐, 晚餐 (index 0..2).
const std::array<QString, 3>& MenuDishFiles();
const std::array<QString, 3>& MenuIngredientFiles();
// 0..2 for 早餐, 午餐, 晚餐; -1 for any other meal.
int MenuMealIndex(const QString& meal);

// One nutrient field of the dish and day rows: the workspace nutrient it
// takes, how a dish total is rounded, and whether each food row's value is
// rounded to a whole number before it is added.
struct MenuNutrientField {
    const char16_t* field;
    int nutrient;  // Y01..Y38
    RoundingRule dishTotal;
    bool wholeRows;
};
inline constexpr int kMenuNutrients = 22;
// The menu database's rounding table, in field order (能量 first).
const std::array<MenuNutrientField, kMenuNutrients>& MenuNutrientMap();

// The staple kind a dish name gives ("通常", "饺子", "面条" ...), empty for none.
QString StapleKindOf(const QString& dishName);
// Whether a food group (类别3 of FoodYyMc) makes a food a side food.
bool IsSideFoodGroup(const QString& group);

// The reason of an archive error code (TBackupFile), in the words of the
// transfer's box "解压缩失败: " + reason.
QString ArchiveErrorReason(int code);
// The text added to a file name for an unpack result code 1..5.
QString UnpackErrorText(int code);
// Error.txt below the program folder.
QString MenuErrorFilePath();
// The program's default source and target folder, UserFile/MenuTransfer/.
QString MenuTransferFolder();

// The saved diet files of a folder: names ending exactly in ".Dtx", in name
// order; found false (and no names) when the folder is not there.
QStringList ListDietFiles(const QString& folder, bool* found = nullptr);

// Completes or discards what a killed transfer left in a target folder: a
// stage that reached its renames is renamed in, any other stage removed.
void FinishInterruptedTransfer(const QString& targetFolder);

// --- A run ----------------------------------------------------------------------------------

// Unpack results of a day file (error list texts above).
enum MenuUnpackCode { kUnpackLoaded = 0, kUnpackFailed = 1, kUnpackEmpty = 2, kUnpackWeek = 3,
                      kUnpackFoodList = 4, kUnpackOther = 5 };

class MenuTransfer {
public:
    // targetFolder: absolute, with or without a trailing '/'.
    explicit MenuTransfer(const QString& targetFolder);
    // Without Commit the stage goes and the target stays as it was.
    ~MenuTransfer();
    MenuTransfer(const MenuTransfer&) = delete;
    MenuTransfer& operator=(const MenuTransfer&) = delete;

    // Progress of the dishes of one day (ProgressBar2); not owned.
    void setDishProgress(ProgressSink* sink) { dishProgress_ = sink; }

    // Stages the menu tables and opens them, emptied when asked; a table
    // that fails to open is said ("数据" + component + "打开错误") and the run
    // goes on. Then FoodID and FoodYyMc must open: false (said) when the run
    // cannot go on. Clears the marks of FoodYyMc and starts the error list.
    bool Begin(bool emptyTables);

    // One saved diet file of the batch: unpacked and checked, loaded into
    // workspace 0, then transferred; a file that cannot be is a line of the
    // error list. Returns the unpack code. DbError on a failing disk.
    int TransferFile(const QString& path);
    // The day of workspace n (as its tables in Working/ hold it) under the
    // key bh: the diet file's name without folder and extension.
    void ExportDay(int n, const QString& bh);

    // Renames the staged tables over the target's; false (said) when that failed.
    bool Commit();

    const QStringList& errorList() const { return errors_; }
    // Days that got their FoodID row in this run.
    int daysTransferred() const { return daysTransferred_; }

private:
    struct Day;
    struct Dish;
    struct FoodName {
        QString shortName, group;
    };
    void addError(const QString& line);
    bool checkDuplicate(const QString& bh, const Day& day);
    bool copyMealDishes(const QString& bh, const Day& day);
    void copyDish(const QString& bh, const Day& day, const Dish& dish, int meal);
    void writeDayRow(const QString& bh, const Day& day);
    QString shortFoodNameOf(const QString& food) const;
    QString sideFoodNameOf(const QString& food);
    void closeTables();
    // "磁盘错误！" naming the target folder.
    void sayNotWritten() const;

    QString target_;
    std::unique_ptr<class QTemporaryDir> stage_;
    std::unique_ptr<TBackupFile> archive_;  // BackupFile2
    std::unique_ptr<DbTable> foodId_, foodNames_;
    std::array<std::unique_ptr<DbTable>, 3> dishes_, ingredients_;
    // One transaction per staged table for the whole run.
    std::vector<std::unique_ptr<DbBulkWrite>> bulk_;
    QStringList staged_;  // file names copied into the stage
    QStringList errors_;
    QHash<QString, FoodName> foodNameRows_;  // 食物名称 -> its first row
    QSet<QString> marked_;               // short names marked in this run
    ProgressSink* dishProgress_ = nullptr;
    int daysTransferred_ = 0;
    bool committed_ = false;
};

// --- The batch of the window ------------------------------------------------------------------

// Workspace 0 holds foods and was changed since its last save.
bool Workspace0HasUnsavedFoods();
// Shows workspace 0 as the batch left it (tab 0, its tables, pages, caption).
void ReopenWorkspace0();

// A batch a file at a time, so that the window shows its progress and can be
// cancelled between two files. Result refresh is held while it lives.
class MenuBatch {
public:
    MenuBatch(const QString& sourceFolder, const QString& targetFolder);
    ~MenuBatch();
    // Stages the target and lists the source's files ("目录不存在" when the
    // folder is missing: then there is nothing to do). False (said) when the
    // menu database cannot be opened.
    bool Start(bool emptyTables);
    int fileCount() const { return int(files_.size()); }
    int filesDone() const { return next_; }
    // Transfers the next file; false when none was left.
    bool Step();
    // Writes the menu database; false (said) when it could not be written.
    bool Finish();
    MenuTransfer& transfer() { return transfer_; }

private:
    QString source_;
    MenuTransfer transfer_;
    QStringList files_;
    int next_ = 0;
    std::optional<BusyScope> refreshOff_;
};

// The whole batch without a window (tests, the bench): Start, every Step, Finish.
bool RunMenuBatch(const QString& sourceFolder, const QString& targetFolder, bool emptyTables);
