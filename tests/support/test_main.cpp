// Test entry: a Qt application object exists for the whole run (widgets
// under the offscreen platform for window tests), then GoogleTest runs.
#include <gtest/gtest.h>

#include "core/Unit_Pub_files.h"
#include "platform/Bootstrap.h"

#ifdef SOTRA_TEST_GUI
#include "platform/ui/GuardedApplication.h"
using TestApp = GuardedApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
    // The program's own process settings, so tests run its allocator and SQLite policy.
    if (!BootstrapProcess().sqliteSettings) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // No pauses, and the desktop's cache tools stay untouched by a test run.
    SetWaitScale(0);
    SetDesktopToolsRun(false);
    TestApp app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
