/*
 * Connects the category page and the 存入菜肴库 menu items of the window to the plan's category
 * commands. Button 0 shows the whole day, buttons 1 to kCategoryButtons filter by their caption,
 * and each numbered menu item stores the current dish under its caption. The window hooks refill
 * the buttons whenever the day's categories are collected.
 */
#include "plan/ui/CategoryUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>

#include "core/RunState.h"
#include "core/Workspaces.h"
#include "core/ui/TSotra30.h"
#include "plan/CategoryView.h"
#include "plan/LibraryDishSearch.h"
#include "plan/StoreDish.h"
#include "plan/ui/PlanUi.h"
#include "platform/ui/Command.h"

namespace {

// Searching only the page's direct children keeps buttons of the same name elsewhere in the window
// from matching.
QAbstractButton* categoryButton(TSotra30& w, int i) {
    // Among the category page's own children, not the whole window.
    return w.xpTabSheet2->findChild<QAbstractButton*>(QStringLiteral("FlatButton%1").arg(i),
                                                      Qt::FindDirectChildrenOnly);
}

void setCategoryLabel(TSotra30& w, const QString& text) {
    if (auto* l = w.findChild<QLabel*>(QStringLiteral("Label_FZL"))) l->setText(text);
}

}  // namespace

void InstallCategoryUi(TSotra30& w, PlanUi& plan) {
    // Typed dish names are looked up in the library with no parent widget.
    plan.findLibraryDish = [](const QString& name) { OfferLibraryDish(name, nullptr); };
    // The caption of the chosen category heads the category page.
    if (!w.findChild<QLabel*>(QStringLiteral("Label_FZL")))
        if (auto* box = qobject_cast<QBoxLayout*>(w.xpTabSheet2->layout())) {
            auto* label = new QLabel(w.xpTabSheet2);
            label->setObjectName(QStringLiteral("Label_FZL"));
            label->setAlignment(Qt::AlignCenter);
            box->insertWidget(0, label);
        }
    // Clears the names and hides every button before collecting, so no button of an earlier day
    // stays visible.
    w.hooks.CollectFoodCategories = [&w] {
        w.ClearCategoryNames();
        w.HideCategoryButtons();
        CollectFoodCategories();
    };
    w.hooks.ShowCategoryButtons = [&w] {
        const QStringList& names = shownDay().categoryNames;
        // Buttons are numbered from 1, so name i goes to button i+1; names beyond kCategoryButtons
        // get no button.
        for (int i = 0; i < kCategoryButtons && i < names.size(); ++i)
            if (QAbstractButton* b = categoryButton(w, i + 1)) {
                b->setText(names.at(i));
                b->show();
            }
    };
    if (QAbstractButton* all = categoryButton(w, 0))
        connectCommand(all, &QAbstractButton::clicked, &w, [&w] {
            setCategoryLabel(w, QString());
            RefreshAllDay(0);
        });
    for (int i = 1; i <= kCategoryButtons; ++i) {
        QAbstractButton* b = categoryButton(w, i);
        if (!b) continue;
        // Both views return to their first page before filtering, and the caption is read at click
        // time.
        connectCommand(b, &QAbstractButton::clicked, &w, [&w, b] {
            w.Notebook_SHow->setCurrentIndex(0);
            w.tTabSet_Show->setCurrentIndex(0);
            CategoryButtonClick(b->text());
            setCategoryLabel(w, b->text());
        });
    }
    for (const char* prefix : {"N1_CY", "N_CY"})
        for (int i = 1; i <= kCategoryButtons; ++i) {
            QAction* a = w.menuItem(QString::fromLatin1(prefix) + QString::number(i));
            if (!a) continue;
            // The menu item's caption is the category; StoreCurrentDish reports its own outcome to
            // the user.
            connectCommand(a, &QAction::triggered, &w, [a] { StoreCurrentDish(a->text()); });
        }
}
