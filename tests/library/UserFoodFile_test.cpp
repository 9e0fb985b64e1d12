// User food files: read from an independent writer, read back by an
// independent reader, hostile files refused with the working food table
// untouched, the merge's duplicate handling and the older layouts.
#include "library/UserFoodFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/backup.h"
#include "platform/DbSession.h"
#include "platform/BackgroundJob.h"
#include "platform/DbTable.h"
#include "platform/PathResolver.h"
#include "support/PythonTool.h"
#include "support/RawArchive.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// Python helper script driven by these tests: it writes tables for pythonWrittenTable and reads a
// written archive back through its "read-archive" command.
const QString kCfkTool = QStringLiteral("tests/library/cfk_tool.py");

// A row of the TempFoodb layout: 38 values from `first` upwards.
QJsonArray userFood(const QString& name, double first, const QString& group = QStringLiteral("谷类及制品")) {
    // After the code, name and SBS of "90", the 38 values run from first to first+37. For
    // userFood("带鱼", 70) that is 70 to 107, which the first test finds in Y29 and Y66. Then come
    // the three category strings and three empty values.
    QJsonArray row{kUserFoodCode, name, QStringLiteral("90")};
    for (int i = 0; i < 38; ++i) row.append(first + i);
    row << group << QStringLiteral("小麦") << QStringLiteral("谷类") << QJsonValue() << QJsonValue() << QJsonValue();
    return row;
}

// Each test starts from a fresh copy of the base data and a rebuilt working food table. The
// ScriptedPrompter records every prompt in sp.shown and answers questions from sp.buttonAnswers,
// so the tests can check what was said.
class UserFoodFileTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    int builtIn = 0;

    void SetUp() override {
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
        ASSERT_TRUE(RebuildWorkingFoodTable(dm.DBTable_SWCF));
        // builtIn is the count after the rebuild. Every expected count below is builtIn plus the
        // foods a test merged.
        builtIn = dm.DBTable_SWCF.RecordCount();
        // A rebuild that produced a near-empty table would let builtIn + n checks pass for the
        // wrong reason.
        ASSERT_GT(builtIn, 900);
    }

    DbTable& foods() { return dm.DBTable_SWCF; }
    QString cfk(const QString& name, const QByteArray& bytes) { return tf.write("UserFile/" + name, bytes); }
    // Wraps one table in a raw archive under a single entry. The default entry name is a Windows
    // path ending in TempFoodb.dat; the older-layout test passes "userfdb.dat" instead.
    QString cfkOf(const QByteArray& table, const QByteArray& entry = "C:\\Sotra\\Temp_\\TempFoodb.dat") {
        return cfk(QStringLiteral("in.Cfk"), rawArchive({{entry, table}}));
    }
    bool locate(const QString& name) {
        // The filter is cleared first because a filter left by a test (as in
        // OpenWarnsAboutDuplicatesAndKeepsThem) would hide rows from Locate.
        foods().clearFilter();
        return foods().Locate(QStringLiteral("食物名称"), name);
    }
    double value(const QString& field) { return foods().FieldByName(field).asFloat(); }
    // Appends user foods to the working table through the table layer.
    void addUserFood(const QString& name, const QList<std::optional<double>>& values) {
        foods().Append();
        foods().FieldByName("编号").setAsString(kUserFoodCode);
        foods().FieldByName("食物名称").setAsString(name);
        foods().FieldByName("SBS").setAsString("100");
        for (int i = 0; i < values.size(); ++i)
            if (values[i]) foods().Fields(3 + i).setAsFloat(*values[i]);
        foods().FieldByName("类别1").setAsString("谷类及制品");
        foods().FieldByName("类别2").setAsString("小麦");
        foods().FieldByName("类别3").setAsString("谷类");
        foods().Post();
    }
};

TEST_F(UserFoodFileTest, ReadsAFileOfAnIndependentWriter) {
    const QString file = cfkOf(pythonWrittenTable(
        kCfkTool, FoodEditorTable().fields, {userFood("窝窝头", 40), userFood("带鱼", 70, "鱼虾蟹贝类")}));
    const OpenUserFoodResult r = OpenUserFoodFile(file, foods(), UserFoodMode::Open);
    EXPECT_TRUE(r.tableOpen);
    EXPECT_FALSE(r.refused);
    // Both rows have the user food code, so both count as appended.
    EXPECT_EQ(r.merge.appended, 2);
    EXPECT_EQ(foods().RecordCount(), builtIn + 2);
    ASSERT_TRUE(locate("带鱼"));
    EXPECT_EQ(foods().FieldByName("编号").asString(), kUserFoodCode);
    // SBS comes from the file's "90", not from anything the merge sets itself.
    EXPECT_EQ(foods().FieldByName("SBS").asString(), "90");
    EXPECT_DOUBLE_EQ(value("Y29"), 70);
    EXPECT_DOUBLE_EQ(value("Y66"), 107);
    EXPECT_EQ(foods().FieldByName("类别1").asString(), "鱼虾蟹贝类");
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}

// Written by us, read by Python's sqlite3 after its own unpacking; read by
// us again, the user foods come back with their markers and empty values.
TEST_F(UserFoodFileTest, WrittenFileReadsBackHereAndInPython) {
    QList<std::optional<double>> values;
    // Each value is i * 1.5, so values[2] is 3.0 (read back as Y31) and values[37] is 55.5 (Y66).
    for (int i = 0; i < 38; ++i) values << std::optional<double>(i * 1.5);
    values[19] = 4E-10;          // 钙: (0)
    values[25] = std::nullopt;   // 碘: empty
    addUserFood("窝窝头", values);
    const QString path = tf.path("UserFile/用户食物成分库.Cfk");
    // What a killed save left beside the file goes with the next save.
    tf.write("UserFile/.用户食物成分库.Cfk.~sotra-Ab12Cd", "");
    tf.write("UserFile/.用户食物成分库.Cfk.~sotra-Ab12Cd.Xy34Zw", "");
    ASSERT_TRUE(WriteUserFoodFile(foods().filePath(), path));
    EXPECT_EQ(QDir(tf.path("UserFile")).entryList(QDir::Files | QDir::Hidden), QStringList({"用户食物成分库.Cfk"}));

    const QJsonObject read =
        QJsonDocument::fromJson(runPythonTool(kCfkTool, {"read-archive", path})).object();
    ASSERT_EQ(read["rows"].toArray().size(), 1);  // built-in foods are not written
    const QJsonObject row = read["rows"].toArray()[0].toObject();
    EXPECT_EQ(row["食物名称"].toString(), "窝窝头");
    EXPECT_EQ(row["编号"].toString(), kUserFoodCode);
    // The tiny value survives the write as itself rather than being rounded to zero.
    EXPECT_EQ(row["Y48"].toDouble(), 4E-10);
    EXPECT_TRUE(row["Y54"].isNull());
    EXPECT_EQ(row["Y31"].toDouble(), 3.0);
    EXPECT_EQ(row["类别3"].toString(), "谷类");

    const OpenUserFoodResult r = OpenUserFoodFile(path, foods(), UserFoodMode::Open);
    EXPECT_EQ(r.merge.appended, 1);
    ASSERT_TRUE(locate("窝窝头"));
    // Read back here, the same tiny value is still held as 4E-10.
    EXPECT_EQ(foods().FieldByName("Y48").asString(), "4E-10");
    EXPECT_TRUE(foods().FieldByName("Y54").isNull());
    EXPECT_DOUBLE_EQ(value("Y66"), 37 * 1.5);
    // Only the one user food is added; the written file carried no built-in rows to duplicate.
    EXPECT_EQ(foods().RecordCount(), builtIn + 1);
}

TEST_F(UserFoodFileTest, AFailedWriteKeepsTheOldFile) {
    const QString path = tf.write("UserFile/mine.Cfk", "old contents");
    addUserFood("窝窝头", {1.0});
    // While write failure is switched on, the table layer throws DbError. The existing file must
    // then keep its old bytes.
    dbSetWriteFailure(true);
    EXPECT_THROW(WriteUserFoodFile(foods().filePath(), path), DbError);
    dbSetWriteFailure(false);
    EXPECT_EQ(tf.read("UserFile/mine.Cfk"), "old contents");
    // A folder that cannot take the file: no write, the old file stays.
    tf.write("UserFile/blocked", "a file");
    EXPECT_FALSE(WriteUserFoodFile(foods().filePath(), tf.path("UserFile/blocked/x.Cfk")));
}

// Each hostile file is refused as a whole: a message, and the working food
// table is the built-in one (Open) or as it was (Append).
TEST_F(UserFoodFileTest, HostileFilesAreRefusedAndChangeNothing) {
    const QByteArray good = pythonWrittenTable(kCfkTool, FoodEditorTable().fields, {userFood("窝窝头", 1)});
    DbFieldList wrong = FoodEditorTable().fields;
    // Field 5 becomes a 10-character string and the row puts "x" there, so only the schema check
    // can catch it.
    wrong[5].type = DbFieldType::String;  // a value column holding text
    wrong[5].size = 10;
    QJsonArray wrongRow = userFood("窝窝头", 1);
    wrongRow[5] = QStringLiteral("x");
    struct Case {
        const char* what;
        QByteArray archive;
    } cases[] = {
        {"path entry", rawArchive({{"..\\..\\Temp_\\Foods.dat", good}})},
        {"entry named like the working table", rawArchive({{"C:\\Temp_\\Foods.dat", good}})},
        {"extra file", rawArchive({{"TempFoodb.dat", good}, {"readme.txt", "hello"}})},
        {"entry twice", rawArchive({{"TempFoodb.dat", good}, {"TEMPFOODB.DAT", good}})},
        {"trigger", rawArchive({{"TempFoodb.dat", pythonWrittenTable(kCfkTool, FoodEditorTable().fields,
                                                                     {userFood("窝窝头", 1)}, true)}})},
        {"wrong schema", rawArchive({{"TempFoodb.dat", pythonWrittenTable(kCfkTool, wrong, {wrongRow})}})},
        {"not a table", rawArchive({{"TempFoodb.dat", "SQLite format 3 but not really"}})},
        {"inflate bomb", zeroBombArchive("TempFoodb.dat", 4000)},
        {"truncated", rawArchive({{"TempFoodb.dat", good}}).left(100)},
    };
    // The working table's file as it was before any hostile open; it is compared by size after the
    // table is closed.
    const QByteArray before = tf.read("Temp_/Foods.dat");
    for (const Case& c : cases) {
        // Both modes are tried on every case. An Open that refused the file must still leave
        // exactly the built-in foods, and an Append must add nothing.
        for (UserFoodMode mode : {UserFoodMode::Open, UserFoodMode::Append}) {
            sp.shown.clear();
            // The same file name is rewritten for each case, so nothing of a previous case can
            // remain in it.
            const QString file = cfk(QStringLiteral("hostile.Cfk"), c.archive);
            const OpenUserFoodResult r = OpenUserFoodFile(file, foods(), mode);
            EXPECT_TRUE(r.refused) << c.what;
            EXPECT_TRUE(sp.showedText("数据错误，打开文件失败")) << c.what;
            EXPECT_EQ(foods().RecordCount(), builtIn) << c.what;
            EXPECT_FALSE(locate("窝窝头")) << c.what;
        }
    }
    foods().Close();
    EXPECT_EQ(tf.read("Temp_/Foods.dat").size(), before.size());
    // Nothing was left behind in Temp_/ but the working table.
    EXPECT_EQ(QDir(tf.path("Temp_")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// The row cap of a received file, at its bound and one row past it.
TEST_F(UserFoodFileTest, RowCapIsCheckedBeforeAnythingIsMerged) {
    QTemporaryDir dir;
    const QString table = dir.path() + QStringLiteral("/TempFoodb.dat");
    DbSession::createFile(table, FoodEditorTable().fields);
    DbTable t;
    t.setFolder(dir.path() + u'/');
    t.setTableName(QStringLiteral("TempFoodb.dat"));
    t.Open();
    // grow appends empty rows inside one bulk write, committed at the end. The second pass only
    // adds the single row past the cap to the same table.
    auto grow = [&](qint64 to) {
        DbBulkWrite bulk(t);
        while (t.RecordCount() < to) {
            t.Append();
            t.Post();
        }
        bulk.commit();
    };
    // The archive is written into UserFile/, so that folder must exist first.
    ASSERT_TRUE(QDir().mkpath(tf.path(QStringLiteral("UserFile"))));
    for (const qint64 rows : {kMaxUserFoodRows, kMaxUserFoodRows + 1}) {
        grow(rows);
        const QString file = tf.path(QStringLiteral("UserFile/rows%1.Cfk").arg(rows));
        TBackupFile archive;
        ASSERT_TRUE(archive.BackupFiles({table}, file));
        StagedUserFoods staged;
        // Staging alone decides: a file of kMaxUserFoodRows rows is staged, and one row more is
        // refused before any merge is called.
        EXPECT_EQ(StageUserFoodFile(file, staged),
                  rows <= kMaxUserFoodRows ? StageResult::Staged : StageResult::Refused)
            << rows;
    }
}

// 3 new and 2 existing foods appended with the answers of each row.
TEST_F(UserFoodFileTest, AppendAsksAboutDuplicates) {
    // 番茄 and 苹果 are treated as existing foods: the first question names 番茄, and every case adds at
    // most 3 of the 5.
    const QString file =
        cfkOf(pythonWrittenTable(kCfkTool, FoodEditorTable().fields,
                                 {userFood("窝窝头", 1), userFood("番茄", 2), userFood("带鱼", 3),
                                  userFood("苹果", 4), userFood("油菜", 5)}));
    struct Case {
        const char* what;
        std::deque<int> answers;
        int added;
        QStringList messages;  // besides the questions
    } cases[] = {
        {"skip each", {0, 0}, 3, {"追加完毕\r（3个食物已追加）"}},
        {"skip all at the first", {1}, 3, {"追加完毕\r（3个食物已追加）"}},
        {"stop at the first", {2}, 1, {}},
    };
    for (const Case& c : cases) {
        // Each case starts again from the built-in table, so RecordCount - builtIn is what that
        // case added.
        ASSERT_TRUE(RebuildWorkingFoodTable(foods()));
        sp.shown.clear();
        sp.buttonAnswers = c.answers;
        const OpenUserFoodResult r = OpenUserFoodFile(file, foods(), UserFoodMode::Append);
        EXPECT_EQ(foods().RecordCount(), builtIn + c.added) << c.what;
        QStringList questions, messages;
        // Prompts of kind "choose" are the duplicate questions; all others are messages.
        for (const PromptRecord& p : sp.shown) (p.kind == "choose" ? questions : messages) << p.text;
        EXPECT_EQ(questions.first(), "  食物“番茄”已存在，点击下面按钮选择操作：") << c.what;
        EXPECT_EQ(questions.size(), int(c.answers.size())) << c.what;
        EXPECT_EQ(messages, c.messages) << c.what;
        // stopped is true only in the case whose last answer was 2.
        EXPECT_EQ(r.merge.stopped, c.answers.back() == 2) << c.what;
    }
    // All of them known already: nothing added, no completion message.
    ASSERT_TRUE(RebuildWorkingFoodTable(foods()));
    sp.shown.clear();
    // With both foods known, one answer of 1 skips all of them: a single question, and no "追加完毕"
    // because nothing was added.
    sp.buttonAnswers = {1};
    OpenUserFoodFile(cfkOf(pythonWrittenTable(kCfkTool, FoodEditorTable().fields,
                                              {userFood("番茄", 2), userFood("苹果", 4)})),
                     foods(), UserFoodMode::Append);
    EXPECT_EQ(foods().RecordCount(), builtIn);
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].kind, "choose");
}

TEST_F(UserFoodFileTest, OpenWarnsAboutDuplicatesAndKeepsThem) {
    const QString file =
        cfkOf(pythonWrittenTable(kCfkTool, FoodEditorTable().fields,
                                 {userFood("番茄", 2), userFood("苹果", 4), userFood("窝窝头", 1)}));
    sp.buttonAnswers = {1};  // "取消提示" at the first warning
    const OpenUserFoodResult r = OpenUserFoodFile(file, foods(), UserFoodMode::Open);
    // Open keeps all three rows, so the count grows by 3, yet appended counts only the one name
    // not already present.
    EXPECT_EQ(r.merge.appended, 1);
    EXPECT_EQ(foods().RecordCount(), builtIn + 3);
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].title, "数据重复");
    EXPECT_EQ(sp.shown[0].text, "发现在食物成分库中“番茄”重复存在，请及时修正此食物名称。");
    // The filter shows the built-in 番茄 and the merged one side by side.
    foods().setFilter(DbFilter::Equal("食物名称", "番茄"));
    EXPECT_EQ(foods().RecordCount(), 2);
}

// Older files: userfdb.dat with y01 and 性味 (values by position, the map by
// name and the later nutrients), without 性味, and the incompatible kind.
TEST_F(UserFoodFileTest, OlderLayoutsAreMapped) {
    auto oldLayout = [](bool taste, bool y56) {
        // The old layout holds 编号, name and SBS, an optional 性味, nutrients 1–22, then 29–55 (or
        // 29–56), the five named nutrients only with 性味, and the three categories.
        DbFieldList f{dbString("编号", 8), dbString("食物名称", 30), dbString("SBS", 4)};
        if (taste) f << dbString("性味", 20);
        for (int n = 1; n <= 22; ++n) f << dbFloat(nutrientFieldName(n));
        for (int n = 29; n <= (y56 ? 56 : 55); ++n) f << dbFloat(nutrientFieldName(n));
        if (taste)
            for (const char* n : {"维生素K", "泛酸", "生物素", "食物胆碱", "大豆异黄酮"}) f << dbFloat(n);
        f << dbString("类别1", 18) << dbString("类别2", 16) << dbString("类别3", 10);
        return f;
    };
    // Every value is its field number / 10 (within what a food can hold), so
    // each target names its source.
    auto row = [](const DbFieldList& f, const QString& code, const QString& name) {
        QJsonArray r;
        for (int i = 0; i < f.size(); ++i) {
            const QString n = f[i].name;
            if (n == "编号") r.append(code);
            else if (n == "食物名称") r.append(name);
            else if (f[i].type == DbFieldType::String) r.append(n == "类别1" ? "蔬菜类及其制品" : "x");
            else r.append(i / 10.0);
        }
        return r;
    };
    const DbFieldList withTaste = oldLayout(true, true);
    EXPECT_EQ(ClassifyFoodLayout(withTaste), FoodFileLayout::OldWithTaste);
    const QString file = cfkOf(pythonWrittenTable(kCfkTool, withTaste,
                                                  {row(withTaste, kUserFoodCode, "韭菜"),
                                                   row(withTaste, "0101001", "旧的内置食物")}),
                               "userfdb.dat");
    OpenUserFoodFile(file, foods(), UserFoodMode::Open);
    // Only the row with the user food code is merged; the one coded 0101001 is left out.
    EXPECT_EQ(foods().RecordCount(), builtIn + 1);  // built-in rows of the old file are not merged
    ASSERT_TRUE(locate("韭菜"));
    auto src = [&](const QString& name) { return dbFieldIndex(withTaste, name) / 10.0; };
    // Y29 to Y36 take the old values by position: k = 0 reads index 26, that is 2.6.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(value(nutrientFieldName(29 + k)), (26 + k) / 10.0) << k;
    // Every pair of the map is checked by name: the target must hold the value at its source's
    // index.
    for (const auto& [to, from] : OldFoodColumnMap()) EXPECT_EQ(value(to), src(from)) << to.toStdString();
    EXPECT_EQ(value("Y37"), src("Y56"));
    EXPECT_EQ(value("Y39"), src("维生素K"));
    EXPECT_EQ(value("Y45"), src("泛酸"));
    EXPECT_EQ(value("Y65"), src("生物素"));
    EXPECT_EQ(value("Y64"), src("食物胆碱"));
    EXPECT_EQ(value("Y66"), src("大豆异黄酮"));
    // Nothing in the old layout maps to Y53, so it stays null rather than taking a neighbour's
    // value.
    EXPECT_TRUE(foods().FieldByName("Y53").isNull());  // 氯: the old layout has none
    EXPECT_EQ(foods().FieldByName("类别1").asString(), "蔬菜类及其制品");

    const DbFieldList plain = oldLayout(false, false);
    EXPECT_EQ(ClassifyFoodLayout(plain), FoodFileLayout::Old);
    OpenUserFoodFile(
        cfkOf(pythonWrittenTable(kCfkTool, plain, {row(plain, kUserFoodCode, "皮蛋")}), "userfdb.dat"),
        foods(), UserFoodMode::Open);
    ASSERT_TRUE(locate("皮蛋"));
    EXPECT_EQ(value("Y29"), 25 / 10.0);
    // In the plain old layout the old Y37 moves to Y40, and Y37 itself is left empty.
    EXPECT_EQ(value("Y40"), dbFieldIndex(plain, "Y37") / 10.0);
    EXPECT_TRUE(foods().FieldByName("Y37").isNull());

    const DbFieldList odd = oldLayout(false, true);
    // A layout with Y56 but no 性味 is neither known kind.
    EXPECT_EQ(ClassifyFoodLayout(odd), FoodFileLayout::Incompatible);
    sp.shown.clear();
    OpenUserFoodFile(
        cfkOf(pythonWrittenTable(kCfkTool, odd, {row(odd, kUserFoodCode, "草鱼")}), "userfdb.dat"), foods(),
        UserFoodMode::Open);
    ASSERT_TRUE(locate("草鱼"));
    // The incompatible file's food is still added by name, but Y29 stays empty and the user is
    // told to contact support.
    EXPECT_TRUE(foods().FieldByName("Y29").isNull());
    EXPECT_TRUE(sp.showedText("此版本数据不兼容，请与客服联系解决。"));
}

// The built-in foods unpacked ahead on a thread of their own make the same
// working table as unpacking at the rebuild, which uses them (it works with
// the archive gone by then) and removes their folder.
TEST_F(UserFoodFileTest, FoodsUnpackedAheadMakeTheSameTable) {
    foods().Close();
    // The reference is the working table as the fixture's rebuild unpacked it, taken with the
    // table closed.
    const QByteArray unpackedHere = dbFileRowsDigest(FindPathNoCase(tf.root(), "Temp_/Foods.dat"));
    auto ahead = std::make_shared<FoodsUnpackedAhead>();
    // The unpacking runs as a background job, and wait() blocks until it has finished.
    BackgroundJob(UnpackBuiltInFoodsAhead(ahead)).wait();
    ASSERT_TRUE(ahead->ok);
    // With the archive moved away, the rebuild can succeed only by using what was unpacked ahead.
    ASSERT_TRUE(QFile::rename(tf.path("SdbFile/FoodData.pak"), tf.path("FoodData.pak")));

    ASSERT_TRUE(RebuildWorkingFoodTable(foods(), *ahead)) << sp.texts().join('|').toStdString();
    EXPECT_EQ(foods().RecordCount(), builtIn);
    foods().Close();
    EXPECT_EQ(dbFileRowsDigest(FindPathNoCase(tf.root(), "Temp_/Foods.dat")), unpackedHere);
    // The rebuild removes the ahead folder once it has used it.
    EXPECT_FALSE(QFileInfo::exists(ahead->folder));
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}

// A step that failed says nothing on its thread: the rebuild unpacks again
// and says what it says without a step, once.
TEST_F(UserFoodFileTest, AFailedUnpackAheadIsToldAsWithoutIt) {
    struct Case {
        const char* what;
        // An empty archive means the file is removed and not written again.
        QByteArray archive;  // empty: no archive
    };
    QFile built(tf.path("SdbFile/FoodData.pak"));
    ASSERT_TRUE(built.open(QIODevice::ReadOnly));
    const QByteArray whole = built.readAll();
    built.close();
    const Case cases[] = {
        {"no archive", {}},
        {"cut in half", whole.left(whole.size() / 2)},
        {"not an archive", QByteArray(4096, 'x')},
    };
    for (const Case& c : cases) {
        QFile::remove(tf.path("SdbFile/FoodData.pak"));
        if (!c.archive.isEmpty()) tf.write("SdbFile/FoodData.pak", c.archive);
        sp.shown.clear();
        // This first run, without the step, records what the rebuild says on its own for this
        // archive.
        EXPECT_FALSE(RebuildWorkingFoodTable(foods())) << c.what;
        const QStringList withoutStep = sp.texts();
        ASSERT_FALSE(withoutStep.isEmpty()) << c.what;

        sp.shown.clear();
        auto ahead = std::make_shared<FoodsUnpackedAhead>();
        BackgroundJob(UnpackBuiltInFoodsAhead(ahead)).wait();
        EXPECT_FALSE(ahead->ok) << c.what;
        // The failed step shows nothing while it runs.
        EXPECT_TRUE(sp.shown.isEmpty()) << c.what << ": told on the step's thread";
        EXPECT_FALSE(RebuildWorkingFoodTable(foods(), *ahead)) << c.what;
        // Fed the failed step, the rebuild shows exactly the same texts as without it, each once,
        // and the step's folder is gone.
        EXPECT_EQ(sp.texts(), withoutStep) << c.what;
        EXPECT_FALSE(QFileInfo::exists(ahead->folder)) << c.what;
    }
}

}  // namespace
