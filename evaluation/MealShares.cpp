/*
 * Computes result page 2 (each meal's energy and its share) and page 3 (the energy shares of
 * protein, fat and carbohydrate), and lays out their panels. ComputeWorkspaceMealShares gathers
 * the input from a refresh pass's sums, the shown day's dish table and the person's reference
 * energy. It then hands the input to ComputeMealShares, which is pure. The outcome field tells the
 * window whether to show the pages or one of the warnings below. The geometry helpers turn a
 * row-height set and panel widths into pixel positions.
 */
#include "evaluation/MealShares.h"

#include <QFileInfo>
#include <QVariant>
#include <algorithm>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "evaluation/DayReference.h"
#include "evaluation/IntakeVsReference.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"

namespace {

const QString kPercent = QStringLiteral(" ％");
const QString kAllDayTotal = QStringLiteral("全日总能量：");

// Columns of the page in WorkspaceSums order (早 午 晚 早加 午加 晚加).
constexpr int kColumnSum[kMealColumns] = {0, 3, 1, 4, 2, 5};

QString whole(double x) {
    return QString::number(RoundHalfEvenInt(x));
}

// The number a page-0 or reference text holds; nullopt for an empty or
// non-numeric text (the dash, a marker's text).
std::optional<double> numberIn(const QString& text) {
    bool ok = false;
    const double v = TextToFloat(text.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return v;
}

}  // namespace

QString EnergyUnitWord(const QString& unit) {
    if (unit.compare(QLatin1String("kJ"), Qt::CaseInsensitive) == 0) return QStringLiteral("千焦");
    if (unit.compare(QLatin1String("Mj"), Qt::CaseInsensitive) == 0) return QStringLiteral("兆焦");
    return QStringLiteral("千卡");
}

double EnergyInKcal(double total, const QString& unit) {
    // For example, 8368 kJ gives 2000 kcal and 8.368 Mj gives 2000 kcal. Any other unit name,
    // including an empty one, is taken as kcal already.
    if (unit.compare(QLatin1String("kJ"), Qt::CaseInsensitive) == 0) return total / 4.184;
    if (unit.compare(QLatin1String("Mj"), Qt::CaseInsensitive) == 0) return total * 1000 / 4.184;
    return total;
}

int MacroEnergyShare(double grams, double perGram, double kcal) {
    if (kcal <= 0) return 0;
    // For example, 75 g protein at 4 kcal/g in 2000 kcal gives 15. Shares below half a percent
    // show as 0.
    const double s = grams * perGram / kcal * 100;
    if (s < 0.5) return 0;
    return int(RoundToDecimals(0, s));
}

MealSharesPages ComputeMealShares(const MealSharesInput& in) {
    MealSharesPages p;
    p.energyWord = EnergyUnitWord(in.unit);
    const auto& e = in.mealEnergy;
    // Only the three main meals are checked. A day with snacks alone counts as having no main
    // meals.
    if (e[0] <= 0 && e[1] <= 0 && e[2] <= 0) {
        p.outcome = MealSharesOutcome::NoMainMeals;
        return p;
    }
    // Days below 1 are taken as 1, so the division below never divides by 0 or by a negative
    // count.
    const int days = std::max(1, in.days);
    double sum = 0;
    for (double m : e) sum += m;
    const QString u = in.unit;
    // Shown rounded (Mj to two decimals, else whole); every share is taken
    // against the day's energy itself.
    const double exact = sum / days;
    p.total = RoundEnergyOfUnit(exact, u);
    // The negated test also sends a NaN total to NoTotal.
    if (!(p.total > 0)) {
        p.outcome = MealSharesOutcome::NoTotal;
        return p;
    }
    const auto energyText = [&u](double v) { return FloatToText(RoundEnergyOfUnit(v, u)); };
    const QString totalText = energyText(exact) + u'(' + u + u')';

    // Page 2: against the day's total when every main meal is there, else
    // against the person's reference energy.
    std::optional<double> base;
    if (in.allMain) {
        p.totalCaption = in.summary ? QStringLiteral("平均每日能量：") : kAllDayTotal;
        p.totalValue = totalText;
        base = exact;
    } else {
        p.totalCaption = QStringLiteral("全日参考能量：");
        p.totalValue = in.referenceEnergy + u'(' + u + u')';
        // A reference of "－" or 0 gives no share; the cell then says so.
        if (const auto r = numberIn(in.referenceEnergy); r && *r > 0) base = *r;
    }
    // The left position of the total's value depends on which caption is shown.
    p.totalValueLeft = p.totalCaption == kAllDayTotal ? 101 : 109;
    for (int c = 0; c < kMealColumns; ++c) {
        const double meal = e[size_t(kColumnSum[c])];
        // A meal with no positive energy leaves its value and share cells as they were.
        if (!(meal > 0)) continue;
        const double d = meal / days;
        p.value[size_t(c)] = energyText(d) + QStringLiteral(" (") + u + u')';
        // For example, 600 a day against a base of 2000 gives "30 ％". Without a base the cell
        // shows kNoShareValue.
        p.share[size_t(c)] = base ? whole(d / *base * 100) + kPercent : kNoShareValue;
    }

    // Page 3.
    p.totalCaption3 = kAllDayTotal;
    p.totalValue3 = totalText;
    // Without a unit the energy cannot be turned into kcal. Page 3 then stops after its total and
    // the window shows the unit warning.
    if (u.isEmpty()) {
        p.unitMissing = true;
        return p;
    }
    const double kcal = EnergyInKcal(exact, u);
    auto share = [kcal](const QString& grams, double perGram) {
        const auto g = numberIn(grams);
        return g ? MacroEnergyShare(*g, perGram, kcal) : 0;
    };
    // A gram text that holds no number, such as the dash, gives a share of 0.
    const int P = share(in.protein, 4), F = share(in.fat, 9), C = share(in.carbohydrate, 4);
    p.proteinGrams = in.protein + QStringLiteral(" g");
    p.proteinShare = QString::number(P) + kPercent;
    p.fatGrams = in.fat + QStringLiteral(" g");
    p.fatShare = QString::number(F) + kPercent;
    p.carbohydrateGrams = in.carbohydrate + QStringLiteral(" g");
    const int R = 100 - (P + F);
    // For example, P 15 and F 30 leave R 55. A computed C of 58 exceeds that, so 55 is shown and
    // the remainder is flagged; a C of 50 would be shown as 50.
    if (R >= C) {
        p.carbohydrateShare = QString::number(std::max(0, C)) + kPercent;
    } else {
        // The remainder comes closer to the energy the foods really give;
        // protein and fat above 100 % leave nothing, never a negative share.
        p.carbohydrateShare = QString::number(std::max(0, R)) + kPercent;
        p.carbohydrateRemainder = true;
    }
    return p;
}

QString ReferenceEnergyText(const QString& dayEnergyUnit) {
    TDataModule1* dm = DataModule1();
    const bool personFile = QFileInfo::exists(programConfig().path(QStringLiteral("SdbFile/RyRNI.dat")));
    // Without the data module or the person file there is no reference energy to compare against.
    if (!dm || !personFile) return kNoShareValue;
    const ReferenceSet ref = ReadDayReferenceSet(dm->DBTable_Ry, programConfig().labelMode(), dayEnergyUnit);
    // Index 1 is nutrient 2, the energy, already in the day's unit and as page 0 would show it.
    return ComputeIntakeVsReference(true, ref, nullptr).reference[1].value_or(kNoShareValue);
}

MealSharesPages ComputeWorkspaceMealShares(const IntakeResults& r) {
    TDataModule1* dm = DataModule1();
    MealSharesInput in;
    in.mealEnergy = r.sums.mealEnergy;
    in.days = r.days;
    in.unit = r.energyUnit;
    in.summary = shownDay().onSummary();
    // The summary view's meals are in MCY7, a single day's in MCY0. Page 2 needs the reference
    // energy only when a main meal is missing.
    in.allMain = dm && HasAllMainMeals(in.summary ? dm->DBTable_MCY7 : dm->DBTable_MCY0, &dm->DBISAMSession1);
    if (!in.allMain) in.referenceEnergy = ReferenceEnergyText(r.energyUnit);
    // The day's intakes as page 0 shows them for 全日: the energy is the
    // day's whatever meal the grids show, so the grams must be too.
    in.protein = IntakeCellText(3, r.sums.dayTotals[2]);
    in.fat = IntakeCellText(4, r.sums.dayTotals[3]);
    in.carbohydrate = IntakeCellText(5, r.sums.dayTotals[4]);
    return ComputeMealShares(in);
}

bool HasAllMainMeals(DbTable& dishes, DbSession* session) {
    if (!dishes.Active()) return false;
    QVariantList meals;
    // A filtered grid would hide meals of the day, so all rows are read through a separate table.
    if (dishes.Filtered()) {
        // A second component on the file reads every row and leaves the
        // grid's filter, row and state alone.
        DbTable all(nullptr, session);
        all.setFolder(dishes.folder());
        all.setTableName(dishes.tableName());
        all.Open();
        meals = all.columnValues(Field::Meal);
    } else {
        meals = dishes.columnValues(Field::Meal);
    }
    bool found[3] = {};
    for (const QVariant& v : meals) {
        const int i = SumMealIndex(v.toString());
        // Only meal indexes 0 to 2, the main meals, count. All three must appear at least once.
        if (i >= 0 && i < 3) found[i] = true;
    }
    return found[0] && found[1] && found[2];
}

std::array<QString, 3> MealTargetCaptions(const QString& iniPath) {
    const IniFile ini(iniPath);
    const QString section = QStringLiteral("三餐能量比");
    const std::pair<const char*, const char*> keys[] = {
        {"EditBF", "25～30"}, {"EditLC", "40"}, {"EditSP", "30～35"}};
    std::array<QString, 3> out;
    for (size_t i = 0; i < 3; ++i) {
        const QString v =
            ini.readString(section, QString::fromLatin1(keys[i].first), QString::fromUtf8(keys[i].second));
        // Only the text before the first space is kept. The default "25～30" becomes "25～30 ％".
        out[i] = v.section(u' ', 0, 0) + kPercent;
    }
    return out;
}

QString NoMainMealsWarning() {
    // Lines are broken with a carriage return.
    return QStringLiteral("食物数据有异常（数值为零或食物未按早、午、晚三餐录入），") + u'\r' +
           QStringLiteral("不能显示三餐能量比和营养素供能比。");
}

QString EnergyUnitMissingWarning() {
    return QStringLiteral("“能量单位”没能正确读出！") + u'\r' + u'\r' +
           QStringLiteral(" 请重新进行计算设置再试一次。");
}

QString CarbohydrateNote() {
    return QStringLiteral("此部分采用如下计算方法：") + u'\r' + u'\r' +
           QStringLiteral("碳水化合物占能比=100%-(蛋白质%+脂肪%)") + u'\r' +
           QStringLiteral("此方法比采用“碳水化合物总量×4÷全日总能量”") + u'\r' +
           QStringLiteral("计算更接近于理论值。");
}

QString CarbohydrateHint() {
    return QStringLiteral("碳水化合物占能比=100%-(蛋白质%+脂肪%)");
}

// --- Geometry ----------------------------------------------------------------------

SharePageRows MealEnergyPageRows(bool expanded) {
    return expanded ? SharePageRows{72, 41, 11} : SharePageRows{68, 29, 10};
}

SharePageRows MacroSharePageRows(bool expanded) {
    return expanded ? SharePageRows{61, 41, 11} : SharePageRows{57, 29, 10};
}

int MealEnergyRowTop(const SharePageRows& rows, int r) {
    // Neighbouring rows overlap by one pixel. With the expanded set, row 1 is at 72 and row 2 at
    // 112.
    return rows.firstTop + (r - 1) * (rows.rowHeight - 1);
}

int MealTitleTop(const SharePageRows& rows) {
    return rows.firstTop - 35;
}

int MealTitleHeight(const SharePageRows& rows) {
    return rows.firstTop - 32;
}

int MacroShareRowTop(const SharePageRows& rows, int r) {
    // Rows 3 and beyond sit 40 pixels below row 2. With the narrow set: 57, 85, 125.
    if (r <= 1) return rows.firstTop;
    const int second = rows.firstTop + rows.rowHeight - 1;
    return r == 2 ? second : second + 40;
}

int MacroTitleHeight(const SharePageRows& rows) {
    return rows.firstTop - 20;
}

std::array<MealGroupPlaces, 3> MealGroupPlacesOf(const MealEnergyPageLayout& layout) {
    std::array<MealGroupPlaces, 3> g{};
    int used = 0;
    for (int w : layout.panelWidth) used += w;
    // The three panels spread evenly over Panel8.
    const int gap = std::max(0, (layout.panel8Width - used) / 4);
    int left = gap;
    for (size_t i = 0; i < 3; ++i) {
        MealGroupPlaces& p = g[i];
        p.panelLeft = left;
        p.panelWidth = layout.panelWidth[i];
        left += p.panelWidth + gap;
        p.titleLeft = 4;
        // With any snack shown the main meals narrow to make room (the Part's
        // widths); without, they fill their panel.
        p.titleWidth = layout.narrowPanels ? 236 : 250;
        p.captionWidth = layout.narrowPanels ? 116 : 125;
        p.valueWidth = layout.narrowPanels ? 121 : 126;
        // The value is right-aligned within the title's width, for example 4 + 250 − 126 = 128.
        p.valueLeft = p.titleLeft + p.titleWidth - p.valueWidth;
        // The snack group starts 6 pixels to the right of the main meal's title.
        p.snackTitleLeft = p.titleLeft + p.titleWidth + 6;
        p.snackTitleWidth = 214;
        p.snackCaptionWidth = 105;
        p.snackValueWidth = 110;
        p.snackValueLeft = p.snackTitleLeft + p.snackTitleWidth - p.snackValueWidth;
    }
    return g;
}
