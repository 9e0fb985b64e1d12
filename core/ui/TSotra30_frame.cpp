// The main window's handlers: start-up, close, entry modes, menus, status.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QToolButton>
#include <QWheelEvent>

#include <exception>
#include <utility>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Sotra30Frame.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "core/ui/TSotra30.h"
#include "platform/CommandGuard.h"
#include "platform/DbFilter.h"
#include "platform/DbTableModel.h"
#include "platform/Prompter.h"
#include "platform/ui/Widgets.h"

namespace {
const QString kAllDayText = QStringLiteral("全日");
// Posted at low priority by the paint after the window is filled.
const QEvent::Type kFinishStartEvent = QEvent::Type(QEvent::User + 1);

void setColumnTitle(QTableView* grid, int column, const QString& title) {
    // The same title again would still repaint the header.
    if (QAbstractItemModel* m = grid->model(); m && m->headerData(column, Qt::Horizontal).toString() != title)
        m->setHeaderData(column, Qt::Horizontal, title);
    grid->setProperty(qPrintable(QStringLiteral("title%1").arg(column)), title);
}

// A new icon lays out and repaints the button and its panel even when it is
// the same picture: set only a glyph the button does not show yet.
void showMoveButton(QToolButton* b, const EntryModeTexts& t) {
    if (!t.moveGlyph.isEmpty() && b->property("glyph").toString() != t.moveGlyph) {
        b->setIcon(QIcon(t.moveGlyph));
        b->setProperty("glyph", t.moveGlyph);
    }
    b->setToolTip(t.moveHint);
}

bool hasRows(DbTable& t) {
    return t.Active() && t.RecordCount() > 0;
}

template <class F, class... A>
void call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}
}  // namespace

// --- Start-up ---------------------------------------------------------------------

void TSotra30::FormCreate() {
    PlaceWindow();
    FillWindow();
}

void TSotra30::PlaceWindow() {
    const QSize screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1280, 1024);
    const ScreenLayout layout = CheckScreenSize(screen);
    ShowScreenSizeWarning(layout);
    resize(layout.width, layout.height);

    if (WindowPositionSaved()) {
        RestoreWindowPosition();
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        // The size the screen gives, centred on the free area (panels and
        // docks left out) and kept inside it with the window's frame, as far
        // as the window system has told it.
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        const WindowPosition p = FirstWindowPosition(size(), s->availableGeometry(), frame, minimumSize());
        setGeometry(p.left, p.top, p.width, p.height);
    }
    // The tool bar as the filled window has it, from the first frame on.
    EnableSaveMenus(false);
}

void TSotra30::FillWindowAfterFirstFrame() {
    if (fill_ == Fill::Done) return;
    fill_ = Fill::AfterFirstFrame;
    centralWidget()->hide();
}

void TSotra30::FillWindow() {
    if (fill_ == Fill::Done) return;
    const bool deferred = std::exchange(fill_, Fill::Done) == Fill::AfterFirstFrame;
    // Shown however the filling ends: a failed step leaves its message over
    // the window, not a blank one.
    const auto reveal = qScopeGuard([this, deferred] {
        if (!deferred) return;
        // The area first, so that showing the pages paints them at once,
        // not on the event loop's next pass; not while a failed step's error
        // is on its way out (a paint that failed too could not be reported).
        centralWidget()->show();
        ShowResultPages(std::uncaught_exceptions() == 0);
    });
    RunState& rs = runState();
    rs.names.FoodNameList.clear();
    rs.names.DishNameList.clear();

    tTabSet_Show->setCurrentIndex(0);
    Notebook_Show2->setCurrentIndex(0);
    Notebook_SCBT->setCurrentIndex(1);
    ScrollBox[2]->verticalScrollBar()->setValue(0);
    for (int i : {0, 1, 3, 4, 5, 6, 7}) ScrollBox[i]->horizontalScrollBar()->setValue(0);

    // Shown right after the first frame (ShowResultPages).
    Notebook_SHow->hide();
    pagesPending_ = true;

    panel9Tag_ = 1;
    panel20Tag = panel22Tag = 0;
    call(hooks.FinishInterruptedSettingsChange);
    ReadStartupOptions();

    if (TDataModule1* dm = DataModule1()) {
        dm->BackupFile1.setRestoreFullPath(false);
        dm->BackupFile1.setRestoreMode(rmAll);
        dm->BackupFile1.setSaveFileID(true);
    }
    RemoveLeftoverFolders();
    OpenPersonTable();

    if (!EnsureSubfolder(QStringLiteral("Temp_"))) {
        QTimer::singleShot(0, this, &QWidget::close);
    } else {
        // Beside the rest of the start, which does not use what it makes.
        if (hooks.PrepareUserFoodFile) startAhead_.start(hooks.PrepareUserFoodFile());
        call(hooks.UnpackBaseData);
        if (QFileInfo::exists(rs.config.path(QStringLiteral("SdbFile/RyRNI.dat"))) &&
            RyTableHasField(QStringLiteral("钼"))) {
            call(hooks.SelectRniRecord);
            // The food table and what follows it: right after the first frame.
            startPending_ = true;
        } else {
            openUserFoodFile();
            prompter().message(QStringLiteral("运行提示"), BaseDataUpgradeMessage(), MsgIcon::Information,
                               MbOk, MbOk);
            call(hooks.ShowUpdateForm);
        }
    }
    if (TDataModule1* dm = DataModule1()) dm->DBTable_TempT.Close();

    if (!rs.config.labelMode()) ShowSummaryLeftInWorking();
    if (OpenDayTables(QStringLiteral("Working/"), rs.config.workspacePrefix() + u'0')) {
        // A day left with rows is summed against the food table on the first frame.
        if (TDataModule1* dm = DataModule1())
            if (hasRows(dm->DBTable_CY0) || hasRows(dm->DBTable_MCY0)) FinishStart();
        for (QString& n : rs.shown.dataFileNames) n.clear();
        rs.shown.currentDataFile = StartupDataFile(arguments);
        ClearResultPanels();
        ShowStartStatusTexts();
        WriteDialogFlag(QStringLiteral("1"), 0);
        BindGrids(false);
        Notebook_SHow->setCurrentIndex(0);
        SelectTab(0);
        if (TDataModule1* dm = DataModule1()) dm->HoldResultRefresh();
        const QString other = OtherSaveCaption(rs.config.saveMode);
        for (const char* n : {"N_LSave1", "N1_LSave1", "N2_LSave1"})
            setItemCaption(QString::fromLatin1(n), other);
    }

    // Quiet when it fails: nothing of the user's is in it, it is made whole or
    // not at all, the next start tries again, and what needs it says it is missing.
    if (!QFileInfo::exists(rs.config.path(QStringLiteral("CYLib/CyButton.lbs"))))
        ResetCategoryCaptions(QStringLiteral("CYLib/"));
    EnableSaveMenus(false);

    setTopPanelHeight(290);
    call(hooks.SetResultAreaSize, QStringLiteral("out"));
    splitterTag = topHeight_;
    ClearStoredResetMarker();

    if (rs.config.labelMode()) {
        SwitchToDishMode();
        TabControl1->blockSignals(true);
        while (TabControl1->count() > 0) TabControl1->removeTab(0);
        TabControl1->addTab(QStringLiteral("产品名称"));
        TabControl1->blockSignals(false);
        PageControl1->hide();
        setColumnTitle(DBGrid_M, 0, QStringLiteral("名称列表"));
        setColumnTitle(DBGrid1, 0, QStringLiteral("辅料名称"));
        tTabSet_Show->blockSignals(true);
        while (tTabSet_Show->count() > 1) tTabSet_Show->removeTab(1);
        tTabSet_Show->blockSignals(false);
        call(hooks.ShowIntakeVsReference);
        PressButton(QStringLiteral("FlatButton_0"));
        SelectMeal(kAllDayText);
    } else {
        Notebook_SHow->setCurrentIndex(0);
        setColumnTitle(DBGrid_M, 0, QStringLiteral("菜肴名称"));
        setColumnTitle(DBGrid1, 0, QStringLiteral("菜肴配料"));
        Panel1Resize();  // LayoutModeButtons
        ApplyStoredEntryMode();
        rs.shown.rememberedEntryMode = rs.shown.entryMode;
        rs.config.dishEntryNormal = ReadButtonMov();
        ShowDishEntryWay(rs.config.dishEntryNormal);
        PressButton(QStringLiteral("FlatButton_BF"));
        SelectMeal(QStringLiteral("早餐"));
        call(hooks.LoadExtraMealButtons);
        call(hooks.ArrangeMealButtons);
    }
    setWindowTitle(rs.config.titleText);

    QString panel3;
    if (ApplyUpdateCheckSetting(panel3))
        Timer_FTP->start();
    else
        Timer_FTP->stop();
    StatusBarPro1->setPanelText(3, panel3);

    if (formShowPending_) {
        formShowPending_ = false;
        QTimer::singleShot(0, this, &TSotra30::FormShow);
    }
    if (activatePending_) {
        activatePending_ = false;
        QTimer::singleShot(0, this, [this] {
            if (isActiveWindow()) FormActivate();
        });
    }
}

void TSotra30::ShowResultPages(bool paintNow) {
    if (!pagesPending_) return;
    pagesPending_ = false;
    Notebook_SHow->show();
    // On screen before the rest of the start takes its turn. Showing queued a
    // later paint of each widget shown: taken into this paint, not done twice.
    if (paintNow && Notebook_SHow->isVisible()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
        Notebook_SHow->repaint();
    }
}

void TSotra30::AfterFirstFrame() {
    runCommand([this] { FillWindow(); });
    ShowResultPages();
    // The rest of the start follows the filled window's paint (paintEvent).
    // Showing the pages painted it already when it queued that step: another
    // paint of the whole window would change no pixel.
    if (!startEnded_ && !finishQueued_) update();
}

void TSotra30::customEvent(QEvent* event) {
    if (event->type() == kFinishStartEvent) {
        finishQueued_ = false;
        runCommand([this] { FinishStart(); });
    }
    QMainWindow::customEvent(event);
}

void TSotra30::FinishStart() {
    runCommand([this] { FillWindow(); });
    ShowResultPages();
    if (startPending_) {
        startPending_ = false;
        openUserFoodFile();
        runCommand([this] {
            RegisterShell();
            call(hooks.LoadFoodNames);
            call(hooks.LoadDishNames);
        });
        runCommand([this] { call(hooks.FinishInterruptedSettingsRecompute); });
        // A window that is never activated (no window manager) still gets the
        // settings its status bar shows; behind the filling that may be running.
        QTimer::singleShot(0, this, [this] {
            if (!closed_) runCommand([this] { ApplySettingsWithoutAsking(); });
        });
    }
    if (!std::exchange(startEnded_, true)) emit startEnded();
}

void TSotra30::openUserFoodFile() {
    startAhead_.wait();
    call(hooks.OpenUserFoodFile);
}

void TSotra30::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (fillPending() || pagesPending_)
        QTimer::singleShot(0, this, &TSotra30::AfterFirstFrame);
    else if (windowFilled() && !startEnded_ && !std::exchange(finishQueued_, true))
        // Behind what this paint queued: the painted window comes first.
        QCoreApplication::postEvent(this, new QEvent(kFinishStartEvent), Qt::LowEventPriority);
}

void TSotra30::FormShow() {
    if (closed_) return;
    const QString file = StartupDataFile(arguments);
    if (!file.isEmpty()) FinishStart();
    const bool opened = file.isEmpty() || !hooks.OpenDataFileAt || hooks.OpenDataFileAt(file);
    if (opened) FocusEntryGrid();

    xssqBaseText = Panel_XSSQ->text();
    const QString signature = ReadSignature();
    if (!signature.isEmpty()) {
        Panel_XSSQ->setText(signature);
        if (!xssqBaseText.isEmpty()) Timer_Logo->start();
    } else if (xssqBaseText.isEmpty()) {
        Panel_XSSQ->hide();
    }
    if (programConfig().resetMarker == QLatin1String("88")) {
        programConfig().resetMarker.clear();
        WriteOptionString(QStringLiteral("Option"), QStringLiteral("Reset"), QString());
    }
}

void TSotra30::FormActivate() {
    if (closed_) return;
    runCommand([this] { CheckWorkspaceSettings(); });
}

void TSotra30::CheckWorkspaceSettings() {
    if (closed_) return;
    FillWindow();
    if (settingsShown_) return;
    FinishStart();
    if (!ApplySettingsWithoutAsking()) call(hooks.OpenOptionsDialog, 0);
}

bool TSotra30::ApplySettingsWithoutAsking() {
    if (settingsShown_) return true;
    // Empty at start although the day left in Working/ has its own settings.
    if (ShowSettingsOfFilledDay()) return true;
    if (ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("WindowsOnOff"), 1) == 1) return false;
    call(hooks.ApplyDefaultSettings);
    return true;
}

void TSotra30::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        // After the window is filled: FillWindow queues it then.
        if (fillPending())
            formShowPending_ = true;
        else
            QTimer::singleShot(0, this, &TSotra30::FormShow);
    }
}

void TSotra30::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The settings check reads the filled day: after FillWindow.
        if (fillPending())
            activatePending_ = true;
        else
            FormActivate();
    }
}

// --- Close ------------------------------------------------------------------------

void TSotra30::closeEvent(QCloseEvent* event) {
    // The close sequence works on the filled window's tables.
    if (fillPending()) runCommand([this] { FillWindow(); });
    // Its clean-up empties Temp_/, where the start may still be unpacking.
    startAhead_.wait();
    if (closingForced_ || FormClose(*this)) {
        // The clean-up removed the folders those steps would fill.
        startPending_ = false;
        closed_ = true;
        call(hooks.AbortUpdateCheck);
        event->accept();
    } else {
        event->ignore();
    }
}

void TSotra30::CloseMainWindow() {
    // The path reset asks for the restart hand-over, which the close sequence does.
    if (programConfig().resetMarker == QLatin1String("88")) {
        close();
        return;
    }
    closingForced_ = true;
    close();
}

void TSotra30::CloseAllAndCleanUp() {
    startAhead_.wait();
    ::CloseAllAndCleanUp(*this);
}

void TSotra30::PostWorkspaceEdits() {
    if (hooks.PostWorkspaceEdits) {
        hooks.PostWorkspaceEdits();
        return;
    }
    // Without the plan grids' routine: at least nothing typed is lost.
    TDataModule1* dm = DataModule1();
    if (!dm) return;
    const bool summary = shownDay().onSummary();
    for (DbTable* t :
         {summary ? &dm->DBTable_MCY7 : &dm->DBTable_MCY0, summary ? &dm->DBTable_CY7 : &dm->DBTable_CY0}) {
        if (!t->Active() || (t->State() != DbState::Edit && t->State() != DbState::Insert)) continue;
        try {
            t->Post();
        } catch (const DbError&) {
            t->Cancel();
        }
    }
}

bool TSotra30::SaveDayByTab(int n) {
    return hooks.SaveDayByTab ? hooks.SaveDayByTab(n) : false;
}

bool TSotra30::SaveWeek() {
    return hooks.SaveWeek ? hooks.SaveWeek() : false;
}

void TSotra30::CloseEntryWindowsForExit() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && (w->objectName() == QLatin1String("Form_YYswIn") ||
                          w->objectName() == QLatin1String("Form_YYQSwlr") ||
                          w->objectName() == QLatin1String("Form_CYNameIn")))
            w->close();
}

void TSotra30::RestartProgram() {
    QProcess::startDetached(programConfig().path(QStringLiteral("Sotra")), {}, programConfig().programFolder);
}

void TSotra30::ToolbarButton_QuitClick() {
    close();
}

// --- Keys, the folded entry panel and the update prompt -----------------------------

void TSotra30::FormKeyDown(int key) {
    if (key == Qt::Key_Escape) CloseEntryWindows();
}

void TSotra30::keyPressEvent(QKeyEvent* event) {
    QMainWindow::keyPressEvent(event);
}

bool TSotra30::eventFilter(QObject* watched, QEvent* event) {
    if (startPending_ || fillPending()) {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::Drop:
                // The user's first command finds the start finished.
                FinishStart();
                break;
            default:
                break;
        }
    }
    switch (event->type()) {
        case QEvent::KeyPress: {
            // The form sees keys before its controls.
            auto* w = qobject_cast<QWidget*>(watched);
            // Once per key: at the widget that receives it first.
            const QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
            if (w && w == first && w->window() == this &&
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                runCommand([this] { FormKeyDown(Qt::Key_Escape); });
            break;
        }
        case QEvent::Wheel:
            if (DBGrid1 && watched == DBGrid1->viewport() && DBGrid1->hasFocus()) {
                const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
                QKeyEvent key(QEvent::KeyPress, dy < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
                QApplication::sendEvent(DBGrid1, &key);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == Panel_XSSQ) runCommand([this] { Panel_XSSQClick(); });
            break;
        case QEvent::Resize:
            if (watched == Panel1) Panel1Resize();
            if (watched == Panel_Work) fitEntryPanel();
            break;
        case QEvent::LayoutRequest:
            // The meal box grows and shrinks with the extra meals.
            if (watched == CirclePanel1) Panel1Resize();
            break;
        case QEvent::Enter:
            if (watched == ToolbarButton_Mode) {
                SetTextColor(ToolbarButton_Mode, Qt::yellow);
                ToolbarButton_Mode->setToolTip(ModeButtonHint(shownDay().entryMode));
            }
            break;
        case QEvent::Leave:
            if (watched == ToolbarButton_Mode)
                SetTextColor(ToolbarButton_Mode, QColor(209, 250, 116));
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TSotra30::requestUpdatePrompt() {
    panel9Tag_ = 0;
    QTimer::singleShot(0, this, [this] { runCommand([this] { showUpdatePrompt(); }); });
}

void TSotra30::FoldEntryPanel() {
    for (QPushButton* b : {Btn_LRsw, Btn_SLsw, Btn_LRcy}) b->setProperty("Tag", 0);
    Panel15->show();
    tTabSet_Show->show();
    ToolbarButton->show();
    StatusBarPro1->show();
    Panel_SWLR->setFixedHeight(10);
    Panel_SWLR->hide();
    Notebook_SHow->setMinimumHeight(0);
    Notebook_SHow->setMaximumHeight(QWIDGETSIZE_MAX);
    SetFoodGridButton(true);
    DBGrid_M->setProperty("ellipsisColumn0", true);
    EnableMenuItem(QStringLiteral("N2_AddSW"), true);
    EnableMenuItem(QStringLiteral("N2_AddQSW"), true);
    if (ToolbarButton->property("imageIndex").toInt() != 0) {
        setTopPanelHeight(290);
        call(hooks.SetResultAreaSize, QStringLiteral("out"));
    } else {
        setTopPanelHeight(350);
        call(hooks.SetResultAreaSize, QStringLiteral("in"));
    }
}

void TSotra30::showUpdatePrompt() {
    if (panel9Tag_ == 0) {
        panel9Tag_ = 1;
        if (updateButtonImage_ == 14) {
            const int answer = prompter().choose(QStringLiteral("升级提示"),
                                                 QStringLiteral(" 发现新版本，要升级吗？"), MsgIcon::Question,
                                                 {QStringLiteral("立即升级"), QStringLiteral("下次再说")}, 0);
            if (answer == 0)
                call(hooks.ShowUpdateForm);
            else if (answer == 1)
                ShowUpdateButtonImage(13);
        }
    }
}

void TSotra30::ShowUpdateButtonImage(int image) {
    updateButtonImage_ = image;
    ToolButton_UpData->setProperty("imageIndex", image);
    ToolButton_UpData->setStyleSheet(image == 14 ? QStringLiteral("color: red; font-weight: bold;") : QString());
}

// --- Entry mode ----------------------------------------------------------------------

void TSotra30::EntryModeChanged(int mode) {
    ToolbarButton977->setProperty("imageIndex", mode);
    ToolbarButton977->setText(mode == ListMode ? QStringLiteral("食材列表") : QStringLiteral("带量食谱"));
}

void TSotra30::SwitchToDishMode() {
    RunState& rs = runState();
    rs.shown.entryMode = DishMode;
    EntryModeChanged(DishMode);
    if (DBGrid_M->model())
        DBGrid_M->setCurrentIndex(DBGrid_M->model()->index(DBGrid_M->currentIndex().row(), 0));
    EnableMenuItem(QStringLiteral("Excel2"), false);
    ShowDishPanel(false);
    setColumnTitle(DBGrid1, 0, QStringLiteral("菜肴配料"));
    if (TDataModule1* dm = DataModule1()) dm->HoldResultRefresh();

    if (rs.shown.onSummary()) {
        PressButton(QStringLiteral("FlatButton_0"));
        ClearDayFilters();
        return;
    }
    const QString meal = rs.shown.currentMeal;
    TDataModule1* dm = DataModule1();
    if (meal != kAllDayText) {
        if (dm && dm->DBTable_MCY0.Active())
            dm->DBTable_MCY0.setFilter(DbFilter::Equal(Field::Meal, meal));
        if (dm && dm->DBTable_CY0.Active()) FilterFoodsByDish();
        const QString button = MealButtonName(meal);
        if (!button.isEmpty()) PressButton(button);
    } else {
        PressButton(QStringLiteral("FlatButton_0"));
        ClearDayFilters();
    }
    showMoveButton(SpeedButton_Move, EntryModeTextsFor(DishMode));
}

void TSotra30::SwitchToListMode() {
    RunState& rs = runState();
    rs.shown.entryMode = ListMode;
    EntryModeChanged(ListMode);
    ShowDishPanel(true);
    EnableMenuItem(QStringLiteral("Excel2"), true);
    const EntryModeTexts t = EntryModeTextsFor(ListMode);
    setColumnTitle(DBGrid1, 0, t.grid1Col0Title);
    ToolbarButton_Mode->setText(t.modeButtonCaption);
    if (rs.shown.currentMeal == kAllDayText) {
        PressButton(QStringLiteral("FlatButton_0"));
        ClearDayFilters();
    } else {
        FilterFoodsByMeal(rs.shown.currentMeal);
    }
    showMoveButton(SpeedButton_Move, t);
}

void TSotra30::ShowDishPanel(bool hide) {
    Panel_GL->setVisible(!hide);
    const EntryModeTexts t = EntryModeTextsFor(hide ? ListMode : DishMode);
    Btn_LRsw->setText(t.lrswCaption);
    Btn_SLsw->setText(t.slswCaption);
    ShowModeButtons(true);
    ToolbarButton_Mode->setText(QStringLiteral("<\n<\n<"));
}

void TSotra30::ShowModeButtons(bool show) {
    for (QWidget* w : {CirclePanel1, Panel_Box, static_cast<QWidget*>(SpeedButton_HZ),
                       static_cast<QWidget*>(SpeedButton_Move)})
        w->setVisible(show);
    Panel1Resize();
    if (!show) {
        fcImageBtn1->move(fcImageBtn1->x(), qRound(xpTabSheet1->height() / 2.0) - fcImageBtn1->height());
        fcImageBtn1->show();
        fcImageBtn1->raise();
    } else {
        fcImageBtn1->hide();
    }
    ToolbarButton_Mode->setEnabled(show);
}

void TSotra30::ToggleEntryMode() {
    RunState& rs = runState();
    // The docked window too, not only free-standing ones: the panel folds with it.
    CloseEntryWindows();
    CloseEntryWindowsForExit();
    const bool fromDish = rs.shown.entryMode == DishMode;
    if (fromDish) {
        call(hooks.FlatSpeedButton_Mov1Click);
        ShowDishEntryWay(ReadButtonMov());
    }
    const int next = ToggleEntryModeState();  // writes [MDbBox] MDBase at once
    if (next == ListMode)
        SwitchToListMode();
    else
        SwitchToDishMode();
    Btn_LRsw->setToolTip(EntryButtonHint(next));
    rs.shown.rememberedEntryMode = next;
    SpeedButton_Move->update();
    FocusEntryGrid();
}

void TSotra30::ShowDishEntryWay(bool plain) {
    for (const char* n : {"N_Mov1_1", "N_Mov2_1"})
        if (QAction* a = menuItem(QString::fromLatin1(n))) a->setChecked(plain);
    for (const char* n : {"N_Mov1_2", "N_Mov2_2"})
        if (QAction* a = menuItem(QString::fromLatin1(n))) a->setChecked(!plain);
}

void TSotra30::SetEntryModeLayout(int value) {
    if (value == 9)
        SwitchToDishMode();
    else
        SwitchToListMode();
}

void TSotra30::ApplyStoredEntryMode() {
    if (ReadMDbBox() == 1) {
        SwitchToDishMode();
    } else {
        Panel_CB->setText(QStringLiteral("早餐"));
        shownDay().currentMeal = QStringLiteral("早餐");
        SwitchToListMode();
    }
}

void TSotra30::SpeedButton_MoveClick() {
    ToggleEntryMode();
}

void TSotra30::N_Mode1Click() {
    menuItem(QStringLiteral("N_Mode1"))->setChecked(true);
    menuItem(QStringLiteral("N_Mode2"))->setChecked(false);
    if (shownDay().entryMode == ListMode) ToggleEntryMode();
}

void TSotra30::N_Mode2Click() {
    menuItem(QStringLiteral("N_Mode1"))->setChecked(false);
    menuItem(QStringLiteral("N_Mode2"))->setChecked(true);
    if (shownDay().entryMode == DishMode) ToggleEntryMode();
}

// The grid gets the focus on its name cell, not an open editor: the next key
// would replace a name the user did not mean to touch.
void TSotra30::FocusEntryGrid() {
    QTableView* g = shownDay().entryMode == ListMode ? DBGrid1 : DBGrid_M;
    g->setFocus();
    if (QAbstractItemModel* m = g->model(); m && m->rowCount() > 0) {
        const int row = qMax(0, g->currentIndex().row());
        g->setCurrentIndex(m->index(row, 0));
    }
}

// --- Status bar, captions, menus -------------------------------------------------------

void TSotra30::ResetStatusTexts() {
    showStatusTexts(EmptyStatusText(0), EmptyStatusText(1));
}

void TSotra30::ShowStartStatusTexts() {
    // Each panel goes straight to its text: one emptied first is measured and
    // laid out again for nothing.
    const std::optional<DayStatusTexts> t = StartStatusTexts();
    showStatusTexts(t ? t->statusPanel0 : EmptyStatusText(0), t ? t->statusPanel1 : EmptyStatusText(1));
}

void TSotra30::showStatusTexts(const QString& panel0, const QString& panel1) {
    settingsShown_ = false;
    StatusBarPro1->setPanelText(0, panel0);
    StatusBarPro1->setPanelText(1, panel1);
    StatusBarPro1->setPanelText(4, EmptyStatusText(4));
    // The save mode is the program's, known before any day is: shown from the first frame.
    const SaveModeStatus mode = ReadSaveMode();
    StatusBarPro1->setPanelText(2, mode.statusPanel2.value_or(EmptyStatusText(2)));
}

void TSotra30::SetStatusPanel(int panel, const QString& text) {
    // The value behind " 重量属性:": empty when the workspace shows no settings.
    if (panel == 0) settingsShown_ = !text.mid(6, 10).isEmpty();
    StatusBarPro1->setPanelText(panel, text);
}

QString TSotra30::statusPanelText(int panel) const {
    return StatusBarPro1->panelText(panel);
}

void TSotra30::ApplyDayStatus(const DayStatusTexts& texts) {
    settingsShown_ = !texts.statusPanel0.mid(6, 10).isEmpty();
    StatusBarPro1->setPanelText(0, texts.statusPanel0);
    StatusBarPro1->setPanelText(1, texts.statusPanel1);
    if (!texts.grid1Col1Title.isEmpty()) setColumnTitle(DBGrid1, 1, texts.grid1Col1Title);
    if (!texts.grid1Col2Title.isEmpty()) setColumnTitle(DBGrid1, 2, texts.grid1Col2Title);
    // FPanel_YNB* (page 2), Label_Y1 (page 0) and Panel_2YB1 (page 1) are
    // looked for on their own result page: a page not built yet made each
    // open search the whole window.
    struct Caption {
        int page;
        const char* name;
        const QString& text;
    };
    for (const Caption& c : {Caption{2, "FPanel_YNB3", texts.ynb3}, Caption{2, "FPanel_YNB9", texts.ynb9},
                             Caption{2, "FPanel_YNB15", texts.ynb15}, Caption{0, "Label_Y1", texts.labelY1},
                             Caption{1, "Panel_2YB1", texts.panel2YB1}})
        if (auto* l = Notebook_SHow->widget(c.page)->findChild<QLabel*>(QString::fromLatin1(c.name)))
            l->setText(c.text);
}

void TSotra30::SetCaption(const QString& text) {
    setWindowTitle(text);
}

void TSotra30::setItemCaption(const QString& name, const QString& caption) {
    if (QAction* a = menuItem(name)) a->setText(caption);
}

QString TSotra30::pressedMeal() const {
    for (const char* n : {"FlatButton_0", "FlatButton_BF", "FlatButton_LC", "FlatButton_SP", "FlatButton_JC1",
                          "FlatButton_JC2", "FlatButton_JC3"})
        if (auto* b = buttonNamed(QString::fromLatin1(n)); b && b->isChecked())
            return b->text();
    return kAllDayText;
}

void TSotra30::Checked_SaveMunu() {
    const RunState& rs = runState();
    SaveMenuInput in;
    in.saveDefault = ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0);
    in.currentSaveMode = rs.config.saveMode;
    in.onSummary = rs.shown.onSummary();
    in.labelMode = rs.config.labelMode();
    if (TDataModule1* dm = DataModule1()) {
        in.shownTableEmpty = !hasRows(rs.shown.entryMode == ListMode ? dm->DBTable_CY0 : dm->DBTable_MCY0);
        in.summaryHasFoods = hasRows(dm->DBTable_CY7);
    } else {
        in.shownTableEmpty = true;
    }
    const SaveMenuState s = ComputeSaveMenuState(in);
    EnableSaveMenus(s.enable);
    if (s.setMealCaptions) SetMealSaveCaptions();
    const std::pair<const char*, QString> captions[] = {{"N_Save1", s.nSave1},
                                                        {"N1_Save", s.n1Save},
                                                        {"N2_Save", s.n2Save},
                                                        {"N0_LSave", s.n0LSave},
                                                        {"N_LSave1", s.nLSave1}};
    for (const auto& [name, caption] : captions)
        if (!caption.isEmpty()) setItemCaption(QString::fromLatin1(name), caption);
    const QString lsave1 =
        s.gridLSave1.isEmpty() ? menuItem(QStringLiteral("N_LSave1"))->text() : s.gridLSave1;
    setItemCaption(QStringLiteral("N1_LSave1"), lsave1);
    setItemCaption(QStringLiteral("N2_LSave1"), lsave1);
    for (const char* n : {"N_LSave2", "N_LSave", "Excel1", "Excel2"})
        if (QAction* a = menuItem(QString::fromLatin1(n))) a->setVisible(s.otherItemsVisible);
}

void TSotra30::SetMealSaveCaptions() {
    const MealSaveCaptions c = ComputeMealSaveCaptions(programConfig().labelMode(), pressedMeal());
    for (const char* n : {"N_LSave2", "N1_LSave2", "N2_LSave2"}) {
        QAction* a = menuItem(QString::fromLatin1(n));
        if (!a) continue;
        if (!c.visible) a->setVisible(false);
        a->setEnabled(c.enabled);
        a->setText(c.caption);
    }
}

void TSotra30::EnableSaveMenus(bool on) {
    for (const char* n :
         {"N_Save1", "N0_LSave", "N1_Save", "N2_Save", "N_LSave", "N1_LSave", "N2_LSave", "N_LSave1",
          "N_LSave2", "N1_LSave1", "N1_LSave2", "N2_LSave1", "N2_LSave2", "N2_AllDelete", "N1_DelAll"})
        EnableMenuItem(QString::fromLatin1(n), on);
    if (programConfig().labelMode())
        for (const char* n : {"N_LSave2", "N1_LSave2", "N2_LSave2"})
            if (QAction* a = menuItem(QString::fromLatin1(n))) a->setVisible(false);
}

void TSotra30::EnableMenuItem(const QString& objectName, bool on) {
    if (QAction* a = menuItem(objectName)) a->setEnabled(on);
}

void TSotra30::StatusBarPro1Click(int panel) {
    call(hooks.StatusPanelClick, panel);
}

// --- Window position -------------------------------------------------------------------

void TSotra30::setTopPanelHeight(int h) {
    topHeight_ = h;
    const int total = qMax(FlatSplitter1->height(), h + 200);
    FlatSplitter1->setSizes({h, total - h});
    Panel_Top->setMinimumHeight(0);
}

void TSotra30::ApplyResultAreaSize(const QString& inOut) {
    const bool in = inOut == QLatin1String("in");
    if (!in && inOut != QLatin1String("out")) return;
    ToolbarButton->setProperty("Tag", in ? 1 : 0);
    ToolbarButton->setProperty("imageIndex", in ? 0 : 1);
    ToolbarButton->setText(in ? QStringLiteral("▣") : QStringLiteral("□"));
    ToolbarButton->setToolTip(in ? QStringLiteral("窗口还原") : QStringLiteral("窗口扩大"));
    setTopPanelHeight(in ? 350 : 290);
}

void TSotra30::ToolbarButtonClick() {
    call(hooks.SetResultAreaSize,
         ToolbarButton->property("Tag").toInt() != 0 ? QStringLiteral("out") : QStringLiteral("in"));
    splitterTag = topHeight_;
}

void TSotra30::FlatSplitter1Moved() {
    const int h = FlatSplitter1->sizes().value(0, topHeight_);
    topHeight_ = h;
    // A drag snaps the area to one of its two sizes.
    if (h > splitterTag)
        call(hooks.SetResultAreaSize, QStringLiteral("in"));
    else if (h < splitterTag)
        call(hooks.SetResultAreaSize, QStringLiteral("out"));
    splitterTag = topHeight_;
}

int TSotra30::gridHeightFor(int rows) const {
    QHeaderView* top = DBGrid1->horizontalHeader();
    const int header = top->isVisible() && top->height() > 0 ? top->height() : top->sizeHint().height();
    // The food grid is wider than most windows: count its scroll bar.
    return header + rows * DBGrid1->verticalHeader()->defaultSectionSize() +
           DBGrid1->horizontalScrollBar()->sizeHint().height() + 2 * DBGrid1->frameWidth();
}

void TSotra30::ShowEntryPanel() {
    setTopPanelHeight(210);
    Notebook_SHow->setFixedHeight(171);
    Panel_SWLR->setFixedHeight(256);
    Panel_SWLR->show();
    fitEntryPanel();
    // Once the docked window has its size.
    QTimer::singleShot(0, this, &TSotra30::fitEntryPanel);
}

void TSotra30::fitEntryPanel() {
    if (Panel_SWLR->isHidden()) return;
    const QLayout* work = Panel_Work->layout();
    const int spacing = work ? qMax(0, work->spacing()) : 0;
    const int room = Panel_Work->height() - Splitter_Grids->y() - gridHeightFor(kDockedGridRows) - spacing;
    int least = 120;
    if (const QLayout* l = Panel_SWLR->layout()) least = qMax(least, l->minimumSize().height());
    Panel_SWLR->setFixedHeight(qBound(least, room, 256));
    if (room >= least || !Panel_Work->isVisible()) return;
    // Too low for the panel and the rows: the result area gives up the rest.
    const int top = qMax(int(kMinTopHeight), topHeight_ - (least - room));
    if (top == topHeight_) return;
    Notebook_SHow->setFixedHeight(qMin(171, top - 39));
    setTopPanelHeight(top);
}

void TSotra30::Panel1Resize() {
    const int circleHeight = qMax(CirclePanel1->sizeHint().height(), CirclePanel1->minimumHeight());
    const int hzHeight = SpeedButton_HZ->sizeHint().height();
    const int moveHeight = SpeedButton_Move->sizeHint().height();
    const ModeButtonLayout l =
        LayoutModeButtons(xpTabSheet1->height(), Panel1->height(), circleHeight, hzHeight);
    const int w = Panel1->width();
    const int rowHeight = qMax(hzHeight, moveHeight);
    // The column and one row of 汇总 and ⇄ always fit: the splitter gives the
    // result area only what the panel leaves (a low window, three snacks, the
    // area expanded for printing).
    const int least = CirclePanel1->isHidden() ? 0 : circleHeight + rowHeight;
    if (Panel1->minimumHeight() != least) Panel1->setMinimumHeight(least);
    // Kept inside the panel on a low window, so each stays reachable.
    auto inside = [this](int top, int height) { return qMax(0, qMin(top, Panel1->height() - height)); };
    const int circleTop = qMin(l.circleTop, qMax(0, Panel1->height() - rowHeight - circleHeight));
    CirclePanel1->setGeometry(0, circleTop, w, circleHeight);
    Panel_Box->setGeometry(0, circleTop + circleHeight, w, 0);
    const int moveTop = inside(l.moveTop, moveHeight);
    const int summaryTop = qMin(inside(l.summaryTop, hzHeight), moveTop - hzHeight);
    if (summaryTop >= circleTop + circleHeight) {
        SpeedButton_HZ->setGeometry(0, summaryTop, w, hzHeight);
        SpeedButton_Move->setGeometry(0, moveTop, w, moveHeight);
    } else {
        // Too low to stack them below the meal column: side by side at the bottom.
        const int top = qMax(0, Panel1->height() - rowHeight);
        SpeedButton_HZ->setGeometry(0, top, w / 2, rowHeight);
        SpeedButton_Move->setGeometry(w / 2, top, w - w / 2, rowHeight);
    }
    ToolbarButton_Mode->setMaximumHeight(qMax(40, l.modeButtonHeight));
}

void TSotra30::SaveWindowPosition() {
    const QRect g = geometry();
    WriteWindowPosition({g.top(), g.left(), g.width(), g.height(), topHeight_}, shownDay().entryMode);
}

void TSotra30::RestoreWindowPosition() {
    WindowPosition p = ReadWindowPosition();
    if (const QScreen* s = QGuiApplication::primaryScreen())
        p = FitWindowPosition(p, s->availableGeometry(), minimumSize());
    setGeometry(p.left, p.top, p.width, p.height);
    setTopPanelHeight(p.splitter);
}

// --- Signature ----------------------------------------------------------------------------

void TSotra30::Timer_LogoTimer() {
    Panel_XSSQ->setText(NextLogoText(Panel_XSSQ->text(), xssqBaseText));
}

void TSotra30::Panel_XSSQClick() {
    call(hooks.ShowReadme);
}

// --- Category view helpers ------------------------------------------------------------------

void TSotra30::HideCategoryButtons() {
    // The buttons are the category page's own children: a search of the
    // whole window for each of them walked thousands of objects.
    for (int i = 1; i <= 16; ++i)
        if (auto* b = xpTabSheet2->findChild<QAbstractButton*>(QStringLiteral("FlatButton%1").arg(i),
                                                               Qt::FindDirectChildrenOnly))
            b->hide();
}

void TSotra30::ClearCategoryNames() {
    shownDay().categoryNames.clear();
    PressButton(QStringLiteral("FlatButton0"));
}

// --- WorkspaceView ------------------------------------------------------------------------------

// Nothing to hold: the grids paint only when control is back in the event
// loop, and their models follow each row change. Turning their updates off
// and on again repainted both grids whole after every typed amount.
void TSotra30::DisableWorkspaceControls() {}

void TSotra30::EnableWorkspaceControls() {}

void TSotra30::ShowMealPressed(const QString& meal) {
    PressButton(MealButtonName(meal));
}

void TSotra30::ShowAllCategoriesPressed() {
    PressButton(QStringLiteral("FlatButton0"));
}

QAbstractButton* TSotra30::buttonNamed(const QString& objectName) const {
    // The meal buttons, which most callers name, among the meal panel's own
    // children first: a search of the whole window walks thousands of objects.
    if (CirclePanel1)
        if (auto* b = CirclePanel1->findChild<QAbstractButton*>(objectName, Qt::FindDirectChildrenOnly)) return b;
    return findChild<QAbstractButton*>(objectName);
}

void TSotra30::PressButton(const QString& objectName) {
    auto* b = buttonNamed(objectName);
    if (!b) return;
    b->setChecked(true);
    // A pressed meal button is the shown meal: the meal box and the run state follow it.
    if (b->parent() == CirclePanel1 && objectName.startsWith(QLatin1String("FlatButton_"))) {
        Panel_CB->setText(b->text());
        shownDay().currentMeal = b->text();
    }
}

QString TSotra30::FoodGridColumnTitle(int column) {
    if (QAbstractItemModel* m = DBGrid1->model()) return m->headerData(column, Qt::Horizontal).toString();
    return DBGrid1->property(qPrintable(QStringLiteral("title%1").arg(column))).toString();
}

void TSotra30::SelectFoodGridColumn(int column) {
    QAbstractItemModel* m = DBGrid1->model();
    if (!m || m->rowCount() == 0) return;
    // The row is the table's current row (the grid's may still be an older one).
    int row = DBGrid1->currentIndex().row();
    if (auto* source = qobject_cast<DbTableModel*>(m); source && source->table() && source->table()->Active())
        row = source->table()->currentRow();
    DBGrid1->setCurrentIndex(m->index(qBound(0, row, m->rowCount() - 1), column));
}

void TSotra30::StartNewFoodRowEntry() {
    DBGrid1->setFocus();
    SelectFoodGridColumn(0);
    DBGrid1->edit(DBGrid1->currentIndex());
}

void TSotra30::SetDishGridEditOptions() {
    DBGrid_M->horizontalHeader()->show();
    DBGrid_M->horizontalHeader()->setSectionsMovable(false);
    DBGrid_M->setShowGrid(true);
    DBGrid_M->setTabKeyNavigation(true);
    DBGrid_M->verticalHeader()->hide();
}

void TSotra30::BindGrids(bool summary) {
    TDataModule1* dm = DataModule1();
    if (!dm) return;
    // Titles set on the grid survive a change of the source.
    const QString m0 = DBGrid_M->property("title0").toString();
    const QString f0 = DBGrid1->property("title0").toString();
    DBGrid_M->setModel(summary ? &dm->DataSource_MCY7 : &dm->DataSource_MCY0);
    DBGrid1->setModel(summary ? &dm->DataSource_CY7 : &dm->DataSource_CY0);
    if (!m0.isEmpty()) setColumnTitle(DBGrid_M, 0, m0);
    if (!f0.isEmpty()) setColumnTitle(DBGrid1, 0, f0);
}

void TSotra30::SetFoodGridReadOnly(bool readOnly) {
    if (auto* m = qobject_cast<DbTableModel*>(DBGrid1->model())) {
        m->setColumnReadOnly(0, readOnly);
        m->setColumnReadOnly(1, readOnly);
    }
    // The summary's rows cannot be deleted: its delete buttons would only
    // flash a meal's filter over the grid.
    for (const char* name : {"fcImageBtn7", "fcImageBtn_Del"})
        if (auto* b = findChild<QWidget*>(QString::fromLatin1(name))) b->setEnabled(!readOnly);
}

void TSotra30::SetFoodGridButton(bool on) {
    DBGrid1->setProperty("ellipsisColumn0", on);
}

void TSotra30::SelectMeal(const QString& meal) {
    call(hooks.SelectMeal, meal);
}

void TSotra30::ClearResultPanels() {
    call(hooks.ClearResultPanels);
}
void TSotra30::ClearResultCharts() {
    call(hooks.ClearResultCharts);
}
void TSotra30::RefreshResultPages(int divisor, int a) {
    call(hooks.RefreshResultPages, divisor, a);
}
void TSotra30::UpdateResultPageTitles() {
    call(hooks.UpdateResultPageTitles);
}
void TSotra30::CollectFoodCategories() {
    call(hooks.CollectFoodCategories);
}
void TSotra30::ShowCategoryButtons() {
    call(hooks.ShowCategoryButtons);
}
void TSotra30::ApplyWorkspaceExtraMeals() {
    call(hooks.ApplyWorkspaceExtraMeals);
}

void TSotra30::ResetAllDayButtonFont() {
    if (auto* b = findChild<QAbstractButton*>(QStringLiteral("FlatButton_0")))
        SetTextColor(b, Qt::black);
}

void TSotra30::ShowLeftPage(int page) {
    PageControl1->blockSignals(true);
    PageControl1->setCurrentIndex(page);
    PageControl1->blockSignals(false);
    shownDay().leftPage = page;
}

void TSotra30::ClearCategoryLabels() {
    for (const char* n : {"Label_SWZL", "Label_FLZL"})
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(n))) l->clear();
}

bool TSotra30::EntryWindowOpen() {
    return hooks.EntryWindowOpen ? hooks.EntryWindowOpen() : Panel_SWLR->isVisible();
}

void TSotra30::CloseEntryWindows() {
    call(hooks.CloseEntryWindows);
}

int TSotra30::TabCount() {
    return TabControl1->count();
}

void TSotra30::AddSummaryTab() {
    const int i = TabControl1->addTab(QStringLiteral("汇总"));
    TabControl1->setTabToolTip(i, QStringLiteral("汇总工作区"));
}

void TSotra30::RemoveSummaryTab() {
    if (TabControl1->count() <= 7) return;
    TabControl1->blockSignals(true);
    TabControl1->removeTab(7);
    TabControl1->blockSignals(false);
}

void TSotra30::SelectTab(int tab) {
    TabControl1->blockSignals(true);
    TabControl1->setCurrentIndex(tab);
    TabControl1->blockSignals(false);
    shownDay().currentTab = tab;
}

void TSotra30::TabControl1Change(int index) {
    if (index < 0) return;
    const int before = shownDay().currentTab;
    shownDay().currentTab = index;
    auto opened = [] {
        TDataModule1* dm = DataModule1();
        if (!dm) return true;
        const bool summary = shownDay().onSummary();
        return (summary ? dm->DBTable_MCY7 : dm->DBTable_MCY0).Active() &&
               (summary ? dm->DBTable_CY7 : dm->DBTable_CY0).Active();
    };
    // Its own boundary: a day that failed to open steers back to the one shown before.
    if ((runCommand([] { ::TabControl1Change(); }) && opened()) || before == index || before < 0 ||
        before >= TabCount())
        return;
    // The new workspace could not be opened: back to the one shown before,
    // whose tables open without writing.
    SelectTab(before);
    runCommand([] { ShowCurrentWorkspace(0); });
}

void TSotra30::PageControl1Change(int index) {
    if (index < 0) return;
    shownDay().leftPage = index;
    ::PageControl1Change(index);
}

void TSotra30::N47Click() {
    if (!DataModule1()) return;
    WorkspaceSortResult r;
    // Its own boundary: a sort that failed leaves nothing to report or show again.
    if (!runCommand([&r] { r = SortCurrentWorkspace(); })) return;
    if (!r.error.isEmpty()) showTableError(qPrintable(r.error));
    if (r.outcome == WorkspaceSortResult::RolledBack) runCommand([] { ShowCurrentWorkspace(0); });
}
