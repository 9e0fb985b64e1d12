// Storing and loading the settings dialog's pages: key order, which files
// each save mode writes (read back as GBK), the person record written whole
// or not at all, and the files put back as they were.
#include "evaluation/OptionStorage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "evaluation/IntakePages.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "support/TestFolder.h"

namespace {

// Starting state for the DRIs method, 2, on both the calculation and person pages. The age group
// is the only input that varies.
OptionState dris(int group) {
    OptionState s;
    s.calc.method = 2;
    s.person.method = 2;
    s.person.ageGroup = group;
    return s;
}

// Flattens the writes to "section.key" strings, so a whole writing order is compared in one list.
QStringList keyList(const WorkspaceWrites& w) {
    QStringList k;
    for (const SettingWrite& x : w.keys) k << x.section + u'.' + x.key;
    return k;
}

}  // namespace

TEST(OptionStorage, KeysInWritingOrderPerMethod) {
    TestFolder tf;
    OptionState s = dris(14);
    s.person.pregnancyBox = true;
    s.person.stage = 1;
    s.calc.energyUnit = 1;
    s.calc.weightUnit = 2;
    s.calc.gross = true;
    const WorkspaceWrites w = WorkspaceSettingWrites(s, 3);
    // With the pregnancy box set, the DRIs method writes 孕妇Box, 孕妇 and 乳母 between the activity key
    // and the unit keys. The list is compared whole, so any reordered or extra write fails here.
    EXPECT_EQ(keyList(w), (QStringList{"SotraOption.Page",  "SotraOption.alter",  "SotraOption.Works",
                                       "就餐人数.Int",      "性别.Name",          "年龄段.Int",
                                       "年龄段.Name",       "劳动强度.Name",      "孕妇Box.Name",
                                       "孕妇.YQ",           "乳母.Name",          "重量单位.Name",
                                       "重量单位.Int",      "能量单位.Name",      "能量单位.Int",
                                       "重量属性.Name",     "参考摄入量方式.Int", "修正碳水化合物.Int",
                                       "三餐能量比.EditBF", "三餐能量比.EditLC",  "三餐能量比.EditSP",
                                       "Option.AutoRNI"}));
    // keys[9] is 孕妇.YQ. Stage 1 is written as its name "中期", not as the number.
    EXPECT_EQ(w.keys[9].value, "中期");
    // The status texts follow the units: weightUnit 2 puts 两 in the grid title, energyUnit 1 puts
    // kJ in every energy caption, and gross gives 毛重 in the status panel.
    EXPECT_EQ(w.status.grid1Col1Title, "用量(两)");
    EXPECT_EQ(w.status.grid1Col2Title, "能量(kJ)");
    EXPECT_EQ(w.status.labelY1, "能 量 (kJ)");
    EXPECT_EQ(w.status.panel2YB1, "能 量(kJ)");
    EXPECT_EQ(w.status.statusPanel0, " 重量属性: 毛重");
    EXPECT_EQ(w.status.ynb15, "30～35 ％");

    // The infant group: "0.5～" stored as "0.5", with the infant weight.
    const WorkspaceWrites infant = WorkspaceSettingWrites(dris(1), 0);
    // keys[5] is 年龄段.Int. The infant group's name "0.5～" is written without its trailing mark, and
    // keys[7] then belongs to the infant weight section where other groups write 劳动强度.
    EXPECT_EQ(infant.keys[5].value, "0.5");
    EXPECT_EQ(infant.keys[6].value, "0.5～");
    EXPECT_EQ(infant.keys[7].section, "小于1岁体重");

    // Method 1 writes 身高, 体重 and 体重评价 where the DRIs method writes the pregnancy keys.
    OptionState one;
    one.calc.method = 1;
    one.person.age = 40;
    one.person.weight = 70.9;
    one.evaluation1 = "超重";
    const QStringList m1 = keyList(WorkspaceSettingWrites(one, 0));
    EXPECT_EQ(m1.mid(3, 8), (QStringList{"就餐人数.Int", "性别.Name", "年龄段.Int", "年龄段.Name",
                                         "劳动强度.Name", "身高.Int", "体重.Int", "体重评价.Name"}));
    // keys[9] is 体重.Int. A weight of 70.9 is written as "70", so the fraction is dropped, not
    // rounded.
    EXPECT_EQ(WorkspaceSettingWrites(one, 0).keys[9].value, "70");

    // With the student method, band 2 writes the age "13" and the group name "12～14".
    OptionState student;
    student.calc.method = 3;
    student.person.studentBand = 2;
    const WorkspaceWrites st = WorkspaceSettingWrites(student, 0);
    EXPECT_EQ(st.keys[4].value, "13");
    EXPECT_EQ(st.keys[5].value, "12～14");
}

TEST(OptionStorage, SaveModesWriteTheirFiles) {
    TestFolder tf;
    tf.write("Options.ini", "[Option]\r\nSaveDefault=0\r\n");
    tf.mkdir("Working");
    // Day 2 is the shown tab, so save mode 0 must write Working/Sotra2.ini and no other day file.
    shownDay().currentTab = 2;
    OptionState s = dris(14);
    s.calc.energyUnit = 1;

    // Mode 0 writes the shown day's file, and Options.ini receives the same values, with Page set
    // to the shown day.
    SaveResult r = SaveAllWorkspaceSettings(s, 0);
    ASSERT_TRUE(r.ok);
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(QFile::exists(tf.path(QStringLiteral("Working/Sotra%1.ini").arg(n))), n == 2) << n;
    // GBK text on disk, read back through the settings access.
    const QByteArray bytes = tf.read("Working/Sotra2.ini");
    EXPECT_TRUE(bytes.contains(toGbk(QStringLiteral("[能量单位]\r\nName=kJ\r\n"))));
    EXPECT_EQ(IniFile(tf.path("Options.ini")).readString("能量单位", "Name"), "kJ");
    EXPECT_EQ(IniFile(tf.path("Working/Sotra2.ini")).readInteger("SotraOption", "Page", -1), 2);
    EXPECT_EQ(IniFile(tf.path("Options.ini")).readInteger("SotraOption", "Page", -1), 2);

    // Mode 1 writes all seven day files, and each file carries its own day index as Page.
    r = SaveAllWorkspaceSettings(s, 1);
    ASSERT_TRUE(r.ok);
    for (int n = 0; n <= 6; ++n) {
        const IniFile day(tf.path(QStringLiteral("Working/Sotra%1.ini").arg(n)));
        EXPECT_EQ(day.readString("能量单位", "Name"), "kJ") << n;
        EXPECT_EQ(day.readInteger("SotraOption", "Page", -1), n);
    }
    // The correction always goes into Options.ini too.
    s.calc.carbCorrection = 2;
    // A save of day 2 alone still writes the correction into Options.ini, where ReadOptionInteger
    // finds it.
    ASSERT_TRUE(SaveWorkspaceSettings(s, 2, 1).ok);
    EXPECT_EQ(ReadOptionInteger("修正碳水化合物", "Int", 0), 2);

    // Label mode writes the label workspace files.
    programConfig().referenceMode = 4;
    ASSERT_TRUE(SaveWorkspaceSettings(s, 0, 1).ok);
    EXPECT_TRUE(QFile::exists(tf.path("Working/Yybq0.ini")));
    programConfig().referenceMode = 2;
}

TEST(OptionStorage, UnwritableOptionsIniFails) {
    TestFolder tf;
    tf.mkdir("Working");
    // For root, permissions do not stop writing, so a folder named Options.ini blocks the write
    // instead.
    if (geteuid() == 0) {
        // Root writes through permissions: a folder in the file's place cannot be written.
        tf.mkdir("Options.ini");
    } else {
        tf.write("Options.ini", "[Option]\r\n");
        // For other users, the folder loses its write permission, so Options.ini cannot be
        // written.
        QFile::setPermissions(tf.root(), QFile::ReadOwner | QFile::ExeOwner);
    }
    const SaveResult r = SaveAllWorkspaceSettings(dris(14), 0);
    // Permissions are restored before any check, so a failing check never leaves the folder
    // read-only.
    QFile::setPermissions(tf.root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(r.ok);
    // The failure names Options.ini, as given by OptionsIniPath, as the file that could not be
    // written.
    EXPECT_EQ(r.failedFile, OptionsIniPath());
}

TEST(OptionStorage, LoadsThePagesBack) {
    TestFolder tf;
    tf.mkdir("Working");
    OptionState s = dris(16);
    s.calc.method = 2;
    s.calc.weightUnit = 3;
    s.calc.energyUnit = 2;
    s.calc.gross = true;
    s.person.sex2 = "女";
    s.person.activity2 = 1;
    ASSERT_TRUE(SaveWorkspaceSettings(s, 0, 1).ok);
    CalcSettings c;
    // Calculation settings are read back from day 0's file.
    ASSERT_TRUE(LoadCalcSettings(DayIniPath(0), c));
    EXPECT_EQ(c.weightUnit, 3);
    EXPECT_EQ(c.energyUnit, 2);
    EXPECT_TRUE(c.gross);
    PersonState p;
    // The person status is loaded for method 2, the method the state was saved with.
    ASSERT_TRUE(LoadPersonStatus(DayIniPath(0), 2, p));
    EXPECT_EQ(p.ageGroup, 16);
    EXPECT_EQ(p.sex2, "女");
    EXPECT_EQ(p.activity2, 1);
    // Day 5 was never written, so loading its settings reports false.
    EXPECT_FALSE(LoadCalcSettings(DayIniPath(5), c));
}

// Opens the person table from a fresh copy of the base data and moves to the record named "Names",
// the record the tests write into.
class PersonRecordTest : public ::testing::Test {
protected:
    TestFolder tf;
    DbSession session;
    DbTable ry{nullptr, &session};
    void SetUp() override {
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
        ASSERT_TRUE(OpenTableAt(ry, "SdbFile/", "RyRNI.dat", false));
        // A linear scan; break leaves the cursor on the match. If no record matches, Eof is
        // reached and the setup fails.
        for (ry.First(); !ry.Eof(); ry.Next())
            if (ry.FieldByName("Name").asString() == QLatin1String("Names")) break;
        ASSERT_FALSE(ry.Eof());
    }
};

TEST_F(PersonRecordTest, BadBoxIsRefusedAndTheRecordStaysAsItWas) {
    std::array<QString, kReferenceBoxes> boxes;
    boxes.fill("1");
    // Index 6 holds no number, so it is reported as 1-based box 7.
    boxes[6] = "8OO";  // letters for zeros
    const double before = ry.FieldByName("维生素A").asFloat();
    const PersonSaveResult r = SavePersonIntakes(ry, dris(14).person, {}, std::nullopt, boxes);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.badBox, 7);
    // A refused save leaves the table in Browse state with no field changed. That includes energy,
    // which keeps the shipped record's 2250.
    EXPECT_EQ(ry.State(), DbState::Browse);
    EXPECT_DOUBLE_EQ(ry.FieldByName("维生素A").asFloat(), before);
    EXPECT_DOUBLE_EQ(ry.FieldByName("能量").asFloat(), 2250);
}

TEST_F(PersonRecordTest, PersonAndValuesAreStored) {
    std::array<QString, kReferenceBoxes> boxes;
    // Box n holds n + 1, so each stored field shows which box it came from: energy from box 0 is
    // 1, and 大豆异黄酮 from the last box is 37.
    for (int n = 0; n < kReferenceBoxes; ++n) boxes[n] = QString::number(n + 1);
    // The kNoValue box is stored as 0, and it lands in 氯.
    boxes[23] = kNoValue;
    // Group 13 with the pregnancy box and lactation set stores age "18" and group "18～". It marks
    // 乳母 with "√" and leaves 孕妇 empty.
    PersonState p = dris(13).person;
    p.sex2 = "女";
    p.pregnancyBox = true;
    p.lactating = true;
    const PersonSaveResult r = SavePersonIntakes(ry, p, {}, std::nullopt, boxes);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(ry.FieldByName("年龄").asString(), "18");
    EXPECT_EQ(ry.FieldByName("年龄段").asString(), "18～");
    EXPECT_EQ(ry.FieldByName("乳母").asString(), "√");
    EXPECT_EQ(ry.FieldByName("孕妇").asString(), "");
    EXPECT_DOUBLE_EQ(ry.FieldByName("能量").asFloat(), 1);
    EXPECT_DOUBLE_EQ(ry.FieldByName("氯").asFloat(), 0);
    EXPECT_DOUBLE_EQ(ry.FieldByName("大豆异黄酮").asFloat(), 37);

    // Without the pregnancy box the group's age is stored.
    PersonState infant = dris(1).person;
    // For the infant group, the age "0.5" is taken from the group name "0.5～" without its mark.
    ASSERT_TRUE(SavePersonIntakes(ry, infant, {}, std::nullopt, boxes).ok);
    EXPECT_EQ(ry.FieldByName("年龄").asString(), "0.5");
    EXPECT_EQ(ry.FieldByName("年龄段").asString(), "0.5～");
    // LoadStoredIntakes gives the boxes back as text, so the round trip shows "1" in the first box
    // and "37" in the last.
    const auto back = LoadStoredIntakes(ry);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[0], "1");
    EXPECT_EQ((*back)[36], "37");
}

// The unit of the stored energy is recorded with it, whatever the default
// unit says later; megajoules are stored to two decimals.
TEST_F(PersonRecordTest, EnergyUnitIsRecordedWithTheValues) {
    std::array<QString, kReferenceBoxes> boxes;
    boxes.fill("1");
    EXPECT_EQ(StoredReferenceEnergyUnit(), "Kcal");  // the shipped record
    // The default energy unit in Options.ini changes, but the recorded unit stays at what the last
    // SavePersonIntakes wrote.
    ASSERT_TRUE(WriteOptionString("能量单位", "Name", "kJ"));
    EXPECT_EQ(StoredReferenceEnergyUnit(), "Kcal");  // a default is no record
    // With method 2, unit 1 records kJ and unit 2 records Mj, where 7.5312 is stored as 7.53.
    // Method 1 with unit 0 records Kcal. Method 3 records Kcal even with unit 1 and stores 1900 as
    // typed.
    struct Case {
        int method, unit;
        const char* box;
        const char* recorded;
        double stored;
    } const cases[] = {
        {2, 1, "9414", "kJ", 9414},
        {2, 2, "7.5312", "Mj", 7.53},
        {1, 0, "2250", "Kcal", 2250},
        {3, 1, "1900", "Kcal", 1900},  // the student table's energy is kcal
    };
    for (const Case& c : cases) {
        PersonState p = dris(14).person;
        p.method = c.method;
        p.energyUnit = c.unit;
        boxes[0] = c.box;
        // Every case saves over the same record, so the recorded unit is always the one from the
        // last save.
        ASSERT_TRUE(SavePersonIntakes(ry, p, {}, std::nullopt, boxes).ok) << c.box;
        EXPECT_EQ(StoredReferenceEnergyUnit(), c.recorded) << c.box;
        EXPECT_DOUBLE_EQ(ry.FieldByName("能量").asFloat(), c.stored) << c.box;
    }
}

TEST(OptionStorage, SnapshotPutsTheFilesBackAndNamesChangedDays) {
    TestFolder tf;
    // Options.ini holds correction 1 and only day 0 has a file. The snapshot keeps these contents
    // and which day files are absent.
    tf.write("Options.ini", toGbk(QStringLiteral("[修正碳水化合物]\r\nInt=1\r\n")));
    tf.write("Working/Sotra0.ini", toGbk(QStringLiteral("[能量单位]\r\nName=Kcal\r\n")));
    const SettingsSnapshot snap = TakeSettingsSnapshot();
    // Right after the snapshot nothing differs, so no day is counted as changed.
    EXPECT_TRUE(DaysWithChangedComputation(snap).empty());

    OptionState s = dris(14);
    s.calc.energyUnit = 1;
    // Week mode changes the energy unit in every day file, so all seven days now compute
    // differently.
    ASSERT_TRUE(SaveAllWorkspaceSettings(s, 1).ok);
    EXPECT_EQ(DaysWithChangedComputation(snap).size(), 7u);

    // The restore writes Sotra0.ini back to its exact bytes and removes day files that were absent
    // at snapshot time, such as Sotra1.ini.
    ASSERT_TRUE(RestoreSettingsSnapshot(snap));
    EXPECT_EQ(tf.read("Working/Sotra0.ini"), toGbk(QStringLiteral("[能量单位]\r\nName=Kcal\r\n")));
    EXPECT_FALSE(QFile::exists(tf.path("Working/Sotra1.ini")));
    EXPECT_TRUE(DaysWithChangedComputation(snap).empty());

    // Only the correction changed: every day computes differently.
    WriteOptionInteger("修正碳水化合物", "Int", 2);
    EXPECT_EQ(DaysWithChangedComputation(snap).size(), 7u);
}

// What OK may mark as changed: any setting of the day, not the file's own bookkeeping.
TEST(OptionStorage, DaySettingsChangedSinceTheSnapshot) {
    TestFolder tf;
    tf.write("Options.ini", "");
    tf.mkdir("Working");
    shownDay().currentTab = 0;
    OptionState s = dris(14);
    // Saved once before the snapshot so the day file exists. Saving identical settings again must
    // not count as a change.
    ASSERT_TRUE(SaveWorkspaceSettings(s, 0, 1).ok);
    const SettingsSnapshot snap = TakeSettingsSnapshot();
    ASSERT_TRUE(SaveWorkspaceSettings(s, 0, 1).ok);  // the same settings again
    EXPECT_FALSE(DaySettingsChangedSince(snap, 0));
    // Works is the file's own bookkeeping and is left out of the comparison.
    ASSERT_TRUE(IniFile(DayIniPath(0)).writeString("SotraOption", "Works", "3"));
    EXPECT_FALSE(DaySettingsChangedSince(snap, 0));
    // Another age group changes the day's settings but not how it computes. So
    // DaySettingsChangedSince is true while DaysWithChangedComputation stays empty.
    s.person.ageGroup = 6;  // another person, the same units
    ASSERT_TRUE(SaveWorkspaceSettings(s, 0, 1).ok);
    EXPECT_TRUE(DaySettingsChangedSince(snap, 0));
    EXPECT_TRUE(DaysWithChangedComputation(snap).empty());
    // Day 1 had no file at snapshot time. It is unchanged until a save creates its file.
    EXPECT_FALSE(DaySettingsChangedSince(snap, 1));
    ASSERT_TRUE(SaveWorkspaceSettings(s, 1, 1).ok);
    EXPECT_TRUE(DaySettingsChangedSince(snap, 1));  // a file that was not there
}

TEST(OptionStorage, SystemSettings) {
    TestFolder tf;
    // A DataServer of 2 is already stored. Server 0 must leave it in place.
    tf.write("Options.ini", "[Option]\r\nDataServer=2\r\n");
    tf.mkdir("Working");
    shownDay().currentTab = 0;
    OptionState s;
    s.system.window = true;
    s.system.windowsOnOff = false;
    s.system.saveDefault = 1;
    s.system.upData = true;
    s.system.server = 0;  // 服务器1 leaves the stored server alone
    s.extraMealsChanged = true;
    s.calc.extraMeals = {true, false, false};
    // Day 0's pending-change flag is set beforehand. The system save must keep it.
    ASSERT_TRUE(WriteSaveAlter("1", 0));
    SystemSaveResult r = SaveSystemSettings(s);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(ReadSaveAlter(0), 1);  // the day's changes still wait for a save
    const IniFile o(tf.path("Options.ini"));
    EXPECT_EQ(o.readString("Option", "Window"), "1");
    EXPECT_EQ(o.readString("Option", "WindowsOnOff"), "0");
    EXPECT_EQ(o.readInteger("Option", "DataServer", -1), 2);
    // extraMealsChanged is set, so the meal boxes {true, false, false} are written as JC1=1 and
    // JC2=0.
    EXPECT_EQ(o.readInteger("SotraOption", "JC1", -1), 1);
    EXPECT_EQ(o.readInteger("SotraOption", "JC2", -1), 0);
    // saveDefault 1 gives save mode 1 and the week-mode captions.
    EXPECT_EQ(r.saveMode, 1);
    EXPECT_EQ(r.nLSave1Caption, "保存一周数据");
    EXPECT_EQ(r.statusPanel2, "保存模式: 一周数据");
    EXPECT_EQ(r.statusPanel3, " 自动升级: 打开");

    // Server 1 also leaves DataServer at 2 here. With extraMealsChanged false, JC1 keeps 1
    // although the boxes now read false.
    s.system.server = 1;
    s.system.upData = false;
    s.extraMealsChanged = false;
    s.calc.extraMeals = {false, false, false};
    r = SaveSystemSettings(s);
    EXPECT_EQ(IniFile(tf.path("Options.ini")).readInteger("Option", "DataServer", -1), 2);
    EXPECT_EQ(IniFile(tf.path("Options.ini")).readInteger("SotraOption", "JC1", -1), 1);  // boxes not clicked
    EXPECT_EQ(r.statusPanel3, " 自动升级: 关闭");

    // Without Options.ini nothing is written.
    QFile::remove(tf.path("Options.ini"));
    // Without Options.ini the save reports failure and does not create the file.
    EXPECT_FALSE(SaveSystemSettings(s).ok);
    EXPECT_FALSE(QFile::exists(tf.path("Options.ini")));
}
