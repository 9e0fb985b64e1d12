/*
 * Builds a food picker window around a FoodPicker of the given kind: the category tree with fold
 * buttons on the left, a name search and a one-column food list in the middle, and pick, edit and
 * close buttons on the right. Tree clicks and searches ask picker_ for rows, which fillList copies
 * into the list. A double-click, Btn_Pick or, for the ingredient kind, Return hands the current
 * name to picker_->Pick. Showing the window calls picker_->Show, and the first closeEvent calls
 * picker_->Close.
 */
#include "library/ui/TForm_SWIn.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "library/ui/TForm_SWBase.h"
#include "plan/ui/FoodTreeWidgets.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

FoodPickerWindow::FoodPickerWindow(FoodPicker::Kind kind, TDataModule1& dm, FoodEntryHost& host, QWidget* parent)
    : QDialog(parent), kind_(kind), picker_(std::make_unique<FoodPicker>(kind, dm, host)) {
    setWindowTitle(QStringLiteral("食物选定录入"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The kind picks the fold captions and the pick button caption, and decides whether the
    // continuous-entry box is shown; the ingredient kind's pick path returns before the box is
    // ever read.
    const bool general = kind == FoodPicker::General;
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* radios = new QHBoxLayout;
    fcTreeView1 = NewFoodCategoryTree(this);
    std::tie(RadioButton1, RadioButton2) =
        NewTreeFoldButtons(this, fcTreeView1, general ? QStringLiteral("全部打开") : QStringLiteral("类别展开"),
                           general ? QStringLiteral("全部折叠") : QStringLiteral("类别折叠"));
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    left->addLayout(radios);
    left->addWidget(fcTreeView1, 1);
    main->addLayout(left, 2);

    auto* mid = new QVBoxLayout;
    auto* search = new QHBoxLayout;
    Edit1 = named(new QLineEdit(this), "Edit1");
    SpeedButton_CZ = named(new QPushButton(QStringLiteral("查找"), this), "SpeedButton_CZ");
    search->addWidget(Edit1, 1);
    search->addWidget(SpeedButton_CZ);
    mid->addLayout(search);
    StringGrid1 = NewFoodNameList(this);
    StringGrid1->installEventFilter(this);
    mid->addWidget(StringGrid1, 1);
    Panel_Done = named(new QLabel(this), "Panel_Done");
    Panel_Done->hide();
    mid->addWidget(Panel_Done);
    main->addLayout(mid, 3);

    auto* buttons = new QVBoxLayout;
    Btn_Pick = named(new QPushButton(general ? QStringLiteral("选定") : QStringLiteral("录入"), this), "Btn_Pick");
    Btn_SWBase = named(new QPushButton(QStringLiteral("编辑"), this), "Btn_SWBase");
    Btn_Close = named(new QPushButton(QStringLiteral("关闭"), this), "Btn_Close");
    CheckBox_LX = named(new QCheckBox(QStringLiteral("连续录入"), this), "CheckBox_LX");
    CheckBox_LX->setVisible(general);
    for (QWidget* b : {static_cast<QWidget*>(Btn_Pick), static_cast<QWidget*>(Btn_SWBase),
                       static_cast<QWidget*>(Btn_Close), static_cast<QWidget*>(CheckBox_LX)})
        buttons->addWidget(b);
    buttons->addStretch();
    main->addLayout(buttons);
    // QDialog push buttons are auto-default, so without this a Return in Edit1 or in the list
    // would also press one of these buttons.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setSingleShot(true);
    // The confirmation label stays up for one second times WaitScale(); a scale of 1.5 gives 1500
    // ms, after which timeout hides Panel_Done.
    Timer1->setInterval(qRound(1000 * WaitScale()));
    connect(Timer1, &QTimer::timeout, Panel_Done, &QWidget::hide);

    connectCommand(fcTreeView1, &QTreeWidget::itemClicked, this, [this] { fcTreeView1Click(); });
    connectCommand(SpeedButton_CZ, &QPushButton::clicked, this, [this] { SpeedButton_CZClick(); });
    // Return in the search box clicks the find button instead of calling the handler, so both
    // routes go through the same connectCommand wrapper.
    connect(Edit1, &QLineEdit::returnPressed, SpeedButton_CZ, &QPushButton::click);
    connectCommand(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { StringGrid1DblClick(); });
    connectCommand(Btn_Pick, &QPushButton::clicked, this, [this] { StringGrid1DblClick(); });
    connectCommand(Btn_SWBase, &QPushButton::clicked, this, [this] { OpenSWBase(); });
    connectCommand(Btn_Close, &QPushButton::clicked, this, [this] { CloseClick(); });
    session_.emplace();
    // Both pickers open the editor themselves: the ingredient picker is made
    // by the dish library window, which has nothing else to give it.
    openFoodLibrary = [this] { OpenFoodLibraryEditor(this); };
}

// A picker that goes with its window (the dish library's docked one) lets go
// of its hold (session_), or the plan's dish renames would stay off until the
// next entry.
FoodPickerWindow::~FoodPickerWindow() = default;

TForm_SWIn::TForm_SWIn(TDataModule1& dm, FoodEntryHost& host, QWidget* parent)
    : FoodPickerWindow(FoodPicker::General, dm, host, parent) {
    setObjectName(QStringLiteral("Form_SWIn"));
}

TForm_CYswIn::TForm_CYswIn(TDataModule1& dm, FoodEntryHost& host, QWidget* parent)
    : FoodPickerWindow(FoodPicker::Ingredient, dm, host, parent) {
    setObjectName(QStringLiteral("Form_CYswIn"));
}

void FoodPickerWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    runCommand([this] { picker_->Show(); });
}

void FoodPickerWindow::fillList() {
    // Dropping to zero rows first deletes every old item, so rows kept by the new count start
    // empty instead of showing stale names.
    StringGrid1->setRowCount(0);
    const QStringList& rows = picker_->rows();
    StringGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) StringGrid1->setItem(r, 0, new QTableWidgetItem(rows[r]));
    // The first food becomes current so that 选定 or Return works at once; an empty list leaves no
    // current cell, and StringGrid1DblClick then returns early.
    if (!rows.isEmpty()) StringGrid1->setCurrentCell(0, 0);
}

void FoodPickerWindow::fcTreeView1Click() {
    QTreeWidgetItem* item = fcTreeView1->currentItem();
    if (!item) return;
    // FoodTreeNodeOf is dereferenced without a check, so every item in the tree is taken to carry
    // a node.
    picker_->ListCategory(*FoodTreeNodeOf(item));
    fillList();
}

void FoodPickerWindow::SpeedButton_CZClick() {
    // The list is emptied before searching, so a search that finds nothing leaves it empty instead
    // of showing the previous rows.
    StringGrid1->setRowCount(0);
    if (picker_->Search(Edit1->text())) fillList();
}

void FoodPickerWindow::StringGrid1DblClick() {
    QTableWidgetItem* item = StringGrid1->currentItem();
    if (!item || item->text().isEmpty()) return;
    const QString name = item->text();
    // Pick's result only matters for the ingredient kind, where true means the food became an
    // ingredient and ingredientEntered is emitted.
    const bool ingredient = picker_->Pick(name);
    if (kind_ == FoodPicker::Ingredient) {
        if (ingredient) emit ingredientEntered();
        return;
    }
    // The general kind closes after a pick unless 连续录入 is checked; then it stays open and flashes
    // the picked name.
    if (!CheckBox_LX->isChecked()) {
        close();
        return;
    }
    Panel_Done->setText(QStringLiteral("“") + name + QStringLiteral("”录入完成"));
    Panel_Done->show();
    // start restarts a running timer, so quick picks in a row keep the label up one full interval
    // after the last one.
    Timer1->start();
}

void FoodPickerWindow::OpenSWBase() {
    // Only the ingredient picker folds its host panel before the editor opens; openFoodLibrary is
    // a public member, so it is checked before the call.
    if (kind_ == FoodPicker::Ingredient) emit foldRequested();
    if (openFoodLibrary) openFoodLibrary();
}

void FoodPickerWindow::CloseClick() {
    emit foldRequested();
    close();
}

void FoodPickerWindow::closeEvent(QCloseEvent* event) {
    // closed_ makes picker_->Close run at most once, even when closeEvent is delivered more than
    // once.
    if (!closed_) {
        closed_ = true;
        picker_->Close();
    }
    QDialog::closeEvent(event);
}

bool FoodPickerWindow::eventFilter(QObject* watched, QEvent* event) {
    // Return or Enter in the list picks the current food only for the ingredient kind and is
    // consumed there; for the general kind the key goes on to the table as usual.
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress && kind_ == FoodPicker::Ingredient) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runCommand([this] { StringGrid1DblClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TForm_SWIn* OpenGeneralFoodPicker(QWidget* parent, FoodEntryHost& host, PickTarget target) {
    TDataModule1* dm = DataModule1();
    // Without the data module no window is made and the caller gets nullptr.
    if (!dm) return nullptr;
    auto* w = new TForm_SWIn(*dm, host, parent);
    w->picker().setTarget(target);
    w->setWindowModality(Qt::ApplicationModal);
    // open() returns at once; WA_DeleteOnClose, set in the base constructor, frees the window when
    // it closes, so the returned pointer is only good until then.
    w->open();
    return w;
}
