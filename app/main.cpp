// Sotra: start of the main program.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "core/ui/ProgramSetup.h"
#include "core/ui/TSotra30.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/QtChinese.h"
#include "platform/ui/WidgetPrompter.h"

int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sotra"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sotra"));

    InstallQtChinese(app);

    runState().programFolder = locateProgramFolder();
    QDir().mkpath(runState().programFolder);
    // The user's own data files: where every file dialog starts.
    QDir().mkpath(runState().path(QStringLiteral("UserFile")));

    WidgetPrompter prompter;
    prompter.setDefaultFolder(runState().path(QStringLiteral("UserFile/")));
    setPrompter(&prompter);

    SingleInstance guard;
    guard.InitRunOnce(runState().path(QStringLiteral("Options.ini")));
    if (guard.CheckPreviousInstance()) {
        prompter.message(QStringLiteral("运行提示"), QStringLiteral("程序已经运行"), MsgIcon::Information,
                         MbOk, MbOk);
        setPrompter(nullptr);
        return 0;
    }

    TDataModule1 dataModule;
    int rc = 0;
    {
        TSotra30 window;
        prompter.setParent(&window);
        window.arguments = QApplication::arguments().mid(1);
        QObject::connect(&guard, &SingleInstance::raiseRequested, &window, [&window] {
            window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            window.show();
            window.raise();
            window.activateWindow();
        });

        InstallProgramParts(window);

        window.FormCreate();
        window.show();
        // Benchmark aid (bench/startup_bench.cpp): SOTRA_EXIT_WHEN_SHOWN=1 ends
        // the program right after the window's first show has been handled.
        // It prints "shown" so the benchmark can tell this from any other end.
        if (qEnvironmentVariableIntValue("SOTRA_EXIT_WHEN_SHOWN") == 1)
            QTimer::singleShot(0, &app, [] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        rc = QApplication::exec();
        prompter.setParent(nullptr);
    }
    setPrompter(nullptr);
    return rc;
}
