// A user's road through food entry, on a fresh program folder with the
// build's base data and the main window wired as the program wires it:
// choose the list mode and breakfast, open 录入食物, search, pick, enter,
// type the amount into the food grid and read the row and the result pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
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

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "evaluation/DefaultSettings.h"
#include "plan/ui/PlanUi.h"
#include "plan/ui/TForm_YYSWIn.h"
#include "platform/IniFile.h"
#include "support/EntryRoadFixture.h"
#include "support/ShippedTables.h"

namespace {

// Stored energy (kcal) of `grams` of a shipped food: a whole number, below
// 0.5 is 0, halves away from zero (the stored-value rule of the nutrient
// computation, not the halves-to-even rule of the result pages).
QString expectedEnergy(const QString& food, double grams) {
    const double per100 = ShippedCell("data/food/foods.tsv", "Y30", 0, "食物名称", food).toDouble();
    const double v = per100 * grams / 100;
    return QString::number(v < 0.5 ? 0.0 : std::round(v));
}

class FoodEntryRoadTest : public EntryRoadFixture {
protected:
    QString label(const QString& name) {
        auto* l = w->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<no %1>").arg(name);
    }

    // The list mode (its entry button reads 录入食物), then breakfast and 录入食物.
    void openFoodEntry() {
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
        ASSERT_EQ(w->Btn_LRsw->text(), "录入食物");
        ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
        ASSERT_NO_FATAL_FAILURE(openEntryWindow());
    }

    // Types a name fragment into the search box, Enter, clicks the food in
    // the list and 录入.
    void searchAndEnter(const QString& fragment, const QString& food) {
        enterByWindow({QString(), food, EntryWay::Button, fragment, 0});
    }

    // Types into the focused amount cell and presses Enter, as a user does.
    void typeIntoFocusedAmount(const QString& text) {
        ASSERT_EQ(w->DBGrid1->currentIndex().column(), 1);
        QLineEdit* editor = focusedGridEditor();
        ASSERT_NE(editor, nullptr) << "focus: "
                                   << (QApplication::focusWidget()
                                           ? QApplication::focusWidget()->metaObject()->className()
                                           : "none");
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }

    // The grid row showing `food` (-1 when none).
    int gridRow(const QString& food) {
        QAbstractItemModel* m = w->DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == food) return r;
        return -1;
    }

    QString percentOfReference(const QString& energy) {
        const double ref = ShippedCell("data/ref/RyRNI.tsv", "能量", 0, "Name", "Names").toDouble();
        // One decimal: round(intake / reference × 1000) / 10, halves to even.
        return QString::number(std::nearbyint(energy.toDouble() / ref * 1000) / 10);
    }
};

TEST_F(FoodEntryRoadTest, FoodFoundEnteredAndAmountTypedShowsInGridAndPages) {
    const QString food = QStringLiteral("燕麦片");
    const QString energy = expectedEnergy(food, 150);
    ASSERT_EQ(energy, "569");  // 379 × 1.5 = 568.5
    ASSERT_EQ(ShippedCell("data/ref/RyRNI.tsv", "能量", 0, "Name", "Names"), "2250");

    ASSERT_EQ(IniFile(tf.path("Options.ini")).readString("SotraOption", "SaveAlter0"), "0");
    openFoodEntry();
    const int tab = shownDay().currentTab;
    searchAndEnter(QStringLiteral("燕麦"), food);

    // The new row waits for its amount in the focused editor of column 1.
    const int row = gridRow(food);
    ASSERT_GE(row, 0);
    EXPECT_EQ(w->DBGrid1->currentIndex().row(), row);
    EXPECT_EQ(gridText(row, 1), "");
    typeIntoFocusedAmount(QStringLiteral("150"));

    const int after = gridRow(food);
    ASSERT_GE(after, 0);
    EXPECT_EQ(gridText(after, 1), "150");
    EXPECT_EQ(gridText(after, 2), energy) << sp.texts().join("|").toStdString();
    EXPECT_EQ(gridText(after, 6), "早餐");
    EXPECT_EQ(label("FPanel_Y2"), energy);

    // Page 1 by its tab.
    QTest::mouseClick(w->tTabSet_Show, Qt::LeftButton, {}, w->tTabSet_Show->tabRect(1).center());
    settle();
    ASSERT_EQ(w->tTabSet_Show->currentIndex(), 1);
    EXPECT_EQ(label("Label_YB1"), percentOfReference(energy));
    EXPECT_EQ(label("Label_YB1"), "25.3");  // 569 / 2250

    // The first day (Sunday) is marked changed; the base data ships it unchanged.
    EXPECT_EQ(tab, 0);
    EXPECT_EQ(IniFile(tf.path("Options.ini")).readString("SotraOption", "SaveAlter0"), "1");
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join("|").toStdString();
}

TEST_F(FoodEntryRoadTest, NameWithPercentSignIsFoundAndEntered) {
    const QString food = QStringLiteral("牛奶(脂肪1%)");
    const QString energy = expectedEnergy(food, 150);
    ASSERT_EQ(energy, "63");

    openFoodEntry();
    searchAndEnter(QStringLiteral("脂肪1%"), food);
    // Only names holding the fragment are listed (no pattern match on '%').
    TForm_YYSWIn* f = entryWindow();
    for (int r = 0; r < f->StringGrid1->rowCount(); ++r)
        EXPECT_TRUE(f->StringGrid1->item(r, 0)->text().contains(QStringLiteral("脂肪1%")));
    typeIntoFocusedAmount(QStringLiteral("150"));

    const int row = gridRow(food);
    ASSERT_GE(row, 0);
    EXPECT_EQ(gridText(row, 1), "150");
    EXPECT_EQ(gridText(row, 2), energy);
    EXPECT_EQ(label("FPanel_Y2"), energy);
}

TEST_F(FoodEntryRoadTest, EmptyOrLettersTypedAsAmountLeaveTheRowConsistent) {
    const QString food = QStringLiteral("燕麦片");
    openFoodEntry();
    searchAndEnter(QStringLiteral("燕麦"), food);

    // Letters do not go into the amount cell; Enter on it stores nothing.
    typeIntoFocusedAmount(QStringLiteral("abc"));
    int row = gridRow(food);
    ASSERT_GE(row, 0);
    EXPECT_EQ(gridText(row, 1), "");
    EXPECT_EQ(gridText(row, 2), "");
    EXPECT_EQ(label("FPanel_Y2"), "");

    // An amount, then the cell emptied again: the values follow the amount.
    w->DBGrid1->setFocus();
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(row, 1));
    QTest::keyClick(w->DBGrid1, Qt::Key_F2);
    typeIntoFocusedAmount(QStringLiteral("150"));
    row = gridRow(food);
    ASSERT_EQ(gridText(row, 2), "569");

    w->DBGrid1->setFocus();
    w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(row, 1));
    QTest::keyClick(w->DBGrid1, Qt::Key_F2);
    QLineEdit* editor = focusedGridEditor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // An empty amount is refused: the row keeps its amount with its values
    // (a stored empty amount would leave the values of the old one behind).
    row = gridRow(food);
    ASSERT_GE(row, 0);
    EXPECT_EQ(gridText(row, 1), "150");
    EXPECT_EQ(gridText(row, 2), "569");
    EXPECT_EQ(label("FPanel_Y2"), "569");
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join("|").toStdString();
    // Leaving the cell does not store the empty text either.
    QTest::mouseClick(w->DBGrid_M->viewport(), Qt::LeftButton);
    settle();
    EXPECT_EQ(gridText(gridRow(food), 1), "150");
}

}  // namespace
