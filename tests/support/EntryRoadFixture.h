#pragma once
// A run of the program (ProgramRunFixture) on a program folder with
// the build's base data, and the steps of a user entering foods: choosing
// the mode and the meal, the docked entry window and its list, a name typed
// into the food grid, the amount typed into the cell the window offers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "plan/ui/PlanUi.h"
#include "plan/ui/TForm_YYSWIn.h"
#include "support/ProgramRun.h"

// Types text key by key (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(target, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

enum class EntryWay { Button, DoubleClick, ListEnter, Typed };

struct Entry {
    QString meal;
    QString food;
    EntryWay way;
    QString search;  // fragment for the entry window; the typed text for EntryWay::Typed
    int grams;
};

class EntryRoadFixture : public ProgramRunFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRunFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    QAbstractButton* button(const char* name) {
        return w->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    TForm_YYSWIn* entryWindow() { return w->findChild<TForm_YYSWIn*>(QStringLiteral("Form_YYswIn")); }
    QLineEdit* focusedGridEditor() {
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return e && e->parentWidget() == w->DBGrid1->viewport() ? e : nullptr;
    }
    QString gridText(int row, int column) {
        return w->DBGrid1->model()->index(row, column).data().toString();
    }
    int lastGridRowOf(const QString& food) {
        QAbstractItemModel* m = w->DBGrid1->model();
        for (int r = m->rowCount() - 1; r >= 0; --r)
            if (m->index(r, 0).data().toString() == food) return r;
        return -1;
    }

    void setMode(int mode) {
        if (shownDay().entryMode != mode) QTest::mouseClick(w->ToolbarButton977, Qt::LeftButton);
        settle();
        ASSERT_EQ(shownDay().entryMode, mode);
    }

    void chooseMeal(const QString& meal) {
        const char* names[] = {"FlatButton_BF", "FlatButton_LC", "FlatButton_SP"};
        const QString meals[] = {QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")};
        for (int i = 0; i < 3; ++i)
            if (meals[i] == meal) QTest::mouseClick(button(names[i]), Qt::LeftButton);
        settle();
        ASSERT_EQ(w->Panel_CB->text(), meal);
    }

    // 录入食物 (录入配料 in dish mode) docks the entry window.
    void openEntryWindow() {
        if (entryWindow() && entryWindow()->isVisible()) return;
        QTest::mouseClick(w->Btn_LRsw, Qt::LeftButton);
        settle();
        ASSERT_NE(entryWindow(), nullptr) << shown();
        ASSERT_TRUE(entryWindow()->isVisible());
    }

    void enterByWindow(const Entry& e) {
        ASSERT_NO_FATAL_FAILURE(openEntryWindow());
        TForm_YYSWIn* f = entryWindow();
        QTest::mouseClick(f->Edit1, Qt::LeftButton);
        f->Edit1->clear();
        typeText(f->Edit1, e.search);
        QTest::keyClick(f->Edit1, Qt::Key_Return);
        settle();
        int row = -1;
        for (int r = 0; r < f->StringGrid1->rowCount(); ++r)
            if (f->StringGrid1->item(r, 0) && f->StringGrid1->item(r, 0)->text() == e.food) row = r;
        ASSERT_GE(row, 0) << e.food.toStdString() << " not listed; " << shown();
        QTableWidgetItem* item = f->StringGrid1->item(row, 0);
        f->StringGrid1->scrollToItem(item);
        const QPoint at = f->StringGrid1->visualItemRect(item).center();
        QTest::mouseClick(f->StringGrid1->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(f->StringGrid1->currentRow(), row);
        switch (e.way) {
            case EntryWay::Button:
                QTest::mouseClick(f->fcImageBtn1, Qt::LeftButton);
                break;
            case EntryWay::DoubleClick:
                QTest::mouseDClick(f->StringGrid1->viewport(), Qt::LeftButton, {}, at);
                break;
            case EntryWay::ListEnter:
                f->StringGrid1->setFocus();
                QTest::keyClick(f->StringGrid1, Qt::Key_Return);
                break;
            case EntryWay::Typed:
                break;
        }
        settle();
    }

    // The name typed into the food grid's new row, then Enter. The row
    // waits at the name column after the previous amount.
    void enterByTyping(const Entry& e) {
        QLineEdit* editor = focusedGridEditor();
        ASSERT_NE(editor, nullptr) << "no name editor open";
        ASSERT_EQ(w->DBGrid1->currentIndex().column(), 0);
        ASSERT_EQ(w->DBGrid1->currentIndex().row(), w->DBGrid1->model()->rowCount() - 1)
            << "the name editor is not on the new last row";
        EXPECT_TRUE(editor->text().isEmpty()) << "editor opened on " << editor->text().toStdString();
        typeText(editor, e.search);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }

    // The amount into the cell the window offers for the food just entered.
    void typeAmount(const Entry& e) {
        const int row = lastGridRowOf(e.food);
        ASSERT_GE(row, 0) << e.food.toStdString() << " not in the grid; " << shown();
        ASSERT_EQ(w->DBGrid1->currentIndex().row(), row) << "amount cell not on " << e.food.toStdString();
        ASSERT_EQ(w->DBGrid1->currentIndex().column(), 1);
        QLineEdit* editor = focusedGridEditor();
        if (editor) {
            editor->selectAll();
            QTest::keyClicks(editor, QString::number(e.grams));
            QTest::keyClick(editor, Qt::Key_Return);
        } else {
            // The cell is selected: typing opens its editor.
            ASSERT_TRUE(w->DBGrid1->hasFocus());
            for (const QChar ch : QString::number(e.grams))
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        settle();
        EXPECT_EQ(gridText(lastGridRowOf(e.food), 1), QString::number(e.grams)) << e.food.toStdString();
    }

    void enter(const Entry& e) {
        SCOPED_TRACE(e.food.toStdString());
        if (e.way == EntryWay::Typed)
            ASSERT_NO_FATAL_FAILURE(enterByTyping(e));
        else
            ASSERT_NO_FATAL_FAILURE(enterByWindow(e));
        ASSERT_NO_FATAL_FAILURE(typeAmount(e));
    }

    // `grams` of `name` entered for `meal` through the entry window's button.
    void addFood(const QString& meal, const QString& name, int grams) {
        ASSERT_NO_FATAL_FAILURE(chooseMeal(meal));
        ASSERT_NO_FATAL_FAILURE(enter({meal, name, EntryWay::Button, name, grams}));
    }

    void showDay(int n) {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(n).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, n);
    }

    // Page 0's intake cells, as they are now.
    QStringList intakeCells() {
        QStringList out;
        for (int k = 1; k <= 38; ++k)
            if (auto* l = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(k))) out << l->text();
        return out;
    }

    // Page 0's intake cells, then page 5's intake and advice cells (the
    // pagoda's group sums); page 0 shown again.
    QStringList intakeAndPagodaCells() {
        clickResultTab(0);
        QStringList out = intakeCells();
        clickResultTab(5);
        for (int k = 1; k <= 10; ++k)
            for (const char* kind : {"FPanel_BTL%1", "FPanel_BTJ%1"})
                if (auto* l = w->findChild<QLabel*>(QString::fromLatin1(kind).arg(k))) out << l->text();
        clickResultTab(0);
        return out;
    }

    // Result page `page` shown by its tab, and every number and text on it:
    // its labels and the cells of its tables, in widget order.
    QStringList resultPage(int page) {
        clickResultTab(page);
        QStringList out;
        QWidget* p = w->Notebook_SHow->widget(page);
        for (QLabel* l : p->findChildren<QLabel*>())
            if (l->isVisibleTo(p)) out << l->objectName() + u'=' + l->text();
        for (QAbstractItemView* v : p->findChildren<QAbstractItemView*>()) {
            QAbstractItemModel* m = v->model();
            for (int r = 0; m && r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c) out << m->index(r, c).data().toString();
        }
        return out;
    }

    void switchDayAndBack() {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(1).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, 1);
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(0).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, 0);
    }
};
