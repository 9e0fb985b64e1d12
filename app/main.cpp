// Sotra: start of the main program.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "app/ProgramSetup.h"
#include "core/ui/TSotra30.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "platform/StartupHeap.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/InstanceRequests.h"
#include "platform/ui/QtChinese.h"
#include "platform/ui/WidgetPrompter.h"
#include "reports/ui/WidgetReportPrinter.h"

namespace {
// Prints "shown" and quits after the first paint of the watched window has
// been flushed.
class FirstFrameExit : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, qApp, [] {
                // With SOTRA_SHOWN_ON_SCREEN=1, first a round trip to the
                // display server (the pointer query answers only after the
                // server has taken in every request sent before it, the frame
                // too), so the time counts until the frame is on the screen.
                if (qEnvironmentVariableIntValue("SOTRA_SHOWN_ON_SCREEN") == 1) (void)QCursor::pos();
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};
}  // namespace

int main(int argc, char** argv) {
    PrepareStartupHeap();
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sotra"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sotra"));

    InstallQtChinese(app);

    setProgramFolder(locateProgramFolder());
    QDir().mkpath(programConfig().programFolder);
    // The user's own data files: where every file dialog starts.
    QDir().mkpath(programConfig().path(QStringLiteral("UserFile")));

    WidgetPrompter prompter;
    prompter.setDefaultFolder(programConfig().path(QStringLiteral("UserFile/")));
    setPrompter(&prompter);
    WidgetReportPrinter reportDialogs;
    setReportPrinter(&reportDialogs);

    SingleInstance guard;
    guard.InitRunOnce(programConfig().path(QStringLiteral("Options.ini")));
    if (guard.CheckPreviousInstance()) {
        prompter.message(QStringLiteral("运行提示"), QStringLiteral("程序已经运行"), MsgIcon::Information,
                         MbOk, MbOk);
        setReportPrinter(nullptr);
        setPrompter(nullptr);
        return 0;
    }

    TDataModule1 dataModule;
    int rc = 0;
    {
        TSotra30 window;
        prompter.setParent(&window);
        reportDialogs.setParent(&window);
        window.arguments = QApplication::arguments().mid(1);
        AnswerInstanceRequests(guard, window);

        InstallProgramParts(window);

        // Benchmark aid (bench/startup_bench.cpp): SOTRA_EXIT_WHEN_SHOWN=1 ends
        // the program once the window's first frame has been painted, 2 once
        // the filled window's page 0 title has been. It prints "shown" so
        // the benchmark can tell this from any other end.
        FirstFrameExit firstFrame;
        QWidget* watched = nullptr;
        switch (qEnvironmentVariableIntValue("SOTRA_EXIT_WHEN_SHOWN")) {
            case 1: watched = &window; break;
            case 2: watched = window.findChild<QWidget*>(QStringLiteral("Panel_T0")); break;
            default: break;
        }
        if (watched) watched->installEventFilter(&firstFrame);
        ShowProgramWindow(window);
        rc = QApplication::exec();
        if (watched) watched->removeEventFilter(&firstFrame);
        prompter.setParent(nullptr);
        reportDialogs.setParent(nullptr);
    }
    setReportPrinter(nullptr);
    setPrompter(nullptr);
    return rc;
}
