// The 37 reference boxes under the four methods, the DRIs row rule and the
// height and weight evaluation, against the shipped reference tables read
// straight from their source text.
#include "evaluation/ReferenceIntakes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include "support/TestFolder.h"

namespace {

QList<QStringList> readTsv(const char* file, QStringList* head) {
    QFile f(TestFolder::sourcePath(QString::fromLatin1(file)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    QTextStream in(&f);
    *head = in.readLine().split(u'\t');
    QList<QStringList> rows;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty()) rows << line.split(u'\t');
    }
    return rows;
}

const ReferenceTables& shippedTables() {
    static const ReferenceTables t = [] {
        ReferenceTables r;
        QStringList head;
        for (const QStringList& row : readTsv("data/ref/DRIs.tsv", &head)) {
            DrisRow d;
            d.age = row.value(0);
            for (int c = 1; c < head.size(); ++c) {
                bool ok = false;
                const double v = row.value(c).toDouble(&ok);
                if (ok) d.values.insert(head[c], v);
            }
            r.dris.push_back(d);
        }
        for (const QStringList& row : readTsv("data/ref/XSDIRs.tsv", &head)) {
            StudentRow s{row.value(0), row.value(1), {}};
            for (int c = 2; c < head.size(); ++c) s.texts.insert(head[c], row.value(c));
            r.students.push_back(s);
        }
        for (const QStringList& row : readTsv("data/ref/RyNT18.tsv", &head)) {
            StandardRow s{row.value(0).toInt(), row.value(1).toInt(), row.value(2).toDouble(),
                          row.value(3).toDouble(), std::nullopt};
            if (!row.value(4).isEmpty()) s.energy = row.value(4).toDouble();
            r.standards.push_back(s);
        }
        return r;
    }();
    return t;
}

PersonState personOfGroup(int group, const QString& sex = QStringLiteral("男"), int activity = 0) {
    PersonState p;
    p.method = 2;
    p.ageGroup = group;
    p.sex2 = sex;
    p.activity2 = activity;
    return p;
}

PersonState byHeight(const QString& sex, int age, int height, double weight, int activity = 1) {
    PersonState p;
    p.method = 1;
    p.sex1 = sex;
    p.age = age;
    p.height = height;
    p.weight = weight;
    p.activity1 = activity;
    return p;
}

}  // namespace

TEST(ReferenceIntakes, ShippedTablesAreComplete) {
    ASSERT_EQ(shippedTables().dris.size(), 27u);
    EXPECT_EQ(shippedTables().dris[19].age, "18～");
    EXPECT_EQ(shippedTables().students.size(), 8u);
    EXPECT_EQ(shippedTables().standards.size(), 35u);
}

TEST(ReferenceIntakes, BoxesOfTheMethodsAsTheRecordsGiveThem) {
    PersonState infant = personOfGroup(0);
    infant.infantWeight = 5;
    PersonState pregnant = personOfGroup(13, QStringLiteral("女"));
    pregnant.pregnancyBox = true;
    pregnant.stage = 1;
    PersonState lactating = pregnant;
    lactating.lactating = true;
    PersonState student = PersonState{};
    student.method = 3;
    student.studentBand = 1;
    student.studentSex = QStringLiteral("女");
    PersonState kj = personOfGroup(14);
    kj.energyUnit = 1;
    PersonState mjWoman = personOfGroup(14, QStringLiteral("女"));
    mjWoman.energyUnit = 2;
    PersonState label;
    label.method = 4;

    struct Case {
        const char* what;
        PersonState p;
        int record;
        std::vector<std::pair<int, QString>> boxes;
        QString labelRN3, labelRN4;
    };
    const Case cases[] = {
        {"0～ infant of 5 kg",
         infant,
         1,
         {{1, "450"}, {3, "48"}, {4, "60"}, {5, ""}, {36, ""}, {37, ""}, {34, kNoValue}, {6, kNoValue}},
         "AI",
         "AI"},
        {"0.5～", personOfGroup(1), 2, {{3, "40"}, {4, "85"}}, "AI", "AI"},
        {"2～",
         personOfGroup(3),
         4,
         {{3, "35"}, {5, QString::number(shippedTables().dris[3]["膳食纤维"])}},
         "AI",
         "50～65(%E)"},
        {"18～ man, light work",
         personOfGroup(14),
         20,
         {{1, "2250"},
          {2, "65"},
          {3, "62.5"},
          {4, "320.6"},
          {6, "300"},
          {7, "800"},
          {25, "12"},
          {27, "12.5"}},
         "20～30(%E)",
         "50～65(%E)"},
        {"18～ woman, heavy work",
         personOfGroup(14, QStringLiteral("女"), 2),
         20,
         {{1, "2400"}, {2, "55"}, {25, "20"}},
         "",
         ""},
        {"18～ in kJ", kj, 20, {{1, "9414"}}, "", ""},
        {"18～ woman in MJ: 7.5312 to two decimals", mjWoman, 20, {{1, "7.53"}}, "", ""},
        {"50～", personOfGroup(15), 21, {}, "", ""},
        {"14～ pregnant, middle stage",
         pregnant,
         25,
         {{1, QString::number(shippedTables().dris[24]["能量(女轻)"] + 200)}},
         "",
         ""},
        {"14～ lactating", lactating, 27, {{1, "2500"}, {2, "80"}, {7, "1300"}}, "", ""},
        {"student girl 9～11",
         student,
         12,
         {{1, "1900"}, {3, "52.8"}, {4, "273.1"}},
         "20～30(%E)",
         "50～65(%E)"},
        {"height and weight, age 12", byHeight("男", 12, 150, 40), 14, {}, "", ""},
        {"height and weight, age 13", byHeight("男", 13, 155, 45), 15, {}, "", ""},
        {"height and weight, age 17", byHeight("女", 17, 160, 50), 19, {}, "", ""},
        {"label",
         label,
         20,
         {{1, "8400"}, {3, "60"}, {6, "300"}, {10, "80"}, {24, kNoValue}, {37, kNoValue}, {36, "30"}},
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReferenceBoxes b = ComputeReferenceIntakes(c.p, shippedTables());
        EXPECT_EQ(b.record, c.record);
        EXPECT_FALSE(b.drisMissing);
        for (const auto& [n, text] : c.boxes) EXPECT_EQ(b.box[n - 1], text) << "box " << n;
        if (!c.labelRN3.isEmpty()) {
            EXPECT_EQ(b.labelRN3, c.labelRN3);
        }
        if (!c.labelRN4.isEmpty()) {
            EXPECT_EQ(b.labelRN4, c.labelRN4);
        }
    }
}

TEST(ReferenceIntakes, HeightAndWeightEvaluation) {
    // The worked person: S 70, k 37, 2574.46 kcal → 2570.
    const ReferenceBoxes man = ComputeReferenceIntakes(byHeight("男", 30, 175, 70), shippedTables());
    EXPECT_EQ(man.box[0], "2570");
    EXPECT_EQ(man.box[1], "96.5");
    EXPECT_EQ(man.box[2], "71.5");
    EXPECT_EQ(man.box[3], "354");
    ASSERT_TRUE(man.heightWeight);
    EXPECT_EQ(man.heightWeight->standardWeightText, "70");
    EXPECT_EQ(man.heightWeight->bmi, "22.9");
    EXPECT_EQ(man.heightWeight->evaluation, "体重正常");
    EXPECT_TRUE(man.heightWeight->personOk);

    PersonState kj = byHeight("男", 30, 175, 70);
    kj.energyUnit = 1;  // round(2574.46 × 4.184) = 10772 → 10770
    EXPECT_EQ(ComputeReferenceIntakes(kj, shippedTables()).box[0], "10770");
    // Megajoules keep two decimals: 10.7715, not tens of MJ.
    PersonState mj = byHeight("男", 30, 175, 70);
    mj.energyUnit = 2;
    EXPECT_EQ(ComputeReferenceIntakes(mj, shippedTables()).box[0], "10.77");

    // Heavier than the standard weight: the energy scales by S / w
    // (2574.46 × 70 / 80 = 2252.65), and the split follows it.
    const ReferenceBoxes heavy = ComputeReferenceIntakes(byHeight("男", 30, 175, 80), shippedTables());
    EXPECT_EQ(heavy.box[0], "2250");
    EXPECT_EQ(heavy.box[1], "84.5");   // 2252.7 × 0.15 / 4
    EXPECT_EQ(heavy.box[2], "62.6");   // 62.575, halves away from zero
    EXPECT_EQ(heavy.box[3], "309.7");  // 309.746
    EXPECT_EQ(heavy.heightWeight->bmi, "26.1");
    EXPECT_EQ(heavy.heightWeight->evaluation, "超重");
    mj.weight = 80;  // 2252.65 kcal = 9.4251 MJ
    EXPECT_EQ(ComputeReferenceIntakes(mj, shippedTables()).box[0], "9.43");

    const HeightWeightResult small =
        EvaluateHeightWeight(byHeight("女", 18, 125, 40), shippedTables().standards);
    EXPECT_DOUBLE_EQ(small.standardWeight, 21.5);
    EXPECT_FALSE(small.personOk);

    const ReferenceBoxes girl = ComputeReferenceIntakes(byHeight("女", 8, 120, 30), shippedTables());
    EXPECT_EQ(girl.box[0], "1700");
    EXPECT_FALSE(girl.heightWeight->label13Visible);
    EXPECT_EQ(girl.heightWeight->bmi, "");
    EXPECT_EQ(girl.heightWeight->evaluation, "-");

    // Age 0: the youngest row of the person's own sex (rows keyed 0 belong
    // to the other sex); no age factor, L = S × k.
    struct Baby {
        const char* sex;
        double standardWeight;  // TZ_SD of age 1 to one decimal
        double energy;          // S × (adjustment + 30) to tens
    } const babies[] = {{"男", 10.1, 390}, {"女", 9.4, 310}};  // 10.1 × 39, 9.4 × 33
    for (const Baby& b : babies) {
        SCOPED_TRACE(b.sex);
        const HeightWeightResult hw = EvaluateHeightWeight(byHeight(b.sex, 0, 60, 6), shippedTables().standards);
        EXPECT_DOUBLE_EQ(hw.standardWeight, b.standardWeight);
        EXPECT_DOUBLE_EQ(hw.energy, b.energy);
    }
    EXPECT_FALSE(StandardRowOf(shippedTables().standards, "其它", 0));
    // Boy of 12, 中体力: k = 50, O = S × 50 × 1.28, × S / w.
    const HeightWeightResult boy =
        EvaluateHeightWeight(byHeight("男", 12, 150, 42.5, 2), shippedTables().standards);
    EXPECT_DOUBLE_EQ(boy.standardWeight, 42.5);  // TZ_SD 42.49 to one decimal
    EXPECT_DOUBLE_EQ(boy.energy, 2720);          // 42.5 × 50 × 1.28 × 42.5 / 42.5
    // The same boy at 50 kg: 2720 × 42.5 / 50 = 2312.
    EXPECT_DOUBLE_EQ(EvaluateHeightWeight(byHeight("男", 12, 150, 50, 2), shippedTables().standards).energy, 2310);
    EXPECT_EQ(EnergyPerKg(7, 0), 32);
}

// The grades at their edges: up to 18.5 消瘦, above 24.9 and below 30 超重,
// from 30 肥胖. At 100 cm the BMI is the weight itself.
TEST(ReferenceIntakes, BmiGradesAtTheirEdges) {
    struct Case {
        int age, height;
        double weight;
        const char* bmi;
        const char* grade;
    } const cases[] = {
        {30, 100, 18.4, "18.4", "消瘦"},  {30, 100, 18.5, "18.5", "消瘦"},     {30, 100, 18.6, "18.6", "体重正常"},
        {30, 100, 24.9, "24.9", "体重正常"}, {30, 100, 25, "25", "超重"},     {30, 100, 29.9, "29.9", "超重"},
        {30, 100, 30, "30", "肥胖"},      {30, 100, 30.1, "30.1", "肥胖"},
        {19, 170, 53.5, "18.5", "消瘦"},  // 18.51 shown as 18.5
        {18, 100, 18.5, "", "-"},          // not graded below 19
    };
    for (const Case& c : cases) {
        const HeightWeightResult r =
            EvaluateHeightWeight(byHeight("男", c.age, c.height, c.weight), shippedTables().standards);
        EXPECT_EQ(r.bmi, c.bmi) << c.age << " " << c.height << " " << c.weight;
        EXPECT_EQ(r.evaluation, c.grade) << c.age << " " << c.height << " " << c.weight;
    }
}

TEST(ReferenceIntakes, RowOfAStoredPersonMapsAgesByRange) {
    struct Case {
        bool pregnant, lactating;
        const char* stage;
        double age;
        int record;
    } const cases[] = {
        {false, false, "", 18, 20}, {false, false, "", 17, 19},   {false, false, "", 19, 20},
        {false, false, "", 50, 21}, {false, false, "", 1.5, 4},   {false, false, "", 70, 22},
        {false, false, "", 64, 21}, {false, false, "", 85, 23},   {false, false, "", 0, 1},
        {false, false, "", 0.5, 2}, {true, true, "中期", 30, 27}, {true, false, "晚期", 30, 26},
        {true, false, "无", 30, 20},
        // Half years round to the even neighbour: 2.5 and 1.5 both take age 2's row.
        {false, false, "", 2.5, 4}, {false, false, "", 3.5, 6}, {false, false, "", 16.5, 18},
        {false, false, "", 17.5, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(RniRecordNo(c.pregnant, c.lactating, QString::fromUtf8(c.stage), c.age), c.record) << c.age;
}

TEST(ReferenceIntakes, ChangeTestAndBoxValues) {
    const PersonState p = personOfGroup(14);
    auto boxes = ComputeReferenceIntakes(p, shippedTables()).box;
    EXPECT_FALSE(ReferenceValuesChanged(p, shippedTables(), boxes));
    boxes[1] = "70";
    EXPECT_TRUE(ReferenceValuesChanged(p, shippedTables(), boxes));

    EXPECT_EQ(BoxValue(""), 0.0);
    EXPECT_EQ(BoxValue(kNoValue), 0.0);
    EXPECT_EQ(BoxValue("12.5"), 12.5);
    EXPECT_FALSE(BoxValue("12,5"));
    EXPECT_FALSE(BoxValue("abc"));
    boxes[5] = "x";
    EXPECT_EQ(FirstBadBox(boxes), 6);
}

TEST(ReferenceIntakes, MissingDrisTableIsReported) {
    const ReferenceBoxes b = ComputeReferenceIntakes(personOfGroup(14), ReferenceTables{});
    EXPECT_TRUE(b.drisMissing);
}

// The carbohydrate note: the result page keys on the age band and spaces
// "(AI)"; the settings dialog keys on the bare age and does not. A key of the
// other kind is an adult's.
TEST(CarbohydrateTarget, CaptionAndValueByAgeAndKey) {
    using K = CarbohydrateTargetKey;
    const struct {
        const char* age;
        K key;
        const char* caption;
        const char* value;
    } cases[] = {
        {"0～", K::AgeBand, "0～0.5岁推荐值", "60 (AI)"},
        {"0.5～", K::AgeBand, "0.5～1岁推荐值", "85 (AI)"},
        {"1～", K::AgeBand, "1岁以上人群推荐比例", "50～65 ％"},
        {"0", K::AgeBand, "1岁以上人群推荐比例", "50～65 ％"},
        {"", K::AgeBand, "1岁以上人群推荐比例", "50～65 ％"},
        {"0", K::PersonAge, "0～0.5岁推荐值", "60(AI)"},
        {"0.5", K::PersonAge, "0.5～1岁推荐值", "85(AI)"},
        {"0～", K::PersonAge, "1岁以上人群推荐比例", "50～65 ％"},
        {"18", K::PersonAge, "1岁以上人群推荐比例", "50～65 ％"},
        {"", K::PersonAge, "1岁以上人群推荐比例", "50～65 ％"},
    };
    for (const auto& c : cases) {
        const CarbohydrateTargetTexts t = CarbohydrateTarget(QString::fromUtf8(c.age), c.key);
        EXPECT_EQ(t.caption, QString::fromUtf8(c.caption)) << c.age << int(c.key);
        EXPECT_EQ(t.value, QString::fromUtf8(c.value)) << c.age << int(c.key);
    }
}
