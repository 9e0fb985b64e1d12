// The reference for bench/startup_bench.cpp: a bare Qt main window started
// and ended the same way as the program (SOTRA_EXIT_WHEN_SHOWN=1 quits right
// after the first show and prints "shown").
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(973, 730);
    window.show();
    if (qEnvironmentVariableIntValue("SOTRA_EXIT_WHEN_SHOWN") == 1)
        QTimer::singleShot(0, &app, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    return QApplication::exec();
}
