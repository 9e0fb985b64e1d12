#pragma once
// The program run after run on one program folder, as a user has it: a run
// starts as the program's start does it (fresh run state, data module and
// window, wired, shown, its start finished), ends by closing the window with
// the close's questions (answered from `sp`), and the next run starts on
// what the last one left on disk. Every road test that restarts the program
// does it through this fixture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "support/ProgramWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

class ProgramRunFixture : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TSotra30> w;

    // The base data, and days without settings taking the defaults (the
    // program's own choice when the settings dialog is off). No run yet.
    void SetUp() override {
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
        ASSERT_TRUE(WriteOptionInteger("Option", "WindowsOnOff", 0));
    }
    void TearDown() override { dropRun(); }

    // The run's window, the windows it left to be deleted, then its data
    // module (those windows still close their tables on the way).
    void dropRun() {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A test's own window (one that records a restart, say).
    virtual std::unique_ptr<TSotra30> newWindow() { return std::make_unique<TSotra30>(); }
    // The program folder the runs work on: a kill test's child sets
    // childRoot_ to its parent's.
    QString childRoot_;
    QString programRoot() const { return childRoot_.isEmpty() ? tf.root() : childRoot_; }

    void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    std::string shown() { return sp.texts().join("|").toStdString(); }

    // 汇总 pressed: the summary of `days` days built and its tab shown.
    void pressSummary(int days) {
        sp.shown.clear();
        QTest::mouseClick(w->SpeedButton_HZ, Qt::LeftButton);
        settle();
        ASSERT_TRUE(sp.showedText(QStringLiteral("%1日汇总完毕").arg(days))) << shown();
        ASSERT_EQ(shownDay().currentTab, 7);
    }

    // A result page chosen by its tab below the pages.
    void clickResultTab(int page) {
        QTest::mouseClick(w->tTabSet_Show, Qt::LeftButton, {}, w->tTabSet_Show->tabRect(page).center());
        settle();
        ASSERT_EQ(w->Notebook_SHow->currentIndex(), page);
    }

    // A new run up to its first frame: the window shown as the program shows
    // it, `arguments` its command line; the rest of the start still to come.
    void launchProgram(const QStringList& arguments = {}) {
        dropRun();
        runState() = RunState{};
        setProgramFolder(programRoot());
        QDir().mkpath(programRoot() + QStringLiteral("UserFile"));
        dm = std::make_unique<TDataModule1>();
        w = newWindow();
        w->arguments = arguments;
        InstallProgramParts(*w);
        ShowProgramWindow(*w);
    }

    // A new run, active and started: the window filled, the result pages
    // and the rest of the start done, the settings check made.
    void startProgram(const QStringList& arguments = {}) {
        ASSERT_NO_FATAL_FAILURE(launchProgram(arguments));
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return w->windowFilled() && w->startFinished() && w->resultPagesShown(); }, 10000))
            << "the start did not finish; " << shown();
        settle();
    }

    // The user closes the window; true when it closed (a question answered
    // with cancel keeps it open).
    bool closeProgram() {
        w->close();
        settle();
        return !w->isVisible();
    }

    // The run ends without its close, as when the program is killed: what
    // it left in Working/ stays for the next run.
    void killProgram() { dropRun(); }

    // The answer to the close's question about changed days that keeps none.
    static constexpr int kCloseWithoutSaving = 2;  // 不保存

    // The run ends as the user ends it, and a new one starts on the folder.
    void restartProgram(const QStringList& arguments = {}) {
        ASSERT_TRUE(closeProgram()) << "the window stayed open; " << shown();
        ASSERT_NO_FATAL_FAILURE(startProgram(arguments));
    }

    // Opens the File menu (its items' state is set then) and chooses an enabled item.
    void fileMenu(const char* item) {
        emit w->PopupMenu_File->aboutToShow();
        QAction* a = w->menuItem(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        ASSERT_TRUE(a->isEnabled()) << item;
        a->trigger();
        settle();
    }

    // 打开 with `file` chosen in the file dialog.
    void openDayFile(const QString& file) {
        sp.fileAnswers = {file};
        ASSERT_NO_FATAL_FAILURE(fileMenu("N_Open2"));
        ASSERT_TRUE(sp.fileAnswers.empty()) << "no file dialog; " << shown();
    }
};
