#include "app/ProgramMain.h"

#include <QApplication>
#include <QDir>

#include "app/ProgramSetup.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/ui/TSotra30.h"
#include "platform/BackgroundJob.h"
#include "platform/FontConfiguration.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/InstanceRequests.h"
#include "platform/ui/QtChinese.h"
#include "platform/ui/WidgetPrompter.h"
#include "reports/ui/WidgetReportPrinter.h"

int RunProgram(int& argc, char** argv, const std::function<void(TSotra30&)>& beforeShow) {
    // Beside the display connection (see platform/FontConfiguration.h).
    BackgroundJob fonts(LoadFontConfiguration);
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
    fonts.wait();  // before any text is measured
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
        if (beforeShow) beforeShow(window);
        ShowProgramWindow(window);
        rc = QApplication::exec();
        prompter.setParent(nullptr);
        reportDialogs.setParent(nullptr);
    }
    setReportPrinter(nullptr);
    setPrompter(nullptr);
    return rc;
}
