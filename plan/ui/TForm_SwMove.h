#pragma once
// "食物移动": moves the current food row of the shown day into a dish of
// another meal, chosen in a tree of the meals and their dishes. The rules
// are in plan/MoveFood.h.
#include <QDialog>
#include <optional>

#include "plan/MoveFood.h"

class PlanUi;
class QLabel;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

class TForm_SwMove : public QDialog {
    Q_OBJECT
public:
    // `leaveOutLink`: the dish not offered (the current dish in dish mode).
    TForm_SwMove(const MoveFoodSource& food, const std::optional<QString>& leaveOutLink,
                 QWidget* parent = nullptr);

    QLabel* Label_Name = nullptr;  // the food's name
    QTreeWidget* TreeView1 = nullptr;
    QLabel* Label_LB = nullptr;             // the chosen dish
    QPushButton* fcImageBtn1 = nullptr;     // "确定"
    QPushButton* fcImageBtn_Del = nullptr;  // "放弃"

public slots:
    void FormActivate();
    void TreeView1Click();
    void MoveFood();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dish of a dish node; nullptr for a meal node or none.
    const MoveTreeDish* dishOf(QTreeWidgetItem* item) const;

    MoveFoodSource food_;
    std::optional<QString> leaveOut_;
    QList<MoveTreeMeal> tree_;
    bool filled_ = false;
};

// The move window for the food row current in `foodGrid` (the table's
// current row without a grid), modal; nothing opens for a blank row.
void OpenMoveFoodWindow(QTableView* foodGrid, QWidget* parent);
// Sets the plan part's showMoveFood.
void InstallMoveFoodWindow(PlanUi& plan);
