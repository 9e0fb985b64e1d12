/*
 * Settings popups opened from status panels 0, 1 and 2 (weight kind, number of diners, save mode),
 * the selection of result pages, the intake-versus-reference columns of page 0 and page 3, and the
 * hooks that install them. The weight and diner changes keep one order: reopen the current day,
 * open a SettingsChange record and stop if it could not be written, write the per-day and options
 * files, recompute the affected days through RecomputeChangedDays, and only then call done().
 * While the record file still exists, finishPendingRecompute completes that recompute before a
 * save or a summary goes ahead.
 */
#include "evaluation/ui/SettingsUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "core/ui/ProgressBarSink.h"
#include "core/ui/TSotra30.h"
#include "evaluation/IntakePages.h"
#include "evaluation/IntakeVsReference.h"
#include "evaluation/OptionStorage.h"
#include "evaluation/SettingsChange.h"
#include "evaluation/SettingsRecalc.h"
#include "evaluation/ui/IntakePagesView.h"
#include "evaluation/ui/TForm_Option.h"
#include "evaluation/ui/PlanResults.h"
#include "platform/ui/Command.h"
#include "platform/Prompter.h"

namespace {

// A settings file that could not be written is named, never passed over.
void reportWrite(bool ok, const QString& file) {
    // Only a failed write shows a message, and it names the file.
    if (!ok)
        prompter().message(QStringLiteral("运行提示"), QStringLiteral("设置保存失败：") + file,
                           MsgIcon::Critical, MbOk, MbOk);
}

}  // namespace

bool RecomputeChangedDays(const std::vector<int>& days, SettingsChange& change, QProgressBar* bar) {
    // The guard hides the bar on every way out, including a return after the message.
    const auto hideBar = qScopeGuard([bar] { bar->hide(); });
    try {
        ProgressBarSink sink(bar);
        RecalcDaysOrUndo(days, change, &sink);
    } catch (const SettingsNotCompleted& e) {
        // The guard would hide the bar only after the message, so it is hidden here first.
        bar->hide();  // before the message
        // A kept record means some days were recomputed under the new
        // settings: the week has changed, so a close offers to save it.
        if (QFileInfo::exists(SettingsChange::recordPath())) MarkDayChanged();
        reportWrite(false, e.file);
        // A false result makes the callers skip change.done().
        return false;
    }
    return true;
}

namespace {

// The main window's button of a meal pressed and the meal chosen ("全日" presses none).
void restoreMeal(TSotra30& w, const QString& meal) {
    // An empty meal or the all-day choice leaves the buttons as they are; a meal without a button
    // name is still selected.
    if (meal.isEmpty() || meal == kAllDay) return;
    const QString b = MealButtonName(meal);
    if (!b.isEmpty()) w.PressButton(b);
    w.SelectMeal(meal);
}

}  // namespace

// --- Diners ---------------------------------------------------------------------------------------

TForm_Option_JcRs::TForm_Option_JcRs(TSotra30& main)
    : SlidingPopup(main, {60, 10, 8, 130, true}, QStringLiteral("Form_Option_JcRs"),
                   QStringLiteral("设置就餐人数")) {
    auto* h = new QHBoxLayout(body_);
    h->addWidget(new QLabel(QStringLiteral("就餐人数"), body_));
    RxSpinEdit1 = new QSpinBox(body_);
    RxSpinEdit1->setObjectName(QStringLiteral("RxSpinEdit1"));
    // The count starts at the current tab's stored diners and stays between 1 and 10000.
    RxSpinEdit1->setRange(1, 10000);
    RxSpinEdit1->setValue(ReadDayDiners(shownDay().currentTab));
    RxSpinEdit1->installEventFilter(this);
    h->addWidget(RxSpinEdit1);
    meal_ = shownDay().currentMeal;
    // Any value change sets changeTag to 1, which ok() needs before it does anything.
    connect(RxSpinEdit1, &QSpinBox::valueChanged, this, [this] { changeTag = 1; });
    // The focus is set once control is back in the event loop, after the constructor has returned.
    QTimer::singleShot(0, RxSpinEdit1, [this] { RxSpinEdit1->setFocus(); });
}

bool TForm_Option_JcRs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RxSpinEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // interpretText takes in text typed but not yet committed, which can also set
            // changeTag through valueChanged, before the OK button is clicked.
            RxSpinEdit1->interpretText();
            fcImageBtn1->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            closeNow();
            return true;
        }
    }
    return SlidingPopup::eventFilter(watched, event);
}

void TForm_Option_JcRs::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Clearing changeTag means a later ok() finds no change to apply.
        changeTag = 0;
        closeNow();
        return;
    }
    SlidingPopup::keyPressEvent(e);
}

void TForm_Option_JcRs::ok() {
    if (changeTag != 1) return;
    RunState& rs = runState();
    ReopenCurrentDay();
    SettingsChange change;
    if (!change.recorded()) {
        reportWrite(false, SettingsChange::recordPath());
        return;
    }
    // A save mode of 1 selects the day set of DaysOfSaveMode(true) for the per-day files (kind 1);
    // the options file gets the shown tab's value (kind 2), and both writes add to the text of
    // status panel 1.
    const SaveModeStatus mode = ReadSaveMode();
    if (mode.statusPanel2) w_.SetStatusPanel(2, *mode.statusPanel2);
    const int diners = RxSpinEdit1->value();
    QString panel1;
    for (int n : DaysOfSaveMode(mode.mode == 1))
        reportWrite(SaveDiners(n, 1, diners, &panel1), DayIniPath(n));
    reportWrite(SaveDiners(rs.shown.currentTab, 2, diners, &panel1), OptionsIniPath());
    w_.SetStatusPanel(1, panel1);
    w_.ShowIntakeVsReference();
    // On the summary the refresh covers the stored count of days from ReadDayWorks(7); on a single
    // day it covers 1.
    const int d = rs.shown.onSummary() ? ReadDayWorks(7) : 1;
    // Every day that took the new number is recomputed, not only the shown one.
    if (!RecomputeChangedDays(DaysOfSaveMode(mode.mode == 1), change, ProgressBar1)) return;
    change.done();
    if (DayHasData(rs.shown.currentTab)) {
        w_.RefreshResultPages(d, 0);
        w_.PressButton(QStringLiteral("FlatButton0"));
        w_.PressButton(QStringLiteral("FlatButton_0"));
        // The meal chosen when the popup opened is selected again after the refresh.
        restoreMeal(w_, meal_);
        MarkDayChanged();
    }
}

// --- Weight basis ------------------------------------------------------------------------------------

namespace {
// Builds a titled group of two radio buttons with ids 0 and 1, named after the group with suffixes
// _0 and _1, in a new layout on body; the returned group belongs to the box.
QButtonGroup* twoChoices(QWidget* body, const char* name, const QString& title, const QString& a,
                         const QString& b) {
    auto* box = new QGroupBox(title, body);
    box->setObjectName(QString::fromLatin1(name));
    auto* v = new QVBoxLayout(box);
    auto* g = new QButtonGroup(box);
    int i = 0;
    for (const QString& t : {a, b}) {
        auto* r = new QRadioButton(t, box);
        r->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        g->addButton(r, i++);
        v->addWidget(r);
    }
    auto* l = new QVBoxLayout(body);
    l->addWidget(box);
    return g;
}
}  // namespace

TForm_Option_Zlsx::TForm_Option_Zlsx(TSotra30& main)
    : SlidingPopup(main, {10, 10, 8, 141, false}, QStringLiteral("Form_Option_Zlsx"),
                   QStringLiteral("设置重量属性")) {
    RadioGroup2_3 = twoChoices(body_, "RadioGroup2_3", QStringLiteral("重量属性"),
                               QStringLiteral("净重 (可食部的重量)"), QStringLiteral("毛重 (市品重量)"));
    // The first choice (net weight) is checked when the current day stores "净重", the second for
    // any other value.
    const bool net = ReadWeightKind(CurrentDayIniPath()) == QStringLiteral("净重");
    RadioGroup2_3->button(net ? 0 : 1)->setChecked(true);
    meal_ = shownDay().currentMeal;
    connect(RadioGroup2_3, &QButtonGroup::idClicked, this, [this] { changeTag = 1; });
}

void TForm_Option_Zlsx::ok() {
    RunState& rs = runState();
    // Unlike the diners popup, ok() always goes ahead, whether or not a choice was clicked.
    changeTag = 1;
    {
        // The controls stay off only inside this block; an early return here leaves ok() entirely,
        // skipping the refresh below.
        ControlsOff off;
        ClearDayFilters();
        ReopenCurrentDay();
        SettingsChange change;
        if (!change.recorded()) {
            reportWrite(false, SettingsChange::recordPath());
            return;
        }
        const SaveModeStatus mode = ReadSaveMode();
        if (mode.statusPanel2) w_.SetStatusPanel(2, *mode.statusPanel2);
        // Id 1 is the gross weight.
        const bool gross = RadioGroup2_3->checkedId() == 1;
        QString panel0;
        for (int n : DaysOfSaveMode(mode.mode == 1))
            reportWrite(SaveWeightKind(n, 1, gross, &panel0), DayIniPath(n));
        reportWrite(SaveWeightKind(rs.shown.currentTab, 2, gross, &panel0), OptionsIniPath());
        w_.SetStatusPanel(0, panel0);
        // The recompute covers all days of the save mode when the stored SaveDefault option is not
        // 0 or the running config's save mode is not 0, which can differ from the day set the
        // writes above used.
        const bool allDays =
            ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0) != 0 ||
            rs.config.saveMode != 0;
        if (!RecomputeChangedDays(DaysOfSaveMode(allDays), change, ProgressBar1)) return;
        change.done();
        restoreMeal(w_, meal_);
        MarkDayChanged();
    }
    if (DayHasData(rs.shown.currentTab)) {
        // The whole day is selected and marked changed once more after the controls are back on.
        w_.SelectAllDay(1);
        MarkDayChanged();
    }
}

// --- Save mode ----------------------------------------------------------------------------------------

TForm_Option_SaveMode::TForm_Option_SaveMode(TSotra30& main)
    : SlidingPopup(main, {180, 5, 11, 144, false}, QStringLiteral("Form_Option_SaveMode"),
                   QStringLiteral("文件保存模式")) {
    RadioGroup2 = twoChoices(body_, "RadioGroup2", QStringLiteral("保存模式"), QStringLiteral("保存当日数据"),
                             QStringLiteral("保存一周数据"));
    // A stored SaveDefault of 1 checks the week choice; any other value checks the day choice.
    RadioGroup2
        ->button(ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0) == 1 ? 1 : 0)
        ->setChecked(true);
    connect(RadioGroup2, &QButtonGroup::idClicked, this, [this] { changeTag = 1; });
}

void TForm_Option_SaveMode::ok() {
    changeTag = 1;
    ReopenCurrentDay();
    QString panel2;
    // Only the options file takes the mode, and nothing is recomputed; status panel 2 shows the
    // text the write returns.
    reportWrite(SaveModeSetting(RadioGroup2->checkedId() == 1 ? 1 : 0, &panel2), OptionsIniPath());
    w_.SetStatusPanel(2, panel2);
}

// --- Result area --------------------------------------------------------------------------------------

void SelectResultPage(TSotra30& w, int n) {
    w.Notebook_SHow->setCurrentIndex(n);
    // Showing page 0 also selects tab 0 under the refresh mark, so that tab change adds no refresh
    // of its own.
    if (n == 0) {
        const BusyScope refreshOff(BusyMark::ResultRefresh);
        w.tTabSet_Show->setCurrentIndex(0);
    }
    // Page 2 arranges its meal buttons when shown.
    if (n == 2 && w.hooks.ArrangeMealButtons) w.hooks.ArrangeMealButtons();
    // Any page above 0 brings PageControl1 back to its first tab.
    if (n > 0 && w.PageControl1->currentIndex() != 0) w.PageControl1->setCurrentIndex(0);
    w.CollectFoodCategories();
    // The single refresh of the whole day, made only while the data module exists.
    if (DataModule1()) RefreshAllDay(0);
}

void CenterResultPanels(TSotra30& w) {
    // The pages' layouts keep their cell panels centred; the titles follow the tab.
    w.UpdateResultPageTitles();
}

namespace {

// The reference columns' state per window: the texts of the last inputs and
// page 3's two carbohydrate cells, found once (page 3 is built when first shown).
struct ReferenceColumns {
    // The cache keeps the texts of the last inputs, so an unchanged input is not worked out again.
    IntakeVsReferenceCache cache;
    QPointer<QLabel> sb9, ysb9;
};

QLabel* page3Label(TSotra30& w, QPointer<QLabel>& cell, const char* name) {
    // The QPointer clears itself if the label is deleted, so a rebuilt page 3 is searched again.
    if (!cell) {
        // Page 3 is built into its scroll box when first shown; until then
        // the search there is short.
        QObject* root = w.ScrollBox[7] ? static_cast<QObject*>(w.ScrollBox[7]) : &w;
        cell = root->findChild<QLabel*>(QString::fromLatin1(name));
    }
    return cell;
}

void showIntakeVsReference(TSotra30& w, ReferenceColumns& state) {
    TDataModule1* dm = DataModule1();
    PlanResults* ui = planResults();
    // Without the data module, the result pages or page 0, nothing is shown.
    if (!dm || !ui || !ui->page0()) return;
    const bool personFile = QFileInfo::exists(programConfig().path(QStringLiteral("SdbFile/RyRNI.dat")));
    const IntakeVsReferenceTexts& t =
        state.cache.texts(personFile, dm->DBTable_Ry, programConfig().labelMode(), dm->DBTable_RNI,
                          StoredReferenceEnergyUnit(), ReadEnergyUnitName(CurrentDayIniPath()),
                          CurrentDayIniPath());
    // Applied at every refresh: the refresh before this marked the cells for
    // clearing, and an unchanged text repaints nothing.
    IntakePage0View* page = ui->page0();
    // The caption names the unit of the column beside it, also before the day has foods.
    if (!t.energyCaption.isEmpty()) SetLabelText(page->captionCell(2), t.energyCaption);
    // A full-width minus stands in a cell that has no value.
    const QString dash = QStringLiteral("\uFF0D");
    for (int n = 1; n <= kIntakeNutrients; ++n) {
        if (t.reference[n - 1]) page->setReferenceText(n, *t.reference[n - 1]);
        QLabel* ul = page->upperCell(n);
        if (!ul) continue;
        // From nutrient 2 on, an upper cell shows the dash whenever its reference cell shows it;
        // for example, a reference of "－" for nutrient 3 gives an upper cell of "－". Nutrient 1
        // always shows its own upper text, and a nutrient without an upper text keeps the cell as
        // it is.
        if (t.upper[n - 1]) SetLabelText(ul, n > 1 && page->referenceText(n) == dash ? dash : *t.upper[n - 1]);
    }
    if (QLabel* l = page3Label(w, state.sb9, "FPanel_SB9")) SetLabelText(l, t.sb9);
    if (QLabel* l = page3Label(w, state.ysb9, "FPanel_YSB9")) SetLabelText(l, t.ysb9);
}

}  // namespace

// --- Installing ---------------------------------------------------------------------------------------

namespace {

// A save or a summary goes ahead only once no day holds values of the
// settings before a failed change; without a record (the rule) nothing more
// is done.
bool finishPendingRecompute(TSotra30& w) {
    // No record file means no change was left unfinished.
    if (!QFileInfo::exists(SettingsChange::recordPath())) return true;
    try {
        // Either failure reports a file and returns false, so the save or summary waiting on this
        // does not go ahead.
        FinishInterruptedSettingsRecompute();
    } catch (const SettingsNotCompleted& e) {
        reportWrite(false, e.file);
        return false;
    } catch (const DbError&) {
        reportWrite(false, SettingsChange::recordPath());
        return false;
    }
    const RunState& rs = runState();
    // The shown day is refreshed under the settings it now holds: the stored number of days on the
    // summary, otherwise one.
    if (DayHasData(rs.shown.currentTab)) w.RefreshResultPages(rs.shown.onSummary() ? ReadDayWorks(7) : 1, 0);
    return true;
}

// The settings menu before it drops down.
void PopupMenu_szPopup(TSotra30& w) {
    // A stored value of 1 means dish mode; items the menu does not have are skipped.
    const bool dish = ReadMDbBox() == 1;
    if (QAction* a = w.menuItem(QStringLiteral("N_Mode1"))) a->setChecked(dish);
    if (QAction* a = w.menuItem(QStringLiteral("N_Mode2"))) a->setChecked(!dish);
    if (QAction* a = w.menuItem(QStringLiteral("N_Mov1"))) a->setVisible(dish);
    if (QAction* a = w.menuItem(QStringLiteral("N2_CYAdd"))) a->setVisible(dish);
    const bool label = programConfig().labelMode();
    // In label mode the item is renamed and the item below it is hidden.
    if (QAction* a = w.menuItem(QStringLiteral("N_RYSZ2")))
        a->setText(label ? QStringLiteral("项目设置") : QStringLiteral("人员状况"));
    if (QAction* a = w.menuItem(QStringLiteral("N_RYSZ4"))) a->setVisible(!label);
    if (QAction* a = w.menuItem(QStringLiteral("N_QM"))) a->setEnabled(true);
}

}  // namespace

void InstallSettingsUi(TSotra30& w) {
    w.hooks.OpenOptionsDialog = [&w](int page) { OpenOptionsDialog(w, page); };
    w.hooks.FinishInterruptedSettingsChange = [] { FinishInterruptedSettingsChange(); };
    w.hooks.FinishInterruptedSettingsRecompute = [] { FinishInterruptedSettingsRecompute(); };
    workspaceHooks().FinishPendingRecompute = [&w] { return finishPendingRecompute(w); };
    const auto previous = w.hooks.StatusPanelClick;
    // Panels 0 to 2 open their popups; any other panel goes on to the hook installed before.
    w.hooks.StatusPanelClick = [&w, previous](int panel) {
        switch (panel) {
            case 0:
                TForm_Option_Zlsx(w).run();
                break;
            case 1:
                TForm_Option_JcRs(w).run();
                break;
            case 2:
                TForm_Option_SaveMode(w).run();
                break;
            default:
                if (previous) previous(panel);
                break;
        }
    };
    // The hook is set only when none is installed yet; the shared state lets every copy of the
    // lambda use one cache and one pair of page 3 cells.
    if (!w.hooks.ShowIntakeVsReference)
        w.hooks.ShowIntakeVsReference = [&w, state = std::make_shared<ReferenceColumns>()] {
            showIntakeVsReference(w, *state);
        };
    if (!w.hooks.SelectRniRecord)
        w.hooks.SelectRniRecord = [] {
            // The message appears only when the data module exists and no record could be selected
            // for the person.
            if (TDataModule1* dm = DataModule1();
                dm && !SelectRniRecordOfPerson(dm->DBTable_RNI, dm->DBTable_Ry))
                prompter().message(QStringLiteral("运行提示"), QStringLiteral("文件 002_ 丢失"),
                                   MsgIcon::Information, MbOk, MbOk);
        };
    // The menu items are brought up to date each time before the menu drops down.
    connectCommand(w.PopupMenu_sz, &QMenu::aboutToShow, &w, [&w] { PopupMenu_szPopup(w); });
}
