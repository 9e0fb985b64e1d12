// Settings and working folders through the real main window: an Options.ini
// that cannot be written, leftovers of a killed run, folders closed to other
// local users.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>
#include <memory>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"
#include "support/KillChild.h"
#include "support/ProgramRun.h"

namespace {

class SettingsRecordingWindow : public TSotra30 {
public:
    int restarts = 0;
    QStringList firstFrameStatus;  // status panels 0 and 1 as the first paint drew them
    void RestartProgram() override { ++restarts; }

protected:
    // Never activated, as without a window manager: no activation runs the settings check.
    void changeEvent(QEvent* e) override {
        if (e->type() != QEvent::ActivationChange) TSotra30::changeEvent(e);
    }
    void paintEvent(QPaintEvent* e) override {
        if (firstFrameStatus.isEmpty()) firstFrameStatus = {statusPanelText(0), statusPanelText(1)};
        TSotra30::paintEvent(e);
    }
};

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 07777;
}

class SettingsRoadTest : public ProgramRunFixture {
protected:
    mode_t savedMask = ::umask(022);

    std::unique_ptr<TSotra30> newWindow() override { return std::make_unique<SettingsRecordingWindow>(); }
    SettingsRecordingWindow& recording() { return static_cast<SettingsRecordingWindow&>(*w); }

    void TearDown() override {
        IniFile::setWriteFailure({});
        QFile::setPermissions(tf.path("Options.ini"), QFile::ReadOwner | QFile::WriteOwner);
        ProgramRunFixture::TearDown();
        ::umask(savedMask);
    }

    // Options.ini as a user meets it on a read-only medium; root writes
    // through file modes, so it gets the full-disk seam instead.
    void makeOptionsUnwritable() {
        const QString path = tf.path("Options.ini");
        if (::geteuid() == 0)
            IniFile::setWriteFailure(path);
        else
            ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }

    void start() { ASSERT_NO_FATAL_FAILURE(startProgram()); }
    bool closeWindow() { return closeProgram(); }

    // A breakfast dish with one food, as the plan grid posts it.
    void enterFood() {
        DbTable& m = dm->DBTable_MCY0;
        DbTable& s = dm->DBTable_CY0;
        ASSERT_TRUE(m.Active() && s.Active());
        shownDay().currentMeal = QStringLiteral("早餐");
        RestoreMealFilters(0, 0);
        m.Append();
        m.FieldByName(QStringLiteral("饭菜名称")).setAsString(QStringLiteral("米粥"));
        if (m.State() == DbState::Browse) m.Edit();
        m.Post();
        s.Append();
        s.FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("稻米"));
        s.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("早餐"));
        s.FieldByName(QStringLiteral("关联")).setAsString(m.FieldByName(QStringLiteral("关联")).asString());
        s.Post();
        MarkDayChanged();
    }
};

TEST_F(SettingsRoadTest, UnwritableOptionsIniStillAsksToSaveAtClose) {
    start();
    const QByteArray optionsBefore = tf.read("Options.ini");
    makeOptionsUnwritable();
    sp.shown.clear();
    enterFood();
    // A write that changes nothing succeeds even now; it must not bring the
    // box back.
    WriteOptionString("Option", "SaveDefault", ReadOptionString("Option", "SaveDefault"));
    enterFood();
    // Said once, not at every entry.
    ASSERT_EQ(sp.shown.size(), 1) << sp.texts().join('|').toStdString();
    EXPECT_TRUE(sp.showedText(QStringLiteral("设置文件无法写入")));
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_EQ(tf.read("Options.ini"), optionsBefore);

    sp.buttonAnswers = {3};  // 取消
    EXPECT_FALSE(closeWindow());
    EXPECT_TRUE(sp.showedText(QStringLiteral("周日数据已更改，要保存吗？")));
    EXPECT_TRUE(QFileInfo::exists(tf.path("Working/Sotra0_s.dat")));
    EXPECT_EQ(dm->DBTable_CY0.RecordCount(), 2);

    sp.buttonAnswers = {2};  // 不保存
    EXPECT_TRUE(closeWindow());
    EXPECT_EQ(recording().restarts, 0);
}

// A full disk for real (a child whose file size limit lies below the size of
// Options.ini): switching on the automatic update says the settings were not
// saved, and Options.ini stays as it was, byte for byte.
TEST_F(SettingsRoadTest, FullDiskSettingsSaveSaysSoAndKeepsOptionsIni) {
    static const char* const kChild = "SOTRA_SETTINGS_FULL_DISK_CHILD";
    if (!qEnvironmentVariableIsSet(kChild)) {
        const FinishedChildRun run =
            runChildToEnd(kChild, "1", "SettingsRoadTest.FullDiskSettingsSaveSaysSoAndKeepsOptionsIni");
        EXPECT_TRUE(run.passed) << run.out.constData();
        return;
    }
    start();
    const QByteArray optionsBefore = tf.read("Options.ini");
    ASSERT_GT(optionsBefore.size(), 1024 + 256);
    ASSERT_EQ(ReadOptionInteger("Option", "UpData", 0), 0);
    sp.shown.clear();
    limitFileSizeOfThisProcess(1024);
    sp.buttonAnswers = {0};  // 打开
    QTest::mouseClick(w->ToolButton_UpData, Qt::LeftButton);
    settle();
    EXPECT_TRUE(sp.showedText(QStringLiteral("设置文件无法写入"))) << shown();
    EXPECT_TRUE(sp.showedText(QStringLiteral("文件超出了允许的大小。"))) << shown();
    EXPECT_TRUE(sp.showedText(QStringLiteral("设置保存失败："))) << shown();
    EXPECT_EQ(tf.read("Options.ini"), optionsBefore);
    EXPECT_EQ(QDir(tf.root()).entryList({".Options.ini*"}, QDir::Files | QDir::Hidden), QStringList{});
}

TEST_F(SettingsRoadTest, ResetMarkerThatCannotBeClearedRestartsNoMoreThanOnce) {
    IniFile(tf.path("Options.ini")).writeString("Option", "Reset", "88");
    makeOptionsUnwritable();
    start();
    enterFood();
    // The marker is spent at start even though the file keeps it: this close
    // asks as any other and ends the program.
    sp.buttonAnswers = {2};  // 不保存
    EXPECT_TRUE(closeWindow());
    EXPECT_EQ(recording().restarts, 0);
    EXPECT_TRUE(sp.showedText(QStringLiteral("周日数据已更改，要保存吗？")));
    EXPECT_EQ(IniFile(tf.path("Options.ini")).readString("Option", "Reset"), "88");
}

TEST_F(SettingsRoadTest, StartClearsKilledRunsLeftoversAndClosesDayData) {
    // What a run killed in the middle of an open leaves behind.
    tf.write("Temp_/open-Ab3dE9/Sotra0_s.dat", QByteArray(4096, 'x'));
    tf.write("Temp_/open-Ab3dE9/sub/deeper.dat", "x");
    // Not ours: a folder of another form, and a link to a folder elsewhere.
    tf.write("Temp_/keep/notes.txt", "x");
    tf.write("Elsewhere/precious.dat", "x");
    ASSERT_EQ(::symlink(QFile::encodeName(tf.path("Elsewhere")).constData(),
                        QFile::encodeName(tf.path("Temp_/open-Zz9yY8")).constData()),
              0);
    // Workspaces an older run left open to everyone.
    tf.write("Working/Sotra3.ini", "[x]\r\n");
    ::chmod(QFile::encodeName(tf.path("Working")).constData(), 0755);

    start();
    EXPECT_FALSE(QFileInfo::exists(tf.path("Temp_/open-Ab3dE9")));
    EXPECT_TRUE(QFileInfo::exists(tf.path("Temp_/keep/notes.txt")));
    EXPECT_TRUE(QFileInfo::exists(tf.path("Elsewhere/precious.dat")));

    struct Case {
        const char* path;
        mode_t mode;
    } cases[] = {
        {"Working", 0700},
        {"Temp_", 0700},
        {"Working/Sotra3.ini", 0600},
        {"Working/Sotra0_M.dat", 0600},
        {"Working/Sotra0_s.dat", 0600},
    };
    for (const Case& c : cases) EXPECT_EQ(modeOf(tf.path(c.path)), c.mode) << c.path;

    // Files made during the run are private too.
    enterFood();
    CopyDefaultsToDay(0);
    EXPECT_EQ(modeOf(tf.path("Working/Sotra0.ini")), 0600u);
    for (const QString& name : QDir(tf.path("Working")).entryList(QDir::Files))
        EXPECT_EQ(modeOf(tf.path("Working/" + name)) & 077, 0u) << name.toStdString();
}

// The weight basis and the diners are on the status bar from the first frame
// whenever the start asks nothing, and the day has them once the start is
// done, though the window is never activated.
TEST_F(SettingsRoadTest, DaySettingsAreOnTheStatusBarFromTheFirstFrame) {
    struct Case {
        const char* what;
        bool dayLeftWithFoods;  // by a killed run, with its own settings
        int dialog;             // [Option] WindowsOnOff
        const char* panel0;
        const char* panel1;
    } cases[] = {
        {"defaults, the dialog off", false, 0, " 重量属性: 毛重", " 就餐人数: 3"},
        {"a day left with foods", true, 1, " 重量属性: 净重", " 就餐人数: 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (w) killProgram();
        QDir(tf.path("Working")).removeRecursively();
        ASSERT_TRUE(WriteOptionInteger("Option", "WindowsOnOff", 0));
        ASSERT_TRUE(WriteOptionInteger("就餐人数", "Int", 3));
        ASSERT_TRUE(WriteOptionString("重量属性", "Name", "毛重"));
        if (c.dayLeftWithFoods) {
            start();
            enterFood();
            IniFile day(tf.path("Working/Sotra0.ini"));
            ASSERT_TRUE(day.writeInteger("就餐人数", "Int", 4) && day.writeString("重量属性", "Name", "净重"));
            killProgram();
        }
        ASSERT_TRUE(WriteOptionInteger("Option", "WindowsOnOff", c.dialog));
        ASSERT_NO_FATAL_FAILURE(launchProgram());
        ASSERT_TRUE(QTest::qWaitFor([this] { return w->windowFilled() && w->startFinished() && w->resultPagesShown(); }, 10000));
        settle();
        EXPECT_EQ(recording().firstFrameStatus, (QStringList{c.panel0, c.panel1}));
        EXPECT_EQ(w->statusPanelText(0), c.panel0);
        EXPECT_EQ(w->statusPanelText(1), c.panel1);
        const QString day = tf.path("Working/Sotra0.ini");
        EXPECT_EQ(ReadWeightKind(day), QString(c.panel0).mid(7));
        EXPECT_EQ(ReadDayDiners(0), QString(c.panel1).mid(7).toInt());
        EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    }
}

// Working/, Temp_/ and UpDate/ that are links to a folder of the user's:
// the run neither writes into that folder nor empties it; the program
// works in folders of its own.
TEST_F(SettingsRoadTest, ScratchFoldersThatAreLinksAreLeftAlone) {
    tf.write("Elsewhere/Sotra0_M.dat", "the user's");
    tf.write("Elsewhere/notes.txt", "the user's too");
    auto link = [&](const char* name) {
        ASSERT_EQ(::symlink(QFile::encodeName(tf.path("Elsewhere")).constData(),
                            QFile::encodeName(tf.path(name)).constData()),
                  0);
    };
    link("Working");
    link("Temp_");
    start();
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    enterFood();
    for (const char* own : {"Working", "Temp_"}) {
        EXPECT_FALSE(QFileInfo(tf.path(own)).isSymLink()) << own;
        EXPECT_TRUE(IsPrivateFolder(tf.path(own))) << own;
    }
    // One that turns up during the run is not entered at its end.
    link("UpDate");
    sp.buttonAnswers = {kCloseWithoutSaving};
    EXPECT_TRUE(closeProgram());
    EXPECT_EQ(tf.read("Elsewhere/Sotra0_M.dat"), QByteArray("the user's"));
    EXPECT_EQ(tf.read("Elsewhere/notes.txt"), QByteArray("the user's too"));
    QStringList left = QDir(tf.path("Elsewhere")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{"Sotra0_M.dat", "notes.txt"}));
}

}  // namespace
