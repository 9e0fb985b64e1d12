// The plan part in the real main window on a program folder with the
// build's base data: meals, typing an amount into the food grid, the result
// pages that follow, deleting, the extra meals and the docked entry panel.
#include "plan/ui/PlanUi.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "evaluation/ui/IntakePagesView.h"
#include "evaluation/ui/PlanResults.h"
#include "plan/ui/PlanWindowFixture.h"
#include "platform/IniFile.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

class PlanUiTest : public PlanWindowFixture {
protected:
    // Only the supper snack shown.
    void writeDaySettings(IniFile& day) override {
        day.writeInteger("SotraOption", "JC1", 0);
        day.writeInteger("SotraOption", "JC2", 0);
        day.writeInteger("SotraOption", "JC3", 1);
    }

    // The open editor of the food grid (closed ones may wait for deletion).
    QLineEdit* foodEditor() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QLineEdit* e : w->DBGrid1->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }

    QToolButton* button(const char* name) { return w->findChild<QToolButton*>(QString::fromLatin1(name)); }
    QString intake(int n) { return planResults()->page0()->intakeCell(n)->text(); }

    // Types a food name into a new row of the food grid and presses Enter.
    void enterFood(const QString& name) {
        ui->FoodGridDoubleClick();
        QCoreApplication::processEvents();
        QLineEdit* editor = foodEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(w->DBGrid1->currentIndex().column(), 0);
        editor->insert(name);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Types an amount into the food grid's amount cell of the current row and presses Enter.
    void typeAmount(const QString& amount) {
        QTableView* g = w->DBGrid1;
        g->setFocus();
        const int row = dm->DBTable_CY0.currentRow();
        ASSERT_GE(row, 0);
        g->setCurrentIndex(g->model()->index(row, 1));
        g->edit(g->currentIndex());
        QLineEdit* editor = foodEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, amount);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST_F(PlanUiTest, AmountTypedIntoTheGridRecomputesAndRefreshesPages) {
    ASSERT_TRUE(dm->DBTable_SWCF.Active());
    ASSERT_TRUE(nameLists().FoodNameList.contains("粗麦粉"));
    button("FlatButton_BF")->click();
    EXPECT_EQ(w->Panel_CB->text(), "早餐");
    EXPECT_EQ(shownDay().currentMeal, "早餐");

    enterFood("粗麦粉");
    ASSERT_EQ(dm->DBTable_CY0.RecordCount(), 1);
    EXPECT_TRUE(dm->DBTable_CY0.FieldByName("用量").isNull());
    EXPECT_EQ(dm->DBTable_MCY0.FieldByName("饭菜名称").asString(), "早餐食谱");

    WriteSaveAlter("0", 0);
    typeAmount("150");
    dm->DBTable_CY0.clearFilter();
    ASSERT_TRUE(dm->DBTable_CY0.Locate("Name", QStringLiteral("粗麦粉")));
    EXPECT_DOUBLE_EQ(dm->DBTable_CY0.FieldByName("用量").asFloat(), 150);
    EXPECT_DOUBLE_EQ(dm->DBTable_CY0.FieldByName("Y02").asFloat(), 540)
        << sp.texts().join("|").toStdString();  // 360 kcal per 100 g
    EXPECT_EQ(intake(2), "540");
    EXPECT_EQ(intake(3), "19");  // 12.68 g × 1.5 = 19.02
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh));

    // Page 1: 540 of the 2250 kcal of the person.
    w->tTabSet_Show->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(planResults()->page1()->percentCell(1)->text(), "24");
    EXPECT_EQ(planResults()->page1()->markCell(1)->text(), "↓");
    EXPECT_DOUBLE_EQ(shownDay().intakePercents[1], 24);

    // A second amount in the same cell recomputes again.
    w->tTabSet_Show->setCurrentIndex(0);
    dm->DBTable_CY0.clearFilter();
    dm->DBTable_CY0.Locate("Name", QStringLiteral("粗麦粉"));
    RestoreMealFilters(shownDay().currentDishRecNo, dm->DBTable_CY0.RecNo());
    typeAmount("100");
    EXPECT_EQ(intake(2), "360");
}

TEST_F(PlanUiTest, MealsFilterTheGridsAndDeletingEmptiesThePage) {
    button("FlatButton_BF")->click();
    enterFood("粗麦粉");
    typeAmount("150");
    button("FlatButton_LC")->click();
    enterFood("燕麦片");
    typeAmount("50");
    EXPECT_EQ(intake(2), "190");  // 379 × 0.5 = 189.5, halves to even

    EXPECT_EQ(w->DBGrid1->model()->rowCount() >= 1, true);
    for (int r = 0; r < dm->DBTable_CY0.RecordCount(); ++r)
        EXPECT_EQ(dm->DBTable_CY0.valueAt(r, dm->DBTable_CY0.FieldNames().indexOf("餐别")).toString(), "午餐");
    button("FlatButton_BF")->click();
    EXPECT_EQ(intake(2), "540");
    button("FlatButton_0")->click();
    EXPECT_EQ(shownDay().currentMeal, "全日");
    EXPECT_EQ(intake(2), "730");

    // Delete the breakfast dish through the dish grid's menu.
    button("FlatButton_BF")->click();
    dm->DBTable_MCY0.First();
    sp.buttonAnswers = {MbYes};
    w->menuItem("N1_Del")->trigger();
    EXPECT_TRUE(sp.showedText("确定删除“早餐食谱”吗？"));
    dm->DBTable_CY0.clearFilter();
    EXPECT_FALSE(dm->DBTable_CY0.Locate("Name", QStringLiteral("粗麦粉")));
    EXPECT_TRUE(dm->DBTable_CY0.Locate("Name", QStringLiteral("燕麦片")));
    button("FlatButton_BF")->click();
    EXPECT_EQ(intake(2), "");
}

TEST_F(PlanUiTest, ExtraMealButtonsFollowTheSettings) {
    // Start-up: Options.ini of the base data shows the breakfast snack only.
    EXPECT_FALSE(button("FlatButton_JC1")->isHidden());
    EXPECT_TRUE(button("FlatButton_JC2")->isHidden());
    auto* jc2 = button("JcButton2");
    ASSERT_NE(jc2, nullptr);
    EXPECT_EQ(jc2->text(), "＋");
    EXPECT_EQ(jc2->toolTip(), "点击增添午加餐按钮");
    EXPECT_EQ(shownDay().snackButtonsShown, (std::array<bool, 3>{true, false, false}));

    // The empty day's own file took what the day shows: once the day holds
    // foods its snacks are read from there.
    const IniFile dayFile(tf.path("Working/Sotra0.ini"));
    EXPECT_EQ(dayFile.readInteger("SotraOption", "JC1", -1), 1);
    EXPECT_EQ(dayFile.readInteger("SotraOption", "JC3", -1), 0);

    // The day with foods follows its own Sotra0.ini (JC3 only).
    button("FlatButton_BF")->click();
    enterFood("粗麦粉");
    IniFile day(tf.path("Working/Sotra0.ini"));
    writeDaySettings(day);
    w->ApplyWorkspaceExtraMeals();
    EXPECT_TRUE(button("FlatButton_JC1")->isHidden());
    EXPECT_FALSE(button("FlatButton_JC3")->isHidden());

    jc2->click();
    EXPECT_FALSE(button("FlatButton_JC2")->isHidden());
    EXPECT_EQ(jc2->text(), "－");
    EXPECT_EQ(IniFile(tf.path("Working/Sotra0.ini")).readInteger("SotraOption", "JC2", -1), 1);
    EXPECT_TRUE(shownDay().snackButtonsShown[1]);
}

TEST_F(PlanUiTest, EntryPanelDocksOneWindowAndClosesAgain) {
    auto made = [this] { return w->findChildren<QWidget*>("Form_YYswIn").size(); };
    // With the whole day shown nothing docks.
    button("FlatButton_0")->click();
    w->Btn_LRsw->click();
    EXPECT_TRUE(sp.showedText("请点击左边餐别按钮，选择餐别。"));
    EXPECT_FALSE(ui->EntryWindowOpen());

    button("FlatButton_BF")->click();
    w->Btn_LRsw->click();
    ASSERT_TRUE(ui->EntryWindowOpen());
    EXPECT_EQ(made(), 1);
    EXPECT_EQ(ui->dockedWindow()->parentWidget(), w->Panel_SWLR);
    EXPECT_TRUE(w->Panel_SWLR->isVisible());
    EXPECT_FALSE(w->tTabSet_Show->isVisible());
    EXPECT_EQ(w->Btn_LRsw->property("Tag").toInt(), 1);
    EXPECT_FALSE(w->menuItem("N2_AddSW")->isEnabled());
    EXPECT_TRUE(w->EntryWindowOpen());

    // Pressed again: closed, the layout comes back.
    w->Btn_LRsw->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(made(), 0);
    EXPECT_FALSE(ui->EntryWindowOpen());
    EXPECT_FALSE(w->Panel_SWLR->isVisible());
    EXPECT_TRUE(w->tTabSet_Show->isVisible());
    EXPECT_EQ(w->Btn_LRsw->property("Tag").toInt(), 0);
    EXPECT_TRUE(w->menuItem("N2_AddSW")->isEnabled());
}

}  // namespace
