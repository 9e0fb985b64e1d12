#include "plan/ui/TForm_YYSWIn.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "plan/ui/FoodTreeWidgets.h"
#include "plan/ui/PlanUi.h"
#include "platform/ui/Command.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"
#include "platform/ui/Widgets.h"

TForm_YYSWIn::TForm_YYSWIn(FoodEntryHost& host, TDataModule1& dm, QWidget* parent)
    : QWidget(parent), entry_(std::make_unique<FoodEntry>(FoodEntryTables::of(dm), host)) {
    setObjectName(QStringLiteral("Form_YYswIn"));
    setWindowTitle(QStringLiteral("食物选定录入"));
    // Closing frees the window, as a docked window does.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);

    // Category tree with its two radio buttons.
    auto* treeBox = new QVBoxLayout;
    auto* radios = new QHBoxLayout;
    fcTreeView1 = NewFoodCategoryTree(this);
    std::tie(RadioButton1, RadioButton2) =
        NewTreeFoldButtons(this, fcTreeView1, QStringLiteral("类别展开"), QStringLiteral("类别折叠"));
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    radios->addStretch();
    treeBox->addLayout(radios);
    // The first group stands selected, so the list starts with its foods.
    fcTreeView1->setCurrentItem(fcTreeView1->topLevelItem(0));
    treeBox->addWidget(fcTreeView1);
    main->addLayout(treeBox, 2);

    // Name search and the food list.
    auto* listBox = new QVBoxLayout;
    auto* search = new QHBoxLayout;
    Edit1 = named(new QLineEdit(this), "Edit1");
    SpeedButton_CZ = named(new QPushButton(QStringLiteral("查找"), this), "SpeedButton_CZ");
    search->addWidget(Edit1, 1);
    search->addWidget(SpeedButton_CZ);
    listBox->addLayout(search);
    StringGrid1 = NewFoodNameList(this);
    StringGrid1->installEventFilter(this);
    listBox->addWidget(StringGrid1, 1);
    main->addLayout(listBox, 3);

    // The button panel at the right edge (the layout keeps it there after docking).
    Panel_Btn = named(new QWidget(this), "Panel_Btn");
    auto* buttons = new QVBoxLayout(Panel_Btn);
    buttons->setContentsMargins(0, 0, 0, 0);
    fcImageBtn1 = named(new QPushButton(QStringLiteral("录入"), Panel_Btn), "fcImageBtn1");
    Btn_SWBase = named(new QPushButton(QStringLiteral("编辑"), Panel_Btn), "Btn_SWBase");
    fcImageBtn2 = named(new QPushButton(QStringLiteral("关闭"), Panel_Btn), "fcImageBtn2");
    buttons->addWidget(fcImageBtn1);
    buttons->addWidget(Btn_SWBase);
    buttons->addStretch();
    buttons->addWidget(fcImageBtn2);
    main->addWidget(Panel_Btn);

    connectCommand(fcTreeView1, &QTreeWidget::itemClicked, this, [this] { fcTreeView1Click(); });
    connectCommand(SpeedButton_CZ, &QPushButton::clicked, this, [this] { SpeedButton_CZClick(); });
    connectCommand(Edit1, &QLineEdit::returnPressed, this, [this] { SpeedButton_CZClick(); });
    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(Btn_SWBase, &QPushButton::clicked, this, [this] { OpenSWBase(); });
    connectCommand(fcImageBtn2, &QPushButton::clicked, this, [this] { fcImageBtn2Click(); });
}

TForm_YYSWIn::~TForm_YYSWIn() {
    // Destroyed with its panel without a close: the entry hold must not stay set.
    if (shown_ && !closed_) entry_->FormClose();
}

std::optional<FoodTreeNode> TForm_YYSWIn::nodeOf(const QTreeWidgetItem* item) {
    return FoodTreeNodeOf(item);
}

void TForm_YYSWIn::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shown_) runCommand([this] { FormShow(); });
}

void TForm_YYSWIn::FormShow() {
    shown_ = true;
    closed_ = false;
    entry_->FormShow(nodeOf(fcTreeView1->currentItem()));
    showRows();
}

void TForm_YYSWIn::showRows() {
    const QStringList& rows = entry_->rows();
    StringGrid1->clearContents();
    StringGrid1->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        auto* cell = new QTableWidgetItem(rows[i]);
        StringGrid1->setItem(i, 0, cell);
    }
    if (!rows.isEmpty()) StringGrid1->setCurrentCell(0, 0);
}

void TForm_YYSWIn::fcTreeView1Click() {
    if (const auto node = nodeOf(fcTreeView1->currentItem())) {
        entry_->ListCategory(*node);
        showRows();
    }
}

void TForm_YYSWIn::SpeedButton_CZClick() {
    const QString text = Edit1->text();
    entry_->SearchClick(text);
    // An empty box leaves the list as it was; no hit empties it.
    if (!text.isEmpty()) showRows();
}

void TForm_YYSWIn::fcImageBtn1Click() {
    entry_->EnterClick(StringGrid1->currentRow());
}

void TForm_YYSWIn::StringGrid1KeyPress() {
    fcImageBtn1Click();
}

void TForm_YYSWIn::OpenSWBase() {
    if (openFoodLibrary) openFoodLibrary();
    emit foldRequested();
}

void TForm_YYSWIn::fcImageBtn2Click() {
    emit foldRequested();
    close();
}

void TForm_YYSWIn::RadioButton1Click() {
    fcTreeView1->expandAll();
}

void TForm_YYSWIn::RadioButton2Click() {
    fcTreeView1->collapseAll();
}

void TForm_YYSWIn::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        entry_->FormClose();
    }
    QWidget::closeEvent(event);
}

bool TForm_YYSWIn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runCommand([this] { StringGrid1KeyPress(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Factory ------------------------------------------------------------------------

QWidget* CreateFoodEntryWindow(QWidget* parent, FoodEntryHost& host) {
    TDataModule1* dm = DataModule1();
    return dm ? new TForm_YYSWIn(host, *dm, parent) : nullptr;
}

void InstallFoodEntryWindow(PlanUi& ui) {
    ui.createFoodEntryWindow = [&ui](QWidget* parent) -> QWidget* {
        auto* w = static_cast<TForm_YYSWIn*>(CreateFoodEntryWindow(parent, ui));
        if (w) connectCommand(w, &TForm_YYSWIn::foldRequested, &ui, [&ui] { ui.RequestFoldEntryPanel(); });
        return w;
    };
}
