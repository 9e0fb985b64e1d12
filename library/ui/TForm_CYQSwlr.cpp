/*
 * Hosts a QuickListGrid as a dockable widget and turns its picked food into an ingredient of the
 * current dish. The grid is filled on the first show only. "录入", a double click on a cell and the
 * menu's first item all call fcImageBtn1Click, which hands the picked name and the one-shot
 * replaceRow_ flag to EnterQuickIngredient; only a successful entry clears the flag and emits
 * ingredientEntered. "关闭" and the 关闭 of a picker opened through "从食物库添加食物" both end in
 * foldRequested, which the host uses to fold its panel.
 */
#include "library/ui/TForm_CYQSwlr.h"

#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/RunState.h"
#include "library/DishLibrary.h"
#include "library/ui/TForm_SWIn.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

TForm_CYQSwlr::TForm_CYQSwlr(TDataModule1& dm, FoodEntryHost& host, QWidget* parent)
    : QWidget(parent), dm_(dm), lists_(this, host, 107) {
    setObjectName(QStringLiteral("Form_CYQSwlr"));
    setWindowTitle(QStringLiteral("快速录入窗口"));
    // The widget deletes itself once closed, so a host that keeps a pointer to it has to guard
    // that pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    StringGrid1 = lists_.grid;
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    Label_Head = named(new QLabel(QStringLiteral("快速添加主料"), this), "Label_Head");
    main->addWidget(Label_Head);
    auto* row = new QHBoxLayout;
    row->addWidget(StringGrid1, 1);
    auto* buttons = new QVBoxLayout;
    fcImageBtn1 = NewPushButton(this, QStringLiteral("录入"), "fcImageBtn1");
    fcImageBtn1->setToolTip(QStringLiteral("录入当前光标处所选定的食物"));
    fcImageBtn_Del = NewPushButton(this, QStringLiteral("编辑"), "fcImageBtn_Del");
    fcImageBtn2 = NewPushButton(this, QStringLiteral("关闭"), "fcImageBtn2");
    for (QPushButton* b : {fcImageBtn1, fcImageBtn_Del, fcImageBtn2}) buttons->addWidget(b);
    buttons->addStretch();
    row->addLayout(buttons);
    main->addLayout(row, 1);

    // The popup is tied to the grid and is also opened by "编辑" at the cursor position, so both
    // routes offer the same three commands.
    PopupMenu1 = NewGridPopupMenu(StringGrid1, this);
    QAction* enter = AddMenuAction(PopupMenu1, QStringLiteral("录入当前所选食物"), "N1");
    QAction* add = AddMenuAction(PopupMenu1, QStringLiteral("从食物库添加食物"), "N5");
    QAction* del = AddMenuAction(PopupMenu1, QStringLiteral("删除食物"), "N2");
    connectCommand(enter, &QAction::triggered, this, [this] { fcImageBtn1Click(); });
    connectCommand(add, &QAction::triggered, this, [this] { N5Click(); });
    connectCommand(del, &QAction::triggered, this, [this] { N2Click(); });
    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    // A double click enters the food under the cursor, exactly as "录入" does.
    connectCommand(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { fcImageBtn_DelClick(); });
    connectCommand(fcImageBtn2, &QPushButton::clicked, this, [this] { fcImageBtn2Click(); });
}

TForm_CYQSwlr::~TForm_CYQSwlr() = default;

void TForm_CYQSwlr::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The quick lists are filled once, on the first show; later shows keep whatever the grid
    // already holds.
    if (!shown_) {
        shown_ = true;
        lists_.FillQuickGrid();
    }
}

void TForm_CYQSwlr::fcImageBtn1Click() {
    // When nothing is entered, replaceRow_ stays set, so the next successful entry still replaces
    // the dish's current row.
    if (!EnterQuickIngredient(dm_, lists_.pickedName(), replaceRow_)) return;
    // The flag covers one entry only: after a replacement, further entries go back to appending.
    replaceRow_ = false;
    emit ingredientEntered();
}

void TForm_CYQSwlr::fcImageBtn_DelClick() {
    PopupMenu1->popup(QCursor::pos());
}

void TForm_CYQSwlr::fcImageBtn2Click() {
    // The signal goes out before close(); because of WA_DeleteOnClose the widget is deleted after
    // closing, and the host folds its panel while the widget is still alive.
    emit foldRequested();
    close();
}

void TForm_CYQSwlr::N5Click() {
    // The general picker adds each picked food to its quick list; the grid
    // shows them once it closes.
    if (FoodPickerWindow* picker = lists_.AddNames())
        connect(picker, &FoodPickerWindow::foldRequested, this, &TForm_CYQSwlr::foldRequested);
}

// Deleting needs a picked name; with none, a warning is shown and the lists stay untouched.
void TForm_CYQSwlr::N2Click() {
    if (lists_.pickedName().isEmpty()) {
        prompter().warn(QString(), QStringLiteral("没有选定所要删除的食物名称！"));
        return;
    }
    // The false argument is passed straight to SwDel, whose code decides what it controls.
    lists_.SwDel(false);
}

