// What the start writes besides the day: the file type, registered with the
// desktop every time, never through a link (the uninstaller follows none
// and would leave such files behind); the default category file, whole or
// not at all.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QMap>

#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "platform/DurableFile.h"
#include "platform/KillPoints.h"
#include "platform/RegistryStore.h"
#include "platform/TextCodec.h"
#include "platform/WriteFailure.h"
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

class StartWritesRoad : public ProgramRunFixture {};

TEST_F(StartWritesRoad, TheStartWritesNothingThroughALinkedDesktopFolder) {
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

// The disk fills once the start has begun to write the missing category
// file: what it leaves is no file (made at the next start) or the whole one,
// never one without its captions that no start would make again.
TEST_F(StartWritesRoad, TheDefaultCategoryFileIsWholeOrMissing) {
    static QString file;
    file = tf.path("CYLib/CyButton.lbs");
    ASSERT_TRUE(QFile::remove(file) || !QFile::exists(file));
    struct Armed {
        Armed() {
            SetKillPointsInWrites(true);
            // Its first write is aside: every later write of it fails.
            SetKillPointHook([](const char*) {
                if (!QDir(QFileInfo(file).path())
                         .entryList({"." + QFileInfo(file).fileName() + ".*"}, QDir::Files | QDir::Hidden)
                         .isEmpty())
                    setWriteFailureAt(file);
            });
        }
        ~Armed() {
            SetKillPointHook(nullptr);
            SetKillPointsInWrites(false);
            setWriteFailureAt({});
        }
    };
    QStringList captions;
    DefaultCategoryList(captions);
    auto captionsIn = [this] {
        QStringList out;
        for (const QString& line : fromGbk(tf.read("CYLib/CyButton.lbs")).split("\r\n"))
            if (line.startsWith("Caption=") && line.size() > 8) out << line.mid(8);
        return out;
    };
    {
        const Armed armed;
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }
    if (QFile::exists(file)) {
        EXPECT_EQ(captionsIn(), captions);
    }
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    EXPECT_EQ(captionsIn(), captions);
}

}  // namespace
