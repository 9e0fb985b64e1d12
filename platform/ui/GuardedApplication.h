#pragma once
// The application object of the program and of the window tests. Qt does not
// carry exceptions through its event loop; a table-layer error that escapes a
// handler is caught here and reported instead of ending the program. Window
// commands still catch their own errors first (runCommand) so that they can
// put things back; this is the last net.
#include <QApplication>

class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
    // How many errors reached this net: none should (every command has its boundary).
    static int errorsCaught();
};
