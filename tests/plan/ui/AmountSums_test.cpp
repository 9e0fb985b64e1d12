// Amounts entered, changed and deleted in the real window keep the day's
// sums by differences: after each step they equal a fresh sum of every row
// of the day, and page 0 shows what that fresh sum gives.
#include <QLabel>
#include <cmath>

#include "support/EntryRoadFixture.h"
#include "core/Unit_Pub_settings.h"
#include "evaluation/IntakePages.h"
#include "plan/DaySums.h"
#include "platform/DbTable.h"

namespace {

// Drives the real window through EntryRoadFixture. It counts how often DBTable_CY0's view resets
// while refiltering, so a test can require that amount edits clear no filter.
class AmountSumsTest : public EntryRoadFixture {
protected:
    const QString bf = QStringLiteral("早餐");
    const QString lc = QStringLiteral("午餐");
    int filterResets = 0;

    void SetUp() override {
        EntryRoadFixture::SetUp();
        // A fatal failure in the base SetUp leaves no window to connect to.
        if (HasFatalFailure()) return;
        QObject::connect(&dm->DBTable_CY0, &DbTable::viewAboutToReset, [this] {
            if (dm->DBTable_CY0.refiltering()) ++filterResets;
        });
    }

    // Edits the amount column (column 1) of a grid row. It selects the whole text, types the new
    // value, commits with Return and lets events settle.
    void retype(int row, const QString& text) {
        w->DBGrid1->setFocus();
        w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(row, 1));
        w->DBGrid1->edit(w->DBGrid1->currentIndex());
        QLineEdit* editor = focusedGridEditor();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }

    // The shown meal's sums of a fresh pass over every row of the day, on
    // components of their own (the window's stay as they are), and the
    // nutrients the day's foods measure.
    struct Fresh {
        WorkspaceSums sums;
        MeasuredNutrients measured;
    };
    // Opens separate tables on the same files as the day's food and dish tables. The sum therefore
    // covers every row of the day without touching the window's tables, their filters or their
    // positions.
    Fresh fresh() {
        DbTable rows, dishes;
        for (auto [t, from] : {std::pair{&rows, &dm->DBTable_CY0}, std::pair{&dishes, &dm->DBTable_MCY0}}) {
            t->setFolder(from->folder());
            t->setTableName(from->tableName());
            t->Open();
        }
        const RunState& rs = runState();
        SumOptions o;
        // The options follow the run state: the shown meal, whether snack buttons show, and the
        // weight kind from the current day's settings.
        o.shownMeal = rs.shown.currentMeal;
        o.snackShown = rs.shown.snackButtonsShown;
        o.weightKind = ReadWeightKind(CurrentDayIniPath());
        MeasuredNutrients every{};
        // Every nutrient is asked for, so the measured set depends only on the day's foods.
        every.fill(true);
        return {SumWorkspaceRows(rows, dishes, o, {&dm->DBTable_SWCF, &rs.names.FoodNameList}),
                MeasuredNutrientsOfRows(rows, dm->DBTable_SWCF, rs.names.FoodNameList, every)};
    }

    // Relative tolerance of 1e-9 of the larger magnitude. Two zeros compare equal because 0 <= 0.
    static bool near(double a, double b) {
        return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b));
    }

    // The kept sums must exist. They must match a fresh pass in all 38 nutrient totals for the
    // shown meal and for the whole day, in each meal's energy and in edible weight. The 38 labels
    // FPanel_Y1 to FPanel_Y38 must then show the texts ComputeIntakePage0 gives from the fresh
    // totals.
    void expectSumsAsFresh(const char* step) {
        SCOPED_TRACE(step);
        const std::optional<WorkspaceSums> kept = KeptDaySums();
        ASSERT_TRUE(kept.has_value()) << "the day's sums are not kept";
        const Fresh f = fresh();
        const WorkspaceSums& fresh = f.sums;
        for (int n = 0; n < 38; ++n) {
            EXPECT_TRUE(near(kept->totals[size_t(n)], fresh.totals[size_t(n)])) << "nutrient " << n + 1;
            EXPECT_TRUE(near(kept->dayTotals[size_t(n)], fresh.dayTotals[size_t(n)])) << "nutrient " << n + 1;
        }
        for (int m = 0; m < kSumMealCount; ++m)
            EXPECT_TRUE(near(kept->mealEnergy[size_t(m)], fresh.mealEnergy[size_t(m)])) << "meal " << m;
        EXPECT_TRUE(near(kept->edibleWeight, fresh.edibleWeight));
        // Page 0 as the fresh sums give it, text for text.
        const IntakePage0 page =
            ComputeIntakePage0(fresh.totals, ReadEnergyUnitName(CurrentDayIniPath()), f.measured);
        for (int n = 1; n <= 38; ++n) {
            auto* cell = w->findChild<QLabel*>(QStringLiteral("FPanel_Y%1").arg(n));
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->text(), page.intake[size_t(n - 1)]) << "FPanel_Y" << n;
        }
    }
};

TEST_F(AmountSumsTest, EnteredChangedAndDeletedAmountsKeepTheSumsOfAFreshPass) {
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    for (const Entry& e : {Entry{bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250},
                           Entry{bf, QStringLiteral("燕麦片"), EntryWay::Typed, QStringLiteral("燕麦片"), 40}})
        ASSERT_NO_FATAL_FAILURE(enter(e));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
    ASSERT_NO_FATAL_FAILURE(enter({lc, QStringLiteral("大白菜"), EntryWay::Button, QStringLiteral("大白菜"), 200}));
    ASSERT_NO_FATAL_FAILURE(expectSumsAsFresh("entered"));

    // Changed amounts of this meal: sums by the row's difference, no filter
    // cleared and restored for them.
    ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
    ASSERT_NO_FATAL_FAILURE(expectSumsAsFresh("breakfast shown"));
    // Counting starts only after breakfast is shown, so the meal switch's own refilter is not
    // counted.
    filterResets = 0;
    const int milk = lastGridRowOf(QStringLiteral("牛奶")), oats = lastGridRowOf(QStringLiteral("燕麦片"));
    // Changes go to odd values and down to 0 so each step's difference is tested, including a row
    // dropping to nothing and coming back.
    ASSERT_NO_FATAL_FAILURE(retype(milk, QStringLiteral("123.4")));
    ASSERT_NO_FATAL_FAILURE(expectSumsAsFresh("milk changed"));
    ASSERT_NO_FATAL_FAILURE(retype(oats, QStringLiteral("0.7")));
    ASSERT_NO_FATAL_FAILURE(expectSumsAsFresh("oats changed"));
    ASSERT_NO_FATAL_FAILURE(retype(oats, QStringLiteral("0")));
    ASSERT_NO_FATAL_FAILURE(expectSumsAsFresh("oats to nothing"));
    ASSERT_NO_FATAL_FAILURE(retype(milk, QStringLiteral("0")));
    ASSERT_NO_FATAL_FAILURE(expectSumsAsFresh("breakfast to nothing"));
    // The retypes must update the sums by difference, with no filter cleared and restored.
    EXPECT_EQ(filterResets, 0);
    ASSERT_NO_FATAL_FAILURE(retype(oats, QStringLiteral("55.5")));
    ASSERT_NO_FATAL_FAILURE(expectSumsAsFresh("oats again"));

    // A deleted row: the next refresh sums the day afresh.
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {},
                      w->DBGrid1->visualRect(w->DBGrid1->model()->index(oats, 0)).center());
    settle();
    // Answers Yes to the delete confirmation that fcImageBtn7 raises.
    sp.buttonAnswers.push_back(MbYes);
    QTest::mouseClick(button("fcImageBtn7"), Qt::LeftButton);
    settle();
    EXPECT_EQ(lastGridRowOf(QStringLiteral("燕麦片")), -1) << shown();
    ASSERT_NO_FATAL_FAILURE(expectSumsAsFresh("oats deleted"));

    ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
    ASSERT_NO_FATAL_FAILURE(retype(lastGridRowOf(QStringLiteral("大白菜")), QStringLiteral("333.3")));
    ASSERT_NO_FATAL_FAILURE(expectSumsAsFresh("lunch changed"));
    // Switches the shown meal to the whole day, so totals cover every meal.
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    ASSERT_NO_FATAL_FAILURE(expectSumsAsFresh("whole day"));
}

}  // namespace
