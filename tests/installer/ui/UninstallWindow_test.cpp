// The uninstaller's window: a running program is asked to close through its
// own save question and nothing is removed while it runs; a missing install
// script is said.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include "core/Unit_Pub_settings.h"
#include "installer/SetupFiles.h"
#include "installer/ui/Tfrmuninstall.h"
#include "platform/WriteFailure.h"
#include "support/ScriptedPrompter.h"
#include "../InstallerFixture.h"
#include "RunningProgram.h"

namespace {
void clickNextOf(Tfrmuninstall& un) {
    auto* next = un.findChild<QPushButton*>(QStringLiteral("BtnNext"));
    ASSERT_NE(next, nullptr);
    next->click();
    QApplication::processEvents();
}
}  // namespace

TEST(UninstallWindow, WithoutTheInstallScriptItSaysSoAndRemovesNothing) {
    TestFolder tf;
    ScriptedPrompter sp;
    const QString P = tf.mkdir("Melvo277");
    QDir().mkpath(P + "/Working");
    QFile day(P + "/Working/Sotra0.ini");
    ASSERT_TRUE(day.open(QIODevice::WriteOnly));
    day.close();
    Tfrmuninstall un(P);
    un.show();
    clickNextOf(un);
    EXPECT_TRUE(sp.showedText(QStringLiteral("找不到安装脚本 ") + QDir::cleanPath(P) + QStringLiteral("/Setup.log")))
        << sp.texts().join('|').toStdString();
    EXPECT_FALSE(un.isVisible());
    EXPECT_TRUE(QFileInfo::exists(P + "/Working/Sotra0.ini"));
}

TEST(UninstallWindow, ARunningProgramIsAskedToCloseAndItsAnswerDecides) {
    ScriptedPrompter sp;
    RunningProgram program;
    ASSERT_TRUE(program.start()) << "build the basedata target";
    MarkDayChanged();  // an unsaved day
    const QString P = program.tf.root();
    QFile script(P + kScriptName);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(WriteInstallScript({{"FileExe", "exename", "Sotra"}}));
    script.close();
    ASSERT_TRUE(QFileInfo::exists(P + "Working/Sotra0.ini"));
    sp.shown.clear();

    // 取消 in the program's question: it stays, and the uninstaller removes
    // nothing and says why.
    {
        sp.buttonAnswers = {3};
        Tfrmuninstall un(P);
        un.show();
        clickNextOf(un);
        EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，要保存吗？"))) << sp.texts().join('|').toStdString();
        EXPECT_TRUE(sp.showedText(QStringLiteral("卸载程序出错!可能是正在使用要删除的文件")));
        EXPECT_FALSE(un.isVisible());
        EXPECT_TRUE(program.window->isVisible());
        EXPECT_TRUE(QFileInfo::exists(P + "Working/Sotra0.ini"));
    }

    // 不保存: the program closes itself, then the removal runs; a link the
    // user put in the folder stays, and the done page names it.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), P + "Linked"));
    sp.shown.clear();
    sp.buttonAnswers = {2};
    Tfrmuninstall un(P);
    un.show();
    clickNextOf(un);
    EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，要保存吗？")));
    EXPECT_EQ(sp.shown.size(), 1) << sp.texts().join('|').toStdString();
    EXPECT_FALSE(program.window->isVisible());
    EXPECT_EQ(un.findChild<QPushButton*>(QStringLiteral("BtnNext"))->text(), QStringLiteral("完成"));
    EXPECT_FALSE(QFileInfo::exists(P + "Working"));
    const QString kept = un.findChild<QPlainTextEdit*>(QStringLiteral("memoKept"))->toPlainText();
    EXPECT_TRUE(kept.contains(QStringLiteral("以下链接未跟随，已保留在 ") + P + QStringLiteral(" 中：\nLinked")))
        << kept.toStdString();
}

// The exit status says whether the removal ran to its end; a file that could
// not be removed makes the done page say the uninstall is unfinished and
// lists it apart from the user's files.
TEST(UninstallWindow, TheDonePageAndExitStatusTellAFailedRemovalApart) {
    InstallerHome h;
    const QList<PayloadFile> files = SampleFiles("v1");
    ASSERT_TRUE(InstallRun().run(RequestFor(h, MakePayload(h.tf.mkdir("pak"), files), files)).ok);
    const QString D = h.folder();
    ScriptedPrompter sp;
    {  // 取消 on the first page
        Tfrmuninstall un(D);
        un.show();
        un.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        EXPECT_FALSE(un.isVisible());
        EXPECT_EQ(un.exitCode, 1);
    }
    {
        setWriteFailureBelow(D + "SdbFile");
        Tfrmuninstall un(D);
        un.show();
        clickNextOf(un);
        setWriteFailureBelow(QString());
        EXPECT_EQ(un.exitCode, 1);
        EXPECT_EQ(un.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("Sotra v2.7.7.16 卸载未完成."));
        const QString memo = un.findChild<QPlainTextEdit*>(QStringLiteral("memoKept"))->toPlainText();
        EXPECT_TRUE(memo.startsWith(QStringLiteral("以下文件无法删除，请关闭使用它们的程序后再次卸载：\n") + D +
                                    "SdbFile/Foodrank.dat"))
            << memo.toStdString();
        EXPECT_FALSE(memo.contains(QStringLiteral("以下文件已保留"))) << memo.toStdString();
    }

    // Once nothing stands in the way, a second run finishes with status 0.
    sp.shown.clear();
    Tfrmuninstall again(D);
    again.show();
    clickNextOf(again);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.findChild<QLabel*>(QStringLiteral("Label4"))->text(), QStringLiteral("Sotra v2.7.7.16 卸载完毕."));
    EXPECT_FALSE(QFileInfo::exists(D));
}

// A program that does not answer (stopped): 取消 ends the wait, nothing is
// removed, and the request is withdrawn, so the program does not close out
// of nowhere when it runs again.
TEST(UninstallWindow, WaitingForAProgramThatDoesNotAnswerCanBeCancelledAndLeavesNoRequest) {
    InstallerHome h;
    ShortRuntimeFolder runtime;
    const QList<PayloadFile> files = SampleFiles("v1");
    ASSERT_TRUE(InstallRun().run(RequestFor(h, MakePayload(h.tf.mkdir("pak"), files), files)).ok);
    const QString D = h.folder();
    SingleInstance stopped;  // holds the guard; nobody answers for it
    ASSERT_FALSE(stopped.CheckPreviousInstance());
    QSignalSpy asked(&stopped, &SingleInstance::closeRequested);
    ScriptedPrompter sp;
    const QMap<QString, QByteArray> before = TreeOf(D);
    Tfrmuninstall un(D);
    un.closeWaitMs = 120000;
    un.show();
    auto* cancel = un.findChild<QPushButton*>(QStringLiteral("Button1"));
    QTimer::singleShot(200, cancel, [&] {
        EXPECT_TRUE(cancel->isEnabled());
        cancel->click();
    });
    QElapsedTimer waited;
    waited.start();
    clickNextOf(un);
    EXPECT_LT(waited.elapsed(), 60000);
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
    EXPECT_FALSE(un.isVisible());
    EXPECT_EQ(un.exitCode, 1);
    EXPECT_EQ(TreeOf(D), before);
    // The program, running again, reads the request and its asker's end.
    ASSERT_TRUE(EventuallyTrue([&] { return !asked.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(stopped.CloseAsked());
}
