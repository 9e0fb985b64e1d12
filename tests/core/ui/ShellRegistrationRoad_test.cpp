// The program's start registers its file type with the desktop every time;
// a desktop folder that is a link (or a file that is one) gets nothing
// written through it, since the uninstaller follows no link and would leave
// such files behind.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>

#include "core/Unit_Pub_files.h"
#include "platform/RegistryStore.h"
#include "support/ProgramRun.h"
#include "support/QStringPrinter.h"

namespace {

// Every file below `root` (links not entered) with its bytes, one a line.
QString filesBelow(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        files[f.fileName().mid(root.size())] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
    }
    QString out;
    for (auto i = files.cbegin(); i != files.cend(); ++i) out += i.key() + ": " + QString::fromUtf8(i.value()) + u'\n';
    return out;
}

class ShellRegistrationRoad : public ProgramRunFixture {};

TEST_F(ShellRegistrationRoad, TheStartWritesNothingThroughALinkedDesktopFolder) {
    const QString data = XdgDataHome();
    const QString id = AssociationId("Software\\MELVO", ".Dtx");
    const QString package = data + "/mime/packages/" + id + ".xml";
    const QString entry = data + "/applications/" + id + ".desktop";
    struct Case {
        const char* what;
        QString link;  // made a link to the folder `elsewhere` (a file there for a file)
        bool file;
        QString other;  // the association's other file, not through the link
    };
    const Case cases[] = {
        {"applications folder", data + "/applications", false, package},
        {"mime folder", data + "/mime", false, entry},
        {"the package file itself", package, true, entry},
    };
    for (const Case& c : cases) {
        const QString elsewhere = tf.mkdir(QStringLiteral("elsewhere/") + c.what);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.link).path())) << c.what;
        const QString target = c.file ? tf.write(QStringLiteral("elsewhere/") + c.what + "/mine.xml", "the user's own")
                                      : elsewhere;
        ASSERT_TRUE(QFile::link(target, c.link)) << c.what;
        const QString before = filesBelow(elsewhere);

        ASSERT_NO_FATAL_FAILURE(startProgram());
        EXPECT_EQ(filesBelow(elsewhere), before) << c.what;
        // Half an association is of no use: the other file is left out too.
        EXPECT_FALSE(QFileInfo::exists(c.other)) << c.what;
        // The rest of the registration is made, and the start says nothing.
        EXPECT_EQ(RegistryStore().readString("Software\\MELVO\\Shell\\PathName", "Path"), tf.root()) << c.what;
        EXPECT_TRUE(sp.shown.isEmpty()) << c.what << ": " << shown();

        ASSERT_TRUE(closeProgram()) << c.what;
        ASSERT_TRUE(QFile::remove(c.link)) << c.what;
        ASSERT_TRUE(QDir(data).removeRecursively()) << c.what;
    }
    // Without a link the start registers the type.
    ASSERT_NO_FATAL_FAILURE(startProgram());
    EXPECT_TRUE(QFileInfo(package).isFile());
    EXPECT_TRUE(QFileInfo(entry).isFile());
}

}  // namespace
