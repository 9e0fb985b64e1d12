// Uninstall: removes the installation of the folder it lies in.
#include <QApplication>

#include "installer/Installation.h"
#include "installer/ui/Tfrmuninstall.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/QtChinese.h"
#include "platform/ui/WidgetPrompter.h"

int main(int argc, char** argv) {
    if (RefuseRoot("Uninstall", QStringLiteral("不能以 root 身份卸载。请以安装 Sotra 的用户身份运行卸载程序。")))
        return 1;
    GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Uninstall"));
    InstallQtChinese(app);
    WidgetPrompter prompter;
    setPrompter(&prompter);
    int rc = 0;
    {
        Tfrmuninstall window(QApplication::applicationDirPath());
        // Parented to the window before it is shown, so messages open over it; it is detached
        // again before the window leaves scope.
        prompter.setParent(&window);
        window.show();
        rc = QApplication::exec();
        // A nonzero exit from the event loop wins; otherwise the window's own exitCode is
        // returned.
        if (rc == 0) rc = window.exitCode;
        prompter.setParent(nullptr);
    }
    setPrompter(nullptr);
    return rc;
}
