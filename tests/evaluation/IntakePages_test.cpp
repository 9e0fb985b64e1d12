#include "evaluation/IntakePages.h"

#include <gtest/gtest.h>

#include "evaluation/DayReference.h"
#include "evaluation/IntakeVsReference.h"
#include "core/Unit_Pub_numbers.h"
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
        const char* unit = "Kcal";
    } cases[] = {
        {2, 2500.5, "2500"},                                  // whole numbers: halves to even
        {2, 2501.5, "2502"}, {7, 0.5, "0"},      {1, 0, ""},  // 0 or below leaves the cell empty
        {3, -4, ""},         {3, 12.35, "12.4"},              // one decimal, halves away from zero
        {3, 20.0, "20"},                                      // shortest form
        {10, 1.005, "1.01"},                                  // two decimals
        {28, 7.1, "7.1"},    {8, 1E-10, "Tr"},                // a marker shows its text
        {2, 9414.5, "9414", "kJ"},
        {2, 7.256, "7.26", "Mj"},                             // megajoules keep two decimals
        {2, 0.004, "0", "Mj"},
        {20, 7.256, "7", "Mj"},                               // only the energy row
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntakeCellText(c.n, c.total, c.unit), c.text) << c.n << " " << c.total << " " << c.unit;
}

// Page 0's reference and upper-level columns: a stored 0 is "－" on the rows
// marked for it and "0" elsewhere; an upper level sits in its own
// nutrient's row and turns to "－" beside a reference of "－".
TEST(IntakeVsReferenceTest, ZeroDashAndUpperLevelRows) {
    ReferenceSet ref;
    for (int k = 1; k <= kReferenceValues; ++k) ref.values[k - 1] = 10.0 + k;
    ref.values[2 - 1] = 0;  // 蛋白质 (n 3): no zero-dash
    ref.values[4 - 1] = 0;  // 碳水化合物 (n 5)
    ref.values[24 - 1] = 0;  // 氯 (n 25)
    ref.values[28 - 1] = std::nullopt;  // 硒 (n 29): no value
    ref.values[30 - 1] = 1.5;  // 氟 (n 31)
    DrisRow row;
    row.age = "18～";
    for (const char* f : {"维生素A(UL)", "硒(UL)", "氟(UL)", "钙(UL)"})
        row.values.insert(QString::fromUtf8(f), 100 + row.values.size());
    row.values["氟(UL)"] = 3.5;
    const IntakeVsReferenceTexts t = ComputeIntakeVsReference(true, ref, &row);
    struct Case {
        int n;
        const char* reference;
        std::optional<const char*> upper;  // unset: the cell keeps its text
    } const cases[] = {
        {1, "－", std::nullopt},   // water has no reference
        {3, "0", std::nullopt},    // 蛋白质 0 stays "0"
        {5, "－", std::nullopt},   // 碳水化合物 0 is "－"
        {8, "17", "100"},          // 维生素A and its own upper level
        {20, "29", "103"},         // 钙
        {25, "－", std::nullopt},  // 氯 0 is "－"; no upper level ever
        {29, "－", "－"},          // 硒 without value: its upper level goes too
        {31, "1.5", "3.5"},        // 氟(UL) in the fluoride row
        {21, "30", std::nullopt},  // 磷: the row holds no 磷(UL): the cell keeps its text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(t.reference[c.n - 1], QString::fromUtf8(c.reference));
        if (c.upper)
            EXPECT_EQ(t.upper[c.n - 1], QString::fromUtf8(*c.upper));
        else
            EXPECT_FALSE(t.upper[c.n - 1]) << t.upper[c.n - 1]->toStdString();
    }
    EXPECT_EQ(t.sb9, "1岁以上人群推荐比例");
}

// Without the person file the reference and upper-level cells are emptied
// together; the carbohydrate target still follows the DRIs row.
TEST(IntakeVsReferenceTest, WithoutThePersonFileBothColumnsAreEmpty) {
    ReferenceSet ref;
    for (auto& v : ref.values) v = 5.0;
    DrisRow row;
    row.age = "0.5～";
    row.values.insert("维生素A(UL)", 600);
    const IntakeVsReferenceTexts t = ComputeIntakeVsReference(false, ref, &row);
    for (int n = 1; n <= kIntakeNutrients; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(t.reference[n - 1], QString());
    }
    for (int n : {8, 9, 16, 26, 29, 31, 38}) EXPECT_EQ(t.upper[n - 1], QString()) << n;
    EXPECT_FALSE(t.upper[25 - 1]);  // 氯 has no upper-level cell
    EXPECT_EQ(t.ysb9, "85 (AI)");
}

// The person's energy is stored in the unit of the last settings dialog; a
// day shows it in its own unit.
TEST(ReferenceUnitTest, EnergyTakenIntoTheDaysUnit) {
    struct Case {
        double stored;
        const char *from, *to;
        double shown;
    } const cases[] = {
        {9414, "kJ", "Kcal", 2250},      // 2249.98
        {2250, "Kcal", "kJ", 9414},
        {2250, "Kcal", "Mj", 9.41},      // two decimals
        {9.41, "Mj", "Kcal", 2249},      // 2249.04
        {10770, "kJ", "Mj", 10.77},
        {2574.46, "Kcal", "Kcal", 2574.46},  // one unit: as stored
        {7.5312, "Mj", "Mj", 7.53},          // but megajoules keep two decimals
        {2250, "", "Kcal", 2250},        // no default unit is kcal
    };
    for (const Case& c : cases) {
        ReferenceSet ref;
        ref.values[0] = c.stored;
        ref.values[1] = 65.0;
        const ReferenceSet out = ReferenceInEnergyUnit(ref, c.from, c.to);
        EXPECT_DOUBLE_EQ(*out.values[0], c.shown) << c.stored << " " << c.from << " → " << c.to;
        EXPECT_EQ(out.values[1], 65.0);  // nothing else converts
    }
    ReferenceSet none;
    EXPECT_FALSE(ReferenceInEnergyUnit(none, "kJ", "Kcal").values[0]);
}

// What counts as a measured value of the food table.
TEST(MeasuredNutrientsTest, MarkersThatSayNothingWasMeasured) {
    struct Case {
        std::optional<double> v;
        bool measured;
    } const cases[] = {
        {std::nullopt, false}, {3E-10, false}, {5E-10, false}, {6E-10, false},  // —, (), un
        {1E-10, true},         {2E-10, true},  {4E-10, true},                   // Tr, ..., (0)
        {0.0, true},           {12.5, true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMeasuredContent(c.v), c.measured) << c.v.value_or(-1);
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
struct PageRecordingView : ResultView {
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
    PageRecordingView view;

    void SetUp() override {
        folder.mkdir("Working");
        folder.mkdir("SdbFile");
        folder.write("Working/Sotra0.ini", toGbk(u"[能量单位]\r\nName=kJ\r\n[重量单位]\r\nName=g\r\n"));
        // The reference energy was stored by a dialog set to kJ.
        folder.write("Options.ini", toGbk(u"[能量单位]\r\nName=kJ\r\n[参考摄入量]\r\nEnergyUnit=kJ\r\n"));
        shownDay().currentTab = 0;
        shownDay().currentMeal = "全日";
        programConfig().referenceMode = 2;
        shownDay().intakePercents = {};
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
                    o.labelMode = programConfig().labelMode();
                    o.summary = shownDay().onSummary();
                    return SumWorkspaceRows(foods, dishes, o, {});
                },
                &persons, {}};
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
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh));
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
    EXPECT_EQ(shownDay().intakePercents[2], 89.8);
}

// A kJ day against a reference stored by a dialog set to kcal: the energy
// row judges kJ against kJ, and the column follows when the unit changes.
TEST_F(IntakeDayTest, ReferenceEnergyInTheDaysUnit) {
    folder.write("Options.ini", toGbk(u"[能量单位]\r\nName=Kcal\r\n[参考摄入量]\r\nEnergyUnit=Kcal\r\n"));
    view.page = 1;
    RefreshResultPages(view, 1, 0, sources());
    ASSERT_TRUE(view.page1);
    const IntakePercentCell& energy = view.page1->cells[0];
    EXPECT_EQ(energy.referenceText, "9414");
    EXPECT_EQ(energy.percentText, "26.3");  // 2475 / 9414
    EXPECT_EQ(energy.markText, "↓");
    EXPECT_EQ(view.page1->cells[1].referenceText, "65");  // protein as stored

    // Page 0's column through the cache: the same person, two day units.
    DbTable rni;
    IntakeVsReferenceCache cache;
    EXPECT_EQ(cache.texts(true, persons, false, rni, "Kcal", "kJ").reference[1], "9414");
    EXPECT_EQ(cache.texts(true, persons, false, rni, "Kcal", "Kcal").reference[1], "2250");
    EXPECT_EQ(cache.texts(true, persons, false, rni, "kJ", "Kcal").reference[1], "538");  // 2250 kJ
    EXPECT_EQ(cache.texts(true, persons, false, rni, "kJ", "Mj").reference[1], "2.25");
    // Label mode keeps its fixed NRV set as it is.
    EXPECT_EQ(cache.texts(true, persons, true, rni, "Kcal", "kJ").reference[1], "8400");
}

// The stored energy is taken from the unit recorded with it: a default unit
// changed outside the dialog, or the shipped kcal record under a kJ default,
// does not turn 2250 kcal into 2250 kJ.
TEST_F(IntakeDayTest, StoredEnergyIsReadInItsRecordedUnit) {
    struct Case {
        const char16_t* options;
        const char* shown;  // in the kJ day
    } const cases[] = {
        {u"[能量单位]\r\nName=kJ\r\n", "9414"},
        {u"[能量单位]\r\nName=Mj\r\n[参考摄入量]\r\nEnergyUnit=Kcal\r\n", "9414"},
        {u"[能量单位]\r\nName=Kcal\r\n[参考摄入量]\r\nEnergyUnit=kJ\r\n", "2250"},
    };
    for (const Case& c : cases) {
        folder.write("Options.ini", toGbk(QString::fromUtf16(c.options)));
        const ReferenceSet ref = ReadDayReferenceSet(persons, false, "kJ");
        ASSERT_TRUE(ref.values[0]);
        EXPECT_EQ(FloatToText(*ref.values[0]), c.shown) << QString::fromUtf16(c.options).toStdString();
    }
}

// Which nutrients the day's foods measure: looked up in the food table by
// name, the rows of a "_" category and unknown foods left out.
TEST_F(IntakeDayTest, MeasuredNutrientsOfTheDaysFoods) {
    DbTable table{"DBTable_SWCF"};
    make(table, FoodCompositionTable().fields, "foods.dat");
    const auto food = [&](const QString& name, const QList<std::pair<int, double>>& values) {
        table.Append();
        table.FieldByName("食物名称").setValue(name);
        table.FieldByName("SBS").setValue("100");
        for (auto [n, v] : values) table.Fields(2 + n).setValue(v);
        table.Post();
    };
    // 碘 (n 27) not measured anywhere the day counts; 硒 (n 29) only as a trace.
    food("早餐食物", {{2, 100}, {27, 3E-10}, {29, 1E-10}, {9, 3E-10}});
    food("午餐食物", {{2, 80}, {27, 6E-10}, {9, 5E-10}});
    food("隐藏食物", {{27, 12}, {9, 2}});
    const QStringList names{"早餐食物", "午餐食物", "隐藏食物"};
    foods.Append();
    foods.FieldByName("Name").setValue("隐藏食物");
    foods.FieldByName("类别").setValue("_隐藏");
    foods.Post();
    foods.Append();
    foods.FieldByName("Name").setValue("没有的食物");
    foods.Post();

    MeasuredNutrients wanted{};
    for (int n : {9, 27, 29, 38}) wanted[n - 1] = true;
    const MeasuredNutrients m = MeasuredNutrientsOfRows(foods, table, names, wanted);
    EXPECT_FALSE(m[9 - 1]);   // — and () only
    EXPECT_FALSE(m[27 - 1]);  // — and un; the "_" row's value does not count
    EXPECT_TRUE(m[29 - 1]);   // Tr is measured
    EXPECT_FALSE(m[38 - 1]);  // null
    EXPECT_TRUE(m[3 - 1]);    // not asked: true

    // Through a refresh: page 0 and page 1 say "not measured" for 碘 only.
    IntakeSources s = sources();
    s.measured = [&](const MeasuredNutrients& w) { return MeasuredNutrientsOfRows(foods, table, names, w); };
    view.page = 1;
    RefreshResultPages(view, 1, 0, s);
    ASSERT_TRUE(view.page1);
    const IntakePercentCell& iodine = view.page1->cells[26 - 1];
    EXPECT_EQ(iodine.intakeText, "－");
    EXPECT_EQ(iodine.percentText, "－");
    EXPECT_EQ(iodine.markText, "");
    EXPECT_EQ(iodine.referenceText, "10");
    EXPECT_EQ(view.page1->cells[28 - 1].percentText, "");       // 硒: no reference in this person
    const IntakePercentCell& fibre = view.page1->cells[5 - 1];  // 膳食纤维 null in every food
    EXPECT_EQ(fibre.percentText, "－");
    view.page = 0;
    RefreshResultPages(view, 1, 0, s);
    EXPECT_EQ(view.page0->intake[27 - 1], "－");
    EXPECT_EQ(view.page0->intake[29 - 1], "");  // a measured trace: a real 0
    EXPECT_EQ(view.page0->intake[2 - 1], "2475");
}

// A nutrient no food measured reads "－" on page 1 as on page 0, whether the
// person has a reference for it or not; without one it gets no percent.
TEST(IntakePage1Test, NotMeasuredReadsAsOnPageZeroWithOrWithoutAReference) {
    IntakeTotals totals{};
    totals[1] = 2000;  // energy
    totals[2] = 60;    // protein
    MeasuredNutrients measured = kAllMeasured;
    measured[38 - 1] = false;  // 大豆异黄酮
    measured[27 - 1] = false;  // 碘
    ReferenceSet ref;
    ref.values[0] = 2250;
    ref.values[26 - 1] = 120;  // 碘 has a reference, 大豆异黄酮 none
    const IntakePage0 p0 = ComputeIntakePage0(totals, "Kcal", measured);
    const IntakePage1 p1 = ComputeIntakePage1(totals, p0, ref, "Kcal", measured);
    for (int n : {38, 27}) {
        SCOPED_TRACE(n);
        const IntakePercentCell& c = p1.cells[n - 2];
        EXPECT_EQ(p0.intake[n - 1], "－");
        EXPECT_EQ(c.intakeText, p0.intake[n - 1]);
        EXPECT_EQ(c.percentText, "－");
        EXPECT_EQ(c.markText, "");
    }
    EXPECT_FALSE(p1.cells[37 - 1].hasReference);
    EXPECT_EQ(p1.cells[37 - 1].referenceText, "");
    EXPECT_EQ(p1.cells[26 - 1].referenceText, "120");
    // Measured and without a reference: nothing to show.
    EXPECT_EQ(p1.cells[3 - 1].percentText, "");
}

TEST_F(IntakeDayTest, LabelModeUsesTheLabelReferencesAndLeavesTheColumnAlone) {
    programConfig().referenceMode = 4;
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
    programConfig().referenceMode = 2;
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
    shownDay().currentTab = 7;
    view.page = 0;
    ShowIntakeResults(view, 0, 3, 0, sources());
    EXPECT_FALSE(view.calls.contains("filtersBack"));
    view.calls.clear();
    EXPECT_TRUE(ShowIntakeResults(view, 2, 3, 0, sources()));
    EXPECT_EQ(view.calls, QStringList({"filtersOff", "filtersBack", "page0", "page2"}));
    // Category view: no filter change, the weight is shown.
    shownDay().currentTab = 0;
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
