/*
 * Builds the main tool bar's "数据库" and "查询" menus and hooks the start-up merge of the user food
 * file into the main window. PrepareUserFoodFile hands out a step that unpacks the built-in foods
 * into a FoodsUnpackedAhead shared with OpenUserFoodFile. OpenUserFoodFile later takes that state
 * and rebuilds the working food table in Open mode from the remembered file. The query items open
 * one query window on the page given by their tag. It also wraps plan.createFoodEntryWindow so
 * each food entry window it makes opens the food library editor from its "编辑" button.
 */
#include "library/ui/LibraryUi.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <utility>

#include "core/DataModule.h"
#include "core/ui/TSotra30.h"
#include "library/UserFoodFile.h"
#include "library/ui/TForm_SWBase.h"
#include "library/ui/TForm_YYCX.h"
#include "plan/ui/PlanUi.h"
#include "plan/ui/TForm_YYSWIn.h"
#include "platform/ui/Command.h"

namespace {

// A tool button with a menu, placed before the window's help button.
QMenu* addToolMenu(TSotra30& w, const char* buttonName, const QString& caption, const char* menuName) {
    auto* bar = w.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    auto* menu = new QMenu(&w);
    menu->setObjectName(QLatin1String(menuName));
    // Without "ToolBar1" the menu is still made and parented to the window, so items can be added
    // to it, but no button shows it.
    if (!bar) return menu;
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(buttonName));
    b->setText(caption);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    QAction* before = nullptr;
    // The loop keeps the action whose widget is the help button; when none matches, before stays
    // null and insertWidget appends the new button at the end of the bar.
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) && bar->widgetForAction(a)->objectName() == QLatin1String("ToolButton_Help"))
            before = a;
    bar->insertWidget(before, b);
    return menu;
}

}  // namespace

void InstallLibraryUi(TSotra30& window, PlanUi& plan) {
    // The built-in foods are unpacked ahead, once, for the start's rebuild.
    auto ahead = std::make_shared<FoodsUnpackedAhead>();
    // Every call returns a new step unpacking into the same shared state; the OpenUserFoodFile
    // hook reads that state, so the job must have been waited for first.
    window.hooks.PrepareUserFoodFile = [ahead] { return UnpackBuiltInFoodsAhead(ahead); };
    window.hooks.OpenUserFoodFile = [ahead] {
        // Called at start-up, outside any window command.
        if (TDataModule1* dm = DataModule1())
            runCommand([dm, ahead] {
                // std::exchange passes what was unpacked ahead and leaves *ahead empty: a second
                // call finds no folder to reuse and lets the rebuild unpack the archive itself.
                OpenUserFoodFile(RememberedUserFoodFile(), dm->DBTable_SWCF, UserFoodMode::Open,
                                 std::exchange(*ahead, {}));
            });
    };

    QMenu* library = addToolMenu(window, "ToolButton_Ku", QStringLiteral("数据库"), "PopupMenu_Ku");
    connectCommand(window.addMenuItem(library, QStringLiteral("N_SWBase"), QStringLiteral("食物成分库")),
                   &QAction::triggered, &window, [&window] { OpenFoodLibraryEditor(&window); });

    // The query menu: each item opens the query window on its page.
    QMenu* query = addToolMenu(window, "ToolButton_CX", QStringLiteral("查询"), "PopupMenu_cx");
    // Each item stores its tag in the query menu's "Tag" property before opening the window on
    // that page, so the menu keeps the page chosen last; tags run 0 for 食物查询 to 7 for 特定人群膳食指南.
    auto page = [&window, query](QMenu* m, const char* name, const char* caption, int tag) {
        QAction* a = window.addMenuItem(m, QLatin1String(name), QString::fromUtf8(caption));
        connectCommand(a, &QAction::triggered, &window, [&window, query, tag] {
            query->setProperty("Tag", tag);
            OpenFoodQueryWindow(&window, tag);
        });
        return a;
    };
    page(query, "CX1", "食物查询", 0);
    page(query, "CX2", "营养素查询", 1);
    page(query, "CX3", "营养素参考摄入量", 2);
    page(query, "CX4", "相似食物查询", 3);
    query->addSeparator();
    QMenu* guide = query->addMenu(QStringLiteral("膳食指南"));
    guide->menuAction()->setObjectName(QStringLiteral("CX5"));
    page(guide, "N31", "中国居民膳食指南", 4);
    page(guide, "N32", "膳食平衡宝塔", 5);
    // 宝塔说明 keeps its tag 6 and its command but is hidden, as is 营养知识 below, which has no command
    // connected.
    page(guide, "N40", "宝塔说明", 6)->setVisible(false);
    page(guide, "N33", "特定人群膳食指南", 7);
    window.addMenuItem(query, QStringLiteral("CX6"), QStringLiteral("营养知识"))->setVisible(false);

    // The food entry window's "编辑" opens the editor.
    auto create = plan.createFoodEntryWindow;
    // The earlier factory is called first; only a result that is a TForm_YYSWIn gets the editor
    // hook, and other widgets or a null result pass through unchanged.
    plan.createFoodEntryWindow = [create, &window](QWidget* parent) -> QWidget* {
        QWidget* w = create ? create(parent) : nullptr;
        if (auto* entry = qobject_cast<TForm_YYSWIn*>(w))
            entry->openFoodLibrary = [&window] { OpenFoodLibraryEditor(&window); };
        return w;
    };
}
