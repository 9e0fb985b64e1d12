// The sample dish library the build makes (build/basedata): the layouts the
// program opens, every dish of data/dishes/dishes.tsv with its amounts, totals
// that add up, and ingredient nutrients that come from the food table.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSet>
#include <functional>

#include "core/TableLayouts.h"
#include "platform/DbFilter.h"
#include "platform/DbTable.h"
#include "support/TestFolder.h"

namespace {

const QString kLibraryBase = QStringLiteral(SOTRA_BINARY_DIR "/basedata/");

struct OpenedLibrary {
    DbTable table;
    OpenedLibrary(const QString& relative, const TableLayout& layout) {
        applyLayout(table, layout);
        table.setFolder(kLibraryBase + relative.section(u'/', 0, 0) + u'/');
        table.setTableName(relative.section(u'/', 1));
        table.Open();  // checks the layout
    }
};

QList<QStringList> tsv(const QString& relative) {
    QFile f(TestFolder::sourcePath("data/" + relative));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    QList<QStringList> rows;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts))
        rows.append(line.split(u'\t'));
    if (!rows.isEmpty()) rows.removeFirst();
    return rows;
}

double field(DbTable& t, const char* name) { return t.FieldByName(QString::fromUtf8(name)).asFloat(); }

}  // namespace

TEST(DishLibrary, EveryDishWithItsAmountsAndTotals) {
    QMap<QString, double> totals;  // from the source
    QMap<QString, QString> categories;
    QMap<QString, int> ingredients;
    for (const QStringList& r : tsv("dishes/dishes.tsv")) {
        totals[r[0]] += r[3].toDouble();
        categories[r[0]] = r[1];
        ++ingredients[r[0]];
    }
    EXPECT_GE(totals.size(), 30);
    EXPECT_GE(QSet<QString>(categories.begin(), categories.end()).size(), 8);

    OpenedLibrary m("CYLib/CYBaseM.dat", CYBaseMTable());
    OpenedLibrary s("CYLib/CYBaseS.dat", CYBaseSTable());
    OpenedLibrary t("CYLib/CYBaseT.dat", CYBaseTTable());
    OpenedLibrary names("SdbFile/UserCYName.Dat", UserCYNameTable());
    EXPECT_EQ(t.table.RecordCount(), 0);
    ASSERT_EQ(m.table.RecordCount(), totals.size());
    ASSERT_EQ(names.table.RecordCount(), totals.size());

    for (m.table.First(); !m.table.Eof(); m.table.Next()) {
        const QString dish = m.table.FieldByName("Name").asString();
        SCOPED_TRACE(dish.toStdString());
        ASSERT_TRUE(totals.contains(dish));
        EXPECT_EQ(m.table.FieldByName("类别").asString(), categories[dish]);
        EXPECT_EQ(m.table.FieldByName("关联").asString(), categories[dish] + dish);
        EXPECT_DOUBLE_EQ(field(m.table, "总量"), totals[dish]);
        ASSERT_TRUE(names.table.Locate("Name", dish));
        EXPECT_EQ(names.table.FieldByName("类别").asString(), categories[dish]);
        EXPECT_DOUBLE_EQ(field(names.table, "总量"), totals[dish]);

        // The dish's energy and protein are the sums of its ingredients'.
        s.table.setFilter(DbFilter::Equal(QStringLiteral("关联"), categories[dish] + dish));
        EXPECT_EQ(s.table.RecordCount(), ingredients[dish]);
        double energy = 0, protein = 0;
        for (s.table.First(); !s.table.Eof(); s.table.Next()) {
            EXPECT_FALSE(s.table.FieldByName("BH").asString().isEmpty());
            EXPECT_FALSE(s.table.FieldByName("类别3").asString().isEmpty());
            energy += field(s.table, "Y02");
            protein += field(s.table, "Y03");
        }
        EXPECT_NEAR(field(m.table, "Y02"), energy, 0.5);
        EXPECT_NEAR(field(m.table, "Y03"), protein, 0.05);
        EXPECT_GT(field(m.table, "Y02"), 0);
    }
}

TEST(DishLibrary, IngredientNutrientsComeFromTheFoodTable) {
    // The food table's energy (Y30) and protein (Y31) per 100 g, read from the source.
    QMap<QString, std::pair<double, double>> per100;
    for (const QStringList& r : tsv("food/foods.tsv")) per100[r[1]] = {r[4].toDouble(), r[5].toDouble()};
    struct Case {
        const char* link;
        const char* food;
        double grams;
    } cases[] = {
        {"0米饭", "米饭(蒸,籼米)", 150},
        {"7绿豆粥", "绿豆", 20},
        {"1红烧肉", "猪五花肉", 250},
    };
    OpenedLibrary s("CYLib/CYBaseS.dat", CYBaseSTable());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.food);
        ASSERT_TRUE(s.table.Locate(DbFilter::Equal(QStringLiteral("关联"), QString::fromUtf8(c.link)) &&
                                   DbFilter::Equal(QStringLiteral("原料名称"), QString::fromUtf8(c.food))));
        const auto [energy, protein] = per100.value(QString::fromUtf8(c.food));
        ASSERT_GT(energy, 0);
        EXPECT_DOUBLE_EQ(field(s.table, "用量"), c.grams);
        EXPECT_NEAR(field(s.table, "Y02"), energy * c.grams / 100, 0.5);
        EXPECT_NEAR(field(s.table, "Y03"), protein * c.grams / 100, 0.05);
    }
}

// Per 100 g a dish holds what a bowl of it holds: a porridge or soup its
// water, a staple the cooked food, not the raw grain or flour.
TEST(DishLibrary, EnergyAndWaterPer100gAsServed) {
    struct Band {
        const char* what;
        std::function<bool(const QString& name, const QString& category)> holds;
        double kcalMin, kcalMax, waterMin;  // per 100 g
    };
    const Band bands[] = {
        {"porridge", [](const QString& n, const QString&) { return n.endsWith(u'粥'); }, 20, 100, 85},
        {"soup", [](const QString& n, const QString&) { return n.endsWith(u'汤') || n.endsWith(u'羹'); }, 10, 80, 90},
        {"staple", [](const QString&, const QString& c) { return c == u"0"; }, 100, 300, 25},
        {"any other dish", [](const QString&, const QString&) { return true; }, 20, 500, 35},
    };
    OpenedLibrary m("CYLib/CYBaseM.dat", CYBaseMTable());
    ASSERT_GT(m.table.RecordCount(), 0);
    for (m.table.First(); !m.table.Eof(); m.table.Next()) {
        const QString dish = m.table.FieldByName("Name").asString();
        const QString category = m.table.FieldByName("类别").asString();
        const double total = field(m.table, "总量");
        ASSERT_GT(total, 0) << dish.toStdString();
        const double kcal = field(m.table, "Y02") / total * 100, water = field(m.table, "Y01") / total * 100;
        for (const Band& b : bands) {
            if (!b.holds(dish, category)) continue;
            SCOPED_TRACE(testing::Message() << dish.toStdString() << " as a " << b.what << ": " << kcal << " kcal, "
                                            << water << " g water per 100 g");
            EXPECT_GE(kcal, b.kcalMin);
            EXPECT_LE(kcal, b.kcalMax);
            EXPECT_GE(water, b.waterMin);
            break;
        }
    }
}

// The sample library as a cook reads it: a dish holds what its name says,
// cold dressed dishes are filed as cold dishes, laver goes in dried.
TEST(DishLibrary, AsACookFilesIt) {
    QMap<QString, QString> categories;
    QMap<QString, QMap<QString, double>> rows;  // dish -> food -> grams
    for (const QStringList& r : tsv("dishes/dishes.tsv")) {
        categories[r[0]] = r[1];
        rows[r[0]][r[2]] = r[3].toDouble();
    }
    // 麻婆豆腐 is a meat dish with its meat.
    ASSERT_TRUE(categories.contains("麻婆豆腐"));
    EXPECT_EQ(categories["麻婆豆腐"], "1");
    OpenedLibrary s("CYLib/CYBaseS.dat", CYBaseSTable());
    s.table.setFilter(DbFilter::Equal(QStringLiteral("关联"), QStringLiteral("1麻婆豆腐")));
    bool meat = false;
    for (s.table.First(); !s.table.Eof(); s.table.Next())
        meat = meat || s.table.FieldByName("类别3").asString() == "畜禽肉类";
    EXPECT_TRUE(meat);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        const QString& dish = it.key();
        SCOPED_TRACE(dish.toStdString());
        // Named for an ingredient: it holds it.
        for (const char* part : {"皮蛋", "紫菜", "豆腐", "黄瓜", "海带", "菠菜", "番茄", "排骨", "鸡"}) {
            if (!dish.contains(QString::fromUtf8(part))) continue;
            bool held = false;
            for (const QString& food : it.value().keys()) held = held || food.contains(QString::fromUtf8(part));
            EXPECT_TRUE(held) << part;
        }
        // Dressed or served cold: 冷菜类.
        for (const char* cold : {"拌", "拍", "白切", "凉"})
            if (dish.contains(QString::fromUtf8(cold))) {
                EXPECT_EQ(categories[dish], "4") << cold;
            }
        // Laver is bought dried; a bowl of soup takes a few grams.
        for (auto f = it.value().cbegin(); f != it.value().cend(); ++f)
            if (f.key().startsWith("紫菜")) {
                EXPECT_EQ(f.key(), "紫菜(干)");
                EXPECT_LE(f.value(), 10);
            }
    }
}
