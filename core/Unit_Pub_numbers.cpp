#include "core/Unit_Pub_numbers.h"

#include <QByteArray>
#include <charconv>
#include <cmath>

namespace {

// The nearest double to a plain decimal text ("1.25e-3"), as QLocale::c()
// reads it, at a fraction of its cost: the result pages round some forty
// values per refresh.
double readC(const QString& text) {
    const QByteArray latin = text.toLatin1();
    double value = 0;
    const auto [end, error] = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    return error == std::errc() && end == latin.constData() + latin.size() ? value : 0;
}

}  // namespace

double RoundToDecimals(int n, double x) {
    if (!std::isfinite(x) || x == 0) return x == 0 ? 0.0 : x;
    if (n < 0) n = 0;
    const bool negative = x < 0;
    const DecimalDigits d = DecimalDigits15(std::fabs(x));
    // Digit i carries the place 10^(exp - i); the digits kept are those with
    // place >= 10^-n, the next one decides.
    const int keep = d.exp + n + 1;
    double result;
    if (keep >= d.digits.size()) {
        result = readC(d.digits.left(1) + u'.' + d.digits.mid(1) + u'e' + QString::number(d.exp));
    } else if (keep < 0) {
        result = 0;
    } else {
        QString kept = d.digits.left(keep);
        if (d.digits.at(keep) >= u'5') {
            // Add one at the last kept place, carrying to the left.
            qsizetype i = kept.size() - 1;
            for (; i >= 0; --i) {
                if (kept[i] == u'9') {
                    kept[i] = u'0';
                } else {
                    kept[i] = QChar(kept[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0) kept.prepend(u'1');
        }
        if (kept.isEmpty()) kept = QStringLiteral("0");
        result = readC(kept + u'e' + QString::number(-n));
    }
    if (result == 0) return 0.0;
    return negative ? -result : result;
}

double RoundHalfEven(double x) {
    if (!std::isfinite(x)) return x;
    const double f = std::floor(x);
    const double rest = x - f;  // exact
    double r;
    if (rest > 0.5)
        r = f + 1;
    else if (rest < 0.5)
        r = f;
    else
        r = std::fmod(f, 2.0) == 0 ? f : f + 1;
    return r + 0.0;  // no negative zero
}

qint64 RoundHalfEvenInt(double x) {
    return static_cast<qint64>(RoundHalfEven(x));
}

double TextToFloat(const QString& text, bool* ok) {
    bool good = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &good);
    if (ok) *ok = good;
    return good ? v : 0.0;
}

const NutrientMarkerInfo kNutrientMarkers[kNutrientMarkerCount] = {
    {1E-10, "1E-10", "Tr"},  {2E-10, "2E-10", "..."}, {3E-10, "3E-10", "\u2014"},
    {4E-10, "4E-10", "(0)"}, {5E-10, "5E-10", "()"},  {6E-10, "6E-10", "un"},
};

int NutrientMarkerIndex(double v) {
    // Cheap range test first; the text decides.
    if (!(v > 0.5E-10 && v < 6.5E-10)) return 0;
    const QString t = FloatToText(v);
    for (int i = 0; i < kNutrientMarkerCount; ++i)
        if (t == QLatin1String(kNutrientMarkers[i].text)) return i + 1;
    return 0;
}

bool IsNutrientMarker(double v) {
    return NutrientMarkerIndex(v) != 0;
}

QString MarkerText(double v) {
    const int i = NutrientMarkerIndex(v);
    return i ? QString::fromUtf8(kNutrientMarkers[i - 1].shown) : QString();
}

QString NutrientValueText(double v) {
    const int i = NutrientMarkerIndex(v);
    return i ? QString::fromUtf8(kNutrientMarkers[i - 1].shown) : FloatToText(v);
}

double NutrientValueOrZero(double v) {
    return v < kNutrientZeroBelow || std::isnan(v) ? 0.0 : v;
}

int WeightUnitFactor(const QString& name) {
    if (name == u"g") return 1;
    if (name == u"kg") return 1000;
    if (name == QString::fromUtf8("两")) return 50;
    if (name == QString::fromUtf8("斤")) return 500;
    return 0;
}

double ConvertWeightAmount(double amount, int fromFactor, int toFactor) {
    if (fromFactor <= 0 || toFactor <= 0 || fromFactor == toFactor) return amount;
    // The text form drops the last binary digits: 0.274 斤 back in g is 137, not 137.00000000000003.
    return TextToFloat(FloatToText(amount * fromFactor / toFactor));
}

double EnergyUnitFactor(const QString& name) {
    if (name == u"kJ") return 4.184;
    if (name == u"Mj") return 4.184 / 1000;
    return 1.0;
}

int RoundingTable::decimalsOf(int column) const {
    for (const auto& [c, n] : columns)
        if (c == column) return n;
    return otherColumns;
}

double RoundByTable(const RoundingTable& table, int column, double x) {
    const int n = table.decimalsOf(column);
    if (table.halves == HalfRule::AwayOnDecimalText) return RoundToDecimals(n, x);
    if (table.halves == HalfRule::EvenWholeAwayDecimals) return n > 0 ? RoundToDecimals(n, x) : RoundHalfEven(x) + 0.0;
    if (!std::isfinite(x)) return x;
    const double scale = std::pow(10.0, n);
    // The product as the machine gives it, halves to even (12.95 x 10 is 129.5 -> 13.0).
    const double r = RoundHalfEven(x * scale);
    return r / scale + 0.0;
}

QString RoundedTextByTable(const RoundingTable& table, int column, double x) {
    return FloatToText(RoundByTable(table, column, x));
}

const RoundingTable& DishExcelPer100gRounding() {
    static const RoundingTable t = [] {
        RoundingTable r;
        r.halves = HalfRule::AwayOnDecimalText;
        r.otherColumns = 2;
        for (int n : {2, 7, 8, 20, 21, 22, 24}) r.columns.push_back({n, 0});
        for (int n : {3, 4, 5, 6, 18, 19, 23, 26, 27}) r.columns.push_back({n, 1});
        return r;
    }();
    return t;
}

const RoundingTable& DishPerStandardWeightRounding() {
    static const RoundingTable t = [] {
        RoundingTable r;
        r.halves = HalfRule::EvenWholeAwayDecimals;
        r.otherColumns = 2;
        for (int n : {2, 7, 8, 20, 21, 22, 24}) r.columns.push_back({n, 0});
        for (int n : {1, 3, 4, 5, 6, 9, 18, 19, 23, 26, 27}) r.columns.push_back({n, 1});
        return r;
    }();
    return t;
}

const RoundingTable& DayExcelTotalRounding() {
    static const RoundingTable t{HalfRule::EvenWholeAwayDecimals, 1,
                                 {{2, 0}, {7, 0}, {8, 0}, {20, 0}, {24, 0}, {10, 2}, {11, 2}, {12, 2}, {13, 2},
                                  {14, 2}, {15, 2}, {19, 2}, {28, 2}, {29, 2}, {30, 2}, {33, 2}}};
    return t;
}

namespace {

// A library dish's nutrients not at one decimal, for its totals and for its
// rows entered into a day (the two differ in how a whole half goes).
const std::vector<std::pair<int, int>> kDishPlaces{{2, 0},  {7, 0},  {8, 0},  {20, 0}, {21, 0}, {22, 0},
                                                   {24, 0}, {10, 2}, {11, 2}, {12, 2}, {13, 2}, {14, 2},
                                                   {15, 2}, {28, 2}, {29, 2}, {30, 2}, {33, 2}};

}  // namespace

const RoundingTable& DishTotalRounding() {
    static const RoundingTable t{HalfRule::EvenWholeAwayDecimals, 1, kDishPlaces};
    return t;
}

const RoundingTable& DishIntoDayRounding() {
    static const RoundingTable t{HalfRule::AwayOnDecimalText, 1, kDishPlaces};
    return t;
}

const RoundingTable& FoodRowRounding() {
    static const RoundingTable t{HalfRule::AwayOnDecimalText, 1,
                                 {{2, 0}, {7, 0}, {8, 0}, {20, 0}, {24, 0}, {10, 2}, {11, 2}, {12, 2}, {13, 2},
                                  {14, 2}, {15, 2}, {19, 2}, {28, 2}, {29, 2}, {30, 2}, {33, 2}}};
    return t;
}

double RoundByRule(const RoundingRule& rule, double x) {
    if (rule.decimals < 0) return x;
    return RoundByTable(RoundingTable{rule.half, rule.decimals, {}}, 0, x);
}
