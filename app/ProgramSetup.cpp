#include "app/ProgramSetup.h"

#include <QMenu>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Workspaces.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/TSotra30.h"
#include "core/ui/UpdateUi.h"
#include "evaluation/DefaultSettings.h"
#include "evaluation/IntakePages.h"
#include "evaluation/ui/FoodSourcesView.h"
#include "evaluation/ui/MealSharesView.h"
#include "evaluation/ui/PagodaView.h"
#include "evaluation/ui/ResultAreaUi.h"
#include "evaluation/ui/SettingsUi.h"
#include "evaluation/ui/TForm_Option.h"
#include "library/ui/DishLibraryUi.h"
#include "library/ui/LibraryUi.h"
#include "plan/ui/CategoryUi.h"
#include "evaluation/ui/PlanResults.h"
#include "plan/ui/PlanUi.h"
#include "plan/ui/RxCalculator.h"
#include "plan/ui/TForm_SwList.h"
#include "plan/ui/TForm_SwMove.h"
#include "plan/ui/TForm_YYCyName.h"
#include "plan/ui/TForm_YYQSwlr.h"
#include "plan/ui/TForm_YYSWIn.h"
#include "reports/ui/ReportsUi.h"
#include "reports/ui/DayExcelUi.h"
#include "reports/ui/TForm_ExcelMove.h"
#include "reports/ui/ExcelImportUi.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/StartupHeap.h"
#include "platform/ui/WindowBuffer.h"

namespace {

// The help menu's links to other parts: its calculator item writes into the
// plan's current food row, and the settings dialog looks its help up in the
// help window.
void InstallHelpLinks(TSotra30& w, PlanUi& plan) {
    QMenu* m = w.PopupMenu_Hehp;
    m->addSeparator();
    QAction* calc = w.addMenuItem(m, QStringLiteral("N30"), QStringLiteral("数值计算器"));
    // The grid keeps its own calculator-suppress mark; the menu opens the
    // calculator whatever it says.
    connectCommand(calc, &QAction::triggered, &w, [&w, &plan] {
        RunState& rs = runState();
        const QString title = QStringLiteral("运行提示");
        // The value goes into the current food row: not on the summary, not without a food.
        if (rs.shown.onSummary()) {
            prompter().message(title, QStringLiteral("在“汇总”工作区中不能录入数据"), MsgIcon::Warning, MbOk,
                               MbOk);
            return;
        }
        TDataModule1* dm = DataModule1();
        const bool hasFood = dm && dm->DBTable_CY0.Active() && !dm->DBTable_CY0.IsEmpty() &&
                             !dm->DBTable_CY0.FieldByName(Field::Name).asString().isEmpty();
        if (!hasFood) {
            prompter().message(title, QStringLiteral(" 要先录入食物名称！"), MsgIcon::Warning, MbOk, MbOk);
            return;
        }
        const QVariant amount = dm->DBTable_CY0.FieldByName(Field::Amount).value();
        const double start = amount.isValid() && !amount.isNull() ? amount.toDouble() : 0;
        std::optional<double> value;
        if (plan.runCalculator) {
            value = plan.runCalculator(start);
        } else {
            RxCalculator c(start, &w);
            if (c.exec() == QDialog::Accepted) value = c.value();
        }
        if (!value) return;
        plan.RxCalculator1Change(*value);
    });

    OptionHelpLookup = [](const QString& keyword) { ShowHelpKeyword(keyword); };
}

}  // namespace

void ShowProgramWindow(TSotra30& window) {
    window.PlaceWindow();
    window.FillWindowAfterFirstFrame();
    window.show();
    MapWindowBuffer(window);
}

void InstallProgramParts(TSotra30& window) {
    InstallDataFiles(window);
    // The result pages come first: the plan part shows its sums on them.
    PlanUi& plan = InstallPlanUi(window, *new PlanResults(window));
    InstallFoodEntryWindow(plan);
    InstallQuickEntryWindows(plan);
    InstallDishEntryWindow(plan);
    InstallPickListWindow(plan);
    InstallMoveFoodWindow(plan);
    InstallCategoryUi(window, plan);
    InstallLibraryUi(window, plan);
    InstallDishLibraryUi(window, plan);
    // The reference column follows the unit the defaults gave the day.
    window.hooks.ApplyDefaultSettings = [&window] {
        window.ApplyDayStatus(ApplyDefaultSettings());
        window.ShowIntakeVsReference();
    };
    window.hooks.NutrientsNotHeld = [] {
        QStringList names;
        if (TDataModule1* dm = DataModule1(); dm && dm->DBTable_SWCF.Active())
            for (int n : NutrientsNotHeld(dm->DBTable_SWCF)) names << NutrientName(n);
        return names;
    };
    InstallSettingsUi(window);
    InstallMealSharesPages(window);
    InstallFoodSourcesPage(window);
    InstallPagodaPage(window);
    InstallResultAreaUi(window);
    InstallHelpUi(window);
    InstallHelpLinks(window, plan);
    InstallUpdateUi(window);
    InstallReportsUi(window);
    InstallDayExcel(window);
    InstallMenuTransferUi(window);
    InstallExcelImportUi(window);
    // The allocator settings that made the start fast would keep freed
    // memory for the rest of the run.
    QObject::connect(&window, &TSotra30::startEnded, &window, [] {
        if (!EndStartupHeap()) qWarning("The C library kept the start-up heap's settings");
    });
    // A hook left unset makes its command do nothing without a word: say so
    // where the developer looks.
    for (const QString& name : UnsetProgramHooks(window)) qCritical("Program setup left %s unset", qPrintable(name));
}

const QStringList& HooksAwaitingUnbuiltParts() {
    static const QStringList waiting;
    return waiting;
}

QStringList UnsetProgramHooks(const TSotra30& window) {
    struct Hook {
        const char* name;
        bool set;
    };
    const Sotra30Hooks& h = window.hooks;
    QList<Hook> hooks{
        {"hooks.SaveDayByTab", bool(h.SaveDayByTab)},
        {"hooks.SaveWeek", bool(h.SaveWeek)},
        {"hooks.OpenDataFileAt", bool(h.OpenDataFileAt)},
        {"hooks.PostWorkspaceEdits", bool(h.PostWorkspaceEdits)},
        {"hooks.SelectMeal", bool(h.SelectMeal)},
        {"hooks.LoadExtraMealButtons", bool(h.LoadExtraMealButtons)},
        {"hooks.ArrangeMealButtons", bool(h.ArrangeMealButtons)},
        {"hooks.ApplyWorkspaceExtraMeals", bool(h.ApplyWorkspaceExtraMeals)},
        {"hooks.FlatSpeedButton_Mov1Click", bool(h.FlatSpeedButton_Mov1Click)},
        {"hooks.EntryWindowOpen", bool(h.EntryWindowOpen)},
        {"hooks.CloseEntryWindows", bool(h.CloseEntryWindows)},
        {"hooks.ClearResultPanels", bool(h.ClearResultPanels)},
        {"hooks.ClearResultCharts", bool(h.ClearResultCharts)},
        {"hooks.RefreshResultPages", bool(h.RefreshResultPages)},
        {"hooks.UpdateResultPageTitles", bool(h.UpdateResultPageTitles)},
        {"hooks.ShowIntakeVsReference", bool(h.ShowIntakeVsReference)},
        {"hooks.SetResultAreaSize", bool(h.SetResultAreaSize)},
        {"hooks.CollectFoodCategories", bool(h.CollectFoodCategories)},
        {"hooks.ShowCategoryButtons", bool(h.ShowCategoryButtons)},
        {"hooks.OpenOptionsDialog", bool(h.OpenOptionsDialog)},
        {"hooks.ApplyDefaultSettings", bool(h.ApplyDefaultSettings)},
        {"hooks.StatusPanelClick", bool(h.StatusPanelClick)},
        {"hooks.FinishInterruptedSettingsChange", bool(h.FinishInterruptedSettingsChange)},
        {"hooks.FinishInterruptedSettingsRecompute", bool(h.FinishInterruptedSettingsRecompute)},
        {"hooks.UnpackBaseData", bool(h.UnpackBaseData)},
        {"hooks.PrepareUserFoodFile", bool(h.PrepareUserFoodFile)},
        {"hooks.OpenUserFoodFile", bool(h.OpenUserFoodFile)},
        {"hooks.SelectRniRecord", bool(h.SelectRniRecord)},
        {"hooks.LoadFoodNames", bool(h.LoadFoodNames)},
        {"hooks.LoadDishNames", bool(h.LoadDishNames)},
        {"hooks.ShowUpdateForm", bool(h.ShowUpdateForm)},
        {"hooks.AbortUpdateCheck", bool(h.AbortUpdateCheck)},
        {"hooks.ShowReadme", bool(h.ShowReadme)},
        {"hooks.NutrientsNotHeld", bool(h.NutrientsNotHeld)},
        {"OptionHelpLookup", bool(OptionHelpLookup)},
        {"workspaceHooks().BuildWeeklySummary", bool(workspaceHooks().BuildWeeklySummary)},
        {"workspaceHooks().CloseSummaryTab", bool(workspaceHooks().CloseSummaryTab)},
        {"workspaceHooks().FinishPendingRecompute", bool(workspaceHooks().FinishPendingRecompute)},
    };
    const PlanUi* plan = planUi();
    hooks << Hook{"planUi()", plan != nullptr};
    if (plan) {
        // runCalculator stays unset on purpose: unset means the calculator dialog.
        hooks << Hook{"plan.createFoodEntryWindow", bool(plan->createFoodEntryWindow)}
              << Hook{"plan.createQuickEntryWindow", bool(plan->createQuickEntryWindow)}
              << Hook{"plan.createDishEntryWindow", bool(plan->createDishEntryWindow)}
              << Hook{"plan.showPickList", bool(plan->showPickList)}
              << Hook{"plan.showQuickEntry", bool(plan->showQuickEntry)}
              << Hook{"plan.showMoveFood", bool(plan->showMoveFood)}
              << Hook{"plan.showDishNameEntry", bool(plan->showDishNameEntry)}
              << Hook{"plan.findLibraryDish", bool(plan->findLibraryDish)}
              << Hook{"plan.openDishLibrary", bool(plan->openDishLibrary)};
    }
    const PlanResults* results = planResults();
    hooks << Hook{"planResults()", results != nullptr};
    // The plan part shows its sums on the installed pages.
    hooks << Hook{"plan.results", plan && results && &plan->results() == results};
    if (results) {
        hooks << Hook{"results.showOtherPage", bool(results->showOtherPage)}
              << Hook{"results.showPagodaComparison", bool(results->showPagodaComparison)}
              << Hook{"results.clearOtherPanels", bool(results->clearOtherPanels)}
              << Hook{"results.clearOtherCharts", bool(results->clearOtherCharts)}
              << Hook{"results.sizeMealEnergyPage", bool(results->sizeMealEnergyPage)};
    }
    const TDataModule1* dm = DataModule1();
    hooks << Hook{"DataModule1()", dm != nullptr};
    if (dm) {
        hooks << Hook{"dm.RecalcCurrentFood", bool(dm->RecalcCurrentFood)}
              << Hook{"dm.RequireWeightUnit", bool(dm->RequireWeightUnit)}
              << Hook{"dm.RecalcDayFoods", bool(dm->RecalcDayFoods)}
              << Hook{"dm.AddFoodToQuickList", bool(dm->AddFoodToQuickList)};
    }
    QStringList unset;
    for (const Hook& hook : hooks) {
        const QString name = QString::fromLatin1(hook.name);
        if (!hook.set && !HooksAwaitingUnbuiltParts().contains(name)) unset << name;
    }
    return unset;
}
