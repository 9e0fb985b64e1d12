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
#include "support/KillChild.h"
#include "support/ProgramRun.h"

namespace {

class SettingsRecordingWindow : public TSotra30 {
public:
    int restarts = 0;
    void RestartProgram() override { ++restarts; }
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

}  // namespace
