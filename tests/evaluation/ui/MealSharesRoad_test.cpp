// Pages 2 "三餐能量比" and 3 "三大营养素供能比" through the real window wired
// as the program wires it: foods entered into three meals, the two tabs
// clicked, another day and back; the worked day of the energy shares; the
// page geometry of both sizes and the meal column at both screen sizes.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <cmath>

#include "core/BusyMarks.h"
#include "evaluation/ui/MealSharesView.h"
#include "support/EntryRoadFixture.h"
#include "platform/IniFile.h"
#include "support/PaintCounter.h"

namespace {

class MealSharesRoadTest : public EntryRoadFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRunFixture::SetUp());
        // The energy unit the settings dialog would have stored.
        IniFile options(programConfig().path(QStringLiteral("Options.ini")));
        ASSERT_TRUE(options.writeInteger(QStringLiteral("能量单位"), QStringLiteral("Int"), 0));
        ASSERT_TRUE(
            options.writeString(QStringLiteral("能量单位"), QStringLiteral("Name"), QStringLiteral("Kcal")));
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }

    QString text(const QString& name) {
        auto* l = w->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<no %1>").arg(name);
    }
    QLabel* label(const char* name) { return w->findChild<QLabel*>(QString::fromLatin1(name)); }
    void clickDay(int tab) {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(tab).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, tab);
    }
    // Rows written straight into the day, with the change handlers off.
    struct Quiet {
        RunState saved = runState();
        BusyScope amountOff{BusyMark::AmountRecalcOff};
        BusyScope renameOff{BusyMark::DishRenameOff};
    };
    void addMeal(const QString& meal, double energy, double protein, double fat, double carbohydrate) {
        Quiet q;
        DbTable& d = dm->DBTable_MCY0;
        d.Append();
        d.FieldByName("饭菜名称").setValue(meal + "食谱");
        d.FieldByName("餐别").setValue(meal);
        d.FieldByName("关联").setValue(meal + meal + "食谱");
        d.Post();
        DbTable& f = dm->DBTable_CY0;
        f.Append();
        f.FieldByName("BH").setValue("1001");
        f.FieldByName("Name").setValue("牛奶");
        f.FieldByName("用量").setValue(100.0);
        f.FieldByName("餐别").setValue(meal);
        f.FieldByName("关联").setValue(meal + meal + "食谱");
        f.FieldByName("Y02").setValue(energy);
        f.FieldByName("Y03").setValue(protein);
        f.FieldByName("Y04").setValue(fat);
        f.FieldByName("Y05").setValue(carbohydrate);
        f.Post();
    }
};

// Three meals by the entry window, then the meal energy page, the
// macronutrient page, another (empty) day and back.
TEST_F(MealSharesRoadTest, ThreeMealsThenBothPagesThenAnotherDayAndBack) {
    const QString bf = QStringLiteral("早餐"), lc = QStringLiteral("午餐"), su = QStringLiteral("晚餐");
    // 400, 200 and 100 kcal per 100 g: 500, 800 and 700 kcal.
    const QList<Entry> day = {
        {bf, QStringLiteral("巧克力粉(冲饮)"), EntryWay::Button, QStringLiteral("巧克力粉"), 125},
        {lc, QStringLiteral("仔鸡"), EntryWay::DoubleClick, QStringLiteral("仔鸡"), 400},
        {su, QStringLiteral("虾仁(罐头)"), EntryWay::ListEnter, QStringLiteral("虾仁"), 700},
    };
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    for (const Entry& e : day) {
        ASSERT_NO_FATAL_FAILURE(chooseMeal(e.meal));
        ASSERT_NO_FATAL_FAILURE(enter(e));
    }

    ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
    EXPECT_EQ(text("FPanel_YNB1"), "500 (Kcal)");
    EXPECT_EQ(text("FPanel_YNB2"), "25 ％");
    EXPECT_EQ(text("FPanel_YNB7"), "800 (Kcal)");
    EXPECT_EQ(text("FPanel_YNB8"), "40 ％");
    EXPECT_EQ(text("FPanel_YNB13"), "700 (Kcal)");
    EXPECT_EQ(text("FPanel_YNB14"), "35 ％");
    EXPECT_EQ(text("FPanel_YNB3"), "25～30 ％");
    EXPECT_EQ(text("FPanel_YNB9"), "40 ％");
    EXPECT_EQ(text("FLabel3"), "全日总能量：");
    EXPECT_EQ(text("FLabel_QRZNL1"), "2000(Kcal)");
    EXPECT_TRUE(label("FPanel_YNB1")->isVisible());
    EXPECT_EQ(text("Panel_T2"), w->TabControl1->tabText(0).trimmed() + "三餐能量占全日能量百分比");

    // A result tab shows the whole day; with supper chosen afterwards page 3
    // still takes the whole day, as page 0 shows it under 全日.
    ASSERT_NO_FATAL_FAILURE(clickResultTab(3));
    ASSERT_EQ(w->Panel_CB->text(), "全日");
    QTest::mouseClick(button("FlatButton_SP"), Qt::LeftButton);
    settle();
    ASSERT_EQ(w->Panel_CB->text(), su);
    const QStringList shares = {text("FPanel_YSB1"), text("FPanel_YSB2"), text("FPanel_YSB4"),
                                text("FPanel_YSB5"), text("FPanel_YSB7"), text("FPanel_YSB8")};
    const bool starred = label("Label15")->isVisible();
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    ASSERT_EQ(w->Panel_CB->text(), "全日");
    EXPECT_EQ(shares, QStringList({text("FPanel_YSB1"), text("FPanel_YSB2"), text("FPanel_YSB4"),
                                   text("FPanel_YSB5"), text("FPanel_YSB7"), text("FPanel_YSB8")}));
    EXPECT_EQ(label("Label15")->isVisible(), starred);
    // The grams are page 0's: protein 217.2 g, fat 68.4 g and carbohydrate
    // 128.7 g of 2000 kcal are 43 %, 31 % and 26 %; 100 - 43 - 31 = 26 is
    // not below 26, so no remainder and no "*".
    const QString p = text("FPanel_Y3"), f = text("FPanel_Y4"), c = text("FPanel_Y5");
    ASSERT_FALSE(p.isEmpty());
    EXPECT_EQ(text("FPanel_YSB1"), p + " g");
    EXPECT_EQ(text("FPanel_YSB2"), "43 ％");
    EXPECT_EQ(text("FPanel_YSB4"), f + " g");
    EXPECT_EQ(text("FPanel_YSB5"), "31 ％");
    EXPECT_EQ(text("FPanel_YSB7"), c + " g");
    EXPECT_EQ(text("FPanel_YSB8"), "26 ％");
    EXPECT_FALSE(label("Label15")->isVisible());
    EXPECT_EQ(text("FPanel_QRZNL2"), "2000(Kcal)");
    EXPECT_EQ(text("FPanel_SB9"), "1岁以上人群推荐比例");
    EXPECT_EQ(text("FPanel_YSB9"), "50～65 ％");

    // An empty day leaves the page empty, and the day comes back.
    ASSERT_NO_FATAL_FAILURE(clickDay(1));
    settle();
    for (const char* n : {"FPanel_YSB1", "FPanel_YSB2", "FPanel_YSB8", "FPanel_QRZNL2"})
        EXPECT_EQ(text(n), "") << n;
    EXPECT_FALSE(label("Label15")->isVisible());
    ASSERT_NO_FATAL_FAILURE(clickDay(0));
    EXPECT_EQ(text("FPanel_YSB1"), p + " g");
    EXPECT_EQ(text("FPanel_YSB2"), "43 ％");
    ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
    EXPECT_EQ(text("FPanel_YNB8"), "40 ％");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// The Part's worked day: P 60 g, F 70 g, C 300 g of 2000 kcal show the
// remainder 56 with the "*", whose click explains it; without supper the
// shares are taken against the person's reference energy.
TEST_F(MealSharesRoadTest, WorkedDayAndAMissingSupper) {
    addMeal("早餐", 500, 15, 20, 75);
    addMeal("午餐", 800, 25, 30, 120);
    addMeal("晚餐", 700, 20, 20, 105);
    ASSERT_NO_FATAL_FAILURE(clickResultTab(3));
    EXPECT_EQ(text("FPanel_YSB1"), "60 g");
    EXPECT_EQ(text("FPanel_YSB2"), "12 ％");
    EXPECT_EQ(text("FPanel_YSB5"), "32 ％");
    EXPECT_EQ(text("FPanel_YSB7"), "300 g");
    EXPECT_EQ(text("FPanel_YSB8"), "56 ％");
    QLabel* star = label("Label15");
    ASSERT_TRUE(star->isVisible());
    EXPECT_EQ(label("FPanel_YT3")->toolTip(), "碳水化合物占能比=100%-(蛋白质%+脂肪%)");
    QTest::mouseClick(star, Qt::LeftButton);
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].text, CarbohydrateNote());
    ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
    EXPECT_EQ(text("FPanel_YNB2") + text("FPanel_YNB8") + text("FPanel_YNB14"), "25 ％40 ％35 ％");

    // Supper's dish and food go: the reference energy of page 0 is the base.
    {
        Quiet q;
        dm->DBTable_MCY0.clearFilter();
        dm->DBTable_MCY0.Last();
        dm->DBTable_MCY0.Delete();
        dm->DBTable_CY0.clearFilter();
        dm->DBTable_CY0.Last();
        dm->DBTable_CY0.Delete();
    }
    ASSERT_NO_FATAL_FAILURE(clickResultTab(0));
    // The shipped person's 2250 kcal: 500 and 800 kcal are 22 % and 36 %.
    ASSERT_EQ(text("FPanel_YC2"), "2250");
    ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
    EXPECT_EQ(text("FLabel3"), "全日参考能量：");
    EXPECT_EQ(text("FLabel_QRZNL1"), "2250(Kcal)");
    EXPECT_EQ(text("FPanel_YNB2"), "22 ％");
    EXPECT_EQ(text("FPanel_YNB8"), "36 ％");
    EXPECT_EQ(text("FPanel_YNB13"), "");
    EXPECT_EQ(label("FLabel_QRZNL1")->x() - label("Panel_T2")->x(), 109);
    EXPECT_EQ(sp.shown.size(), 1) << shown();
}

// Snacks alone: one warning per refresh and the pages stay empty.
TEST_F(MealSharesRoadTest, NoMainMealEnergyWarnsAndLeavesThePagesEmpty) {
    addMeal("早餐", 500, 15, 20, 75);
    ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
    ASSERT_EQ(text("FPanel_YNB1"), "500 (Kcal)");
    {
        Quiet q;
        dm->DBTable_CY0.clearFilter();
        dm->DBTable_CY0.First();
        dm->DBTable_CY0.Edit();
        dm->DBTable_CY0.FieldByName("Y02").setValue(0.0);
        dm->DBTable_CY0.Post();
    }
    ASSERT_NO_FATAL_FAILURE(clickResultTab(3));
    ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
    ASSERT_EQ(sp.shown.size(), 2) << shown();
    EXPECT_EQ(sp.shown[0].text, NoMainMealsWarning());
    EXPECT_EQ(sp.shown[0].title, "运行提示");
    EXPECT_EQ(text("FPanel_YNB1"), "");
    EXPECT_EQ(text("FLabel_QRZNL1"), "");
}

// A day without an energy unit: page 3 says so and stays empty, page 2 is filled.
TEST_F(MealSharesRoadTest, MissingEnergyUnitLeavesTheMacronutrientPageEmpty) {
    addMeal("早餐", 500, 15, 20, 75);
    addMeal("午餐", 800, 25, 30, 120);
    addMeal("晚餐", 700, 20, 20, 105);
    ASSERT_TRUE(
        IniFile(CurrentDayIniPath()).writeString(QStringLiteral("能量单位"), QStringLiteral("Name"), {}));
    ASSERT_NO_FATAL_FAILURE(clickResultTab(3));
    ASSERT_EQ(sp.shown.size(), 1) << shown();
    EXPECT_EQ(sp.shown[0].text, EnergyUnitMissingWarning());
    EXPECT_EQ(sp.shown[0].buttons, int(MbYes));
    for (const char* n : {"FPanel_YSB1", "FPanel_YSB2", "FPanel_YSB8", "FPanel_QRZNL2"})
        EXPECT_EQ(text(n), "") << n;
    EXPECT_EQ(text("FPanel_YNB2"), "25 ％");
}

// The energy rows of page 2 name the day's unit as the settings dialog does.
TEST_F(MealSharesRoadTest, EnergyCaptionsFollowTheDaysUnit) {
    addMeal("早餐", 500, 15, 20, 75);
    addMeal("午餐", 800, 25, 30, 120);
    addMeal("晚餐", 700, 20, 20, 105);
    const struct {
        const char* unit;
        const char* word;
    } cases[] = {{"kJ", "千焦"}, {"Mj", "兆焦"}, {"Kcal", "千卡"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        ASSERT_TRUE(IniFile(CurrentDayIniPath())
                        .writeString(QStringLiteral("能量单位"), QStringLiteral("Name"), QString::fromUtf8(c.unit)));
        ASSERT_NO_FATAL_FAILURE(clickResultTab(0));
        ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
        const QString word = QString::fromUtf8(c.word);
        EXPECT_EQ(text("FPanel_NB1"), "早餐能量(" + word + ")");
        EXPECT_EQ(text("FPanel_NB7"), "午餐能量(" + word + ")");
        EXPECT_EQ(text("FPanel_NB16"), "晚加餐能量(" + word + ")");
        EXPECT_TRUE(text("FPanel_YNB1").endsWith(QString::fromUtf8(c.unit) + ")")) << text("FPanel_YNB1").toStdString();
    }
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// A refresh that finds the same numbers repaints no cell of either page;
// one that finds none empties them.
TEST_F(MealSharesRoadTest, ARefreshThatChangesNothingRepaintsNothing) {
    addMeal("早餐", 500, 15, 20, 75);
    addMeal("午餐", 800, 25, 30, 120);
    addMeal("晚餐", 700, 20, 20, 105);
    for (int tab : {3, 2}) {
        SCOPED_TRACE(tab);
        ASSERT_NO_FATAL_FAILURE(clickResultTab(tab));
        PaintCounter counter;
        QList<QLabel*> cells;
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisible() &&
                (l->objectName().startsWith("FPanel_YNB") || l->objectName().startsWith("FPanel_YSB") ||
                 l->objectName().contains("QRZNL") || l->objectName() == "Label15")) {
                l->installEventFilter(&counter);
                cells << l;
            }
        ASSERT_GE(cells.size(), tab == 2 ? 10 : 8);
        QStringList before;
        for (QLabel* l : cells) before << l->text();
        w->hooks.RefreshResultPages(1, 0);
        settle();
        QStringList after;
        for (QLabel* l : cells) after << l->text();
        EXPECT_EQ(after, before);
        EXPECT_EQ(counter.paints, 0);
        for (QLabel* l : cells) l->removeEventFilter(&counter);
    }
    {
        Quiet q;
        dm->DBTable_MCY0.clearFilter();
        dm->DBTable_MCY0.EmptyTable();
    }
    w->hooks.RefreshResultPages(1, 0);
    settle();
    EXPECT_EQ(text("FPanel_YNB8"), "");
    EXPECT_EQ(text("FLabel_QRZNL1"), "");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// Rows of both sizes; two snacks widen page 2 and its scroll range.
TEST_F(MealSharesRoadTest, PageGeometryFollowsTheAreaSizeAndTheSnacks) {
    addMeal("早餐", 500, 15, 20, 75);
    // Wide enough for the page's own widths.
    w->resize(1260, 924);
    settle();
    ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
    struct Size {
        const char* inOut;
        int top2, height2, font;
        int top3, height3;
    };
    for (const Size& s : {Size{"in", 72, 41, 11, 61, 41}, Size{"out", 68, 29, 10, 57, 29}}) {
        SCOPED_TRACE(s.inOut);
        w->hooks.SetResultAreaSize(QString::fromLatin1(s.inOut));
        QLabel* value = label("FPanel_YNB1");
        EXPECT_EQ(value->mapTo(label("Panel_T2")->parentWidget(), QPoint(0, 0)).y(), s.top2);
        EXPECT_EQ(value->height(), s.height2);
        EXPECT_EQ(value->font().pointSize(), s.font);
        EXPECT_EQ(label("FPanel_YNB3")->mapTo(label("Panel_T2")->parentWidget(), QPoint(0, 0)).y(),
                  s.top2 + 2 * (s.height2 - 1));
        EXPECT_EQ(label("FPanel_YSB7")->y(), s.top3);
        EXPECT_EQ(label("FPanel_YSB9")->y(), s.top3 + s.height3 - 1 + 40);
        EXPECT_EQ(label("FPanel_YSB9")->font().pointSize(), s.font);
    }

    // Both outer snacks shown: 780 + 2 × 256 wide where the box has the
    // room, every cell inside its panel.
    w->resize(1700, 924);
    for (int i = 1; i <= 3; ++i) {
        auto* b = w->findChild<QToolButton*>(QStringLiteral("JcButton%1").arg(i));
        ASSERT_NE(b, nullptr);
        if ((b->text() == "－") != (i != 2)) QTest::mouseClick(b, Qt::LeftButton);
    }
    settle();
    QWidget* panel8 = w->findChild<QWidget*>("Panel8");
    EXPECT_EQ(panel8->width(), 1292);
    auto* box = w->findChild<QScrollArea*>("ScrollBox1");
    EXPECT_GE(box->widget()->width(), 1292);
    for (const char* n : {"FPanel_NT2", "FPanel_YNB4", "FPanel_NT6", "FPanel_YNB18"})
        EXPECT_TRUE(label(n)->isVisible()) << n;
    for (const char* n : {"FPanel_NT4", "FPanel_YNB10"}) EXPECT_FALSE(label(n)->isVisible()) << n;
    EXPECT_EQ(label("FPanel_NT1")->width(), 236);
    for (int n = 1; n <= 18; ++n) {
        QLabel* cell = label(QStringLiteral("FPanel_YNB%1").arg(n).toLatin1());
        if (!cell->isVisible()) continue;
        EXPECT_LE(cell->geometry().right(), cell->parentWidget()->width() - 1) << n;
    }
}

// At 1024 × 768 every shown meal of page 2 fits the box: beside one snack
// the captions stay on one line; with more snacks the columns narrow and the
// captions wrap, their rows growing to hold them.
TEST_F(MealSharesRoadTest, MainMealsFitTheBoxOnASmallScreen) {
    addMeal("早餐", 500, 15, 20, 75);
    w->resize(1004, 668);
    settle();
    ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
    auto* box = w->findChild<QScrollArea*>("ScrollBox1");
    for (int snacks = 0; snacks <= 3; ++snacks) {
        SCOPED_TRACE(snacks);
        for (int i = 1; i <= 3; ++i) {
            auto* b = w->findChild<QToolButton*>(QStringLiteral("JcButton%1").arg(i));
            if ((b->text() == "－") != (i <= snacks)) QTest::mouseClick(b, Qt::LeftButton);
        }
        settle();
        box->horizontalScrollBar()->setValue(0);
        settle();
        for (int n = 1; n <= 18; ++n) {
            QLabel* caption = label(QStringLiteral("FPanel_NB%1").arg(n).toLatin1());
            if (!caption->isVisible()) continue;
            if (snacks <= 1)
                EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text())) << n;
            EXPECT_GE(caption->height(), caption->heightForWidth(caption->width())) << n;
            EXPECT_EQ(caption->height(), label(QStringLiteral("FPanel_YNB%1").arg(n).toLatin1())->height()) << n;
        }
        EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
        for (int n = 1; n <= 6; ++n) {
            QLabel* title = label(QStringLiteral("FPanel_NT%1").arg(n).toLatin1());
            if (!title->isVisible()) continue;
            for (QLabel* l : {title, label(QStringLiteral("FPanel_YNB%1").arg(3 * n).toLatin1())}) {
                const QRect r(l->mapTo(box->viewport(), QPoint(0, 0)), l->size());
                EXPECT_EQ(r.left() >= 0 && r.right() < box->viewport()->width(), true) << l->objectName().toStdString();
            }
        }
    }
}

// The meal column is h + 162 high and shows every meal button and 全日
// whole at both screen sizes, with and without snacks; 汇总 and ⇄ below it.
TEST_F(MealSharesRoadTest, MealColumnFitsItsButtonsAtBothScreenSizes) {
    for (const QSize size : {QSize(1260, 924), QSize(1004, 668)}) {
        w->resize(size);
        settle();
        for (int snacks = 0; snacks <= 3; ++snacks) {
            SCOPED_TRACE(QStringLiteral("%1x%2, %3 snacks")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(snacks)
                             .toStdString());
            for (int i = 1; i <= 3; ++i) {
                auto* b = w->findChild<QToolButton*>(QStringLiteral("JcButton%1").arg(i));
                if ((b->text() == "－") != (i <= snacks)) QTest::mouseClick(b, Qt::LeftButton);
            }
            settle();
            EXPECT_EQ(w->CirclePanel1->height(), 170 + 30 * snacks);
            QStringList buttons = {"FlatButton_BF", "FlatButton_LC", "FlatButton_SP", "FlatButton_0"};
            for (int i = 1; i <= snacks; ++i) buttons << QStringLiteral("FlatButton_JC%1").arg(i);
            const QRect column = w->CirclePanel1->rect();
            for (const QString& n : buttons) {
                auto* b = w->findChild<QWidget*>(n);
                ASSERT_TRUE(b->isVisible()) << n.toStdString();
                const QRect r(b->mapTo(w->CirclePanel1, QPoint(0, 0)), b->size());
                EXPECT_TRUE(column.contains(r)) << n.toStdString();
                const QRect inWindow(b->mapTo(w.get(), QPoint(0, 0)), b->size());
                EXPECT_TRUE(w->rect().contains(inWindow)) << n.toStdString();
            }
            // 汇总 and ⇄ each whole and apart, below the meal buttons: the
            // panel keeps a row's room under the column.
            const QRect hz = w->SpeedButton_HZ->geometry(), move = w->SpeedButton_Move->geometry();
            const bool room = w->Panel1->height() - 1 - w->CirclePanel1->geometry().bottom() >=
                              qMax(hz.height(), move.height());
            EXPECT_TRUE(room);
            for (const QRect& r : {hz, move}) {
                EXPECT_TRUE(w->Panel1->rect().contains(r));
                for (const QString& n : buttons) {
                    auto* b = w->findChild<QWidget*>(n);
                    EXPECT_FALSE(r.intersects(QRect(b->mapTo(w->Panel1, QPoint(0, 0)), b->size()))) << n.toStdString();
                }
            }
            EXPECT_FALSE(hz.intersects(move));
        }
    }
}

}  // namespace
