#include "reports/ui/RecipePrint.h"

#include "core/DataModule.h"
#include "library/DishLibrary.h"
#include "reports/LabelReports.h"
#include "reports/ReportPrinter.h"

void PrintCurrentDish(TDataModule1& dm, bool preview) {
    // The printout reads the files: what is typed goes there first.
    PostOrCancelPendingRows(dm);
    const std::optional<RecipeData> recipe = CurrentRecipe(dm);
    if (!recipe) return;
    const Report report = BuildRecipeReport(*recipe);
    if (preview)
        reportPrinter().preview(report);
    else
        reportPrinter().print(report);
}
