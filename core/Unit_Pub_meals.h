#pragma once
// Shared meal-entry and dish-library routines: the meal and dish filters of
// the shown workspace, the header dish that a meal's free foods hang under,
// entering a library dish into a meal, the dish library's working copy in
// Working/, its archive, the staging copies of a meal, and the category file
// CyButton.lbs with its sixteen captions.
//
// The current meal is shownDay().currentMeal (the caption of Panel_CB), the
// entry mode shownDay().entryMode. Window actions go through dataModuleView().
#include <QString>
#include <QStringList>

class DbTable;
class ProgressSink;

// Meal names in the order of the meal buttons.
inline const QString kAllDay = QStringLiteral("全日");

// objectName of the meal button of a meal ("午加餐" and "加餐" share
// FlatButton_JC2); empty for an unknown meal.
QString MealButtonName(const QString& meal);
// The current meal (shownDay().currentMeal).
QString GetCurrentMeal();

// --- Filters and header rows of the shown workspace ---------------------------

// Filter of DBTable_CY0 on; in dish mode 关联 = 关联 of the current dish row
// (in list mode the filter stays as it was).
void FilterFoodsByDish();
// Re-applies the filters of the current meal view and goes back to the given
// record numbers (only those of 1 or more).
void RestoreMealFilters(int dishRecNo, int foodRecNo);
// Filters of both tables of the shown workspace off (busy marks set meanwhile).
void ClearDayFilters();
// The whole day unfiltered for the scope's life; the shown meal's filters and
// rows come back when it ends, also when the work in between throws.
class WholeDayScope {
public:
    WholeDayScope();
    ~WholeDayScope();
    WholeDayScope(const WholeDayScope&) = delete;
    WholeDayScope& operator=(const WholeDayScope&) = delete;

private:
    int dishRecNo_, foodRecNo_;
};
// Filters the shown food table (DBTable_CY7 on the summary) by 餐别 = meal.
void FilterFoodsByMeal(const QString& meal);
// Gives a food row entered without a dish (empty 餐别) its meal's header dish:
// "<meal>食谱" in dish mode, "<meal>食谱**" once per meal in list mode.
// Starts (or joins) the entry hold of the dish rename handler, which the
// caller ends once the food is in (FoodEntered).
void AppendMealDishHeader();
// Adds the number of DBTable_MCY0 rows whose 饭菜名称 is name to count; true when any.
bool CountDishName(const QString& name, int& count);
// Dish-grid and food-grid pop-up menu items on/off.
void EnableDishMenuItems(bool on);
void EnableFoodMenuItems(bool on);

// --- Library dishes into a meal -------------------------------------------------

// Enters the library dish dishName into the current meal: mode "1" replaces
// the current dish row (its foods stay, under the new link), "2" adds a dish.
// factor 1 keeps the library amounts, 0 scales to [CYBase] CYZL (a dish total
// of 0 counts as 1), other values multiply. A name not in the library enters
// nothing. Throws what the tables throw, after the clean-up.
void EnterLibraryDish(const QString& dishName, const QString& mode, ProgressSink* bar, double factor);
// Fills the DBTable_CY0 row being edited from the current DBTable_CyBaseS row
// (only when its 关联 is link), amounts and nutrients times factor, linked to
// dayLink (the dish's key in the day); the amount is turned from the
// library's grams into the day's unit.
void CopyIngredientToDay(const QString& link, const QString& dayLink, double factor, int gramsPerUnit = 1);
// Reopens the shown workspace's tables (summary: Sotra7; day: <prefix><tab>).
void ReopenCurrentDay();

// --- Dish library working copy ----------------------------------------------------

// Copies the library of CYLib/ into Working/ and opens the copy.
void RefreshCyWorkCopy();
// Opens the three library tables on the copy in Working/ (errors ignored).
void OpenCyWorkTables();
// Opens DBTable_CyBaseM and DBTable_CyBaseS on CYLib/ (a failing one stays closed).
void OpenCyLibTables();
// Opens the three library tables on the given names in CYLib/; true only when all three open.
bool OpenCyLibFiles(const QString& mName, const QString& sName, const QString& tName);
// Opens (creating when missing) SdbFile/UserCYName.Dat as DBTable_CYName.
void OpenUserCYName();
// Opens (creating when missing) <folder>CYBaseT.dat as DBTable_CyBaseT.
void OpenCyBaseT(const QString& folder);
// Points DBTable_TempM / DBTable_TempS at folder + name and empties it (left
// closed); false when the file is missing or could not be emptied.
bool EmptyTempM(const QString& folder, const QString& name);
bool EmptyTempS(const QString& folder, const QString& name);
// c < 16: DBTable_CyBaseM filtered to 类别 = c; 16: all dishes.
void FilterDishCategory(int c);
// Packs the library files of CYLib/ into archivePath; false (with the
// messages shown) when that failed.
bool BackupDishLibrary(const QString& archivePath);

// --- Staging copies of a meal ---------------------------------------------------

// Dish mode, meal shown; then every dish row of dishTable (fields 0..3) with
// its food rows of foodTable (fields 0..43) appended to DBSave_MCY / DBSave_CY.
void CopyMealDishesToSave(const QString& meal, DbTable& dishTable, DbTable& foodTable);
// The food rows of table with 餐别 = meal appended to DBSave_CY (fields 0..43).
void CopyMealFoodsToSave(const QString& meal, DbTable& table);

// --- Category file CyButton.lbs -----------------------------------------------------

// The ten default category captions.
void DefaultCategoryList(QStringList& list);
// Writes <folder>CyButton.lbs with sixteen empty captions.
bool CreateCategoryFile(const QString& folder);
// Writes <folder>CyButton.lbs with the ten default captions, in one write:
// a failure leaves the file as it was (a missing one missing).
bool ResetCategoryCaptions(const QString& folder);
// Category number 0..15 of a caption in Working/<sub>CyButton.lbs (or
// CYLib/<sub>CyButton.lbs); -1 when none or no file (with a message).
int CategoryIndexOf(const QString& caption, const QString& sub = {});
// Caption of category number (text) in the same file; empty when missing.
QString CategoryCaptionOf(const QString& numberText, const QString& sub = {});
