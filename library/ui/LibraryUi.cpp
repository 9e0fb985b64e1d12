#include "library/ui/LibraryUi.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "core/DataModule.h"
#include "core/ui/TSotra30.h"
#include "library/UserFoodFile.h"
#include "library/ui/TForm_SWBase.h"
#include "plan/ui/PlanUi.h"
#include "plan/ui/TForm_YYSWIn.h"
#include "platform/CommandGuard.h"

namespace {

// A tool button with a menu, placed before the window's help button.
QMenu* addToolMenu(TSotra30& w, const char* buttonName, const QString& caption, const char* menuName) {
    auto* bar = w.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    auto* menu = new QMenu(&w);
    menu->setObjectName(QLatin1String(menuName));
    if (!bar) return menu;
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(buttonName));
    b->setText(caption);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    QAction* before = nullptr;
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) && bar->widgetForAction(a)->objectName() == QLatin1String("ToolButton_Help"))
            before = a;
    bar->insertWidget(before, b);
    return menu;
}

}  // namespace

void InstallLibraryUi(TSotra30& window, PlanUi& plan) {
    window.hooks.OpenUserFoodFile = [] {
        if (TDataModule1* dm = DataModule1())
            runCommand([dm] { OpenUserFoodFile(RememberedUserFoodFile(), dm->DBTable_SWCF, UserFoodMode::Open); });
    };

    QMenu* library = addToolMenu(window, "ToolButton_Ku", QStringLiteral("数据库"), "PopupMenu_Ku");
    QObject::connect(window.addMenuItem(library, QStringLiteral("N_SWBase"), QStringLiteral("食物成分库")),
                     &QAction::triggered, &window, [&window] { OpenFoodLibraryEditor(&window); });

    // The food entry window's "编辑" opens the editor.
    auto create = plan.createFoodEntryWindow;
    plan.createFoodEntryWindow = [create, &window](QWidget* parent) -> QWidget* {
        QWidget* w = create ? create(parent) : nullptr;
        if (auto* entry = qobject_cast<TForm_YYSWIn*>(w))
            entry->openFoodLibrary = [&window] { OpenFoodLibraryEditor(&window); };
        return w;
    };
}
