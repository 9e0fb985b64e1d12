#include "platform/DurableFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "platform/WriteFailure.h"
#include "support/KillChild.h"
#include "support/QStringPrinter.h"
#include "support/TestFolder.h"

namespace {

mode_t modeAt(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777;
}

// Every name in the folder, hidden ones too: a failed or cancelled write
// leaves no temporary file behind.
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot);
}

}  // namespace

// The mode the new file takes: the old file's, or 0666 less the umask for a
// new one; group and others lose write when asked; a private folder keeps
// it private; an explicit mode wins.
TEST(DurableFile, ModeOfTheNewFile) {
    struct Case {
        const char* what;
        int oldMode;  // -1: no old file
        mode_t umask;
        DurableOptions options;
        bool privateFolder;
        mode_t expected;
    };
    const auto perms755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
    const Case cases[] = {
        {"new file", -1, 022, {}, false, 0644},
        {"new file, open umask", -1, 002, {}, false, 0664},
        {"new file, open umask, owner writes only", -1, 002, {.ownerWritesOnly = true}, false, 0644},
        {"old mode kept", 0640, 022, {}, false, 0640},
        {"old mode open to all, owner writes only", 0666, 022, {.ownerWritesOnly = true}, false, 0644},
        {"explicit mode", 0600, 022, {.mode = perms755}, false, 0755},
        {"private folder", -1, 022, {}, true, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder t;
        const QString folder = t.mkdir("f");
        ::chmod(QFile::encodeName(folder).constData(), c.privateFolder ? 0700 : 0755);
        const QString path = folder + "/a.txt";
        if (c.oldMode >= 0) {
            t.write("f/a.txt", "old");
            ::chmod(QFile::encodeName(path).constData(), mode_t(c.oldMode));
        }
        const mode_t saved = ::umask(c.umask);
        const DurableWrite w = WriteFileDurably(path, "new", c.options);
        ::umask(saved);
        ASSERT_TRUE(w.ok) << w.reason.toStdString();
        EXPECT_EQ(t.read("f/a.txt"), "new");
        EXPECT_EQ(modeAt(path), c.expected);
        EXPECT_EQ(namesIn(folder), QStringList{"a.txt"});
    }
}

// A failed write says why, leaves the old file byte for byte and nothing
// beside it.
TEST(DurableFile, FailedWriteKeepsTheOldFileAndSaysWhy) {
    TestFolder t;
    const QString folder = t.mkdir("f");
    t.write("f/a.txt", "old");
    t.mkdir("f/sub");
    struct Case {
        const char* what;
        QString path;
        const char* reason;
        std::function<void()> arm;
    };
    const Case cases[] = {
        {"missing folder", folder + "/none/a.txt", "文件夹不存在。", [] {}},
        {"a folder as target", folder + "/sub", "这是一个文件夹。", [] {}},
        {"full disk below the folder", folder + "/a.txt", "磁盘已满。", [&] { setWriteFailureBelow(folder); }},
        {"full disk at the file", folder + "/a.txt", "磁盘已满。", [&] { setWriteFailureAt(folder + "/a.txt"); }},
        {"name too long for its temporary", folder + "/" + QString(250, u'n'), "文件名太长。", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arm();
        const DurableWrite w = WriteFileDurably(c.path, "new");
        setWriteFailureBelow({});
        setWriteFailureAt({});
        EXPECT_FALSE(w.ok);
        EXPECT_EQ(w.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(t.read("f/a.txt"), "old");
        EXPECT_EQ(namesIn(folder), (QStringList{"a.txt", "sub"}));
    }
}

// A streamed write replaces the file only at its commit: one dropped or cut
// short leaves the old file, and a write after a failed one fails too.
TEST(DurableFile, StreamedWriteReplacesOnlyAtCommit) {
    TestFolder t;
    const QString folder = t.mkdir("f");
    const QString path = t.write("f/a.txt", "old");
    {
        DurableFile f(path);
        ASSERT_TRUE(f.open());
        ASSERT_EQ(f.write("new, "), 5);
        EXPECT_EQ(f.size(), 5);
        EXPECT_EQ(namesIn(folder).size(), 2);  // the temporary file beside it
        EXPECT_EQ(t.read("f/a.txt"), "old");
    }
    EXPECT_EQ(namesIn(folder), QStringList{"a.txt"});

    {
        DurableFile f(path);
        ASSERT_TRUE(f.open());
        setWriteFailureAt(path);
        DurableFile g(path);
        ASSERT_TRUE(g.open());
        setWriteFailureAt({});
        EXPECT_EQ(g.write("x"), -1);
        EXPECT_EQ(g.write("y"), -1);
        EXPECT_FALSE(g.commit());
        EXPECT_EQ(g.reason(), QString::fromUtf8("磁盘已满。"));
        ASSERT_EQ(f.write("new"), 3);
        ASSERT_TRUE(f.commit()) << f.reason().toStdString();
    }
    EXPECT_EQ(t.read("f/a.txt"), "new");
    EXPECT_EQ(namesIn(folder), QStringList{"a.txt"});
}

// A link is followed: the file it names is replaced, the link stays.
TEST(DurableFile, LinkStaysAndItsFileIsReplaced) {
    TestFolder t;
    const QString real = t.write("real/a.txt", "old");
    t.mkdir("f");
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(t.path("f/a.txt")).constData()), 0);
    ASSERT_TRUE(WriteFileDurably(t.path("f/a.txt"), "new").ok);
    EXPECT_TRUE(QFileInfo(t.path("f/a.txt")).isSymLink());
    EXPECT_EQ(t.read("real/a.txt"), "new");
    EXPECT_EQ(namesIn(t.path("f")), QStringList{"a.txt"});
    EXPECT_EQ(namesIn(t.path("real")), QStringList{"a.txt"});
}

// A file that must be new is never written over what stands at its name:
// neither a file made there while it was being written nor a link (which
// is not followed, so nothing appears where it points).
TEST(DurableFile, ANewOnlyFileReplacesNothing) {
    TestFolder t;
    const QString folder = t.mkdir("f");
    const QString path = folder + "/T.dat";
    {
        DurableFile f(path, {.newOnly = true});
        ASSERT_TRUE(f.open());
        ASSERT_EQ(f.write("new"), 3);
        t.write("f/T.dat", "made meanwhile");
        EXPECT_FALSE(f.commit());
        EXPECT_FALSE(f.reason().isEmpty());
    }
    EXPECT_EQ(t.read("f/T.dat"), "made meanwhile");
    EXPECT_EQ(namesIn(folder), QStringList{"T.dat"});
    EXPECT_FALSE(WriteFileDurably(path, "new", {.newOnly = true}));
    EXPECT_EQ(t.read("f/T.dat"), "made meanwhile");

    const QString elsewhere = t.path("elsewhere.dat");
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(folder + "/L.dat").constData()), 0);
    EXPECT_FALSE(WriteFileDurably(folder + "/L.dat", "new", {.newOnly = true}));
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_TRUE(QFileInfo(folder + "/L.dat").isSymLink());

    ASSERT_TRUE(WriteFileDurably(folder + "/N.dat", "new", {.newOnly = true}));
    EXPECT_EQ(t.read("f/N.dat"), "new");
    EXPECT_EQ(namesIn(folder), (QStringList{"L.dat", "N.dat", "T.dat"}));
}

// A file another library wrote whole is moved in by the same last steps; a
// failed move removes it and keeps the old file.
TEST(DurableFile, FileWrittenByALibraryMovesInOrGoes) {
    TestFolder t;
    const QString folder = t.mkdir("f");
    const QString path = t.write("f/a.xlsx", "old");
    const QString written = t.write("f/.a.xlsx.Ab12Cd", "new");
    setWriteFailureAt(path);
    const DurableWrite refused = MoveFileDurably(written, path);
    setWriteFailureAt({});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(t.read("f/a.xlsx"), "old");
    EXPECT_EQ(namesIn(folder), QStringList{"a.xlsx"});

    t.write("f/.a.xlsx.Ab12Cd", "new");
    ASSERT_TRUE(MoveFileDurably(written, path).ok);
    EXPECT_EQ(t.read("f/a.xlsx"), "new");
    EXPECT_EQ(namesIn(folder), QStringList{"a.xlsx"});
}

// What a write killed before its rename left is removed by the next run;
// nothing else of the same look: the user's own hidden files however close
// their names, a link, another file's temporary, a tag of other characters.
TEST(DurableFile, LeftoversOfKilledWritesGoAndNothingElse) {
    TestFolder t;
    const QString folder = t.mkdir("f");
    const QString path = t.write("f/Error.txt", "log");
    struct Case {
        const char* name;
        mode_t mode;
        bool removed;
    };
    const Case cases[] = {
        {".Error.txt.~sotra-Ab12Cd", 0600, true},
        {".Error.txt.~sotra-Cd34Ef", 0644, true},  // killed after it was opened up, before its rename
        {".Error.txt.backup", 0600, false},
        {".Error.txt.Ab12Cd", 0600, false},
        {".Error.txt.~sotra-zz-top", 0600, false},
        {".Other.txt.~sotra-Ab12Cd", 0600, false},
        {"Error.txt.~sotra-Ab12Cd", 0600, false},
    };
    for (const Case& c : cases) {
        t.write(QString("f/") + c.name, "x");
        ::chmod(QFile::encodeName(folder + "/" + c.name).constData(), c.mode);
    }
    t.write("elsewhere/precious", "x");
    ASSERT_EQ(::symlink(QFile::encodeName(t.path("elsewhere/precious")).constData(),
                        QFile::encodeName(folder + "/.Error.txt.~sotra-Zy98Xw").constData()),
              0);
    RemoveLeftoverTemporaries(path);
    for (const Case& c : cases) EXPECT_EQ(!QFileInfo::exists(folder + "/" + c.name), c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(folder + "/.Error.txt.~sotra-Zy98Xw").isSymLink());
    EXPECT_EQ(t.read("elsewhere/precious"), "x");
    EXPECT_EQ(t.read("f/Error.txt"), "log");
}

// A write killed at any of its steps leaves the old file or the new one, and
// what it left beside it is found by name and removed by the next run.
TEST(DurableFile, AKilledWritesLeftoverIsRemovedByTheNextRun) {
    static const char* const kChild = "SOTRA_DURABLE_KILL_CHILD";
    if (qEnvironmentVariableIsSet(kChild)) {
        armKillPoints();
        SetKillPointsInWrites(true);
        announceKillChildReady();
        EXPECT_TRUE(WriteFileDurably(qEnvironmentVariable(kChild) + "f/Error.txt", "new"));
        return;
    }
    TestFolder t;
    const QString folder = t.mkdir("f");
    int leftovers = 0;
    sweepKillPoints(
        kChild, t.root(), "DurableFile.AKilledWritesLeftoverIsRemovedByTheNextRun",
        [&] { t.write("f/Error.txt", "old"); },
        [&](const QString&) {
            leftovers += namesIn(folder).size() > 1;
            RemoveLeftoverTemporaries(folder + "/Error.txt");
            EXPECT_EQ(namesIn(folder), QStringList{"Error.txt"});
            EXPECT_TRUE(t.read("f/Error.txt") == "old" || t.read("f/Error.txt") == "new");
        });
    EXPECT_GT(leftovers, 0) << "no kill left a temporary file";
}
