/*
 * Builds the data of the dietary pagoda result page: a population group from a workspace's age,
 * pregnancy and lactation settings, per-person food-group grams for the shown day, and the
 * captions, intake texts, advice texts and bar pairs for a group. SumFoodGroups reads the day's
 * basis (net or gross weight, unit factor, diners), sums every food row through SumFoodGroupRows,
 * then divides by the diners. ComputePagodaPage takes those sums and a group and fills the page
 * from the compiled advice table. That table is parsed once into a static map on first use and
 * shared by every later call. Bar values are derived from the bar labels themselves.
 */
#include "evaluation/Pagoda.h"

#include <QRegularExpression>
#include <cmath>
#include <map>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "evaluation/IntakePages.h"
#include "evaluation/PagodaAdviceTsv.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "plan/FoodNutrients.h"

namespace {

QString s(const char16_t* t) {
    return QString::fromUtf16(t);
}

// The exact text a ticked box is stored as, so any other spelling, such as "true", reads as
// unticked.
const QString kTrue = QStringLiteral("True");

}  // namespace

// --- Population group ------------------------------------------------------------------

int PagodaGroupOf(const PagodaPerson& p) {
    bool ok = false;
    const double age = TextToFloat(p.age.trimmed(), &ok);
    // An age that does not parse, or is infinite or NaN, gives group 0, the adult's.
    if (!ok || !std::isfinite(age)) return 0;
    if (age >= 18) {
        // Lactation is tested before the stage, so "True", "早期", "True" gives 10, not 11.
        if (p.pregnantFlag != kTrue) return 0;
        if (p.lactating == kTrue) return 10;
        if (p.pregnancyStage == s(u"早期")) return 11;
        if (p.pregnancyStage == s(u"中期")) return 12;
        if (p.pregnancyStage == s(u"晚期")) return 13;
        return 0;
    }
    // Ages between 3 and 4 (such as 3.5), negative ages, and ages from just above 5 to below 18
    // fall through to 0.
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
        ReadPagodaPerson(rs.config.path(QStringLiteral("Working/Sotra%1.ini").arg(rs.shown.currentTab))));
}

// --- Sums ------------------------------------------------------------------------------

FoodGroupBasis ReadFoodGroupBasis(const QString& iniPath) {
    FoodGroupBasis b;
    // Anything but exactly "净重", including an empty value, counts as gross, so the edible factor
    // applies.
    b.net = ReadWeightKind(iniPath) == s(u"净重");
    const QString unit = ReadWeightUnitName(iniPath);
    b.unitMissing = unit.isEmpty();
    const int f = WeightUnitFactor(unit);
    // A factor not above 0 falls back to 1, so the amounts stay as entered.
    b.unitFactor = f > 0 ? f : 1;
    b.diners = IniFile(iniPath).readInteger(s(u"就餐人数"), QStringLiteral("Int"), 1);
    return b;
}

bool SumFoodGroupRows(DbTable& rows, const FoodGroupBasis& basis, const SoybeanFactors& soy,
                      const EdiblePartLookup& ediblePart, FoodGroupSums& sums) {
    // An inactive table adds nothing and still counts as complete.
    if (!rows.Active()) return true;
    // Every row counts, whatever meal the grid shows; the grid gets its view back.
    const DbFilter filter = rows.filter();
    const int recNo = rows.RecNo();
    // The filter is cleared so that RecordCount and valueAt cover all rows, not just the meal the
    // grid shows.
    if (rows.Filtered()) rows.clearFilter();
    // The destructor puts the filter and record back on every exit, including a throw; errors are
    // swallowed because a destructor must not throw. It holds `filter` by reference, which is safe
    // because `filter` is declared earlier and so outlives `restore`. Nothing is restored when no
    // filter was set.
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

    const int amountField = rows.FieldByName(Field::Amount).index();
    const int kindField = rows.FieldByName(Field::Category).index();
    const int nameField = rows.FieldByName(Field::Name).index();
    bool complete = true;
    const int n = rows.RecordCount();
    for (int r = 0; r < n; ++r) {
        const QVariant amount = rows.valueAt(r, amountField);
        const QString kind = rows.valueAt(r, kindField).toString();
        // A row missing its amount or category makes the result false, but the remaining rows are
        // still summed.
        if (amount.isNull() || kind.isEmpty()) {
            complete = false;
            continue;
        }
        // Categories that map to no group are skipped without affecting completeness.
        if (FoodGroupOfCategory(kind) < 0) continue;
        const QString name = rows.valueAt(r, nameField).toString();
        double e = 1;
        // Worked example: 2 kg gross with an edible factor of 0.8 gives 2 × 0.8 × 1000 = 1600 g. A
        // name the lookup does not find keeps the factor at 1.
        if (!basis.net && ediblePart) {
            if (const std::optional<QString> sbs = ediblePart(name)) e = EdibleFactorOfText(*sbs);
        }
        AddToFoodGroups(sums, kind, name, amount.toDouble() * e * basis.unitFactor, soy);
    }
    return complete;
}

void DivideByDiners(FoodGroupSums& sums, int diners) {
    // With zero or negative diners, the sums stay as day totals.
    if (diners <= 0) return;
    for (double& v : sums) v /= diners;
}

bool SumFoodGroups(FoodGroupSums& sums) {
    // The sums are reset first, so a missing data module returns zeros.
    sums = FoodGroupSums{};
    TDataModule1* dm = DataModule1();
    if (!dm) return false;
    const FoodGroupBasis basis = ReadFoodGroupBasis(CurrentDayIniPath());
    // An empty unit is only reported; summing still goes on with factor 1.
    if (basis.unitMissing)
        prompter().message(s(u"提示"), s(u"汇总计算出现异常\r原因：重量单位取值为空，请逐日检查计算设置。"),
                           MsgIcon::Information, MbOk, MbOk);
    const SoybeanFactors soy = SoybeanFactors::Load(dm->DBTable_XS);
    const bool ok = SumFoodGroupRows(dm->DBTable_CY0, basis, soy, WorkingFoodEdibleParts(), sums);
    // The division happens even when some rows were incomplete.
    DivideByDiners(sums, basis.diners);
    return ok;
}

// --- The page --------------------------------------------------------------------------

QString PagodaAmountText(double grams) {
    // Zero and negative sums both show as "0".
    return grams > 0 ? FloatToText(RoundToDecimals(1, grams)) : QStringLiteral("0");
}

namespace {

// N of a label whose name part (before "\r") ends in "/N"; 1 otherwise.
int barDivisor(const QString& label) {
    // The pattern is anchored at the end of the name part. A missing match or "/0" gives 1, so
    // there is never a division by zero.
    static const QRegularExpression divisor(QStringLiteral("/(\\d+)$"));
    const QRegularExpressionMatch m = divisor.match(label.section(u'\r', 0, 0));
    const int n = m.hasMatch() ? m.captured(1).toInt() : 0;
    return n > 0 ? n : 1;
}

}  // namespace

double PagodaBarValue(const QString& label, double grams) {
    // Example: a "/2" label with 25 g gives 12.5, which rounds to 12.
    return RoundHalfEven(grams / barDivisor(label));
}

double PagodaAdviceBar(const QString& label) {
    // "(250-400克)", "(＜6克)", "(<2)", "(700-500毫升)", "(0)".
    static const QRegularExpression amount(
        QStringLiteral("\\([<＜]?(\\d+(?:\\.\\d+)?)(?:-(\\d+(?:\\.\\d+)?))?[^)\\d]*\\)$"));
    // Only the text after the first "\r" is searched. "(250-400克)" gives (250 + 400) / 2 = 325,
    // and under "/2" that is 162.5, which rounds up to 163. "(<2)" gives 2.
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
    // Rows 1–3, 4, 5–7 and 8–10 get the four colours. The values are BGR, as passed to
    // ColorFromBgr.
    if (k <= 3) return kPlantColour;
    if (k == 4) return kMeatColour;
    if (k <= 7) return kAnimalColour;
    return kOtherColour;
}

// One bar of a row: its label and which amount feeds it.
struct Bar {
    QString label;   // "\r" breaks the line
    QString amount;  // letters of the shipped table: "G", "S+N", …
};

// One row of a group table: texts of the numbers page and its bars.
struct Row {
    int k = 0;
    QString caption, advice;
    QString intake;  // "G", "M+A", "S    N" (two amounts side by side), "-" (none)
    QList<Bar> bars;
};

using GroupTable = std::array<Row, kPagodaRows>;

// The shipped advice table, compiled in (see CMakeLists.txt): one line per bar,
// a row without a bar has bar 0.
const std::map<int, GroupTable>& groupTables() {
    // C++ initialises this static local exactly once, even when calls race.
    static const std::map<int, GroupTable> tables = [] {
        std::map<int, GroupTable> t;
        const QStringList lines = QString::fromUtf8(kPagodaAdviceTsv).split(u'\n', Qt::SkipEmptyParts);
        const QStringList head = lines.value(0).split(u'\t');
        // A column missing from the header gives -1, and value(-1) then yields an empty string, so
        // that field reads empty or 0.
        const auto col = [&](const char* name) { return head.indexOf(QLatin1String(name)); };
        const int group = col("group"), row = col("row"), bar = col("bar"), caption = col("caption"),
                  advice = col("advice"), intake = col("intake"), label = col("bar_label"),
                  value = col("bar_value");
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList c = lines[i].split(u'\t');
            const int k = c.value(row).toInt();
            // Rows outside 1..kPagodaRows are ignored.
            if (k < 1 || k > kPagodaRows) continue;
            // t[...] creates a group's table on first use. Repeated lines for the same row
            // overwrite its texts and append bars, so bar order follows file order.
            Row& r = t[c.value(group).toInt()][size_t(k - 1)];
            r.k = k;
            r.caption = c.value(caption);
            r.advice = c.value(advice);
            r.intake = c.value(intake);
            if (c.value(bar).toInt() > 0)
                r.bars.append({c.value(label).replace(QLatin1String("\\r"), QLatin1String("\r")),
                               c.value(value).section(u'/', 0, 0)});
        }
        return t;
    }();
    return tables;
}

double groupAmount(QChar letter, const FoodGroupSums& g) {
    switch (letter.unicode()) {
        case 'G': return g[kGrains];
        case 'V': return g[kVegetables];
        case 'F': return g[kFruit];
        case 'M': return g[kMeat];
        case 'A': return g[kFish];
        case 'E': return g[kEggs];
        case 'K': return g[kMilk];
        case 'S': return g[kSoybeans];
        case 'N': return g[kNuts];
        case 'O': return g[kOils];
        case 'L': return g[kSalt];
        default: return 0;
    }
}

// The grams of "G", "S+N", "M+A": the named groups added left to right.
double amountOf(const QString& letters, const FoodGroupSums& g) {
    double sum = 0;
    // Unknown letters add 0.
    for (const QString& l : letters.split(u'+', Qt::SkipEmptyParts)) sum += groupAmount(l.trimmed().at(0), g);
    return sum;
}

// The numbers page's intake cell: each amount of the row as text, in its place.
QString intakeText(const QString& intake, const FoodGroupSums& g) {
    // "-" marks a row with no amount.
    if (intake.trimmed() == QLatin1String("-")) return QStringLiteral("-");
    static const QRegularExpression amount(QStringLiteral("[A-Z](?:\\+[A-Z])*"));
    QString text;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = amount.globalMatch(intake); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Each letter expression is replaced by its amount text, and the text between matches is
        // kept. For example, "S    N" with S = 12.34 gives "12.3" followed by the same spaces and
        // then N's text.
        text += intake.mid(at, m.capturedStart() - at) + PagodaAmountText(amountOf(m.captured(), g));
        at = m.capturedEnd();
    }
    return text + intake.mid(at);
}

}  // namespace

PagodaPage ComputePagodaPage(int group, const FoodGroupSums& sums) {
    const std::map<int, GroupTable>& tables = groupTables();
    auto t = tables.find(group);
    // An unknown group falls back to the adult table, and page.group then reports 0.
    if (t == tables.end()) {
        group = 0;
        t = tables.find(0);
    }
    PagodaPage page;
    page.group = group;
    // If even the adult table is absent, the page stays empty.
    if (t == tables.end()) return page;
    for (const Row& r : t->second) {
        // Slots the table never filled keep k 0 and leave their texts empty.
        if (r.k == 0) continue;
        const size_t i = size_t(r.k - 1);
        page.caption[i] = r.caption;
        page.advice[i] = r.advice;
        page.intake[i] = intakeText(r.intake, sums);
        for (const Bar& b : r.bars)
            page.bars.append({b.label, PagodaBarValue(b.label, amountOf(b.amount, sums)),
                              ColorFromBgr(colourOfRow(r.k)), PagodaAdviceBar(b.label)});
    }
    return page;
}
