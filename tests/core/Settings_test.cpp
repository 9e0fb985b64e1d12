#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "platform/IniFile.h"
#include "platform/RegistryStore.h"
#include "platform/TextCodec.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"
#include "support/QStringPrinter.h"

namespace {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QByteArray shippedOptions() {
    QFile f(TestFolder::sourcePath("data/Options.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program folder with the shipped Options.ini and an empty Working/.
struct Workspace : TestFolder {
    Workspace() {
        write("Options.ini", shippedOptions());
        mkdir("Working");
    }
    QString ini(const char* name) const { return path(QString("Working/") + name); }
    void writeIni(const char* name, const char* utf8) const {
        write(QString("Working/") + name, toGbk(QString::fromUtf8(utf8)));
    }
};

}  // namespace

TEST(Settings, OptionsAccessAndDefaults) {
    Workspace w;
    EXPECT_EQ(OptionsIniPath(), w.path("Options.ini"));
    EXPECT_EQ(ReadOptionInteger("Option", "DataServer", 0), 2);
    EXPECT_EQ(ReadOptionString(u("PrintCYBQ"), "FontName1"), u("楷体"));
    ASSERT_TRUE(WriteOptionString("Option", "Reset", "88"));
    EXPECT_EQ(ReadOptionString("Option", "Reset"), "88");
    ASSERT_TRUE(WriteFielpath(w.path("UserFile/")));
    EXPECT_EQ(ReadFielpath(), w.path("UserFile/"));

    // The shipped flags, then workspaces the file does not name.
    EXPECT_EQ(ReadSaveAlter(3), 0);
    EXPECT_EQ(ReadDialogFlag(10), 1);
    EXPECT_EQ(ReadSaveAlter(9), 111);
    EXPECT_EQ(ReadDialogFlag(9), 111);
    ASSERT_TRUE(WriteSaveAlter("1", 9));
    EXPECT_EQ(ReadSaveAlter(9), 1);

    ASSERT_TRUE(WriteButtonMov(false));
    EXPECT_FALSE(ReadButtonMov());
    EXPECT_TRUE(IniFile(OptionsIniPath()).readString("ButtonMov", "Default1") == "0");
    ASSERT_TRUE(WriteMDbBox(2));
    EXPECT_EQ(ReadMDbBox(), 2);
}

TEST(Settings, MissingOptionsIniReadsTableDefaults) {
    TestFolder t;  // no Options.ini at all
    EXPECT_EQ(ReadSaveAlter(0), 111);
    EXPECT_EQ(ReadDialogFlag(10), 111);
    EXPECT_TRUE(ReadButtonMov());
    EXPECT_EQ(ReadMDbBox(), 1);
    EXPECT_EQ(ReadSaveMode().mode, 0);
    const DefaultDiners d = ReadDefaultDiners();
    EXPECT_EQ(d.diners, 1);
    EXPECT_EQ(d.ynb3, u("25～30 ％"));
    EXPECT_EQ(d.ynb9, u("40 ％"));
    EXPECT_EQ(d.ynb15, u("30～35 ％"));
    ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", 1));  // creates the file
    EXPECT_EQ(t.read("Options.ini"), QByteArray("[Option]\r\nSaveDefault=1\r\n"));
}

TEST(Settings, SaveModeTextAndChangeFlags) {
    Workspace w;
    struct Case {
        int stored;
        std::optional<QString> panel;
    } cases[] = {{0, u("保存模式: 当日数据")}, {1, u("保存模式: 一周数据")}, {2, std::nullopt}};
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", c.stored));
        EXPECT_EQ(ReadSaveMode().mode, c.stored);
        EXPECT_EQ(ReadSaveMode().statusPanel2, c.panel) << c.stored;
    }

    // The flag follows the current save mode, not the stored one.
    shownDay().currentTab = 3;
    programConfig().saveMode = 0;
    const MarkDayChangedResult r = MarkDayChanged();
    EXPECT_TRUE(r.saved);
    EXPECT_FALSE(r.statusPanel2.has_value());  // SaveDefault is 2 from above
    EXPECT_EQ(ReadSaveAlter(3), 1);
    EXPECT_EQ(ReadSaveAlter(10), 0);
    programConfig().saveMode = 1;
    EXPECT_TRUE(MarkDayChanged().saved);
    EXPECT_EQ(ReadSaveAlter(10), 1);
}

TEST(Settings, WriteFailureIsReported) {
    TestFolder t;
    t.write("plainfile", "x");
    setProgramFolder(t.path("plainfile/"));
    EXPECT_FALSE(WriteOptionString("Option", "Reset", "88"));
    EXPECT_FALSE(WriteSaveAlter("1", 0));
    EXPECT_FALSE(MarkDayChanged().saved);
    EXPECT_FALSE(CopyDefaultsToDay(0).saved);
}

TEST(Settings, ValuesWhoseWriteFailedStayForTheRun) {
    Workspace w;
    ScriptedPrompter sp;
    const QByteArray before = w.read("Options.ini");
    IniFile::setWriteFailure(OptionsIniPath());
    EXPECT_FALSE(WriteSaveAlter("1", 3));
    EXPECT_FALSE(WriteOptionInteger("Option", "SaveDefault", 1));
    EXPECT_FALSE(WriteOptionString("Option", "Reset", "a\nb"));  // never storable: not kept
    IniFile::setWriteFailure({});
    EXPECT_EQ(w.read("Options.ini"), before);
    EXPECT_EQ(ReadSaveAlter(3), 1);
    EXPECT_EQ(ReadSaveMode().mode, 1);
    EXPECT_EQ(ReadOptionString("Option", "Reset", "absent"), "");
    ASSERT_EQ(sp.shown.size(), 1);  // one box for the whole run
    EXPECT_TRUE(sp.showedText(u("设置文件无法写入")));

    // A later successful write hands a key back to the file; the change
    // flags stay in memory, whatever the file says.
    ASSERT_TRUE(WriteOptionInteger("Option", "SaveDefault", 0));
    ASSERT_TRUE(IniFile(OptionsIniPath()).writeString("Option", "SaveDefault", "1"));
    ASSERT_TRUE(IniFile(OptionsIniPath()).writeString("SotraOption", "SaveAlter3", "0"));
    EXPECT_EQ(ReadSaveMode().mode, 1);
    EXPECT_EQ(ReadSaveAlter(3), 1);

    // A new run starts from the file.
    ResetOptionsMemory();
    EXPECT_EQ(ReadSaveAlter(3), 0);
}

// A week's flags in one write: each lands in the file, or, when the write
// fails, each stays in memory for the run with one box said.
TEST(Settings, SeveralFlagsAreWrittenTogetherOrKeptTogether) {
    Workspace w;
    ScriptedPrompter sp;
    ASSERT_TRUE(WriteSaveAlters({{0, "1"}, {4, "0"}, {10, "1"}}));
    const IniFile file(OptionsIniPath());
    EXPECT_EQ(file.readString("SotraOption", "SaveAlter0"), "1");
    EXPECT_EQ(file.readString("SotraOption", "SaveAlter4"), "0");
    EXPECT_EQ(file.readString("SotraOption", "SaveAlter10"), "1");

    const QByteArray before = w.read("Options.ini");
    IniFile::setWriteFailure(OptionsIniPath());
    EXPECT_FALSE(WriteSaveAlters({{2, "1"}, {3, "1"}}));
    IniFile::setWriteFailure({});
    EXPECT_EQ(w.read("Options.ini"), before);
    EXPECT_EQ(ReadSaveAlter(2), 1);
    EXPECT_EQ(ReadSaveAlter(3), 1);
    EXPECT_EQ(sp.shown.size(), 1);
    ResetOptionsMemory();
    EXPECT_EQ(ReadSaveAlter(2), IniFile(OptionsIniPath()).readInteger("SotraOption", "SaveAlter2", 111));
    EXPECT_NE(ReadSaveAlter(2), 1);
}

TEST(Settings, ShowDayStatusOfAFreshWorkspace) {
    Workspace w;
    ASSERT_TRUE(WriteOptionInteger(u("参考摄入量方式"), "Int", 3));
    shownDay().currentTab = 2;
    w.writeIni("Sotra2.ini", "[就餐人数]\r\nInt=0\r\n[三餐能量比]\r\nEditSP=30～35   \r\n");

    const DayStatusTexts s = ShowDayStatus();
    EXPECT_TRUE(s.saved);
    EXPECT_EQ(s.statusPanel1, u(" 就餐人数:"));
    EXPECT_EQ(s.ynb3, u("25～30 ％"));
    EXPECT_EQ(s.ynb15, u("30～35 ％"));
    EXPECT_EQ(s.statusPanel0, u(" 重量属性: 净重"));
    EXPECT_EQ(s.grid1Col1Title, u("用量()"));
    EXPECT_EQ(s.grid1Col2Title, u("能量()"));
    // The missing reference-intake mode is taken from Options.ini.
    EXPECT_EQ(IniFile(w.ini("Sotra2.ini")).readInteger(u("参考摄入量方式"), "Int", 0), 3);

    // A mode already there stays.
    w.writeIni("Sotra2.ini", "[参考摄入量方式]\r\nInt=1\r\n");
    ShowDayStatus();
    EXPECT_EQ(IniFile(w.ini("Sotra2.ini")).readInteger(u("参考摄入量方式"), "Int", 0), 1);
}

TEST(Settings, ShowDayStatusTexts) {
    Workspace w;
    shownDay().currentTab = 0;
    w.writeIni("Sotra0.ini",
               "[就餐人数]\r\nInt=35\r\n[重量单位]\r\nName=kg\r\nInt=1\r\n[能量单位]\r\nName=kJ\r\nInt=1\r\n"
               "[三餐能量比]\r\nEditBF=30\r\nEditLC=40 x\r\n[输入方式]\r\nName=毛重\r\n");
    DayStatusTexts s = ShowDayStatus();
    EXPECT_EQ(s.statusPanel1, u(" 就餐人数: 35"));
    EXPECT_EQ(s.ynb3, u("30 ％"));
    EXPECT_EQ(s.ynb9, u("40 ％"));
    EXPECT_EQ(s.statusPanel0, u(" 重量属性: 毛重"));
    EXPECT_EQ(s.grid1Col1Title, u("用量(kg)"));
    EXPECT_EQ(s.grid1Col2Title, u("能量(kJ)"));
    EXPECT_EQ(s.labelY1, u("能 量 (kJ)"));
    EXPECT_EQ(s.panel2YB1, u("能 量(kJ)"));

    // The summary shows its persons.
    shownDay().currentTab = 7;
    w.writeIni("Sotra7.ini", "[总人数]\r\nHZRS=12\r\n[就餐人数]\r\nInt=3\r\n");
    EXPECT_EQ(ShowDayStatus().statusPanel1, u(" 汇总人数: 12"));
    w.writeIni("Sotra7.ini", "[总人数]\r\nHZRS=-1\r\n");
    EXPECT_EQ(ShowDayStatus().statusPanel1, u(" 汇总人数:"));
}

TEST(Settings, WeightKindFallsBackToTheOlderKey) {
    Workspace w;
    struct Case {
        const char* file;
        const char* want;
    } cases[] = {
        {"[输入方式]\r\nName=毛重\r\n", "毛重"},
        {"[重量属性]\r\nName=\r\n[输入方式]\r\nName=毛重\r\n", "毛重"},
        {"[重量属性]\r\nName=净重\r\n[输入方式]\r\nName=毛重\r\n", "净重"},
        {"[输入方式]\r\nName=\r\n", "净重"},
        {"[就餐人数]\r\nInt=1\r\n", "净重"},
    };
    for (const auto& c : cases) {
        w.writeIni("k.ini", c.file);
        EXPECT_EQ(ReadWeightKind(w.ini("k.ini")), u(c.want)) << c.file;
    }
    EXPECT_EQ(ReadWeightKind(w.ini("missing.ini")), u("净重"));
}

TEST(Settings, PerFileReadersDefaults) {
    Workspace w;
    const QString none = w.ini("none.ini");
    EXPECT_EQ(ReadAgeGroupName(none), "");
    EXPECT_EQ(ReadAgeGroupInt(none), "");
    EXPECT_EQ(ReadSex(none), u("男"));
    EXPECT_EQ(ReadLabourIntensity(none), u("轻体力"));
    EXPECT_EQ(ReadPregnantFlag(none), "False");
    EXPECT_EQ(ReadPregnancyStage(none), u("无"));
    EXPECT_EQ(ReadLactatingFlag(none), "False");
    EXPECT_EQ(ReadEnergyUnitName(none), "");
    EXPECT_EQ(ReadEnergyUnitNo(none), 0);
    EXPECT_EQ(ReadWeightUnitName(none), "");
    EXPECT_EQ(ReadWeightUnitNo(none), -1);
    const QString g = OptionsIniPath();
    EXPECT_EQ(ReadAgeGroupName(g), u("18～"));
    EXPECT_EQ(ReadAgeGroupInt(g), "18");
    EXPECT_EQ(ReadPregnancyStage(g), u("早期"));
    EXPECT_EQ(ReadWeightUnitNo(g), 0);
    EXPECT_EQ(ReadEnergyUnitName(g), "Kcal");
}

TEST(Settings, LabelModeUsesYybqFilesExceptForWorks) {
    Workspace w;
    w.writeIni("Sotra3.ini", "[就餐人数]\r\nInt=5\r\n");
    w.writeIni("Yybq3.ini", "[就餐人数]\r\nInt=9\r\n");
    w.writeIni("Sotra7.ini", "[SotraOption]\r\nWorks=4\r\n");
    w.writeIni("Yybq7.ini", "[SotraOption]\r\nWorks=6\r\n");
    shownDay().currentTab = 3;

    programConfig().referenceMode = 2;
    EXPECT_EQ(CurrentDayIniPath(), w.ini("Sotra3.ini"));
    EXPECT_EQ(ReadDayDiners(3), 5);
    EXPECT_EQ(ReadDayWorks(7), 4);
    EXPECT_EQ(ShowDayStatus().statusPanel1, u(" 就餐人数: 5"));

    programConfig().referenceMode = 4;
    EXPECT_EQ(CurrentDayIniPath(), w.ini("Yybq3.ini"));
    EXPECT_EQ(ReadDayDiners(3), 9);
    EXPECT_EQ(ReadDayWorks(7), 4);
    EXPECT_EQ(ReadDayWorks(1), 11);
    EXPECT_EQ(ShowDayStatus().statusPanel1, u(" 就餐人数: 9"));
    CopyDefaultsToDay(1);
    EXPECT_TRUE(QFile::exists(w.ini("Yybq1.ini")));
    EXPECT_FALSE(QFile::exists(w.ini("Sotra1.ini")));
}

TEST(Settings, CopyDefaultsToDayFillsTheWorkspaceFile) {
    Workspace w;
    ASSERT_TRUE(WriteOptionInteger(u("就餐人数"), "Int", 20));
    const DayStatusTexts s = CopyDefaultsToDay(4);
    EXPECT_TRUE(s.saved);
    EXPECT_EQ(s.statusPanel1, u(" 就餐人数: 20"));
    EXPECT_EQ(s.statusPanel0, u(" 重量属性: 净重"));
    EXPECT_EQ(s.grid1Col1Title, u("用量(g)"));
    EXPECT_EQ(s.grid1Col2Title, u("能量(Kcal)"));
    EXPECT_EQ(s.labelY1, u("能 量 (Kcal)"));
    EXPECT_EQ(s.ynb15, u("30～35 ％"));

    const IniFile f(w.ini("Sotra4.ini"));
    struct Case {
        const char* section;
        const char* key;
        const char* want;
    } cases[] = {
        {"SotraOption", "Page", "4"},   {"SotraOption", "alter", "1"},
        {"SotraOption", "Works", "10"}, {"就餐人数", "Int", "20"},
        {"年龄段", "Int", "18"},        {"年龄段", "Name", "18～"},
        {"性别", "Name", "男"},         {"劳动强度", "Name", "轻体力"},
        {"孕妇Box", "Name", "False"},   {"重量单位", "Int", "0"},
        {"重量单位", "Name", "g"},      {"能量单位", "Int", "0"},
        {"能量单位", "Name", "Kcal"},   {"重量属性", "Name", "净重"},
        {"参考摄入量方式", "Int", "2"}, {"三餐能量比", "EditBF", "25～30"},
        {"三餐能量比", "EditLC", "40"}, {"三餐能量比", "EditSP", "30～35"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.readString(u(c.section), c.key, "<missing>"), u(c.want)) << c.section << "/" << c.key;
    // Not pregnant: the two keys are left alone.
    EXPECT_FALSE(f.hasKey(u("孕妇"), "YQ"));
    EXPECT_FALSE(f.hasKey(u("乳母"), "Name"));
    // Int is written before Name.
    EXPECT_EQ(f.keys(u("年龄段")), (QStringList{"Int", "Name"}));
}

TEST(Settings, CopyDefaultsPregnancyAndLactation) {
    Workspace w;
    ASSERT_TRUE(WriteOptionString(u("孕妇Box"), "Name", "True"));
    ASSERT_TRUE(WriteOptionString(u("孕妇"), "YQ", u("中期")));
    CopyDefaultsToDay(0);
    IniFile f(w.ini("Sotra0.ini"));
    EXPECT_EQ(f.readString(u("孕妇"), "YQ"), u("中期"));
    EXPECT_EQ(f.readString(u("乳母"), "Name"), "False");

    ASSERT_TRUE(WriteOptionString(u("乳母"), "Name", "True"));
    CopyDefaultsToDay(0);
    f.reload();
    EXPECT_EQ(f.readString(u("乳母"), "Name"), "True");
    EXPECT_EQ(f.readString(u("孕妇"), "YQ", "<missing>"), "");
}

// --- Recent files ----------------------------------------------------------------

namespace {

struct RecentFiles : Workspace {
    QString file(int i) const { return write(QString("UserFile/day%1.Dtx").arg(i, 2, 10, QChar('0')), "x"); }
    QStringList names() const { return RegistryStore().valueNames(RecentFilesKey()); }
};

}  // namespace

TEST(Settings, RecentFilesMoveToHeadWithoutDuplicates) {
    RecentFiles r;
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(AddRecentFile(r.file(i)));
    EXPECT_EQ(ReadRecentFiles(), (QStringList{r.file(3), r.file(2), r.file(1)}));
    ASSERT_TRUE(AddRecentFile(r.file(1)));
    EXPECT_EQ(ReadRecentFiles(), (QStringList{r.file(1), r.file(3), r.file(2)}));
    EXPECT_EQ(r.names(), (QStringList{"NamePath01", "NamePath02", "NamePath03"}));
    // Paths compare without case; the new spelling replaces the old one.
    const QString upper = r.write("UserFile/DAY02.DTX", "x");
    ASSERT_TRUE(AddRecentFile(upper));
    EXPECT_EQ(ReadRecentFiles(), (QStringList{upper, r.file(1), r.file(3)}));
}

TEST(Settings, TwentySecondFilePushesOutTheTwentyFirst) {
    RecentFiles r;
    for (int i = 1; i <= 21; ++i) ASSERT_TRUE(AddRecentFile(r.file(i)));
    QStringList list = ReadRecentFiles();
    ASSERT_EQ(list.size(), 21);
    EXPECT_EQ(list.first(), r.file(21));
    EXPECT_EQ(list.last(), r.file(1));
    EXPECT_EQ(r.names().last(), "NamePath21");

    ASSERT_TRUE(AddRecentFile(r.file(22)));
    list = ReadRecentFiles();
    ASSERT_EQ(list.size(), 21);
    EXPECT_EQ(list.first(), r.file(22));
    EXPECT_EQ(list.last(), r.file(2));
    EXPECT_FALSE(list.contains(r.file(1)));
}

TEST(Settings, DeletedRecentFileLeavesAGapAndNoStaleCopy) {
    RecentFiles r;
    for (int i = 1; i <= 5; ++i) ASSERT_TRUE(AddRecentFile(r.file(i)));
    // List: 5 4 3 2 1. Files 4, 3 and 2 go away.
    for (int i : {4, 3, 2}) QFile::remove(r.file(i));
    ASSERT_TRUE(AddRecentFile(r.file(5)));
    EXPECT_EQ(r.names(), (QStringList{"NamePath01", "NamePath05"}));
    EXPECT_EQ(ReadRecentFiles(), (QStringList{r.file(5), r.file(1)}));

    // The next open renumbers; NamePath05 must not survive beside the new
    // entries as a second copy of file 1.
    ASSERT_TRUE(AddRecentFile(r.file(6)));
    EXPECT_EQ(r.names(), (QStringList{"NamePath01", "NamePath02", "NamePath03"}));
    EXPECT_EQ(ReadRecentFiles(), (QStringList{r.file(6), r.file(5), r.file(1)}));
}

TEST(Settings, RecentListPerModeAndDefaultValueRemoved) {
    RecentFiles r;
    RegistryStore store;
    ASSERT_TRUE(store.writeString("Software\\MELVO\\Shell\\OpenFileList1", u("(默认)"), "junk"));
    ASSERT_TRUE(store.writeString("Software\\MELVO\\Shell\\OpenFileList1", "NamePath01", ""));
    ASSERT_TRUE(AddRecentFile(r.file(1)));
    EXPECT_EQ(r.names(), QStringList{"NamePath01"});
    EXPECT_EQ(ReadRecentFiles(), QStringList{r.file(1)});

    programConfig().referenceMode = 4;
    EXPECT_EQ(RecentFilesKey(), "Software\\MELVO\\Shell\\OpenFileList2");
    EXPECT_TRUE(ReadRecentFiles().isEmpty());
    ASSERT_TRUE(AddRecentFile(r.file(2)));
    EXPECT_EQ(ReadRecentFiles(), QStringList{r.file(2)});
    programConfig().referenceMode = 2;
    EXPECT_EQ(ReadRecentFiles(), QStringList{r.file(1)});
}

namespace {

// How often the file `name` of `folder` was replaced by an atomic save while
// `run` ran: each save renames its own temporary file `name`.XXXXXX over it
// (the kernel merges equal events in a row, so the distinct temporary names
// are counted, not the arrivals).
template <class F>
int replacesOf(const QString& folder, const QString& name, F run) {
    const int fd = inotify_init1(IN_NONBLOCK);
    if (fd < 0) return -1;
    inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_MOVED_FROM);
    run();
    int count = 0;
    alignas(inotify_event) char buf[64 * 1024];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
        for (char* p = buf; p < buf + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            if (e->len && QFile::decodeName(e->name).startsWith(u'.' + name + u'.')) ++count;
            p += sizeof(inotify_event) + e->len;
        }
    }
    ::close(fd);
    return count;
}

}  // namespace

// The list is rewritten in one atomic save, with the lines around it kept
// and the same text a value-by-value rewrite gives; a file that cannot be
// written is left as it was.
TEST(Settings, RecentListWrittenInOneSave) {
    RecentFiles r;
    const QString path = RegistryStore::defaultPath();
    const QString a = r.file(1), b = r.file(2), gone = r.path("UserFile/gone.Dtx"), c = r.file(3);
    const QByteArray before = toGbk(u("[Other]\r\nx=1\r\n"
                                      "[Software\\MELVO\\Shell\\OpenFileList1]\r\n"
                                      "(默认)=junk\r\n"
                                      "NamePath01=") + a + u("\r\n; kept\r\nNamePath02=") + gone +
                                    u("\r\nNamePath04=") + b + u("\r\n\r\n[Later]\r\ny=2\r\n"));
    ASSERT_FALSE(r.write(QFileInfo(path).absoluteFilePath().mid(r.root().size()), before).isEmpty());

    // The text as the rewrite of one value after another left it.
    const QByteArray after = toGbk(u("[Other]\r\nx=1\r\n"
                                     "[Software\\MELVO\\Shell\\OpenFileList1]\r\n"
                                     "NamePath01=") + c + u("\r\nNamePath02=") + a + u("\r\nNamePath04=") + b +
                                   u("\r\n; kept\r\n\r\n[Later]\r\ny=2\r\n"));
    IniFile::setWriteFailure(path);
    EXPECT_FALSE(AddRecentFile(c));
    IniFile::setWriteFailure({});
    EXPECT_EQ(r.read(path.mid(r.root().size())), before);

    bool added = false;
    EXPECT_EQ(replacesOf(QFileInfo(path).absolutePath(), "Registry.ini", [&] { added = AddRecentFile(c); }), 1);
    EXPECT_TRUE(added);
    EXPECT_EQ(r.read(path.mid(r.root().size())), after);
}

// A day's defaults are one replacement of its file, whether it is new or
// already holds other keys: a start that applies them without asking waited
// for a durable write per key, and a kill between two left the day half set.
TEST(Settings, DefaultsReachTheDayInOneSave) {
    Workspace w;
    for (const char* before : {"", "[Other]\r\nx=1\r\n"}) {
        SCOPED_TRACE(before);
        if (*before) w.writeIni("Sotra2.ini", before);
        DayStatusTexts s;
        EXPECT_EQ(replacesOf(w.path("Working"), "Sotra2.ini", [&] { s = CopyDefaultsToDay(2); }), 1);
        EXPECT_TRUE(s.saved);
        const IniFile day(w.ini("Sotra2.ini"));
        // The first key and the last.
        EXPECT_EQ(day.readString("SotraOption", "Page"), "2");
        EXPECT_EQ(u(" 就餐人数: ") + day.readString(u("就餐人数"), "Int"), s.statusPanel1);
        EXPECT_FALSE(day.readString(u("三餐能量比"), "EditSP").isEmpty());
        EXPECT_EQ(day.readString("Other", "x"), *before ? "1" : "");
    }
    // The shown day's file holds the shown snacks too: still one save.
    const int shown = shownDay().currentTab;
    ASSERT_NE(shown, 2);
    const QString name = QStringLiteral("Sotra%1.ini").arg(shown);
    DayStatusTexts s;
    EXPECT_EQ(replacesOf(w.path("Working"), name, [&] { s = CopyDefaultsToDay(shown); }), 1);
    EXPECT_TRUE(s.saved);
    const IniFile day(w.path("Working/" + name));
    for (const char* key : {"JC1", "JC2", "JC3"})
        EXPECT_EQ(day.readInteger("SotraOption", key, -1), shownDay().snackButtonsShown[size_t(key[2] - '1')] ? 1 : 0)
            << key;
}
