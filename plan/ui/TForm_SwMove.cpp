#include "plan/ui/TForm_SwMove.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/ui/TSotra30.h"
#include "plan/ui/PlanUi.h"
#include "platform/ui/Command.h"
#include "platform/DbTableModel.h"
#include "platform/ui/Widgets.h"

namespace {

constexpr int kMealIndexRole = Qt::UserRole;  // meal node: index into the tree; dish node: -1
constexpr int kDishIndexRole = Qt::UserRole + 1;

}  // namespace

TForm_SwMove::TForm_SwMove(const MoveFoodSource& food, const std::optional<QString>& leaveOutLink,
                           QWidget* parent)
    : QDialog(parent), food_(food), leaveOut_(leaveOutLink) {
    setObjectName(QStringLiteral("Form_SwMove"));
    setWindowTitle(QStringLiteral("食物移动"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    Label_Name = new QLabel(this);
    Label_Name->setObjectName(QStringLiteral("Label_Name"));
    layout->addWidget(Label_Name);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // Every node stays open; a double click moves instead of folding.
    TreeView1->setExpandsOnDoubleClick(false);
    TreeView1->setItemsExpandable(false);
    layout->addWidget(TreeView1, 1);
    Label_LB = new QLabel(this);
    Label_LB->setObjectName(QStringLiteral("Label_LB"));
    layout->addWidget(Label_LB);
    layout->addLayout(NewOkCancelRow(this, fcImageBtn1, fcImageBtn_Del));
    fcImageBtn1->setEnabled(false);
    resize(300, 380);

    connect(TreeView1, &QTreeWidget::itemClicked, this, &TForm_SwMove::TreeView1Click);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, &TForm_SwMove::TreeView1Click);
    TreeView1->viewport()->installEventFilter(this);
    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { MoveFood(); });
    connect(fcImageBtn_Del, &QPushButton::clicked, this, &QDialog::reject);
    TreeView1Click();
}

bool TForm_SwMove::eventFilter(QObject* watched, QEvent* event) {
    // TreeView1DblClick: a double click on a dish node moves; on a meal node
    // it does nothing (the tree stays open).
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (QTreeWidgetItem* item =
                TreeView1->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            TreeView1->setCurrentItem(item);
            runCommand([this] { MoveFood(); });
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_SwMove::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!filled_) FormActivate();
}

void TForm_SwMove::FormActivate() {
    filled_ = true;
    TreeView1->clear();
    TDataModule1* d = DataModule1();
    if (d && d->DBTable_MCY0.Active()) {
        // A tree that could not be read shows empty rather than half built.
        if (!runCommand([&] { tree_ = BuildMoveTree(d->DBTable_MCY0, leaveOut_); })) tree_.clear();
    }
    const QIcon mealIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon dishIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (int m = 0; m < tree_.size(); ++m) {
        auto* meal = new QTreeWidgetItem(TreeView1, {tree_[m].meal});
        meal->setIcon(0, mealIcon);
        meal->setData(0, kMealIndexRole, m);
        meal->setData(0, kDishIndexRole, -1);
        for (int i = 0; i < tree_[m].dishes.size(); ++i) {
            auto* dish = new QTreeWidgetItem(meal, {tree_[m].dishes[i].name});
            dish->setIcon(0, dishIcon);
            dish->setData(0, kMealIndexRole, m);
            dish->setData(0, kDishIndexRole, i);
        }
    }
    TreeView1->expandAll();
    TreeView1->setCurrentItem(nullptr);
    TreeView1Click();
}

const MoveTreeDish* TForm_SwMove::dishOf(QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    const int m = item->data(0, kMealIndexRole).toInt();
    const int i = item->data(0, kDishIndexRole).toInt();
    if (m < 0 || m >= tree_.size() || i < 0 || i >= tree_[m].dishes.size()) return nullptr;
    return &tree_[m].dishes[i];
}

void TForm_SwMove::TreeView1Click() {
    fcImageBtn1->setEnabled(false);
    Label_Name->setText(food_.name);
    QTreeWidgetItem* item = TreeView1->currentItem();
    QPalette p = Label_LB->palette();
    p.setColor(QPalette::WindowText, item ? palette().color(QPalette::WindowText) : QColor(Qt::gray));
    Label_LB->setPalette(p);
    if (!item) {
        Label_LB->setText(QStringLiteral("将当前食物移到其它菜肴中"));
    } else if (const MoveTreeDish* dish = dishOf(item)) {
        Label_LB->setText(dish->name);
        fcImageBtn1->setEnabled(true);
    } else {
        // A meal is no target: say what is, so 确定 does not stay off unexplained.
        const int m = item->data(0, kMealIndexRole).toInt();
        const bool hasDishes = m >= 0 && m < tree_.size() && !tree_[m].dishes.isEmpty();
        Label_LB->setText(hasDishes ? QStringLiteral("请选择") + item->text(0) + QStringLiteral("中的一个菜肴")
                                    : item->text(0) + QStringLiteral("中没有可移入的菜肴"));
    }
}

void TForm_SwMove::MoveFood() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    const MoveTreeDish* dish = dishOf(item);
    TDataModule1* d = DataModule1();
    if (!dish || !d) return;
    const QString meal = tree_[item->data(0, kMealIndexRole).toInt()].meal;
    // A failed write leaves by the boundary: the window stays, with the day as it was.
    if (MoveFoodToDish(d->DBTable_CY0, food_, meal, *dish) != MoveFoodResult::SameMeal) accept();
}

void OpenMoveFoodWindow(QTableView* foodGrid, QWidget* parent) {
    TDataModule1* d = DataModule1();
    if (!d || shownDay().onSummary()) return;
    // The row the user chose in the grid.
    const auto* model = foodGrid ? qobject_cast<DbTableModel*>(foodGrid->model()) : nullptr;
    const int row = model && model->table() == &d->DBTable_CY0 ? foodGrid->currentIndex().row() : -1;
    const std::optional<MoveFoodSource> food = MoveFoodAt(d->DBTable_CY0, row);
    if (!food) return;
    std::optional<QString> leaveOut;
    DbTable& dishes = d->DBTable_MCY0;
    if (shownDay().entryMode == DishMode && dishes.Active() && !dishes.IsEmpty()) {
        const QString link = dishes.FieldByName(Field::Link).asString();
        leaveOut = link.isEmpty() ? dishes.FieldByName(Field::Meal).asString() +
                                        dishes.FieldByName(Field::DishName).asString()
                                  : link;
    }
    TForm_SwMove form(*food, leaveOut, parent);
    form.exec();
}

void InstallMoveFoodWindow(PlanUi& plan) {
    TSotra30* w = &plan.window();
    plan.showMoveFood = [w] { OpenMoveFoodWindow(w->DBGrid1, w); };
}
