// Each day judged for its own person, in its own unit, through the real
// window: three days for three persons, switched back and forth, saved,
// the program started again and the day opened; the settings dialog, the
// pages, the reports and the workbook's data name the same person. Also the
// day's change flag across the dialog's OK, megajoules in the dialog and on
// page 0, and page 0's energy caption from the start.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "evaluation/DayEvaluation.h"
#include "evaluation/ui/TForm_Option.h"
#include "plan/ui/PlanUi.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "reports/DayReports.h"
#include "support/FoodGridSteps.h"
#include "support/ProgramRun.h"
#include "support/SettingsSteps.h"
#include "support/ShippedTables.h"

namespace {

// A column of the shipped DRIs table, row `record` (1-based).
double shippedDris(const QString& column, int record) {
    return ShippedCell("data/ref/DRIs.tsv", column, record).toDouble();
}

// A person of the DRIs page and the energy unit the day is planned in.
struct DayPlan {
    int day;
    int group;   // RadioGroup1_<group>
    bool woman;
    int activity;  // RadioButton_L<activity>: 1 轻, 2 中, 3 重 (0: as the group allows)
    int stage;     // pregnancy stage button 0..2, -1 none
    int unit;      // 0 Kcal, 1 kJ, 2 Mj
    const char* unitName;
    // Filled while the dialog shows the person.
    QString energyBox, proteinBox;
};

class DayPersonRoadTest : public ProgramRunFixture {
protected:
    QSize size{1024, 768};

    // A run of the program on the folder at the test's window size.
    void start() {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        w->resize(size);
        settle();
        ASSERT_FALSE(w->statusPanelText(0).mid(6).trimmed().isEmpty());
    }
    void selectDay(int day) {
        w->TabControl1->setCurrentIndex(day);
        settle();
        ASSERT_EQ(shownDay().currentTab, day);
    }
    QString text(const QString& name) {
        auto* l = w->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<no %1>").arg(name);
    }
    void withDialog(const char* menuItem, const std::function<void(TForm_Option&)>& f) {
        WithSettingsDialog(*w, menuItem, f);
    }

    void enterFood(const QString& name, const QString& amount) { TypeBreakfastFood(*w, name, amount); }

    // The person and unit chosen in the dialog (the unit first, then the
    // person, then the reference page, which computes the boxes), then OK.
    void planDay(DayPlan& p) {
        withDialog("N_RYSZ1", [&](TForm_Option& d) {
            ClickButton(d, QStringLiteral("RadioGroup2_2_%1").arg(p.unit));
            ClickButton(d, QStringLiteral("RButton_CK2"));
            d.Page95Control1->setCurrentIndex(1);
            ClickButton(d, QStringLiteral("RadioGroup1_%1").arg(p.group));
            ClickButton(d, p.woman ? QStringLiteral("RadButton_XB0") : QStringLiteral("RadButton_XB1"));
            if (p.activity > 0) ClickButton(d, QStringLiteral("RadioButton_L%1").arg(p.activity));
            if (p.stage >= 0) {
                if (!d.CheckBox_YFRM->isChecked()) d.CheckBox_YFRM->click();
                if (!d.CheckBox2->isChecked()) d.CheckBox2->click();
                ClickButton(d, QStringLiteral("RadioButton%1").arg(p.stage + 4));
            } else if (d.CheckBox_YFRM->isChecked() && d.CheckBox_YFRM->isEnabled()) {
                d.CheckBox_YFRM->click();  // the person of the last OK was pregnant
            }
            d.Page95Control1->setCurrentIndex(2);
            p.energyBox = d.Edit_RN[0]->text();
            p.proteinBox = d.Edit_RN[1]->text();
            ClickButton(d, QStringLiteral("fcImageBtn1"));
        });
    }

    // A student of 6～8 years (the first band), a boy, for the shown day in
    // the energy unit `unit` (0 Kcal, 1 kJ, 2 Mj).
    void planStudentDay(int unit) {
        withDialog("N_RYSZ1", [&](TForm_Option& d) {
            ClickButton(d, QStringLiteral("RadioGroup2_2_%1").arg(unit));
            ClickButton(d, QStringLiteral("RButton_CK3"));
            d.Page95Control1->setCurrentIndex(1);
            ClickButton(d, QStringLiteral("RadioGroup_XSAge_0"));
            ClickButton(d, QStringLiteral("RadioButton_XS1"));
            d.Page95Control1->setCurrentIndex(2);
            ClickButton(d, QStringLiteral("fcImageBtn1"));
        });
    }

    // The dialog opened on the day names the day's person and computes its values.
    void dialogShows(const DayPlan& p) {
        withDialog("N_RYSZ2", [&](TForm_Option& d) {
            EXPECT_EQ(d.RadioGroup1->checkedId(), p.group);
            EXPECT_EQ(d.RadButton_XB0->isChecked(), p.woman);
            EXPECT_EQ(d.CheckBox_YFRM->isChecked(), p.stage >= 0);
            EXPECT_EQ(d.RadioGroup2_2->checkedId(), p.unit);
            d.Page95Control1->setCurrentIndex(2);
            EXPECT_EQ(d.Edit_RN[0]->text(), p.energyBox);
            ClickButton(d, QStringLiteral("fcImageBtn_Del"));
        });
    }

    // Pages 0 and 1 of the shown day judge it against its own person, in its unit.
    void pagesShow(const DayPlan& p) {
        SCOPED_TRACE(p.day);
        ASSERT_NO_FATAL_FAILURE(clickResultTab(0));
        EXPECT_EQ(text("FPanel_YC2"), p.energyBox);
        EXPECT_EQ(text("FPanel_YC3"), p.proteinBox);
        EXPECT_EQ(text("Label_Y1"), QStringLiteral("能 量 (%1)").arg(QLatin1String(p.unitName)));
        const double intake = text("FPanel_Y2").toDouble();
        ASSERT_GT(intake, 0);
        ASSERT_NO_FATAL_FAILURE(clickResultTab(1));
        EXPECT_EQ(text("Label_YB1"), QString::number(std::nearbyint(intake / p.energyBox.toDouble() * 1000) / 10));
        ASSERT_NO_FATAL_FAILURE(clickResultTab(0));
    }

    // The printed percent report, report 1's meal shares and the workbook's
    // evaluation of the shown day carry the same reference.
    void outputsShow(const DayPlan& p) {
        SCOPED_TRACE(p.day);
        const DayEvaluation e = ComputeDayEvaluation(1);
        EXPECT_EQ(e.page1.cells[0].referenceText, p.energyBox);
        EXPECT_EQ(e.page1.cells[1].referenceText, p.proteinBox);
        EXPECT_EQ(e.shares.totalValue, p.energyBox + u'(' + QLatin1String(p.unitName) + u')');
        DayReportHeader h;
        h.tabCaption = QStringLiteral("周日");
        const PercentReportData percent = GatherPercentReport(h);
        EXPECT_EQ(percent.values[0], e.page1.cells[0].percentText);
        const IntakeReportData intake = GatherIntakeReport(h);
        EXPECT_EQ(intake.breakfastShare, e.shares.share[0]);
        ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
        EXPECT_EQ(text("FLabel_QRZNL1"), e.shares.totalValue);
        EXPECT_EQ(text("FPanel_YNB2"), e.shares.share[0]);
        ASSERT_NO_FATAL_FAILURE(clickResultTab(0));
    }
};

}  // namespace

// 周日 a man of 45 in kcal, 周一 a pregnant woman in kJ, 周二 a boy of 5 in
// MJ: the person table keeps the boy, each day keeps its own person.
TEST_F(DayPersonRoadTest, ThreeDaysForThreePersonsAcrossASaveAndARestart) {
    ASSERT_NO_FATAL_FAILURE(start());
    DayPlan man{0, 14, false, 2, -1, 0, "Kcal", {}, {}};
    DayPlan woman{1, 14, true, 2, 1, 1, "kJ", {}, {}};
    DayPlan boy{2, 6, false, 0, -1, 2, "Mj", {}, {}};
    for (DayPlan* p : {&man, &woman, &boy}) {
        ASSERT_NO_FATAL_FAILURE(selectDay(p->day));
        ASSERT_NO_FATAL_FAILURE(enterFood(QStringLiteral("粗麦粉"), QStringLiteral("500")));
        ASSERT_NO_FATAL_FAILURE(planDay(*p));
    }
    // The values the dialog computed are the shipped table's.
    EXPECT_EQ(man.energyBox, QString::number(shippedDris("能量(男中)", 20)));
    EXPECT_EQ(woman.energyBox, FloatToText(shippedDris("能量(女中)", 25) * 4.184));
    EXPECT_EQ(boy.energyBox, FloatToText(RoundToDecimals(2, shippedDris("能量(男中)", 7) * 4.184 / 1000)));
    EXPECT_EQ(boy.proteinBox, QString::number(shippedDris("蛋白质(男)", 7)));
    ASSERT_EQ(dm->DBTable_Ry.FieldByName("年龄").asString(), "5");

    for (DayPlan* p : {&man, &boy, &woman, &man, &woman, &boy}) {
        ASSERT_NO_FATAL_FAILURE(selectDay(p->day));
        ASSERT_NO_FATAL_FAILURE(pagesShow(*p));
    }
    ASSERT_NO_FATAL_FAILURE(selectDay(0));
    ASSERT_NO_FATAL_FAILURE(dialogShows(man));
    ASSERT_NO_FATAL_FAILURE(pagesShow(man));  // cancelled: the record is still the boy
    ASSERT_NO_FATAL_FAILURE(outputsShow(man));

    const QString file = tf.path(QStringLiteral("UserFile/周日"));
    sp.fileAnswers.push_back(file);
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    ASSERT_TRUE(QFileInfo::exists(file + ".Dtx")) << sp.texts().join("|").toStdString();
    sp.buttonAnswers = {2, 2};  // 不保存 周一, 周二
    ASSERT_TRUE(closeProgram());

    ASSERT_NO_FATAL_FAILURE(start());
    sp.fileAnswers.push_back(file + ".Dtx");
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Open2"));
    ASSERT_EQ(shownDay().currentTab, 0);
    ASSERT_EQ(dm->DBTable_Ry.FieldByName("年龄").asString(), "5");  // the boy of the last OK
    ASSERT_NO_FATAL_FAILURE(pagesShow(man));
    ASSERT_NO_FATAL_FAILURE(outputsShow(man));
    ASSERT_NO_FATAL_FAILURE(dialogShows(man));
}

// A day planned for a woman in her middle pregnancy, then the next day for
// the same woman not pregnant (the person table keeps her so): the first day
// is still judged with what the pregnancy adds.
TEST_F(DayPersonRoadTest, APregnantDayKeepsItsPregnancyWhenTheRecordIsTheSameWomanNotPregnant) {
    ASSERT_NO_FATAL_FAILURE(start());
    DayPlan pregnant{0, 14, true, 2, 1, 0, "Kcal", {}, {}};
    DayPlan notPregnant{1, 14, true, 2, -1, 0, "Kcal", {}, {}};
    for (DayPlan* p : {&pregnant, &notPregnant}) {
        ASSERT_NO_FATAL_FAILURE(selectDay(p->day));
        ASSERT_NO_FATAL_FAILURE(enterFood(QStringLiteral("粗麦粉"), QStringLiteral("500")));
        ASSERT_NO_FATAL_FAILURE(planDay(*p));
    }
    EXPECT_EQ(pregnant.energyBox, QString::number(shippedDris("能量(女中)", 25)));
    EXPECT_EQ(notPregnant.energyBox, QString::number(shippedDris("能量(女中)", 20)));
    ASSERT_NE(pregnant.energyBox, notPregnant.energyBox);
    for (DayPlan* p : {&pregnant, &notPregnant, &pregnant}) {
        ASSERT_NO_FATAL_FAILURE(selectDay(p->day));
        ASSERT_NO_FATAL_FAILURE(pagesShow(*p));
    }
}

// A student's day in kJ and one in MJ, then a day for a man in kcal (the
// person table keeps him): the student table's energy is in kcal, so the
// student's days show it × 4.184 and that ÷ 1000.
TEST_F(DayPersonRoadTest, AStudentDayInKilojoulesOrMegajoulesConvertsTheTablesKilocalories) {
    ASSERT_NO_FATAL_FAILURE(start());
    for (int day : {0, 1}) {
        ASSERT_NO_FATAL_FAILURE(selectDay(day));
        ASSERT_NO_FATAL_FAILURE(enterFood(QStringLiteral("粗麦粉"), QStringLiteral("500")));
        ASSERT_NO_FATAL_FAILURE(planStudentDay(day + 1));
    }
    DayPlan man{2, 14, false, 2, -1, 0, "Kcal", {}, {}};
    ASSERT_NO_FATAL_FAILURE(selectDay(man.day));
    ASSERT_NO_FATAL_FAILURE(enterFood(QStringLiteral("粗麦粉"), QStringLiteral("500")));
    ASSERT_NO_FATAL_FAILURE(planDay(man));

    const double kcal = 1700;  // a boy of 6～8, data/ref/XSDIRs.tsv
    // Page 0 shows whole kilojoules, megajoules to two decimals.
    const QString inKj = QString::number(std::nearbyint(kcal * 4.184));
    const QString inMj = FloatToText(RoundToDecimals(2, kcal * 4.184 / 1000));
    ASSERT_NO_FATAL_FAILURE(selectDay(0));
    EXPECT_EQ(text("FPanel_YC2"), inKj);
    EXPECT_EQ(text("Label_Y1"), QStringLiteral("能 量 (kJ)"));
    ASSERT_NO_FATAL_FAILURE(selectDay(1));
    EXPECT_EQ(text("FPanel_YC2"), inMj);
    ASSERT_NO_FATAL_FAILURE(selectDay(2));
    EXPECT_EQ(text("FPanel_YC2"), man.energyBox);
}

// Closing asks about a day whose foods or settings changed since its last
// save, whatever the settings dialog's OK did in between; a saved day whose
// settings OK did not change stays saved.
TEST_F(DayPersonRoadTest, OkInTheSettingsLeavesAChangedDayChanged) {
    struct Case {
        const char* name;
        bool savedFirst;
        bool changeUnit;
        bool asks;
    } const cases[] = {
        {"a food, then OK", false, false, true},
        {"saved, then OK with another unit", true, true, true},
        {"saved, then OK with nothing changed", true, false, false},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(enterFood(QStringLiteral("粗麦粉"), QStringLiteral("100")));
        ASSERT_EQ(ReadSaveAlter(0), 1);
        if (c.savedFirst) {
            withDialog("N_RYSZ1", [&](TForm_Option& d) { ClickButton(d, QStringLiteral("fcImageBtn1")); });
            sp.fileAnswers.push_back(tf.path(QStringLiteral("UserFile/day%1").arg(++fileNo)));
            ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
            ASSERT_EQ(ReadSaveAlter(0), 0);
        }
        withDialog("N_RYSZ1", [&](TForm_Option& d) {
            if (c.changeUnit) ClickButton(d, QStringLiteral("RadioGroup2_2_1"));
            ClickButton(d, QStringLiteral("fcImageBtn1"));
        });
        EXPECT_EQ(ReadSaveAlter(0), c.asks ? 1 : 0);
        sp.shown.clear();
        sp.buttonAnswers = {2};  // 不保存, when asked
        ASSERT_TRUE(closeProgram());
        EXPECT_EQ(sp.showedText(QStringLiteral("周日数据已更改，要保存吗？")), c.asks);
        sp.buttonAnswers.clear();
    }
}

// Megajoules: the dialog's reference page shows the energy to two decimals in
// a box wide enough for it, under a caption in the unit; page 0's reference
// cell shows the same, at both window sizes.
class DayPersonMegajouleTest : public DayPersonRoadTest, public ::testing::WithParamInterface<QSize> {};

TEST_P(DayPersonMegajouleTest, EnergyKeepsTwoDecimalsInTheDialogAndOnPageZero) {
    size = GetParam();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(enterFood(QStringLiteral("粗麦粉"), QStringLiteral("250")));
    // A woman of 18～, light work: 1800 kcal = 7.5312 MJ.
    const QString expected = FloatToText(RoundToDecimals(2, shippedDris("能量(女轻)", 20) * 4.184 / 1000));
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        ClickButton(d, QStringLiteral("RadioGroup2_2_2"));
        ClickButton(d, QStringLiteral("RButton_CK2"));
        d.Page95Control1->setCurrentIndex(1);
        ClickButton(d, QStringLiteral("RadioGroup1_14"));
        ClickButton(d, QStringLiteral("RadButton_XB0"));
        ClickButton(d, QStringLiteral("RadioButton_L1"));
        d.Page95Control1->setCurrentIndex(2);
        QLineEdit* box = d.Edit_RN[0];
        EXPECT_EQ(box->text(), expected);
        EXPECT_EQ(expected, "7.53");
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(QStringLiteral("00000.00")));
        auto* caption = d.findChild<QLabel*>(QStringLiteral("Label_RNName1"));
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->text(), "能量(Mj)");
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label_RN1"))->text(), "Mj/(kg·d)");
        ClickButton(d, QStringLiteral("fcImageBtn1"));
    });
    EXPECT_EQ(text("Label_Y1"), "能 量 (Mj)");
    EXPECT_EQ(text("FPanel_Y2"), "3.77");
    EXPECT_EQ(text("FPanel_YC2"), expected);
    auto* cell = w->findChild<QLabel*>(QStringLiteral("FPanel_YC2"));
    EXPECT_GE(cell->contentsRect().width(), cell->fontMetrics().horizontalAdvance(expected));
    // Back in kcal the same person shows whole kilocalories.
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        ClickButton(d, QStringLiteral("RadioGroup2_2_0"));
        d.Page95Control1->setCurrentIndex(2);
        EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("Label_RNName1"))->text(), "能量(kcal)");
        ClickButton(d, QStringLiteral("fcImageBtn1"));
    });
    EXPECT_EQ(text("FPanel_YC2"), QString::number(shippedDris("能量(女轻)", 20)));
    EXPECT_EQ(text("Label_Y1"), "能 量 (Kcal)");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, DayPersonMegajouleTest,
                         ::testing::Values(QSize(1280, 1024), QSize(1024, 768)));

// From the first filled paint page 0's energy caption names the unit its
// reference column is in, under each default unit; the day's defaults then
// bring both to the default unit.
TEST_F(DayPersonRoadTest, EnergyCaptionFollowsTheReferenceFromTheStart) {
    struct Case {
        const char* unit;
        int no;
        const char* reference;  // the shipped 2250 kcal in that unit
    } const cases[] = {{"Kcal", 0, "2250"}, {"kJ", 1, "9414"}, {"Mj", 2, "9.41"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        QFile::remove(tf.path(QStringLiteral("Working/Sotra0.ini")));
        ASSERT_TRUE(WriteOptionString("能量单位", "Name", c.unit));
        ASSERT_TRUE(WriteOptionInteger("能量单位", "Int", c.no));
        // The caption as filled before the first activation.
        ASSERT_NO_FATAL_FAILURE(launchProgram());
        ASSERT_TRUE(QTest::qWaitFor([this] { return w->windowFilled() && w->startFinished(); }, 10000));
        const QString caption = text("Label_Y1"), reference = text("FPanel_YC2");
        if (reference == "2250")
            EXPECT_EQ(caption, "能 量 (Kcal)");
        else
            EXPECT_EQ(caption, QStringLiteral("能 量 (%1)").arg(QLatin1String(c.unit))) << reference.toStdString();
        QApplication::setActiveWindow(w.get());
        settle();
        ASSERT_EQ(ReadEnergyUnitName(CurrentDayIniPath()), c.unit);
        EXPECT_EQ(text("Label_Y1"), QStringLiteral("能 量 (%1)").arg(QLatin1String(c.unit)));
        EXPECT_EQ(text("FPanel_YC2"), c.reference);
        ASSERT_TRUE(closeProgram()) << shown();
    }
}
