// The transfer of saved days into a menu database, without a window: the
// rows as an independent reader (Python's sqlite3) sees them, the error
// file, received files that must change nothing, and a run killed half-way.
#include "reports/MenuTransfer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstdio>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Workspaces.h"
#include "platform/TextCodec.h"
#include "reports/MenuDayFiles.h"
#include "support/KillChild.h"
#include "support/PythonTool.h"
#include "support/RawArchive.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

using menu_fixture::Dish;
using menu_fixture::Food;

const char* const kKillChildVar = "SOTRA_MENU_KILL_CHILD";

// Y02 energy, Y03 protein, Y04 fat, Y07 cholesterol, Y12 thiamin, Y24 magnesium.
Food food(const QString& name, double energy, double protein, double fat, QMap<int, double> more = {}) {
    Food f{name, 100, more};
    f.y[2] = energy;
    f.y[3] = protein;
    f.y[4] = fat;
    return f;
}

// The menu database's tables as Python's sqlite3 reads them.
QJsonObject readMenuDatabase(const QString& folder) {
    return QJsonDocument::fromJson(runPythonTool(QStringLiteral("tests/reports/menu_db.py"), {folder}))
        .object();
}

QJsonArray rowsOf(const QJsonObject& db, const QString& file) { return db.value(file).toArray(); }

QStringList column(const QJsonArray& rows, const QString& field) {
    QStringList out;
    for (const QJsonValue& r : rows) out << r.toObject().value(field).toVariant().toString();
    return out;
}

class MenuTransferTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter prompts;
    TDataModule1 dm;
    QString source, target;

    void SetUp() override {
        QFile::copy(TestFolder::sourcePath(QStringLiteral("data/Options.ini")), tf.path(QStringLiteral("Options.ini")));
        QFile(tf.path(QStringLiteral("Options.ini"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        tf.mkdir(QStringLiteral("Working"));
        tf.mkdir(QStringLiteral("Temp_"));
        source = tf.mkdir(QStringLiteral("UserFile/Days")) + u'/';
        target = tf.mkdir(QStringLiteral("UserFile/MenuTransfer")) + u'/';
        QList<QStringList> names{{"番茄", "番茄", "蔬菜类"}, {"西红柿", "番茄", "蔬菜类"},
                                 {"鸡蛋", "鸡蛋", "蛋类"},   {"大米", "大米", "谷类"},
                                 {"小麦粉", "面粉", "谷类"}, {"牛奶", "牛奶", "奶类"}};
        for (int i = 1; i <= 31; ++i)
            names << QStringList{QStringLiteral("菜%1").arg(i), QStringLiteral("菜%1").arg(i), QStringLiteral("蔬菜类")};
        menu_fixture::makeMenuDatabase(target, names);
    }
    void TearDown() override { CloseWorkTables(); }

    QString day(const QString& name, const QList<Dish>& dishes) {
        const QString path = source + name;
        EXPECT_TRUE(menu_fixture::writeDayFile(path, dishes));
        return path;
    }

    // 米饭 at breakfast, 番茄 in two lunch dishes, 面条 at supper; the
    // breakfast's 牛奶 is no side food.
    QList<Dish> mondayDishes() {
        return {
            {"早餐", "米饭", {food("大米", 346.5, 7.45, 0.8, {{12, 0.125}, {24, 31.5}}), food("牛奶", 54, 3, 3.2)}},
            {"午餐", "番茄炒蛋",
             {food("番茄", 20.5, 0.25, 0.2, {{7, 0.1}, {12, 0.02}, {24, 8.5}}),
              food("鸡蛋", 142.5, 12.7, 8.8, {{7, 585}, {12, 0.09}, {24, 10.5}})}},
            {"午餐", "番茄汤", {food("西红柿", 10, 0.5, 0.1)}},
            {"晚餐", "面条", {food("小麦粉", 350, 11.2, 1.5)}},
        };
    }

    // The target holds the menu database the program ships.
    void useShippedDatabase() {
        for (const QString& name : QDir(target).entryList(QDir::Files)) QFile::remove(target + name);
        for (const QString& name : QDir(shippedDatabase()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shippedDatabase() + name, target + name)) << name.toStdString();
        ASSERT_TRUE(QFileInfo::exists(target + kMenuFoodNameFile));
    }
    static QString shippedDatabase() { return QStringLiteral(SOTRA_BINARY_DIR "/basedata/UserFile/MenuTransfer/"); }
    QStringList sideFoods(const QJsonObject& dayRow) {
        QStringList sides;
        for (int i = 1; i <= 30; ++i)
            if (const QJsonValue v = dayRow.value(QStringLiteral("副食%1").arg(i)); !v.isNull()) sides << v.toString();
        return sides;
    }

    QStringList errorFileLines() {
        QFile f(MenuErrorFilePath());
        if (!f.open(QIODevice::ReadOnly)) return {};
        QString text = fromGbk(f.readAll());
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }
};

TEST(MenuRounding, NamedTableThroughTheOneRoutine) {
    struct Case {
        const char* what;
        RoundingRule rule;
        double in, out;
    };
    const Case cases[] = {
        {"half to even below", {2}, 0.125, 0.12},
        {"half to even above", {2}, 0.375, 0.38},
        {"one decimal half to even", {1}, 0.25, 0.2},
        {"whole half to even down", {0}, 2.5, 2},
        {"whole half to even up", {0}, 3.5, 4},
        {"negative half", {0}, -2.5, -2},
        {"kept as it is", {-1}, 585.1000000001, 585.1000000001},
        {"away on the decimal text", {2, HalfRule::AwayOnDecimalText}, 0.125, 0.13},
        {"decimal text 1.005", {2, HalfRule::AwayOnDecimalText}, 1.005, 1.01},
    };
    for (const Case& c : cases) EXPECT_EQ(RoundByRule(c.rule, c.in), c.out) << c.what;

    // The menu database's table: which field rounds how.
    const auto& map = MenuNutrientMap();
    ASSERT_EQ(map.size(), 22u);
    auto rule = [&](const char16_t* field) {
        for (const MenuNutrientField& f : map)
            if (QString::fromUtf16(f.field) == QString::fromUtf16(field)) return f;
        ADD_FAILURE() << "no field";
        return map[0];
    };
    EXPECT_TRUE(rule(u"能量").wholeRows);
    EXPECT_TRUE(rule(u"镁").wholeRows);
    EXPECT_EQ(rule(u"硫胺素").nutrient, 12);
    EXPECT_EQ(rule(u"硫胺素").dishTotal.decimals, 2);
    EXPECT_EQ(rule(u"胆固醇").dishTotal.decimals, -1);
    EXPECT_EQ(rule(u"尼克酸").nutrient, 19);
    EXPECT_EQ(rule(u"维生素E").nutrient, 10);
}

TEST(MenuStaples, KindsOfDishNames) {
    const QList<std::pair<const char*, const char*>> cases{
        {"米饭", "通常"},     {"果酱面包", "通常"}, {"饺子", "饺子"}, {"水饺", "饺子"},
        {"炸酱面", "面条"},   {"包子", "包子"},     {"米饭 ", ""},    {"番茄炒蛋", ""}};
    for (const auto& [dish, kind] : cases)
        EXPECT_EQ(StapleKindOf(QString::fromUtf8(dish)), QString::fromUtf8(kind)) << dish;
}

TEST_F(MenuTransferTest, BatchWritesDaysDishesAndIngredients) {
    day(QStringLiteral("周一.Dtx"), mondayDishes());
    // 31 side foods at lunch: the 31st has no field left.
    QList<Food> many;
    for (int i = 1; i <= 31; ++i) many << food(QStringLiteral("菜%1").arg(i), 10 + i, 1, 1);
    day(QStringLiteral("周二.Dtx"), {{"午餐", "大杂烩", many}, {"晚餐", "饺子", {food("小麦粉", 300, 9, 1)}}});
    // Not listed: the extension's letter case differs.
    day(QStringLiteral("周三.dtx"), mondayDishes());

    ASSERT_TRUE(RunMenuBatch(source, target, false)) << prompts.texts().join(u'|').toStdString();
    const QJsonObject db = readMenuDatabase(target);
    const QJsonArray days = rowsOf(db, kMenuDayFile);
    ASSERT_EQ(days.size(), 2);
    const QJsonObject mon = days[0].toObject(), tue = days[1].toObject();
    EXPECT_EQ(mon.value("BH").toString(), "周一");
    EXPECT_EQ(tue.value("BH").toString(), "周二");
    // The last dish with a staple kind wins.
    EXPECT_EQ(mon.value("主食1").toString(), "面条");
    EXPECT_EQ(tue.value("主食1").toString(), "饺子");
    // Side foods of lunch and supper once each; breakfast's milk is none.
    EXPECT_EQ(mon.value("副食1").toString(), "番茄");
    EXPECT_EQ(mon.value("副食2").toString(), "鸡蛋");
    EXPECT_TRUE(mon.value("副食3").isNull());
    EXPECT_EQ(tue.value("副食30").toString(), "菜30");
    for (const QString& k : tue.keys()) EXPECT_NE(tue.value(k).toString(), "菜31") << k.toStdString();
    // Day totals as result page 0 shows them: energy whole (half to even
    // of 923.5), the rest to their page decimals.
    EXPECT_EQ(mon.value("能量").toInt(), 924);
    EXPECT_DOUBLE_EQ(mon.value("蛋白质").toDouble(), 35.1);
    EXPECT_DOUBLE_EQ(mon.value("脂肪").toDouble(), 14.6);

    // Dishes per meal table; totals by the menu database's rounding table.
    const QJsonArray lunch = rowsOf(db, "Food_Mlc.DAT");
    ASSERT_EQ(column(lunch, "名称"), (QStringList{"番茄炒蛋", "番茄汤", "大杂烩"}));
    const QJsonObject eggs = lunch[0].toObject();
    EXPECT_EQ(eggs.value("编号").toString(), "周一");
    EXPECT_EQ(eggs.value("关联").toString(), "周一番茄炒蛋");
    EXPECT_EQ(eggs.value("能量").toInt(), 162);               // 20 + 142: each row whole first
    EXPECT_DOUBLE_EQ(eggs.value("镁").toDouble(), 18);        // 8 + 10
    EXPECT_DOUBLE_EQ(eggs.value("蛋白质").toDouble(), 13);    // 12.95 -> 13.0
    EXPECT_DOUBLE_EQ(eggs.value("硫胺素").toDouble(), 0.11);
    EXPECT_DOUBLE_EQ(eggs.value("胆固醇").toDouble(), 585.1);  // not rounded
    const QJsonObject rice = rowsOf(db, "Food_Mbf.DAT")[0].toObject();
    EXPECT_DOUBLE_EQ(rice.value("硫胺素").toDouble(), 0.12);  // 0.125 half to even
    EXPECT_EQ(rice.value("能量").toInt(), 346 + 54);           // 346.5 -> 346
    EXPECT_DOUBLE_EQ(rice.value("镁").toDouble(), 32);         // 31.5 -> 32
    EXPECT_EQ(rowsOf(db, "Food_Msp.DAT").size(), 2);

    const QJsonArray lunchFoods = rowsOf(db, "Food_Slc.DAT");
    ASSERT_EQ(lunchFoods.size(), 3 + 31);
    const QJsonObject tomato = lunchFoods[0].toObject();
    EXPECT_EQ(tomato.value("关联").toString(), "周一番茄炒蛋");
    EXPECT_EQ(tomato.value("原料名称").toString(), "番茄");
    EXPECT_DOUBLE_EQ(tomato.value("用量").toDouble(), 100);
    EXPECT_EQ(tomato.value("单位").toString(), "克");
    EXPECT_EQ(tomato.value("原料简称").toString(), "番茄");

    // Marks: the last row of each short name used by a side food.
    const QJsonArray names = rowsOf(db, kMenuFoodNameFile);
    QStringList marked;
    for (const QJsonValue& r : names)
        if (r.toObject().value("Bji").toString() == "*") marked << r.toObject().value("食物名称").toString();
    EXPECT_EQ(marked.size(), 2 + 31);
    EXPECT_TRUE(marked.contains("西红柿"));
    EXPECT_FALSE(marked.contains("番茄"));
    EXPECT_TRUE(marked.contains("菜31"));
    EXPECT_FALSE(marked.contains("牛奶"));

    EXPECT_EQ(errorFileLines(), (QStringList{"以下文件发现异常：", "------------------"}));
    // Workspace 0 holds the last day, with its file as its path.
    EXPECT_EQ(shownDay().dataFileNames[0], source + QStringLiteral("周二"));
    // The stage is gone.
    EXPECT_EQ(QDir(target).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

TEST_F(MenuTransferTest, RefusedFilesAndDishesAreErrorLines) {
    day(QStringLiteral("a周一.Dtx"), mondayDishes());
    // The same totals under another name.
    day(QStringLiteral("b同样.Dtx"), mondayDishes());
    tf.write(QStringLiteral("UserFile/Days/c坏.Dtx"), "this is not an archive");
    tf.write(QStringLiteral("UserFile/Days/d空.Dtx"), rawArchive({{"FILE:LIST", ""}}));
    tf.write(QStringLiteral("UserFile/Days/e周.Dtx"),
             rawArchive({{"FILE:LIST", "c:\\x\\working\\sotra2.ini\t0=3\r\n"}, {"c:\\x\\working\\sotra2.ini", "a=1"}}));
    day(QStringLiteral("f清单.Dtx"), {{"早餐", "食谱**早餐", {food("大米", 100, 2, 1)}}});
    day(QStringLiteral("g全日.Dtx"), {{"午餐", "炒青菜", {food("菜1", 30, 2, 1)}},
                                     {"全日", "零食", {food("菜2", 40, 1, 1)}},
                                     {"晚餐", "空菜", {}},
                                     {"晚加餐", "水果", {food("菜3", 50, 1, 1)}}});
    // 13 + 20 bytes: the dish key would be cut to 30.
    day(QStringLiteral("h长名字的文件.Dtx"), {{"午餐", "一道名字很长很长的菜", {food("菜4", 70, 3, 1)}},
                                         {"晚餐", "短名", {food("菜5", 80, 3, 1)}}});
    day(QStringLiteral("i无能量.Dtx"), {{"午餐", "白水", {food("水", 0, 0, 0)}}});
    day(QStringLiteral("j名字超过十个汉字的文件名称.Dtx"), mondayDishes());

    ASSERT_TRUE(RunMenuBatch(source, target, false));
    EXPECT_EQ(errorFileLines(),
              (QStringList{
                  "以下文件发现异常：",
                  "------------------",
                  "b同样 --营养素含量重复，不能录入",
                  "c坏.Dtx --解压缩失败，可能不是本软件的压缩包文件、或已损坏",
                  "d空.Dtx --是一个空压缩包文件，或此文件已损坏",
                  "e周.Dtx --是多日压缩包文件，不能载入",
                  "f清单.Dtx --是没有菜肴名称的食材列表文件，不能录入",
                  "g全日-- 源主库“零食” 餐别为全日，不能拷贝",
                  "源文件 g全日  --晚餐辅库为空",
                  "g全日-- 源主库“水果” 餐别为晚加餐，目标库没有此餐别，未拷贝",
                  "h长名字的文件-- 源主库“一道名字很长很长的菜” 文件名与菜肴名称合计超过30个字节，不能拷贝",
                  "i无能量 --获取的能量、蛋白质、脂肪数值有空缺，不能录入",
              }));
    // The 21-byte name: a box, no line.
    EXPECT_TRUE(prompts.showedText(QStringLiteral("导入的文件名最多为10个中文汉字，或20个英文字母。")));

    const QJsonObject db = readMenuDatabase(target);
    // Days with a refused dish get no day row; their other dishes stay.
    EXPECT_EQ(column(rowsOf(db, kMenuDayFile), "BH"), QStringList{"a周一"});
    EXPECT_EQ(column(rowsOf(db, "Food_Mlc.DAT"), "名称"), (QStringList{"番茄炒蛋", "番茄汤", "炒青菜"}));
    EXPECT_EQ(column(rowsOf(db, "Food_Msp.DAT"), "名称"), (QStringList{"面条", "短名"}));
    for (const QString& link : column(rowsOf(db, "Food_Slc.DAT"), "关联"))
        EXPECT_FALSE(link.startsWith(QStringLiteral("h长名字"))) << link.toStdString();

    // The same folder again: every day is there by name already.
    ASSERT_TRUE(RunMenuBatch(source, target, false));
    EXPECT_TRUE(errorFileLines().contains(QStringLiteral("a周一 --文件名称重复，不能录入")));
    EXPECT_EQ(column(rowsOf(readMenuDatabase(target), kMenuDayFile), "BH"), QStringList{"a周一"});

    // Emptied when asked: a run from scratch.
    ASSERT_TRUE(RunMenuBatch(source, target, true));
    EXPECT_EQ(column(rowsOf(readMenuDatabase(target), "Food_Mlc.DAT"), "名称"),
              (QStringList{"番茄炒蛋", "番茄汤", "炒青菜"}));
}

// The dish key (file name + dish name) fills the 30 bytes of the dish
// table's 关联 at most; one byte more would be cut and is refused.
TEST_F(MenuTransferTest, DishKeyOfThirtyBytesIsTheLongestCopied) {
    // The day's key (its file name) and a dish of ten 菜, 20 bytes.
    const struct {
        const char* file;
        int keyBytes;
        bool copied;
    } cases[] = {{"k29-12345", 29, true}, {"k30-123456", 30, true}, {"k31-1234567", 31, false}};
    const QString dish(10, u'菜');
    int energy = 100;
    for (const auto& c : cases) {
        ASSERT_EQ(toGbk(QString::fromUtf8(c.file) + dish).size(), c.keyBytes) << c.file;
        day(QString::fromUtf8(c.file) + QStringLiteral(".Dtx"), {{"午餐", dish, {food("番茄", energy++, 1, 1)}}});
    }
    ASSERT_TRUE(RunMenuBatch(source, target, false));
    const QJsonObject db = readMenuDatabase(target);
    const QStringList days = column(rowsOf(db, kMenuDayFile), "BH");
    const QStringList links = column(rowsOf(db, "Food_Mlc.DAT"), "关联");
    const QStringList foodLinks = column(rowsOf(db, "Food_Slc.DAT"), "关联");
    const QStringList errors = errorFileLines();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString bh = QString::fromUtf8(c.file), key = bh + dish;
        const QString refused = bh + QStringLiteral("-- 源主库“") + dish +
                                QStringLiteral("” 文件名与菜肴名称合计超过30个字节，不能拷贝");
        EXPECT_EQ(days.contains(bh), c.copied);
        // Copied whole: the dish and its ingredient carry the same uncut key.
        EXPECT_EQ(links.contains(key), c.copied);
        EXPECT_EQ(foodLinks.contains(key), c.copied);
        EXPECT_EQ(errors.contains(refused), !c.copied);
    }
}

// A day file that cannot be unpacked is said in Chinese while the batch goes
// on: "解压缩失败: " and the archive's reason; the file is a line of the list.
TEST_F(MenuTransferTest, UnpackFailureIsSaidInChinese) {
    QByteArray notEc2 = rawArchive({{"FILE:LIST", "c:\\x\\temp_\\sotra.ini\t0=3\r\n"}, {"c:\\x\\temp_\\sotra.ini", "a=1"}});
    notEc2.replace(notEc2.lastIndexOf("EC2"), 3, "XY2");
    QByteArray badChunk = rawArchive({{"FILE:LIST", "c:\\x\\temp_\\sotra.ini\t0=3\r\n"}, {"c:\\x\\temp_\\sotra.ini", "abc"}});
    // The raw chunk (count -3) turned into a compressed one that does not inflate.
    const qsizetype chunk = badChunk.lastIndexOf("abc") - 4;
    badChunk[chunk] = 3;
    for (int i = 1; i < 4; ++i) badChunk[chunk + i] = 0;
    const struct {
        const char* file;
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {"a不是压缩包.Dtx", "this is not an archive", "解压缩失败: 压缩包文件不能读取"},
        {"b段首不对.Dtx", notEc2, "解压缩失败: 不是有效的压缩包文件"},
        {"c数据坏.Dtx", badChunk, "解压缩失败: 压缩数据已损坏"},
    };
    QStringList said, lines;
    for (const auto& c : cases) {
        tf.write(QStringLiteral("UserFile/Days/") + QString::fromUtf8(c.file), c.bytes);
        said << QString::fromUtf8(c.said);
        lines << QString::fromUtf8(c.file) + UnpackErrorText(kUnpackFailed);
    }
    day(QStringLiteral("d好.Dtx"), mondayDishes());

    ASSERT_TRUE(RunMenuBatch(source, target, false));
    EXPECT_EQ(prompts.texts(), said);
    EXPECT_EQ(errorFileLines().mid(2), lines);
    EXPECT_EQ(column(rowsOf(readMenuDatabase(target), kMenuDayFile), "BH"), QStringList{"d好"});
}

// A target the tables cannot be written beside (a full disk: the file size
// limit fails every write past 1 KB, also for root) is said as a disk error
// naming the file, once, and the run stops with the database as it was.
TEST_F(MenuTransferTest, FullDiskIsADiskErrorNamingTheFile) {
    day(QStringLiteral("周一.Dtx"), mondayDishes());
    const auto before = menu_fixture::folderBytes(target);
    for (const QByteArray& bytes : before) ASSERT_GT(bytes.size(), 1024);
    bool ran = false;
    {
        struct FileSizeLimit {
            rlimit old{};
            void (*oldHandler)(int) = nullptr;
            FileSizeLimit() {
                getrlimit(RLIMIT_FSIZE, &old);
                oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // a write past it fails instead of ending the test
                rlimit small = old;
                small.rlim_cur = 1024;
                setrlimit(RLIMIT_FSIZE, &small);
            }
            ~FileSizeLimit() {
                setrlimit(RLIMIT_FSIZE, &old);
                std::signal(SIGXFSZ, oldHandler);
            }
        } limit;
        ran = RunMenuBatch(source, target, false);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(prompts.texts(), QStringList{DiskErrorText(target + MenuDishFiles()[0])});
    EXPECT_EQ(menu_fixture::folderBytes(target), before);
    EXPECT_EQ(QDir(target).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_TRUE(shownDay().dataFileNames[0].isEmpty());
}

// The menu database the program ships: its food name list gives a day's
// side foods (short names, lunch and supper, each once) and the
// ingredients' short names.
TEST_F(MenuTransferTest, ShippedDatabaseGivesSideFoodsAndShortNames) {
    ASSERT_NO_FATAL_FAILURE(useShippedDatabase());

    day(QStringLiteral("周五.Dtx"), {{"早餐", "牛奶燕麦", {food("牛奶", 108, 6, 6), food("燕麦片", 190, 7, 3)}},
                                    {"午餐", "青椒肉丝", {food("猪肉(瘦)", 143, 20, 6), food("辣椒(青,尖)", 20, 1, 0.3)}},
                                    {"午餐", "米饭", {food("米饭(蒸,籼米)", 195, 4, 0.4)}},
                                    {"晚餐", "回锅肉", {food("猪肉(肥瘦)", 395, 13, 37), food("大白菜", 15, 1, 0.1)}}});
    ASSERT_TRUE(RunMenuBatch(source, target, false)) << prompts.texts().join(u'|').toStdString();
    const QJsonObject db = readMenuDatabase(target);
    const QJsonArray days = rowsOf(db, kMenuDayFile);
    ASSERT_EQ(days.size(), 1) << errorFileLines().join(u'|').toStdString();
    // 猪肉(瘦) and 猪肉(肥瘦) are one side food; rice is none, nor breakfast's milk.
    EXPECT_EQ(sideFoods(days[0].toObject()), (QStringList{"猪肉", "辣椒", "大白菜"}));
    EXPECT_EQ(column(rowsOf(db, "Food_Slc.DAT"), "原料简称"), (QStringList{"猪肉", "辣椒", "米饭"}));
    EXPECT_EQ(column(rowsOf(db, "Food_Sbf.DAT"), "原料简称"), (QStringList{"牛奶", "燕麦片"}));
}

// Every food group of the shipped list is a side-food group or none, by the
// food table's own names: its beans (杂豆类) and milk powders (奶粉) are
// side foods as the tubers, soybeans, vegetables, meat, fish, milk and eggs.
TEST_F(MenuTransferTest, EveryShippedFoodGroupIsClassified) {
    const QStringList side{"薯类", "大豆类", "杂豆类", "蔬菜类", "畜禽肉类", "鱼虾类", "奶类", "奶粉", "蛋类"};
    const QStringList other{"谷类", "水果类", "坚果类", "油脂类", "盐类", "糖类", "饮料类", "酒类", "调味品类", "其他"};
    const QJsonArray foods = rowsOf(readMenuDatabase(shippedDatabase()), kMenuFoodNameFile);
    ASSERT_FALSE(foods.isEmpty());
    QSet<QString> shipped;
    for (const QJsonValue& f : foods) shipped.insert(f.toObject().value("类别3").toString());
    // A group the table gains must be placed here.
    EXPECT_EQ(shipped, QSet<QString>(side.begin(), side.end()) + QSet<QString>(other.begin(), other.end()));
    for (const QString& g : side) EXPECT_TRUE(IsSideFoodGroup(g)) << g.toStdString();
    for (const QString& g : other) EXPECT_FALSE(IsSideFoodGroup(g)) << g.toStdString();
}

// Beans in a supper's porridge and a milk powder at lunch are side foods of
// the day under their short names, and their names are marked as used.
TEST_F(MenuTransferTest, BeansAndMilkPowdersOfTheShippedTableAreSideFoods) {
    ASSERT_NO_FATAL_FAILURE(useShippedDatabase());
    day(QStringLiteral("周六.Dtx"), {{"早餐", "米饭", {food("米饭(蒸,籼米)", 195, 4, 0.4)}},
                                    {"午餐", "冲奶粉", {food("全脂奶粉(强化维生素D)", 250, 13, 13)}},
                                    {"晚餐", "绿豆粥", {food("绿豆", 110, 7, 0.3), food("大米(粳,标一)", 120, 3, 0.2)}}});
    ASSERT_TRUE(RunMenuBatch(source, target, false)) << prompts.texts().join(u'|').toStdString();
    const QJsonObject db = readMenuDatabase(target);
    const QJsonArray days = rowsOf(db, kMenuDayFile);
    ASSERT_EQ(days.size(), 1) << errorFileLines().join(u'|').toStdString();
    EXPECT_EQ(sideFoods(days[0].toObject()), (QStringList{"全脂奶粉", "绿豆"}));
    QStringList marked;
    for (const QJsonValue& f : rowsOf(db, kMenuFoodNameFile))
        if (f.toObject().value("Bji").toString() == "*") marked << f.toObject().value("SwName").toString();
    marked.sort();  // in the list's order; one row per short name
    EXPECT_EQ(marked, (QStringList{"全脂奶粉", "绿豆"}));
}

TEST_F(MenuTransferTest, HostileDayFileChangesNothing) {
    // A good day first, so workspace 0 and the database hold something.
    day(QStringLiteral("a好.Dtx"), mondayDishes());
    ASSERT_TRUE(RunMenuBatch(source, target, false));
    QDir(source).remove(QStringLiteral("a好.Dtx"));
    const auto databaseBefore = menu_fixture::folderBytes(target);
    const auto workingBefore = menu_fixture::folderBytes(tf.path(QStringLiteral("Working")));

    const QByteArray list = "c:\\x\\temp_\\sotra.ini\t0=3\r\n";
    tf.write(QStringLiteral("UserFile/Days/b.Dtx"),
             rawArchive({{"FILE:LIST", list}, {"../../Working/Sotra0_s.dat", "x"}, {"../evil", "abc"}}));
    tf.write(QStringLiteral("UserFile/Days/c.Dtx"),
             rawArchive({{"FILE:LIST", list}, {"c:\\x\\sotra_s.dat", "not a table"}, {"c:\\x\\sotra.ini", "a=1"}}));
    tf.write(QStringLiteral("UserFile/Days/d.Dtx"),
             rawArchive({{"FILE:LIST", list}, {"c:\\x\\temp_\\sotra.ini", "[SotraOption]\r\nPage=0\r\n"}}));
    ASSERT_TRUE(RunMenuBatch(source, target, false));

    const QStringList lines = errorFileLines();
    EXPECT_EQ(lines.mid(2), (QStringList{"b.Dtx --解压缩失败，可能不是本软件的压缩包文件、或已损坏",
                                         "c.Dtx --解压缩后文件打开异常，不能录入",
                                         "d.Dtx --解压缩后文件打开异常，不能录入"}));
    // The run rewrote the database with nothing new: same rows, same marks.
    const QJsonObject db = readMenuDatabase(target);
    EXPECT_EQ(column(rowsOf(db, kMenuDayFile), "BH"), QStringList{"a好"});
    EXPECT_EQ(menu_fixture::folderBytes(tf.path(QStringLiteral("Working"))), workingBefore);
    EXPECT_EQ(databaseBefore.keys(), menu_fixture::folderBytes(target).keys());
    EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("evil"))));
    EXPECT_FALSE(QFileInfo::exists(tf.path(QStringLiteral("UserFile/evil"))));
    EXPECT_TRUE(QDir(tf.path(QStringLiteral("Temp_"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(MenuTransferTest, MissingTablesStopTheRunBeforeAnything) {
    QFile::remove(target + kMenuDayFile);
    day(QStringLiteral("周一.Dtx"), mondayDishes());
    const auto before = menu_fixture::folderBytes(target);
    EXPECT_FALSE(RunMenuBatch(source, target, false));
    EXPECT_TRUE(prompts.showedText(QStringLiteral("FoodID.DAT")));
    EXPECT_EQ(menu_fixture::folderBytes(target), before);
    EXPECT_TRUE(shownDay().dataFileNames[0].isEmpty());

    // A damaged dish table: said, and the other tables are written.
    menu_fixture::createTable(target, kMenuDayFile, MenuDayTable());
    QFile::remove(target + "Food_Mbf.DAT");
    tf.write(QStringLiteral("UserFile/MenuTransfer/Food_Mbf.DAT"), "damaged");
    prompts.shown.clear();
    EXPECT_TRUE(RunMenuBatch(source, target, false));
    EXPECT_TRUE(prompts.showedText(QStringLiteral("数据DBIST_M打开错误")));
    EXPECT_TRUE(errorFileLines().contains(QStringLiteral("在拷贝 周一 文件时，早餐目标库打开失败")));
    EXPECT_EQ(column(rowsOf(readMenuDatabase(target), "Food_Mlc.DAT"), "名称"), (QStringList{"番茄炒蛋", "番茄汤"}));
}

// The child of the kill test: one batch over the folder it is given.
[[noreturn]] void transferUntilKilled(const QString& root) {
    runState() = RunState{};
    setProgramFolder(root);
    ScriptedPrompter sp;
    TDataModule1 dm;
    armKillPoints();
    announceKillChildReady();
    const bool ok = RunMenuBatch(root + QStringLiteral("UserFile/Days/"), root + QStringLiteral("UserFile/MenuTransfer/"),
                                 false);
    std::printf(ok ? "done\n" : "failed\n");
    std::fflush(stdout);
    std::_Exit(0);
}

TEST_F(MenuTransferTest, KillAtEveryStepLeavesTheDatabaseAsBeforeOrComplete) {
    if (qEnvironmentVariableIsSet(kKillChildVar)) transferUntilKilled(qEnvironmentVariable(kKillChildVar));
    constexpr int kDays = 3;
    for (int i = 0; i < kDays; ++i) {
        QList<Dish> dishes = mondayDishes();
        dishes[0].foods[0].y[2] = 300 + i;  // no two days alike
        day(QStringLiteral("d%1.Dtx").arg(i, 2, 10, QLatin1Char('0')), dishes);
    }
    auto before = menu_fixture::folderBytes(target);
    before.remove(QStringLiteral("Error.txt"));

    // Every run starts from the database as it was, with nothing beside it.
    const auto prepare = [&] {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QFile f(target + it.key());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(it.value()), it.value().size());
        }
    };
    sweepKillPoints(kKillChildVar, tf.root(),
                    QStringLiteral("MenuTransferTest.KillAtEveryStepLeavesTheDatabaseAsBeforeOrComplete"), prepare,
                    [&](const QString&) {
                        // The next run first finishes or drops what the kill left.
                        FinishInterruptedTransfer(target);
                        EXPECT_EQ(QDir(target).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                                  QStringList{});
                        auto after = menu_fixture::folderBytes(target);
                        after.remove(QStringLiteral("Error.txt"));
                        const int rows = int(rowsOf(readMenuDatabase(target), kMenuDayFile).size());
                        EXPECT_TRUE(after == before || rows == kDays) << rows << " day rows";
                    });
}

}  // namespace
