// Page 0's reference and upper-level columns and page 1 through the real
// window as a dietitian meets them: a day file opened in another energy unit
// than the one the person's reference was stored in, the person file gone,
// and nutrients the food table holds no measured value for.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>

#include "core/DataModule.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TForm_DBFoodVer.h"
#include "evaluation/IntakePages.h"
#include "support/EntryRoadFixture.h"
#include "platform/IniFile.h"

namespace {

class ReferenceColumnsRoadTest : public EntryRoadFixture {
protected:
    QString text(const QString& name) {
        auto* l = w->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<no %1>").arg(name);
    }
    // What the settings dialog leaves behind when it stored the person in
    // `unit`: the default unit, the energy in it and the unit recorded.
    void personStoredIn(const char* unit, int unitNo, double energy) {
        IniFile options(OptionsIniPath());
        ASSERT_TRUE(options.writeString("能量单位", "Name", unit));
        ASSERT_TRUE(options.writeInteger("能量单位", "Int", unitNo));
        ASSERT_TRUE(WriteStoredReferenceEnergyUnit(unit));
        ASSERT_TRUE(dm->FindPersonByName(QStringLiteral("Names")));
        dm->DBTable_Ry.Edit();
        dm->DBTable_Ry.FieldByName(QStringLiteral("能量")).setAsFloat(energy);
        dm->DBTable_Ry.Post();
    }
    void dayUnit(const char* unit, int unitNo) {
        IniFile day(CurrentDayIniPath());
        ASSERT_TRUE(day.writeString("能量单位", "Name", unit));
        ASSERT_TRUE(day.writeInteger("能量单位", "Int", unitNo));
    }
    void enterFlour(int grams) {
        ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
        ASSERT_NO_FATAL_FAILURE(enter({QStringLiteral("早餐"), QStringLiteral("粗麦粉"), EntryWay::Button,
                                       QStringLiteral("粗麦粉"), grams}));
    }
};

// A kcal day saved, the dialog then set to kJ (the person's 2250 kcal stored
// as 9414 kJ, the shown day in kJ), and the kcal file opened again: every
// energy of the day is judged against 2250 kcal.
TEST_F(ReferenceColumnsRoadTest, KcalDayOpenedWhileKilojoulesAreTheDefault) {
    ASSERT_NO_FATAL_FAILURE(personStoredIn("Kcal", 0, 2250));
    ASSERT_NO_FATAL_FAILURE(dayUnit("Kcal", 0));
    ASSERT_NO_FATAL_FAILURE(enterFlour(500));  // 360 kcal per 100 g
    ASSERT_EQ(text("FPanel_Y2"), "1800");
    EXPECT_EQ(text("Label_Y1"), "能 量 (Kcal)");
    EXPECT_EQ(text("FPanel_YC2"), "2250");
    tf.mkdir(QStringLiteral("UserFile"));
    const QString file = tf.path(QStringLiteral("UserFile/千卡日"));
    sp.fileAnswers.push_back(file);
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    ASSERT_TRUE(QFileInfo::exists(file + ".Dtx")) << shown();

    // The settings dialog in kJ since: the day and the person follow it.
    ASSERT_NO_FATAL_FAILURE(personStoredIn("kJ", 1, 9414));
    ASSERT_NO_FATAL_FAILURE(dayUnit("kJ", 1));
    ASSERT_NO_FATAL_FAILURE(clickResultTab(1));
    ASSERT_NO_FATAL_FAILURE(clickResultTab(0));
    EXPECT_EQ(text("FPanel_YC2"), "9414");
    EXPECT_EQ(text("Label_Y1"), "能 量 (kJ)");

    sp.fileAnswers.push_back(file + ".Dtx");
    sp.buttonAnswers.push_back(MbNo);  // do not keep the kJ day
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Open2"));
    ASSERT_EQ(ReadEnergyUnitName(CurrentDayIniPath()), "Kcal");
    ASSERT_EQ(text("FPanel_Y2"), "1800");
    EXPECT_EQ(text("Label_Y1"), "能 量 (Kcal)");
    EXPECT_EQ(text("FPanel_YC2"), "2250");  // 9414 kJ

    ASSERT_NO_FATAL_FAILURE(clickResultTab(1));
    EXPECT_EQ(text("Label_YB1"), "80");  // 1800 / 2250
    EXPECT_EQ(text("FPanel_J1"), "↓");

    // Page 2 with only breakfast: shares of the reference energy, in kcal.
    ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
    EXPECT_EQ(text("FLabel_QRZNL1"), "2250(Kcal)");
    EXPECT_EQ(text("FPanel_YNB2"), "80 ％");
}

// A day in megajoules: rows, page 0 and the reference keep two decimals,
// and page 1 judges megajoules against megajoules.
TEST_F(ReferenceColumnsRoadTest, MegajouleDayKeepsTwoDecimals) {
    ASSERT_NO_FATAL_FAILURE(personStoredIn("Kcal", 0, 2250));
    ASSERT_NO_FATAL_FAILURE(dayUnit("Mj", 2));
    ASSERT_NO_FATAL_FAILURE(enterFlour(500));  // 1800 kcal = 7.5312 MJ
    EXPECT_EQ(text("FPanel_Y2"), "7.53");
    EXPECT_EQ(text("FPanel_YC2"), "9.41");  // 2250 kcal
    ASSERT_NO_FATAL_FAILURE(clickResultTab(1));
    EXPECT_EQ(text("Label_YB1"), "80");  // 7.53 / 9.41
}

// The person file gone: the reference cells and the upper levels beside
// them are emptied together.
TEST_F(ReferenceColumnsRoadTest, MissingPersonFileEmptiesReferenceAndUpperLevelTogether) {
    ASSERT_NO_FATAL_FAILURE(enterFlour(100));
    const QString vitA = text("FPanel_YC8"), vitAUpper = text("FPanel_YU8");
    ASSERT_FALSE(vitA.isEmpty());
    ASSERT_NE(vitAUpper, "");
    ASSERT_NE(vitAUpper, "－");
    ASSERT_FALSE(text("FPanel_YU20").isEmpty());  // 钙(UL)

    const QString persons = tf.path(QStringLiteral("SdbFile/RyRNI.dat"));
    ASSERT_TRUE(QFile::rename(persons, persons + ".away"));
    ASSERT_NO_FATAL_FAILURE(enterFlour(200));
    for (int n : {2, 8, 20, 29, 31}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(text(QStringLiteral("FPanel_YC%1").arg(n)), "");
        if (n != 2) {
            EXPECT_EQ(text(QStringLiteral("FPanel_YU%1").arg(n)), "");
        }
    }

    ASSERT_TRUE(QFile::rename(persons + ".away", persons));
    ASSERT_NO_FATAL_FAILURE(enterFlour(300));
    EXPECT_EQ(text("FPanel_YC8"), vitA);
    EXPECT_EQ(text("FPanel_YU8"), vitAUpper);
}

// Iodine, chloride and the rest are in no food of the table: not measured,
// never "0 ↓". Selenium is measured in chicken but not in flour, so it
// follows the day; vitamin C measured as 0 stays a real 0.
TEST_F(ReferenceColumnsRoadTest, NutrientsNoFoodOfTheDayMeasuresShowNotMeasured) {
    ASSERT_NO_FATAL_FAILURE(enterFlour(100));
    struct Cell {
        int n;
        const char* page0;
    } const flourOnly[] = {{27, "－"}, {25, "－"}, {32, "－"}, {34, "－"}, {35, "－"}, {37, "－"},
                           {38, "－"}, {29, "－"}, {16, ""},  {3, "12.7"}};
    for (const Cell& c : flourOnly)
        EXPECT_EQ(text(QStringLiteral("FPanel_Y%1").arg(c.n)), QString::fromUtf8(c.page0)) << c.n;

    ASSERT_NO_FATAL_FAILURE(clickResultTab(1));
    // Reference index k is nutrient k + 1.
    EXPECT_EQ(text("Label_YB26"), "－");  // 碘
    EXPECT_EQ(text("FPanel_J26"), "");
    EXPECT_EQ(text("Label_YB28"), "－");  // 硒
    EXPECT_EQ(text("Label_YB15"), "0");   // 维生素C: measured, none eaten
    EXPECT_EQ(text("FPanel_J15"), "↓");

    ASSERT_NO_FATAL_FAILURE(clickResultTab(0));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    ASSERT_NO_FATAL_FAILURE(
        enter({QStringLiteral("午餐"), QStringLiteral("仔鸡"), EntryWay::Button, QStringLiteral("仔鸡"), 100}));
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);  // 全日
    settle();
    EXPECT_NE(text("FPanel_Y29"), "－");
    EXPECT_FALSE(text("FPanel_Y29").isEmpty());
    EXPECT_EQ(text("FPanel_Y27"), "－");
}

// The data window names the nutrients the food table does not hold.
TEST_F(ReferenceColumnsRoadTest, DataWindowNamesTheNutrientsTheTableLacks) {
    QString listed;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_DBFoodVer*>(top); f && f->isVisible()) {
                seen = true;
                if (auto* l = f->findChild<QLabel*>(QStringLiteral("Label_NotHeld"))) listed = l->text();
                f->accept();
            }
    });
    QAction* item = w->menuItem(QStringLiteral("N55"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    settle();
    ASSERT_TRUE(seen);
    const QString names = listed.section(QStringLiteral("。"), 0, 0);
    EXPECT_EQ(names, "氯、碘、铬、钼、烟酰胺、生物素、大豆异黄酮") << listed.toStdString();
}

// A day left in Working/ in one energy unit while the settings dialog has
// since stored the person in the other: after a restart the day keeps its
// own unit, and page 0 shows what it showed before.
TEST_F(ReferenceColumnsRoadTest, RestartKeepsTheEnergyUnitOfTheDayLeftInWorking) {
    struct Case {
        const char* dayUnit;
        int dayNo;
        double dayEnergy;
        const char* defaultUnit;
        int defaultNo;
        double defaultEnergy;
    };
    for (const Case& c : {Case{"Kcal", 0, 2250, "kJ", 1, 9414}, Case{"kJ", 1, 9414, "Kcal", 0, 2250}}) {
        SCOPED_TRACE(c.dayUnit);
        ASSERT_NO_FATAL_FAILURE(personStoredIn(c.dayUnit, c.dayNo, c.dayEnergy));
        ASSERT_NO_FATAL_FAILURE(dayUnit(c.dayUnit, c.dayNo));
        ASSERT_NO_FATAL_FAILURE(enterFlour(500));
        const QString caption = QStringLiteral("能 量 (%1)").arg(QLatin1String(c.dayUnit));
        ASSERT_EQ(text("Label_Y1"), caption);
        const QStringList before = {text("FPanel_Y2"), text("FPanel_YC2")};
        ASSERT_FALSE(before[0].isEmpty());

        ASSERT_NO_FATAL_FAILURE(personStoredIn(c.defaultUnit, c.defaultNo, c.defaultEnergy));
        killProgram();
        ASSERT_NO_FATAL_FAILURE(startProgram());

        EXPECT_EQ(ReadEnergyUnitName(CurrentDayIniPath()), QLatin1String(c.dayUnit));
        EXPECT_EQ(text("Label_Y1"), caption);
        EXPECT_EQ(QStringList({text("FPanel_Y2"), text("FPanel_YC2")}), before);
        EXPECT_EQ(w->statusPanelText(0), QStringLiteral(" 重量属性: 净重"));

        // The next case starts from an empty day.
        killProgram();
        ASSERT_TRUE(QFile::remove(CurrentDayIniPath()));
        for (const char* t : {"Working/Sotra0_s.dat", "Working/Sotra0_M.dat"}) QFile::remove(tf.path(t));
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }
}

}  // namespace
