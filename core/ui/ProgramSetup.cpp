#include "core/ui/ProgramSetup.h"

#include "core/ui/HelpWindow.h"
#include "core/ui/TSotra30.h"
#include "core/ui/UpdateUi.h"
#include "evaluation/DefaultSettings.h"
#include "evaluation/ui/FoodSourcesView.h"
#include "evaluation/ui/MealSharesView.h"
#include "evaluation/ui/PagodaView.h"
#include "evaluation/ui/ResultAreaUi.h"
#include "evaluation/ui/SettingsUi.h"
#include "library/ui/LibraryUi.h"
#include "plan/ui/CategoryUi.h"
#include "plan/ui/PlanUi.h"
#include "plan/ui/TForm_SwList.h"
#include "plan/ui/TForm_SwMove.h"
#include "plan/ui/TForm_YYCyName.h"
#include "plan/ui/TForm_YYQSwlr.h"
#include "plan/ui/TForm_YYSWIn.h"

void InstallProgramParts(TSotra30& window) {
    InstallDataFiles(window);
    PlanUi& plan = InstallPlanUi(window);
    InstallFoodEntryWindow(plan);
    InstallQuickEntryWindows(plan);
    InstallDishEntryWindow(plan);
    InstallPickListWindow(plan);
    InstallMoveFoodWindow(plan);
    InstallCategoryUi(window, plan);
    InstallLibraryUi(window, plan);
    window.hooks.ApplyDefaultSettings = [&window] { window.ApplyDayStatus(ApplyDefaultSettings()); };
    InstallSettingsUi(window);
    InstallMealSharesPages(window);
    InstallFoodSourcesPage(window);
    InstallPagodaPage(window);
    InstallResultAreaUi(window);
    InstallHelpUi(window, plan);
    InstallUpdateUi(window);
}
