/*
 * Keeps the dish and food tables of the shown workspace (DBTable_MCY0/CY0, or MCY7/CY7 on the
 * summary) filtered to the current meal and entry mode, and puts cursors back after bulk filter
 * changes. FilterChange and WholeDayScope do this through constructor and destructor pairs, so the
 * remembered rows come back even when the work in between throws. EnterLibraryDish looks up a dish
 * in DBTable_CyBaseM and copies its DBTable_CyBaseS ingredient rows into the day, scaled and
 * unit-converted by CopyIngredientToDay. Other routines open the library tables on CYLib/ or on
 * their copy in Working/, pack the library into an archive, and append a meal's rows to the DBSave
 * tables. CyButton.lbs is read and written as an INI file with sections [1]..[16], where section i
 * holds the caption of category i-1.
 */
#include "core/Unit_Pub_meals.h"

#include <QHash>
#include <optional>
#include <vector>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "platform/DurableFile.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "platform/TextCodec.h"

namespace {


// Shorthand that returns the data module by reference; every table access below goes through it.
TDataModule1& dm() {
    return *DataModule1();
}

// Does nothing for record numbers below 1 (callers pass 0) or for inactive tables, so the cursor
// stays where the filter left it.
void goTo(DbTable& t, int recNo) {
    if (recNo >= 1 && t.Active()) t.setRecNo(recNo);
}

// A bulk filter change. The dish table scrolls to its first row when its
// filter goes; that row is not the user's dish, and the meal filters come
// back to the remembered one.
struct FilterChange {
    // Declared first, so it is destroyed last: the destructor body below writes the row number
    // back while the bulk change is still in force.
    BulkChange change;
    int dishRecNo = shownDay().currentDishRecNo;
    ~FilterChange() { shownDay().currentDishRecNo = dishRecNo; }
};

// Looks in Working/ first and falls back to CYLib/, e.g. with sub "X/" it tries
// Working/X/CyButton.lbs and then CYLib/X/CyButton.lbs. Returns an empty path when neither exists.
QString categoryFilePath(const QString& sub) {
    const RunState& rs = runState();
    QString p =
        FindPathNoCase(rs.config.programFolder, QStringLiteral("Working/") + sub + QStringLiteral("CyButton.lbs"));
    if (p.isEmpty())
        p = FindPathNoCase(rs.config.programFolder, QStringLiteral("CYLib/") + sub + QStringLiteral("CyButton.lbs"));
    return p;
}

// Only DbError is caught; the table is then closed and false is returned. Other exceptions pass
// through.
bool tryOpen(DbTable& t) {
    try {
        t.Open();
        return true;
    } catch (const DbError&) {
        t.Close();
        return false;
    }
}

}  // namespace

QString MealButtonName(const QString& meal) {
    static const QHash<QString, QString> names{
        {QStringLiteral("全日"), QStringLiteral("FlatButton_0")},
        {QStringLiteral("早餐"), QStringLiteral("FlatButton_BF")},
        {QStringLiteral("午餐"), QStringLiteral("FlatButton_LC")},
        {QStringLiteral("晚餐"), QStringLiteral("FlatButton_SP")},
        {QStringLiteral("早加餐"), QStringLiteral("FlatButton_JC1")},
        {QStringLiteral("午加餐"), QStringLiteral("FlatButton_JC2")},
        {QStringLiteral("加餐"), QStringLiteral("FlatButton_JC2")},
        {QStringLiteral("晚加餐"), QStringLiteral("FlatButton_JC3")},
    };
    return names.value(meal);
}

QString GetCurrentMeal() {
    return shownDay().currentMeal;
}

// ---------------------------------------------------------------------------
// Filters and header rows

void FilterFoodsByDish() {
    // The link is read from whichever dish row the cursor is on at the time of the call. In list
    // mode the food filter is left untouched.
    if (shownDay().entryMode == DishMode)
        dm().DBTable_CY0.setFilter(DbFilter::Equal(Field::Link, fieldText(dm().DBTable_MCY0, Field::Link)));
}

// The meal and the mode choose the branch: a named meal filters both tables by 餐别 (the summary
// only its dish table). The whole day on the summary filters CY7 by the current MCY7 dish. In list
// mode it shows only the 全日 dish rows. In dish mode it filters the foods by the current dish.
void RestoreMealFilters(int dishRecNo, int foodRecNo) {
    RunState& rs = runState();
    TDataModule1& d = dm();
    const QString m = GetCurrentMeal();
    const bool dishMode = rs.shown.entryMode == DishMode;
    if (m != kAllDay) {
        if (rs.shown.onSummary()) {
            d.DBTable_MCY7.setFilter(DbFilter::Equal(Field::Meal, m));
            goTo(d.DBTable_MCY7, dishRecNo);
            return;
        }
        d.DBTable_MCY0.setFilter(DbFilter::Equal(Field::Meal, m));
        // The cursor is moved before the food filter is built, so the filter takes the link of the
        // restored dish row rather than the first one.
        goTo(d.DBTable_MCY0, dishRecNo);
        d.DBTable_CY0.setFilter(dishMode ? DbFilter::Equal(Field::Link, fieldText(d.DBTable_MCY0, Field::Link))
                                         : DbFilter::Equal(Field::Meal, m));
        goTo(d.DBTable_CY0, foodRecNo);
        return;
    }
    if (rs.shown.onSummary()) {
        d.DBTable_CY7.setFilter(DbFilter::Equal(Field::Link, fieldText(d.DBTable_MCY7, Field::Link)));
        goTo(d.DBTable_CY7, foodRecNo);
        return;
    }
    if (!dishMode) {
        // Clearing first also drops any food filter left over from a single meal, so the foods of
        // the whole day show.
        ClearDayFilters();
        // The whole day in list mode shows no dish rows.
        d.DBTable_MCY0.setFilter(DbFilter::Equal(Field::Meal, kAllDay));
        goTo(d.DBTable_MCY0, dishRecNo);
        goTo(d.DBTable_CY0, foodRecNo);
        return;
    }
    // In all-day dish mode the dish table keeps its present filter; only the foods follow the
    // current dish.
    goTo(d.DBTable_MCY0, dishRecNo);
    d.DBTable_CY0.setFilter(DbFilter::Equal(Field::Link, fieldText(d.DBTable_MCY0, Field::Link)));
    goTo(d.DBTable_CY0, foodRecNo);
}

void ClearDayFilters() {
    RunState& rs = runState();
    TDataModule1& d = dm();
    // The busy scope lasts until the function returns and puts back currentDishRecNo, which the
    // scroll on clearing would otherwise change.
    const FilterChange busy;
    if (rs.shown.onSummary()) {
        d.DBTable_MCY7.clearFilter();
        d.DBTable_CY7.clearFilter();
    } else {
        d.DBTable_MCY0.clearFilter();
        d.DBTable_CY0.clearFilter();
    }
}

// The record numbers are read before the filters are cleared, because clearing scrolls the tables
// to their first rows.
WholeDayScope::WholeDayScope()
    : dishRecNo_(runState().shown.currentDishRecNo), foodRecNo_(runState().shown.currentFoodRecNo) {
    ClearDayFilters();
}

WholeDayScope::~WholeDayScope() { RestoreMealFilters(dishRecNo_, foodRecNo_); }

// The record number is not restored; the cursor stays wherever the new filter places it.
void FilterFoodsByMeal(const QString& meal) {
    DbTable& t = shownDay().onSummary() ? dm().DBTable_CY7 : dm().DBTable_CY0;
    t.setFilter(DbFilter::Equal(Field::Meal, meal));
}

// count is added to and never reset, so the caller sets its starting value. A missing 饭菜名称 field
// gives an index of -1, which skips the loop and returns false.
bool CountDishName(const QString& name, int& count) {
    DbTable& t = dm().DBTable_MCY0;
    if (!t.Active()) return false;
    dataModuleView().DisableWorkspaceControls();
    // Held in an optional so that refresh can be switched back on at a chosen point, before the
    // workspace controls are re-enabled.
    std::optional<RefreshRun> refreshOff(std::in_place);
    // Read through the view without moving the cursor (no scroll events).
    const int field = t.FieldNames().indexOf(Field::DishName);
    bool any = false;
    const int rows = t.RecordCount();
    for (int i = 0; i < rows && field >= 0; ++i) {
        if (dbValueText(t.valueAt(i, field)) == name) {
            ++count;
            any = true;
        }
    }
    refreshOff.reset();
    dataModuleView().EnableWorkspaceControls();
    return any;
}

void AppendMealDishHeader() {
    RunState& rs = runState();
    TDataModule1& d = dm();
    // A food row that already carries a meal needs no header, so nothing is appended.
    if (!fieldText(d.DBTable_CY0, Field::Meal).isEmpty()) return;
    const QString meal = GetCurrentMeal();
    // E.g. meal 午餐 gives "午餐食谱", and in list mode "午餐食谱**".
    QString name = meal + QStringLiteral("食谱");
    // The header row waits for its food: the hold is the entry routines' to end.
    EntrySession().leaveHoldToEntry();
    if (rs.shown.entryMode == ListMode) {
        name += QStringLiteral("**");
        int count = 0;
        // Only whether any match exists matters; the count is not read. An empty dish table skips
        // the search and appends the header.
        if (!d.DBTable_MCY0.IsEmpty() && CountDishName(name, count)) return;
    }
    DbTable& dish = d.DBTable_MCY0;
    dish.Append();
    dish.FieldByName(Field::Meal).setValue(meal);
    // The link is the meal followed by the name, e.g. "午餐" + "午餐食谱" gives "午餐午餐食谱".
    dish.FieldByName(Field::Link).setValue(meal + name);
    dish.FieldByName(Field::DishName).setValue(name);
    dish.Post();
}

void EnableDishMenuItems(bool on) {
    for (const char* n : {"N1_Del", "N1_DelAll", "N1_ToSc", "N1_ToCY"})
        dataModuleView().EnableMenuItem(QLatin1String(n), on);
}

void EnableFoodMenuItems(bool on) {
    for (const char* n : {"N2_AddSW", "N2_AddQSW", "N2_Save", "N2_LSave", "N2_Del", "N2_DelAll", "N2_ToSc"})
        dataModuleView().EnableMenuItem(QLatin1String(n), on);
}

// ---------------------------------------------------------------------------
// Library dishes into a meal

void CopyIngredientToDay(const QString& link, const QString& dayLink, double factor, int gramsPerUnit) {
    TDataModule1& d = dm();
    DbTable& s = d.DBTable_CyBaseS;
    DbTable& food = d.DBTable_CY0;
    // When the library row belongs to another dish, nothing is written and the day row stays in
    // its edit state unchanged.
    if (fieldText(s, Field::Link) != link) return;
    food.FieldByName(Field::Code).setValue(QStringLiteral("*"));
    // Copies positions 1..last, capped at 40 and at the last field of both tables; e.g. a 30-field
    // day table gives last = 29.
    const int last = std::min({40, s.FieldCount() - 1, food.FieldCount() - 1});
    for (int p = 1; p <= last; ++p) {
        const QVariant v = s.Fields(p).value();
        // A null library value leaves the day field as it was.
        if (v.isNull()) continue;
        // Position 1 is copied as it is, without scaling.
        if (p == 1) {
            food.Fields(p).setValue(v);
            continue;
        }
        const double x = factor * s.Fields(p).asFloat();
        // Position 2 is the amount; 3..40 the nutrients Y01..Y38.
        const double rounded = p == 2 ? RoundToDecimals(1, x) : RoundByTable(DishIntoDayRounding(), p - 2, x);
        // Example for the amount: factor 0.5 and 250 g give 125.0; with gramsPerUnit 50 the day
        // gets 2.5. Nutrients use the rounding table at index p-2 (1..38) and are not divided.
        food.Fields(p).setValue(rounded / (p == 2 ? gramsPerUnit : 1));
    }
    // The library keeps grams; the day counts in its own weight unit.
    if (const auto qty = s.FieldByName(Field::Amount).optFloat())
        food.FieldByName(Field::Amount).setValue(RoundToDecimals(1, factor * *qty) / gramsPerUnit);
    // Link, category and meal are set last, so they override the positional copy.
    food.FieldByName(Field::Link).setValue(dayLink);
    food.FieldByName(Field::Category).setValue(fieldText(s, Field::Group3));
    food.FieldByName(Field::Meal).setValue(GetCurrentMeal());
}

namespace {
// Moves the food rows of one dish link to another, then shows the foods as the
// entry mode does (dish mode: the current dish's foods).
void relinkFoods(DbTable& food, const QString& from, const QString& to, const QString& meal) {
    // The caller's filter is saved and, in list mode, put back after the rows are moved.
    const DbFilter shown = food.filter();
    food.setFilter(DbFilter::Equal(Field::Link, from));
    // Each rewritten row leaves the view.
    for (int n = food.RecordCount(); n > 0 && !food.IsEmpty(); --n) {
        food.First();
        food.Edit();
        food.FieldByName(Field::Link).setValue(to);
        food.FieldByName(Field::Meal).setValue(meal);
        food.Post();
    }
    if (shownDay().entryMode == DishMode)
        FilterFoodsByDish();
    else
        food.setFilter(shown);
}
}  // namespace

void EnterLibraryDish(const QString& dishName, const QString& mode, ProgressSink* bar, double factor) {
    RunState& rs = runState();
    TDataModule1& d = dm();
    DbTable& lib = d.DBTable_CyBaseM;
    DbTable& ingredients = d.DBTable_CyBaseS;
    DbTable& dish = d.DBTable_MCY0;
    DbTable& food = d.DBTable_CY0;

    // Controls stay disabled until Cleanup's destructor runs, which also happens when a table call
    // throws.
    dataModuleView().DisableWorkspaceControls();
    struct Cleanup {
        ProgressSink* bar;
        // A library dish entered is a bulk change: nothing held before stays.
        std::optional<HeldMarksEnd> heldMarksEnd{std::in_place, true};
        // The held marks end first, then the bar is hidden and the controls come back.
        ~Cleanup() {
            heldMarksEnd.reset();
            if (bar) bar->setVisible(false);
            dataModuleView().EnableWorkspaceControls();
        }
    } cleanup{bar};
    // The dish's rows are copied in as one bulk change, which ends before
    // the meal filters come back.
    std::optional<HeldMarksEnd> copyEnd{std::in_place, true};
    std::optional<BusyScope> refreshOff, amountOff;
    std::optional<DishRenameOffRun> renameOff;
    // emplace ends the previous refresh scope before it starts a new one; the rename-off run is
    // started only once.
    auto setMarks = [&refreshOff, &renameOff] {
        refreshOff.emplace(BusyMark::ResultRefresh);
        if (!renameOff) renameOff.emplace();
    };
    setMarks();
    double total = 1.0;

    // Mode 2 searches the whole library, not only the shown category, and works on the unfiltered
    // day.
    if (mode == QLatin1String("2")) {
        lib.clearFilter();
        ingredients.clearFilter();
        ClearDayFilters();
        // ClearDayFilters clears the marks; the bulk change is still running.
        setMarks();
    }

    const QString meal = GetCurrentMeal();
    // The dish's key in the day: its meal and name.
    QString link, replacedLink, dayLink;
    bool found = false;
    if (bar) {
        bar->setPosition(0);
        bar->setMaximum(lib.RecordCount());
        bar->setVisible(true);
    }
    // A linear scan that stops at the first row whose name matches; the bar steps once per row
    // scanned.
    for (lib.First(); !lib.Eof(); lib.Next()) {
        if (bar) bar->step();
        if (fieldText(lib, Field::Name) != dishName) continue;
        found = true;
        link = fieldText(lib, Field::Link);
        total = lib.FieldByName(Field::Total).asFloat();
        dayLink = meal + dishName;
        // Puts the food cursor on the last row, so the copy loop reuses an empty last row or
        // appends after it.
        food.Last();
        // Mode 1 overwrites the current dish row and keeps its old link for the relink below. An
        // unnamed row is reused; otherwise a new row is appended.
        if (mode == QLatin1String("1")) {
            replacedLink = fieldText(dish, Field::Link);
            dish.Edit();
        } else if (fieldText(dish, Field::DishName).isEmpty()) {
            dish.Edit();
        } else {
            dish.Append();
        }
        dish.FieldByName(Field::Meal).setValue(meal);
        dish.FieldByName(Field::Link).setValue(dayLink);
        dish.FieldByName(Field::DishName).setValue(dishName);
        break;
    }
    // Posts only when a match put the dish table into edit or insert.
    if (dish.State() == DbState::Edit || dish.State() == DbState::Insert) dish.Post();
    if (bar) bar->setPosition(0);
    // The replaced dish's foods stay: they move to the new link and meal with it.
    if (!replacedLink.isEmpty() && replacedLink != dayLink) {
        relinkFoods(food, replacedLink, dayLink, meal);
        food.Last();
    }

    // Example: CYZL 100 and dish total 250 give factor 0.4. A missing or non-numeric option counts
    // as 100.
    if (factor == 0) {
        bool ok = false;
        double target =
            ReadOptionString(QStringLiteral("CYBase"), QStringLiteral("CYZL"), QStringLiteral("100"))
                .trimmed()
                .toDouble(&ok);
        if (!ok) target = 100;
        // A dish without a total cannot be scaled to one: it keeps its amounts.
        factor = total > 0 ? target / total : 1.0;
    }

    // Kept at 1 or more, so the division in CopyIngredientToDay never divides by zero.
    const int gramsPerUnit = std::max(1, WeightUnitFactor(ReadWeightUnitName(CurrentDayIniPath())));
    // Filtered on the library link, not on the day link.
    ingredients.setFilter(DbFilter::Equal(Field::Link, link));
    if (bar) bar->setMaximum(ingredients.RecordCount());
    amountOff.emplace(BusyMark::AmountRecalcOff);
    // An empty link would match ingredients that belong to no dish.
    const bool copy = found && !link.isEmpty();
    for (ingredients.First(); copy && !ingredients.Eof(); ingredients.Next()) {
        // An empty-named food row is filled in place; any other row makes a new row.
        if (fieldText(food, Field::Name).isEmpty())
            food.Edit();
        else
            food.Append();
        CopyIngredientToDay(link, dayLink, factor, gramsPerUnit);
        if (bar) bar->step();
    }
    // The recalculation hook is optional and runs only when it is set.
    if (d.RecalcDayFoods) d.RecalcDayFoods(bar);
    // Posts the last copied row, which the loop leaves unposted.
    if (food.State() != DbState::Browse && food.Modified()) food.Post();
    // The scopes end in this order, so the bulk change ends only after the marks are released and
    // before the filters change below.
    amountOff.reset();
    refreshOff.reset();
    renameOff.reset();
    copyEnd.reset();

    // Mode 2 cleared the day filters, so the meal's dishes and the foods of the current dish are
    // shown again, with the cursor on the last dish.
    if (mode == QLatin1String("2")) {
        dish.setFilter(DbFilter::Equal(Field::Meal, meal));
        food.setFilter(DbFilter::Equal(Field::Link, fieldText(dish, Field::Link)));
        dish.Last();
    }
    // Save mode 1 records tab 10 in place of the current tab.
    if (ReadSaveMode().mode == 1)
        WriteSaveAlter(QStringLiteral("1"), 10);
    else
        WriteSaveAlter(QStringLiteral("1"), rs.shown.currentTab);
}

// The day table name is the workspace prefix followed by the tab number, e.g. prefix "X" and tab 3
// give "X3".
void ReopenCurrentDay() {
    const RunState& rs = runState();
    if (rs.shown.onSummary())
        OpenSummaryTables(QStringLiteral("Working/"), QStringLiteral("Sotra7"));
    else
        OpenDayTables(QStringLiteral("Working/"), rs.config.workspacePrefix() + QString::number(rs.shown.currentTab));
}

// ---------------------------------------------------------------------------
// Dish library working copy

void RefreshCyWorkCopy() {
    TDataModule1& d = dm();
    // When the Working subfolder cannot be made, nothing is closed or copied.
    if (EnsureSubfolder(QStringLiteral("Working"))) {
        // The library tables are closed before their files are copied over.
        d.DBTable_CyBaseM.Close();
        d.DBTable_CyBaseS.Close();
        d.DBTable_CyBaseT.Close();
        const RunState& rs = runState();
        // The .idx/.BLB companions of the original engine are optional here.
        for (const char* n : {"CYBaseM.dat", "CYBaseM.idx", "CYBaseS.dat", "CYBaseS.idx", "CYBaseT.dat",
                              "CYBaseT.idx", "CYBaseT.BLB", "CyButton.lbs"}) {
            const QString name = QLatin1String(n);
            const QString src = FindPathNoCase(rs.config.programFolder, QStringLiteral("CYLib/") + name);
            // A file missing from CYLib/ is skipped; a failed copy shows a message and the rest
            // are still copied.
            if (src.isEmpty()) continue;
            QString why;
            if (!CopyFileTo(src, ResolvePath(rs.config.programFolder, QStringLiteral("Working/") + name), &why))
                prompter().error(QString(), QStringLiteral("文件复制失败！\r") + why);
        }
        OpenCyWorkTables();
    }
}

void OpenCyWorkTables() {
    TDataModule1& d = dm();
    DbTable* tables[] = {&d.DBTable_CyBaseS, &d.DBTable_CyBaseT, &d.DBTable_CyBaseM};
    const char* names[] = {"CYBaseS.dat", "CYBaseT.dat", "CYBaseM.dat"};
    for (int i = 0; i < 3; ++i) {
        tables[i]->Close();
        tables[i]->setFolder(QStringLiteral("Working/"));
        tables[i]->setTableName(QLatin1String(names[i]));
    }
    // The results are ignored; a table that fails to open stays closed.
    for (DbTable* t : tables) tryOpen(*t);
    // S and T are filtered to the dish under DBTable_CyBaseM's cursor; a DbError here leaves them
    // unfiltered.
    try {
        const QString link = fieldText(d.DBTable_CyBaseM, Field::Link);
        d.DBTable_CyBaseS.setFilter(DbFilter::Equal(Field::Link, link));
        d.DBTable_CyBaseT.setFilter(DbFilter::Equal(Field::Link, link));
    } catch (const DbError&) {
    }
    FilterDishCategory(shownDay().currentDishCategory);
}

void OpenCyLibTables() {
    TDataModule1& d = dm();
    d.DBTable_CyBaseM.Close();
    d.DBTable_CyBaseM.setFolder(QStringLiteral("CYLib/"));
    d.DBTable_CyBaseM.setTableName(QStringLiteral("CYBaseM.Dat"));
    // DBTable_CyBaseT is not touched here.
    tryOpen(d.DBTable_CyBaseM);
    d.DBTable_CyBaseS.Close();
    d.DBTable_CyBaseS.setFolder(QStringLiteral("CYLib/"));
    d.DBTable_CyBaseS.setTableName(QStringLiteral("CYBaseS.Dat"));
    tryOpen(d.DBTable_CyBaseS);
}

bool OpenCyLibFiles(const QString& mName, const QString& sName, const QString& tName) {
    TDataModule1& d = dm();
    bool all = true;
    const std::pair<DbTable*, QString> items[] = {
        {&d.DBTable_CyBaseM, mName}, {&d.DBTable_CyBaseS, sName}, {&d.DBTable_CyBaseT, tName}};
    for (const auto& [t, name] : items) {
        t->Close();
        t->setFolder(QStringLiteral("CYLib/"));
        t->setTableName(name);
        // Every table is tried even after one fails. A missing file counts as a failure without an
        // open attempt.
        if (!t->Exists() || !tryOpen(*t)) all = false;
    }
    return all;
}

void OpenUserCYName() {
    DbTable& t = dm().DBTable_CYName;
    t.Close();
    t.clearFilter();
    t.setFolder(QStringLiteral("SdbFile/"));
    t.setTableName(QStringLiteral("UserCYName.Dat"));
    try {
        // A missing file is created from the table layout before it is opened; any DbError leaves
        // the table closed.
        if (!t.Exists()) {
            applyLayout(t, UserCYNameTable());
            t.CreateTable();
        }
        t.Open();
    } catch (const DbError&) {
        t.Close();
    }
}

void OpenCyBaseT(const QString& folder) {
    DbTable& t = dm().DBTable_CyBaseT;
    t.Close();
    t.setFolder(folder);
    t.setTableName(QStringLiteral("CYBaseT.dat"));
    try {
        // Same as OpenUserCYName: created from its layout when missing, closed on any DbError.
        if (!t.Exists()) {
            applyLayout(t, CYBaseTTable());
            t.CreateTable();
        }
        t.Open();
    } catch (const DbError&) {
        t.Close();
    }
}

namespace {
bool emptyTemp(DbTable& t, const QString& folder, const QString& name) {
    // Closed first and not reopened, so the table stays closed after it is emptied.
    t.Close();
    t.setFolder(folder);
    t.setTableName(name);
    try {
        if (!t.Exists()) return false;
        t.EmptyTable();
        return true;
    } catch (const DbError&) {
        return false;
    }
}
}  // namespace

bool EmptyTempM(const QString& folder, const QString& name) {
    return emptyTemp(dm().DBTable_TempM, folder, name);
}
bool EmptyTempS(const QString& folder, const QString& name) {
    return emptyTemp(dm().DBTable_TempS, folder, name);
}

void FilterDishCategory(int c) {
    DbTable& t = dm().DBTable_CyBaseM;
    // E.g. 3 filters on 类别 "3"; any value of 16 or more shows all dishes.
    if (c < 16)
        t.setFilter(DbFilter::Equal(Field::Category, QString::number(c)));
    else
        t.clearFilter();
}

bool BackupDishLibrary(const QString& archivePath) {
    TBackupFile& archive = dm().BackupFile1;
    const RunState& rs = runState();
    QStringList files;
    // Missing files are left out of the archive. CyLBID.lbs is archived here, though the working
    // copy does not take it.
    for (const char* n : {"CYBaseM.dat", "CYBaseM.idx", "CYBaseS.dat", "CYBaseS.idx", "CYBaseT.dat",
                          "CYBaseT.idx", "CYBaseT.BLB", "CyLBID.lbs", "CyButton.lbs"}) {
        const QString p = FindPathNoCase(rs.config.programFolder, QStringLiteral("CYLib/") + QLatin1String(n));
        if (!p.isEmpty()) files << p;
    }
    // A path on drive A: caps the archive at 1430000 bytes; any other path passes 0.
    const bool floppy =
        archivePath.startsWith(QLatin1String("A:")) || archivePath.startsWith(QLatin1String("a:"));
    archive.setMaxSize(floppy ? 1430000 : 0);
    bool ok = false;
    try {
        ok = archive.BackupFiles(files, archivePath);
    } catch (const std::exception&) {
        // After a thrown error both this message and the failure warning below are shown.
        prompter().message(QStringLiteral("提示"), QStringLiteral("磁盘错误！"), MsgIcon::Critical, MbOk,
                           MbOk);
        ok = false;
    }
    if (!ok)
        prompter().message(QStringLiteral("提示"), QStringLiteral("保存失败 Erroe: 1013"), MsgIcon::Warning,
                           MbOk, MbOk);
    return ok;
}

// ---------------------------------------------------------------------------
// Staging copies of a meal

void CopyMealDishesToSave(const QString& meal, DbTable& dishTable, DbTable& foodTable) {
    RunState& rs = runState();
    TDataModule1& d = dm();
    // Switching to dish mode and the meal first makes RestoreMealFilters show that meal's dishes.
    // The zero record numbers leave the cursors as the filters put them.
    rs.shown.entryMode = DishMode;
    dataModuleView().EntryModeChanged(DishMode);
    rs.shown.currentMeal = meal;
    dataModuleView().ShowMealPressed(meal);
    RestoreMealFilters(0, 0);

    DbBulkWrite dishWrite(d.DBSave_MCY);
    DbBulkWrite foodWrite(d.DBSave_CY);
    for (dishTable.First(); !dishTable.Eof(); dishTable.Next()) {
        d.DBSave_MCY.Append();
        CopyFieldsByPosition(dishTable, d.DBSave_MCY, 4);
        d.DBSave_MCY.Post();
        // The food filter is replaced for each dish and stays on the last dish's link afterwards.
        foodTable.setFilter(DbFilter::Equal(Field::Link, fieldText(dishTable, Field::Link)));
        for (foodTable.First(); !foodTable.Eof(); foodTable.Next()) {
            d.DBSave_CY.Append();
            CopyFieldsByPosition(foodTable, d.DBSave_CY, 44);
            d.DBSave_CY.Post();
        }
    }
    // Foods are committed before dishes.
    foodWrite.commit();
    dishWrite.commit();
}

void CopyMealFoodsToSave(const QString& meal, DbTable& table) {
    // The meal filter stays on the table after the copy.
    table.setFilter(DbFilter::Equal(Field::Meal, meal));
    AppendRowsByPosition(table, dm().DBSave_CY, 44);
}

// ---------------------------------------------------------------------------
// Category file

void DefaultCategoryList(QStringList& list) {
    // Replaces the list's contents instead of adding to them.
    list = {QStringLiteral("面点主食类"), QStringLiteral("荤菜类"), QStringLiteral("素菜类"),
            QStringLiteral("荤素菜类"),   QStringLiteral("冷菜类"), QStringLiteral("汤煲类"),
            QStringLiteral("特色菜"),     QStringLiteral("粥羹类"), QStringLiteral("药膳类"),
            QStringLiteral("其它")};
}

namespace {
// The whole file in one write: a file that exists is never a part-made one,
// so the start, which makes it only while it is missing, makes it again.
bool writeCategoryFile(const QString& folder, const QStringList& captions) {
    QString content = QStringLiteral("[CYButton]\r\n\r\n");
    // captions.value returns an empty string past the end of the list, so the ten defaults fill
    // [1]..[10] and [11]..[16] stay empty; an empty list leaves all sixteen empty.
    for (int i = 1; i <= 16; ++i)
        content += QStringLiteral("[%1]\r\nCaption=%2\r\n").arg(QString::number(i), captions.value(i - 1));
    const QString path = ResolvePath(programConfig().programFolder, folder + QStringLiteral("CyButton.lbs"));
    if (path.isEmpty()) return false;
    // The text uses CRLF line ends and is stored in GBK. An unresolvable path returns false
    // without writing.
    return WriteFileDurably(path, toGbk(content)).ok;
}
}  // namespace

bool CreateCategoryFile(const QString& folder) {
    return writeCategoryFile(folder, {});
}

bool ResetCategoryCaptions(const QString& folder) {
    QStringList captions;
    DefaultCategoryList(captions);
    return writeCategoryFile(folder, captions);
}

int CategoryIndexOf(const QString& caption, const QString& sub) {
    const QString path = categoryFilePath(sub);
    if (path.isEmpty()) {
        prompter().message(QStringLiteral("提示"), QStringLiteral("CyButton.lbs 文件丢失.[Error 001]"),
                           MsgIcon::Warning, MbOk, MbOk);
        return -1;
    }
    const IniFile ini(path);
    for (int i = 1; i <= 16; ++i)
        if (ini.readString(QString::number(i), QStringLiteral("Caption")) == caption) return i - 1;
    return -1;
}

QString CategoryCaptionOf(const QString& numberText, const QString& sub) {
    const QString path = categoryFilePath(sub);
    if (path.isEmpty()) return {};
    bool ok = false;
    // E.g. " 2 " reads section [3]. Text that is not a whole number returns an empty caption.
    const int n = numberText.trimmed().toInt(&ok);
    if (!ok) return {};
    return IniFile(path).readString(QString::number(n + 1), QStringLiteral("Caption"));
}
