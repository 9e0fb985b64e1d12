// The weekly summary as a user builds it: the same breakfast entered on three
// days, 汇总 pressed, the summary tab read; then one day switched to another
// energy unit and 汇总 pressed again.
#include <gtest/gtest.h>

#include <QProgressBar>

#include "plan/ui/EntryRoadFixture.h"
#include "platform/IniFile.h"

namespace {

class SummaryRoadTest : public EntryRoadFixture {
protected:
    const Entry milk{QStringLiteral("早餐"), QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"),
                     250};

    void showDay(int n) {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(n).center());
        settle();
        ASSERT_EQ(runState().currentTab, n);
    }
    void enterDay(int n) {
        ASSERT_NO_FATAL_FAILURE(showDay(n));
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(milk.meal));
        ASSERT_NO_FATAL_FAILURE(enter(milk));
    }
    QStringList pageZero() {
        QStringList out;
        for (int k = 1; k <= 20; ++k)
            if (auto* l = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(k))) out << l->text();
        return out;
    }
    void pressSummary() {
        QTest::mouseClick(w->SpeedButton_HZ, Qt::LeftButton);
        settle();
    }
};

TEST_F(SummaryRoadTest, ThreeDaysGiveTheAverageDayAndMixedUnitsAreRefused) {
    for (int n : {0, 1, 2}) ASSERT_NO_FATAL_FAILURE(enterDay(n));
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    const QStringList oneDay = pageZero();
    ASSERT_FALSE(oneDay.join("").remove('0').isEmpty()) << "page 0 shows nothing for a day";

    pressSummary();
    EXPECT_TRUE(sp.showedText("3日汇总完毕")) << shown();
    ASSERT_EQ(w->TabControl1->count(), 8);
    EXPECT_EQ(w->TabControl1->currentIndex(), 7);
    EXPECT_EQ(runState().currentTab, 7);
    // One row per food and meal, holding the three days.
    ASSERT_EQ(w->DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(gridText(0, 0), milk.food);
    EXPECT_EQ(gridText(0, 1), "750");
    // Page 0 shows the average day: here each day.
    EXPECT_EQ(pageZero(), oneDay);
    IniFile ini(tf.path("Working/Sotra7.ini"));
    EXPECT_EQ(ini.readString("SotraOption", "Works"), "3");
    EXPECT_EQ(ini.readString("SotraOption", "Page"), "7");
    EXPECT_EQ(ini.readString("总人数", "HZRS"), "3");
    EXPECT_TRUE(w->StatusBarPro1->panelText(1).contains("汇总人数"))
        << w->StatusBarPro1->panelText(1).toStdString();
    // The progress bars are gone once the summary stands.
    for (const char* name : {"FlatProgressBar2", "GradProgress1"}) {
        auto* bar = w->findChild<QProgressBar*>(name);
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_FALSE(bar->isVisible()) << name;
    }

    // Day 1 now counts in kJ: the summary is refused and tab 0 shown.
    ASSERT_TRUE(IniFile(tf.path("Working/Sotra1.ini")).writeString("能量单位", "Name", "kJ"));
    sp.shown.clear();
    pressSummary();
    ASSERT_FALSE(sp.shown.isEmpty());
    EXPECT_TRUE(sp.shown[0].text.startsWith(
        "能量单位不统一，不能汇总。\r要在每个工作区中打开计算设置窗口，对能量单位统一设置。"))
        << shown();
    EXPECT_FALSE(sp.showedText("日汇总完毕"));
    EXPECT_EQ(w->TabControl1->count(), 7);
    EXPECT_EQ(w->TabControl1->currentIndex(), 0);
    EXPECT_EQ(runState().currentTab, 0);
    EXPECT_EQ(gridText(0, 0), milk.food);  // day 0 shown again, unchanged
    EXPECT_EQ(gridText(0, 1), "250");
}

}  // namespace
