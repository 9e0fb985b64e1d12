/*
 * Read-only queries on the food table and the reference intake table. They list foods by category
 * or name, give the value texts of one food, rank foods by a nutrient, fill the reference intake
 * panels for a person group, and find foods with similar values. Functions that set a filter hold
 * an Unfiltered guard, so the table is unfiltered on every return. FoodValues and QueryFoodValues
 * clear the filter and Locate the food by name.
 */
#include "library/FoodQuery.h"

#include <algorithm>

#include "core/FieldKeys.h"
#include "core/Unit_Pub_numbers.h"
#include "plan/FoodRenames.h"
#include "platform/DbTable.h"

namespace {

QString s(const char* utf8) { return QString::fromUtf8(utf8); }
// Placeholder for reference panels that have no value for the group.
const QString kNone = QStringLiteral(" \uFF0D");

// Leaves the table unfiltered whatever happens.
struct Unfiltered {
    DbTable& t;
    ~Unfiltered() { t.clearFilter(); }
};

}  // namespace

// The 类别1 names that ListFoods treats as a category rather than as search text.
const QStringList& FoodQueryCategories() {
    static const QStringList c =
        s("谷类及制品|薯类、淀粉及制品|干豆类及制品|蔬菜类及其制品|菌藻类|水果类及制品|坚果、种子类|畜肉类及制品|"
          "禽肉类及制品|乳类及制品|蛋类及制品|鱼虾蟹贝类|婴幼儿食品|小吃、甜饼|速食食品|糖、蜜饯类|饮料类|含酒精饮料|"
          "油脂类|调味品类|药食两用食物及其它")
            .split(u'|');
    return c;
}

bool ListFoods(DbTable& foods, const QString& t, QStringList& out) {
    out.clear();
    Unfiltered u{foods};
    // A category filters by 类别1 and lists every named food in it, and 全部 lists all foods. Any
    // other text matches a food whose current or former name contains it.
    const bool category = FoodQueryCategories().contains(t);
    if (category)
        foods.setFilter(DbFilter::Equal(Field::Group1, t));
    else
        foods.clearFilter();
    for (const QVariant& v : foods.columnValues(Field::FoodName)) {
        if (v.isNull()) continue;
        const QString name = v.toString();
        if (category || t == s("全部") || name.contains(t) || FormerFoodName(name).contains(t)) out << name;
    }
    // True only for a text search with at least one hit, never for a category or 全部.
    return !category && t != s("全部") && !out.isEmpty();
}

FoodValueTexts FoodValues(DbTable& foods, const QString& name) {
    FoodValueTexts r;
    foods.clearFilter();
    if (!foods.Locate(Field::FoodName, name)) return r;
    r.found = true;
    DbField& part = foods.FieldByName(Field::EdiblePart);
    if (!part.isNull()) {
        bool ok = false;
        const double v = TextToFloat(part.asString(), &ok);
        // The edible part is truncated to a whole number, and unparsable text shows 0. Example:
        // '85.7' gives '85 ％'.
        r.ediblePart = QString::number(qint64(ok ? v : 0)) + s(" ％");
    }
    // Fields 3..40 fill values[0..37]; a null field leaves its text empty.
    for (int n = 0; n < 38; ++n) {
        DbField& f = foods.Fields(3 + n);
        if (!f.isNull()) r.values[size_t(n)] = NutrientValueText(f.asFloat());
    }
    return r;
}

// field is a column index into the food table, and the case picks the unit; every index not listed
// is in mg.
QString RankHeader(int field) {
    switch (field) {
        case 4: return s("含量(Kcal)");
        case 3: case 5: case 6: case 7: case 8: return s("含量(g)");
        case 10: case 17: case 20: case 31: case 29: case 11: case 13: return s("含量(μg)");
        default: return s("含量(mg)");
    }
}

Ranking RankFoodsByNutrient(DbTable& foods, int field, const QString& category, int top, int bottom) {
    struct Item {
        double value;
        int order;
        QString name;
    };
    std::vector<Item> items;
    Unfiltered u{foods};
    const bool all = category.isEmpty() || category == s("全部");
    if (all)
        foods.clearFilter();
    else
        foods.setFilter(DbFilter::Equal(Field::Group1, category));
    // Names and values are read as whole columns of the filtered rows and paired by position.
    const QVariantList names = foods.columnValues(Field::FoodName);
    const QVariantList values = foods.columnValues(foods.Fields(field).name());
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].isNull() || values[i].isNull()) continue;
        const double v = values[i].toDouble();
        if (v <= 6E-10) continue;  // zero, negative and the markers
        items.push_back({v, i, names[i].toString()});
    }
    Ranking r;
    // Stable sorts keep table order among equal values. Example: with top 3 and only 2 qualifying
    // foods, top gets 2 entries and bottom stays empty.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.value > b.value; });
    for (size_t i = 0; i < items.size() && r.top.size() < top; ++i)
        r.top.append({items[i].name, FloatToText(items[i].value)});
    // bottom is filled only when top reached its full count.
    if (r.top.size() < top) return r;
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.value < b.value; });
    for (size_t i = 0; i < items.size() && r.bottom.size() < bottom; ++i)
        r.bottom.append({items[i].name, FloatToText(items[i].value)});
    return r;
}

int ReferenceRecord(const ReferenceGroup& g) {
    // With the pregnancy box, lactating is record 27, else 24 plus the stage clamped to 0..2.
    // Otherwise age 0 gives 1, 0.5 gives 2, and 1..18 gives whole years + 2 (7 gives 9, 18 gives
    // 20). Age 50 gives 21, 65 gives 22, and any other age gives 23.
    if (g.pregnancyBox) return g.lactating ? 27 : 24 + std::clamp(g.stage, 0, 2);
    if (g.age == 0) return 1;
    if (g.age == 0.5) return 2;
    if (g.age >= 1 && g.age <= 18) return int(g.age) + 2;
    if (g.age == 50) return 21;
    if (g.age == 65) return 22;
    return 23;
}

std::array<QString, 52> ReferencePanels(DbTable& dris, const ReferenceGroup& g) {
    std::array<QString, 52> p;
    p.fill(kNone);
    // Every panel starts as the placeholder, so an inactive table or a record number past the end
    // leaves all 52 that way.
    if (!dris.Active()) return p;
    const int record = ReferenceRecord(g);
    dris.clearFilter();
    if (record > dris.RecordCount()) return p;
    dris.setRecNo(record);
    // The pregnancy box forces the female columns.
    const bool male = g.male && !g.pregnancyBox;
    const QString sex = male ? s("(男)") : s("(女)");
    auto field = [&](const QString& name) -> DbField* { return dris.FindField(name); };
    // A missing column gives the placeholder, a text column its text, and a null number a blank;
    // otherwise the number's text is used. Each result gets a leading space.
    auto text = [&](const QString& name) {
        DbField* f = field(name);
        if (!f) return kNone;
        if (f->type() == DbFieldType::String) return QStringLiteral(" ") + f->asString();
        return f->isNull() ? QStringLiteral(" ") : QStringLiteral(" ") + FloatToText(f->asFloat());
    };
    auto set = [&](int panel, const QString& v) { p[size_t(panel - 1)] = v; };

    const double age = g.age;
    QString energyColumn;
    // From age 6 the energy column follows the activity level, so male with 中体力 reads 能量(男中), and
    // an unknown level leaves energy at 0. Under 6 the middle column is always used.
    if (age >= 6) {
        const int level = g.activity == s("轻体力") ? 0 : g.activity == s("中体力") ? 1 : g.activity == s("重体力") ? 2 : -1;
        if (level >= 0) energyColumn = s("能量") + (male ? s("(男") : s("(女")) + s("轻中重").mid(level, 1) + u')';
    } else {
        energyColumn = male ? s("能量(男中)") : s("能量(女中)");
    }
    const double energy = energyColumn.isEmpty() || !field(energyColumn) ? 0 : field(energyColumn)->asFloat();
    set(1, age >= 65 && g.activity == s("重体力") ? kNone : QStringLiteral(" ") + FloatToText(energy));
    // energy × 0.58 / 4, rounded half-even to one decimal: 2000 gives 290. Panel 4 is empty when
    // the energy is 0.
    const double carb = energy * 0.58 / 4;
    set(4, carb > 0 ? QStringLiteral(" ") + FloatToText(RoundHalfEven(carb * 10) / 10) : QString());

    const char* bySex[][2] = {{"2", "蛋白质"}, {"7", "维生素A"}, {"11", "维生素B1"}, {"12", "维生素B2"},
                              {"18", "烟酸"},  {"25", "铁"},      {"27", "锌"},       {"35", "胆碱"}};
    // These columns are read with the (男) or (女) suffix, e.g. 铁(女).
    for (const auto& b : bySex) set(QString::fromLatin1(b[0]).toInt(), text(s(b[1]) + sex));
    set(3, text(s("总脂肪")));
    set(5, age >= 1 ? text(s("膳食纤维")) : kNone);
    set(6, QStringLiteral(" <300"));
    const char* plain[][2] = {{"8", "维生素D"},  {"9", "维生素E"},  {"10", "维生素K"}, {"13", "维生素B6"},
                              {"14", "维生素B12"}, {"15", "维生素C"}, {"16", "泛酸"},    {"17", "叶酸"},
                              {"19", "钙"},      {"20", "磷"},      {"21", "钾"},      {"22", "钠"},
                              {"23", "镁"},      {"24", "氯"},      {"26", "碘"},      {"28", "硒"},
                              {"29", "铜"},      {"30", "氟"},      {"31", "铬"},      {"32", "锰"},
                              {"33", "钼"},      {"36", "生物素"},  {"48", "亚油酸"},  {"49", "α-亚麻酸"}};
    for (const auto& b : plain) set(QString::fromLatin1(b[0]).toInt(), text(s(b[1])));
    const char* fromOne[][2] = {{"34", "烟酰胺"},   {"37", "植物甾醇"}, {"38", "植物甾醇脂"},
                                {"39", "番茄红素"}, {"40", "叶黄素"},   {"41", "原花青素"},
                                {"42", "大豆异黄酮"}, {"43", "花色苷"}, {"44", "氨基葡萄糖"},
                                {"45", "硫酸氨基葡萄糖"}};
    // Under age 1 these panels keep the placeholder.
    for (const auto& b : fromOne) set(QString::fromLatin1(b[0]).toInt(), age >= 1 ? text(s(b[1])) : kNone);
    set(46, kNone);
    if (age >= 4) {
        // A text column holding a number, shown as the number.
        DbField* f = field(s("饱和脂肪酸"));
        bool ok = false;
        const double v = f ? TextToFloat(f->asString(), &ok) : 0;
        set(47, f ? QStringLiteral(" ") + (ok ? FloatToText(v) : f->asString()) : kNone);
    }
    const char* adult[][2] = {{"50", "EPA+DHA"}, {"51", "n-6多不饱和脂肪酸"}, {"52", "n-3多不饱和脂肪酸"}};
    // Filled only from age 18; younger groups keep the placeholder.
    for (const auto& b : adult) set(QString::fromLatin1(b[0]).toInt(), age >= 18 ? text(s(b[1])) : kNone);
    return p;
}

QList<double> QueryFoodValues(DbTable& foods, const QString& food, const QList<int>& fields) {
    QList<double> out;
    foods.clearFilter();
    // An unknown food gives an empty list; otherwise there is one value per field, in the order
    // given.
    if (!foods.Locate(Field::FoodName, food)) return out;
    for (int f : fields) out << NutrientValueOrZero(foods.Fields(f).asFloat());
    return out;
}

QStringList SimilarFoods(DbTable& foods, const QString& food, const QString& category, const QList<int>& fields,
                         const QList<double>& values, int percent) {
    QStringList out;
    // An empty category or lists of unequal length give no result.
    if (category.isEmpty() || fields.size() != values.size()) return out;
    Unfiltered u{foods};
    foods.setFilter(DbFilter::Equal(Field::Group1, category));
    // Example: percent 80 and a reference value of 10 accept 8 < c < 12. Every field must match
    // and be non-null, and the reference food itself is skipped.
    const double g = percent / 100.0;
    for (foods.First(); !foods.Eof(); foods.Next()) {
        const QString name = foods.FieldByName(Field::FoodName).asString();
        if (name == food) continue;
        bool all = true;
        for (int i = 0; i < fields.size() && all; ++i) {
            DbField& f = foods.Fields(fields[i]);
            const double v = values[i], c = f.asFloat();
            all = !f.isNull() && g * v < c && c < v + v * (1 - g);
        }
        if (all) out << name;
    }
    return out;
}
