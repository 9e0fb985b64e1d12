/*
 * Drives the dish library window as a user would: open it from the main window's menu, click a
 * category, select a dish, with settle() after each step so queued events run before the next
 * check.
 */
#pragma once
// The dish library window opened from the main window's menu, as a user
// opens it, and the steps of choosing a category and a dish in it.
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "library/ui/TForm_CYBase.h"
#include "plan/ui/EntryRoadFixture.h"
#include "platform/ui/GridView.h"

class DishWindowFixture : public EntryRoadFixture {
protected:
    // Only a visible window counts, so a closed but undeleted window yields null; the tests rely
    // on this after closing.
    TForm_CYBase* library() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_CYBase*>(t); f && f->isVisible()) return f;
        return nullptr;
    }
    void openLibrary() {
        QAction* item = w->menuItem(QStringLiteral("N_CYBase"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        settle();
        ASSERT_NE(library(), nullptr) << shown();
    }
    void clickCategory(const QString& caption) {
        for (QPushButton* b : library()->FlatSpeedButton_L)
            if (b->isVisible() && b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                settle();
                return;
            }
        // Only visible buttons match; with no match the step fails, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        FAIL() << caption.toStdString();
    }
    void selectDish(const QString& name) {
        QAbstractItemModel* dishes = library()->DBGrid1->model();
        for (int r = 0; r < dishes->rowCount(); ++r)
            if (dishes->index(r, 0).data().toString() == name) {
                library()->DBGrid1->setFocus();
                library()->DBGrid1->setCurrentIndex(dishes->index(r, 0));
                settle();
            }
        // The name box shows the dish only if some row matched, so this also fails for a name
        // missing from the list.
        ASSERT_EQ(library()->DBEdit_Name->text(), name);
    }
};
