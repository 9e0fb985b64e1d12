#include "platform/OwnFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "support/TestFolder.h"

namespace {

constexpr uid_t kNobody = 65534;

// Gives `path` (not a link's target) to another user; false when this run
// may not (only root may).
bool giveAway(const QString& path) {
    return ::geteuid() == 0 && ::lchown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

// Only names the writers make go, and only this user's plain files of them;
// the user's own hidden files that look alike, links and other owners' files
// stay. The names are those QTemporaryFile makes from the template.
TEST(OwnFiles, TemporariesOfKilledWritesAreToldFromTheUsersFiles) {
    TestFolder tf;
    const QString folder = tf.mkdir("out");
    QTemporaryFile made(OwnTemporaryTemplate(folder + QStringLiteral("/周.Dtx")));
    made.setAutoRemove(false);
    ASSERT_TRUE(made.open());
    made.close();
    const QString madeName = QFileInfo(made.fileName()).fileName();
    EXPECT_EQ(OwnTemporaryTarget(madeName), QStringLiteral("周.Dtx"));

    enum Kind { File, Link, Folder, OtherOwner };
    const struct Case {
        QString name;
        Kind kind;
        bool removed;
    } cases[] = {
        {madeName, File, true},
        {madeName + QStringLiteral(".Xy34Zw"), File, true},  // the archive writer's own temporary
        {madeName + QStringLiteral(".002"), File, true},     // a volume
        // The user's hidden files, however close their names.
        {QStringLiteral(".周.Dtx.backup"), File, false},
        {QStringLiteral(".周.Dtx.Ab12Cd"), File, false},
        {QStringLiteral(".预算.xlsx.backup"), File, false},
        {QStringLiteral(".周.Dtx.~sotra-Ab12C"), File, false},
        {QStringLiteral(".周.Dtx.~sotra-Ab12Cd.notes"), File, false},
        {QStringLiteral("周.Dtx.~sotra-Ab12Cd"), File, false},
        // Marked, but nothing a writer leaves.
        {QStringLiteral(".link.Dtx.~sotra-Qq1wW2"), Link, false},
        {QStringLiteral(".dir.Dtx.~sotra-Qq1wW2"), Folder, false},
        {QStringLiteral(".theirs.Dtx.~sotra-Qq1wW2"), OtherOwner, false},
    };
    const QString elsewhere = tf.write("elsewhere/precious.dat", "someone's file");
    for (const Case& c : cases) {
        const QString path = folder + u'/' + c.name;
        if (c.kind == Link)
            ASSERT_TRUE(QFile::link(elsewhere, path));
        else if (c.kind == Folder)
            tf.mkdir("out/" + c.name);
        else if (!exists(path))
            tf.write("out/" + c.name, "x");
        if (c.kind == OtherOwner && !giveAway(path))
            std::printf("[ skipped row ] %s: only root can give a file to another user\n",
                        qPrintable(c.name));
    }

    RemoveOwnTemporaries(folder);
    for (const Case& c : cases) {
        if (c.kind == OtherOwner && ::geteuid() != 0) continue;
        EXPECT_EQ(exists(folder + u'/' + c.name), !c.removed) << c.name.toStdString();
    }
    EXPECT_EQ(tf.read("elsewhere/precious.dat"), QByteArray("someone's file"));
}

TEST(OwnFiles, TemporariesOfOneTargetOnly) {
    TestFolder tf;
    const QString folder = tf.mkdir("out");
    // A hidden target, and a temporary's own temporary, name the same file.
    EXPECT_EQ(OwnTemporaryTemplate(folder + "/.a.Cys"), folder + "/.a.Cys.~sotra-XXXXXX");
    EXPECT_EQ(OwnTemporaryTarget(".a.Cys.~sotra-Ab12Cd.~sotra-Xy34Zw"), "a.Cys");
    tf.write("out/.a.Cys.~sotra-Ab12Cd", "x");
    tf.write("out/.b.Cys.~sotra-Ab12Cd", "x");
    RemoveOwnTemporaries(folder, [](const QString& target) { return target == u"a.Cys"; });
    EXPECT_FALSE(exists(tf.path("out/.a.Cys.~sotra-Ab12Cd")));
    EXPECT_TRUE(exists(tf.path("out/.b.Cys.~sotra-Ab12Cd")));
}

// A scratch folder is emptied only when it is a real folder of this user
// reached without a link, and only of this user's files.
TEST(OwnFiles, ScratchFolderIsClearedNeverThroughALink) {
    TestFolder tf;
    const QString base = tf.root();
    tf.write("elsewhere/a.dat", "a");
    tf.write("elsewhere/b.dat", "b");
    tf.write("elsewhere/Skins/c.dat", "c");
    const QByteArray target = QFile::encodeName(tf.path("elsewhere"));
    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(tf.path("Working")).constData()), 0);
    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(tf.path("UpDate")).constData()), 0);

    EXPECT_FALSE(ClearOwnFolder(base, {"Working"}));
    EXPECT_FALSE(ClearOwnFolder(base, {"UpDate", "Skins"}));  // a link on the way
    for (const char* f : {"elsewhere/a.dat", "elsewhere/b.dat", "elsewhere/Skins/c.dat"})
        EXPECT_TRUE(exists(tf.path(f))) << f;
    EXPECT_TRUE(QFileInfo(tf.path("Working")).isSymLink());

    // A real folder: this user's files go, a link in it as a link.
    tf.write("Temp_/ours.dat", "x");
    ASSERT_TRUE(QFile::link(tf.path("elsewhere/a.dat"), tf.path("Temp_/link.dat")));
    EXPECT_TRUE(ClearOwnFolder(base, {"Temp_"}));
    EXPECT_FALSE(exists(tf.path("Temp_")));
    EXPECT_EQ(tf.read("elsewhere/a.dat"), QByteArray("a"));

    // Another user's file stays, and with it the folder.
    const QString theirs = tf.write("Temp_/theirs.dat", "t");
    tf.write("Temp_/ours.dat", "x");
    if (!giveAway(theirs)) GTEST_SKIP() << "only root can give a file to another user";
    EXPECT_TRUE(ClearOwnFolder(base, {"Temp_"}));
    EXPECT_TRUE(exists(theirs));
    EXPECT_FALSE(exists(tf.path("Temp_/ours.dat")));

    // Another user's folder is not entered.
    tf.write("UpTemp/x.dat", "x");
    ASSERT_TRUE(giveAway(tf.path("UpTemp")));
    EXPECT_FALSE(ClearOwnFolder(base, {"UpTemp"}));
    EXPECT_TRUE(exists(tf.path("UpTemp/x.dat")));
}
