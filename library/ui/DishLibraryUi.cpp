/*
 * Adds two ways into the dish library window: an item in the main window's "数据库" menu, and the
 * plan's openDishLibrary hook. The hook first closes the shared dish tables and opens the window
 * only after the event loop has run again. Each way refreshes the dish entry windows' name lists
 * when the library window closes.
 */
#include "library/ui/DishLibraryUi.h"

#include <QMenu>
#include <QTimer>

#include "core/DataModule.h"
#include "core/ui/TSotra30.h"
#include "library/ui/TForm_CYBase.h"
#include "plan/ui/PlanUi.h"
#include "platform/ui/Command.h"

void OpenDishLibraryWindow(TSotra30& window) {
    // Without a food entry host the window has nothing to add ingredients through, so the call
    // returns without opening anything.
    FoodEntryHost* host = planFoodEntryHost();
    if (!host) return;
    OpenDishLibraryWindow(&window, *host, [&window] {
        // The dish entry windows list what the library now holds.
        if (window.hooks.LoadDishNames) window.hooks.LoadDishNames();
    });
}

void OpenSWBase(TSotra30& window) {
    // With no data module the tables are not closed, but the window is still asked for; the
    // QWidget overload then returns null because it finds no module either.
    if (TDataModule1* dm = DataModule1())
        for (DbTable* t : {&dm->DBTable_CYName, &dm->DBTable_TempM, &dm->DBTable_TempS, &dm->DBTable_CyBaseM,
                           &dm->DBTable_CyBaseS})
            t->Close();
    OpenDishLibraryWindow(window);
}

void InstallDishLibraryUi(TSotra30& window, PlanUi& plan) {
    if (auto* library = window.findChild<QMenu*>(QStringLiteral("PopupMenu_Ku"))) {
        QAction* item = window.addMenuItem(library, QStringLiteral("N_CYBase"), QStringLiteral("成品菜肴库"));
        connectCommand(item, &QAction::triggered, &window, [&window] { OpenDishLibraryWindow(window); });
    }
    plan.openDishLibrary = [&window] {
        // A zero-delay single shot defers the open until control is back in the event loop, so the
        // dish entry window that asked can finish and go first; runCommand then runs it as the
        // other window commands are run.
        QTimer::singleShot(0, &window, [&window] { runCommand([&] { OpenSWBase(window); }); });
    };
}
