/*
 * Builds the widgets of the food-category browser: a one-column tree of groups and subgroups, a
 * pair of radio buttons that expand or collapse it, and a read-only single-column name list. Each
 * tree item carries its group and subgroup index in item data, and FoodTreeNodeOf turns those
 * indexes back into a node.
 */
#include "plan/ui/FoodTreeWidgets.h"

#include <QHeaderView>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>

namespace {
// Item data roles holding the group index and the subgroup index.
enum { GroupRole = Qt::UserRole + 1, SubRole };
}

QTreeWidget* NewFoodCategoryTree(QWidget* parent) {
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("fcTreeView1"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    const QList<FoodCategoryGroup>& groups = FoodCategoryTree();
    for (int g = 0; g < groups.size(); ++g) {
        auto* group = new QTreeWidgetItem(tree, {groups[g].name});
        group->setData(0, GroupRole, g);
        // -1 marks a group item; subgroup items carry their own index from 0.
        group->setData(0, SubRole, -1);
        for (int k = 0; k < groups[g].subGroups.size(); ++k) {
            auto* sub = new QTreeWidgetItem(group, {groups[g].subGroups[k]});
            sub->setData(0, GroupRole, g);
            sub->setData(0, SubRole, k);
        }
    }
    return tree;
}

std::optional<FoodTreeNode> FoodTreeNodeOf(const QTreeWidgetItem* item) {
    if (!item) return std::nullopt;
    // Only items made by NewFoodCategoryTree carry these roles; an item without them reads as
    // group 0, subgroup 0.
    const int g = item->data(0, GroupRole).toInt(), k = item->data(0, SubRole).toInt();
    return k < 0 ? FoodGroupNode(g) : FoodSubGroupNode(g, k);
}

std::pair<QRadioButton*, QRadioButton*> NewTreeFoldButtons(QWidget* parent, QTreeWidget* tree,
                                                           const QString& open, const QString& fold) {
    auto* b1 = new QRadioButton(open, parent);
    b1->setObjectName(QStringLiteral("RadioButton1"));
    auto* b2 = new QRadioButton(fold, parent);
    b2->setObjectName(QStringLiteral("RadioButton2"));
    // Checked at the start to match the tree, whose new items start collapsed; the two buttons
    // share a parent and so exclude each other.
    b2->setChecked(true);
    QObject::connect(b1, &QRadioButton::clicked, tree, &QTreeWidget::expandAll);
    QObject::connect(b2, &QRadioButton::clicked, tree, &QTreeWidget::collapseAll);
    return {b1, b2};
}

QTableWidget* NewFoodNameList(QWidget* parent) {
    auto* list = new QTableWidget(0, 1, parent);
    list->setObjectName(QStringLiteral("StringGrid1"));
    list->horizontalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->hide();
    // Read-only, selecting one whole row at a time.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}
