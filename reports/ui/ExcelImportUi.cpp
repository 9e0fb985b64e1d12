#include "reports/ui/ExcelImportUi.h"

#include <QAction>

#include "core/ui/TSotra30.h"
#include "platform/ui/Command.h"
#include "reports/ExcelImport.h"

void InstallExcelImportUi(TSotra30& window) {
    QAction* item = window.menuItem(QStringLiteral("Excel2"));
    if (!item) return;
    connectCommand(item, &QAction::triggered, &window, [&window] {
        // The foods are looked up in the food table that start-up loads late.
        window.FinishStart();
        ImportDayFromExcel();
    });
}
