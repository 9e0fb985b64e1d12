#include "evaluation/Pagoda.h"

#include <QRegularExpression>
#include <cmath>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "evaluation/IntakePages.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "plan/FoodNutrients.h"

namespace {

QString s(const char16_t* t) {
    return QString::fromUtf16(t);
}

const QString kTrue = QStringLiteral("True");

}  // namespace

// --- Population group ------------------------------------------------------------------

int PagodaGroupOf(const PagodaPerson& p) {
    bool ok = false;
    const double age = TextToFloat(p.age.trimmed(), &ok);
    if (!ok || !std::isfinite(age)) return 0;
    if (age >= 18) {
        if (p.pregnantFlag != kTrue) return 0;
        if (p.lactating == kTrue) return 10;
        if (p.pregnancyStage == s(u"早期")) return 11;
        if (p.pregnancyStage == s(u"中期")) return 12;
        if (p.pregnancyStage == s(u"晚期")) return 13;
        return 0;
    }
    if (age >= 0 && age < 1) return 1;
    if (age >= 1 && age < 2) return 2;
    if (age >= 2 && age <= 3) return 3;
    if (age >= 4 && age <= 5) return 4;
    return 0;
}

PagodaPerson ReadPagodaPerson(const QString& iniPath) {
    return {ReadAgeGroupInt(iniPath), ReadPregnantFlag(iniPath), ReadPregnancyStage(iniPath),
            ReadLactatingFlag(iniPath)};
}

int PagodaGroupOfWorkspace() {
    const RunState& rs = runState();
    return PagodaGroupOf(
        ReadPagodaPerson(rs.path(QStringLiteral("Working/Sotra%1.ini").arg(rs.currentTab))));
}

// --- Sums ------------------------------------------------------------------------------

FoodGroupBasis ReadFoodGroupBasis(const QString& iniPath) {
    FoodGroupBasis b;
    b.net = ReadWeightKind(iniPath) == s(u"净重");
    const QString unit = ReadWeightUnitName(iniPath);
    b.unitMissing = unit.isEmpty();
    const int f = WeightUnitFactor(unit);
    b.unitFactor = f > 0 ? f : 1;
    b.diners = IniFile(iniPath).readInteger(s(u"就餐人数"), QStringLiteral("Int"), 1);
    return b;
}

double EdibleFactorOfText(const QString& sbs) {
    bool ok = false;
    const double v = TextToFloat(sbs.trimmed(), &ok);
    return ok && std::isfinite(v) ? v / 100 : 1.0;
}

EdiblePartLookup WorkingFoodEdibleParts() {
    return [](const QString& name) -> std::optional<QString> {
        TDataModule1* dm = DataModule1();
        if (!dm || !dm->DBTable_SWCF.Active() || !LocateFood(name)) return std::nullopt;
        return dm->DBTable_SWCF.FieldByName(QStringLiteral("SBS")).asString();
    };
}

bool SumFoodGroupRows(DbTable& rows, const FoodGroupBasis& basis, const SoybeanFactors& soy,
                      const EdiblePartLookup& ediblePart, FoodGroupSums& sums) {
    if (!rows.Active()) return true;
    // Every row counts, whatever meal the grid shows; the grid gets its view back.
    const DbFilter filter = rows.filter();
    const int recNo = rows.RecNo();
    if (rows.Filtered()) rows.clearFilter();
    struct Restore {
        DbTable& t;
        const DbFilter& f;
        int recNo;
        ~Restore() {
            if (f.isEmpty()) return;
            try {
                t.setFilter(f);
                t.setRecNo(recNo);
            } catch (...) {
            }
        }
    } restore{rows, filter, recNo};

    const int amountField = rows.FieldByName(s(u"用量")).index();
    const int kindField = rows.FieldByName(s(u"类别")).index();
    const int nameField = rows.FieldByName(QStringLiteral("Name")).index();
    bool complete = true;
    const int n = rows.RecordCount();
    for (int r = 0; r < n; ++r) {
        const QVariant amount = rows.valueAt(r, amountField);
        const QString kind = rows.valueAt(r, kindField).toString();
        if (amount.isNull() || kind.isEmpty()) {
            complete = false;
            continue;
        }
        if (FoodGroupOfCategory(kind) < 0) continue;
        const QString name = rows.valueAt(r, nameField).toString();
        double e = 1;
        if (!basis.net && ediblePart) {
            if (const std::optional<QString> sbs = ediblePart(name)) e = EdibleFactorOfText(*sbs);
        }
        AddToFoodGroups(sums, kind, name, amount.toDouble() * e * basis.unitFactor, soy);
    }
    return complete;
}

void DivideByDiners(FoodGroupSums& sums, int diners) {
    if (diners <= 0) return;
    for (double& v : sums) v /= diners;
}

bool SumFoodGroups(FoodGroupSums& sums) {
    sums = FoodGroupSums{};
    TDataModule1* dm = DataModule1();
    if (!dm) return false;
    const FoodGroupBasis basis = ReadFoodGroupBasis(CurrentDayIniPath());
    if (basis.unitMissing)
        prompter().message(s(u"提示"), s(u"汇总计算出现异常\r原因：重量单位取值为空，请逐日检查计算设置。"),
                           MsgIcon::Information, MbOk, MbOk);
    const SoybeanFactors soy = SoybeanFactors::Load(dm->DBTable_XS);
    const bool ok = SumFoodGroupRows(dm->DBTable_CY0, basis, soy, WorkingFoodEdibleParts(), sums);
    DivideByDiners(sums, basis.diners);
    return ok;
}

// --- The page --------------------------------------------------------------------------

QString PagodaAmountText(double grams) {
    return grams > 0 ? FloatToText(RoundToDecimals(1, grams)) : QStringLiteral("0");
}

namespace {

// N of a label whose name part (before "\r") ends in "/N"; 1 otherwise.
int barDivisor(const QString& label) {
    static const QRegularExpression divisor(QStringLiteral("/(\\d+)$"));
    const QRegularExpressionMatch m = divisor.match(label.section(u'\r', 0, 0));
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    return n > 0 ? n : 1;
}

}  // namespace

double PagodaBarValue(const QString& label, double grams) {
    return RoundHalfEven(grams / barDivisor(label));
}

double PagodaAdviceBar(const QString& label) {
    // "(250-400克)", "(＜6克)", "(<2)", "(700-500毫升)", "(0)".
    static const QRegularExpression amount(
        QStringLiteral("\\([<＜]?(\\d+(?:\\.\\d+)?)(?:-(\\d+(?:\\.\\d+)?))?[^)\\d]*\\)$"));
    const QRegularExpressionMatch m = amount.match(label.section(u'\r', 1));
    if (!m.hasMatch()) return 0;
    const double low = TextToFloat(m.captured(1));
    const double grams = m.captured(2).isEmpty() ? low : (low + TextToFloat(m.captured(2))) / 2;
    return RoundToDecimals(0, grams / barDivisor(label));
}

namespace {

// Intake bar colours by kind of row.
constexpr unsigned kPlantColour = 65280;     // grains, vegetables, fruit
constexpr unsigned kMeatColour = 12615935;   // meat
constexpr unsigned kAnimalColour = 33023;    // fish, eggs, milk
constexpr unsigned kOtherColour = 15842439;  // soybeans, nuts, oils, salt

unsigned colourOfRow(int k) {
    if (k <= 3) return kPlantColour;
    if (k == 4) return kMeatColour;
    if (k <= 7) return kAnimalColour;
    return kOtherColour;
}

// One row of a group table: texts of the numbers page and the bar.
struct Row {
    int k;
    const char16_t* caption;
    const char16_t* advice;
    const char16_t* label;  // nullptr: no bar
};

// Which amount a row shows.
enum Amount { G, V, F, M, A, E, K, SN, O, L, MA, S, N };

double amountOf(Amount a, const FoodGroupSums& g) {
    switch (a) {
        case G: return g[kGrains];
        case V: return g[kVegetables];
        case F: return g[kFruit];
        case M: return g[kMeat];
        case A: return g[kFish];
        case E: return g[kEggs];
        case K: return g[kMilk];
        case SN: return g[kSoybeans] + g[kNuts];
        case O: return g[kOils];
        case L: return g[kSalt];
        case MA: return g[kMeat] + g[kFish];
        case S: return g[kSoybeans];
        case N: return g[kNuts];
    }
    return 0;
}

const QList<Row>& adultRows() {
    static const QList<Row> rows{
        {1, u"谷薯类", u"250-400", u"谷薯类/3\r(250-400克)"},
        {2, u"蔬菜类", u"300-500", u"蔬菜类/3\r(300-500克)"},
        {3, u"水果类", u"200-350", u"水果类/2\r(200-350克)"},
        {4, u"畜禽肉", u"40-75", u"畜禽肉类\r(40-75克)"},
        {5, u"水产类", u"40-75", u"水产类\r(40-75克)"},
        {6, u"蛋类", u"40-50", u"蛋类\r(40-50克)"},
        {7, u"奶及奶制品", u"300", u"奶及奶制品/2\r(300克)"},
        {8, u"大豆及坚果", u"25-35", u"大豆及坚果\r(25-35克)"},
        {9, u"油", u"25-30", u"油\r(25-30克)"},
        {10, u"盐", u"<6", u"盐类\r(＜6克)"},
    };
    return rows;
}

const QList<Row>& infantRows(int group) {
    static const QList<Row> one{
        {1, u"谷类", u"20-75", u"谷薯类\r(20-75克)"},
        {2, u"蔬菜类", u"25-100", u"蔬菜类\r(25-100克)"},
        {3, u"水果类", u"25-100", u"水果类\r(25-100克)"},
        {4, u"肉禽鱼", u"25-75", u"肉禽鱼\r(25-75克)"},
        {5, u"-", u"-", nullptr},
        {6, u"鸡蛋", u"15-50", u"鸡蛋\r(15-50克)"},
        {7, u"母乳", u"700-500", u"母乳/4\r(700-500毫升)"},
        {8, u"-", u"-", nullptr},
        {9, u"油", u"0-10", u"油\r(0-10克)"},
        {10, u"盐", u"0", u"盐\r(0)"},
    };
    static const QList<Row> two{
        {1, u"谷类", u"50-100", u"谷类\r(50-100克)"},
        {2, u"蔬菜类", u"50-150", u"蔬菜类\r(50-150克)"},
        {3, u"水果类", u"50-150", u"水果类\r(50-150克)"},
        {4, u"肉禽鱼", u"50-75", u"肉禽鱼\r(50-75克)"},
        {5, u"-", u"-", nullptr},
        {6, u"鸡蛋", u"25-50", u"鸡蛋\r(25-50克)"},
        {7, u"母乳", u"400-600", u"母乳/3\r(400-600克)"},
        {8, u"-", u"-", nullptr},
        {9, u"油", u"5-15", u"油\r(5-15克)"},
        {10, u"盐", u"0-1.5", u"盐\r(0-1.5)"},
    };
    return group == 1 ? one : two;
}

const QList<Row>& childRows(int group) {
    static const QList<Row> three{
        {1, u"谷薯类", u"75-125", u"谷类薯类\r(75-125克)"},
        {2, u"蔬菜类", u"100-200", u"蔬菜类\r(100-200克)"},
        {3, u"水果类", u"100-200", u"水果类\r(100-200克)"},
        {4, u"肉禽鱼", u"50-75", u"肉禽鱼类\r(50-75克)"},
        {5, u"-", u"-", nullptr},
        {6, u"鸡蛋", u"50", u"蛋类\r(50克)"},
        {7, u"奶类", u"350-500", u"奶类/3\r(350-500克)"},
        {8, u"大豆", u"5-15", u"大豆类\r(5-15克)"},
        {9, u"油", u"10-20", u"油脂类\r(10-20克)"},
        {10, u"盐", u"<2", u"盐类\r(<2)"},
    };
    static const QList<Row> four{
        {1, u"谷薯类", u"100-150", u"谷类薯类\r(100-150克)"},
        {2, u"蔬菜类", u"150-300", u"蔬菜类\r(150-300克)"},
        {3, u"水果类", u"150-250", u"水果类\r(150-250克)"},
        {4, u"肉禽鱼", u"50-75", u"肉禽鱼类\r(50-75克)"},
        {5, u"-", u"-", nullptr},
        {6, u"鸡蛋", u"50", u"蛋类\r(50克)"},
        {7, u"奶类", u"350-500", u"奶类/3\r(350-500克)"},
        {8, u"大豆（坚果适量）", u"10-20", u"大豆类\r(10-20克)"},
        {9, u"油", u"20-25", u"油脂类\r(20-25克)"},
        {10, u"盐", u"<3", u"盐类\r(<3)"},
    };
    return group == 3 ? three : four;
}

// Groups 10..13: row 8 has two bars (soybeans, then nuts), given apart.
struct MotherTable {
    QList<Row> rows;
    const char16_t* soyLabel;
};

const MotherTable& motherRows(int group) {
    static const MotherTable lactating{{
                                           {1, u"谷薯和杂豆类", u"300-350", u"谷薯和杂豆类/3\r(300-350克)"},
                                           {2, u"蔬菜类", u"400-500", u"蔬菜类/3\r(400-500克)"},
                                           {3, u"水果类", u"200-400", u"水果类/3\r(200-400克)"},
                                           {4, u"瘦畜禽肉类", u"75-100", u"瘦畜禽肉类\r(75-100克)"},
                                           {5, u"鱼虾类", u"75-100", u"鱼虾类\r(75-100克)"},
                                           {6, u"蛋类", u"50", u"蛋类\r(50克)"},
                                           {7, u"奶类", u"300-500", u"奶类/3\r(300-500克)"},
                                           {8, u"大豆   坚果", u"25    10", nullptr},
                                           {9, u"油", u"25-30", u"油脂类\r(25-30克)"},
                                           {10, u"盐", u"<6", u"盐类\r(<6)"},
                                       },
                                       u"大豆\r(25克)"};
    static const MotherTable early{{
                                       {1, u"谷薯类", u"250-300", u"谷薯类/2\r(250-300克)"},
                                       {2, u"蔬菜类", u"300-500", u"蔬菜类/3\r(300-500克)"},
                                       {3, u"水果类", u"200-350", u"水果类/2\r(200-350克)"},
                                       {4, u"瘦畜禽肉", u"40-65", u"瘦畜禽肉\r(40-65克)"},
                                       {5, u"鱼虾类", u"40-65", u"鱼虾类\r(40-65克)"},
                                       {6, u"蛋类", u"50", u"蛋类\r(50克)"},
                                       {7, u"奶类", u"300", u"奶类/2\r(300克)"},
                                       {8, u"大豆   坚果", u"15    10", nullptr},
                                       {9, u"油", u"25-30", u"油脂类\r(25-30克)"},
                                       {10, u"盐", u"<6", u"盐类\r(<6)"},
                                   },
                                   u"大豆\r(15克)"};
    static const MotherTable middle{{
                                        {1, u"谷薯类", u"275-325", u"谷薯类/2\r(275-325克)"},
                                        {2, u"蔬菜类", u"300-500", u"蔬菜类/3\r(300-500克)"},
                                        {3, u"水果类", u"200-400", u"水果类/3\r(200-400克)"},
                                        {4, u"瘦禽畜肉", u"50-75", u"瘦禽畜肉\r(50-75克)"},
                                        {5, u"鱼虾类", u"50-75", u"鱼虾类\r(50-75克)"},
                                        {6, u"蛋类", u"50", u"蛋类\r(50克)"},
                                        {7, u"奶类", u"300-500", u"奶类/3\r(300-500克)"},
                                        {8, u"大豆   坚果", u"20    10", nullptr},
                                        {9, u"油", u"25-30", u"油脂类\r(25-30克)"},
                                        {10, u"盐", u"<6", u"盐类\r(<6)"},
                                    },
                                    u"大豆\r(20克)"};
    static const MotherTable late{{
                                      {1, u"谷薯类", u"300-350", u"谷薯类/3\r(300-350克)"},
                                      {2, u"蔬菜类", u"300-500", u"蔬菜类/3\r(300-500克)"},
                                      {3, u"水果类", u"200-400", u"水果类/3\r(200-400克)"},
                                      {4, u"瘦禽畜肉", u"75-100", u"瘦禽畜肉\r(75-100克)"},
                                      {5, u"鱼虾类", u"75-100", u"鱼虾类\r(75-100克)"},
                                      {6, u"蛋类", u"50", u"蛋类\r(50克)"},
                                      {7, u"奶类", u"300-500", u"奶类/3\r(300-500克)"},
                                      {8, u"大豆   坚果", u"20    10", nullptr},
                                      {9, u"油", u"25-30", u"油脂类\r(25-30克)"},
                                      {10, u"盐", u"<6", u"盐类\r(<6)"},
                                  },
                                  u"大豆\r(20克)"};
    switch (group) {
        case 10: return lactating;
        case 11: return early;
        case 12: return middle;
        default: return late;
    }
}

// The amount each row shows by default (1 G … 10 L).
constexpr std::array<Amount, kPagodaRows> kDefaultAmounts{G, V, F, M, A, E, K, SN, O, L};

void addBar(PagodaPage& page, int k, const QString& label, double grams) {
    page.bars.append({label, PagodaBarValue(label, grams), ColorFromBgr(colourOfRow(k)), PagodaAdviceBar(label)});
}

}  // namespace

PagodaPage ComputePagodaPage(int group, const FoodGroupSums& sums) {
    PagodaPage page;
    page.group = group;
    std::array<double, kPagodaRows> amount{};
    for (int i = 0; i < kPagodaRows; ++i) amount[size_t(i)] = amountOf(kDefaultAmounts[size_t(i)], sums);

    auto fill = [&](const QList<Row>& rows, const std::function<void(const Row&)>& special) {
        for (const Row& r : rows) {
            const size_t i = size_t(r.k - 1);
            page.caption[i] = s(r.caption);
            page.advice[i] = s(r.advice);
            page.intake[i] = PagodaAmountText(amount[i]);
            special(r);
            if (r.label) addBar(page, r.k, s(r.label), amount[i]);
        }
    };

    switch (group) {
        case 1:
        case 2:
            amount[3] = amountOf(MA, sums);
            fill(infantRows(group), [&](const Row& r) {
                if (r.k == 5 || r.k == 8) page.intake[size_t(r.k - 1)] = QStringLiteral("-");
            });
            break;
        case 3:
        case 4:
            amount[3] = amountOf(MA, sums);
            amount[7] = amountOf(S, sums);
            fill(childRows(group), [&](const Row& r) {
                if (r.k == 5) page.intake[size_t(r.k - 1)] = QStringLiteral("-");
            });
            break;
        case 10:
        case 11:
        case 12:
        case 13: {
            const MotherTable& t = motherRows(group);
            fill(t.rows, [&](const Row& r) {
                if (r.k != 8) return;
                const double soy = amountOf(S, sums), nuts = amountOf(N, sums);
                page.intake[7] = PagodaAmountText(soy) + QStringLiteral("    ") + PagodaAmountText(nuts);
                addBar(page, 8, s(t.soyLabel), soy);
                addBar(page, 8, s(u"坚果\r(10克)"), nuts);
            });
            break;
        }
        default:
            page.group = 0;
            fill(adultRows(), [](const Row&) {});
            break;
    }
    return page;
}
