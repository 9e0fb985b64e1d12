// The 37 reference boxes under the four methods, the DRIs row rule and the
// height and weight evaluation, on the reference tables as the program loads
// them at start from the base data the build ships.
#include "evaluation/ReferenceIntakes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTextStream>

#include "core/DataModule.h"
#include "core/Sotra30Lifecycle.h"
#include "core/Unit_Pub_numbers.h"
#include "evaluation/IntakePages.h"
#include "evaluation/IntakeVsReference.h"
#include "evaluation/OptionOk.h"
#include "evaluation/OptionStorage.h"
#include "plan/FoodTableLoad.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// The start's steps on a program folder holding the shipped base data: the
// base-data archive unpacked into Temp_/, then the tables read.
const ReferenceTables& shippedTables() {
    static const ReferenceTables t = [] {
        TestFolder tf;
        ScriptedPrompter prompter;
        if (!tf.copyBaseData()) {
            ADD_FAILURE() << "base data not built";
            return ReferenceTables{};
        }
        TDataModule1 dm;
        EXPECT_TRUE(UnpackBaseData()) << prompter.texts().join(u'|').toStdString();
        return LoadReferenceTables();
    }();
    return t;
}

// Rows of a shipped source table (data/...), for the one file the program
// keeps only as documentation of its own numbers.
QList<QStringList> readShippedTsv(const char* file, QStringList* head) {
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

// --- What the shipped tables give a person ------------------------------------------------

namespace {

PersonState pregnantAdult(int activity, int stage, bool lactating) {
    PersonState p = personOfGroup(14, QStringLiteral("女"), activity);
    p.pregnancyBox = true;
    p.stage = stage;
    p.lactating = lactating;
    return p;
}

QString energyBox(const PersonState& p) {
    return ComputeReferenceIntakes(p, shippedTables()).box[0];
}

}  // namespace

// Adults of 18～ by sex and activity, and a pregnant or lactating woman: her
// own energy of that activity plus 0, 300 or 450 kcal by stage, 500 when
// lactating.
TEST(ShippedReferenceIntakes, AdultsBySexAndActivityAndWhatPregnancyAdds) {
    struct Case {
        const char* sex;
        int activity;
        const char* energy;
    } const energies[] = {{"男", 0, "2250"}, {"男", 1, "2600"}, {"男", 2, "3000"},
                          {"女", 0, "1800"}, {"女", 1, "2100"}, {"女", 2, "2400"}};
    for (const Case& c : energies)
        EXPECT_EQ(energyBox(personOfGroup(14, QString::fromUtf8(c.sex), c.activity)), c.energy)
            << c.sex << " " << c.activity;

    // Boxes by sex: 2 蛋白质, 7 维生素A, 25 铁, 27 锌; then 5 膳食纤维 and 19 钙 for both.
    struct Sexed {
        const char* sex;
        std::vector<std::pair<int, QString>> boxes;
    } const sexed[] = {
        {"男", {{2, "65"}, {7, "800"}, {25, "12"}, {27, "12.5"}, {5, "25"}, {19, "800"}}},
        {"女", {{2, "55"}, {7, "700"}, {25, "20"}, {27, "7.5"}, {5, "25"}, {19, "800"}}},
    };
    for (const Sexed& s : sexed) {
        const ReferenceBoxes b = ComputeReferenceIntakes(personOfGroup(14, QString::fromUtf8(s.sex)), shippedTables());
        for (const auto& [n, text] : s.boxes) EXPECT_EQ(b.box[n - 1], text) << s.sex << " box " << n;
    }

    for (int activity = 0; activity < 3; ++activity) {
        SCOPED_TRACE(activity);
        const double own = energyBox(personOfGroup(14, QStringLiteral("女"), activity)).toDouble();
        const int extra[] = {0, 300, 450};
        for (int stage = 0; stage < 3; ++stage)
            EXPECT_EQ(energyBox(pregnantAdult(activity, stage, false)), QString::number(own + extra[stage]))
                << "stage " << stage;
        EXPECT_EQ(energyBox(pregnantAdult(activity, 0, true)), QString::number(own + 500));
    }
    // Lactating: her own protein and vitamin A rows.
    const ReferenceBoxes lactating = ComputeReferenceIntakes(pregnantAdult(1, 0, true), shippedTables());
    EXPECT_EQ(lactating.record, 27);
    EXPECT_EQ(lactating.box[0], "2600");
    EXPECT_EQ(lactating.box[1], "80");
    EXPECT_EQ(lactating.box[6], "1300");
}

// Children by age band: infants per kilogram of their weight; up to 5～ one
// energy whatever the activity; from 6～ it rises with the activity (65～ and
// 80～ have no heavy work); and for ages 1 to 11 the height and weight method
// gives the DRIs page's moderate energy of that age.
TEST(ShippedReferenceIntakes, ChildrenAndTheAgeBandsOfTheActivities) {
    for (const char* sexText : {"男", "女"}) {
        const QString sex = QString::fromUtf8(sexText);
        SCOPED_TRACE(sexText);
        PersonState infant = personOfGroup(0, sex);
        infant.infantWeight = 2;
        const ReferenceBoxes newborn = ComputeReferenceIntakes(infant, shippedTables());
        EXPECT_EQ(newborn.box[0], "180");  // 90 kcal per kg
        EXPECT_EQ(newborn.box[1], "9");
        EXPECT_EQ(newborn.box[18], "200");
        infant.ageGroup = 1;
        EXPECT_EQ(energyBox(infant), "160");  // 80 kcal per kg

        for (int group = 2; group <= 17; ++group) {
            SCOPED_TRACE(AgeGroupCaptions()[group].toStdString());
            const double light = energyBox(personOfGroup(group, sex, 0)).toDouble();
            const double mid = energyBox(personOfGroup(group, sex, 1)).toDouble();
            const double heavy = energyBox(personOfGroup(group, sex, 2)).toDouble();
            EXPECT_GT(mid, 0);
            if (group <= 6) {
                EXPECT_EQ(light, mid);
                EXPECT_EQ(heavy, mid);
            } else {
                EXPECT_LT(light, mid);
                if (group <= 15) {
                    EXPECT_LT(mid, heavy);
                }
            }
        }
        for (int age = 1; age <= 11; ++age)
            EXPECT_EQ(ComputeReferenceIntakes(byHeight(sex, age, 120, 25), shippedTables()).box[0],
                      energyBox(personOfGroup(age + 1, sex, 1)))
                << "age " << age;
    }
    // The ends of the table of standards: the first and last ages with an
    // energy, the last ages of each sex, and the first after the energies.
    struct Standard {
        const char* sex;
        int age;
        double weight;
        const char* energy;  // empty: by the weight formula
    } const standards[] = {{"女", 1, 9.4, "800"},   {"男", 1, 10.1, "900"},   {"女", 11, 36.1, "2050"},
                           {"男", 11, 37.7, "2350"}, {"女", 12, 40.8, ""},     {"女", 17, 51.2, ""},
                           {"男", 17, 60.7, ""}};
    for (const Standard& s : standards) {
        SCOPED_TRACE(std::string(s.sex) + " " + std::to_string(s.age));
        const PersonState p = byHeight(QString::fromUtf8(s.sex), s.age, 150, 45);
        const HeightWeightResult hw = EvaluateHeightWeight(p, shippedTables().standards);
        EXPECT_DOUBLE_EQ(hw.standardWeight, s.weight);
        if (*s.energy) {
            EXPECT_EQ(ComputeReferenceIntakes(p, shippedTables()).box[0], s.energy);
        }
    }
}

// Students by band and sex: each finds its own row; the fat and carbohydrate
// boxes are the energy times 25 % / 9 and 57.5 % / 4 at one decimal, as the
// shipped note of those numbers says; the share captions are the table's.
TEST(ShippedReferenceIntakes, StudentsOfEveryBandAndSex) {
    const auto student = [](int band, const char* sex) {
        PersonState p;
        p.method = 3;
        p.studentBand = band;
        p.studentSex = QString::fromUtf8(sex);
        return ComputeReferenceIntakes(p, shippedTables());
    };
    // Boxes 1 能量, 2 蛋白质, 19 钙, 25 铁, 27 锌, 7 维生素A, 11 维生素B1, 12 维生素B2, 15 维生素C.
    const int boxes[] = {1, 2, 19, 25, 27, 7, 11, 12, 15};
    struct Case {
        int band;
        const char* sex;
        const char* values[9];
    } const cases[] = {
        {0, "男", {"1700", "40", "750", "12", "6.5", "450", "0.9", "0.9", "60"}},
        {2, "男", {"2450", "65", "950", "18", "10.5", "720", "1.4", "1.4", "95"}},
        {2, "女", {"2100", "60", "950", "18", "9", "630", "1.2", "1.2", "95"}},
        {3, "女", {"2350", "60", "800", "18", "8.5", "630", "1.3", "1.3", "100"}},
    };
    for (const Case& c : cases) {
        const ReferenceBoxes b = student(c.band, c.sex);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(b.box[boxes[i] - 1], c.values[i]) << c.band << c.sex << " box " << boxes[i];
    }

    QStringList head;
    const QList<QStringList> note = readShippedTsv("data/ref/StudentFatCarb.tsv", &head);
    ASSERT_EQ(note.size(), 4);
    QStringList shareHead;
    const QList<QStringList> table = readShippedTsv("data/ref/XSDIRs.tsv", &shareHead);
    QSet<QString> energies;
    for (int band = 0; band < 4; ++band) {
        ASSERT_EQ(note[band].value(0), StudentBandCaptions()[band]);
        for (int sex = 0; sex < 2; ++sex) {
            const char* sexText = sex == 0 ? "男" : "女";
            SCOPED_TRACE(StudentBandCaptions()[band].toStdString() + sexText);
            const ReferenceBoxes b = student(band, sexText);
            const double e = b.box[0].toDouble();
            EXPECT_GT(e, 0);
            energies << b.box[0] + b.box[1];
            EXPECT_EQ(b.box[2], FloatToText(RoundToDecimals(1, e * 0.25 / 9)));
            EXPECT_EQ(b.box[3], FloatToText(RoundToDecimals(1, e * 0.575 / 4)));
            EXPECT_EQ(b.box[2], note[band].value(1 + sex));
            EXPECT_EQ(b.box[3], note[band].value(3 + sex));
            const QStringList& row = table.value(2 * band + sex);
            EXPECT_EQ(b.labelRN3, row.value(shareHead.indexOf(QStringLiteral("脂肪供能比（%E）"))) + "(%E)");
            EXPECT_EQ(b.labelRN4, row.value(shareHead.indexOf(QStringLiteral("碳水化合物供能比（%E）"))) + "(%E)");
        }
    }
}

// The two person records the program ships, as the settings dialog shows
// them at a first start: the diet-mode person is a man of 18 at light work
// whose 37 values are those the DRIs page computes for him, and the label
// person holds what the label method puts in its boxes, the label
// standard's reference values (8400 kJ, 60 g fat, 300 mg cholesterol).
TEST(ShippedReferenceIntakes, PersonRecordsHoldWhatTheDialogComputesForThem) {
    const ReferenceTables& tables = shippedTables();  // loaded in a program folder of its own
    TestFolder tf;
    ScriptedPrompter prompter;
    ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
    TDataModule1 dm;
    ASSERT_TRUE(OpenPersonTable());

    const ReferenceSet diet = ReadReferenceSet(dm.DBTable_Ry, false);
    ASSERT_TRUE(diet.found);
    PersonState shown;
    ShowPersonRecord(dm.DBTable_Ry, shown, 1.0);
    EXPECT_EQ(shown.sex2, "男");
    EXPECT_EQ(shown.age, 18);
    EXPECT_EQ(shown.ageGroup, 14);
    EXPECT_EQ(shown.activity2, 0);
    EXPECT_EQ(shown.activity1, 1);
    EXPECT_EQ(shown.diners2, 1);
    EXPECT_EQ(shown.height, 180);
    EXPECT_EQ(shown.weight, 50.0);
    EXPECT_FALSE(shown.pregnancyBox);
    shown.method = 2;
    const ReferenceBoxes dris = ComputeReferenceIntakes(shown, tables);

    const ReferenceSet label = ReadReferenceSet(dm.DBTable_Ry, true);
    ASSERT_TRUE(label.found);
    PersonState labelPerson;
    labelPerson.method = 4;
    const ReferenceBoxes nrv = ComputeReferenceIntakes(labelPerson, tables);

    for (int n = 1; n <= kReferenceBoxes; ++n) {
        SCOPED_TRACE(ReferenceBoxCaption(n).toStdString());
        EXPECT_EQ(diet.values[n - 1].value_or(-1), BoxValue(dris.box[n - 1]).value_or(-2));
        EXPECT_EQ(label.values[n - 1].value_or(-1), BoxValue(nrv.box[n - 1]).value_or(-2));
    }
    EXPECT_EQ(diet.values[0], 2250);
    // Page 0 beside them: the reference column, and the upper levels of the person's DRIs row.
    const IntakeVsReferenceTexts page0 =
        ComputeIntakeVsReference(true, diet, &tables.dris.at(size_t(dris.record - 1)));
    EXPECT_EQ(page0.reference[1], "2250");
    EXPECT_EQ(page0.reference[3], "62.5");
    EXPECT_EQ(page0.upper[7], "3000");   // 维生素A
    EXPECT_EQ(page0.upper[35], "3000");  // 胆碱
    // The nutrient reference values of the label standard (GB 28050-2011, annex A).
    const std::pair<const char*, double> standard[] = {
        {"能量", 8400},      {"蛋白质", 60},    {"脂肪", 60},      {"胆固醇", 300},   {"碳水化合物", 300},
        {"膳食纤维", 25},    {"钠", 2000},      {"维生素A", 800},  {"维生素D", 5},    {"维生素E", 14},
        {"维生素K", 80},     {"维生素B1", 1.4}, {"维生素B2", 1.4}, {"维生素B6", 1.4}, {"维生素B12", 2.4},
        {"维生素C", 100},    {"烟酸", 14},      {"叶酸", 400},     {"泛酸", 5},       {"生物素", 30},
        {"胆碱", 450},       {"钙", 800},       {"磷", 700},       {"钾", 2000},      {"镁", 300},
        {"铁", 15},          {"锌", 15},        {"碘", 150},       {"硒", 50},        {"铜", 1.5},
        {"氟", 1},           {"锰", 3}};
    for (const auto& [name, value] : standard) {
        int k = 0;
        while (k < kReferenceBoxes && QString::fromUtf16(ReferenceFieldNames()[k]) != QString::fromUtf8(name)) ++k;
        ASSERT_LT(k, kReferenceBoxes) << name;
        EXPECT_EQ(label.values[k], value) << name;
    }
    EXPECT_TRUE(prompter.shown.isEmpty());
}
