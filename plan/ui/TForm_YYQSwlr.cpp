/*
 * Shows the quick-entry lists side by side and enters, deletes or adds names in them.
 * QuickListGrid owns the table, one column per list, fills it from LoadQuickGrid and sends each
 * action through the FoodEntry functions to its host. TForm_YYQSwlr is the docked window: it
 * places that table, routes its buttons, popup menu, double click and Enter key to the grid, fills
 * the grid on its first show, and reports its closing once through formClose.
 * InstallQuickEntryWindows registers the docked window, the modal quick-entry dialog and the data
 * module's add-to-quick-list hook on PlanUi.
 */
#include "plan/ui/TForm_YYQSwlr.h"

#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "core/ui/TSotra30.h"
#include "core/RunState.h"
#include "library/ui/TForm_SWIn.h"
#include "plan/FoodEntry.h"
#include "plan/ui/PlanUi.h"
#include "plan/ui/TForm_QSwlr.h"
#include "platform/ui/Command.h"
#include "platform/Prompter.h"
#include "platform/ui/Widgets.h"

// --- The grid of the eight lists ------------------------------------------------------

QuickListGrid::QuickListGrid(QWidget* owner, FoodEntryHost& host, int columnWidth) : owner_(owner), host_(host) {
    // The table starts with one row; FillQuickGrid resizes it to the longest list.
    grid = new QTableWidget(1, kQuickListCount, owner);
    grid->setObjectName(QStringLiteral("StringGrid1"));
    QStringList titles;
    for (int k = 1; k <= kQuickListCount; ++k) titles << QuickListTitle(k);
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setDefaultSectionSize(columnWidth);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
}

QString QuickListGrid::pickedName() const {
    const QTableWidgetItem* item = grid->currentItem();
    return item ? item->text() : QString();
}

// Every row gets an item, blank past the list's end, so a shorter list clears what the column held
// before; lines beyond the row count are not shown.
void QuickListGrid::fillColumn(int column, const QStringList& lines) {
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setItem(r, column, new QTableWidgetItem(r < lines.size() ? lines[r] : QString()));
}

void QuickListGrid::FillQuickGrid() {
    const QuickGrid lists = LoadQuickGrid();
    // The current cell is restored after the reload, with the row clamped to the new last row: row
    // 9 with 5 rows becomes row 4.
    const int row = grid->currentRow(), column = grid->currentColumn();
    grid->clearContents();
    grid->setRowCount(lists.rows);
    for (int c = 0; c < kQuickListCount; ++c) {
        // A column whose list could not be read stays empty and gets one message: a warning when
        // the list was refused, a plain notice when it is missing.
        if (const auto& lines = lists.columns[size_t(c)])
            fillColumn(c, *lines);
        else if (lists.states[size_t(c)] == QuickListState::Refused)
            prompter().message(QString(), QuickListRefusedText(c + 1), MsgIcon::Warning, MbOk, MbOk);
        else
            prompter().message(QString(), QuickListMissingText(c + 1), MsgIcon::None, MbOk, MbOk);
    }
    if (row >= 0 && column >= 0) grid->setCurrentCell(std::min(row, lists.rows - 1), column);
}

// An empty pick returns false without asking the host.
bool QuickListGrid::Add_Sw1(QuickEntryPlace place) {
    const QString name = pickedName();
    if (name.isEmpty()) return false;
    return EnterQuickName(name, place, host_);
}

// ask is true for N6 and false for N2; the confirmation defaults to No, and anything but Yes
// deletes nothing.
void QuickListGrid::SwDel(bool ask) {
    const QString name = pickedName();
    if (name.isEmpty()) {
        prompter().message(QStringLiteral("警告"), QStringLiteral("没有选定所要删除的食物名称！"), MsgIcon::Warning,
                           MbOk, MbOk);
        return;
    }
    if (ask && prompter().message(QStringLiteral("确认"), QStringLiteral("要删除“") + name + QStringLiteral("”吗？"),
                                  MsgIcon::Question, MbYes | MbNo, MbNo) != MbYes)
        return;
    SWList_Del(grid->currentRow(), grid->currentColumn());
}

void QuickListGrid::SWList_Del(int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    const QString name = item ? item->text() : QString();
    // The list number is the column plus one: column 0 is QLr1.txt.
    const int k = column + 1;
    switch (DeleteQuickListName(k, row, name)) {
        case QuickDeleteResult::Deleted:
            break;
        case QuickDeleteResult::NotFound:
            prompter().message(QStringLiteral("警告"),
                               QStringLiteral("文件QLr%1.txt中已没有“").arg(k) + name + QStringLiteral("”。"),
                               MsgIcon::Warning, MbOk, MbOk);
            break;
        case QuickDeleteResult::Failed:
            prompter().message(QStringLiteral("警告"), QStringLiteral("文件QLr%1.txt保存失败，未删除。").arg(k),
                               MsgIcon::Warning, MbOk, MbOk);
            break;
    }
    // The column shows the file as it is now.
    if (const auto lines = ReadQuickList(k)) fillColumn(column, *lines);
}

// The picker's target is the quick lists; when it finishes, the whole grid is reloaded, and tying
// the connection to the grid drops it if the grid is gone first.
FoodPickerWindow* QuickListGrid::AddNames() {
    TForm_SWIn* picker = OpenGeneralFoodPicker(owner_, host_, PickTarget::QuickList);
    if (!picker) return nullptr;
    connectCommand(picker, &QDialog::finished, grid, [this] { FillQuickGrid(); });
    return picker;
}

// --- The docked window ----------------------------------------------------------------

TForm_YYQSwlr::TForm_YYQSwlr(FoodEntryHost& host, QWidget* parent) : QWidget(parent), lists_(this, host, 163) {
    setObjectName(QStringLiteral("Form_YYQSwlr"));
    setWindowTitle(QStringLiteral("快速录入"));
    setAttribute(Qt::WA_DeleteOnClose);
    // StringGrid1 is the grid's own table, not a copy.
    StringGrid1 = lists_.grid;

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addWidget(StringGrid1, 1);
    auto* buttons = new QVBoxLayout;
    fcImageBtn1 = NewPushButton(this, QStringLiteral("录入"), "fcImageBtn1");
    fcImageBtn_Del = NewPushButton(this, QStringLiteral("编辑"), "fcImageBtn_Del");
    fcImageBtn2 = NewPushButton(this, QStringLiteral("关闭"), "fcImageBtn2");
    buttons->addWidget(fcImageBtn1);
    buttons->addWidget(fcImageBtn_Del);
    buttons->addStretch();
    buttons->addWidget(fcImageBtn2);
    main->addLayout(buttons);

    PopupMenu1 = NewGridPopupMenu(StringGrid1, this);
    // Connects a menu action to a member handler; N3 and N_AddSW both run N_AddSWClick.
    const auto item = [this](const QString& text, const char* name, auto slot) {
        connectCommand(AddMenuAction(PopupMenu1, text, name), &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    item(QStringLiteral("选定食物"), "N1", &TForm_YYQSwlr::fcImageBtn1Click);
    item(QStringLiteral("添加"), "N3", &TForm_YYQSwlr::N_AddSWClick);
    item(QStringLiteral("从食物库添加食物"), "N_AddSW", &TForm_YYQSwlr::N_AddSWClick);
    item(QStringLiteral("删除食物（只删除此窗口名称，不删除食物数据）"), "N6", &TForm_YYQSwlr::N6Click);
    item(QStringLiteral("删除"), "N2", &TForm_YYQSwlr::N2Click);

    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { fcImageBtn_DelClick(); });
    connectCommand(fcImageBtn2, &QPushButton::clicked, this, [this] { fcImageBtn2Click(); });
    connectCommand(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { fcImageBtn1Click(); });
    StringGrid1->installEventFilter(this);
}

TForm_YYQSwlr::~TForm_YYQSwlr() {
    // Destroyed with its panel without a close: the marks must not stay set.
    if (shown_ && !closed_) formClose();
}

void TForm_YYQSwlr::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) {
        shown_ = true;
        // Filled only on the first show.
        lists_.FillQuickGrid();
    }
}

void TForm_YYQSwlr::fcImageBtn1Click() {
    if (lists_.pickedName().isEmpty()) return;
    // Nothing happens without a picked name, and the host's meal check must pass before the name
    // is entered.
    if (lists_.host().CheckMealForEntry()) lists_.Add_Sw1(QuickEntryPlace::Docked);
}

// 编辑 opens the grid's popup menu at the cursor.
void TForm_YYQSwlr::fcImageBtn_DelClick() {
    PopupMenu1->popup(QCursor::pos());
}

// Folds first, then closes; WA_DeleteOnClose frees the window.
void TForm_YYQSwlr::fcImageBtn2Click() {
    emit foldRequested();
    close();
}

// When no picker opens nothing is connected.
void TForm_YYQSwlr::N_AddSWClick() {
    // The picker's 关闭 folds the panel this window is docked in.
    if (FoodPickerWindow* picker = lists_.AddNames())
        connect(picker, &FoodPickerWindow::foldRequested, this, &TForm_YYQSwlr::foldRequested);
}

void TForm_YYQSwlr::N6Click() {
    lists_.SwDel(true);
}

void TForm_YYQSwlr::N2Click() {
    lists_.SwDel(false);
}

void TForm_YYQSwlr::formClose() {
    // Set first, so the close event and the destructor report the closing only once between them.
    closed_ = true;
    EntryWindowClosed();
}

void TForm_YYQSwlr::closeEvent(QCloseEvent* event) {
    if (!closed_) formClose();
    QWidget::closeEvent(event);
}

// Enter on the list acts as 录入 and is consumed.
bool TForm_YYQSwlr::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runCommand([this] { fcImageBtn1Click(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Wiring ---------------------------------------------------------------------------

void InstallQuickEntryWindows(PlanUi& ui) {
    // Each docked window's fold request folds PlanUi's entry panel.
    ui.createQuickEntryWindow = [&ui](QWidget* parent) -> QWidget* {
        auto* w = new TForm_YYQSwlr(ui, parent);
        connectCommand(w, &TForm_YYQSwlr::foldRequested, &ui, [&ui] { ui.RequestFoldEntryPanel(); });
        return w;
    };
    ui.showQuickEntry = [&ui] {
        // The modal dialog is parented to the main window, and its fold request folds the same
        // entry panel.
        TForm_QSwlr* q = OpenQuickEntryDialog(&ui.window(), ui);
        connectCommand(q, &TForm_QSwlr::foldRequested, &ui, [&ui] { ui.RequestFoldEntryPanel(); });
    };
    // The hook is set only when a data module exists.
    if (TDataModule1* dm = DataModule1()) dm->AddFoodToQuickList = [] { AddPickedFoodToQuickLists(); };
}
