// The reference for bench/startup_bench.cpp: a bare Qt main window with a few
// Chinese labels (so both programs load the CJK font) at the program's size,
// started and ended the same way as the program (bench/BenchEndPoint.h): its
// end point is its first frame, and for "started" whatever was pending then
// has run too.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "BenchEndPoint.h"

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
    if (!bench::endPoint().isEmpty())
        window.installEventFilter(new bench::FirstPaint(&app, bench::endPoint() == "started"));
    window.show();
    return QApplication::exec();
}
