// "打印设置" of the main window and of the dish library window, through the
// program's printer seam.
#include "library/ui/TForm_CYBase.h"
#include "support/EntryRoadFixture.h"
#include "support/ScriptedReportPrinter.h"

namespace {

// ScriptedReportPrinter stands in for the program's printer. It counts setup runs in setups, and
// setupAnswers gives the outcomes of the following runs in order. With nothing queued, the first
// run shows no message.
class PrinterSetupRoad : public EntryRoadFixture {
protected:
    ScriptedReportPrinter printer;

    // Finds the first visible dish library window among the top-level widgets, or returns null.
    // The test uses this to check that the window is still open after the no-printer message.
    TForm_CYBase* library() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_CYBase*>(t); f && f->isVisible()) return f;
        return nullptr;
    }
};

TEST_F(PrinterSetupRoad, MainWindowRunsTheSetupAndSaysWhenNoPrinterIsInstalled) {
    QAction* a = w->menuItem("N_PrintSet");
    ASSERT_NE(a, nullptr);
    a->trigger();
    EXPECT_EQ(printer.setups, 1);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    // NoPrinter brings up a single warning. The Cancelled run that follows adds nothing, so three
    // setups leave one message.
    printer.setupAnswers = {PrintOutcome::NoPrinter, PrintOutcome::Cancelled};
    a->trigger();
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].title, "打印机错误");
    EXPECT_EQ(sp.shown[0].text, "没有发现默认打印机，请添加打印机后再使用本功能。");
    EXPECT_EQ(sp.shown[0].icon, MsgIcon::Warning);
    a->trigger();
    EXPECT_EQ(printer.setups, 3);
    EXPECT_EQ(sp.shown.size(), 1);
}

TEST_F(PrinterSetupRoad, DishLibraryWindowRunsItAndStaysOpenWithoutAPrinter) {
    w->menuItem("N_CYBase")->trigger();
    settle();
    TForm_CYBase* f = library();
    ASSERT_NE(f, nullptr) << shown();
    auto* item = f->findChild<QAction*>("N26");
    ASSERT_NE(item, nullptr);
    // Emitting aboutToShow makes the menu update its items' enabled state, as if the user had
    // opened it.
    emit f->PopupMenu_Print->aboutToShow();
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(TForm_CYBase::ItemsAwaitingUnbuiltParts().contains("N26"));

    // Done runs silently. NoPrinter then gives the library window's own message, and the window is
    // left open.
    printer.setupAnswers = {PrintOutcome::Done, PrintOutcome::NoPrinter};
    item->trigger();
    EXPECT_EQ(printer.setups, 1);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    item->trigger();
    settle();
    EXPECT_EQ(sp.texts(), QStringList{"本电脑未安装打印机。"});
    // The window keeps its unsaved work: it is not closed.
    EXPECT_EQ(library(), f);
    f->close();
    settle();
}

}  // namespace
