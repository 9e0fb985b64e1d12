// The snack boxes of the settings dialog and the snack buttons of the main
// window, along the roads a user takes on a fresh program folder: the start
// (with the settings dialog at start or the defaults taken silently), a food
// entered, another day and back, a new week. The boxes show what the window
// shows, and the window keeps the snacks the day showed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <functional>

#include "core/Unit_Pub_settings.h"
#include "evaluation/ui/TForm_Option.h"
#include "platform/IniFile.h"
#include "support/EntryRoadFixture.h"
#include "support/ModalDriver.h"

namespace {

using SnackRoadFlags = std::array<bool, 3>;  // 早加餐, 午加餐, 晚加餐

class SnackBoxesRoadTest : public EntryRoadFixture {
protected:
    // Started per test: the settings dialog at start or not.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(ProgramRunFixture::SetUp()); }

    // A run on the fresh folder; with the dialog at start the user confirms it untouched.
    void startFresh(bool dialogAtStart, bool weekMode) {
        dialogOn_ = dialogAtStart;
        ASSERT_TRUE(WriteOptionInteger("Option", "WindowsOnOff", dialogAtStart ? 1 : 0));
        ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", weekMode ? 1 : 0));
        const bool seen = confirmingDialog([this] { startProgram(); });
        EXPECT_EQ(seen, dialogAtStart);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // A step after which the settings dialog may come up by itself (a day
    // without settings); the user confirms it untouched. True when it came.
    bool confirmingDialog(const std::function<void()>& step) {
        ModalDriver<TForm_Option> driver(qApp, [](TForm_Option& d) { d.fcImageBtn1->click(); });
        step();
        settle();
        if (w) activate();
        return driver.seen();
    }
    // A day without settings yet brings the dialog up when it is on.
    void showDayAsUser(int n) {
        const bool fresh = !QFileInfo::exists(DayIniPath(n));
        EXPECT_EQ(confirmingDialog([&] { showDay(n); }), dialogOn_ && fresh) << "day " << n;
        ASSERT_EQ(shownDay().currentTab, n);
    }
    bool dialogOn_ = false;

    // The main window active again once a dialog or menu is gone, as on a desktop.
    void activate() {
        QApplication::setActiveWindow(nullptr);
        settle();
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        settle();
    }

    SnackRoadFlags buttons() {
        SnackRoadFlags f{};
        for (int i = 0; i < 3; ++i) {
            auto* b = w->findChild<QAbstractButton*>(QStringLiteral("FlatButton_JC%1").arg(i + 1));
            f[size_t(i)] = b && b->isVisible();
        }
        return f;
    }
    // The boxes of 设置 as the dialog comes up; closed with 放弃.
    SnackRoadFlags boxes() {
        SnackRoadFlags f{};
        ModalDriver<TForm_Option> driver(w.get(), [&](TForm_Option& d) {
            for (int i = 0; i < 3; ++i)
                f[size_t(i)] =
                    d.findChild<QCheckBox*>(QStringLiteral("CheckBox_JC%1").arg(i + 1))->isChecked();
            d.fcImageBtn_Del->click();
        });
        w->menuItem(QStringLiteral("N_RYSZ1"))->trigger();
        activate();
        EXPECT_TRUE(driver.seen());
        return f;
    }
    void expectBoxesShowButtons(const char* when) {
        SCOPED_TRACE(when);
        const SnackRoadFlags b = buttons();
        EXPECT_EQ(boxes(), b);
        EXPECT_EQ(buttons(), b) << "the dialog changed the buttons";
    }
    void enterBreakfastFood() {
        ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
        ASSERT_NO_FATAL_FAILURE(enter(
            {QStringLiteral("早餐"), QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250}));
    }
    // The "＋"/"－" beside a meal button.
    void clickSnackToggle(int i) {
        auto* jc = w->findChild<QAbstractButton*>(QStringLiteral("JcButton%1").arg(i + 1));
        ASSERT_NE(jc, nullptr);
        QTest::mouseClick(jc, Qt::LeftButton);
        settle();
    }
    // 设置 with the snack boxes set to `f`, confirmed.
    void setSnacksInDialog(const SnackRoadFlags& f) {
        ModalDriver<TForm_Option> driver(w.get(), [&](TForm_Option& d) {
            for (int i = 0; i < 3; ++i)
                if (auto* box = d.findChild<QCheckBox*>(QStringLiteral("CheckBox_JC%1").arg(i + 1));
                    box->isChecked() != f[size_t(i)])
                    box->click();
            d.fcImageBtn1->click();
        });
        w->menuItem(QStringLiteral("N_RYSZ1"))->trigger();
        activate();
        ASSERT_TRUE(driver.seen());
    }
};

// The shipped settings show the morning snack. Whether the dialog comes up at
// start (confirmed untouched) or the defaults are taken silently, in one-day
// or week save mode, a day's boxes show that snack once it holds a food, and
// the day shows it again after another day was looked at; so in a new week.
TEST_F(SnackBoxesRoadTest, BoxesShowTheButtonsOfTheDayAlongTheWeek) {
    const SnackRoadFlags morning{true, false, false};
    const struct {
        const char* road;
        bool dialogAtStart, weekMode;
    } roads[] = {{"settings dialog at start", true, false},
                 {"defaults at start", false, false},
                 {"week mode, settings dialog at start", true, true},
                 {"week mode, defaults at start", false, true}};
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        ASSERT_NO_FATAL_FAILURE(startFresh(r.dialogAtStart, r.weekMode));
        ASSERT_EQ(buttons(), morning);
        expectBoxesShowButtons("empty day");
        ASSERT_NO_FATAL_FAILURE(enterBreakfastFood());
        expectBoxesShowButtons("a food entered");
        ASSERT_NO_FATAL_FAILURE(showDayAsUser(1));
        EXPECT_EQ(buttons(), morning);
        ASSERT_NO_FATAL_FAILURE(enterBreakfastFood());
        expectBoxesShowButtons("a food on the second day");
        ASSERT_NO_FATAL_FAILURE(showDayAsUser(0));
        EXPECT_EQ(buttons(), morning);
        expectBoxesShowButtons("back on the first day");
        ASSERT_NO_FATAL_FAILURE(showDayAsUser(1));
        EXPECT_EQ(buttons(), morning) << "back on the second day";

        // 新建, the changed days not kept: the new week shows the snacks of
        // the settings (in one-day save mode).
        if (!r.weekMode) {
            sp.buttonAnswers = {MbNo, MbNo};
            EXPECT_EQ(confirmingDialog([this] { fileMenu("N_New"); }), r.dialogAtStart);
            EXPECT_EQ(buttons(), morning);
            ASSERT_NO_FATAL_FAILURE(enterBreakfastFood());
            expectBoxesShowButtons("a food in the new week");
            ASSERT_NO_FATAL_FAILURE(showDayAsUser(0));
            ASSERT_NO_FATAL_FAILURE(showDayAsUser(1));
            EXPECT_EQ(buttons(), morning);
        }

        // 不保存 of the close's question (one day / the week).
        sp.buttonAnswers = {r.weekMode ? 1 : kCloseWithoutSaving};
        ASSERT_TRUE(closeProgram()) << shown();
        // The next road starts on a fresh folder again.
        ASSERT_TRUE(QDir(tf.path(QStringLiteral("Working"))).removeRecursively());
    }
}

// A killed run leaves its days in Working/; the next start shows the day
// with foods the snacks it showed before the kill, not those of the
// settings: snacks changed on the day by its "＋", or the settings' snacks
// changed from another (empty) day.
TEST_F(SnackBoxesRoadTest, KilledRunStartsWithTheSnacksTheDayShowed) {
    const SnackRoadFlags morning{true, false, false};
    const struct {
        const char* road;
        SnackRoadFlags dayShows;
    } roads[] = {{"snack added on the day", {true, true, false}},
                 {"settings' snacks changed on another day", morning}};
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        ASSERT_NO_FATAL_FAILURE(startFresh(false, false));
        ASSERT_EQ(buttons(), morning);
        ASSERT_NO_FATAL_FAILURE(enterBreakfastFood());
        if (r.dayShows != morning) {
            ASSERT_NO_FATAL_FAILURE(clickSnackToggle(1));
        } else {
            ASSERT_NO_FATAL_FAILURE(showDayAsUser(1));
            ASSERT_NO_FATAL_FAILURE(setSnacksInDialog({false, false, true}));
            ASSERT_EQ(buttons(), (SnackRoadFlags{false, false, true}));
            ASSERT_NO_FATAL_FAILURE(showDayAsUser(0));
        }
        ASSERT_EQ(buttons(), r.dayShows);

        killProgram();
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_EQ(shownDay().currentTab, 0);
        EXPECT_EQ(buttons(), r.dayShows) << "at start";
        expectBoxesShowButtons("at start");
        ASSERT_NO_FATAL_FAILURE(showDayAsUser(1));
        ASSERT_NO_FATAL_FAILURE(showDayAsUser(0));
        EXPECT_EQ(buttons(), r.dayShows) << "back on the day";

        // The next road starts on a fresh folder with the shipped snacks.
        killProgram();
        ASSERT_TRUE(QDir(tf.path(QStringLiteral("Working"))).removeRecursively());
        ASSERT_TRUE(WriteOptionInteger("SotraOption", "JC1", 1));
        ASSERT_TRUE(WriteOptionInteger("SotraOption", "JC3", 0));
    }
}

}  // namespace
