// The installer asks a running program to close over the single-instance
// socket; the program closes as the user would close it, with its own save
// prompt, and the installer goes on only once it has.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "core/DataModule.h"
#include "core/Unit_Pub_settings.h"
#include "installer/SetupGuards.h"
#include "platform/SingleInstance.h"
#include "platform/ui/InstanceRequests.h"
#include "support/ProgramWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

// A runtime folder with a short name: the socket's path must fit its address.
struct ShortRuntimeFolder {
    QTemporaryDir dir{QStringLiteral("/tmp/si-XXXXXX")};
    QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    ShortRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path())); }
    ~ShortRuntimeFolder() {
        if (saved.isNull()) qunsetenv("XDG_RUNTIME_DIR");
        else qputenv("XDG_RUNTIME_DIR", saved);
    }
};

// The program's window, shown, holding the guard and answering over its socket.
struct AnsweringProgram {
    TestFolder tf;
    ShortRuntimeFolder runtime;
    ScriptedPrompter sp;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TSotra30> w;
    SingleInstance guard;

    // False when the base data is missing or the window or guard cannot be had.
    bool start() {
        if (!tf.copyBaseData()) return false;
        dm = std::make_unique<TDataModule1>();
        w = makeProgramWindow();
        if (!w) return false;
        w->show();
        QApplication::processEvents();
        if (guard.CheckPreviousInstance()) return false;
        AnswerInstanceRequests(guard, *w);
        return true;
    }
};

TEST(CloseRunningProgram, AnUnsavedDayIsAskedAboutAndTheAnswerDecides) {
    AnsweringProgram p;
    ASSERT_TRUE(p.start()) << "build the basedata target";
    ScriptedPrompter& sp = p.sp;
    SingleInstance& guard = p.guard;
    std::unique_ptr<TSotra30>& w = p.w;
    MarkDayChanged();  // an unsaved day
    sp.shown.clear();

    SetupGuards setup;
    ASSERT_EQ(setup.check(), SetupGuards::Start::ProgramRuns);
    ASSERT_FALSE(guard.serverName().isEmpty());

    // 取消 in the program's prompt: it stays, and the installer gives up at its limit.
    sp.buttonAnswers = {3};
    EXPECT_FALSE(setup.closeProgram(1500));
    EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，要保存吗？"))) << sp.texts().join('|').toStdString();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(guard.state(), SingleInstance::State::Held);

    // 不保存: the program closes, and the installer holds the guard.
    sp.shown.clear();
    sp.buttonAnswers = {2};
    EXPECT_TRUE(setup.closeProgram(10000));
    EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，要保存吗？")));
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(setup.program().state(), SingleInstance::State::Held);
}

// A second installer only brings the first one forward.
TEST(CloseRunningProgram, ASecondInstallerEndsAtOnce) {
    TestFolder tf;
    SetupGuards first;
    ASSERT_EQ(first.check(), SetupGuards::Start::Go);
    SetupGuards second;
    EXPECT_EQ(second.check(), SetupGuards::Start::OtherInstaller);
    // The first one holds the program's guard too: the program cannot start.
    SingleInstance program;
    EXPECT_TRUE(program.CheckPreviousInstance());
}

// A close request read while a step of the program lets events in (the start
// fills its window that way) waits until the main loop is idle: the window
// is not closed under that step, and once it is, the program's loop ends.
TEST(CloseRunningProgram, ARequestReadInsideAStepWaitsForTheIdleLoopAndEndsIt) {
    AnsweringProgram p;
    ASSERT_TRUE(p.start()) << "build the basedata target";
    ScriptedPrompter& sp = p.sp;
    SingleInstance& guard = p.guard;
    std::unique_ptr<TSotra30>& w = p.w;
    QSignalSpy asked(&guard, &SingleInstance::closeRequested);

    bool shownAfterStep = false, heldAfterStep = false;
    QTimer::singleShot(0, w.get(), [&] {
        EXPECT_TRUE(SingleInstance().RequestClose());
        while (asked.isEmpty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();  // the queued answer
        shownAfterStep = w->isVisible();
        heldAfterStep = guard.state() == SingleInstance::State::Held;
    });
    // Should the close never come, the loop still ends and the test fails.
    QTimer never;
    never.setSingleShot(true);
    QObject::connect(&never, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    never.start(60000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(shownAfterStep);
    EXPECT_TRUE(heldAfterStep);
    EXPECT_FALSE(w->isVisible());
    EXPECT_NE(guard.state(), SingleInstance::State::Held);
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}
