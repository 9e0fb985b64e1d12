// MelvoSetup: the installer. Its payload is appended to this executable.
#include <QApplication>

#include "installer/Installation.h"
#include "installer/SetupGuards.h"
#include "installer/ui/TFormain.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/QtChinese.h"
#include "platform/ui/WidgetPrompter.h"

int main(int argc, char** argv) {
    // Before any window: the installation belongs to the user who uses it.
    if (RefuseRoot("MelvoSetup", QStringLiteral("不能以 root 身份安装。Sotra 安装在用户自己的主文件夹中，"
                                                "请以要使用 Sotra 的用户身份运行安装程序。")))
        return 1;
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("melvoSetup"));
    QApplication::setApplicationDisplayName(QStringLiteral("melvoSetup"));
    InstallQtChinese(app);
    WidgetPrompter prompter;
    setPrompter(&prompter);

    // Declared before the backdrop's block, so the guards and their locks are destroyed only after
    // the backdrop that receives them.
    SetupGuards guards;
    int rc = 0;
    {
        TFormain backdrop(QApplication::applicationFilePath(), guards);
        // When FormCreate returns false the event loop never runs and rc stays 0, so the exit code
        // comes from backdrop.exitCode alone.
        if (backdrop.FormCreate()) {
            prompter.setParent(&backdrop);
            backdrop.showMaximized();
            rc = QApplication::exec();
            // Detached before the backdrop is destroyed at the end of the block, because the
            // prompter outlives its parent.
            prompter.setParent(nullptr);
        }
        if (rc == 0) rc = backdrop.exitCode;
    }
    setPrompter(nullptr);
    return rc;
}
