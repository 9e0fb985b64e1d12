// Sotra: start of the main program.
#include <QApplication>
#include <QDir>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "core/ui/TSotra30.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "platform/ui/WidgetPrompter.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sotra"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sotra"));

    runState().programFolder = locateProgramFolder();
    QDir().mkpath(runState().programFolder);

    WidgetPrompter prompter;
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

        // Routines of the diet data files.
        window.hooks.SaveDayByTab = [](int n) {
            bool done = false;
            SaveDayByTab(n, done, true);
            return done;
        };
        window.hooks.SaveWeek = [] {
            bool done = false;
            SaveWeek(done);
            return done;
        };
        window.hooks.OpenDataFileAt = [](const QString& path) { return OpenDataFileAt(path); };
        // TODO(lead): wire the remaining hooks of window.hooks (plan grids,
        // result pages, settings, update check, start-up data) as their
        // parts land.

        window.FormCreate();
        window.show();
        rc = QApplication::exec();
        prompter.setParent(nullptr);
    }
    setPrompter(nullptr);
    return rc;
}
