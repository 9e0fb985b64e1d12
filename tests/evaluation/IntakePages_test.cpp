#include "evaluation/IntakePages.h"

#include <gtest/gtest.h>

#include "core/TableLayouts.h"
#include "platform/DbTable.h"
#include "platform/TextCodec.h"
#include "support/TestFolder.h"

namespace {

TEST(IntakeCellTextTest, RoundingByRow) {
    struct Case {
        int n;
        double total;
        const char* text;
    } cases[] = {
        {2, 2500.5, "2500"},                                  // whole numbers: halves to even
        {2, 2501.5, "2502"}, {7, 0.5, "0"},      {1, 0, ""},  // 0 or below leaves the cell empty
        {3, -4, ""},         {3, 12.35, "12.4"},              // one decimal, halves away from zero
        {3, 20.0, "20"},                                      // shortest form
        {10, 1.005, "1.01"},                                  // two decimals
        {28, 7.1, "7.1"},    {8, 1E-10, "Tr"},                // a marker shows its text
    };
    for (const Case& c : cases) EXPECT_EQ(IntakeCellText(c.n, c.total), c.text) << c.n << " " << c.total;
}

TEST(IntakePercentTest, PercentsAndMarksAtTheBounds) {
    EXPECT_EQ(IntakePercent(2475, 2250), 110.0);
    EXPECT_EQ(IntakePercent(2477.25, 2250), 110.1);
    EXPECT_EQ(IntakePercent(-5, 10), 0.0);
    EXPECT_EQ(IntakePercent(1.0025, 1), 100.2);  // 1002.5 → 1002, halves to even
    struct Case {
        int k;
        double p;
        IntakeMark mark;
    } cases[] = {
        {1, 110.0, IntakeMark::Ok},     {1, 110.1, IntakeMark::Above}, {1, 89.9, IntakeMark::Below},
        {4, 90.0, IntakeMark::Ok},      {15, 120.0, IntakeMark::Ok},   {15, 79.9, IntakeMark::Below},
        {15, 120.1, IntakeMark::Above}, {5, 80.0, IntakeMark::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntakeMarkOf(c.p, IntakeUpperBound(c.k), IntakeLowerBound(c.k)), c.mark)
            << c.k << " " << c.p;
    EXPECT_EQ(IntakeMarkText(IntakeMark::Ok), "√");
    EXPECT_EQ(IntakeMarkColor(IntakeMark::Ok), QColor(0x55, 0xB1, 0x1D));
    EXPECT_EQ(IntakeMarkColor(IntakeMark::Above), QColor(0xE2, 0x07, 0x07));
    EXPECT_EQ(IntakeMarkColor(IntakeMark::Below), QColor(0x80, 0x80, 0xC0));
}

TEST(IntakeChartTest, TwentyThreeBarsInOrderWithColours) {
    std::array<double, kIntakeNutrients> percents{};
    for (int k = 1; k <= kReferenceValues; ++k) percents[k] = k * 10;
    const QList<IntakeChartBar> bars = IntakeChartBars(percents);
    ASSERT_EQ(bars.size(), 23);
    EXPECT_EQ(bars[0].label, "能量");
    EXPECT_EQ(bars[0].color, QColor(255, 0, 0));
    EXPECT_EQ(bars[4].label, "VA");
    EXPECT_EQ(bars[4].value, 70);  // k 7
    EXPECT_EQ(bars[4].color, QColor(0xFE, 0xD7, 0x1B));
    EXPECT_EQ(bars[12].label, "叶酸");
    EXPECT_EQ(bars[12].value, 170);
    EXPECT_EQ(bars[22].label, "硒");
    EXPECT_EQ(bars[22].value, 280);
    EXPECT_EQ(bars[22].color, QColor(0x50, 0xFA, 0x8F));
}

// Records what a refresh asked of the window.
struct RecordingView : ResultView {
    int page = 0;
    bool planPage = true;
    QStringList calls;
    std::optional<IntakePage0> page0;
    std::optional<IntakePage1> page1;
    std::optional<CategoryWeightTexts> weight;

    int CurrentResultPage() override { return page; }
    bool PlanPageShown() override { return planPage; }
    void ClearResultPanels() override { calls << "clear"; }
    void SetPanel1Caption(const QString&) override { calls << "panel1"; }
    void ClearDayFilters() override { calls << "filtersOff"; }
    void RestoreMealFilters() override { calls << "filtersBack"; }
    void ShowCategoryWeight(const CategoryWeightTexts& t) override { weight = t; }
    void ShowIntakePage0(const IntakePage0& p) override {
        calls << "page0";
        page0 = p;
    }
    void ShowIntakePage1(const IntakePage1& p) override {
        calls << "page1";
        page1 = p;
    }
    bool ShowOtherPage(const IntakeResults& r) override {
        calls << QString("page%1").arg(r.page);
        return true;
    }
    void ShowIntakeVsReference() override { calls << "reference"; }
    void ShowPagodaComparison(int) override { calls << "pagoda"; }
    bool RefreshLabelPage() override {
        calls << "label";
        return true;
    }
};

// A day with two dishes' foods, the person table with both reference records
// and the day's settings file (energy in kJ).
class IntakeDayTest : public ::testing::Test {
protected:
    TestFolder folder;
    DbTable foods{"DBTable_CY0"}, dishes{"DBTable_MCY0"}, persons{"DBTable_Ry"};
    RecordingView view;

    void SetUp() override {
        folder.mkdir("Working");
        folder.mkdir("SdbFile");
        folder.write("Working/Sotra0.ini", toGbk(u"[能量单位]\r\nName=kJ\r\n[重量单位]\r\nName=g\r\n"));
        runState().currentTab = 0;
        runState().currentMeal = "全日";
        runState().referenceMode = 2;
        runState().intakePercents = {};
        make(foods, WorkspaceFoodTable().fields, "Sotra0_s.dat");
        make(dishes, WorkspaceDishTable().fields, "Sotra0_M.dat");
        dishes.Append();
        dishes.FieldByName("饭菜名称").setValue("早餐食谱");
        dishes.FieldByName("餐别").setValue("早餐");
        dishes.Post();
        addRow("早餐", 100, {{2, 1200}, {3, 30}, {4, 20}, {10, 1.005}, {16, 60}});
        addRow("午餐", 150, {{2, 1275}, {3, 28.4}, {4, 35}, {16, 60}});

        DbFieldList personFields{dbString("Name", 30)};
        for (int i = 2; i <= 15; ++i) personFields << dbString(QString("P%1").arg(i), 10);
        for (const char16_t* n : ReferenceFieldNames()) personFields << dbFloat(QString::fromUtf16(n));
        persons.setFolder("SdbFile/");
        persons.setTableName("RyRNI.dat");
        persons.setFieldDefs(personFields);
        persons.CreateTable();
        persons.Open();
        // Diet mode person; 硒 (k 28) has no value.
        addPerson("Yybq", {8400, 60, 60, 300});
        addPerson("Names", {2250, 65, 62.5, 320.6});
    }

    void make(DbTable& t, const DbFieldList& fields, const QString& file) {
        t.setFolder("Working/");
        t.setTableName(file);
        t.setFieldDefs(fields);
        t.CreateTable();
        t.Open();
    }

    void addRow(const QString& meal, double amount, const QList<std::pair<int, double>>& values) {
        foods.Append();
        foods.FieldByName("Name").setValue(meal + "食物");
        foods.FieldByName("用量").setValue(amount);
        foods.FieldByName("餐别").setValue(meal);
        for (auto [n, v] : values) foods.FieldByName(nutrientFieldName(n)).setValue(v);
        foods.Post();
    }

    void addPerson(const QString& key, const QList<double>& first) {
        persons.Append();
        persons.FieldByName("Name").setValue(key);
        for (int k = 1; k <= kReferenceValues; ++k) {
            if (k == 28) continue;
            const double v = k <= first.size() ? first[k - 1] : k == 15 ? 100 : 10;
            persons.FieldByName(QString::fromUtf16(ReferenceFieldNames()[k - 1])).setValue(v);
        }
        persons.Post();
    }

    IntakeSources sources() {
        return {[this](bool, int) {
                    SumOptions o;
                    o.labelMode = runState().labelMode();
                    o.summary = runState().onSummary();
                    return SumWorkspaceRows(foods, dishes, o, {});
                },
                &persons};
    }
};

TEST_F(IntakeDayTest, PageZeroShowsTheDayTotals) {
    view.page = 0;
    RefreshResultPages(view, 1, 0, sources());
    EXPECT_EQ(view.calls,
              QStringList({"clear", "panel1", "filtersOff", "filtersBack", "page0", "reference"}));
    ASSERT_TRUE(view.page0);
    EXPECT_EQ(view.page0->intake[0], "");  // no water
    EXPECT_EQ(view.page0->intake[1], "2475");
    EXPECT_EQ(view.page0->intake[2], "58.4");
    EXPECT_EQ(view.page0->intake[3], "55");
    EXPECT_EQ(view.page0->intake[9], "1.01");
    EXPECT_EQ(view.page0->intake[15], "120");
    EXPECT_FALSE(runState().resultRefreshBusy);
}

TEST_F(IntakeDayTest, PageOnePercentsMarksAndChart) {
    view.page = 1;
    RefreshResultPages(view, 1, 0, sources());
    ASSERT_TRUE(view.page1);
    const IntakePage1& p = *view.page1;
    EXPECT_EQ(p.energyTitle, "能量(kJ)");
    struct Case {
        int k;
        const char* percent;
        const char* mark;
        const char* intake;
    } cases[] = {
        {1, "110", "√", "2475"},   // 2475 / 2250
        {2, "89.8", "↓", "58.4"},  // 58.4 / 65
        {3, "88", "↓", "55"},      // 55 / 62.5
        {15, "120", "√", "120"},   // 120 / 100
        {5, "0", "↓", ""},         // no intake
    };
    for (const Case& c : cases) {
        const IntakePercentCell& cell = p.cells[c.k - 1];
        EXPECT_TRUE(cell.hasReference) << c.k;
        EXPECT_EQ(cell.percentText, c.percent) << c.k;
        EXPECT_EQ(cell.markText, c.mark) << c.k;
        EXPECT_EQ(cell.intakeText, c.intake) << c.k;
    }
    EXPECT_EQ(p.cells[0].referenceText, "2250");
    EXPECT_EQ(p.cells[0].markColor, IntakeMarkColor(IntakeMark::Ok));
    // 硒 has no reference value: no percent, no mark, a chart value of 0.
    EXPECT_FALSE(p.cells[27].hasReference);
    EXPECT_TRUE(p.cells[27].markText.isEmpty());
    ASSERT_EQ(p.chart.size(), 23);
    EXPECT_EQ(p.chart[0].value, 110.0);
    EXPECT_EQ(p.chart[22].value, 0.0);
    EXPECT_EQ(runState().intakePercents[2], 89.8);
}

TEST_F(IntakeDayTest, LabelModeUsesTheLabelReferencesAndLeavesTheColumnAlone) {
    runState().referenceMode = 4;
    view.page = 1;
    RefreshResultPages(view, 1, 0, sources());
    EXPECT_FALSE(view.calls.contains("clear"));
    EXPECT_FALSE(view.calls.contains("reference"));
    EXPECT_EQ(view.calls.first(), "label");
    ASSERT_TRUE(view.page1);
    EXPECT_EQ(view.page1->cells[0].percentText, "29.5");  // 2475 / 8400
    EXPECT_EQ(view.page1->cells[2].percentText, "91.7");  // 55 / 60
    EXPECT_EQ(view.page1->cells[2].markText, "√");
    EXPECT_EQ(view.page1->cells[2].referenceText, "60");
    runState().referenceMode = 2;
}

TEST_F(IntakeDayTest, NoDishesLeavesThePageCleared) {
    dishes.First();
    dishes.Delete();
    view.page = 1;
    RefreshResultPages(view, 1, 0, sources());
    EXPECT_FALSE(view.page1);
    EXPECT_TRUE(view.calls.contains("clear"));
    EXPECT_TRUE(view.calls.contains("reference"));
}

TEST_F(IntakeDayTest, PagesAndFiltersByTabAndView) {
    // Summary: filters stay off after the sums, except for the meal pages.
    runState().currentTab = 7;
    view.page = 0;
    ShowIntakeResults(view, 0, 3, 0, sources());
    EXPECT_FALSE(view.calls.contains("filtersBack"));
    view.calls.clear();
    EXPECT_TRUE(ShowIntakeResults(view, 2, 3, 0, sources()));
    EXPECT_EQ(view.calls, QStringList({"filtersOff", "filtersBack", "page0", "page2"}));
    // Category view: no filter change, the weight is shown.
    runState().currentTab = 0;
    view.calls.clear();
    view.planPage = false;
    view.page = 5;
    RefreshResultPages(view, 1, 0, sources());
    EXPECT_EQ(view.calls, QStringList({"clear", "panel1", "pagoda"}));
    ASSERT_TRUE(view.weight);
    EXPECT_EQ(view.weight->unitCaption, "( 单位：g )");
    EXPECT_EQ(view.weight->weight, "250");
}

}  // namespace
