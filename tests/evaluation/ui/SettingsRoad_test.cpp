// A user's road through the settings: the "设置" menu opens the real
// dialog, units and the person change, OK recomputes the day and the result
// pages; the status-bar pop-ups change one setting each. The window is wired
// as the program wires it; expected values come from the shipped tables.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <functional>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "evaluation/SettingsChange.h"
#include "evaluation/ui/IntakePagesView.h"
#include "evaluation/ui/PlanResults.h"
#include "evaluation/ui/SettingsUi.h"
#include "evaluation/ui/TForm_Option.h"
#include "plan/ui/PlanUi.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "support/FoodGridSteps.h"
#include "support/ModalDriver.h"
#include "support/ProgramRun.h"
#include "support/SettingsSteps.h"
#include "support/ShippedTables.h"

namespace {

// Energy of `grams` of a shipped food as stored: kcal × factor, a whole number.
double storedEnergy(const QString& food, double grams, double factor, int diners = 1) {
    const double kcal = ShippedCell("data/food/foods.tsv", "Y30", 0, "食物名称", food).toDouble();
    const double v = kcal * grams / 100 / diners * factor;
    return v < 0.5 ? 0 : std::round(v);
}

class SettingsRoadTest : public ProgramRunFixture {
protected:
    PlanUi* ui = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRunFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ui = planUi();
        w->ApplyDayStatus(CopyDefaultsToDay(0));
    }

    // Runs `f` on the modal window named `name` once it is up; `open` opens it.
    template <class T>
    void withModal(const char* name, const std::function<void()>& open, const std::function<void(T&)>& f) {
        ModalDriver<T> driver(w.get(), [&](T& d) {
            EXPECT_EQ(d.objectName(), QLatin1String(name));
            f(d);
        });
        open();
        settle();
        EXPECT_TRUE(driver.seen()) << name;
    }
    void withDialog(const char* menuItem, const std::function<void(TForm_Option&)>& f) {
        WithSettingsDialog(*w, menuItem, f);
    }

    void enterFood(const QString& name, const QString& amount) { TypeBreakfastFood(*w, name, amount); }
    double storedY02(const QString& food) {
        dm->DBTable_CY0.clearFilter();
        EXPECT_TRUE(dm->DBTable_CY0.Locate("Name", food));
        return dm->DBTable_CY0.FieldByName("Y02").asFloat();
    }
    QString foodGridTitle(int column) {
        return w->DBGrid1->model()->headerData(column, Qt::Horizontal).toString();
    }
    QString label(const char* name) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
};

}  // namespace

TEST_F(SettingsRoadTest, EveryHookTheSettingsPartPromisesIsSet) {
    EXPECT_TRUE(w->hooks.OpenOptionsDialog);
    EXPECT_TRUE(w->hooks.StatusPanelClick);
    EXPECT_TRUE(w->hooks.ShowIntakeVsReference);
    EXPECT_TRUE(w->hooks.SelectRniRecord);
    EXPECT_TRUE(w->hooks.ApplyDefaultSettings);
    EXPECT_TRUE(w->hooks.FinishInterruptedSettingsChange);
    EXPECT_TRUE(w->hooks.FinishInterruptedSettingsRecompute);
}

TEST_F(SettingsRoadTest, KilojoulesConvertTheStoredDayAndTheTitles) {
    enterFood("粗麦粉", "150");
    ASSERT_DOUBLE_EQ(storedY02("粗麦粉"), storedEnergy("粗麦粉", 150, 1));

    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        EXPECT_EQ(d.windowTitle(), " 计算设置");
        EXPECT_TRUE(d.fcImageBtn_Del->isEnabled());
        EXPECT_EQ(d.Page95Control1->currentIndex(), 0);
        ClickButton(d, "RadioGroup2_2_1");  // 千焦(Kj)
        ClickButton(d, "fcImageBtn1");
    });
    EXPECT_EQ(foodGridTitle(2), "能量(kJ)");
    EXPECT_EQ(label("Label_Y1"), "能 量 (kJ)");
    const double kj = storedEnergy("粗麦粉", 150, 4.184);
    EXPECT_DOUBLE_EQ(storedY02("粗麦粉"), kj);
    EXPECT_EQ(planResults()->page0()->intakeCell(2)->text(), QString::number(kj));
    EXPECT_EQ(IniFile(tf.path("Working/Sotra0.ini")).readString("能量单位", "Name"), "kJ");
    EXPECT_TRUE(tf.read("Working/Sotra0.ini").contains("Name=kJ"));
    EXPECT_FALSE(sp.texts().join("|").contains("失败")) << sp.texts().join("|").toStdString();

    // Back to kcal: the same food comes back to its kcal value.
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        ClickButton(d, "RadioGroup2_2_0");
        ClickButton(d, "fcImageBtn1");
    });
    EXPECT_DOUBLE_EQ(storedY02("粗麦粉"), storedEnergy("粗麦粉", 150, 1));
}

TEST_F(SettingsRoadTest, CancelAfterAUnitChangeLeavesNoStaleValues) {
    enterFood("粗麦粉", "150");
    const QByteArray before = tf.read("Working/Sotra0.ini");
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        ClickButton(d, "RadioGroup2_2_1");
        d.Page95Control1->setCurrentIndex(1);  // the page change keeps the settings until OK
        EXPECT_EQ(tf.read("Working/Sotra0.ini"), before);
        ClickButton(d, "fcImageBtn_Del");
    });
    EXPECT_EQ(tf.read("Working/Sotra0.ini"), before);
    EXPECT_EQ(foodGridTitle(2), "能量(Kcal)");
    EXPECT_DOUBLE_EQ(storedY02("粗麦粉"), storedEnergy("粗麦粉", 150, 1));
}

// Nothing is written before OK, yet the pages keep what was chosen on them:
// the person chosen first thing is there again after a visit to another
// page, though the person page then loads the day's file.
TEST_F(SettingsRoadTest, PersonChosenIsKeptAcrossPagesBeforeOk) {
    enterFood("粗麦粉", "100");
    withDialog("N_RYSZ2", [&](TForm_Option& d) {
        ASSERT_EQ(d.Page95Control1->currentIndex(), 1);
        ClickButton(d, "RadButton_XB0");   // 女
        ClickButton(d, "RadioGroup1_15");  // 50～
        d.Page95Control1->setCurrentIndex(0);
        d.Page95Control1->setCurrentIndex(1);
        EXPECT_TRUE(d.RadButton_XB0->isChecked());
        EXPECT_EQ(d.RadioGroup1->checkedId(), 15);
        ClickButton(d, "fcImageBtn_Del");
    });
    EXPECT_EQ(ReadSex(tf.path("Working/Sotra0.ini")), "男");
}

TEST_F(SettingsRoadTest, LactatingMotherOfFourteenTakesRow27IntoThePage) {
    enterFood("粗麦粉", "100");
    // Row 27 of the shipped DRIs table; 14～ with the pregnancy box adds 200 kcal.
    const QString energy = QString::number(ShippedCell("data/ref/DRIs.tsv", "能量(女轻)", 27).toDouble() + 200);
    const QString protein = ShippedCell("data/ref/DRIs.tsv", "蛋白质(女)", 27);
    const QString vitaminA = ShippedCell("data/ref/DRIs.tsv", "维生素A(女)", 27);
    ASSERT_EQ(ShippedCell("data/ref/DRIs.tsv", "Age", 27), "乳母");

    withDialog("N_RYSZ2", [&](TForm_Option& d) {
        EXPECT_EQ(d.Page95Control1->currentIndex(), 1);
        ClickButton(d, "RButton_CK2");
        ClickButton(d, "RadioGroup1_13");  // 14～
        d.CheckBox_YFRM->click();
        d.CheckBox1->click();  // 乳母
        EXPECT_EQ(d.RadButton_XB0->isChecked(), true);
        EXPECT_EQ(d.Edit_RN[0]->text(), energy);
        EXPECT_EQ(d.Edit_RN[1]->text(), protein);
        EXPECT_EQ(d.Edit_RN[6]->text(), vitaminA);
        ClickButton(d, "fcImageBtn1");
    });
    IntakePage0View* page = planResults()->page0();
    EXPECT_EQ(page->referenceCell(2)->text(), energy);
    EXPECT_EQ(page->referenceCell(3)->text(), protein);
    EXPECT_EQ(page->referenceCell(8)->text(), vitaminA);
    EXPECT_EQ(dm->DBTable_RNI.RecNo(), 27);
    EXPECT_EQ(dm->DBTable_Ry.FieldByName("乳母").asString(), "√");
    // Page 1 measures the day against the stored person.
    w->tTabSet_Show->setCurrentIndex(1);
    settle();
    const double kcal = storedEnergy("粗麦粉", 100, 1);
    EXPECT_EQ(planResults()->page1()->percentCell(1)->text(),
              QString::number(std::nearbyint(kcal / energy.toDouble() * 1000) / 10));
}

TEST_F(SettingsRoadTest, LabelModeAndBackToTheWeek) {
    ASSERT_TRUE(WriteOptionInteger("参考摄入量方式", "Int", 4));
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        EXPECT_TRUE(d.RButton_CK[3]->isChecked());
        EXPECT_FALSE(d.RButton_CK[3]->isEnabled());
        ClickButton(d, "fcImageBtn1");
    });
    EXPECT_TRUE(programConfig().labelMode());
    ASSERT_EQ(w->TabControl1->count(), 1);
    EXPECT_EQ(w->TabControl1->tabText(0), "产品名称");
    EXPECT_EQ(w->tTabSet_Show->count(), 1);
    EXPECT_EQ(shownDay().currentTab, 0);
    EXPECT_TRUE(QFile::exists(tf.path("Working/Yybq0.ini")));

    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        ClickButton(d, "RButton_CK2");
        ClickButton(d, "fcImageBtn1");
    });
    EXPECT_FALSE(programConfig().labelMode());
    EXPECT_EQ(w->TabControl1->count(), 7);
    EXPECT_EQ(w->tTabSet_Show->count(), 6);
    EXPECT_EQ(IniFile(tf.path("Working/Sotra0.ini")).readInteger("参考摄入量方式", "Int", 0), 2);
}

TEST_F(SettingsRoadTest, BadReferenceBoxIsNamedAndNothingIsLeftInEdit) {
    withDialog("N_RYSZ3", [&](TForm_Option& d) {
        EXPECT_EQ(d.Page95Control1->currentIndex(), 2);
        ClickButton(d, "SpeButton1");  // 修 改
        d.Edit_RN[1]->setText("6O");
        ClickButton(d, "fcImageBtn1");
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(sp.showedText("蛋白质(g)")) << sp.texts().join("|").toStdString();
        EXPECT_EQ(dm->DBTable_Ry.State(), DbState::Browse);
        ClickButton(d, "fcImageBtn_Del");
    });
    ASSERT_TRUE(dm->FindPersonByName("Names"));
    EXPECT_DOUBLE_EQ(dm->DBTable_Ry.FieldByName("蛋白质").asFloat(), 65);
}

TEST_F(SettingsRoadTest, AutomaticOpeningCannotBeCancelledAndTheSummaryRefuses) {
    withModal<TForm_Option>(
        "Form_Option", [&] { w->hooks.OpenOptionsDialog(0); },
        [&](TForm_Option& d) {
            EXPECT_FALSE(d.fcImageBtn_Del->isEnabled());
            d.close();  // the window's own close does not get round it
            QTest::keyClick(&d, Qt::Key_Escape);
            EXPECT_TRUE(d.isVisible());
            ClickButton(d, "fcImageBtn1");
        });
    shownDay().currentTab = 7;
    w->menuItem("N_RYSZ1")->trigger();
    EXPECT_TRUE(sp.showedText("在汇总时不能进行计算设置"));
    shownDay().currentTab = 0;
}

TEST_F(SettingsRoadTest, DinersPopUpInWeekModeRecomputesEveryDay) {
    ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", 1));
    enterFood("粗麦粉", "150");
    w->TabControl1->setCurrentIndex(2);
    settle();
    w->ApplyDayStatus(CopyDefaultsToDay(2));
    enterFood("粗麦粉", "300");
    w->TabControl1->setCurrentIndex(0);
    settle();

    withModal<TForm_Option_JcRs>(
        "Form_Option_JcRs", [&] { w->StatusBarPro1Click(1); },
        [&](TForm_Option_JcRs& d) {
            EXPECT_EQ(d.windowTitle(), "设置就餐人数");
            d.RxSpinEdit1->setValue(3);
            ClickButton(d, "fcImageBtn1");
        });
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(
            IniFile(tf.path(QStringLiteral("Working/Sotra%1.ini").arg(n))).readInteger("就餐人数", "Int", 0),
            3)
            << n;
    EXPECT_EQ(w->statusPanelText(1), " 就餐人数: 3");
    EXPECT_DOUBLE_EQ(storedY02("粗麦粉"), storedEnergy("粗麦粉", 150, 1, 3));
    // Day 2 was recomputed too, not only the shown day.
    DbSession session;
    DbTable day2(nullptr, &session);
    day2.setFolder(tf.path("Working/"));
    day2.setTableName("Sotra2_s.dat");
    day2.Open();
    ASSERT_TRUE(day2.Locate("Name", QStringLiteral("粗麦粉")));
    EXPECT_DOUBLE_EQ(day2.FieldByName("Y02").asFloat(), storedEnergy("粗麦粉", 300, 1, 3));
}

TEST_F(SettingsRoadTest, WeightBasisAndSaveModePopUpsChangeTheStatusAtOnce) {
    withModal<TForm_Option_Zlsx>(
        "Form_Option_Zlsx", [&] { w->StatusBarPro1Click(0); },
        [&](TForm_Option_Zlsx& d) {
            EXPECT_EQ(d.windowTitle(), "设置重量属性");
            ClickButton(d, "RadioGroup2_3_1");
            ClickButton(d, "fcImageBtn1");
        });
    EXPECT_EQ(w->statusPanelText(0), " 重量属性: 毛重");
    EXPECT_EQ(ReadWeightKind(tf.path("Working/Sotra0.ini")), "毛重");

    withModal<TForm_Option_SaveMode>(
        "Form_Option_SaveMode", [&] { w->StatusBarPro1Click(2); },
        [&](TForm_Option_SaveMode& d) {
            EXPECT_EQ(d.windowTitle(), "文件保存模式");
            ClickButton(d, "RadioGroup2_1");
            ClickButton(d, "fcImageBtn1");
        });
    EXPECT_EQ(w->statusPanelText(2), "保存模式: 一周数据");
    EXPECT_EQ(ReadOptionInteger("Option", "SaveDefault", 0), 1);
    // The dialog shows the new mode next time.
    withDialog("N_RYSZ5", [&](TForm_Option& d) {
        EXPECT_TRUE(d.RadioButton_Mode2->isChecked());
        ClickButton(d, "fcImageBtn_Del");
    });
}

TEST_F(SettingsRoadTest, UnwritableOptionsIniIsReportedAndTheDialogStays) {
    const QString options = tf.path("Options.ini");
    const QByteArray kept = tf.read("Options.ini");
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        // A folder in the file's place cannot be written, not even by root.
        ASSERT_TRUE(QFile::remove(options));
        ASSERT_TRUE(QDir().mkpath(options));
        ClickButton(d, "RadioGroup2_2_1");
        ClickButton(d, "fcImageBtn1");
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(sp.showedText("设置保存失败：" + options)) << sp.texts().join("|").toStdString();
        ASSERT_TRUE(QDir(options).removeRecursively());
        tf.write("Options.ini", kept);
        ClickButton(d, "fcImageBtn_Del");
    });
    EXPECT_EQ(foodGridTitle(2), "能量(Kcal)");
}

TEST_F(SettingsRoadTest, EnterRingOfTheReferenceBoxesAndThePersonQuestion) {
    withDialog("N_RYSZ3", [&](TForm_Option& d) {
        const auto enterFrom = [&](int n) {
            d.Edit_RN[n - 1]->setFocus();
            QTest::keyClick(d.Edit_RN[n - 1], Qt::Key_Return);
            return d.focusWidget() ? d.focusWidget()->objectName() : QString();
        };
        EXPECT_EQ(enterFrom(1), "Edit_RN2");
        EXPECT_EQ(enterFrom(8), "Edit_RN11");  // tag 8 → the box of tag 9
        EXPECT_EQ(enterFrom(9), "Edit_RN19");  // tag 16 → tag 17
        EXPECT_EQ(enterFrom(26), "Edit_RN1");  // tag 27 closes the ring
        EXPECT_TRUE(d.isVisible());

        // Method 1, a woman of 18 and 125 cm: OK asks; "返回" keeps the foods as they are.
        ClickButton(d, "RButton_CK1");
        d.Page95Control1->setCurrentIndex(1);
        d.ComboBox_XB->setCurrentText("女");
        d.SpinEdit_SG->setValue(125);
        EXPECT_FALSE(d.personOk());
        sp.buttonAnswers.push_back(1);
        ClickButton(d, "fcImageBtn1");
    });
    EXPECT_TRUE(sp.showedText("人员状况设置异常，确定设置正确吗？"));
    EXPECT_EQ(IniFile(tf.path("Working/Sotra0.ini")).readInteger("参考摄入量方式", "Int", 0), 1);
}

TEST_F(SettingsRoadTest, EscClosesTheDinersPopUpWithoutWriting) {
    const int before = ReadDayDiners(0);
    withModal<TForm_Option_JcRs>(
        "Form_Option_JcRs", [&] { w->StatusBarPro1Click(1); },
        [&](TForm_Option_JcRs& d) {
            d.RxSpinEdit1->setValue(before + 4);
            QTest::keyClick(d.RxSpinEdit1, Qt::Key_Escape);
            EXPECT_FALSE(d.isVisible());
        });
    EXPECT_EQ(ReadDayDiners(0), before);
}

TEST_F(SettingsRoadTest, FailedRecomputeLeavesEachDayWithTheSettingsOfItsValues) {
    enterFood("粗麦粉", "150");
    const double kcal = storedY02("粗麦粉");
    const QByteArray dayBefore = tf.read("Working/Sotra0.ini");
    withModal<TForm_Option_JcRs>(
        "Form_Option_JcRs", [&] { w->StatusBarPro1Click(1); },
        [&](TForm_Option_JcRs& d) {
            d.RxSpinEdit1->setValue(4);
            dbSetWriteFailure(true);
            ClickButton(d, "fcImageBtn1");
            dbSetWriteFailure(false);
        });
    // The change is said to be incomplete, naming the day that kept its settings.
    EXPECT_TRUE(sp.showedText("设置保存失败：" + tf.path("Working/Sotra0_s.dat")))
        << sp.texts().join("|").toStdString();
    EXPECT_DOUBLE_EQ(storedY02("粗麦粉"), kcal);
    EXPECT_EQ(tf.read("Working/Sotra0.ini"), dayBefore);

    // The same through the dialog: the day keeps kcal in its file and its rows.
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        ClickButton(d, "RadioGroup2_2_1");
        dbSetWriteFailure(true);
        ClickButton(d, "fcImageBtn1");
        dbSetWriteFailure(false);
        if (d.isVisible()) ClickButton(d, "fcImageBtn_Del");
    });
    EXPECT_DOUBLE_EQ(storedY02("粗麦粉"), kcal);
    EXPECT_EQ(IniFile(tf.path("Working/Sotra0.ini")).readString("能量单位", "Name"), "Kcal");
    EXPECT_EQ(foodGridTitle(2), "能量(Kcal)");
}

// A change whose record cannot be written first is not made: a kill in
// the middle of it could not be put right.
TEST_F(SettingsRoadTest, ChangeThatCannotBeRecordedIsRefused) {
    enterFood("粗麦粉", "150");
    const QByteArray before = tf.read("Working/Sotra0.ini");
    ASSERT_TRUE(QDir().mkpath(SettingsChange::recordPath()));  // a folder where the record goes
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        ClickButton(d, "RadioGroup2_1_3");
        ClickButton(d, "fcImageBtn1");
        EXPECT_TRUE(d.isVisible());
        ClickButton(d, "fcImageBtn_Del");
    });
    EXPECT_TRUE(sp.showedText(QStringLiteral("设置保存失败：") + SettingsChange::recordPath())) << shown();
    EXPECT_EQ(tf.read("Working/Sotra0.ini"), before);
    EXPECT_EQ(foodGridTitle(1), "用量(g)");
}

TEST_F(SettingsRoadTest, EmptyDayLoadsFromOptionsAndAFilledDayFromItsFile) {
    ASSERT_TRUE(WriteOptionInteger("能量单位", "Int", 2));
    IniFile(tf.path("Working/Sotra0.ini")).writeInteger("能量单位", "Int", 1);
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        EXPECT_EQ(d.RadioGroup2_2->checkedId(), 2);  // Options.ini: the day is empty
        ClickButton(d, "fcImageBtn_Del");
    });
    enterFood("粗麦粉", "100");
    IniFile(tf.path("Working/Sotra0.ini")).writeInteger("能量单位", "Int", 1);
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        EXPECT_EQ(d.RadioGroup2_2->checkedId(), 1);  // the day's own file
        ClickButton(d, "fcImageBtn_Del");
    });
}

TEST_F(SettingsRoadTest, PersonPageRulesAndTheMenuInLabelMode) {
    withDialog("N_RYSZ2", [&](TForm_Option& d) {
        ClickButton(d, "RButton_CK2");
        ClickButton(d, "RadioGroup1_14");  // 18～
        ClickButton(d, "RadioButton_L3");  // 重体力
        d.CheckBox_YFRM->click();
        EXPECT_TRUE(d.CheckBox2->isEnabled());
        EXPECT_TRUE(d.RadButton_XB0->isChecked());
        ClickButton(d, "RadioGroup1_16");  // 65～: no heavy work, no pregnancy
        EXPECT_FALSE(d.CheckBox_YFRM->isChecked());
        EXPECT_TRUE(d.RadioButton_L[1]->isChecked());
        EXPECT_FALSE(d.RadioButton_L[2]->isEnabled());
        ClickButton(d, "RadioGroup1_1");  // 0.5～: the infant-weight page
        EXPECT_EQ(d.Notebook1->currentIndex(), 1);
        EXPECT_EQ(d.Edit_RN[2]->text(), "40");
        ClickButton(d, "fcImageBtn_Del");
    });
    ASSERT_TRUE(WriteOptionInteger("参考摄入量方式", "Int", 4));
    withDialog("N_RYSZ1", [&](TForm_Option& d) { ClickButton(d, "fcImageBtn1"); });
    emit w->PopupMenu_sz->aboutToShow();
    EXPECT_EQ(w->menuItem("N_RYSZ2")->text(), "项目设置");
    EXPECT_FALSE(w->menuItem("N_RYSZ4")->isVisible());
}

TEST_F(SettingsRoadTest, EntryModeFollowsTheDialogAtOnce) {
    const int start = shownDay().entryMode;
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        ClickButton(d, start == DishMode ? "RadioButton2" : "RadioButton1");
        EXPECT_NE(shownDay().entryMode, start);
        EXPECT_EQ(w->ToolbarButton977->property("imageIndex").toInt(), shownDay().entryMode);
        ClickButton(d, "fcImageBtn_Del");
    });
    // Outside label mode a cancel keeps the mode chosen.
    EXPECT_NE(shownDay().entryMode, start);
    EXPECT_EQ(ReadMDbBox() == 1, shownDay().entryMode == DishMode);
}

TEST_F(SettingsRoadTest, ReferenceColumnsFollowEachPersonAndStayThroughEntries) {
    enterFood("粗麦粉", "100");
    IntakePage0View* page = planResults()->page0();
    const auto dris = [](const char* column, int row) { return ShippedCell("data/ref/DRIs.tsv", column, row); };
    // Row 27 (乳母), then row 13 (11～): vitamin A and its upper level differ.
    ASSERT_NE(dris("维生素A(女)", 27), dris("维生素A(女)", 13));
    ASSERT_NE(dris("维生素A(UL)", 27), dris("维生素A(UL)", 13));

    withDialog("N_RYSZ2", [&](TForm_Option& d) {
        ClickButton(d, "RButton_CK2");
        ClickButton(d, "RadioGroup1_13");  // 14～
        d.CheckBox_YFRM->click();
        d.CheckBox1->click();  // 乳母
        ClickButton(d, "fcImageBtn1");
    });
    ASSERT_EQ(dm->DBTable_RNI.RecNo(), 27);
    EXPECT_EQ(page->referenceCell(8)->text(), dris("维生素A(女)", 27));
    EXPECT_EQ(page->upperCell(8)->text(), dris("维生素A(UL)", 27));

    // Another amount changes no input: the columns stay.
    enterFood("粗麦粉", "300");
    EXPECT_EQ(page->referenceCell(8)->text(), dris("维生素A(女)", 27));
    EXPECT_EQ(page->upperCell(8)->text(), dris("维生素A(UL)", 27));

    withDialog("N_RYSZ2", [&](TForm_Option& d) {
        ClickButton(d, "RadioGroup1_12");  // 11～, no longer lactating
        ClickButton(d, "fcImageBtn1");
    });
    EXPECT_EQ(dm->DBTable_RNI.RecNo(), 13);
    EXPECT_EQ(page->referenceCell(8)->text(), dris("维生素A(女)", 13));
    EXPECT_EQ(page->upperCell(8)->text(), dris("维生素A(UL)", 13));
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}

// What a user chose in the settings is there again in the next run: on a day
// with a food, the energy unit, a woman of 50～ at moderate work and the
// evening snack instead of the morning one, confirmed; the program closed as
// the user closes it (the day not kept) and started again. The dialog shows
// them, page 0 gives her reference energy in kJ under a kJ caption, and the
// meal buttons are the snack's.
TEST_F(SettingsRoadTest, ChosenSettingsAreThereAgainInTheNextRun) {
    const auto mealButton = [this](const char* name) {
        auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
        return b && b->isVisible();
    };
    ASSERT_EQ(label("Label_Y1"), "能 量 (Kcal)");
    ASSERT_TRUE(mealButton("FlatButton_JC1"));
    ASSERT_FALSE(mealButton("FlatButton_JC3"));
    ASSERT_NO_FATAL_FAILURE(enterFood("粗麦粉", "100"));
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        ClickButton(d, "RadioGroup2_2_1");  // 千焦(Kj)
        // The boxes show the snack the window shows; the morning one off, the evening one on.
        ASSERT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("CheckBox_JC1"))->isChecked());
        ASSERT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("CheckBox_JC3"))->isChecked());
        ClickButton(d, "CheckBox_JC1");
        ClickButton(d, "CheckBox_JC3");
        ClickButton(d, "RButton_CK2");      // 营养学会推荐(DRIs)
        d.Page95Control1->setCurrentIndex(1);
        ClickButton(d, "RadButton_XB0");    // 女
        ClickButton(d, "RadioGroup1_15");   // 50～
        ClickButton(d, "RadioButton_L2");   // 中体力
        ClickButton(d, "fcImageBtn1");
    });
    // Her energy of the shipped table in kJ, as the dialog's box and page 0 show it.
    const QString energy = FloatToText(ShippedCell("data/ref/DRIs.tsv", "能量(女中)", 0, "Age", "50～").toDouble() * 4.184);
    ASSERT_NE(energy, "0");
    const auto visibleEffects = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(label("Label_Y1"), "能 量 (kJ)");
        EXPECT_EQ(label("FPanel_YC2"), energy);
        EXPECT_FALSE(mealButton("FlatButton_JC1"));
        EXPECT_TRUE(mealButton("FlatButton_JC3"));
    };
    visibleEffects("after OK");

    sp.shown.clear();
    sp.buttonAnswers = {kCloseWithoutSaving};
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    EXPECT_TRUE(sp.showedText(QStringLiteral("周日数据已更改，要保存吗？"))) << shown();
    visibleEffects("in the next run");
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        EXPECT_EQ(d.RadioGroup2_2->checkedId(), 1);
        EXPECT_FALSE(d.findChild<QCheckBox*>(QStringLiteral("CheckBox_JC1"))->isChecked());
        EXPECT_TRUE(d.findChild<QCheckBox*>(QStringLiteral("CheckBox_JC3"))->isChecked());
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("RButton_CK2"))->isChecked());
        EXPECT_TRUE(d.RadButton_XB0->isChecked());
        EXPECT_EQ(d.RadioGroup1->checkedId(), 15);
        EXPECT_TRUE(d.findChild<QRadioButton*>(QStringLiteral("RadioButton_L2"))->isChecked());
        d.Page95Control1->setCurrentIndex(2);
        EXPECT_EQ(d.Edit_RN[0]->text(), energy);
        ClickButton(d, "fcImageBtn_Del");
    });
    EXPECT_FALSE(sp.texts().join('|').contains("失败")) << shown();
}
