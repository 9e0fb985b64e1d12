// The installer asks a running program to close over the single-instance
// socket; the program closes as the user would close it, with its own save
// prompt, and the installer goes on only once it has.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include "core/Unit_Pub_settings.h"
#include "installer/SetupGuards.h"
#include "support/ScriptedPrompter.h"
#include "RunningProgram.h"

TEST(CloseRunningProgram, AnUnsavedDayIsAskedAboutAndTheAnswerDecides) {
    ScriptedPrompter sp;
    RunningProgram program;
    ASSERT_TRUE(program.start()) << "build the basedata target";
    MarkDayChanged();  // an unsaved day
    sp.shown.clear();

    SetupGuards setup;
    ASSERT_EQ(setup.check(), SetupGuards::Start::ProgramRuns);

    // 取消 in the program's prompt: it stays and says so, and the installer gives up.
    sp.buttonAnswers = {3};
    EXPECT_FALSE(setup.closeProgram(10000));
    EXPECT_TRUE(setup.programKept());
    EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，要保存吗？"))) << sp.texts().join('|').toStdString();
    EXPECT_TRUE(program.window->isVisible());
    EXPECT_EQ(program.guard->state(), SingleInstance::State::Held);

    // 不保存: the program closes, and the installer holds the guard.
    sp.shown.clear();
    sp.buttonAnswers = {2};
    EXPECT_TRUE(setup.closeProgram(10000));
    EXPECT_TRUE(sp.showedText(QStringLiteral("数据已更改，要保存吗？")));
    EXPECT_FALSE(program.window->isVisible());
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
    ScriptedPrompter sp;
    RunningProgram program;
    ASSERT_TRUE(program.start()) << "build the basedata target";
    SingleInstance& guard = *program.guard;
    std::unique_ptr<TSotra30>& w = program.window;
    QSignalSpy asked(&guard, &SingleInstance::closeRequested);

    bool shownAfterStep = false, heldAfterStep = false;
    SingleInstance asker;  // waits for the close, as the installer does
    QTimer::singleShot(0, w.get(), [&] {
        EXPECT_TRUE(asker.RequestClose());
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

// A close request whose asker stopped waiting before the program read it (the
// program was stopped meanwhile) is stale: the program reads it when it runs
// again and neither asks its save question nor closes.
TEST(CloseRunningProgram, AWithdrawnRequestIsNotAnswered) {
    ScriptedPrompter sp;
    RunningProgram program;
    ASSERT_TRUE(program.start()) << "build the basedata target";
    MarkDayChanged();
    SingleInstance& guard = *program.guard;
    QSignalSpy asked(&guard, &SingleInstance::closeRequested);
    {
        SingleInstance asker;
        ASSERT_TRUE(asker.RequestClose());
        asker.WithdrawClose();
    }
    QTimer::singleShot(0, program.window.get(), [&] {
        while (asked.isEmpty()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Let the queued answer and an idle loop come and go.
        QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(0); });
    });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(program.window->isVisible());
    EXPECT_EQ(guard.state(), SingleInstance::State::Held);
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}
