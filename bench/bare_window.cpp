// The reference for bench/startup_bench.cpp: a bare Qt main window with a few
// Chinese labels (so both programs load the CJK font) at the program's size,
// started and ended the same way as the program: with SOTRA_EXIT_WHEN_SHOWN=1
// it prints "shown" and quits once its first frame has been painted.
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdio>

namespace {
// Prints "shown" and quits after the window's first paint has been flushed.
class FirstFrame : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, qApp, [] {
                // As the program does with SOTRA_SHOWN_ON_SCREEN=1: a round
                // trip to the server, so the frame has been taken in.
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
    QApplication app(argc, argv);
    QMainWindow window;
    auto* bar = window.addToolBar(QStringLiteral("工具"));
    for (const char* t : {"文件", "设置", "打印", "带量食谱", "帮助", "退出"})
        bar->addAction(QString::fromUtf8(t));
    auto* central = new QWidget(&window);
    auto* v = new QVBoxLayout(central);
    v->addWidget(new QLabel(QStringLiteral("全日营养素摄入量"), central));
    auto* tabs = new QTabBar(central);
    for (const char* t : {"周日", "周一", "周二", "周三", "周四", "周五", "周六"})
        tabs->addTab(QString::fromUtf8(t));
    v->addWidget(tabs);
    v->addStretch(1);
    window.setCentralWidget(central);
    window.statusBar()->showMessage(QStringLiteral(" 重量属性: 净重"));
    // The program's own size (the screen less 20 by 100 pixels), so both
    // first frames fill the same area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(screen->size().width() - 20, screen->size().height() - 100);
    if (qEnvironmentVariableIntValue("SOTRA_EXIT_WHEN_SHOWN") == 1)
        window.installEventFilter(new FirstFrame(&app));
    window.show();
    return QApplication::exec();
}
