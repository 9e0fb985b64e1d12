#include "core/Workspaces.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/SilentViews.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "platform/IniFile.h"
#include "platform/KillPoints.h"
#include "platform/LookupHold.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"

namespace {

const QString kInfoTitle = QStringLiteral("提示");
const QString kRunTitle = QStringLiteral("运行提示");
const QString kWorking = QStringLiteral("Working/");
const QString kSummaryName = QStringLiteral("Sotra7");

SilentWorkspaceView g_silent;
WorkspaceView* g_view = nullptr;

TDataModule1& dm() {
    return *DataModule1();
}
WorkspaceView& view() {
    return workspaceView();
}

bool fileExists(const QString& folder, const QString& name) {
    return !FindPathNoCase(programConfig().programFolder, folder + name).isEmpty();
}

// Points a table at folder + name; opens it, creating it with `layout` first
// when the file is missing. False when that failed (the table is closed).
bool openOrCreate(DbTable& t, const QString& folder, const QString& name, const TableLayout& layout) {
    applyLayout(t, layout);
    t.setFolder(folder);
    t.setTableName(name);
    try {
        if (!t.Exists()) t.CreateTable();
        t.Open();
        return true;
    } catch (const DbError&) {
        t.Close();
        return false;
    }
}

// Empties folder + name through `t` and opens it; missing files are left alone.
bool emptyAndOpen(DbTable& t, const QString& folder, const QString& name) {
    t.Close();
    t.setFolder(folder);
    t.setTableName(name);
    if (!t.Exists()) return true;
    try {
        t.EmptyTable();
        t.Open();
        return true;
    } catch (const DbError&) {
        t.Close();
        return false;
    }
}

void fatalDataError(const QString& code) {
    view().CloseAllAndCleanUp();
    prompter().message(kRunTitle, QStringLiteral("数据错误，结束运行。（Error: %1）").arg(code),
                       MsgIcon::Critical, MbOk, MbOk);
    view().CloseMainWindow();
}

// Whether the open day food table holds a row whatever its filter: asked of
// its file on the connection the table shares, with no second component
// reading every row id.
bool dayHoldsFoodRows() {
    const DbTable& shown = dm().DBTable_CY0;
    return shown.Active() && shown.FileHasRows();
}

void markDayChanged() {
    const MarkDayChangedResult r = MarkDayChanged();
    if (r.statusPanel2) view().SetStatusPanel(2, *r.statusPanel2);
}

QString fileNamePart(const QString& stored) {
    const QString name = StoredFileName(stored);
    return name.isEmpty() ? stored : name;
}

const QStringList& sixMeals() {
    static const QStringList m{QStringLiteral("早餐"),   QStringLiteral("午餐"),   QStringLiteral("晚餐"),
                               QStringLiteral("早加餐"), QStringLiteral("午加餐"), QStringLiteral("晚加餐")};
    return m;
}

// A bulk rewrite of the shown workspace, with the summary mark when it
// builds the summary.
struct RewriteMarks {
    explicit RewriteMarks(bool withSummary) {
        if (withSummary) summary.emplace(BusyMark::SummaryBuilding);
    }
    BulkChange change;
    std::optional<BusyScope> summary;
};

}  // namespace

WorkspaceView& workspaceView() {
    return g_view ? *g_view : g_silent;
}

void setWorkspaceView(WorkspaceView* v) {
    g_view = v;
    setDataModuleView(v);
}

WorkspaceHooks& workspaceHooks() {
    static WorkspaceHooks hooks;
    return hooks;
}

// ---------------------------------------------------------------------------
// Opening and closing

bool OpenDayTables(const QString& folder, const QString& name) {
    if (!EnsureSubfolder(folder)) {
        prompter().info(kInfoTitle, QStringLiteral("文件创建失败！请将现有数据存盘，重新运行软件。"));
        return true;
    }
    if (TDataModule1* d = DataModule1()) d->GridsReady();
    bool ok = true;
    if (!openOrCreate(dm().DBTable_CY0, folder, name + QStringLiteral("_s.dat"), WorkspaceFoodTable())) {
        prompter().info(kInfoTitle, QStringLiteral("打开文件错误 Error: 00301"));
        ok = false;
    }
    if (!openOrCreate(dm().DBTable_MCY0, folder, name + QStringLiteral("_M.dat"), WorkspaceDishTable())) {
        prompter().info(kInfoTitle, QStringLiteral("打开文件错误 Error: 00302"));
        ok = false;
    }
    return ok;
}

bool OpenSummaryTables(const QString& folder, const QString& name) {
    bool ok = openOrCreate(dm().DBTable_MCY7, folder, name + QStringLiteral("_M.dat"), WorkspaceDishTable());
    ok = openOrCreate(dm().DBTable_CY7, folder, name + QStringLiteral("_s.dat"), WorkspaceFoodTable()) && ok;
    return ok;
}

void ShowSummaryLeftInWorking() {
    if (!fileExists(kWorking, kSummaryName + QStringLiteral("_s.dat"))) return;
    TDataModule1& d = dm();
    bool whole = false;
    bool rows = false;
    if (OpenSummaryTables(kWorking, kSummaryName)) {
        // Asked of the files: the foods' link filter hides them without dishes.
        const bool foods = dbFileHasRows(d.DBTable_CY7.filePath());
        rows = foods || dbFileHasRows(d.DBTable_MCY7.filePath());
        // The build writes the settings last, with the number of days summed.
        whole = foods && IniFile(programConfig().path(kWorking + kSummaryName + QStringLiteral(".ini")))
                                 .readInteger(QStringLiteral("SotraOption"), QStringLiteral("Works"), 0) > 0;
    }
    if (whole) {
        if (view().TabCount() <= 7) view().AddSummaryTab();
    } else if (rows) {
        ResetSummaryTables();
    }
    for (DbTable* t : {&d.DBTable_MCY7, &d.DBTable_CY7, &d.DBSave_MCY, &d.DBSave_CY}) t->Close();
}

bool OpenExistingDayTables(const QString& folder, const QString& name) {
    if (!EnsureSubfolder(folder)) {
        prompter().info(kInfoTitle, QStringLiteral("文件夹创建失败！重新运行软件再试试。"));
        return true;
    }
    bool ok = true;
    auto openExisting = [&](DbTable& t, const QString& file, const QString& error) {
        // A missing file leaves the component closed: it must not go on
        // showing another workspace's rows.
        t.Close();
        t.setFolder(folder);
        t.setTableName(file);
        if (!t.Exists()) return;
        try {
            t.Open();
        } catch (const DbError&) {
            t.Close();
            prompter().message(kInfoTitle, error, MsgIcon::Critical, MbOk, MbOk);
            ok = false;
        }
    };
    openExisting(dm().DBTable_CY0, name + QStringLiteral("_s.dat"),
                 QStringLiteral("打开文件错误 Error: 0301"));
    openExisting(dm().DBTable_MCY0, name + QStringLiteral("_M.dat"),
                 QStringLiteral("打开文件错误 Error: 0302"));
    return ok;
}

void CloseWorkTables() {
    TDataModule1& d = dm();
    for (DbTable* t : {&d.DBTable_MCY0, &d.DBTable_CY0, &d.DBTable_MCY7, &d.DBTable_CY7, &d.DBSave_MCY,
                       &d.DBSave_CY, &d.DBTable_TempM, &d.DBTable_TempS, &d.DBTable_TempT, &d.DBTable_XS})
        t->Close();
}

bool EmptyDayTables(const QString& programFolder, int n) {
    const QString folder = programFolder + kWorking;
    const QString name = programConfig().workspacePrefix() + QString::number(n);
    if (!emptyAndOpen(dm().DBSave_MCY, folder, name + QStringLiteral("_M.dat"))) {
        fatalDataError(QStringLiteral("00203"));
        return false;
    }
    if (!emptyAndOpen(dm().DBSave_CY, folder, name + QStringLiteral("_s.dat"))) {
        fatalDataError(QStringLiteral("00204"));
        return false;
    }
    return true;
}

bool ResetSummaryTables() {
    CloseWorkTables();
    if (!emptyAndOpen(dm().DBSave_CY, kWorking, kSummaryName + QStringLiteral("_s.dat"))) {
        fatalDataError(QStringLiteral("00201"));
        return false;
    }
    if (!emptyAndOpen(dm().DBSave_MCY, kWorking, kSummaryName + QStringLiteral("_M.dat"))) {
        fatalDataError(QStringLiteral("00202"));
        return false;
    }
    OpenSummaryTables(kWorking, kSummaryName);
    return true;
}

bool OpenOrCreateSaveCopies(const QString& folder, const QString& prefix) {
    if (!EnsureSubfolder(folder)) return false;
    TDataModule1& d = dm();
    d.DBSave_MCY.Close();
    d.DBSave_CY.Close();
    const bool dish =
        openOrCreate(d.DBSave_MCY, folder, prefix + QStringLiteral("_M.dat"), WorkspaceDishStagingTable());
    const bool food =
        openOrCreate(d.DBSave_CY, folder, prefix + QStringLiteral("_S.dat"), WorkspaceFoodTable());
    return dish && food;
}

bool PrepareSaveCopies(const QString& folder, const QString& prefix) {
    return OpenOrCreateSaveCopies(folder, prefix);
}

bool PointSaveTablesAtTemp(bool empty) {
    TDataModule1& d = dm();
    const QString prefix = programConfig().workspacePrefix();
    const QString temp = QStringLiteral("Temp_/");
    bool ok = true;
    const std::pair<DbTable*, QString> items[] = {{&d.DBSave_MCY, prefix + QStringLiteral("_M.Dat")},
                                                  {&d.DBSave_CY, prefix + QStringLiteral("_S.Dat")}};
    for (const auto& [t, name] : items) {
        t->Close();
        t->setFolder(temp);
        t->setTableName(name);
        try {
            if (!t->Exists()) {
                t->CreateTable();
            } else if (empty) {
                t->EmptyTable();
            }
            t->Open();
        } catch (const DbError&) {
            t->Close();
            ok = false;
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Showing a workspace

void TabControl1Change() {
    RunState& rs = runState();
    rs.shown.entryMode = rs.shown.rememberedEntryMode;
    view().EntryModeChanged(rs.shown.entryMode);
    ShowCurrentWorkspace(0);
    view().CheckWorkspaceSettings();
    QCoreApplication::processEvents();
    view().FocusEntryGrid();
}

void ShowCurrentWorkspace(int a, bool letEventsIn) {
    RunState& rs = runState();
    TDataModule1& d = dm();
    d.currentDishName.clear();
    if (view().EntryWindowOpen()) view().CloseEntryWindows();

    // The window's layout routine takes 9 for dish mode and 8 for list mode.
    view().SetEntryModeLayout(rs.shown.entryMode == DishMode ? 9 : 8);
    view().ClearResultPanels();
    {
        ControlsOff off;
        if (rs.shown.onSummary()) {
            view().ShowAllCategoriesPressed();
            view().ShowMealPressed(QStringLiteral("全日"));
            rs.shown.currentMeal = kAllDay;
            view().ResetAllDayButtonFont();
            rs.shown.entryMode = ListMode;
            view().SwitchToListMode();
            view().ShowModeButtons(false);
            if (OpenSummaryTables(kWorking, kSummaryName)) {
                view().BindGrids(true);
                view().CollectFoodCategories();
                view().RefreshResultPages(ReadDayWorks(7), 0);
                view().SetFoodGridReadOnly(true);
                view().SetFoodGridButton(false);
                DayRowsRewritten();
            }
            ShowFilePathStatus();
            if (d.DBTable_MCY7.IsEmpty()) {
                view().SetCaption(rs.config.titleText);
                view().ClearResultCharts();
                rs.shown.leftPage = 0;
                view().ShowLeftPage(0);
            } else {
                view().SetCaption(fileNamePart(rs.shown.summaryCaption));
            }
        } else {
            if (letEventsIn) QCoreApplication::processEvents();
            OpenCurrentDay(kWorking, a);
            view().SetFoodGridReadOnly(false);
        }
        view().ApplyWorkspaceExtraMeals();
        if (QFileInfo::exists(CurrentDayIniPath()))
            view().ApplyDayStatus(ShowDayStatus());
        else
            view().ResetStatusTexts();
        view().UpdateResultPageTitles();
    }
}

int OpenCurrentDay(const QString& folder, int a) {
    RunState& rs = runState();
    if (!OpenDayTables(folder, rs.config.workspacePrefix() + QString::number(rs.shown.currentTab))) return 1;
    view().BindGrids(rs.shown.onSummary());
    // The meal filter of the day shown before may hide every row of this one:
    // the day counts as empty only when it holds no rows at all, or its
    // numbers would never be shown.
    if (!dayHoldsFoodRows()) {
        view().ClearResultCharts();
        rs.shown.leftPage = 0;
        view().ShowLeftPage(0);
        // A new day asks for a file name on its first save.
        if (rs.config.saveMode == 0) WriteDialogFlag(QStringLiteral("1"), rs.shown.currentTab);
        ShowFilePathStatus();
        return 0;
    }
    view().SetFoodGridReadOnly(false);
    view().SetFoodGridButton(true);
    view().CollectFoodCategories();
    view().ShowCategoryButtons();
    RefreshAllDay(a);
    ShowFilePathStatus();
    return 1;
}

void RefreshAllDay(int a) {
    RunState& rs = runState();
    ControlsOff off;
    view().ShowMealPressed(QStringLiteral("全日"));
    rs.shown.currentMeal = kAllDay;
    ClearDayFilters();
    view().RefreshResultPages(rs.shown.onSummary() ? ReadDayWorks(7) : 1, a);
}

void ShowFilePathStatus() {
    const RunState& rs = runState();
    view().SetCaption(rs.config.titleText);
    const int tab = rs.shown.currentTab;
    if (tab < 0 || tab >= int(rs.shown.dataFileNames.size())) return;
    const QString& name = rs.shown.dataFileNames[size_t(tab)];
    if (name.isEmpty()) return;
    view().SetCaption(fileNamePart(name));
    // The name is kept without its extension; the file on disk says which
    // letter case the extension has.
    const QString withExtension = name + (rs.config.labelMode() ? QStringLiteral(".ybq") : QStringLiteral(".dtx"));
    const QFileInfo fi(withExtension);
    const QString onDisk = FindPathNoCase(fi.absolutePath(), fi.fileName());
    view().SetStatusPanel(4, QStringLiteral(" 文件路径: ") + (onDisk.isEmpty() ? withExtension : onDisk));
}

void PageControl1Change(int page) {
    RunState& rs = runState();
    rs.shown.leftPage = page;
    if (page == 0) {
        // The summary is shown in list mode only: in dish mode a move in the
        // dish grid would filter its food rows down to one merged dish.
        if (!rs.shown.onSummary()) rs.shown.entryMode = rs.shown.rememberedEntryMode == DishMode ? DishMode : rs.shown.entryMode;
        view().EntryModeChanged(rs.shown.entryMode);
        view().ShowMealPressed(QStringLiteral("全日"));
        view().SelectMeal(kAllDay);
        return;
    }
    view().ClearCategoryLabels();
    if (view().EntryWindowOpen()) view().CloseEntryWindows();
    view().CollectFoodCategories();
    view().ShowCategoryButtons();
    ClearDayFilters();
    if (rs.shown.onSummary())
        OpenSummaryTables(kWorking, kSummaryName);
    else
        OpenExistingDayTables(kWorking, QStringLiteral("Sotra") + QString::number(rs.shown.currentTab));
    view().ShowAllCategoriesPressed();
    RefreshAllDay(0);
}

// ---------------------------------------------------------------------------
// Counting

namespace {

bool openOn(const DbTable& t, const QString& name) {
    return t.Active() && t.folder() == kWorking && t.tableName() == name;
}

// The shown day's (or the summary's) components are open on its files.
bool shownTablesOpen(RunState& rs) {
    TDataModule1& d = dm();
    if (rs.shown.onSummary())
        return openOn(d.DBTable_MCY7, kSummaryName + QStringLiteral("_M.dat")) &&
               openOn(d.DBTable_CY7, kSummaryName + QStringLiteral("_s.dat"));
    const QString name = rs.config.workspacePrefix() + QString::number(rs.shown.currentTab);
    return openOn(d.DBTable_CY0, name + QStringLiteral("_s.dat")) &&
           openOn(d.DBTable_MCY0, name + QStringLiteral("_M.dat"));
}

// Filled days of 0..6, counted up to `enough`.
int countFilledDays(int enough) {
    RunState& rs = runState();
    TDataModule1& d = dm();
    ClearDayFilters();
    int count = 0;
    // Set when a day's components were opened in place of the shown day's.
    bool reopened = false;
    for (int n = 0; n <= 6 && count < enough; ++n) {
        const QString name = QStringLiteral("Sotra") + QString::number(n);
        if (!fileExists(kWorking, name + QStringLiteral("_s.dat"))) continue;
        // Asked of the file: no component is opened on each day. On the
        // session of the day's components: the shown day's connection serves.
        const QString dishes = rs.config.path(kWorking + name + QStringLiteral("_M.dat"));
        if (QFileInfo(dishes).isFile()) {
            try {
                if (dbFileHasRows(dishes, d.DBISAMSession1)) ++count;
                continue;
            } catch (const DbError&) {
                // The components' open says what is wrong with it.
            }
        }
        // A meal filter left from the shown day must not hide dishes.
        d.DBTable_MCY0.clearFilter();
        reopened = true;
        if (OpenExistingDayTables(kWorking, name) && d.DBTable_MCY0.RecordCount() > 0) ++count;
    }
    // Files asked directly leave the shown day's open components as they are.
    if (!reopened && shownTablesOpen(rs)) return count;
    if (rs.shown.onSummary())
        OpenSummaryTables(kWorking, kSummaryName);
    else
        OpenDayTables(kWorking, rs.config.workspacePrefix() + QString::number(rs.shown.currentTab));
    return count;
}

}  // namespace

int CountFilledDays() { return countFilledDays(7); }

bool AnyFilledDay() { return countFilledDays(1) > 0; }

bool DayHasEntries(int n) {
    TDataModule1& d = dm();
    OpenExistingDayTables(kWorking, programConfig().workspacePrefix() + QString::number(n));
    return d.DBTable_MCY0.RecordCount() > 0 || d.DBTable_CY0.RecordCount() > 0;
}

bool ShowSettingsOfFilledDay() {
    const RunState& rs = runState();
    if (rs.shown.onSummary() || ReadWeightUnitName(CurrentDayIniPath()).isEmpty() || !dayHoldsFoodRows())
        return false;
    view().ApplyDayStatus(ShowDayStatus());
    // The start showed the snacks of Options.ini; a day with foods has its own.
    view().ApplyWorkspaceExtraMeals();
    return true;
}

bool DayHasData(int n) {
    const RunState& rs = runState();
    TDataModule1& d = dm();
    if (!fileExists(kWorking, rs.config.workspacePrefix() + QString::number(n) + QStringLiteral("_M.dat")))
        return false;
    ClearDayFilters();
    if (rs.shown.onSummary()) {
        OpenSummaryTables(kWorking, kSummaryName);
        return d.DBTable_MCY7.RecordCount() > 0 && d.DBTable_CY7.RecordCount() > 0;
    }
    OpenExistingDayTables(kWorking, rs.config.workspacePrefix() + QString::number(n));
    return d.DBTable_MCY0.RecordCount() > 0 && d.DBTable_CY0.RecordCount() > 0;
}

bool AnyWorkspaceChanged() {
    // Eight flags of one settings file: it is checked on disk once.
    const LookupHold lookups;
    if (ReadSaveMode().mode == 1) return ReadSaveAlter(10) == 1;
    for (int n = 0; n <= 6; ++n)
        if (ReadSaveAlter(n) == 1) return true;
    return false;
}

bool DaysReadyToUse() {
    const auto& finish = workspaceHooks().FinishPendingRecompute;
    return !finish || finish();
}

// ---------------------------------------------------------------------------
// Summary and sorting

bool StartSummary(int n) {
    RunState& rs = runState();
    // Cleared however the build ends (a table error leaves by exception).
    DishRenameOffRun renameOff;
    bool result = false;
    if (n < 2) {
        prompter().message(kRunTitle, QStringLiteral("要有两天以上的数据才能汇总"), MsgIcon::Information,
                           MbOk, MbOk);
    } else if (OpenSummaryTables(kWorking, kSummaryName)) {
        // Written again at the end of the build: a build cut short leaves
        // none, so the next start does not take its rows for a summary.
        QFile::remove(programConfig().path(kWorking + kSummaryName + QStringLiteral(".ini")));
        view().ShowMealPressed(QStringLiteral("全日"));
        rs.shown.currentMeal = kAllDay;
        view().ShowAllCategoriesPressed();
        if (ResetSummaryTables()) {
            KillPoint("summary: tables emptied");
            auto& build = workspaceHooks().BuildWeeklySummary;
            result = build ? build(n) : false;
            view().SetFoodGridReadOnly(true);
            view().SetFoodGridButton(false);
        }
    }
    return result;
}

void RunSummaryCommand() {
    RunState& rs = runState();
    TDataModule1& d = dm();
    if (rs.config.referenceMode == 3) {
        prompter().info(
            kInfoTitle,
            QStringLiteral("在当前“中小学生营养午餐”模式下，暂不提供汇总功能。\r"
                           "要想使用此功能，请点击顶行“设置”按钮，在“参考摄入量”栏中选择其它选项。"));
        return;
    }
    view().CloseEntryWindows();
    // Not summed from days of which some hold the old settings' values.
    if (!DaysReadyToUse()) return;
    std::optional<BusyScope> building(std::in_place, BusyMark::SummaryBuilding);
    rs.shown.entryMode = ListMode;
    view().SwitchToListMode();

    const int n = CountFilledDays();
    if (StartSummary(n)) {
        if (view().TabCount() <= 7) view().AddSummaryTab();
        view().SelectTab(7);
        rs.shown.currentTab = 7;
        view().BindGrids(true);
        view().ShowModeButtons(false);
        {
            ControlsOff off;
            ReloadCurrentDay();
            ClearDayFilters();
        }
        building.reset();
        // The build merges only days with foods and stores their count as
        // Works; the count above also takes days with dishes only.
        const QString days =
            QString::number(IniFile(rs.config.path(QStringLiteral("Working/Sotra7.ini")))
                                .readInteger(QStringLiteral("SotraOption"), QStringLiteral("Works"), n));
        prompter().message(kInfoTitle, days + QStringLiteral("日汇总完毕"), MsgIcon::Information, MbYes,
                           MbYes);
        rs.shown.summaryCaption = d.DBTable_MCY7.IsEmpty() ? rs.config.titleText : days + QStringLiteral("日汇总结果");
        view().SetCaption(rs.shown.summaryCaption);
        if (ReadSaveMode().mode == 1) WriteSaveAlter(QStringLiteral("1"), 10);
        view().ApplyDayStatus(ShowDayStatus());
    } else {
        TabControl1Change();
    }
    view().UpdateResultPageTitles();
}

void fcImageBtn1Click() {
    if (auto& close = workspaceHooks().CloseSummaryTab) close(0, QString());
    ShowCurrentWorkspace(0);
}

bool ReloadCurrentDay() {
    RunState& rs = runState();
    ClearDayFilters();
    const int tab = rs.shown.currentTab;
    bool copied = false;
    {
        RewriteMarks marks(true);
        // Without complete copies the day keeps its rows as they are.
        copied = PrepareSaveCopies(QStringLiteral("Temp_/"), rs.config.workspacePrefix()) &&
                 CopyDayToTempByMeal(tab, QStringLiteral("当日"));
        if (copied) RefillDayFromTemp(tab);
    }
    RefreshAllDay(0);
    if (rs.shown.onSummary()) {
        rs.shown.entryMode = ListMode;
        view().EntryModeChanged(ListMode);
        if (dm().DBTable_CY7.Active()) dm().DBTable_CY7.First();
    }
    dm().DBSave_MCY.Close();
    dm().DBSave_CY.Close();
    markDayChanged();
    return copied;
}

WorkspaceSortResult SortCurrentWorkspace() {
    RunState& rs = runState();
    TDataModule1& d = dm();
    const bool summary = rs.shown.onSummary();
    const QString name = summary ? kSummaryName : rs.config.workspacePrefix() + QString::number(rs.shown.currentTab);
    const QStringList files{rs.config.path(kWorking + name + QStringLiteral("_M.dat")),
                            rs.config.path(kWorking + name + QStringLiteral("_s.dat"))};
    QTemporaryDir aside(rs.config.path(QStringLiteral("Temp_/sort-XXXXXX")));
    bool copied = aside.isValid();
    for (const QString& f : files)
        copied = copied && (!QFileInfo::exists(f) || CopyFileTo(f, aside.filePath(QFileInfo(f).fileName())));
    if (!copied)
        return {WorkspaceSortResult::NotCopiedAside,
                QStringLiteral("could not copy the workspace aside before sorting")};

    WorkspaceSortResult r;
    bool rewritten = false;
    try {
        rewritten = ReloadCurrentDay();
    } catch (const DbError& e) {
        r.error = QString::fromUtf8(e.what());
    }
    DbTable& dishes = summary ? d.DBTable_MCY7 : d.DBTable_MCY0;
    DbTable& foods = summary ? d.DBTable_CY7 : d.DBTable_CY0;
    if (r.error.isEmpty() && dishes.Active() && foods.Active()) {
        if (!rewritten)
            return {WorkspaceSortResult::NoWorkingCopies,
                    QStringLiteral("could not make the working copies for sorting")};
        return r;
    }

    for (DbTable* t :
         {&d.DBTable_MCY0, &d.DBTable_CY0, &d.DBTable_MCY7, &d.DBTable_CY7, &d.DBSave_MCY, &d.DBSave_CY})
        t->Close();
    for (const QString& f : files) {
        const QString copy = aside.filePath(QFileInfo(f).fileName());
        // Replaced whole: a kill here leaves the file sorted or as it was.
        if (QFileInfo::exists(copy)) CopyFileTo(copy, f);
    }
    r.outcome = WorkspaceSortResult::RolledBack;
    return r;
}

bool CopyDayToTempByMeal(int tab, const QString& kind) {
    RunState& rs = runState();
    TDataModule1& d = dm();
    RewriteMarks marks(true);
    if (tab != 7) {
        if (!OpenDayTables(kWorking, rs.config.workspacePrefix() + QString::number(tab))) return false;
        if (!PointSaveTablesAtTemp(true)) return false;
        const bool listMode = rs.shown.entryMode == ListMode;
        QStringList meals;
        if (kind == QStringLiteral("当日"))
            meals = rs.config.labelMode() ? QStringList{kAllDay} : sixMeals();
        else
            meals = {kind};
        for (const QString& meal : meals) CopyMealDishesToSave(meal, d.DBTable_MCY0, d.DBTable_CY0);
        if (listMode) {
            ReadButtonMov();
            rs.shown.entryMode = ListMode;
            view().SwitchToListMode();
        }
        return true;
    }
    if (!OpenDayTables(kWorking, kSummaryName)) return false;
    if (!PointSaveTablesAtTemp(true)) return false;
    // The dishes too: without them a saved summary opens with empty pages.
    d.DBTable_MCY0.clearFilter();
    AppendRowsByPosition(d.DBTable_MCY0, d.DBSave_MCY, 4);
    QStringList meals = sixMeals();
    meals << QStringLiteral("加餐");
    for (const QString& meal : meals) CopyMealFoodsToSave(meal, d.DBTable_CY0);
    return true;
}

void RefillDayFromTemp(int tab) {
    RunState& rs = runState();
    TDataModule1& d = dm();
    if (tab == 7) {
        d.DBTable_MCY0.Close();
        d.DBTable_CY0.Close();
    } else {
        d.DBTable_MCY7.Close();
        d.DBTable_CY7.Close();
    }
    ClearDayFilters();
    RewriteMarks marks(false);
    const QString prefix = rs.config.workspacePrefix();
    const QString foodError = QStringLiteral("辅库清空打开失败 [Working\\CY]");
    const QString dishError = QStringLiteral("主库清空打开失败 [Working\\MCY]");
    // The old rows go in the same transaction as the new ones come: a failure
    // or a kill leaves each table as it was or as it is meant to be.
    auto refill = [](DbTable& from, DbTable& to, int fields) {
        if (!from.Active()) return;
        from.clearFilter();
        DbBulkWrite bulk(to);
        to.EmptyTable();
        AppendRowsByPosition(from, to, fields);
        bulk.commit();
    };
    if (tab == 7) {
        if (!OpenTableAt(d.DBTable_CY7, kWorking, prefix + QStringLiteral("7_s.dat"), false)) {
            prompter().info(kInfoTitle, foodError);
            return;
        }
        refill(d.DBSave_CY, d.DBTable_CY7, 44);
        return;
    }
    const QString name = prefix + QString::number(tab);
    const bool dishOpen = OpenTableAt(d.DBTable_MCY0, kWorking, name + QStringLiteral("_M.dat"), false);
    const bool foodOpen = OpenTableAt(d.DBTable_CY0, kWorking, name + QStringLiteral("_s.dat"), false);
    if (!foodOpen) prompter().info(kInfoTitle, foodError);
    if (!dishOpen) prompter().info(kInfoTitle, dishError);
    if (foodOpen) refill(d.DBSave_CY, d.DBTable_CY0, 44);
    if (dishOpen) refill(d.DBSave_MCY, d.DBTable_MCY0, 4);
}
