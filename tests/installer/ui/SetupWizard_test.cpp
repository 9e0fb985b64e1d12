// The wizard in-process, in a throw-away home, with a small payload carried
// the way the build carries the real one: a folder typed into the path box
// and an installer whose payload is damaged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "installer/Installation.h"
#include "installer/Payload.h"
#include "installer/SetupGuards.h"
#include "installer/ui/TFormSchedule.h"
#include "installer/ui/TFormain.h"
#include "platform/RegistryStore.h"
#include "support/ScriptedPrompter.h"
#include "../InstallerFixture.h"

namespace {
QByteArray wizardRead(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An installer file: some bytes standing for the program, then the payload.
QString makeCarrier(const InstallerHome& h, const QList<PayloadFile>& files) {
    const QString dir = h.tf.mkdir("carrier");
    const QString bare = h.tf.write("carrier/bare", "not a program");
    const QString out = dir + "MelvoSetup";
    return AppendPayload(bare, MakePayload(dir, files), out) ? out : QString();
}

void press(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(b && b->isEnabled()) << name;
    QTest::mouseClick(b, Qt::LeftButton);
    QApplication::processEvents();
}

// Restores the working folder the test moved.
struct WorkingFolder {
    QString saved = QDir::currentPath();
    explicit WorkingFolder(const QString& to) { QDir::setCurrent(to); }
    ~WorkingFolder() { QDir::setCurrent(saved); }
};
}  // namespace

// A typed folder is the install folder itself, made absolute below the home
// folder (never below the folder the installer was started from) and refused
// like a chosen one when it lies outside the home folder or on the desktop.
TEST(SetupWizard, ATypedFolderIsMadeAbsoluteAndHeldToTheBrowseRules) {
    InstallerHome h;
    ScriptedPrompter sp;
    const QString cwd = h.tf.mkdir("started-here");
    WorkingFolder wf(cwd);
    const QString carrier = makeCarrier(h, SampleFiles("v1"));
    ASSERT_FALSE(carrier.isEmpty());
    SetupGuards guards;
    TFormain backdrop(carrier, guards);
    ASSERT_TRUE(backdrop.FormCreate()) << sp.texts().join('|').toStdString();
    // The toolkit's folder dialog keeps its history out of the home.
    {
        QFileDialog dialog(nullptr, QString(), h.home);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    }
    for (const QString& config : {h.home + "/.config", qEnvironmentVariable("XDG_CONFIG_HOME")})
        EXPECT_FALSE(QFileInfo::exists(config + "/QtProject.conf")) << config.toStdString();
    backdrop.show();
    TFormSchedule* wiz = backdrop.schedule();
    ASSERT_TRUE(EventuallyTrue([&] { return wiz->isVisible(); }, 5000));
    press(wiz, "BtnNext");
    press(wiz, "BtnNext");
    ASSERT_EQ(wiz->page(), 2);
    auto* box = wiz->findChild<QLineEdit*>("Edit_Path");
    ASSERT_TRUE(box);
    const QString fallback = h.home + "/Melvo277/";

    const struct {
        const char* typed;
        QString folder;  // empty: refused
    } cases[] = {
        {"Apps2/Sotra", h.home + "/Apps2/Sotra/"},
        {"~/Apps3/", h.home + "/Apps3/"},
        {"  Apps4 ", h.home + "/Apps4/"},
        {"/opt/Sotra", {}},
        {"../elsewhere/Sotra", {}},
        {"Desktop/Sotra", {}},
        {"~", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        sp.shown.clear();
        box->clear();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        press(wiz, "BtnNext");
        if (c.folder.isEmpty()) {
            EXPECT_EQ(wiz->page(), 2) << c.typed;
            EXPECT_TRUE(sp.showedText(QStringLiteral("Sotra不支持这种桌面安装方式！"))) << c.typed;
            EXPECT_EQ(box->text(), fallback) << c.typed;
            EXPECT_EQ(backdrop.D, fallback) << c.typed;
        } else {
            EXPECT_TRUE(sp.shown.isEmpty()) << c.typed << ": " << sp.texts().join('|').toStdString();
            EXPECT_EQ(wiz->page(), 3) << c.typed;
            EXPECT_EQ(backdrop.D, c.folder) << c.typed;
            EXPECT_EQ(box->text(), c.folder) << c.typed;
            press(wiz, "btnpri");
        }
    }

    // A folder of the user's gets the program's folder name; the page says so
    // and stays, and the next 下一步 takes it.
    h.tf.write("home/Documents/notes.txt", "the user's notes");
    sp.shown.clear();
    box->clear();
    QTest::keyClicks(box, QStringLiteral("~/Documents"));
    press(wiz, "BtnNext");
    EXPECT_EQ(wiz->page(), 2);
    EXPECT_TRUE(sp.showedText(QStringLiteral("中已有其它文件"))) << sp.texts().join('|').toStdString();
    EXPECT_EQ(box->text(), h.home + "/Documents/Melvo277/");
    press(wiz, "BtnNext");
    EXPECT_EQ(wiz->page(), 3);
    EXPECT_EQ(backdrop.D, h.home + "/Documents/Melvo277/");
    press(wiz, "btnpri");

    // Installed where it was typed, with full paths in the desktop files and
    // the registry store; nothing below the folder the installer started in.
    sp.shown.clear();
    box->clear();
    QTest::keyClicks(box, QStringLiteral("Apps2/Sotra"));
    press(wiz, "BtnNext");
    ASSERT_EQ(wiz->page(), 3);
    press(wiz, "BtnNext");
    ASSERT_TRUE(EventuallyTrue([&] { return wiz->isVisible() && wiz->page() == 5; }, 30000));
    const QString D = h.home + "/Apps2/Sotra/";
    EXPECT_TRUE(QFileInfo(D + "Sotra").isExecutable());
    EXPECT_TRUE(QDir(cwd).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    const QByteArray entry = wizardRead(DesktopPlaces::current().applications + "/melvo-sotra.desktop");
    EXPECT_TRUE(entry.contains("Exec=\"" + QFile::encodeName(D) + "Sotra\"\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("Path=" + QFile::encodeName(D) + "\n")) << entry.toStdString();
    EXPECT_EQ(RegistryStore().readString(kPathKey, "Path").value_or(""), D);
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
    wiz->findChild<QCheckBox*>("chbrun")->setChecked(false);
    press(wiz, "BtnNext");
    EXPECT_FALSE(backdrop.isVisible());
    EXPECT_EQ(backdrop.exitCode, 0);
}

// An installer whose payload cannot be read says so in Chinese and ends with
// a failing status, before it shows any page.
TEST(SetupWizard, ADamagedInstallerSaysSoAndEndsWithAFailingStatus) {
    InstallerHome h;
    const QString good = makeCarrier(h, SampleFiles("v1"));
    ASSERT_FALSE(good.isEmpty());
    const QByteArray bytes = wizardRead(good);
    const struct {
        const char* what;
        QByteArray carrier;
    } cases[] = {
        {"cut short", bytes.left(bytes.size() - 100)},
        {"payload overwritten", bytes.left(20) + QByteArray(bytes.size() - 36, 'x') + bytes.right(16)},
        {"no payload", "just a program"},
    };
    for (const auto& c : cases) {
        ScriptedPrompter sp;
        const QString carrier = h.tf.write("damaged/MelvoSetup", c.carrier);
        SetupGuards guards;
        TFormain backdrop(carrier, guards);
        EXPECT_FALSE(backdrop.FormCreate()) << c.what;
        EXPECT_EQ(backdrop.exitCode, 1) << c.what;
        EXPECT_TRUE(sp.showedText(QStringLiteral("安装程序已损坏"))) << c.what << ": " << sp.texts().join('|').toStdString();
        EXPECT_FALSE(backdrop.schedule()->isVisible()) << c.what;
    }
}

// A run that fails says why once and the installer ends with a failing
// status; it does not wait at a stale progress whose 取消 would ask about a
// running installation.
TEST(SetupWizard, AFailedRunSaysWhyAndEnds) {
    InstallerHome h;
    ScriptedPrompter sp;
    const QString carrier = makeCarrier(h, SampleFiles("v1"));
    ASSERT_FALSE(carrier.isEmpty());
    SetupGuards guards;
    TFormain backdrop(carrier, guards);
    ASSERT_TRUE(backdrop.FormCreate());
    backdrop.show();
    TFormSchedule* wiz = backdrop.schedule();
    ASSERT_TRUE(EventuallyTrue([&] { return wiz->isVisible(); }, 5000));
    for (int page = 0; page < 3; ++page) press(wiz, "BtnNext");
    ASSERT_EQ(wiz->page(), 3);
    // Someone else's file lands in the folder before the run starts.
    h.tf.write("home/Melvo277/theirs.txt", "not the installer's");
    press(wiz, "BtnNext");
    ASSERT_TRUE(EventuallyTrue([&] { return !backdrop.isVisible(); }, 30000));
    EXPECT_EQ(sp.shown.size(), 1) << sp.texts().join('|').toStdString();
    EXPECT_TRUE(sp.showedText(QStringLiteral("中已有其它文件"))) << sp.texts().join('|').toStdString();
    EXPECT_FALSE(sp.showedText(QStringLiteral("安装程序进行中")));
    EXPECT_EQ(backdrop.exitCode, 1);
    EXPECT_EQ(wizardRead(h.home + "/Melvo277/theirs.txt"), "not the installer's");
}
