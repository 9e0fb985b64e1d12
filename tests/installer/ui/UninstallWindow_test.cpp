// The uninstaller's window: a running program is asked to close through its
// own save question and nothing is removed while it runs; a missing install
// script is said.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Unit_Pub_settings.h"
#include "installer/SetupFiles.h"
#include "installer/ui/Tfrmuninstall.h"
#include "support/ScriptedPrompter.h"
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
