// A day's weight unit changed in the settings dialog keeps what the user
// entered: the amounts are converted, so each food's mass and every value of
// page 0 stay, through each weight and energy unit, a save and a restart, and
// in week mode each day from its own unit.
#include <QLabel>

#include "support/EntryRoadFixture.h"
#include "support/SettingsSteps.h"
#include "platform/IniFile.h"

namespace {

const QString kUnitRoadMeal = QStringLiteral("早餐");

class WeightUnitRoad : public EntryRoadFixture {
protected:
    void setUnits(int weight, int energy, const char* also = nullptr) {
        QStringList clicks = UnitButtons(weight, energy);
        if (also) clicks << QString::fromLatin1(also);
        ASSERT_NO_FATAL_FAILURE(RunSettingsDialog(*w, "N_RYSZ1", clicks));
    }
    QStringList pageZero() {
        QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
        settle();
        QStringList out;
        for (int k = 1; k <= 38; ++k)
            if (auto* l = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(k))) out << l->text();
        return out;
    }
    QString unitOf(int n) {
        return IniFile(tf.path(QStringLiteral("Working/Sotra%1.ini").arg(n))).readString("重量单位", "Name");
    }
};

TEST_F(WeightUnitRoad, EachUnitChangeConvertsTheAmountsAndKeepsThePage) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(setUnits(2, 0));  // 两, Kcal
    ASSERT_NO_FATAL_FAILURE(chooseMeal(kUnitRoadMeal));
    ASSERT_NO_FATAL_FAILURE(enter({kUnitRoadMeal, QStringLiteral("香蕉"), EntryWay::Button, QStringLiteral("香蕉"), 4}));
    w->CloseEntryWindows();
    const QStringList kcalPage = pageZero();
    ASSERT_NE(kcalPage.value(1), QString()) << "page 0 shows no energy";

    // Weight unit alone: 4 两 is 0.4 斤, the page stays.
    ASSERT_NO_FATAL_FAILURE(setUnits(3, 0));
    EXPECT_EQ(gridText(0, 1), "0.4");
    EXPECT_EQ(pageZero(), kcalPage);
    // Energy unit alone, then the weight unit under it.
    ASSERT_NO_FATAL_FAILURE(setUnits(3, 1));
    const QStringList kjPage = pageZero();
    EXPECT_NE(kjPage.value(1), kcalPage.value(1));
    ASSERT_NO_FATAL_FAILURE(setUnits(0, 1));
    EXPECT_EQ(gridText(0, 1), "200");
    EXPECT_EQ(pageZero(), kjPage);
    // The second food is typed in grams, the unit the day has now.
    ASSERT_NO_FATAL_FAILURE(chooseMeal(kUnitRoadMeal));
    ASSERT_NO_FATAL_FAILURE(enter({kUnitRoadMeal, QStringLiteral("苹果"), EntryWay::Button, QStringLiteral("苹果"), 150}));
    w->CloseEntryWindows();
    const QStringList twoFoods = pageZero();
    ASSERT_NO_FATAL_FAILURE(setUnits(0, 2));
    const QStringList mjPage = pageZero();
    ASSERT_NO_FATAL_FAILURE(setUnits(1, 2));
    EXPECT_EQ(gridText(0, 1), "0.2");
    EXPECT_EQ(gridText(1, 1), "0.15");
    EXPECT_EQ(pageZero(), mjPage);

    // Saved, the program started again and the file opened: the same day.
    tf.mkdir(QStringLiteral("UserFile"));
    const QString file = tf.path(QStringLiteral("UserFile/fruit.Dtx"));
    sp.fileAnswers = {file};
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    ASSERT_TRUE(QFileInfo::exists(file)) << shown();
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    sp.fileAnswers = {file};
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Open2"));
    ASSERT_EQ(unitOf(0), "kg");
    EXPECT_EQ(pageZero(), mjPage);
    // Both units at once, back to where the day began.
    ASSERT_NO_FATAL_FAILURE(setUnits(1, 1));
    EXPECT_EQ(pageZero(), twoFoods);
    ASSERT_NO_FATAL_FAILURE(setUnits(2, 0));
    EXPECT_EQ(gridText(0, 1), "4");
    EXPECT_EQ(gridText(1, 1), "3");
    EXPECT_EQ(unitOf(0), "两");
    EXPECT_FALSE(sp.showedText("失败")) << shown();
}

// In week mode one OK gives every day the new unit: each day's amounts are
// converted from the unit that day had.
TEST_F(WeightUnitRoad, WeekModeConvertsEachDayFromItsOwnUnit) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(setUnits(2, 0));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(kUnitRoadMeal));
    ASSERT_NO_FATAL_FAILURE(enter({kUnitRoadMeal, QStringLiteral("香蕉"), EntryWay::Button, QStringLiteral("香蕉"), 4}));
    w->CloseEntryWindows();
    const QStringList banana = pageZero();
    ASSERT_NO_FATAL_FAILURE(showDay(1));
    ASSERT_NO_FATAL_FAILURE(setUnits(0, 0, "RadioButton_Mode2"));
    ASSERT_EQ(unitOf(0), "两");
    ASSERT_NO_FATAL_FAILURE(chooseMeal(kUnitRoadMeal));
    ASSERT_NO_FATAL_FAILURE(enter({kUnitRoadMeal, QStringLiteral("苹果"), EntryWay::Button, QStringLiteral("苹果"), 100}));
    w->CloseEntryWindows();
    const QStringList apple = pageZero();

    ASSERT_NO_FATAL_FAILURE(setUnits(3, 0));
    EXPECT_EQ(unitOf(0), "斤");
    EXPECT_EQ(unitOf(1), "斤");
    EXPECT_EQ(gridText(0, 1), "0.2");
    EXPECT_EQ(pageZero(), apple);
    ASSERT_NO_FATAL_FAILURE(showDay(0));
    EXPECT_EQ(gridText(0, 1), "0.4");
    EXPECT_EQ(pageZero(), banana);
}

}  // namespace
