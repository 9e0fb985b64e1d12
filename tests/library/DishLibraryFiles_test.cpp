// Dish library files: a save opened in a fresh program folder, tables read
// by an independent reader and written by an independent writer (also the
// 28-column layout), hostile files that change nothing, saves that fail or
// are killed and leave CYLib/, the previous file and CyDBName as they were,
// the AppendLibrary merge and the save of the current category.
#include "library/DishLibraryFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>
#include <ostream>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/backup.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "platform/WriteFailure.h"
#include "support/KillChild.h"
#include "support/PythonTool.h"
#include "support/RawArchive.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// This is the Python helper that runPythonTool and pythonWrittenTable use to read and write
// archive tables with Python's sqlite3.
const QString kCysTool = QStringLiteral("tests/library/cys_tool.py");
// When this variable is set, the test process is the saving child, and the variable's value is the
// folder it saves in.
const char* const kChildVar = "SOTRA_CYS_KILL_CHILD";

// The category may be 0. An empty text means the dish gets no text row.
struct Dish {
    QString name;
    int category;
    QList<QPair<QString, double>> foods;
    QString text;
};

// A library as the window leaves it in a folder: <prefix>M/S/T.Dat.
void writeLibrary(const QString& folder, const QString& prefix, const QList<Dish>& dishes) {
    // The earlier files of this prefix are removed so that CreateTable starts each table empty.
    for (const char* t : {"M.Dat", "S.Dat", "T.Dat"}) QFile::remove(folder + prefix + QLatin1String(t));
    DbTable m, s, t;
    applyLayout(m, CYBaseMTable());
    applyLayout(s, CYBaseSTable());
    applyLayout(t, CYBaseTTable());
    const std::pair<DbTable*, const char*> files[] = {{&m, "M.Dat"}, {&s, "S.Dat"}, {&t, "T.Dat"}};
    for (const auto& [table, name] : files) {
        table->setFolder(folder);
        table->setTableName(prefix + QLatin1String(name));
        table->CreateTable();
        table->Open();
    }
    // Each dish's link is its category digits followed by its name. Its ingredient rows get Y02 =
    // 1.5 × amount and a price of 10, and its dish row gets the summed amounts and Y02. For
    // example, 麻婆豆腐 with 200 + 50 g gets 总量 250 and Y02 375.
    for (const Dish& d : dishes) {
        const QString link = QString::number(d.category) + d.name;
        double total = 0;
        for (const auto& [food, amount] : d.foods) {
            s.Append();
            s.FieldByName("BH").setAsString("0101");
            s.FieldByName("原料名称").setAsString(food);
            s.FieldByName("用量").setAsFloat(amount);
            s.FieldByName("Y02").setAsFloat(amount * 1.5);
            s.FieldByName("单价").setAsFloat(10);
            s.FieldByName("关联").setAsString(link);
            s.FieldByName("类别3").setAsString("谷类");
            s.FieldByName("类别").setAsString(QString::number(d.category));
            s.Post();
            total += amount;
        }
        m.Append();
        m.FieldByName("Name").setAsString(d.name);
        m.FieldByName("类别").setAsString(QString::number(d.category));
        m.FieldByName("关联").setAsString(link);
        m.FieldByName("Y02").setAsFloat(total * 1.5);
        m.FieldByName("总量").setAsFloat(total);
        m.FieldByName("毛利率").setAsInteger(45);
        m.Post();
        // Only a dish with a text gets a text row, and its 做法 is that text followed by "做法".
        if (!d.text.isEmpty()) {
            t.Append();
            t.FieldByName("关联").setAsString(link);
            t.FieldByName("Field_辅料").setAsString(d.text);
            t.FieldByName("做法").setAsString(d.text + "做法");
            t.Post();
        }
    }
}

// A library's rows as sorted texts.
struct LibraryRows {
    QStringList dishes, foods, texts;
    // The defaulted equality compares the three sorted lists, which lets EXPECT_EQ compare whole
    // libraries.
    bool operator==(const LibraryRows&) const = default;
    // PrintTo is googletest's hook for printing a value in a failure. It gives the ingredient rows
    // only as a count.
    friend void PrintTo(const LibraryRows& r, std::ostream* os) {
        *os << r.dishes.join(u' ').toStdString() << " / " << r.foods.size() << " foods / "
            << r.texts.join(u' ').toStdString();
    }
};

// Each row becomes its listed fields joined by '|', and each list is sorted so that file order
// never matters. A dish row reads, for example, "1|麻婆豆腐|1麻婆豆腐|375|250|45". A table file that does
// not exist leaves its list empty.
LibraryRows readLibrary(const QString& folder, const QString& prefix = QStringLiteral("CYBase")) {
    LibraryRows r;
    auto read = [&](const char* table, std::initializer_list<const char*> fields, QStringList& out) {
        DbTable t;
        t.setFolder(folder);
        t.setTableName(prefix + QLatin1String(table));
        if (!t.Exists()) return;
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList parts;
            for (const char* f : fields) parts << t.FieldByName(QString::fromUtf8(f)).asString();
            out << parts.join(u'|');
        }
        out.sort();
    };
    read("M.Dat", {"类别", "Name", "关联", "Y02", "总量", "毛利率"}, r.dishes);
    read("S.Dat", {"关联", "原料名称", "用量", "Y02", "单价", "类别"}, r.foods);
    read("T.Dat", {"关联", "Field_辅料", "做法"}, r.texts);
    return r;
}

// An archive that cannot be restored gives empty rows. The temporary folder is removed on return.
LibraryRows readFile(const QString& file) {
    QTemporaryDir dir;
    TBackupFile archive;
    if (!archive.RestoreArchive(file, dir.path() + u'/')) return {};
    return readLibrary(dir.path() + u'/');
}

// Sections 1 to 16 are read, and only trailing empty captions are dropped. An empty caption
// between two used ones stays, as in {"A", "", "C"}.
QStringList captionsOf(const QString& file) {
    const IniFile ini(file);
    QStringList out;
    for (int i = 1; i <= 16; ++i) out << ini.readString(QString::number(i), "Caption");
    while (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
    return out;
}

// A row of `fields` by name; fields not named stay null.
QJsonArray rowOf(const DbFieldList& fields, const QHash<QString, QJsonValue>& values) {
    // A name missing from values gives a null QJsonValue, so that column is written as NULL.
    QJsonArray r;
    for (const DbFieldDef& f : fields) r.append(values.value(f.name));
    return r;
}

// The sample holds four dishes. One is in category 0, one has no text, and two share category 1.
const QList<Dish> kSample{
    {"麻婆豆腐", 1, {{"豆腐", 200}, {"猪肉", 50}}, "豆瓣"},
    {"红烧肉", 1, {{"猪肉", 300}, {"冰糖", 10}}, "冰糖"},
    {"拍黄瓜", 4, {{"黄瓜", 250}}, "蒜"},
    {"白米饭", 0, {{"稻米", 100}}, ""},
};

class DishLibraryFilesTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    QString working, cylib;

    // Working/ and CYLib/ each get a library and the default captions. CYLib/ holds only 旧菜, so
    // any save that copies Working/ into it shows. The window's tables are opened on the working
    // copy.
    void SetUp() override {
        for (const char* f : {"SdbFile", "UserFile", "Temp_"}) tf.mkdir(f);
        working = tf.mkdir("Working") + u'/';
        cylib = tf.mkdir("CYLib") + u'/';
        writeLibrary(working, "CYBase", kSample);
        ASSERT_TRUE(ResetCategoryCaptions("Working/"));
        writeLibrary(cylib, "CYBase", {{"旧菜", 2, {{"白菜", 100}}, "旧"}});
        ASSERT_TRUE(ResetCategoryCaptions("CYLib/"));
        OpenCyWorkTables();
        ASSERT_TRUE(dm.DBTable_CyBaseM.Active());
    }
    // Both write-failure switches are cleared here as well, so a test that stops early cannot
    // leave them on.
    void TearDown() override {
        setWriteFailureBelow({});
        dbSetWriteFailure(false);
    }

    // Rewrites a library in Working/ with the window's tables closed meanwhile.
    void rewrite(const QString& prefix, const QList<Dish>& dishes) {
        // writeLibrary removes and recreates the files, so the window's tables are closed before
        // it runs and opened again afterwards.
        for (DbTable* t : {&dm.DBTable_CyBaseM, &dm.DBTable_CyBaseS, &dm.DBTable_CyBaseT}) t->Close();
        writeLibrary(working, prefix, dishes);
        OpenCyWorkTables();
    }

    // The library file a different library was packed into (our packer).
    QString packedLibrary(const QList<Dish>& dishes, const QString& name) {
        QTemporaryDir dir;
        writeLibrary(dir.path() + u'/', "CYBase", dishes);
        TBackupFile archive;
        const QString file = tf.path("UserFile/" + name);
        EXPECT_TRUE(archive.BackupFiles({dir.path() + "/CYBaseM.Dat", dir.path() + "/CYBaseS.Dat",
                                         dir.path() + "/CYBaseT.Dat"},
                                        file));
        return file;
    }
};

// Only dish lines and text lines that contain the text are dropped. The ingredient lines stay as
// they are.
LibraryRows withoutDish(LibraryRows r, const QString& dishPart) {
    r.dishes.removeIf([&](const QString& d) { return d.contains(dishPart); });
    r.texts.removeIf([&](const QString& t) { return t.contains(dishPart); });
    return r;
}

TEST_F(DishLibraryFilesTest, SavedLibraryOpensTheSameInAFreshProgramFolder) {
    // A dish without ingredients is not saved, nor is its text row.
    rewrite("CYBase", kSample + QList<Dish>{{"空菜", 2, {}, "孤"}});
    IniFile(working + "CyButton.lbs").writeString("2", "Caption", "大荤菜");
    const LibraryRows expected = withoutDish(readLibrary(working), "空菜");
    // Three texts remain because 白米饭 has none.
    ASSERT_EQ(expected.dishes.size(), 4);
    ASSERT_EQ(expected.texts.size(), 3);

    const QString file = tf.path("UserFile/我的菜肴.Cys");
    ASSERT_TRUE(SaveDishLibrary(file, false, nullptr)) << sp.texts().join('|').toStdString();
    // The save copies the working library into CYLib/, writes it to the file and leaves the
    // working copy unchanged.
    EXPECT_EQ(readLibrary(cylib), expected);
    EXPECT_EQ(readLibrary(working), expected);
    EXPECT_EQ(readFile(file), expected);
    EXPECT_EQ(captionsOf(cylib + "CyButton.lbs")[1], "大荤菜");
    EXPECT_EQ(ReadOptionString("CYBase", "CyDBName"), file);
    EXPECT_TRUE(dm.DBTable_CyBaseM.Active());
    // UserCYName.Dat gets one row per saved dish with its name, category and total grams. For
    // example, 红烧肉 gets 300 + 10 = 310.
    DbTable names;
    names.setFolder(tf.path("SdbFile/"));
    names.setTableName("UserCYName.Dat");
    names.Open();
    QStringList saved;
    for (names.First(); !names.Eof(); names.Next())
        saved << names.FieldByName("Name").asString() + '|' + names.FieldByName("类别").asString() + '|' +
                     names.FieldByName("总量").asString();
    saved.sort();
    EXPECT_EQ(saved, QStringList({"拍黄瓜|4|250", "白米饭|0|100", "红烧肉|1|310", "麻婆豆腐|1|250"}));
    names.Close();
    const QByteArray bytes = tf.read("UserFile/我的菜肴.Cys");

    // The fresh folder holds only Working/. Opening the copy fills it with the saved rows and with
    // the default captions, section 2 aside.
    TestFolder fresh;
    fresh.mkdir("Working");
    const QString copy = fresh.write("UserFile/收到的.Cys", bytes);
    const OpenDishLibraryResult r = OpenDishLibraryFile(copy, kOpenLibraryMode, nullptr);
    EXPECT_TRUE(r.opened) << sp.texts().join('|').toStdString();
    EXPECT_EQ(r.file, copy);
    EXPECT_EQ(readLibrary(fresh.path("Working/")), expected);
    EXPECT_EQ(captionsOf(fresh.path("Working/CyButton.lbs")),
              QStringList({"面点主食类", "大荤菜", "素菜类", "荤素菜类", "冷菜类", "汤煲类", "特色菜", "粥羹类",
                           "药膳类", "其它"}));
    EXPECT_EQ(dm.DBTable_CyBaseM.RecordCount(), 4);  // the window's tables show the new copy
    // The tables are closed before the fresh folder is removed at the end of the scope.
    for (DbTable* t : {&dm.DBTable_CyBaseM, &dm.DBTable_CyBaseS, &dm.DBTable_CyBaseT}) t->Close();
}

// An independent reader: the link key is the category and the name, every
// ingredient and text row hangs under a saved dish, the entries come in order.
TEST_F(DishLibraryFilesTest, SavedTablesReadBackWithPythonsSqlite) {
    const QString file = tf.path("UserFile/lib.Cys");
    ASSERT_TRUE(SaveDishLibrary(file, false, nullptr));
    const QJsonObject read = QJsonDocument::fromJson(runPythonTool(kCysTool, {"read-tables", file})).object();
    QStringList entries;
    // Entry names are reduced to their lowercase last path part. The entry named file:list is
    // dropped, so only the four files are compared, in order.
    for (const QJsonValue& e : read["entries"].toArray())
        entries << e.toString().replace('\\', '/').section('/', -1).toLower();
    entries.removeAll("file:list");
    EXPECT_EQ(entries, QStringList({"cybasem.dat", "cybases.dat", "cybaset.dat", "cybutton.lbs"}));
    const QJsonObject tables = read["tables"].toObject();
    QSet<QString> links;
    for (const QJsonValue& d : tables["cybasem.dat"].toArray()) {
        const QJsonObject o = d.toObject();
        // Each dish row's key must be its category followed by its name.
        EXPECT_EQ(o["关联"].toString(), o["类别"].toString() + o["Name"].toString());
        links.insert(o["关联"].toString());
    }
    EXPECT_EQ(links.size(), kSample.size());
    // For 麻婆豆腐 the Y02 values add up to 200 × 1.5 + 50 × 1.5 = 375.
    double energy = 0;
    for (const QJsonValue& s : tables["cybases.dat"].toArray()) {
        EXPECT_TRUE(links.contains(s.toObject()["关联"].toString()));
        if (s.toObject()["关联"].toString() == "1麻婆豆腐") energy += s.toObject()["Y02"].toDouble();
    }
    EXPECT_DOUBLE_EQ(energy, 375);
    for (const QJsonValue& t : tables["cybaset.dat"].toArray())
        EXPECT_TRUE(links.contains(t.toObject()["关联"].toString()));
}

// The older layout: 28 nutrient columns in the old order, the older text
// table and the plain category list, all written by Python's sqlite3.
TEST_F(DishLibraryFilesTest, OlderLibraryOfAnIndependentWriterIsConverted) {
    // This builds the head columns, then y01 to y28 as two-digit floats, then the tail columns.
    auto oldLayout = [](std::initializer_list<DbFieldDef> head, int nutrients, std::initializer_list<DbFieldDef> tail) {
        DbFieldList f(head);
        for (int k = 1; k <= nutrients; ++k) f << dbFloat(QStringLiteral("y%1").arg(k, 2, 10, QLatin1Char('0')));
        f << tail;
        return f;
    };
    const DbFieldList dishes = oldLayout({dbString("Name", 30), dbString("类别", 2), dbString("关联", 60)}, 28,
                                         {dbInteger("毛利率"), dbString("售价", 8), dbString("PrintBJ", 2)});
    const DbFieldList foods =
        oldLayout({dbString("BH", 8), dbString("原料名称", 30), dbFloat("用量")}, 28,
                  {dbFloat("单价"), dbString("关联", 60), dbString("类别3", 18), dbString("类别", 2)});
    const DbFieldList texts{dbString("关联", 60), dbString("辅料", 200), dbString("口味", 30), dbString("特点", 200),
                            dbMemo("做法"),       dbString("性味", 50), dbString("补益功效", 100),
                            dbString("宜", 100),  dbString("忌", 100),  dbString("标签", 12)};
    // Old column k holds k + 0.25, so each new column names its source.
    QHash<QString, QJsonValue> values{{"Name", "宫保鸡丁"}, {"类别", "1"},     {"关联", "1宫保鸡丁"},
                                      {"毛利率", 50},        {"售价", "12.5"}, {"BH", "0801"},
                                      {"原料名称", "鸡胸肉"}, {"用量", 150},    {"单价", 24}, {"类别3", "畜禽肉类"}};
    for (int k = 1; k <= 28; ++k) values[QStringLiteral("y%1").arg(k, 2, 10, QLatin1Char('0'))] = k + 0.25;
    const QHash<QString, QJsonValue> text{{"关联", "1宫保鸡丁"}, {"辅料", "花生"}, {"特点", "香辣"},
                                          {"补益功效", "补气"},  {"做法", "爆炒"}, {"标签", "辣"}};
    // The entries carry Windows paths under CYLib. The plain category list is GBK text with CRLF
    // lines.
    const QString file = tf.write(
        "UserFile/old.Cys",
        rawArchive(
            {{"C:\\Sotra\\CYLib\\cybasem.dat", pythonWrittenTable(kCysTool, dishes, {rowOf(dishes, values)})},
             {"C:\\Sotra\\CYLib\\cybases.dat", pythonWrittenTable(kCysTool, foods, {rowOf(foods, values)})},
             {"C:\\Sotra\\CYLib\\cybaset.dat", pythonWrittenTable(kCysTool, texts, {rowOf(texts, text)})},
             {"C:\\Sotra\\CYLib\\cylbid.lbs", toGbk(u"主食\r\n大荤\r\n")}}));
    ASSERT_TRUE(OpenDishLibraryFile(file, kOpenLibraryMode, nullptr).opened) << sp.texts().join('|').toStdString();

    // A value of k + 0.25 means the column was taken from old column k, a 0 means the column was
    // set to zero, and nullopt means it stays NULL. For example, Y09 = 28.25 comes from y28.
    struct Case {
        const char* column;
        std::optional<double> value;  // nullopt: stays empty
    } cases[] = {
        {"Y01", 1.25},  {"Y08", 8.25},  {"Y09", 28.25}, {"Y10", 16.25}, {"Y11", 0},     {"Y12", 9.25},
        {"Y16", 15.25}, {"Y17", 0},     {"Y18", 13.25}, {"Y19", 14.25}, {"Y20", 17.25}, {"Y25", 0},
        {"Y26", 22.25}, {"Y27", 27.25}, {"Y28", 23.25}, {"Y33", 26.25}, {"Y31", {}},    {"Y38", {}},
    };
    // Both the dish table and the ingredient table must be converted by the same mapping.
    for (const char* table : {"CYBaseM.Dat", "CYBaseS.Dat"}) {
        DbTable t;
        t.setFolder(working);
        t.setTableName(table);
        t.Open();
        ASSERT_EQ(t.RecordCount(), 1) << table;
        for (const Case& c : cases) {
            const DbField& f = t.FieldByName(c.column);
            if (c.value)
                EXPECT_EQ(f.optFloat(), c.value) << table << ' ' << c.column;
            else
                EXPECT_TRUE(f.isNull()) << table << ' ' << c.column;
        }
    }
    DbTable m;
    m.setFolder(working);
    m.setTableName("CYBaseM.Dat");
    m.Open();
    // The old dish table has no 总量, so 总量 stays NULL.
    EXPECT_TRUE(m.FieldByName("总量").isNull());
    EXPECT_EQ(m.FieldByName("售价").asString(), "12.5");
    EXPECT_EQ(m.FieldByName("毛利率").asInteger(), 50);
    DbTable t;
    t.setFolder(working);
    t.setTableName("CYBaseT.Dat");
    t.Open();
    // The old text columns reappear under new names: 辅料 as Field_辅料, 特点 as Field_特点 and 补益功效 as
    // Field_功效. 功效 stays empty.
    EXPECT_EQ(t.FieldByName("Field_辅料").asString(), "花生");
    EXPECT_EQ(t.FieldByName("Field_特点").asString(), "香辣");
    EXPECT_EQ(t.FieldByName("Field_功效").asString(), "补气");
    EXPECT_EQ(t.FieldByName("做法").asString(), "爆炒");
    EXPECT_TRUE(t.FieldByName("功效").isNull());
    // Each line of the list becomes a caption of its own, in order.
    EXPECT_EQ(captionsOf(working + "CyButton.lbs"), QStringList({"主食", "大荤"}));
    m.Close();
    t.Close();

    // The current layout of that writer, appended beside the working library.
    QHash<QString, QJsonValue> current = values;
    // In the current layout every nutrient column k holds k.
    for (int k = 1; k <= 38; ++k) current[nutrientFieldName(k)] = k;
    const QString file2 =
        tf.write("UserFile/cur.Cys",
                 rawArchive({{"cybasem.dat", pythonWrittenTable(kCysTool, CYBaseMTable().fields,
                                                                {rowOf(CYBaseMTable().fields, current)})},
                             {"cybases.dat", pythonWrittenTable(kCysTool, CYBaseSTable().fields,
                                                                {rowOf(CYBaseSTable().fields, current)})},
                             {"cybutton.lbs", "[1]\r\nCaption=A\r\n[3]\r\nCaption=C\r\n"}}));
    const LibraryRows before = readLibrary(working);
    ASSERT_TRUE(OpenDishLibraryFile(file2, kAppendLibraryMode, nullptr).opened);
    // An append leaves the working library alone and writes the file's rows into the TempCYBase
    // tables. The window's tables then show those tables.
    EXPECT_EQ(readLibrary(working), before);
    const LibraryRows appended = readLibrary(working, "TempCYBase");
    // Y02 is 2 because nutrient 2 held 2. 总量 is empty and the margin is 50, as in the file.
    EXPECT_EQ(appended.dishes, QStringList({"1|宫保鸡丁|1宫保鸡丁|2||50"}));
    EXPECT_EQ(appended.foods, QStringList({"1宫保鸡丁|鸡胸肉|150|2|24|1"}));
    // Only sections 1 and 3 are captioned, so section 2 reads back empty.
    EXPECT_EQ(captionsOf(working + "TempCyButton.lbs"), QStringList({"A", "", "C"}));
    EXPECT_EQ(dm.DBTable_CyBaseM.filePath(), tf.path("Working/TempCYBaseM.Dat"));
    // "打开" of a file without a text table keeps the texts the working copy had.
    ASSERT_TRUE(OpenDishLibraryFile(file2, kOpenLibraryMode, nullptr).opened);
    EXPECT_EQ(readLibrary(working).dishes, appended.dishes);
    EXPECT_EQ(readLibrary(working).texts, before.texts);

    // Without y28: refused with the version message, nothing changes.
    DbFieldList tooOld = dishes;
    tooOld.removeIf([](const DbFieldDef& f) { return f.name == "y28"; });
    sp.shown.clear();
    const QString file3 =
        tf.write("UserFile/older.Cys",
                 rawArchive({{"cybasem.dat", pythonWrittenTable(kCysTool, tooOld, {rowOf(tooOld, values)})},
                             {"cybases.dat", pythonWrittenTable(kCysTool, foods, {rowOf(foods, values)})}}));
    const LibraryRows converted = readLibrary(working);
    EXPECT_FALSE(OpenDishLibraryFile(file3, kOpenLibraryMode, nullptr).opened);
    EXPECT_EQ(sp.texts(), QStringList({"此菜肴数据版本是v2.5系列的，已经不提供兼容了。\r建议先用v2.65版本的软件打开后再保"
                                       "存，方可用新版本打开此数据。"}));
    EXPECT_EQ(readLibrary(working), converted);
}

// Each hostile file is refused whole, in both modes: a message, and the
// working library and the AppendLibrary are as they were.
TEST_F(DishLibraryFilesTest, HostileFilesChangeNothing) {
    const DbFieldList mFields = CYBaseMTable().fields, sFields = CYBaseSTable().fields;
    QHash<QString, QJsonValue> v{{"Name", "毒菜"}, {"类别", "1"}, {"关联", "1毒菜"}, {"原料名称", "砒霜"}};
    const QByteArray goodM = pythonWrittenTable(kCysTool, mFields, {rowOf(mFields, v)});
    const QByteArray goodS = pythonWrittenTable(kCysTool, sFields, {rowOf(sFields, v)});
    DbFieldList wrong = mFields;
    wrong[5].type = DbFieldType::String;  // a nutrient column holding text
    wrong[5].size = 10;
    // Each archive differs from a good one in a single way: a climbing path, an extra entry, an
    // entry twice in another case, a trigger, a wrong column type, the ingredient table as dishes,
    // a missing ingredient table, bytes that are no database, an entry inflating past
    // kMaxDishLibraryBytes, rows past kMaxDishLibraryRows, an oversized category file, or a cut
    // file.
    struct Case {
        const char* what;
        QByteArray archive;
    } cases[] = {
        {"path entry", rawArchive({{"..\\..\\Working\\cybasem.dat", goodM}, {"cybases.dat", goodS}})},
        {"extra entry", rawArchive({{"cybasem.dat", goodM}, {"cybases.dat", goodS}, {"readme.txt", "hi"}})},
        {"entry twice", rawArchive({{"cybasem.dat", goodM}, {"CYBASEM.DAT", goodM}, {"cybases.dat", goodS}})},
        {"trigger",
         rawArchive({{"cybasem.dat", pythonWrittenTable(kCysTool, mFields, {rowOf(mFields, v)}, true)},
                     {"cybases.dat", goodS}})},
        {"wrong table",
         rawArchive({{"cybasem.dat", pythonWrittenTable(kCysTool, wrong, {})}, {"cybases.dat", goodS}})},
        {"ingredients as dishes", rawArchive({{"cybasem.dat", goodS}, {"cybases.dat", goodS}})},
        {"no ingredient table", rawArchive({{"cybasem.dat", goodM}})},
        {"not a table",
         rawArchive({{"cybasem.dat", "SQLite format 3 but not really"}, {"cybases.dat", goodS}})},
        {"inflate bomb", zeroBombArchive("cybasem.dat", int(kMaxDishLibraryBytes / 16384) + 10)},
        {"a million rows",
         rawArchive(
             {{"cybasem.dat", pythonWrittenTable(kCysTool, mFields, {rowOf(mFields, v)}, false, 1000000)},
              {"cybases.dat", goodS}})},
        {"rows past the cap",
         rawArchive({{"cybasem.dat", pythonWrittenTable(kCysTool, mFields, {rowOf(mFields, v)}, false,
                                                        int(kMaxDishLibraryRows) + 1)},
                     {"cybases.dat", goodS}})},
        {"category file too large",
         rawArchive(
             {{"cybasem.dat", goodM}, {"cybases.dat", goodS}, {"cybutton.lbs", QByteArray(100000, 'x')}})},
        {"truncated", rawArchive({{"cybasem.dat", goodM}, {"cybases.dat", goodS}}).left(300)},
    };
    // The append library gets one dish, so that an unchanged append library can be checked for.
    rewrite("TempCYBase", {{"追加菜", 3, {{"鸡蛋", 60}}, ""}});
    const LibraryRows work = readLibrary(working), append = readLibrary(working, "TempCYBase");
    for (const Case& c : cases) {
        for (const QString& mode : {kOpenLibraryMode, kAppendLibraryMode}) {
            sp.shown.clear();
            const QString file = tf.write("UserFile/hostile.Cys", c.archive);
            EXPECT_FALSE(OpenDishLibraryFile(file, mode, nullptr).opened) << c.what;
            // Every refusal gives exactly one message.
            EXPECT_EQ(sp.shown.size(), 1) << c.what;
            EXPECT_EQ(readLibrary(working), work) << c.what;
            EXPECT_EQ(readLibrary(working, "TempCYBase"), append) << c.what;
            EXPECT_TRUE(dm.DBTable_CyBaseM.Active()) << c.what;
        }
    }
    // No staging folder or file is left in Temp_/, and no hidden file is left in Working/.
    EXPECT_EQ(QDir(tf.path("Temp_")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(working).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

// A dish name, or the dish of a link key, with a line feed, NUL, a
// direction mark or a line separator refuses the whole file with a message
// naming the dish; the working copy and the AppendLibrary stay as they were.
TEST_F(DishLibraryFilesTest, DishNamesThatAreNoLineOfTextRefuseTheFile) {
    const DbFieldList mFields = CYBaseMTable().fields, sFields = CYBaseSTable().fields,
                      tFields = CYBaseTTable().fields;
    // The ingredient key and the text key are passed apart from the name. This lets a bad
    // character sit in a link key alone while the dish name stays one line.
    auto archive = [&](const QString& name, const QString& sLink, const QString& tLink) {
        const QHash<QString, QJsonValue> m{{"Name", name}, {"类别", "1"}, {"关联", "1" + name}};
        const QHash<QString, QJsonValue> s{
            {"原料名称", "猪肉"}, {"用量", 100}, {"关联", sLink}, {"类别", "1"}};
        const QHash<QString, QJsonValue> t{{"关联", tLink}, {"口味", "咸鲜"}};
        return rawArchive({{"cybasem.dat", pythonWrittenTable(kCysTool, mFields, {rowOf(mFields, m)})},
                           {"cybases.dat", pythonWrittenTable(kCysTool, sFields, {rowOf(sFields, s)})},
                           {"cybaset.dat", pythonWrittenTable(kCysTool, tFields, {rowOf(tFields, t)})}});
    };
    // The NUL is appended as a QChar, because a const char* literal would end at it.
    const QString nul = QStringLiteral("红烧") + QChar(0) + QStringLiteral("肉");
    struct Case {
        const char* what;
        QString name, sLink, tLink;
        // The message shows each refused character as [U+XXXX], for example "红烧[U+000A]肉".
        const char* shown;  // the dish as the message names it; empty: the file opens
    } cases[] = {
        {"one line", "红烧肉", "1红烧肉", "1红烧肉", ""},
        {"line feed", "红烧\n肉", "1红烧\n肉", "1红烧\n肉", "红烧[U+000A]肉"},
        {"NUL", nul, "1" + nul, "1" + nul, "红烧[U+0000]肉"},
        {"direction mark", "红烧\u202E肉", "1红烧\u202E肉", "1红烧\u202E肉", "红烧[U+202E]肉"},
        {"line separator", "红烧\u2028肉", "1红烧\u2028肉", "1红烧\u2028肉", "红烧[U+2028]肉"},
        {"an ingredient's link key", "红烧肉", "12红烧\r肉", "1红烧肉", "红烧[U+000D]肉"},
        {"a text's link key", "红烧肉", "1红烧肉", "1红烧\u202E肉", "红烧[U+202E]肉"},
    };
    rewrite("TempCYBase", {{"追加菜", 3, {{"鸡蛋", 60}}, ""}});
    for (const Case& c : cases) {
        for (const QString& mode : {kOpenLibraryMode, kAppendLibraryMode}) {
            SCOPED_TRACE(std::string(c.what) + " " + mode.toStdString());
            // The snapshot is taken on each pass, because the "one line" case opens the file and
            // replaces what it was opened into.
            const LibraryRows work = readLibrary(working), append = readLibrary(working, "TempCYBase");
            sp.shown.clear();
            const QString file = tf.write("UserFile/names.Cys", archive(c.name, c.sLink, c.tLink));
            const bool opened = OpenDishLibraryFile(file, mode, nullptr).opened;
            // An empty expectation means the file must open without any message.
            if (!*c.shown) {
                EXPECT_TRUE(opened) << sp.texts().join('|').toStdString();
                EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
                continue;
            }
            EXPECT_FALSE(opened);
            EXPECT_EQ(sp.texts(),
                      QStringList{QStringLiteral("菜肴“") + QString::fromUtf8(c.shown) +
                                  QStringLiteral("”的名称含有换行、制表等控制字符，\r打开文件失败。")});
            EXPECT_EQ(readLibrary(working), work);
            EXPECT_EQ(readLibrary(working, "TempCYBase"), append);
            EXPECT_TRUE(dm.DBTable_CyBaseM.Active());
        }
    }
}

// A file cut at every length: refused with the library as it was, or (cut
// only in the end mark) read whole; never anything between.
TEST_F(DishLibraryFilesTest, FileCutAtEveryLengthOpensWholeOrNotAtAll) {
    // The file is packed by the test's own packer. received holds its rows as restored by
    // TBackupFile.
    const QString whole = packedLibrary({{"酸辣汤", 5, {{"豆腐", 80}, {"鸡蛋", 40}}, "胡椒"}}, "whole.Cys");
    const QByteArray bytes = tf.read("UserFile/whole.Cys");
    const LibraryRows work = readLibrary(working), received = readFile(whole);
    ASSERT_EQ(received.dishes.size(), 1);
    // The working copy is only ever replaced whole, so its bytes tell.
    auto bytesOf = [&] { return tf.read("Working/CYBaseM.Dat") + tf.read("Working/CYBaseS.Dat") + tf.read("Working/CYBaseT.Dat"); };
    const QByteArray before = bytesOf();
    int opened = 0;
    // Every prefix from 0 bytes up to one byte short of the whole file is tried.
    for (int cut = 0; cut < bytes.size(); ++cut) {
        const QString file = tf.write("UserFile/cut.Cys", bytes.left(cut));
        if (OpenDishLibraryFile(file, kOpenLibraryMode, nullptr).opened) {
            ++opened;
            EXPECT_EQ(readLibrary(working), received) << cut;
            // After a cut that opens, the sample is written back, so that the next cut is judged
            // against the same library.
            rewrite("CYBase", kSample);
            ASSERT_EQ(readLibrary(working), work);
        } else if (bytesOf() != before) {
            ADD_FAILURE() << "changed at cut " << cut;
            break;
        }
    }
    // Only cuts that fall inside the end mark may open, and there are at most four of them.
    EXPECT_LE(opened, 4);
    EXPECT_TRUE(OpenDishLibraryFile(whole, kOpenLibraryMode, nullptr).opened);
    EXPECT_EQ(readLibrary(working), received);
}

// A save that fails anywhere leaves CYLib/, the previous file, the dish
// names and CyDBName byte for byte as they were, and says so.
TEST_F(DishLibraryFilesTest, FailedSaveChangesNothing) {
    const QString file = tf.path("UserFile/lib.Cys");
    ASSERT_TRUE(SaveDishLibrary(file, false, nullptr));
    // 新菜 is added to the working copy, so a save that went through would change CYLib/, the file
    // and the dish names.
    rewrite("CYBase", kSample + QList<Dish>{{"新菜", 2, {{"芹菜", 120}}, "新"}});
    const LibraryRows edited = readLibrary(working);
    // The snapshot holds every CYLib/ file with its name, the archive, the dish-name table and
    // CyDBName.
    auto snapshot = [&] {
        QStringList out;
        for (const QString& f : QDir(cylib).entryList(QDir::Files | QDir::Hidden))
            out << f + ':' + QString::fromLatin1(tf.read("CYLib/" + f).toBase64());
        out << QString::fromLatin1(tf.read("UserFile/lib.Cys").toBase64())
            << QString::fromLatin1(tf.read("SdbFile/UserCYName.Dat").toBase64())
            << ReadOptionString("CYBase", "CyDBName");
        return out;
    };
    const QStringList before = snapshot();
    // The failures strike in the order the save meets them: the archive, the table writes, CYLib/,
    // and then the dish names after CYLib/.
    struct Case {
        const char* what;
        std::function<void()> fail;
    } cases[] = {
        {"archive cannot be written", [&] { setWriteFailureBelow(tf.path("UserFile")); }},
        {"table writes fail", [] { dbSetWriteFailure(true); }},
        {"CYLib cannot be replaced", [&] { setWriteFailureBelow(tf.path("CYLib")); }},
        {"dish names cannot be replaced (after CYLib)", [&] { setWriteFailureBelow(tf.path("SdbFile")); }},
    };
    for (const Case& c : cases) {
        sp.shown.clear();
        c.fail();
        EXPECT_FALSE(SaveDishLibrary(file, false, nullptr)) << c.what;
        // The switches are cleared right after the save, so the checks that follow can read and
        // write.
        setWriteFailureBelow({});
        dbSetWriteFailure(false);
        ASSERT_EQ(sp.shown.size(), 1) << c.what;
        EXPECT_TRUE(sp.shown[0].text.startsWith("保存失败 Erroe: 1013\r")) << c.what;
        EXPECT_TRUE(sp.shown[0].text.endsWith("菜肴库没有改变。")) << c.what;
        EXPECT_EQ(snapshot(), before) << c.what;
        EXPECT_EQ(readLibrary(working), edited) << c.what;
        EXPECT_TRUE(dm.DBTable_CyBaseM.Active()) << c.what;
    }
    // With nothing failing, the same save goes through. It leaves no temporary file beside the
    // archive and no hidden file in CYLib/.
    EXPECT_TRUE(SaveDishLibrary(file, false, nullptr));
    EXPECT_EQ(readFile(file), edited);
    EXPECT_EQ(QDir(tf.path("UserFile")).entryList(QDir::Files | QDir::Hidden), QStringList({"lib.Cys"}));
    EXPECT_EQ(QDir(cylib).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
}

// The child: saves the library again and again until killed.
[[noreturn]] void saveForever(const QString& root) {
    runState() = RunState{};
    setProgramFolder(root);
    ScriptedPrompter sp;
    TDataModule1 dm;
    OpenCyWorkTables();
    const QString file = root + QStringLiteral("UserFile/lib.Cys");
    announceKillChildReady();
    for (;;) {
        const bool ok = SaveDishLibrary(file, false, nullptr);
        std::printf(ok ? "saved\n" : "failed %s\n", qPrintable(sp.texts().join(u'|')));
        std::fflush(stdout);
    }
}

TEST(DishLibraryFilesKill, SaveKilledAtAnyPointLosesNothing) {
    // The test binary is started again as the child, and the child never returns from here.
    if (qEnvironmentVariableIsSet(kChildVar)) saveForever(qEnvironmentVariable(kChildVar));
    TestFolder tf;
    for (const char* f : {"SdbFile", "UserFile", "Temp_", "CYLib"}) tf.mkdir(f);
    const QString working = tf.mkdir("Working") + u'/', cylib = tf.path("CYLib/");
    QList<Dish> large;
    // There are 200 dishes with three ingredients each in categories 0 to 9, so one save lasts
    // long enough for kills to land inside it.
    for (int d = 0; d < 200; ++d)
        large.append({QStringLiteral("菜%1").arg(d), d % 10, {{"猪肉", 50.0 + d}, {"白菜", 100}, {"油", 5}}, "文"});
    writeLibrary(working, "CYBase", large);
    ASSERT_TRUE(ResetCategoryCaptions("Working/"));
    const QString file = tf.path("UserFile/lib.Cys");
    // saveMs is the time one full save takes. It is handed to killSavingChildAtRandom together
    // with the checks that the folder must pass.
    qint64 saveMs = 0;
    {
        ScriptedPrompter sp;
        TDataModule1 dm;
        OpenCyWorkTables();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(SaveDishLibrary(file, false, nullptr)) << sp.texts().join('|').toStdString();
        saveMs = clock.elapsed();
    }
    const LibraryRows lib = readLibrary(working);
    ASSERT_EQ(lib.dishes.size(), 200);
    ASSERT_EQ(readLibrary(cylib), lib);
    const QByteArray names = tf.read("SdbFile/UserCYName.Dat");
    // A save of the same library writes the same table bytes: CYLib/ must keep
    // them (a kill may leave a second name of a replaced file, ".<name>.old").
    auto cylibBytes = [&] {
        QByteArray all;
        for (const QString& f : QDir(cylib).entryList(QDir::Files)) all += f.toUtf8() + ':' + tf.read("CYLib/" + f);
        return all;
    };
    const QByteArray cylibBefore = cylibBytes();

    ASSERT_NO_FATAL_FAILURE(killSavingChildAtRandom(
        kChildVar, tf.root(), QStringLiteral("DishLibraryFilesKill.SaveKilledAtAnyPointLosesNothing"), saveMs,
        20, [&] {
            EXPECT_EQ(readLibrary(cylib), lib);
            EXPECT_TRUE(cylibBytes() == cylibBefore);
            EXPECT_EQ(readLibrary(working), lib);
            EXPECT_EQ(readFile(file), lib);
            EXPECT_EQ(tf.read("SdbFile/UserCYName.Dat"), names);
            EXPECT_EQ(IniFile(tf.path("Options.ini")).readString("CYBase", "CyDBName"), file);
        }));

    // The next save that runs to its end clears what the kills left (a kill in the
    // archive writer leaves its own temporary file after ours), its staging
    // folders in Temp_/ too, and nothing of another form.
    tf.write("UserFile/.lib.Cys.~sotra-Ab12Cd.Xy34Zw", "");
    tf.write("Temp_/cyssave-Ab3dE9/all/CYBase_M.dat", "x");
    tf.write("Temp_/cyssave-kept/notes.txt", "x");
    ScriptedPrompter sp;
    TDataModule1 dm;
    OpenCyWorkTables();
    ASSERT_TRUE(SaveDishLibrary(file, false, nullptr));
    EXPECT_EQ(QDir(cylib).entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(tf.path("UserFile")).entryList(QDir::Files | QDir::Hidden), QStringList({"lib.Cys"}));
    EXPECT_EQ(QDir(tf.path("Temp_")).entryList({"cyssave-*"}, QDir::Dirs | QDir::Hidden), QStringList({"cyssave-kept"}));
    EXPECT_TRUE(cylibBytes() == cylibBefore);
}

// The merge page: three scripts of the clash dialog over two clashes.
TEST_F(DishLibraryFilesTest, MergeAsksAboutEachClashUntilAutomatic) {
    // The five source dishes are in category 3 except 素炒, which is in category 5. Two of them,
    // 麻婆豆腐 and 红烧肉, clash with working names, and two, 鱼香肉丝 and 宫保鸡丁, do not.
    const QList<Dish> source{{"麻婆豆腐", 3, {{"豆腐", 100}}, "别家"},
                             {"鱼香肉丝", 3, {{"猪肉", 150}, {"木耳", 20}}, "泡椒"},
                             {"红烧肉", 3, {{"五花肉", 300}}, ""},
                             {"宫保鸡丁", 3, {{"鸡肉", 200}}, ""},
                             {"素炒", 5, {{"青菜", 200}}, ""}};
    struct Case {
        const char* what;
        std::deque<int> answers;
        int questions, appended;
        bool cancelled;
    } cases[] = {
        {"不追加 each", {0, 0}, 2, 2, false},
        {"自动追加 at the first", {1}, 1, 2, false},
        {"取消 at the first", {2}, 1, 0, true},
    };
    for (const Case& c : cases) {
        rewrite("CYBase", kSample);
        rewrite("TempCYBase", source);
        sp.shown.clear();
        // Each choose prompt takes the next answer: 0 is 不追加, 1 is 自动追加 and 2 is 取消. 自动追加 stops
        // the questions, 取消 appends nothing, and either way the clashing copies are not appended.
        sp.buttonAnswers = c.answers;
        const MergeAppendResult r = MergeAppendCategory(3, "荤菜类", nullptr);
        EXPECT_EQ(r.appended, c.appended) << c.what;
        EXPECT_EQ(r.cancelled, c.cancelled) << c.what;
        QStringList questions, messages;
        for (const PromptRecord& p : sp.shown) (p.kind == "choose" ? questions : messages) << p.text;
        ASSERT_EQ(questions.size(), c.questions) << c.what;
        EXPECT_EQ(questions[0], "  菜肴“麻婆豆腐”已存在，点击下面按钮选择操作") << c.what;
        EXPECT_EQ(sp.shown[0].captions, QStringList({"不追加", "自动追加", "取消"}));
        EXPECT_EQ(messages, c.appended ? QStringList{QStringLiteral("追加完毕\r(%1个菜肴已追加)").arg(c.appended)}
                                       : QStringList())
            << c.what;
        const LibraryRows after = readLibrary(working);
        EXPECT_EQ(after.dishes.size(), kSample.size() + c.appended) << c.what;
    }
    // The last complete merge ("自动追加"): the copies hang under the target category.
    rewrite("CYBase", kSample);
    sp.buttonAnswers = {1};
    MergeAppendCategory(3, "荤菜类", nullptr);
    const LibraryRows after = readLibrary(working);
    // The copies are stored under category 1 with link "1鱼香肉丝". Their total is 150 + 20 = 170 g
    // and their Y02 is 255.
    EXPECT_TRUE(after.dishes.contains("1|鱼香肉丝|1鱼香肉丝|255|170|45"));
    EXPECT_TRUE(after.dishes.contains("1|麻婆豆腐|1麻婆豆腐|375|250|45"));  // the working dish, not the copy
    EXPECT_TRUE(after.foods.contains("1鱼香肉丝|木耳|20|30|10|1"));
    EXPECT_TRUE(after.texts.contains("1鱼香肉丝|泡椒|泡椒做法"));
    // The copy's text row is not taken, since the working 麻婆豆腐 stays as it was.
    EXPECT_FALSE(after.texts.contains("1麻婆豆腐|别家|别家做法"));
    // 素炒 is in category 5, so merging category 3 leaves it out.
    EXPECT_FALSE(after.dishes.join(' ').contains("素炒"));
}

// "当前类别菜肴另存为": the file gets the category, the program keeps every dish.
TEST_F(DishLibraryFilesTest, CurrentCategorySaveKeepsEveryDishInTheProgram) {
    shownDay().currentDishCategory = 1;
    FilterDishCategory(1);
    const LibraryRows all = readLibrary(working);
    const QString libraryFile = ReadOptionString("CYBase", "CyDBName");
    // The answer has no extension, and the save adds ".Cys".
    sp.fileAnswers = {tf.path("UserFile/荤菜")};
    const QString file = SaveDishLibraryAs(true, nullptr);
    EXPECT_EQ(file, tf.path("UserFile/荤菜.Cys"));
    // Only the two category-1 dishes go into the file. 红烧肉 totals 310 g with Y02 465.
    EXPECT_EQ(readFile(file).dishes, QStringList({"1|红烧肉|1红烧肉|465|310|45", "1|麻婆豆腐|1麻婆豆腐|375|250|45"}));
    EXPECT_EQ(readLibrary(cylib), all);
    EXPECT_EQ(readLibrary(working), all);
    DbTable names;
    names.setFolder(tf.path("SdbFile/"));
    names.setTableName("UserCYName.Dat");
    names.Open();
    // The dish-name table still lists all four dishes.
    EXPECT_EQ(names.RecordCount(), kSample.size());
    // An export: the library's own file stays the remembered one.
    EXPECT_EQ(ReadOptionString("CYBase", "CyDBName"), libraryFile);

    // Cancelling the dialog saves nothing.
    sp.fileAnswers = {};
    // With no answer left, the dialog is cancelled, and the empty result means nothing was saved.
    EXPECT_EQ(SaveDishLibraryAs(true, nullptr), QString());
}

// The oldest libraries: captions only in CyLBID.lbs, and 类别 holding a
// caption. A library that has its CyButton.lbs keeps it as it is.
TEST_F(DishLibraryFilesTest, OlderCategoriesAreBroughtUpToDateAtTheStart) {
    // Category-1 rows are rewritten below to the oldest form: the key starts with "荤" in place of
    // "1", and the dish's 类别 holds "荤".
    writeLibrary(cylib, "CYBase", {{"红烧肉", 1, {{"猪肉", 300}}, "冰糖"}, {"米饭", 0, {{"稻米", 100}}, ""}});
    {
        // The oldest form: caption text in 类别 (two bytes here) and in the link keys.
        DbTable m, s, t;
        for (DbTable* x : {&m, &s, &t}) x->setFolder(cylib);
        m.setTableName("CYBaseM.Dat");
        s.setTableName("CYBaseS.Dat");
        t.setTableName("CYBaseT.Dat");
        for (DbTable* x : {&m, &s, &t}) {
            x->Open();
            for (x->First(); !x->Eof(); x->Next()) {
                const QString link = x->FieldByName("关联").asString();
                if (!link.startsWith('1')) continue;
                x->Edit();
                x->FieldByName("关联").setAsString("荤" + link.mid(1));
                if (x == &m) x->FieldByName("类别").setAsString("荤");
                x->Post();
            }
        }
    }
    // With CyButton.lbs gone, the captions exist only in the GBK list CyLBID.lbs.
    QFile::remove(cylib + "CyButton.lbs");
    tf.write("CYLib/CyLBID.lbs", toGbk(u"主食\r\n荤\r\n"));
    // This returns true here, where the tables were brought up to date, and false further down,
    // where nothing needed it.
    EXPECT_TRUE(OpenLibraryTablesAt("CYLib/", nullptr));
    EXPECT_EQ(captionsOf(cylib + "CyButton.lbs"), QStringList({"主食", "荤"}));
    for (DbTable* t : {&dm.DBTable_CyBaseM, &dm.DBTable_CyBaseS, &dm.DBTable_CyBaseT}) t->Close();
    const LibraryRows r = readLibrary(cylib);
    // "荤" is the list's second line, so its rows go to category 1 and take the key "1红烧肉".
    // Category 0 stays as it was.
    EXPECT_EQ(r.dishes, QStringList({"0|米饭|0米饭|150|100|45", "1|红烧肉|1红烧肉|450|300|45"}));
    EXPECT_EQ(r.foods, QStringList({"0米饭|稻米|100|150|10|0", "1红烧肉|猪肉|300|450|10|1"}));
    EXPECT_EQ(r.texts, QStringList({"1红烧肉|冰糖|冰糖做法"}));

    // Up to date now: nothing changes, and custom captions stay.
    IniFile(cylib + "CyButton.lbs").writeString("3", "Caption", "凉菜");
    QFile::remove(cylib + "CyLBID.lbs");
    EXPECT_FALSE(OpenLibraryTablesAt("CYLib/", nullptr));
    EXPECT_EQ(captionsOf(cylib + "CyButton.lbs"), QStringList({"主食", "荤", "凉菜"}));
    for (DbTable* t : {&dm.DBTable_CyBaseM, &dm.DBTable_CyBaseS, &dm.DBTable_CyBaseT}) t->Close();
    EXPECT_EQ(readLibrary(cylib), r);
}

// The append page names the file it misses; a new library starts from the default captions.
TEST_F(DishLibraryFilesTest, AppendPageAndNewLibrary) {
    rewrite("TempCYBase", {{"追加菜", 3, {{"鸡蛋", 60}}, ""}});
    EXPECT_TRUE(OpenAppendLibraryTables());
    EXPECT_EQ(dm.DBTable_CyBaseM.RecordCount(), 1);
    // Each missing file gives its own message, which names the file without its extension.
    for (const char* missing : {"TempCYBaseS.Dat", "TempCYBaseM.Dat"}) {
        rewrite("TempCYBase", {{"追加菜", 3, {{"鸡蛋", 60}}, ""}});
        // The tables are closed so that the file under them can be removed.
        for (DbTable* t : {&dm.DBTable_CyBaseM, &dm.DBTable_CyBaseS, &dm.DBTable_CyBaseT}) t->Close();
        ASSERT_TRUE(QFile::remove(working + missing));
        sp.shown.clear();
        EXPECT_FALSE(OpenAppendLibraryTables()) << missing;
        EXPECT_EQ(sp.texts(), QStringList{QString::fromLatin1(missing) == "TempCYBaseS.Dat"
                                              ? QStringLiteral("辅库文件 TempCYBaseS 丢失")
                                              : QStringLiteral("主库文件 TempCYBaseM 丢失")});
    }

    IniFile(working + "CyButton.lbs").writeString("2", "Caption", "大荤菜");
    // A new library is named 新建菜肴库.Cys in UserFile/, and the captions go back to the defaults, so
    // section 2 is 荤菜类 again.
    EXPECT_EQ(StartNewDishLibrary(), tf.path("UserFile/新建菜肴库.Cys"));
    EXPECT_EQ(captionsOf(working + "CyButton.lbs")[1], "荤菜类");
}

}  // namespace
