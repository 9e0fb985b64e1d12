// The main window's File menu and its side of the diet data files: the
// commands call core/DietDataFiles.h, which reaches back through DataFileView.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TForm_DBFoodVer.h"
#include "core/ui/TSotra30.h"
#include "platform/ui/Command.h"
#include "platform/DbTableModel.h"

// Fills only the three file hooks; the lambdas call the free routines of core/DietDataFiles.h, not
// the window's members of the same names. Each save hook returns the routine's out-flag, so false
// means either a cancel or a failure.
void InstallDataFiles(TSotra30& w) {
    // From the close prompts: the day is not shown again afterwards.
    w.hooks.SaveDayByTab = [](int n) {
        // done starts false, so a routine that returns without setting it reports the day as not
        // saved.
        bool done = false;
        SaveDayByTab(n, done, true);
        return done;
    };
    w.hooks.SaveWeek = [] {
        bool done = false;
        SaveWeek(done);
        return done;
    };
    w.hooks.OpenDataFileAt = [](const QString& path) { return OpenDataFileAt(path); };
}

void TSotra30::connectFileMenu() {
    // Items are found by objectName through menuItem, which yields nullptr for a name no menu
    // holds.
    auto item = [this](const char* name) { return menuItem(QString::fromLatin1(name)); };
    connectCommand(item("N_New"), &QAction::triggered, this, [] { N_NewClick(); });
    // Both open items run one handler; the captured name tells N_OpenClick which item was used.
    for (const char* n : {"N_Open2", "N_Open3"})
        connectCommand(item(n), &QAction::triggered, this, [n] { N_OpenClick(QString::fromLatin1(n)); });
    // The save items of the three menus all run the same handler.
    for (const char* n : {"N_Save1", "N1_Save", "N2_Save"})
        connectCommand(item(n), &QAction::triggered, this, [] { N_Save1Click(); });
    connectCommand(item("N0_LSave"), &QAction::triggered, this, [] { N0_LSaveClick(); });
    // The six save-as items pass their own name so the handler can tell them apart.
    for (const char* n : {"N_LSave1", "N1_LSave1", "N2_LSave1", "N_LSave2", "N1_LSave2", "N2_LSave2"})
        connectCommand(item(n), &QAction::triggered, this, [n] { N_LSave2Click(QString::fromLatin1(n)); });
    connectCommand(item("N_Reset"), &QAction::triggered, this, [] { N_ResetClick(); });
    // PopupMenu_FilePopup runs each time just before the File menu opens.
    connectCommand(PopupMenu_File, &QMenu::aboutToShow, this, [] { PopupMenu_FilePopup(); });
}

// --- DataFileView -------------------------------------------------------------------

void TSotra30::RequestClose() {
    // Queued: the command that asks is still running on the tables.
    QTimer::singleShot(0, this, [this] { close(); });
}

void TSotra30::CheckSaveMenu() {
    Checked_SaveMunu();
}

void TSotra30::SetRecentFilesMenu(const QStringList& captions) {
    // The old items are removed first, so repeated calls do not stack duplicates.
    N_ReOpenMenu->clear();
    for (int i = 0; i < captions.size(); ++i) {
        const QString caption = captions[i];
        // The caption "0& <path>" read as menu text underlines the blank and
        // eats every "&" of the path: shown is the number as the mnemonic
        // and the path as it is.
        QString path = caption.mid(caption.indexOf(u' ') + 1);
        path.replace(u'&', QStringLiteral("&&"));
        auto* a = new QAction(QStringLiteral("&%1 ").arg(i) + path, N_ReOpenMenu);
        a->setObjectName(QStringLiteral("N_ReOpen%1").arg(i));
        // The lambda keeps the unescaped caption, so N_ReOpenClick gets it as the list gave it.
        connectCommand(a, &QAction::triggered, this, [caption] { N_ReOpenClick(caption); });
        N_ReOpenMenu->addAction(a);
    }
}

void TSotra30::MakeFoodNameColumnEditable() {
    // Column 1 becomes writable only when the grid's model is a DbTableModel; any other model is
    // left as it is.
    if (auto* m = qobject_cast<DbTableModel*>(DBGrid1->model())) m->setColumnReadOnly(1, false);
}

// Only focus inside this window is cleared; focus in another top-level window stays.
void TSotra30::ClearActiveControl() {
    // Leaving the editor commits what was typed into the grid.
    if (QWidget* f = QApplication::focusWidget(); f && f->window() == this) f->clearFocus();
}

void TSotra30::ResetResultPages() {
    // The tab bar and the page stack both go to index 0, so the tab shown matches the page.
    tTabSet_Show->setCurrentIndex(0);
    Notebook_SHow->setCurrentIndex(0);
}

void TSotra30::SetResultAreaSize() {
    // imageIndex non-zero asks for "out" (restored), zero for "in" (expanded); nothing happens
    // when the hook is unset.
    if (hooks.SetResultAreaSize)
        hooks.SetResultAreaSize(ToolbarButton->property("imageIndex").toInt() != 0 ? QStringLiteral("out")
                                                                                   : QStringLiteral("in"));
}

void TSotra30::ShowIntakeVsReference() {
    if (hooks.ShowIntakeVsReference) hooks.ShowIntakeVsReference();
}

void TSotra30::SelectAllDay(int divisor) {
    RunState& rs = runState();
    // The label and the run state's current meal get the same "全日" text.
    Panel_CB->setText(QStringLiteral("全日"));
    rs.shown.currentMeal = QStringLiteral("全日");
    // Both all-day buttons are set down without running their click handlers.
    PressButton(QStringLiteral("FlatButton0"));
    PressButton(QStringLiteral("FlatButton_0"));
    RefreshResultPages(divisor, 0);
    // On the summary the entry mode is forced to list mode and the day filters are cleared; on a
    // day tab the meal filters return to the saved dish and food record numbers.
    if (rs.shown.onSummary()) {
        rs.shown.entryMode = ListMode;
        EntryModeChanged(ListMode);
        ClearDayFilters();
    } else {
        RestoreMealFilters(rs.shown.currentDishRecNo, rs.shown.currentFoodRecNo);
    }
}

bool TSotra30::SummaryCloseButtonShown() {
    return !fcImageBtn1->isHidden();
}

void TSotra30::CheckFirstRunSettings() {
    // Save mode 1 skips the first-run check entirely.
    if (ReadSaveMode().mode == 1) return;
    // WindowsOnOff counts as 1 when unset, which opens the options dialog at page 0; any other
    // value copies the defaults into the current tab's day and shows its status.
    if (ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("WindowsOnOff"), 1) == 1) {
        if (hooks.OpenOptionsDialog) hooks.OpenOptionsDialog(0);
    } else {
        ApplyDayStatus(CopyDefaultsToDay(shownDay().currentTab));
    }
}

// --- Help menu ------------------------------------------------------------------------

void TSotra30::N55Click() {
    // Without the hook the form gets an empty list; exec blocks until the form closes.
    TForm_DBFoodVer form(this, hooks.NutrientsNotHeld ? hooks.NutrientsNotHeld() : QStringList());
    form.exec();
}
