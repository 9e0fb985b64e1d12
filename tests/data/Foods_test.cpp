// Checks of the shipped food data: the food composition table source
// (data/food/foods.tsv), the quick-entry lists and the recent-food list rows.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>
#include <cmath>

#include "plan/FoodNutrients.h"
#include "plan/FoodRenames.h"
#include "platform/TextCodec.h"
#include "support/TestFolder.h"
#include "support/QStringPrinter.h"

namespace {

constexpr int kNutrients = 38;
constexpr int kFirstNutrient = 3;
constexpr int kCat1 = kFirstNutrient + kNutrients;  // 类别1
constexpr int kCat2 = kCat1 + 1;
constexpr int kCat3 = kCat1 + 2;
constexpr int kColumns = kCat3 + 1;

struct Tsv {
    QStringList header;
    QList<QStringList> rows;
};

QByteArray readSource(const QString& relative) {
    QFile f(TestFolder::sourcePath(relative));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << relative.toStdString();
        return {};
    }
    return f.readAll();
}

Tsv readTsv(const QString& relative) {
    Tsv t;
    QStringList lines = QString::fromUtf8(readSource(relative)).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty()) return t;
    t.header = lines.takeFirst().split(u'\t');
    for (const QString& line : lines) t.rows.append(line.split(u'\t'));
    return t;
}

const Tsv& foods() {
    static const Tsv t = readTsv(QStringLiteral("data/food/foods.tsv"));
    return t;
}

QHash<QString, QStringList> foodsByName() {
    QHash<QString, QStringList> byName;
    for (const QStringList& r : foods().rows)
        if (r.size() == kColumns) byName.insert(r[1], r);
    return byName;
}

// The food entry window's category tree: 类别1 and its 类别2 values.
const QList<QPair<QString, QStringList>>& categoryTree() {
    static const QList<QPair<QString, QStringList>> tree = {
        {"谷类及制品", {"小麦", "稻米", "玉米", "大麦", "小米，黄米", "其它谷类"}},
        {"薯类、淀粉及制品", {"薯类", "淀粉类"}},
        {"干豆类及制品", {"大豆", "绿豆", "赤豆", "芸豆", "蚕豆", "其它干豆"}},
        {"蔬菜类及其制品",
         {"根菜类", "鲜豆类", "茄果、瓜菜类", "葱蒜类", "嫩茎、叶、花菜类", "水生蔬菜类", "薯芋类",
          "野生蔬菜类"}},
        {"菌藻类", {"菌类", "藻类"}},
        {"水果类及制品", {"仁果类", "核果类", "浆果类", "柑橘类", "热带、亚热带水果", "瓜果类"}},
        {"坚果、种子类", {"树坚果", "种子"}},
        {"畜肉类及制品", {"猪", "牛", "羊", "驴", "马", "其它畜肉"}},
        {"禽肉类及制品", {"鸡", "鸭", "鹅", "火鸡", "其它禽肉"}},
        {"乳类及制品", {"液态乳", "奶粉", "酸奶", "奶酪", "奶油", "其它乳品"}},
        {"蛋类及制品", {"鸡蛋", "鸭蛋", "鹅蛋", "鹌鹑蛋"}},
        {"鱼虾蟹贝类", {"鱼", "虾", "蟹", "贝", "其它水产"}},
        {"婴幼儿食品", {"婴幼儿配方乳品", "婴幼儿补充谷物"}},
        {"小吃、甜饼", {"小吃", "蛋糕、甜点"}},
        {"速食食品", {"方便食品", "休闲食品"}},
        {"糖、蜜饯类", {"糖", "糖果", "蜜饯"}},
        {"饮料类",
         {"碳酸饮料", "果汁及果汁饮料", "蔬菜汁饮料", "含乳饮料", "植物蛋白饮料", "茶叶及茶饮料", "固体饮料",
          "冰棒、冰激凌类", "其它软饮料"}},
        {"含酒精饮料", {"发酵酒", "蒸馏酒", "露酒"}},
        {"油脂类", {"动物油脂", "植物油"}},
        {"调味品类", {"酱油", "醋", "酱", "腐乳", "咸菜类", "香辛料", "盐、味精及其它"}},
        {"药食两用食物及其它", {"药食两用植物", "其他"}},
    };
    return tree;
}

// 类别3 texts the pagoda page and the food-source page count, then the groups
// that neither counts (sugar is shown on no page but must still be present).
const QStringList kPagodaGroups = {"谷类", "薯类", "杂豆类", "蔬菜类", "水果类", "畜禽肉类", "鱼虾类",
                                   "蛋类", "奶类", "奶粉",   "大豆类", "坚果类", "油脂类",   "盐类"};
const QStringList kOtherGroups = {"糖类", "饮料类", "酒类", "调味品类", "其他"};

// Quick list k: the field (类别1 or 类别2) and the values that put a food into it.
struct QuickRule {
    int field;
    QStringList values;
};
const QList<QuickRule>& quickRules() {
    static const QList<QuickRule> rules = {
        {kCat1, {"谷类及制品", "薯类、淀粉及制品", "干豆类及制品", "小吃、甜饼", "速食食品"}},
        {kCat2, {"嫩茎、叶、花菜类", "水生蔬菜类", "野生蔬菜类"}},
        {kCat2, {"茄果、瓜菜类", "鲜豆类"}},
        {kCat2, {"根菜类", "葱蒜类", "薯芋类", "菌类", "藻类"}},
        {kCat1, {"水果类及制品", "坚果、种子类"}},
        {kCat1, {"畜肉类及制品", "禽肉类及制品"}},
        {kCat1, {"乳类及制品", "蛋类及制品", "鱼虾蟹贝类", "婴幼儿食品"}},
        {kCat1, {"饮料类", "含酒精饮料", "糖、蜜饯类", "油脂类", "调味品类", "药食两用食物及其它"}},
    };
    return rules;
}

const QStringList kMarkers = {"1E-10", "2E-10", "3E-10", "4E-10", "5E-10", "6E-10"};

// Content of a nutrient cell as the computation uses it: markers count as 0.
double amount(const QString& cell) {
    const double v = QLocale::c().toDouble(cell);
    return v < 1e-9 ? 0.0 : v;
}

// GBK bytes of a text, or an empty array when a character has no GBK form
// (GB18030 writes those as four-byte sequences, or the codec replaces them).
QByteArray gbkOnly(const QString& text) {
    const QByteArray bytes = toGbk(text);
    if (fromGbk(bytes) != text) return {};
    for (int i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) continue;
        if (i + 1 >= bytes.size()) return {};
        const auto next = static_cast<unsigned char>(bytes[i + 1]);
        if (next >= 0x30 && next <= 0x39) return {};  // four-byte GB18030 sequence
        ++i;
    }
    return bytes;
}

}  // namespace

TEST(Foods, HeaderIsTheTableLayout) {
    QStringList want = {"编号", "食物名称", "SBS"};
    for (int k = 29; k <= 66; ++k) want << QStringLiteral("Y%1").arg(k);
    want << "类别1"
         << "类别2"
         << "类别3";
    EXPECT_EQ(foods().header, want);
}

TEST(Foods, RowsAreCompleteAndValuesNumericOrMarkers) {
    const Tsv& t = foods();
    EXPECT_GE(t.rows.size(), 600);
    for (const QStringList& r : t.rows) {
        ASSERT_EQ(r.size(), kColumns) << r.join(u'|').toStdString();
        for (int c = kFirstNutrient; c < kCat1; ++c) {
            bool ok = false;
            const double v = QLocale::c().toDouble(r[c], &ok);
            EXPECT_TRUE(ok && std::isfinite(v)) << r[1].toStdString() << " " << t.header[c].toStdString();
            EXPECT_GE(v, 0.0) << r[1].toStdString() << " " << t.header[c].toStdString();
            // A tiny value is only ever one of the exact marker texts.
            if (ok && v > 0 && v < 1e-9) {
                EXPECT_TRUE(kMarkers.contains(r[c])) << r[c].toStdString();
            }
        }
        bool ok = false;
        const int sbs = r[2].toInt(&ok);
        EXPECT_TRUE(ok && sbs >= 1 && sbs <= 100) << r[1].toStdString() << " SBS " << r[2].toStdString();
        // Water, protein, fat and carbohydrate share the 100 g; separately analysed
        // values of meat and fish overshoot by up to 3 g.
        const double proximates = amount(r[3]) + amount(r[5]) + amount(r[6]) + amount(r[7]);
        EXPECT_LE(proximates, 103.0) << r[1].toStdString();
    }
}

TEST(Foods, NamesAndCodesUniqueAndFitTheirFields) {
    QSet<QString> names, codes;
    for (const QStringList& r : foods().rows) {
        ASSERT_EQ(r.size(), kColumns);
        EXPECT_FALSE(r[0].isEmpty());
        EXPECT_LE(r[0].size(), 8) << r[0].toStdString();
        EXPECT_NE(r[0], "20111") << "the user-food code marks " << r[1].toStdString();
        EXPECT_FALSE(codes.contains(r[0])) << "code " << r[0].toStdString();
        EXPECT_FALSE(names.contains(r[1])) << "name " << r[1].toStdString();
        codes.insert(r[0]);
        names.insert(r[1]);

        EXPECT_EQ(r[1].trimmed(), r[1]);
        const QByteArray name = gbkOnly(r[1]);
        EXPECT_FALSE(name.isEmpty()) << r[1].toStdString() << " has no GBK form";
        EXPECT_LE(name.size(), 40) << r[1].toStdString();
        const QList<QPair<int, int>> sizes = {{kCat1, 18}, {kCat2, 16}, {kCat3, 10}};
        for (const auto& [column, bytes] : sizes) {
            const QByteArray text = gbkOnly(r[column]);
            EXPECT_FALSE(text.isEmpty()) << r[column].toStdString();
            EXPECT_LE(text.size(), bytes) << r[column].toStdString();
        }
    }
}

TEST(Foods, CategoriesFollowTheTreeAndTheFoodGroups) {
    QHash<QString, QStringList> tree;
    for (const auto& [cat1, subs] : categoryTree()) tree.insert(cat1, subs);
    QHash<QString, int> perGroup;
    for (const QStringList& r : foods().rows) {
        ASSERT_EQ(r.size(), kColumns);
        ASSERT_TRUE(tree.contains(r[kCat1])) << r[1].toStdString() << ": " << r[kCat1].toStdString();
        EXPECT_TRUE(tree[r[kCat1]].contains(r[kCat2]))
            << r[1].toStdString() << ": " << r[kCat1].toStdString() << " / " << r[kCat2].toStdString();
        EXPECT_TRUE(kPagodaGroups.contains(r[kCat3]) || kOtherGroups.contains(r[kCat3]))
            << r[1].toStdString() << ": " << r[kCat3].toStdString();
        ++perGroup[r[kCat3]];
    }
    for (const QString& g : kPagodaGroups + QStringList{"糖类"})
        EXPECT_GT(perGroup.value(g), 0) << "no food in group " << g.toStdString();
}

// Energy against the macronutrients: 4 kcal/g protein and carbohydrate, 9 fat,
// fibre (part of the carbohydrate by difference) at 2 kcal/g. The source uses
// food-specific factors, hence max(20 kcal, 20 %). Alcoholic drinks get their
// remaining energy from alcohol (7 kcal/g, at most 55 g per 100 g).
TEST(Foods, EnergyAgreesWithMacronutrients) {
    // Bran, husks, spices and leavening: mostly indigestible or non-nutritive
    // carbohydrate that the source rates far below 4 kcal/g.
    const QSet<QString> exceptions = {"麸皮",       "米糠",   "燕麦麸", "云耳(干)",
                                      "螺旋藻(干)", "可可粉", "多香果", "发酵粉"};
    int checked = 0;
    for (const QStringList& r : foods().rows) {
        ASSERT_EQ(r.size(), kColumns);
        if (exceptions.contains(r[1])) continue;
        const double energy = amount(r[4]);
        const double macro = 4 * amount(r[5]) + 9 * amount(r[6]) + 4 * amount(r[7]) - 2 * amount(r[8]);
        if (r[kCat1] == "含酒精饮料") {
            EXPECT_GE(energy, macro - 20) << r[1].toStdString();
            EXPECT_LE(energy, macro + 7 * 55) << r[1].toStdString();
        } else {
            EXPECT_LE(std::abs(energy - macro), std::max(20.0, 0.2 * std::max(energy, macro)))
                << r[1].toStdString() << ": " << energy << " kcal, macronutrients give " << macro;
        }
        ++checked;
    }
    EXPECT_GE(checked, 600);
    for (const QString& e : exceptions) EXPECT_TRUE(foodsByName().contains(e)) << e.toStdString();
}

TEST(Foods, QuickListsAreGbkCrlfNamesOfTheirGroup) {
    const QHash<QString, QStringList> byName = foodsByName();
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(QStringLiteral("QLr%1.txt").arg(k).toStdString());
        const QByteArray bytes = readSource(QStringLiteral("data/sdb/QLr%1.txt").arg(k));
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
        EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
        const QString text = fromGbk(bytes);
        EXPECT_EQ(toGbk(text), bytes);
        QStringList lines = text.split(QStringLiteral("\r\n"));
        lines.removeLast();  // after the final CRLF
        EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), lines.size()) << "repeated name";
        const QuickRule& rule = quickRules()[k - 1];
        for (const QString& name : lines) {
            ASSERT_TRUE(byName.contains(name)) << "unknown food " << name.toStdString();
            EXPECT_TRUE(rule.values.contains(byName[name][rule.field]))
                << name.toStdString() << " does not belong to this list";
        }
    }
}

TEST(Foods, RecentFoodRowsNameKnownFoodsWithTheirGroup) {
    const QHash<QString, QStringList> byName = foodsByName();
    const Tsv rank = readTsv(QStringLiteral("data/sdb/Foodrank.tsv"));
    EXPECT_EQ(rank.header, (QStringList{"SWName", "分类3"}));
    EXPECT_GT(rank.rows.size(), 0);
    EXPECT_LE(rank.rows.size(), 101);  // the program never stores more
    QSet<QString> seen;
    for (const QStringList& r : rank.rows) {
        ASSERT_EQ(r.size(), 2);
        ASSERT_TRUE(byName.contains(r[0])) << "unknown food " << r[0].toStdString();
        EXPECT_EQ(r[1], byName[r[0]][kCat3]) << r[0].toStdString();
        EXPECT_LE(gbkOnly(r[1]).size(), 18);
        EXPECT_FALSE(seen.contains(r[0])) << "repeated " << r[0].toStdString();
        seen.insert(r[0]);
    }
}

namespace {

int column(const Tsv& t, const char* name) {
    const int c = t.header.indexOf(QString::fromUtf8(name));
    EXPECT_GE(c, 0) << "no column " << name;
    return c;
}

// mapping.tsv rows by food name: the USDA description of each food.
QHash<QString, QString> usdaNames() {
    const Tsv m = readTsv(QStringLiteral("data/food/mapping.tsv"));
    const int name = column(m, "食物名称"), usda = column(m, "USDA名称");
    QHash<QString, QString> out;
    if (name < 0 || usda < 0) return out;
    for (const QStringList& r : m.rows)
        if (r.size() == m.header.size()) out.insert(r[name], r[usda]);
    return out;
}

}  // namespace

// Codes are tree positions: digits 1-2 the 类别1 group, 3-4 its 类别2 node (1-based).
TEST(Foods, CodesFollowTheirPlaceInTheTree) {
    const auto& tree = categoryTree();
    for (const QStringList& r : foods().rows) {
        ASSERT_EQ(r.size(), kColumns);
        int group = -1;
        for (int i = 0; i < tree.size(); ++i)
            if (tree[i].first == r[kCat1]) group = i;
        ASSERT_GE(group, 0) << r[1].toStdString();
        const int node = tree[group].second.indexOf(r[kCat2]);
        EXPECT_EQ(r[0].left(4),
                  QStringLiteral("%1%2").arg(group + 1, 2, 10, QChar(u'0')).arg(node + 1, 2, 10, QChar(u'0')))
            << r[1].toStdString() << " " << r[0].toStdString();
    }
}

TEST(Foods, LambAndGoatSitUnderTheLambNode) {
    const QHash<QString, QString> usda = usdaNames();
    QStringList lambNode;
    for (const QStringList& r : foods().rows) {
        ASSERT_EQ(r.size(), kColumns);
        if (r[kCat1] != "畜肉类及制品") continue;
        if (r[kCat2] == "羊") lambNode << r[1];
        const QString source = usda.value(r[1]);
        if (source.startsWith("Lamb") || source.startsWith("Goat")) {
            EXPECT_EQ(r[kCat2], "羊") << r[1].toStdString();
        }
    }
    EXPECT_EQ(lambNode, QStringList({"羊肉(肥瘦)", "羊肉(瘦)", "羊腿肉", "羊肉馅", "山羊肉", "羊心", "羊肝",
                                     "羊肾", "羊肺", "羊脑", "羊舌"}));
}

// Meat without skin or bone is eaten whole: its edible part is 100 %.
TEST(Foods, SkinlessPoultryIsAllEdible) {
    const QHash<QString, QString> usda = usdaNames();
    QStringList checked;
    for (const QStringList& r : foods().rows) {
        ASSERT_EQ(r.size(), kColumns);
        if (r[kCat1] != "禽肉类及制品") continue;
        if (!r[1].contains("去皮") && !usda.value(r[1]).contains("meat only")) continue;
        EXPECT_EQ(r[2], "100") << r[1].toStdString();
        checked << r[1];
    }
    for (const char* name : {"鸡肉(去皮)", "鸭肉(去皮)", "鹅肉(去皮)", "火鸡肉(去皮)", "鸽肉(去皮)"})
        EXPECT_TRUE(checked.contains(QString::fromUtf8(name))) << name;
}

// The pagoda counts a soy food as dry soybean times its factor in SWLBLast;
// a food without one would count 1:1, several times too much for tofu or soy milk.
TEST(Foods, EverySoyFoodHasItsSoybeanFactor) {
    const Tsv swlb = readTsv(QStringLiteral("data/sdb/SWLBLast.tsv"));
    QHash<QString, QString> factors;
    for (const QStringList& r : swlb.rows)
        if (r.size() == 2) factors.insert(r[0], r[1]);
    const Tsv soy = readTsv(QStringLiteral("data/ref/SoyFactors.tsv"));
    const int soyFood = column(soy, "food"), soyProtein = column(soy, "protein_g");
    ASSERT_TRUE(soyFood >= 0 && soyProtein >= 0);
    QHash<QString, QString> protein;
    for (const QStringList& r : soy.rows)
        if (r.size() == soy.header.size()) protein.insert(r[soyFood], r[soyProtein]);

    int soyFoods = 0;
    for (const QStringList& r : foods().rows) {
        ASSERT_EQ(r.size(), kColumns);
        if (r[kCat3] != "大豆类") continue;
        ++soyFoods;
        SCOPED_TRACE(r[1].toStdString());
        ASSERT_TRUE(factors.contains(r[1]));
        bool ok = false;
        const double f = QLocale::c().toDouble(factors[r[1]], &ok);
        EXPECT_TRUE(ok && f > 0 && f < 3) << factors[r[1]].toStdString();
        // The protein the factor was made from is the food table's own.
        EXPECT_EQ(protein.value(r[1]), r[kFirstNutrient + 2]);
    }
    EXPECT_GE(soyFoods, 22);
    EXPECT_EQ(factors.value("黄豆"), "1");
    EXPECT_EQ(factors.value("豆腐(北)"), "0.3448");  // the guideline's 145 g per 50 g soybean
}

// Vitamin E in mg α-TE: α + 0.5 β + 0.1 γ + 0.02 δ tocopherol, each where the source gives it.
TEST(Foods, VitaminEIsTocopherolEquivalents) {
    const Tsv src = readTsv(QStringLiteral("data/food/source_check.tsv"));
    const int name = column(src, "食物名称"), number = column(src, "营养素编号"), value = column(src, "数值");
    ASSERT_TRUE(name >= 0 && number >= 0 && value >= 0);
    QHash<QString, QHash<QString, double>> source;
    for (const QStringList& r : src.rows)
        if (r.size() == src.header.size()) source[r[name]].insert(r[number], QLocale::c().toDouble(r[value]));
    const QHash<QString, QStringList> byName = foodsByName();
    const int y38 = kFirstNutrient + 9;
    QStringList withGamma;
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        const QHash<QString, double>& s = it.value();
        if (!s.contains("342")) continue;
        withGamma << it.key();
        ASSERT_TRUE(byName.contains(it.key()));
        const double want =
            s.value("323") + 0.5 * s.value("341") + 0.1 * s.value("342") + 0.02 * s.value("343");
        EXPECT_NEAR(QLocale::c().toDouble(byName[it.key()][y38]), want, 0.00006) << it.key().toStdString();
    }
    ASSERT_TRUE(withGamma.contains("大豆油"));
    // Soybean oil is mostly γ-tocopherol: α alone would be about half the value.
    EXPECT_GT(QLocale::c().toDouble(byName["大豆油"][y38]), 1.5 * source["大豆油"].value("323"));
}

// Staples carry the name people type, the variant in brackets; the former
// name is gone from the table but still leads to the food, and the typed
// name's pinyin initials find it.
TEST(Foods, StaplesGoByTheNamePeopleType) {
    const QHash<QString, QStringList> byName = foodsByName();
    const QList<std::pair<QString, QString>> renames = FoodRenames();
    QStringList currents;
    for (const auto& [former, current] : renames) {
        EXPECT_TRUE(byName.contains(current)) << current.toStdString();
        EXPECT_FALSE(byName.contains(former)) << former.toStdString();
        EXPECT_EQ(CurrentFoodName(former), current);
        EXPECT_EQ(FormerFoodName(current), former);
        currents << current;
    }
    for (const char* staple : {"大米(籼,标一)", "红薯(红心)", "红小豆", "食盐", "牛奶"})
        EXPECT_TRUE(currents.contains(QString::fromUtf8(staple))) << staple;
    EXPECT_EQ(CurrentFoodName(QStringLiteral("大米(籼,标一)")), QString());
    EXPECT_EQ(CurrentFoodName(QStringLiteral("稻米")), QString());  // exact names only

    QStringList names;
    for (const QStringList& r : foods().rows) names << r.value(1);
    struct Case {
        const char* typed;
        const char* food;
    } cases[] = {{"dm", "大米(籼,标一)"}, {"hs", "红薯(红心)"}, {"hxd", "红小豆"}, {"sy", "食盐"}, {"nn", "牛奶"}};
    for (const Case& c : cases) {
        const QStringList hits = MatchNamesByInitials(names, QString::fromLatin1(c.typed));
        EXPECT_TRUE(hits.contains(QString::fromUtf8(c.food))) << c.typed << ": " << hits.join(' ').toStdString();
    }
}
