/*
 * Turns a PersonState and three loaded tables into the 37 reference-intake box texts.
 * LoadReferenceTables reads the DRIs, student and standard tables once into plain rows.
 * ComputeReferenceIntakes always fills the boxes first from the DRIs row that RniRowOfPerson
 * picks, then lets methods 1, 3 and 4 overwrite parts of them with the height and weight
 * evaluation, the student table or the label texts. ReferenceValuesChanged recomputes and
 * compares, BoxValue and FirstBadBox check typed texts, and the SelectRni functions move a DbTable
 * to the record that RniRecordNo picks for a stored person.
 */
#include "evaluation/ReferenceIntakes.h"

#include <QFileInfo>
#include <cmath>

#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/PathResolver.h"

// Index i matches the ages table in RniRowOfPerson's method 2: 0, 0.5, 1 to 11, then 14, 18, 50,
// 65 and 80. Caption and lookup age must stay in step.
const QStringList& AgeGroupCaptions() {
    static const QStringList c = {QStringLiteral("0～"),  QStringLiteral("0.5～"), QStringLiteral("1～"),
                                  QStringLiteral("2～"),  QStringLiteral("3～"),   QStringLiteral("4～"),
                                  QStringLiteral("5～"),  QStringLiteral("6～"),   QStringLiteral("7～"),
                                  QStringLiteral("8～"),  QStringLiteral("9～"),   QStringLiteral("10～"),
                                  QStringLiteral("11～"), QStringLiteral("14～"),  QStringLiteral("18～"),
                                  QStringLiteral("50～"), QStringLiteral("65～"),  QStringLiteral("80～")};
    return c;
}

// fillStudentValues compares a row's band text with these captions, so they must equal the student
// table's band column exactly.
const QStringList& StudentBandCaptions() {
    static const QStringList c = {QStringLiteral("6～8"), QStringLiteral("9～11"), QStringLiteral("12～14"),
                                  QStringLiteral("15～17")};
    return c;
}

// The order matters because fillFromDris uses the index of the chosen name to pick the 轻, 中 or 重
// energy column. Index 0 has no column of its own.
const QStringList& ActivityNames() {
    static const QStringList c = {QStringLiteral("极轻体力"), QStringLiteral("轻体力"),
                                  QStringLiteral("中体力"), QStringLiteral("重体力")};
    return c;
}

// --- Tables -------------------------------------------------------------------------------

QString DrisTableFile() {
    // The archive may have stored the name in lower case.
    return ResolvePath(programConfig().programFolder, QStringLiteral("Temp_/DRIs.dat"));
}

// The Age column is kept as text, and every other column goes into values under its own name. A
// null cell or a text that does not parse is left out, so DrisRow's operator[] yields 0 for it.
DrisRow ReadDrisRow(DbTable& t) {
    DrisRow r;
    for (int i = 0; i < t.FieldCount(); ++i) {
        DbField& f = t.Fields(i);
        if (f.name() == QLatin1String("Age")) {
            r.age = f.asString();
            continue;
        }
        if (f.type() == DbFieldType::String) {
            // Share columns ("20～30") are not read as numbers; a plain number is.
            bool ok = false;
            const double v = TextToFloat(f.asString().trimmed(), &ok);
            if (ok) r.values.insert(f.name(), v);
        } else if (!f.isNull()) {
            r.values.insert(f.name(), f.asFloat());
        }
    }
    return r;
}

namespace {

// Opens a table by folder and file name and hands each record to row in file order. A missing file
// leaves the caller's data untouched. A DbError stops reading but keeps the rows already handed
// on, and Close runs in both cases.
template <class F>
void readTable(const QString& file, F&& row) {
    if (!QFileInfo::exists(file)) return;
    DbTable t;
    const QFileInfo fi(file);
    t.setFolder(fi.absolutePath() + u'/');
    t.setTableName(fi.fileName());
    try {
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) row(t);
    } catch (const DbError&) {
    }
    t.Close();
}

}  // namespace

// DRIs rows are pushed in file order, so dris[k] is record k + 1, which fillFromDris relies on.
// Student and standard rows also keep file order and are searched linearly.
ReferenceTables LoadReferenceTables() {
    ReferenceTables r;
    readTable(DrisTableFile(), [&](DbTable& t) { r.dris.push_back(ReadDrisRow(t)); });
    readTable(ResolvePath(programConfig().programFolder, QStringLiteral("SdbFile/XSDIRs.Dat")), [&](DbTable& t) {
        StudentRow s;
        s.band = t.FieldByName(QStringLiteral("年龄段")).asString();
        s.sex = t.FieldByName(QStringLiteral("性别")).asString();
        for (const char* c :
             {"能量", "蛋白质", "钙", "铁", "锌", "维生素A", "维生素B1", "维生素B2", "维生素C"})
            s.texts.insert(QString::fromUtf8(c), t.FieldByName(QString::fromUtf8(c)).asString());
        r.students.push_back(s);
    });
    readTable(ResolvePath(programConfig().programFolder, QStringLiteral("SdbFile/RyNT18.dat")), [&](DbTable& t) {
        StandardRow s;
        s.age0 = int(t.FieldByName(QStringLiteral("Age0")).asInteger());
        s.age1 = int(t.FieldByName(QStringLiteral("Age1")).asInteger());
        s.height = t.FieldByName(QStringLiteral("SG_SD")).asFloat();
        s.weight = t.FieldByName(QStringLiteral("TZ_SD")).asFloat();
        // A null energy cell stays unset. EvaluateHeightWeight then uses 0 for children aged 1 to
        // 11.
        DbField& e = t.FieldByName(QStringLiteral("NL_SD"));
        if (!e.isNull()) s.energy = e.asFloat();
        r.standards.push_back(s);
    });
    return r;
}

// --- Row rule --------------------------------------------------------------------------------

namespace {

// Gives the record for an exact lookup age: 0 gives 1, 0.5 gives 2, and 1 to 18 give the rounded
// age + 2 (14 gives 16, 18 gives 20). 50, 65 and 80 give 21 to 23. Any other age, such as 30,
// falls to record 20, so callers must first snap ages onto these group ages.
int recordOfAge(double a) {
    if (a == 0) return 1;
    if (a == 0.5) return 2;
    if (a >= 1 && a <= 18) return int(RoundHalfEvenInt(a)) + 2;
    if (a == 50) return 21;
    if (a == 65) return 22;
    if (a == 80) return 23;
    return 20;
}

// The index equals PersonState::stage, and the pregnancy records are 24 + index.
const QString kStages[] = {QStringLiteral("早期"), QStringLiteral("中期"), QStringLiteral("晚期")};

}  // namespace

// Picks lookup age, activity and record from the dialog state. Method 1 snaps the exact age onto a
// group (30 to 18, 55 to 50, 90 to 80). Method 2 reads the age group and shifts activity2 by one,
// because ActivityNames starts at 极轻体力. Method 3 maps bands 0..3 to ages 7, 10, 13 and 16 (records
// 9, 12, 15 and 18). Pregnancy overrides only the record; age and activity are kept for the energy
// lookup.
RniSelection RniRowOfPerson(const PersonState& p) {
    RniSelection s;
    switch (p.method) {
        case 1: {
            const int a = p.age;
            s.age = a < 18 ? a : a < 50 ? 18 : a < 65 ? 50 : a < 80 ? 65 : 80;
            // An activity1 outside 0..3 falls back to 轻体力.
            s.activity = ActivityNames().value(p.activity1, QStringLiteral("轻体力"));
            break;
        }
        case 2: {
            static const double ages[] = {0, 0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 18, 50, 65, 80};
            // qBound keeps an out-of-range group inside the 18-entry table.
            s.age = ages[qBound(0, p.ageGroup, 17)];
            s.activity = ActivityNames().value(p.activity2 + 1);
            break;
        }
        case 3:
            s.age = 7 + 3 * qBound(0, p.studentBand, 3);
            s.activity = QStringLiteral("轻体力");
            break;
        default:
            s.age = 18;
            s.activity = QStringLiteral("轻体力");
            break;
    }
    // Lactation wins over the stage. A stage outside 0..2 (no button checked) gives record 20 with
    // an empty stage.
    if (p.pregnancyBox) {
        if (p.lactating) {
            s.record = 27;
        } else if (p.stage >= 0 && p.stage <= 2) {
            s.record = 24 + p.stage;
            s.stage = kStages[p.stage];
        } else {
            s.record = 20;
        }
        return s;
    }
    s.record = recordOfAge(s.age);
    return s;
}

// Unlike recordOfAge, ages of 19 and up map by range, so a stored age of 30 gives 20 and 70 gives
// 22. Fractions such as 0.7 or 18.5 also give 20, and so does a pregnant person whose stage text
// matches none of kStages.
int RniRecordNo(bool pregnant, bool lactating, const QString& stage, double age) {
    if (lactating) return 27;
    if (pregnant) {
        for (int i = 0; i < 3; ++i)
            if (stage == kStages[i]) return 24 + i;
        return 20;
    }
    if (age == 0) return 1;
    if (age == 0.5) return 2;
    if (age >= 1 && age <= 18) return int(RoundHalfEvenInt(age)) + 2;
    if (age >= 80) return 23;
    if (age >= 65) return 22;
    if (age >= 50) return 21;
    return 20;
}

// --- Height and weight -----------------------------------------------------------------------

int EnergyPerKg(int adjustment, int activity1) {
    // Gives kcal per kg of standard weight: activity 0 gives 25, 2 gives 35, 3 gives 40, and 1 or
    // any other index gives 30, each plus the adjustment.
    switch (activity1) {
        case 3:
            return adjustment + 40;
        case 2:
            return adjustment + 35;
        case 0:
            return adjustment + 25;
        default:
            return adjustment + 30;
    }
}

// Girls are keyed by age0 and boys by age1. Any other sex text yields no row.
std::optional<StandardRow> StandardRowOf(const std::vector<StandardRow>& rows, const QString& sex, int age) {
    const bool girl = sex == QStringLiteral("女");
    if (!girl && sex != QStringLiteral("男")) return std::nullopt;
    const auto key = [girl](const StandardRow& r) { return girl ? r.age0 : r.age1; };
    if (age <= 0) {
        // The table starts at one year, and a key of 0 marks the other sex's
        // rows: a baby takes the youngest row of its own sex.
        std::optional<StandardRow> youngest;
        // With no positive key for that sex, the result stays empty.
        for (const StandardRow& r : rows)
            if (key(r) > 0 && (!youngest || key(r) < key(*youngest))) youngest = r;
        return youngest;
    }
    // Above 0 only an exact key match counts, so an age absent from the table yields no row.
    for (const StandardRow& r : rows)
        if (key(r) == age) return r;
    return std::nullopt;
}

// Unit 1 multiplies by 4.184 and unit 2 also divides by 1000; any other unit returns kcal
// unchanged. For example, 2000 kcal gives 8368 kJ or 8.368 Mj.
double EnergyToUnit(double kcal, int energyUnit) {
    if (energyUnit == 1) return kcal * 4.184;
    if (energyUnit == 2) return kcal * 4.184 / 1000;
    return kcal;
}

namespace {

// Gives the amount added to the base kcal per kg, by age band and sex. A sex other than 男 or 女
// adds nothing.
int adjustmentOf(const QString& sex, int a) {
    const bool man = sex == QStringLiteral("男");
    if (!man && sex != QStringLiteral("女")) return 0;
    if (a < 12) return man ? 9 : 3;
    if (a < 14) return man ? 15 : 19;
    if (a < 18) return man ? 3 : 14;
    if (a < 29) return man ? 7 : 3;
    if (a < 50) return man ? 7 : 5;
    if (a < 65) return man ? 5 : 3;
    return man ? 4 : 1;
}

}  // namespace

HeightWeightResult EvaluateHeightWeight(const PersonState& p, const std::vector<StandardRow>& standards) {
    HeightWeightResult r;
    const int a = p.age;
    // A missing height counts as 10 cm, and a missing or smaller weight counts as 1 kg, which
    // keeps the divisions by m and w finite.
    const double h = p.height.value_or(10);
    const double w = qMax(1.0, p.weight.value_or(1));
    const bool man = p.sex1 == QStringLiteral("男");
    const std::optional<StandardRow> row = StandardRowOf(standards, p.sex1, a);

    double S = 0;
    if (a < 18) {
        // Under 18 the standard weight comes from the table row. No row gives 0, and so zero
        // energy for ages 12 to 17.
        S = row ? RoundToDecimals(1, row->weight) : 0;
    } else {
        // Adults get height minus 105 for men and minus 103.5 otherwise, so a man of 170 cm gets
        // 65 kg. A result of 25 or less clears personOk.
        S = p.sex1 == QStringLiteral("女") ? h - 103.5 : h - 105;
        if (S <= 25) r.personOk = false;
    }
    r.standardWeight = S;
    r.standardWeightText = FloatToText(S);

    const double m = h / 100;
    if (m > 0) {
        // BMI is kept to one decimal: 60 kg at 1.70 m gives 20.76, times 10 rounds to 208, so
        // 20.8.
        const double B = RoundHalfEven(w / (m * m) * 10) / 10;
        r.bmi = FloatToText(B);
        if (a < 19) {
            // Under 19 the BMI text is set to empty rather than left unset, so the box is cleared.
            r.bmi = QString();
            r.evaluation = QStringLiteral("-");
        } else {
            // The bounds are checked in order: 18.5 or less is 消瘦, above 24.9 and below 30 is 超重,
            // 30 and up is 肥胖, and the rest is 体重正常.
            r.evaluation = B <= 18.5              ? QStringLiteral("消瘦")
                           : (B > 24.9 && B < 30) ? QStringLiteral("超重")
                           : B >= 30              ? QStringLiteral("肥胖")
                                                  : QStringLiteral("体重正常");
        }
    } else {
        r.bmi = QString();
    }

    const int k = EnergyPerKg(adjustmentOf(p.sex1, a), p.activity1);
    double L = S * k;
    double O = L;
    // Ages 12 to 17 add a per-year surcharge that shrinks toward the band's end. Ages 29 and up
    // lose 0.3 % per year from the band start (28, 50 or 60). Ages 18 to 28 and age 0 keep L.
    if (a == 12 || a == 13)
        O = L + L * (14 - a) * (man ? 0.14 : 0.01);
    else if (a >= 14 && a <= 17)
        O = L + L * (18 - a) * (man ? 0.16 : 0.026);
    else if (a >= 29 && a <= 49)
        O = L * (100 - (a - 28) * 0.3) / 100;
    else if (a >= 50 && a <= 59)
        O = L * (100 - (a - 50) * 0.3) / 100;
    else if (a >= 60)
        O = L * (100 - (a - 60) * 0.3) / 100;
    else if (a >= 1 && a <= 11) {
        // Ages 1 to 11 take the row's absolute energy instead of the per-kg product, and
        // label13Visible is cleared.
        O = row && row->energy ? *row->energy : 0;
        r.label13Visible = false;
        L = O;
    }
    // Above 11 the energy is scaled from standard weight to actual weight.
    if (a > 11) L = O * S / w;

    // To tens in kcal and kJ; tens of megajoules would be no target at all.
    const double inUnit = EnergyToUnit(L, p.energyUnit);
    // kcal and kJ are rounded to whole units and then to tens, so 2589.8 gives 2590. Mj keeps two
    // decimals.
    r.energy =
        p.energyUnit == 2 ? RoundToDecimals(2, inUnit) : RoundHalfEven(RoundHalfEven(inUnit) / 10) * 10;
    // The macronutrients use the one-decimal kcal energy whatever the unit. Protein is 15 % and
    // carbohydrate 55 % at 4 kcal/g, and fat is 25 % at 9, so 2589.8 gives 97.1, 71.9 and 356.1 g.
    const double E1 = RoundToDecimals(1, L);
    r.protein = RoundToDecimals(1, E1 * 0.15 / 4);
    r.fat = RoundToDecimals(1, E1 * 0.25 / 9);
    r.carbohydrate = RoundToDecimals(1, E1 * 0.55 / 4);
    return r;
}

// --- The boxes ---------------------------------------------------------------------------------

namespace {

// Sex-dependent boxes and their columns.
const std::pair<int, const char*> kSexBoxes[] = {{2, "蛋白质"},    {7, "维生素A"}, {11, "维生素B1"},
                                                 {12, "维生素B2"}, {18, "烟酸"},   {25, "铁"},
                                                 {27, "锌"},       {35, "胆碱"}};
// Box numbers are 1-based, and these columns have no sex suffix.
const std::pair<int, const char*> kPlainBoxes[] = {
    {8, "维生素D"}, {9, "维生素E"}, {10, "维生素K"}, {13, "维生素B6"}, {14, "维生素B12"}, {15, "维生素C"},
    {16, "泛酸"},   {17, "叶酸"},   {19, "钙"},      {20, "磷"},       {21, "钾"},        {22, "钠"},
    {23, "镁"},     {24, "氯"},     {26, "碘"},      {28, "硒"},       {29, "铜"},        {30, "氟"},
    {31, "铬"},     {32, "锰"},     {33, "钼"}};

// Label-mode texts: boxes 1..37 (empty: the DRIs value stays).
const char* const kNrvTexts[kReferenceBoxes] = {"8400",
                                                "60",
                                                "60",
                                                "300",
                                                "25",
                                                "300",
                                                "800",
                                                "5",
                                                "14",
                                                nullptr,
                                                "1.4",
                                                "1.4",
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                nullptr,
                                                "14",
                                                nullptr,
                                                "700",
                                                nullptr,
                                                "2000",
                                                "300",
                                                " \xEF\xBC\x8D",
                                                "15",
                                                "150",
                                                "15",
                                                "50",
                                                "1.5",
                                                "1",
                                                " \xEF\xBC\x8D",
                                                "3",
                                                " \xEF\xBC\x8D",
                                                " \xEF\xBC\x8D",
                                                "450",
                                                "30",
                                                " \xEF\xBC\x8D"};

// Holds fixed fat and carbohydrate grams per student band, which fillStudentValues writes into
// boxes 3 and 4.
struct FatCarb {
    double fatMan, fatWoman, carbMan, carbWoman;
};
// Indexed by the student band after it is bounded to 0..3.
const FatCarb kStudentFatCarb[4] = {{47.2, 43.1, 244.4, 222.8},
                                    {58.3, 52.8, 301.9, 273.1},
                                    {68.1, 58.3, 352.2, 301.9},
                                    {80.6, 65.3, 416.9, 337.8}};

// Returns the sex control of the active method. Method 4 and any other method read as 女.
QString sexOf(const PersonState& p) {
    switch (p.method) {
        case 1:
            return p.sex1;
        case 2:
            return p.sex2;
        case 3:
            return p.studentSex;
        default:
            return QStringLiteral("女");
    }
}

// Fills every DRIs-derived box from record sel.record. When the table has fewer rows than that,
// only record and drisMissing are set, and all boxes and labels stay empty.
void fillFromDris(const PersonState& p, const ReferenceTables& t, ReferenceBoxes& b) {
    const RniSelection sel = RniRowOfPerson(p);
    b.record = sel.record;
    if (t.dris.size() < size_t(sel.record)) {
        b.drisMissing = true;
        return;
    }
    const DrisRow& row = t.dris[size_t(sel.record - 1)];
    const double A = sel.age;
    const QString sex = sexOf(p);
    const bool man = sex == QStringLiteral("男");
    const QString sx = man ? QStringLiteral("男") : QStringLiteral("女");

    double E = 0;
    if (A >= 6) {
        const int act = ActivityNames().indexOf(sel.activity);
        // From age 6 the column is 能量(sex + 轻/中/重) by activity index, so 中体力 for a man reads
        // 能量(男中). 极轻体力 or an unknown name leaves E at 0. Younger ages always read the 中 column.
        if (act >= 1) E = row[QStringLiteral("能量(") + sx + QStringLiteral("轻中重").mid(act - 1, 1) + u')'];
    } else {
        E = row[QStringLiteral("能量(") + sx + QStringLiteral("中)")];
    }
    // With the pregnancy box on, a person who is not male and is aged 14 to 17 gets 200 kcal more,
    // or 150 at 重体力.
    if (!man && p.pregnancyBox && A >= 14 && A < 18)
        E += sel.activity == QStringLiteral("重体力") ? 150 : 200;

    for (const auto& [n, c] : kSexBoxes)
        b.box[n - 1] = FloatToText(row[QString::fromUtf8(c) + u'(' + sx + u')']);

    // Box 3 is fat: above age 3 it is 25 % of energy at 9 kcal/g, so 2250 kcal gives 62.5, and
    // zero energy leaves the box empty. At 3 and below it is a fixed text by age.
    if (A > 3) {
        const double F = E * 0.25 / 9;
        if (F > 0) b.box[2] = FloatToText(RoundToDecimals(1, F));
        b.labelRN3 = QStringLiteral("20～30(%E)");
    } else {
        b.box[2] = A == 0 ? QStringLiteral("48") : A == 0.5 ? QStringLiteral("40") : QStringLiteral("35");
        b.labelRN3 = QStringLiteral("AI");
    }
    // Box 4 is carbohydrate from age 1: 57 % of energy at 4 kcal/g, so 2250 gives about 320.6.
    if (A >= 1) {
        b.box[3] = FloatToText(RoundToDecimals(1, E * 0.57 / 4));
        b.labelRN4 = QStringLiteral("50～65(%E)");
        b.flatPanel55 = QStringLiteral("AMDR");
    } else {
        // Under 1 the energy is multiplied by the infant weight when one is given, before box 1 is
        // written.
        if (p.infantWeight) E *= *p.infantWeight;
        b.box[3] = A == 0 ? QStringLiteral("60") : QStringLiteral("85");
        b.labelRN4 = b.flatPanel55 = QStringLiteral("AI");
    }
    // Boxes 5, 36 and 37 are filled only above age 1; at 1 and below they are empty.
    const auto above1 = [&](const char* c) {
        return A > 1 ? FloatToText(row[QString::fromUtf8(c)]) : QString();
    };
    b.box[4] = above1("膳食纤维");
    b.box[35] = above1("生物素");
    b.box[36] = above1("大豆异黄酮");
    // Box 6 is 300 only from age 18; otherwise it gets the no-value text.
    b.box[5] = A >= 18 ? QStringLiteral("300") : kNoValue;
    for (const auto& [n, c] : kPlainBoxes) b.box[n - 1] = FloatToText(row[QString::fromUtf8(c)]);
    // Box 34 is filled from age 1; otherwise it gets the no-value text.
    b.box[33] = A >= 1 ? FloatToText(row[QStringLiteral("烟酰胺")]) : kNoValue;
    // Megajoules to two decimals, as every energy in them is shown.
    const double energy = EnergyToUnit(E, p.energyUnit);
    b.box[0] = FloatToText(p.energyUnit == 2 ? RoundToDecimals(2, energy) : energy);
    // Indexed by the energy unit, clamped to 0..2.
    static const char* const perKg[] = {"kcal/(kg·d)", "Kj/(kg·d)", "Mj/(kg·d)"};
    b.labelRN1 = QString::fromUtf8(perKg[qBound(0, p.energyUnit, 2)]);
}

// Overwrites nine boxes with the student table texts for the band and sex, then writes fat and
// carbohydrate from kStudentFatCarb. Any sex other than 男 reads the 女 rows. With no student rows,
// the DRIs texts stay in those nine boxes.
void fillStudentValues(const PersonState& p, const ReferenceTables& t, ReferenceBoxes& b) {
    const int band = qBound(0, p.studentBand, 3);
    const QString bandText = StudentBandCaptions()[band];
    const bool man = p.studentSex == QStringLiteral("男");
    const QString sex = man ? QStringLiteral("男") : QStringLiteral("女");
    const StudentRow* row = nullptr;
    for (const StudentRow& r : t.students) {
        row = &r;  // no match: the last row
        if (r.band == bandText && r.sex == sex) break;
    }
    if (row) {
        const std::pair<int, const char*> cols[] = {{1, "能量"},      {2, "蛋白质"},    {19, "钙"},
                                                    {25, "铁"},       {27, "锌"},       {7, "维生素A"},
                                                    {11, "维生素B1"}, {12, "维生素B2"}, {15, "维生素C"}};
        for (const auto& [n, c] : cols) b.box[n - 1] = row->texts.value(QString::fromUtf8(c));
    }
    b.labelRN3 = QStringLiteral("20～30(%E)");
    b.labelRN4 = QStringLiteral("50～65(%E)");
    const FatCarb& fc = kStudentFatCarb[band];
    b.box[2] = FloatToText(man ? fc.fatMan : fc.fatWoman);
    b.box[3] = FloatToText(man ? fc.carbMan : fc.carbWoman);
}

}  // namespace

// fillFromDris always runs first, so method 2 is pure DRIs and the others overwrite parts of it.
// Method 1 overwrites boxes 1 to 4, method 3 nine table boxes plus fat and carbohydrate, and
// method 4 every box with a non-null label text.
ReferenceBoxes ComputeReferenceIntakes(const PersonState& p, const ReferenceTables& t) {
    ReferenceBoxes b;
    fillFromDris(p, t, b);
    switch (p.method) {
        case 1: {
            const HeightWeightResult hw = EvaluateHeightWeight(p, t.standards);
            b.heightWeight = hw;
            b.box[0] = FloatToText(hw.energy);
            b.box[1] = FloatToText(hw.protein);
            b.box[2] = FloatToText(hw.fat);
            b.box[3] = FloatToText(hw.carbohydrate);
            b.flatPanel55 = QStringLiteral("AMDR");
            break;
        }
        case 3:
            fillStudentValues(p, t, b);
            break;
        case 4:
            for (int n = 0; n < kReferenceBoxes; ++n)
                if (kNrvTexts[n]) b.box[n] = QString::fromUtf8(kNrvTexts[n]);
            break;
        default:
            break;
    }
    return b;
}

// Recomputes the boxes and compares the texts. Method 3 is never reported as changed. Method 4
// compares boxes 1 to 29 except 24, and the other methods compare boxes 1 to 30, so later boxes
// never count.
bool ReferenceValuesChanged(const PersonState& p, const ReferenceTables& t,
                            const std::array<QString, kReferenceBoxes>& boxes) {
    if (p.method == 3) return false;
    const ReferenceBoxes now = ComputeReferenceIntakes(p, t);
    if (p.method == 4) {
        for (int n = 1; n <= 29; ++n)
            if (n != 24 && boxes[n - 1] != now.box[n - 1]) return true;
        return false;
    }
    for (int n = 1; n <= 30; ++n)
        if (boxes[n - 1] != now.box[n - 1]) return true;
    return false;
}

std::optional<double> BoxValue(const QString& text) {
    const QString s = text.trimmed();
    // kNoValue is compared untrimmed and a bare U+FF0D after trimming. Both of these, and blank
    // text, store 0.
    if (s.isEmpty() || text == kNoValue || s == QStringLiteral("\uFF0D")) return 0.0;
    bool ok = false;
    const double v = TextToFloat(s, &ok);
    // Text that fails to parse, or parses to infinity or NaN, is rejected.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Returns the 1-based number of the first rejected box.
int FirstBadBox(const std::array<QString, kReferenceBoxes>& boxes) {
    for (int n = 1; n <= kReferenceBoxes; ++n)
        if (!BoxValue(boxes[n - 1])) return n;
    return 0;
}

// Reopens rni on the DRIs file on each call, closing any earlier table first. A DbError while
// opening or seeking closes the table, and the result still reflects only whether the file exists.
bool SelectRniRecordAt(DbTable& rni, int record) {
    const QString file = DrisTableFile();
    if (!QFileInfo::exists(file)) return false;
    try {
        rni.Close();
        const QFileInfo fi(file);
        rni.setFolder(fi.absolutePath() + u'/');
        rni.setTableName(fi.fileName());
        rni.Open();
        rni.setRecNo(record);
    } catch (const DbError&) {
        rni.Close();
    }
    return true;
}

// Reads the person's fields from ry; an inactive or empty ry, or a missing field, reads as empty
// text. Any non-empty 孕妇 or 乳母 text counts as set, and 年龄 is parsed by TextToFloat.
bool SelectRniRecordOfPerson(DbTable& rni, DbTable& ry) {
    const auto text = [&](const char* f) {
        DbField* x = ry.Active() && !ry.IsEmpty() ? ry.FindField(QString::fromUtf8(f)) : nullptr;
        return x ? x->asString().trimmed() : QString();
    };
    return SelectRniRecordAt(rni, RniRecordNo(!text("孕妇").isEmpty(), !text("乳母").isEmpty(), text("孕期"),
                                              TextToFloat(text("年龄"))));
}

// The age text must match exactly: AgeBand expects 0～ or 0.5～ and writes a spaced (AI), while
// PersonAge expects 0 or 0.5. Any other text, including ages of 1 and above, gives the
// proportional target.
CarbohydrateTargetTexts CarbohydrateTarget(const QString& age, CarbohydrateTargetKey key) {
    const bool band = key == CarbohydrateTargetKey::AgeBand;
    const QString suffix = band ? QStringLiteral("～") : QString();
    const QString ai = band ? QStringLiteral(" (AI)") : QStringLiteral("(AI)");
    if (age == QLatin1String("0") + suffix)
        return {QStringLiteral("0～0.5岁推荐值"), QLatin1String("60") + ai};
    if (age == QLatin1String("0.5") + suffix)
        return {QStringLiteral("0.5～1岁推荐值"), QLatin1String("85") + ai};
    return {QStringLiteral("1岁以上人群推荐比例"), QStringLiteral("50～65 ％")};
}
