// A whole day entered as a user enters it, through the real window wired as
// the program wires it: three meals of four foods, each food by another way
// (the entry window's 录入 button, a double click and Enter in its list, a
// name typed into the food grid), breakfast and lunch in list mode with a
// switch to another day and back in between, supper in dish mode. Every row
// and the page-0 totals are then checked against sums computed here from
// the shipped food table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>
#include <QToolButton>
#include <cmath>
#include <map>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/ui/ProgramSetup.h"
#include "core/ui/TSotra30.h"
#include "plan/ui/PlanUi.h"
#include "plan/ui/TForm_YYSWIn.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// The shipped food table: name -> column -> value.
std::map<QString, std::map<QString, QString>> readFoods() {
    std::map<QString, std::map<QString, QString>> out;
    QFile f(TestFolder::sourcePath("data/food/foods.tsv"));
    if (!f.open(QIODevice::ReadOnly)) return out;
    QTextStream in(&f);
    const QStringList head = in.readLine().split(QLatin1Char('\t'));
    while (!in.atEnd()) {
        const QStringList row = in.readLine().split(QLatin1Char('\t'));
        auto& food = out[row.value(1)];
        for (int c = 0; c < head.size(); ++c) food[head[c]] = row.value(c);
    }
    return out;
}

// Half away from zero at `decimals`, as stored row values are rounded.
double roundAway(double v, int decimals) {
    const double s = std::pow(10.0, decimals);
    return std::round(v * s) / s;
}

void typeText(QWidget* target, const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(target, ch.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

enum class Way { Button, DoubleClick, ListEnter, Typed };

struct Entry {
    QString meal;
    QString food;
    Way way;
    QString search;  // fragment for the entry window; the typed text for Way::Typed
    int grams;
};

class DayRoadTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    std::unique_ptr<TSotra30> w;

    void SetUp() override {
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
        w = std::make_unique<TSotra30>();
        InstallProgramParts(*w);
        w->FormCreate();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        settle();
    }
    void TearDown() override {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    std::string shown() { return sp.texts().join("|").toStdString(); }
    QAbstractButton* button(const char* name) { return w->findChild<QAbstractButton*>(QString::fromLatin1(name)); }
    TForm_YYSWIn* entryWindow() { return w->findChild<TForm_YYSWIn*>(QStringLiteral("Form_YYswIn")); }
    QLineEdit* focusedGridEditor() {
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return e && e->parentWidget() == w->DBGrid1->viewport() ? e : nullptr;
    }
    QString gridText(int row, int column) { return w->DBGrid1->model()->index(row, column).data().toString(); }
    int lastGridRowOf(const QString& food) {
        QAbstractItemModel* m = w->DBGrid1->model();
        for (int r = m->rowCount() - 1; r >= 0; --r)
            if (m->index(r, 0).data().toString() == food) return r;
        return -1;
    }

    void setMode(int mode) {
        if (runState().entryMode != mode) QTest::mouseClick(w->ToolbarButton977, Qt::LeftButton);
        settle();
        ASSERT_EQ(runState().entryMode, mode);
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
            case Way::Button:
                QTest::mouseClick(f->fcImageBtn1, Qt::LeftButton);
                break;
            case Way::DoubleClick:
                QTest::mouseDClick(f->StringGrid1->viewport(), Qt::LeftButton, {}, at);
                break;
            case Way::ListEnter:
                f->StringGrid1->setFocus();
                QTest::keyClick(f->StringGrid1, Qt::Key_Return);
                break;
            case Way::Typed:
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
        if (e.way == Way::Typed)
            ASSERT_NO_FATAL_FAILURE(enterByTyping(e));
        else
            ASSERT_NO_FATAL_FAILURE(enterByWindow(e));
        ASSERT_NO_FATAL_FAILURE(typeAmount(e));
    }

    void switchDayAndBack() {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(1).center());
        settle();
        ASSERT_EQ(runState().currentTab, 1);
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(0).center());
        settle();
        ASSERT_EQ(runState().currentTab, 0);
    }
};

TEST_F(DayRoadTest, ThreeMealsByEveryWayMatchTheFoodTable) {
    const QString bf = QStringLiteral("早餐"), lc = QStringLiteral("午餐"), sp_ = QStringLiteral("晚餐");
    const QList<Entry> breakfast = {
        {bf, QStringLiteral("牛乳"), Way::Button, QStringLiteral("牛乳"), 250},
        {bf, QStringLiteral("鸡蛋(白皮)"), Way::DoubleClick, QStringLiteral("鸡蛋"), 50},
        {bf, QStringLiteral("燕麦片"), Way::Typed, QStringLiteral("燕麦片"), 40},
        {bf, QStringLiteral("苹果"), Way::ListEnter, QStringLiteral("苹果"), 120},
    };
    const QList<Entry> lunch1 = {
        {lc, QStringLiteral("米饭(蒸,籼米)"), Way::ListEnter, QStringLiteral("米饭"), 150},
        {lc, QStringLiteral("猪肉(瘦)"), Way::Button, QStringLiteral("猪肉"), 80},
    };
    const QList<Entry> lunch2 = {
        {lc, QStringLiteral("西兰花"), Way::DoubleClick, QStringLiteral("西兰花"), 100},
        {lc, QStringLiteral("大白菜"), Way::Typed, QStringLiteral("大白菜"), 200},
    };
    const QList<Entry> supper = {
        {sp_, QStringLiteral("豆腐"), Way::Button, QStringLiteral("豆腐"), 90},
        {sp_, QStringLiteral("芹菜(茎)"), Way::Typed, QStringLiteral("芹菜"), 110},
        {sp_, QStringLiteral("番茄"), Way::DoubleClick, QStringLiteral("番茄"), 60},
        {sp_, QStringLiteral("黄瓜"), Way::ListEnter, QStringLiteral("黄瓜"), 70},
    };

    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    for (const Entry& e : breakfast) ASSERT_NO_FATAL_FAILURE(enter(e));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
    for (const Entry& e : lunch1) ASSERT_NO_FATAL_FAILURE(enter(e));
    // Another day and back: the meal is chosen again and the window reopened.
    ASSERT_NO_FATAL_FAILURE(switchDayAndBack());
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
    for (const Entry& e : lunch2) ASSERT_NO_FATAL_FAILURE(enter(e));
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(sp_));
    for (const Entry& e : supper) ASSERT_NO_FATAL_FAILURE(enter(e));

    // The whole day in list mode: every named row, in entry order.
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    ASSERT_EQ(w->Panel_CB->text(), "全日");
    const QList<Entry> all = breakfast + lunch1 + lunch2 + supper;
    QStringList got, want;
    QAbstractItemModel* m = w->DBGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (!gridText(r, 0).isEmpty()) got << gridText(r, 0) + "|" + gridText(r, 1) + "|" + gridText(r, 6);
    for (const Entry& e : all) want << e.food + "|" + QString::number(e.grams) + "|" + e.meal;
    EXPECT_EQ(got.join("\n").toStdString(), want.join("\n").toStdString());

    // Page 0 against the food table: each row rounded by its class, then summed.
    const auto foods = readFoods();
    struct Check {
        int panel;  // FPanel_Y<n>
        const char* column;
        int rowDecimals;  // stored row value
    };
    const Check checks[] = {{2, "Y30", 0}, {3, "Y31", 1}, {4, "Y32", 1}, {16, "Y44", 1}, {20, "Y48", 0}};
    for (const Check& c : checks) {
        double total = 0;
        for (const Entry& e : all) {
            const auto food = foods.find(e.food);
            ASSERT_NE(food, foods.end()) << e.food.toStdString();
            double per100 = food->second.at(c.column).toDouble();
            if (per100 < 1e-9) per100 = 0;
            const double v = per100 * e.grams / 100;
            total += c.rowDecimals == 0 ? (v < 0.5 ? 0 : std::round(v)) : roundAway(v, c.rowDecimals);
        }
        const QString want = QString::number(roundAway(total, c.rowDecimals), 'g', 15);
        auto* label = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(c.panel));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), want) << c.column;
    }
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

}  // namespace
