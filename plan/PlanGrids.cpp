/*
 * Drives the dish and food grids of the shown day: choosing a meal or the whole day, keeping and
 * restoring record positions, and deleting or moving dishes and foods. It also clears the
 * workspace, handles Enter in the food grid, reads and lays out the extra-meal (加餐) buttons, reads
 * the dish-category captions and checks amounts. Every grid call acts on the *7 tables when the
 * shown day is on the summary and on the *0 tables otherwise. UI calls go through the
 * PlanGridsView given to setPlanGridsView, or to a silent view when none is set. Editing actions
 * save positions, hold ControlsOff/RefreshRun/BusyScope while rows change, then mark the day
 * changed and refresh the result pages.
 */
#include "plan/PlanGrids.h"

#include <QFileInfo>
#include <optional>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "plan/FoodNutrients.h"
#include "platform/DbFilter.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"

namespace {

const QString kBreakfast = QStringLiteral("早餐");
const QString kTipTitle = QStringLiteral("操作提示");

// Swallows every call, so the grid logic runs even when no view has been registered.
class SilentPlanGridsView final : public PlanGridsView {
public:
    void ShowMealCaption(const QString&) override {}
    void EnableControl(const QString&, bool) override {}
};

// Not owned here; setting it to nullptr falls back to the silent view.
PlanGridsView* g_view = nullptr;

TDataModule1& dm() {
    return *DataModule1();
}

DbTable& shownDishes() {
    return shownDay().onSummary() ? dm().DBTable_MCY7 : dm().DBTable_MCY0;
}

DbTable& shownFoods() {
    return shownDay().onSummary() ? dm().DBTable_CY7 : dm().DBTable_CY0;
}

// Browse or closed tables are left alone; only a pending edit or insert is posted.
void postIfEditing(DbTable& t) {
    if (t.Active() && (t.State() == DbState::Edit || t.State() == DbState::Insert)) t.Post();
}

// The default button is No, so only an explicit Yes confirms.
bool confirm(const QString& question) {
    return prompter().message(kTipTitle, question, MsgIcon::Question, MbYes | MbNo, MbNo) == MbYes;
}

// Category-view refusal shared by the grid actions that edit.
const QString kCategoryViewWarning =
    QStringLiteral("不能在“分类”状态中修改或录入食物！\r若要进行此操作，须返回到“选项”状态。");

// Index i belongs to ini key JC(i+1) and to button FlatButton_JC(i+1).
const char16_t* const kSnackNames[3] = {u"早加餐", u"午加餐", u"晚加餐"};

// A flag is true only when its value is exactly 1. A missing key takes its default, so defaults
// {0,1,0} with no keys give {false,true,false}.
ExtraMealFlags readFlags(const QString& path, const std::array<int, 3>& defaults) {
    const IniFile ini(path);
    ExtraMealFlags f{};
    for (int i = 0; i < 3; ++i)
        f[size_t(i)] = ini.readInteger(QStringLiteral("SotraOption"), QStringLiteral("JC%1").arg(i + 1),
                                       defaults[size_t(i)]) == 1;
    return f;
}

QString workspaceSotraIni() {
    // One file per tab, e.g. tab 2 reads Working/Sotra2.ini.
    return programConfig().path(QStringLiteral("Working/Sotra%1.ini").arg(shownDay().currentTab));
}

}  // namespace

PlanGridsView::~PlanGridsView() = default;

PlanGridsView& planGridsView() {
    static SilentPlanGridsView silent;
    return g_view ? *g_view : silent;
}

void setPlanGridsView(PlanGridsView* v) {
    g_view = v;
}

// --- Meals ---------------------------------------------------------------------------

int ResultDays() {
    return shownDay().onSummary() ? ReadDayWorks(7) : 1;
}

// Every entry carries true. The first six names always come back, and ListMode returns just those.
// Otherwise five more follow, plus each meal menu item except the pressed meal's: with
// FlatButton_LC pressed, MenuCb_LC is left out.
QList<QPair<QString, bool>> MealSelectionControls(const QString& meal, int entryMode) {
    QList<QPair<QString, bool>> out;
    for (const char* n : {"Btn_LRsw", "Btn_SLsw", "N2_SwLoad", "N2_QSwLoad", "N2_AddSW", "N2_AddQSW"})
        out.append({QString::fromLatin1(n), true});
    if (entryMode == ListMode) return out;
    for (const char* n : {"Btn_LRcy", "N2_CYLoad", "N2_CYAdd", "N2_AddCY", "N43"})
        out.append({QString::fromLatin1(n), true});
    const QString pressed = MealButtonName(meal);
    const std::pair<const char*, const char*> items[] = {
        {"MenuCb_BF", "FlatButton_BF"},   {"MenuCb_LC", "FlatButton_LC"},   {"MenuCb_SP", "FlatButton_SP"},
        {"MenuCb_JC1", "FlatButton_JC1"}, {"MenuCb_JC2", "FlatButton_JC2"}, {"MenuCb_JC3", "FlatButton_JC3"}};
    for (const auto& [item, button] : items)
        if (pressed != QLatin1String(button)) out.append({QString::fromLatin1(item), true});
    return out;
}

void SelectMeal(const QString& meal) {
    RunState& rs = runState();
    // Held in an optional so it ends explicitly after ControlsOff is released at the end of the
    // inner block; refresh comes back last.
    std::optional<RefreshRun> refreshOff(std::in_place);
    rs.shown.leftPage = 0;
    workspaceView().ShowLeftPage(0);
    {
        ControlsOff off;
        FilterFoodsByMeal(meal);
        for (const auto& [name, on] : MealSelectionControls(meal, rs.shown.entryMode))
            planGridsView().EnableControl(name, on);
        rs.shown.currentMeal = meal;
        planGridsView().ShowMealCaption(meal);
        workspaceView().RefreshResultPages(ResultDays(), 0);
    }
    refreshOff.reset();
}

void ChooseMeal(const QString& meal) {
    SelectMeal(meal);
    DbTable& dishes = shownDishes();
    // SelectMeal filters only the foods; this also narrows the dish table to the meal.
    if (dishes.Active()) dishes.setFilter(DbFilter::Equal(Field::Meal, meal));
}

void ChooseAllDay() {
    RunState& rs = runState();
    rs.shown.leftPage = 0;
    workspaceView().ShowLeftPage(0);
    // Only the three main meal menu items are enabled; the extra-meal items are not touched.
    for (const char* n : {"MenuCb_BF", "MenuCb_LC", "MenuCb_SP"})
        planGridsView().EnableControl(QString::fromLatin1(n), true);
    workspaceView().CollectFoodCategories();
    RefreshAllDay(0);
    planGridsView().ShowMealCaption(kAllDay);
}

bool CheckMealForEntry() {
    RunState& rs = runState();
    if (rs.shown.currentMeal != kAllDay) return true;
    // Entry under 全日 is allowed only when the current CY0 row already carries a meal. An empty CY0
    // counts as no meal.
    if (!dm().DBTable_CY0.IsEmpty() && !fieldText(dm().DBTable_CY0, Field::Meal).isEmpty()) return true;
    prompter().message(kTipTitle,
                       QStringLiteral("不能在餐别为“全日”时，录入食物或菜肴。\r请点击左边三餐按钮，选择餐别"
                                      "（默认: 早餐）。"),
                       MsgIcon::Warning, MbOk, MbOk);
    // On refusal the workspace is switched to breakfast and the filters reset to row 0, so the
    // caller must not go on entering.
    workspaceView().ShowMealPressed(QStringLiteral("早餐"));
    rs.shown.currentMeal = kBreakfast;
    planGridsView().ShowMealCaption(kBreakfast);
    RestoreMealFilters(0, 0);
    return false;
}

// --- Records -------------------------------------------------------------------------

void SaveRecordPositions(int& dishRecNo, int& foodRecNo) {
    DbTable& d = shownDishes();
    DbTable& f = shownFoods();
    // A closed table saves 0, and RestoreRecordPositions skips values below 1, so it round-trips
    // without moving.
    dishRecNo = d.Active() ? d.RecNo() : 0;
    foodRecNo = f.Active() ? f.RecNo() : 0;
}

void RestoreRecordPositions(int dishRecNo, int foodRecNo) {
    DbTable& d = shownDishes();
    DbTable& f = shownFoods();
    if (d.Active() && dishRecNo >= 1) d.setRecNo(dishRecNo);
    if (f.Active() && foodRecNo >= 1) f.setRecNo(foodRecNo);
}

void PostWorkspaceEdits() {
    if (!DataModule1()) return;
    postIfEditing(shownDishes());
    postIfEditing(shownFoods());
}

void MarkShownDayChanged() {
    const MarkDayChangedResult r = MarkDayChanged();
    // Status panel 2 changes only when MarkDayChanged supplies a text.
    if (r.statusPanel2) workspaceView().SetStatusPanel(2, *r.statusPanel2);
}

// --- Deleting and moving -------------------------------------------------------------

bool DeleteCurrentDish() {
    RunState& rs = runState();
    TDataModule1& d = dm();
    // On the summary nothing is deleted; pending edits of the week tables are only posted.
    if (rs.shown.onSummary()) {
        postIfEditing(d.DBTable_MCY7);
        postIfEditing(d.DBTable_CY7);
        return false;
    }
    DbTable& dishes = d.DBTable_MCY0;
    DbTable& foods = d.DBTable_CY0;
    if (!dishes.Active() || dishes.IsEmpty()) return false;
    if (!confirm(QStringLiteral("确定删除“") + fieldText(dishes, Field::DishName) + QStringLiteral("”吗？")))
        return false;

    ControlsOff off;
    int dishRec = 0, foodRec = 0;
    SaveRecordPositions(dishRec, foodRec);
    {
        // The dish-scroll and rename handlers must not refilter while rows go.
        const RefreshRun refreshOff;
        postIfEditing(dishes);
        const QString link = fieldText(dishes, Field::Link);
        // The foods view is narrowed to this dish's link, so only rows under the deleted dish go.
        foods.clearFilter();
        // An empty link matches the rows without one.
        foods.setFilter(DbFilter::Equal(Field::Link, link));
        {
            DbBulkWrite bulk(foods);
            // Each Delete removes a row from the filtered view, so repeatedly taking First empties
            // exactly this dish's foods.
            while (!foods.IsEmpty()) {
                foods.First();
                foods.Delete();
            }
            bulk.commit();
        }
        foods.clearFilter();
        // The dish goes after its foods, with the foods filter already cleared.
        dishes.Delete();
    }
    MarkShownDayChanged();
    workspaceView().CollectFoodCategories();
    workspaceView().RefreshResultPages(1, 0);
    // The foods follow the dish that is now current.
    const QString next = fieldText(dishes, Field::Link);
    if (!next.isEmpty()) foods.setFilter(DbFilter::Equal(Field::Link, next));
    RestoreRecordPositions(dishRec, foodRec);
    return true;
}

bool DeleteCurrentFood(bool ask, const QString& shownName) {
    RunState& rs = runState();
    ControlsOff off;
    int dishRec = 0, foodRec = 0;
    SaveRecordPositions(dishRec, foodRec);
    DbTable& foods = dm().DBTable_CY0;
    bool deleted = false;
    std::optional<BusyScope> renameOff;
    if (!rs.shown.onSummary() && foods.Active() && !foods.IsEmpty()) {
        bool go = true;
        if (ask) {
            const QString name = fieldText(foods, Field::Name);
            // With an empty name the generic question is asked; otherwise the caller's `shownName`
            // is used, not the field text.
            go = confirm(name.isEmpty() ? QStringLiteral("要删除当前记录吗？")
                                        : QStringLiteral("确定删除“") + shownName + QStringLiteral("”吗？"));
        }
        if (go) {
            renameOff.emplace(BusyMark::DishRenameOff);
            // A row still being inserted is cancelled rather than deleted; both count as deleted.
            if (foods.State() == DbState::Insert)
                foods.Cancel();
            else
                foods.Delete();
            deleted = true;
            if (!foods.IsEmpty()) {
                workspaceView().CollectFoodCategories();
                workspaceView().RefreshResultPages(ResultDays(), 0);
            }
        }
    }
    // These steps run even when nothing was deleted, so a refused or empty call still rewrites and
    // refilters the day.
    MarkShownDayChanged();
    // The rename guard covers the delete and the day marking, and is released before
    // DayRowsRewritten runs.
    renameOff.reset();
    DayRowsRewritten();
    workspaceView().CollectFoodCategories();
    RestoreMealFilters(dishRec, foodRec);
    if (rs.shown.currentDishRecNo >= 1 && dm().DBTable_MCY0.Active())
        dm().DBTable_MCY0.setRecNo(rs.shown.currentDishRecNo);
    // Clamped to the rows left: foodRec 5 with 4 rows remaining lands on row 4.
    if (foodRec >= 1 && foods.Active()) foods.setRecNo(std::min(foodRec, foods.RecordCount()));
    // The sums see the row gone even when the last row of the view went.
    if (deleted && foods.Active() && foods.IsEmpty()) workspaceView().RefreshResultPages(ResultDays(), 0);
    return deleted;
}

bool MoveCurrentDishToMeal(const QString& target) {
    DbTable& dishes = shownDishes();
    DbTable& foods = shownFoods();
    if (!dishes.Active() || dishes.IsEmpty()) return false;
    ControlsOff off;
    int dishRec = 0, foodRec = 0;
    SaveRecordPositions(dishRec, foodRec);
    const QString name = fieldText(dishes, Field::DishName);
    const QString link = fieldText(dishes, Field::Link);
    // Same form as BuildMoveTree's default link: moving dish "X" to 晚餐 links its foods to "晚餐X".
    const QString newLink = target + name;
    {
        // The rename handler would relink the rows a second time.
        const BusyScope renameOff(BusyMark::DishRenameOff);
        const BusyScope refreshOff(BusyMark::ResultRefresh);
        // Only the rows under the old link are touched; the dish row itself is rewritten after its
        // foods, with the filter cleared.
        foods.clearFilter();
        foods.setFilter(DbFilter::Equal(Field::Link, link));
        {
            // Each post takes the row out of this view.
            DbBulkWrite bulk(foods);
            while (!foods.IsEmpty()) {
                foods.First();
                foods.Edit();
                foods.FieldByName(Field::Meal).setAsString(target);
                foods.FieldByName(Field::Link).setAsString(newLink);
                foods.Post();
            }
            bulk.commit();
        }
        foods.clearFilter();
        dishes.Edit();
        dishes.FieldByName(Field::Meal).setAsString(target);
        dishes.FieldByName(Field::Link).setAsString(newLink);
        dishes.Post();
    }
    workspaceView().RefreshResultPages(ResultDays(), 0);
    RestoreMealFilters(dishRec, foodRec);
    MarkShownDayChanged();
    return true;
}

bool ClearWorkspace() {
    RunState& rs = runState();
    QString question;
    if (rs.config.labelMode())
        question = QStringLiteral("要清空产品名称列表吗？");
    else
        question = QStringLiteral("要清除周") + WeekdayChar(true, 0) + QStringLiteral("工作区全部食物吗？");
    const int tab = rs.shown.currentTab;
    // The note about the disk file is added only when the current tab has a data file name.
    const bool hasFile =
        tab >= 0 && tab < int(rs.shown.dataFileNames.size()) && !rs.shown.dataFileNames[size_t(tab)].isEmpty();
    if (hasFile) question += QStringLiteral("\r") + QStringLiteral("（不删除对应的磁盘文件）");
    if (!confirm(question)) return false;

    // The tables are closed before being emptied; any failure after this returns false with the
    // grids not rebound.
    CloseWorkTables();
    if (rs.shown.onSummary()) {
        if (!ResetSummaryTables()) return false;
    } else {
        if (!EmptyDayTables(rs.config.programFolder, tab)) return false;
        CloseWorkTables();
        // The day reopens from Working/ under the workspace prefix plus the tab number.
        if (!OpenDayTables(QStringLiteral("Working/"), rs.config.workspacePrefix() + QString::number(tab)))
            return false;
    }
    workspaceView().BindGrids(rs.shown.onSummary());
    if (tab >= 0 && tab < int(rs.shown.dataFileNames.size())) rs.shown.dataFileNames[size_t(tab)].clear();
    ShowFilePathStatus();
    workspaceView().CollectFoodCategories();
    RestoreMealFilters(0, 0);
    workspaceView().ClearResultPanels();
    // An empty day needs no saving; in week mode the week changed all the same.
    if (rs.config.saveMode == 1)
        WriteSaveAlter(QStringLiteral("1"), 10);
    else
        WriteSaveAlter(QStringLiteral("0"), tab);
    return true;
}

// --- Food grid Enter -----------------------------------------------------------------

bool RefuseInCategoryView() {
    // Only the category view (left page 1) refuses: it warns, presses breakfast and selects it.
    if (shownDay().leftPage != 1) return false;
    prompter().message(QStringLiteral("运行提示"), kCategoryViewWarning, MsgIcon::Warning, MbOk, MbOk);
    workspaceView().ShowMealPressed(QStringLiteral("早餐"));
    SelectMeal(kBreakfast);
    return true;
}

bool FoodGridEnter(int column, const QString& typedName, bool afterAmount) {
    RunState& rs = runState();
    if (RefuseInCategoryView()) return false;
    const bool wasClear = !afterAmount;
    bool listed = false;
    // Searching happens only on the first column, before an amount has been typed, and never on
    // the summary.
    if (wasClear && column == 0 && !rs.shown.onSummary()) {
        DbTable& foods = dm().DBTable_CY0;
        if (CheckMealForEntry()) {
            ControlsOff off;
            workspaceView().ShowAllCategoriesPressed();
            int dishRec = 0, foodRec = 0;
            SaveRecordPositions(dishRec, foodRec);
            listed = SearchFoodByText(typedName);
            if (listed) {
                // The food went under its dish: show that dish's foods.
                FilterFoodsByDish();
                RestoreRecordPositions(dishRec, foodRec);
                workspaceView().SelectFoodGridColumn(1);
            }
        } else if (foods.Active()) {
            // The refused typed row goes.
            if (foods.State() == DbState::Insert || foods.State() == DbState::Edit)
                foods.Cancel();
            else if (!foods.IsEmpty() && fieldText(foods, Field::Meal).isEmpty())
                foods.Delete();
        }
    }
    // Runs whenever `afterAmount` is false, also when the meal check refused; a category-view
    // refusal returns before this.
    if (wasClear)
        if (TDataModule1* d = DataModule1()) d->UserMovedOn();
    return listed;
}

// --- Extra meals -----------------------------------------------------------------------

ExtraMealFlags ReadStartupExtraMeals() {
    // At startup every extra meal defaults to hidden.
    return readFlags(OptionsIniPath(), {0, 0, 0});
}

ExtraMealFlags ReadWorkspaceExtraMeals() {
    TDataModule1* d = DataModule1();
    DbTable* foods = d ? &shownFoods() : nullptr;
    // The lambda runs only when the table exists and is open, thanks to short-circuit evaluation.
    const bool empty = !foods || !foods->Active() || [&] {
        // The whole table, whatever the meal filter shows.
        const DbFilter saved = foods->filter();
        if (saved.isEmpty()) return foods->IsEmpty();
        // Result refresh is held off while the filter is briefly lifted and put back.
        const BusyScope refreshOff(BusyMark::ResultRefresh);
        foods->clearFilter();
        const bool e = foods->IsEmpty();
        foods->setFilter(saved);
        return e;
    }();
    // An empty workspace takes its flags from Options.ini; otherwise from the tab's Sotra file. A
    // missing file gives all false, and a missing key defaults to lunch's snack shown.
    const QString path = empty ? OptionsIniPath() : workspaceSotraIni();
    if (!QFileInfo::exists(path)) return {};
    return readFlags(path, {0, 1, 0});
}

QString WorkspaceExtraMealsFile() {
    return workspaceSotraIni();
}

bool SaveWorkspaceExtraMeals(const ExtraMealFlags& shown) {
    const QString path = workspaceSotraIni();
    // A missing file counts as success with nothing written; the first failed write stops and
    // returns false.
    if (!QFileInfo::exists(path)) return true;
    IniFile ini(path);
    for (int i = 0; i < 3; ++i)
        if (!ini.writeInteger(QStringLiteral("SotraOption"), QStringLiteral("JC%1").arg(i + 1),
                              shown[size_t(i)] ? 1 : 0))
            return false;
    return true;
}

ExtraMealButtonTexts ExtraMealButton(int i, bool shown, bool startUp) {
    const QString snack = QString::fromUtf16(kSnackNames[i]);
    ExtraMealButtonTexts t;
    t.caption = shown ? QStringLiteral("－") : QStringLiteral("＋");
    t.hint =
        (shown ? QStringLiteral("点击取消") : QStringLiteral("点击增添")) + snack + QStringLiteral("按钮");
    // Shown: 480 at startup, else 470. Hidden: 260 for the first extra meal, 256 for the others.
    t.panelWidth = shown ? (startUp ? 480 : 470) : (i == 0 ? 260 : 256);
    return t;
}

// Example, shown {true,false,true}: h=68, jcTop {124,154,154}, pos ends at 184. That gives
// allDayTop 192, circleHeight 230 and a visible box. A hidden button still gets the current pos as
// its top.
MealButtonsLayout ArrangeMealButtons(const ExtraMealFlags& shown) {
    MealButtonsLayout l;
    int h = 8;
    for (bool s : shown)
        if (s) h += 30;
    l.jcTop[0] = 124;
    int pos = shown[0] ? 154 : 124;
    for (int i = 1; i < 3; ++i) {
        l.jcTop[size_t(i)] = pos;
        if (shown[size_t(i)]) pos += 30;
    }
    l.boxHeight = h;
    l.boxVisible = h > 8;
    l.circleHeight = h + 162;
    l.allDayTop = pos + 8;
    return l;
}

MealEnergyPageLayout SizeMealEnergyPage(const ExtraMealFlags& shown) {
    MealEnergyPageLayout l;
    int k = 0;
    for (int i = 0; i < 3; ++i) {
        // Uses the non-startup widths (470 when shown).
        l.panelWidth[size_t(i)] = ExtraMealButton(i, shown[size_t(i)]).panelWidth;
        if (shown[size_t(i)]) ++k;
    }
    // With k=2 shown: scrollRange 788+448=1236 and panel8Width 780+512=1292.
    l.scrollRange = 788 + 224 * k;
    l.panel8Width = 780 + 256 * k;
    l.narrowPanels = k > 0;
    return l;
}

// --- Dish-library category menus -------------------------------------------------------

std::optional<QStringList> ReadDishCategoryCaptions() {
    QString file;
    // Working/ is searched before CYLib/, and the first file found wins.
    for (const char* folder : {"Working/", "CYLib/"}) {
        file =
            FindPathNoCase(programConfig().programFolder, QLatin1String(folder) + QLatin1String("CyButton.lbs"));
        if (!file.isEmpty()) break;
    }
    if (file.isEmpty()) {
        prompter().message(kTipTitle, QStringLiteral(" CyButton.lbs 文件丢失 （Error 006） "),
                           MsgIcon::Critical, MbOk, MbOk);
        return std::nullopt;
    }
    const IniFile ini(file);
    QStringList captions;
    // Sections 1 to 16 are read; empty captions are skipped, so the list can be shorter and later
    // captions move up.
    for (int i = 1; i <= 16; ++i) {
        const QString c = ini.readString(QString::number(i), QStringLiteral("Caption"));
        if (!c.isEmpty()) captions << c;
    }
    return captions;
}

// --- Amount calculator -------------------------------------------------------------------

std::optional<double> CalculatorAmount(double value) {
    // On the summary no amount is taken; otherwise the value goes through RoundToDecimals with 1.
    if (shownDay().onSummary()) return std::nullopt;
    return RoundToDecimals(1, value);
}

std::optional<QString> AmountRefusal(double amount) {
    // Negatives are refused first. Zero and exactly kMaxFoodAmount pass; only amounts above it are
    // refused.
    if (amount < 0) return QStringLiteral("用量不能是负数，未录入。");
    if (amount > kMaxFoodAmount)
        return QStringLiteral("用量超过 %1，可能输错了，未录入。").arg(FloatToText(kMaxFoodAmount));
    return std::nullopt;
}
