// The settings dialog as the user meets it, opened from the real "设置" menu
// of the program window: what the method-1 person page shows from the
// first paint, its Enter ring and hints, the label page's energy item, and
// the entry mode and dish entry way the dialog shows and switches.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "evaluation/ui/TForm_Option.h"
#include "platform/DbTable.h"
#include "support/ModalDriver.h"
#include "support/ProgramRun.h"

namespace {

class OptionDialogTest : public ProgramRunFixture {
protected:
    void start() {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        w->ApplyDayStatus(CopyDefaultsToDay(0));
    }
    void TearDown() override {
        if (w) w->CloseMainWindow();
        ProgramRunFixture::TearDown();
    }
    // Runs `f` on the dialog that the settings menu item opens; a dialog it
    // leaves open is cancelled.
    void withDialog(const char* menuItem, const std::function<void(TForm_Option&)>& f) {
        ModalDriver<TForm_Option> driver(w.get(), [&](TForm_Option& d) {
            f(d);
            if (d.isVisible()) d.fcImageBtn_Del->click();
        });
        w->menuItem(QString::fromLatin1(menuItem))->trigger();
        settle();
        EXPECT_TRUE(driver.seen()) << menuItem;
    }
    // The stored person ("Names") as an earlier run left it.
    void storePerson(const QString& sex, const QString& age) {
        DbTable& ry = dm->DBTable_Ry;
        ASSERT_TRUE(dm->FindPersonByName("Names"));
        ry.Edit();
        ry.FieldByName("性别").setValue(sex);
        ry.FieldByName("年龄").setValue(age);
        ry.Post();
    }
};

}  // namespace

TEST_F(OptionDialogTest, MethodOnePersonShowsTheEvaluationOfWhatIsShown) {
    // The shipped person is 18, 180 cm, 50 kg, with a stale standard weight of 9.4.
    ASSERT_NO_FATAL_FAILURE(start());
    withDialog("N_RYSZ2", [&](TForm_Option& d) {
        EXPECT_EQ(d.SpinEdit_Age->value(), 18);
        EXPECT_EQ(d.SpinEdit_SG->value(), 180);
        EXPECT_EQ(d.Edit_BZTZ->text(), "75");  // 180 − 105
        EXPECT_EQ(d.Edit_PJ->text(), "-");     // no evaluation below 19
    });
}

TEST_F(OptionDialogTest, BabiesTakeTheYoungestRowOfTheirOwnSex) {
    // Method 1 with "自动计算": standard weight of age 1 of the sex, energy S × k.
    struct Case {
        const char* sex;
        const char* age;  // as stored; 0.5 shows as 0
        const char* standardWeight;
        const char* energy;  // kcal, 轻体力: 10.1 × 39, 9.4 × 33, to tens
    } const cases[] = {
        {"男", "0", "10.1", "390"},
        {"男", "0.5", "10.1", "390"},
        {"女", "0", "9.4", "310"},
        {"女", "0.5", "9.4", "310"},
    };
    ASSERT_TRUE(WriteOptionInteger("参考摄入量方式", "Int", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sex) + " " + c.age);
        ASSERT_NO_FATAL_FAILURE(storePerson(QString::fromUtf8(c.sex), QString::fromLatin1(c.age)));
        withDialog("N_RYSZ2", [&](TForm_Option& d) {
            ASSERT_EQ(d.CalcMethod(), 1);
            EXPECT_EQ(d.SpinEdit_Age->value(), 0);
            EXPECT_EQ(d.ComboBox_XB->currentText(), QString::fromUtf8(c.sex));
            EXPECT_EQ(d.Edit_BZTZ->text(), c.standardWeight);
            EXPECT_EQ(d.Edit_RN[0]->text(), c.energy);
        });
    }
}

TEST_F(OptionDialogTest, EnterWalksTheMethodOnePersonInARing) {
    ASSERT_TRUE(WriteOptionInteger("参考摄入量方式", "Int", 1));
    ASSERT_NO_FATAL_FAILURE(start());
    withDialog("N_RYSZ2", [&](TForm_Option& d) {
        ASSERT_EQ(d.Notebook2->currentIndex(), 0);
        d.SpinEdit_RS->setFocus();
        const int diners = d.SpinEdit_RS->value();
        for (const char* next : {"SpinEdit_Age", "ComboBox_XB", "SpinEdit_SG", "SpinEdit_TZ", "SpinEdit_RS"}) {
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
            ASSERT_NE(d.focusWidget(), nullptr);
            EXPECT_EQ(d.focusWidget()->objectName(), next);
        }
        EXPECT_TRUE(d.isVisible());  // Enter neither confirms nor closes
        EXPECT_EQ(d.SpinEdit_RS->value(), diners);
    });
}

TEST_F(OptionDialogTest, HintsSayWhatTheirControlsDo) {
    ASSERT_NO_FATAL_FAILURE(start());
    withDialog("N_RYSZ3", [&](TForm_Option& d) {
        struct Hint {
            QWidget* control;
            const char* text;
        };
        const Hint fixed[] = {
            {d.RadioButton1, "在“带量食谱”模式下，可做三餐食谱，有“菜肴名称”\n与“菜肴配料”两个录入框。"},
            {d.RadioButton2, "在“食材列表”模式下，仅可录入菜肴配料，没有\n“菜肴名称”栏，用于快速进行营养分析。"},
            {d.CheckBox4, "在录入食物时，若发现餐别\n设置有误，则提示之。"},
        };
        for (const Hint& h : fixed) EXPECT_EQ(h.control->toolTip(), QString::fromUtf8(h.text)) << h.text;

        // The two that change with their state.
        const QString autoOn = "选择自动打开后，在启动软件或变更\n工作区时，会自动打开本设置窗口。";
        const QString autoOff = "启动软件或变更工作区，不自动打开本窗口";
        for (int i = 0; i < 2; ++i) {
            d.CheckBox_Auto->click();
            EXPECT_EQ(d.CheckBox_Auto->toolTip(), d.CheckBox_Auto->isChecked() ? autoOn : autoOff);
        }
        EXPECT_EQ(d.SpeButton1->toolTip(), "点击进入修改参考摄入量状态");
        d.SpeButton1->click();  // edit mode
        ASSERT_EQ(d.SpeButton1->text(), "保存修改");
        EXPECT_EQ(d.SpeButton1->toolTip(), "点击完成修改，回到不可修改状态，点击右边[确定]按钮方可保存。");
        d.SpeButton1->click();
        EXPECT_EQ(d.SpeButton1->toolTip(), "点击进入修改参考摄入量状态");
    });
}

TEST_F(OptionDialogTest, LabelItemsShowEnergyInTheChosenUnit) {
    ASSERT_TRUE(WriteOptionInteger("参考摄入量方式", "Int", 4));
    ASSERT_NO_FATAL_FAILURE(start());
    withDialog("N_RYSZ2", [&](TForm_Option& d) {
        ASSERT_EQ(d.Notebook2->currentIndex(), 4);
        auto* energy = d.findChild<QCheckBox*>("CKLabel1");
        ASSERT_NE(energy, nullptr);
        EXPECT_TRUE(energy->isVisible());
        EXPECT_EQ(energy->text(), "能量(kJ)");  // the label mode's unit
        // The items the shipped label table marks as mandatory, in its order, with their units.
        QStringList items;
        for (int i = 0; i < d.YYXM_ListBox->count(); ++i) items << d.YYXM_ListBox->item(i)->text();
        EXPECT_EQ(items, (QStringList{"蛋白质(g)", "碳水化合物(g)", "维生素A(μgRE)", "维生素D(μg)"}));
        for (const auto& [button, caption] : {std::pair{"RadioGroup2_2_0", "能量(Kcal)"},
                                              std::pair{"RadioGroup2_2_2", "能量(Mj)"}}) {
            d.findChild<QAbstractButton*>(button)->click();
            EXPECT_EQ(energy->text(), caption);
        }
    });
}

TEST_F(OptionDialogTest, EntryModeAndDishEntryWayAreTheMainWindowsOwn) {
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        int mode;
        bool plainDishEntry;  // 不搜索菜肴库
    } const cases[] = {{DishMode, true}, {DishMode, false}, {ListMode, true}, {ListMode, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " plain " << c.plainDishEntry);
        if (shownDay().entryMode != c.mode) w->ToolbarButton977->click();
        ASSERT_EQ(shownDay().entryMode, c.mode);
        w->menuItem(c.plainDishEntry ? "N_Mov1_1" : "N_Mov1_2")->trigger();
        ASSERT_EQ(programConfig().dishEntryNormal, c.plainDishEntry);
        withDialog("N_RYSZ5", [&](TForm_Option& d) {
            EXPECT_EQ(d.RadioButton1->isChecked(), c.mode == DishMode);
            EXPECT_EQ(d.RadioButton2->isChecked(), c.mode == ListMode);
            EXPECT_EQ(d.RadioButton_CYLRMode2->isChecked(), c.plainDishEntry);
            EXPECT_EQ(d.RadioButton_CYLRMode1->isChecked(), !c.plainDishEntry);
            EXPECT_EQ(d.RadioButton_CYLRMode1->isEnabled(), c.mode == DishMode);
            // A choice here is the main window's at once.
            if (c.mode == DishMode) {
                (c.plainDishEntry ? d.RadioButton_CYLRMode1 : d.RadioButton_CYLRMode2)->click();
                EXPECT_EQ(programConfig().dishEntryNormal, !c.plainDishEntry);
                EXPECT_EQ(w->menuItem("N_Mov1_1")->isChecked(), !c.plainDishEntry);
            }
        });
    }
}

TEST_F(OptionDialogTest, LabelModeSwitchesTheGridsToDishModeAsItShowsIt) {
    ASSERT_TRUE(WriteOptionInteger("参考摄入量方式", "Int", 4));
    ASSERT_NO_FATAL_FAILURE(start());
    if (shownDay().entryMode != ListMode) w->ToolbarButton977->click();
    ASSERT_EQ(shownDay().entryMode, ListMode);
    withDialog("N_RYSZ1", [&](TForm_Option& d) {
        EXPECT_TRUE(d.RadioButton1->isChecked());
        EXPECT_EQ(shownDay().entryMode, DishMode);  // what the dialog shows
        d.fcImageBtn_Del->click();
    });
    EXPECT_EQ(shownDay().entryMode, ListMode);  // a cancel goes back
}
