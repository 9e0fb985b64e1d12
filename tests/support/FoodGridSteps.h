#pragma once
// A food entered into the main window's food grid by typing, as a user does
// it without the entry window: a new breakfast row, its name, Enter, then the
// amount cell.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "core/DataModule.h"
#include "core/ui/TSotra30.h"
#include "plan/ui/PlanUi.h"

// The food grid's open cell editor, or none.
inline QLineEdit* OpenFoodGridEditor(TSotra30& w) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QLineEdit* e : w.DBGrid1->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// `name` typed into a new row of breakfast, then `amount` into its amount cell.
inline void TypeBreakfastFood(TSotra30& w, const QString& name, const QString& amount) {
    auto settle = [] {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    w.findChild<QAbstractButton*>("FlatButton_BF")->click();
    planUi()->FoodGridDoubleClick();
    settle();
    QLineEdit* editor = OpenFoodGridEditor(w);
    ASSERT_NE(editor, nullptr);
    editor->insert(name);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    QTableView* g = w.DBGrid1;
    g->setFocus();
    g->setCurrentIndex(g->model()->index(DataModule1()->DBTable_CY0.currentRow(), 1));
    g->edit(g->currentIndex());
    editor = OpenFoodGridEditor(w);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, amount);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
}
