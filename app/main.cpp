// Sotra: start of the main program.
#include <QApplication>
#include <QDir>
#include <QMainWindow>

#include "core/RunState.h"
#include "platform/ProgramFolder.h"
#include "platform/ui/WidgetPrompter.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sotra"));

    runState().programFolder = locateProgramFolder();
    QDir().mkpath(runState().programFolder);

    QMainWindow window;
    WidgetPrompter prompter(&window);
    setPrompter(&prompter);
    window.setObjectName(QStringLiteral("Sotra30"));
    window.setWindowTitle(QStringLiteral("Sotra"));
    window.resize(1150, 850);
    window.show();
    const int rc = QApplication::exec();
    setPrompter(nullptr);
    return rc;
}
