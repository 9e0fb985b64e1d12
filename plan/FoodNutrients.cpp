#include "plan/FoodNutrients.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "plan/FoodRenames.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "platform/TextCodec.h"

namespace {

FoodNutrientsView* g_view = nullptr;

const QString kGross = QStringLiteral("毛重");

// Food fields Y29..Y66 and row fields Y01..Y38, k = 0..37.
const std::array<QString, kNutrientCount>& foodFieldNames() {
    static const std::array<QString, kNutrientCount> n = [] {
        std::array<QString, kNutrientCount> a;
        for (int k = 0; k < kNutrientCount; ++k) a[size_t(k)] = nutrientFieldName(k + 29);
        return a;
    }();
    return n;
}
const std::array<QString, kNutrientCount>& rowFieldNames() {
    static const std::array<QString, kNutrientCount> n = [] {
        std::array<QString, kNutrientCount> a;
        for (int k = 0; k < kNutrientCount; ++k) a[size_t(k)] = nutrientFieldName(k + 1);
        return a;
    }();
    return n;
}

// The nutrient columns follow the leading fields, so the position usually
// names the field; the name decides when a file is laid out otherwise.
DbField& fieldAt(DbTable& t, int pos, const QString& name) {
    if (pos < t.FieldCount()) {
        DbField& f = t.Fields(pos);
        if (f.name() == name || f.name().compare(name, Qt::CaseInsensitive) == 0) return f;
    }
    return t.FieldByName(name);
}

constexpr int kEnergy = 1, kProtein = 2, kFat = 3, kCarbohydrate = 4, kFibre = 5;

// Decimals of nutrient index k (0-based), by FoodRowRounding, looked up once.
const std::array<int, kNutrientCount>& rowDecimals() {
    static const std::array<int, kNutrientCount> d = [] {
        std::array<int, kNutrientCount> a{};
        for (int k = 0; k < kNutrientCount; ++k) a[size_t(k)] = FoodRowRounding().decimalsOf(k + 1);
        return a;
    }();
    return d;
}

// RoundToDecimals without its decimal text where the answer cannot depend on
// it: a value well away from a half at the kept place rounds the same on the
// binary value, and k / 10^n is the double the text "k e-n" reads as.
double roundTo(int n, double v) {
    static constexpr double kScale[] = {1, 10, 100};
    const double a = std::fabs(v);
    if (v == 0) return 0.0;
    if (n >= 0 && n <= 2 && a < 1e6) {
        const double s = a * kScale[n];
        const double whole = std::floor(s);
        const double frac = s - whole;
        if (std::fabs(frac - 0.5) > 1e-5) {
            const double r = (frac > 0.5 ? whole + 1 : whole) / kScale[n];
            if (r == 0) return 0.0;
            return v < 0 ? -r : r;
        }
    }
    return RoundToDecimals(n, v);
}

// Whole-number rule of stored values: below 0.5 is 0.
double roundWhole(double v) {
    return v < 0.5 ? 0.0 : roundTo(0, v);
}

bool parseWholeNumber(const QString& text, int& out) {
    bool ok = false;
    out = text.trimmed().toInt(&ok);
    return ok;
}

bool editing(const DbTable& t) {
    return t.State() == DbState::Edit || t.State() == DbState::Insert;
}

// First list position of every name (letter case ignored), cached for the
// list it was built from: the cache holds a shared copy, so any change of
// the list detaches it and the next call rebuilds.
const QHash<QString, int>& nameIndex(const QStringList& names) {
    static QStringList built;
    static QHash<QString, int> index;
    static bool valid = false;
    if (!valid || built != names) {
        index.clear();
        index.reserve(names.size());
        for (int i = 0; i < names.size(); ++i) {
            const QString key = names[i].toCaseFolded();
            if (!index.contains(key)) index.insert(key, i);
        }
        built = names;
        valid = true;
    }
    return index;
}

void showInfo(const QString& text) {
    prompter().message(QString(), text, MsgIcon::Information, MbOk, MbOk);
}

TDataModule1& dm() {
    TDataModule1* m = DataModule1();
    if (!m) throw DbError(QStringLiteral("data module not created"));
    return *m;
}

}  // namespace

void setFoodNutrientsView(FoodNutrientsView* view) {
    g_view = view;
}
FoodNutrientsView* foodNutrientsView() {
    return g_view;
}

NutrientSettings ReadNutrientSettings() {
    NutrientSettings s;
    const IniFile day(CurrentDayIniPath());
    s.diners = day.readInteger(QStringLiteral("就餐人数"), QStringLiteral("Int"), 1);
    if (s.diners <= 0) s.diners = 1;
    s.energyUnit = day.readString(QStringLiteral("能量单位"), QStringLiteral("Name"));
    if (s.energyUnit.isEmpty()) s.energyUnit = QStringLiteral("Kcal");
    s.weightKind = day.readString(QStringLiteral("重量属性"), QStringLiteral("Name"));
    if (s.weightKind.isEmpty())
        s.weightKind =
            day.readString(QStringLiteral("输入方式"), QStringLiteral("Name"), QStringLiteral("净重"));
    // The global setting, not the workspace's copy of it.
    s.carbCorrection =
        IniFile(OptionsIniPath()).readInteger(QStringLiteral("修正碳水化合物"), QStringLiteral("Int"), 1) ==
        1;
    return s;
}

NutrientResult ComputeNutrientValues(const FoodContent& food, double amount, int factor, int mode,
                                     const NutrientSettings& s) {
    NutrientResult r;
    const double diners = mode == LibraryIngredient ? 1.0 : double(std::max(1, s.diners));
    const bool gross = s.weightKind == kGross;
    int sbs = 0;
    const bool sbsOk = parseWholeNumber(food.sbs, sbs);

    // Steps b and c: content below 1e-9 (markers, negatives) counts as 0.
    auto base = [&](double content) {
        const double c = NutrientValueOrZero(content);
        if (gross) return (double(sbs) / 100) * ((c * amount) / 100) * factor;
        return (c * amount) / 100 * factor;
    };

    // Library rows keep kcal, the food table's unit, whatever the day shows:
    // the library's outputs convert into the unit of their heading.
    const QString unit = mode == LibraryIngredient ? QStringLiteral("Kcal") : s.energyUnit;
    double kcalPerDiner = 0, protein = 0, fat = 0;
    for (int k = 0; k < kNutrientCount; ++k) {
        const std::optional<double>& f = food.content[size_t(k)];
        if (!f) {
            r.values[size_t(k)] = 0;
            continue;
        }
        if (gross && !sbsOk) {
            r.ok = false;
            r.values = {};
            r.error = QStringLiteral("'%1' is not a valid integer value").arg(food.sbs);
            return r;
        }
        double v = base(*f);
        if (k == kEnergy) {
            if (v > 0) kcalPerDiner = roundWhole(v / diners);
            if (unit == QLatin1String("Mj"))
                v = v * 4.184 / 1000;
            else if (unit == QLatin1String("kJ"))
                v = v * 4.184;
            v = v / diners;
            // Megajoules keep two decimals: a tenth is 24 kcal, lost on every row.
            r.values[size_t(k)] = unit == QLatin1String("Mj") ? roundTo(2, v) : roundTo(1, roundWhole(v));
            continue;
        }
        v = v / diners;
        if (k == kProtein) protein = v;
        if (k == kFat) fat = v;
        if (k == kCarbohydrate && s.carbCorrection) {
            v = (kcalPerDiner - (protein * 4 + fat * 9)) / 4;
            if (v < 0) {
                v = 0;
            } else {
                const std::optional<double>& fibreContent = food.content[kFibre];
                const double fibre = fibreContent ? base(*fibreContent) / diners : 0.0;
                v = std::max(v, fibre);
            }
        }
        const int d = rowDecimals()[size_t(k)];
        v = d == 0 ? roundWhole(v) : roundTo(d, v);
        r.values[size_t(k)] = v;
    }
    static_assert(kCarbohydrate > kFat && kCarbohydrate > kProtein && kCarbohydrate > kEnergy,
                  "the carbohydrate correction reads values computed before it");
    return r;
}

FoodContent ReadFoodContent(DbTable& foods) {
    FoodContent food;
    const auto& names = foodFieldNames();
    for (int k = 0; k < kNutrientCount; ++k)
        food.content[size_t(k)] = fieldAt(foods, 3 + k, names[size_t(k)]).optFloat();
    food.sbs = fieldAt(foods, 2, Field::EdiblePart).asString();
    return food;
}

bool ComputeFoodNutrients(int factor, int mode, double amount, DbTable& target, DbTable& foods,
                          const NutrientSettings& settings) {
    const NutrientResult r = ComputeNutrientValues(ReadFoodContent(foods), amount, factor, mode, settings);
    if (!r.ok) {
        prompter().message(QString(), r.error, MsgIcon::Critical, MbOk, MbOk);
        return false;
    }
    const int count = mode == DishSheetRow ? 27 : kNutrientCount;
    const int lead = mode == DishSheetRow ? 2 : 3;
    const auto& names = rowFieldNames();

    // Nothing half written: an edit we started is cancelled, a caller's edit
    // gets its old values back.
    const bool startedEdit = !editing(target);
    std::vector<QVariant> before;
    if (!startedEdit)
        for (int k = 0; k < count; ++k) before.push_back(fieldAt(target, lead + k, names[size_t(k)]).value());
    try {
        target.Edit();
        {
            const DbFieldChangesAtOnce once(target);
            for (int k = 0; k < count; ++k)
                fieldAt(target, lead + k, names[size_t(k)]).setAsFloat(r.values[size_t(k)]);
        }
        target.Post();
    } catch (...) {
        try {
            if (startedEdit && editing(target)) {
                target.Cancel();
            } else if (!startedEdit && editing(target)) {
                for (int k = 0; k < count; ++k)
                    fieldAt(target, lead + k, names[size_t(k)]).setValue(before[size_t(k)]);
            }
        } catch (...) {
        }
        throw;
    }
    return true;
}

bool ComputeFoodNutrients(int factor, int mode, double amount, DbTable& target) {
    return ComputeFoodNutrients(factor, mode, amount, target, dm().DBTable_SWCF, ReadNutrientSettings());
}

// --- Current row recomputation --------------------------------------------------

bool RecalcFoodRow(DbTable& rows, DbTable& foods, const QStringList& foodNames, int factor,
                   const NutrientSettings& settings) {
    if (!ComputeFoodRow(rows, foods, foodNames, factor, settings)) return false;
    if (!isBusy(BusyMark::BulkRecalc) && g_view) g_view->RefreshResultPages();
    return true;
}

bool ComputeFoodRow(DbTable& rows, DbTable& foods, const QStringList& foodNames, int factor,
                    const NutrientSettings& settings) {
    DbField& amountField = fieldAt(rows, 2, Field::Amount);
    if (amountField.isNull()) return false;
    const double amount = amountField.asFloat();
    const QString name = fieldAt(rows, 1, Field::Name).asString();
    if (!LocateFood(foods, foodNames, name)) {
        showInfo(QStringLiteral("没有“") + name + QStringLiteral(" ”的食物成分数据！无法进行营养计算。") +
                 u'\r' + u'\r' + QStringLiteral("原因是: 该食物在食物成分库中已经改名或被删除。") + u'\r');
        return false;
    }
    return ComputeFoodNutrients(factor, MenuFoodRow, amount, rows, foods, settings);
}

bool RecalcFoodRow(DbTable& rows, int factor, const NutrientSettings& settings) {
    return RecalcFoodRow(rows, dm().DBTable_SWCF, nameLists().FoodNameList, factor, settings);
}

bool RecalcCurrentFood(const QString& weightUnitName) {
    if (weightUnitName.isEmpty()) {
        showInfo(QStringLiteral("本次计算出现异常\r原因：重量单位取值为空"));
        return true;
    }
    const int factor = WeightUnitFactor(weightUnitName);
    if (factor > 0) RecalcCurrentFoodByFactor(factor);
    return true;
}

void RecalcCurrentFoodByFactor(int factor) {
    RecalcFoodRow(dm().DBTable_CY0, factor, ReadNutrientSettings());
}

// --- Lookups --------------------------------------------------------------------

namespace {
bool locateExact(DbTable& foods, const QStringList& names, const QString& name) {
    const auto& index = nameIndex(names);
    const auto it = index.constFind(name.toCaseFolded());
    if (it == index.constEnd()) return false;
    foods.setRecNo(it.value() + 1);
    if (foods.FieldByName(Field::FoodName).asString() == name) return true;
    // The list no longer matches the table (a nameless record, another
    // spelling first): look the exact name up in the table itself.
    return foods.Locate(Field::FoodName, name);
}
}  // namespace

bool LocateFood(DbTable& foods, const QStringList& names, const QString& name) {
    if (foods.Filtered()) foods.clearFilter();
    if (locateExact(foods, names, name)) return true;
    // Saved under a name the shipped table has since replaced.
    const QString current = CurrentFoodName(name);
    return !current.isEmpty() && locateExact(foods, names, current);
}

bool LocateFood(const QString& name) {
    return LocateFood(dm().DBTable_SWCF, nameLists().FoodNameList, name);
}

bool WarnUnknownFood(const QString& name) {
    if (LocateFood(name)) return true;
    ShowUnknownFoodMessage(name);
    return false;
}

void ShowUnknownFoodMessage(const QString& name) {
    showInfo(QStringLiteral("此食物没找到。\r可能 “") + name +
             QStringLiteral(" ”已改名或删除。可以试一下通过食物查询功能，") + u'\r' +
             QStringLiteral("查询到该食物后，再重新输入正确的食物名称。") + u'\r');
}

void LoadFoodNames(const QString& tableFile) {
    if (!QFileInfo::exists(tableFile)) return;
    QStringList& list = nameLists().FoodNameList;
    list.clear();
    DbTable& foods = dm().DBTable_SWCF;
    foods.Close();
    const QFileInfo info(tableFile);
    foods.setFolder(info.absolutePath() + u'/');
    foods.setTableName(info.fileName());
    foods.clearFilter();
    try {
        foods.Open();
    } catch (const DbError&) {
        return;  // an empty list; later lookups report the missing foods
    }
    for (const QVariant& name : foods.columnValues(Field::FoodName))
        if (!name.isNull()) list << name.toString();
}

void LoadDishNames() {
    RunState& rs = runState();
    const QString file = FindPathNoCase(rs.config.programFolder, QStringLiteral("CYLib/CYBaseM.Dat"));
    if (file.isEmpty()) return;
    rs.names.DishNameList.clear();
    DbTable& dishes = dm().DBTable_CyBaseM;
    dishes.Close();
    const QFileInfo info(file);
    dishes.setFolder(info.absolutePath() + u'/');
    dishes.setTableName(info.fileName());
    dishes.Open();
    // The one column, as the food names are read: a walk reads every field of each dish.
    for (const QVariant& name : dishes.columnValues(Field::Name))
        if (!name.isNull()) rs.names.DishNameList << name.toString();
}

// --- Typed-name search ----------------------------------------------------------

char PinyinInitial(unsigned code) {
    // First code of each letter's range; the ranges follow one another up to D7F9.
    static constexpr struct {
        unsigned first;
        char letter;
    } kStarts[] = {
        {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
        {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
        {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
        {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
    };
    if (code < kStarts[0].first || code > 0xD7F9) return 0;
    char letter = 0;
    for (const auto& s : kStarts) {
        if (code < s.first) break;
        letter = s.letter;
    }
    return letter;
}

QStringList MatchNamesByInitials(const QStringList& names, const QString& pattern) {
    const QByteArray p = toGbk(pattern);
    const qsizetype n = p.size();
    QStringList out;
    for (const QString& entry : names) {
        // Only the leading 2n bytes matter; one code unit gives at least one byte.
        const bool whole = entry.size() <= 2 * n + 1;
        const QByteArray e = toGbk(whole ? QStringView(entry) : QStringView(entry).left(2 * n + 1));
        bool match = true;
        for (qsizetype j = 0; j < n && match; ++j) {
            const char pc = p[j];
            if (pc == '?') continue;
            const char letter = (pc >= 'a' && pc <= 'z') ? char(pc - 32) : pc;
            const qsizetype at = 2 * j;
            if (at >= e.size()) {
                match = false;
                break;
            }
            // A name of odd length ends in its terminating zero byte.
            const unsigned hi = uchar(e[at]);
            const unsigned lo = at + 1 < e.size() ? uchar(e[at + 1]) : 0u;
            const char initial = PinyinInitial(hi * 256 + lo);
            match = initial != 0 && initial == letter;
        }
        if (match) out << entry;
    }
    return out;
}

namespace {

// `listed`: names already in the list, which are not added again (several
// typed initials match names that contain one another, 苹果 and 苹果(去皮)).
int appendFoodsContaining(DbTable& foods, DbTable& list, const QString& text, QSet<QString>* listed) {
    if (foods.Filtered()) foods.clearFilter();
    DbField& code = foods.FieldByName(Field::FoodCode);
    DbField& name = foods.FieldByName(Field::FoodName);
    DbField& c1 = foods.FieldByName(Field::Group1);
    DbField& c2 = foods.FieldByName(Field::Group2);
    DbField& c3 = foods.FieldByName(Field::Group3);
    int hits = 0;
    DbBulkWrite tx(list);
    for (foods.First(); !foods.Eof(); foods.Next()) {
        const QString n = name.asString();
        // A plain substring test of the name or the name it had before;
        // quotes, '%', '_' and '*' are characters.
        if (!n.contains(text) && !FormerFoodName(n).contains(text)) continue;
        if (listed) {
            if (listed->contains(n)) continue;
            listed->insert(n);
        }
        list.Append();
        list.FieldByName(Field::Code).setValue(code.value());
        list.FieldByName(Field::Name).setAsString(n);
        list.FieldByName(Field::Group1).setValue(c1.value());
        list.FieldByName(Field::Group2).setValue(c2.value());
        list.FieldByName(Field::Group3).setValue(c3.value());
        list.Post();
        ++hits;
    }
    tx.commit();
    return hits;
}

}  // namespace

int AppendFoodsContaining(DbTable& foods, DbTable& list, const QString& text) {
    return appendFoodsContaining(foods, list, text, nullptr);
}

bool SearchFoodsByName(const QString& text, int target) {
    TDataModule1& m = dm();
    const int hits = AppendFoodsContaining(m.DBTable_SWCF, m.DBTable_CX, text);
    if (hits == 1) {
        FoodEntered();
        if (g_view) g_view->AddListedFood(target);
    } else if (hits > 1) {
        if (g_view) g_view->ShowPickList({PickFoods, PickListTarget(target)});
    } else {
        prompter().message(
            QStringLiteral("运行提示"),
            QStringLiteral(" 没有这个食物，或食物名称已变更。\r 建议：输入食物名称中的关键字再试试。"),
            MsgIcon::Information, MbOk, MbOk);
    }
    return hits > 0;
}

void SearchFoodsByNames(const QStringList& names) {
    TDataModule1& m = dm();
    QSet<QString> listed;
    for (const QString& n : names) appendFoodsContaining(m.DBTable_SWCF, m.DBTable_CX, n, &listed);
}

bool SearchFoodByText(const QString& text) {
    if (text.isEmpty()) return false;
    TDataModule1& m = dm();
    ResetListCx(m.DBTable_CX);
    const QStringList lines = MatchNamesByInitials(nameLists().FoodNameList, text);
    if (lines.isEmpty()) return SearchFoodsByName(text, 0);
    if (lines.size() == 1) {
        SearchFoodsByName(lines.first(), 0);
        return true;
    }
    SearchFoodsByNames(lines);
    if (g_view) g_view->ShowPickList({PickFoods, PickIntoDay});
    return true;
}
