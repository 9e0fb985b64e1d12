// The program as its own main runs it (BootstrapProcess, RunProgram), with
// the start watched for the benchmarks that start it: see
// bench/BenchEndPoint.h for the end points.
#include <QWidget>

#include "BenchEndPoint.h"
#include "app/ProgramMain.h"
#include "core/ui/TSotra30.h"
#include "platform/Bootstrap.h"

int main(int argc, char** argv) {
    BootstrapProcess();
    return RunProgram(argc, argv, [](TSotra30& window) {
        const QByteArray end = bench::endPoint();
        if (end == "frame") {
            window.installEventFilter(new bench::FirstPaint(&window, false));
        } else if (end == "filled") {
            if (QWidget* title = window.findChild<QWidget*>(QStringLiteral("Panel_T0")))
                title->installEventFilter(new bench::FirstPaint(&window, false));
        } else if (end == "started") {
            QObject::connect(&window, &TSotra30::startEnded, &window, [] { bench::reportShown(true); });
        }
    });
}
