#pragma once
// The widgets every food window shares: the category tree with its two
// fold buttons and the one-column food name list.
#include <QString>
#include <optional>
#include <utility>

#include "plan/FoodEntry.h"

class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// "fcTreeView1": the category groups with their subgroups, folded.
QTreeWidget* NewFoodCategoryTree(QWidget* parent);
// The node an item of that tree stands for (nothing for no item).
std::optional<FoodTreeNode> FoodTreeNodeOf(const QTreeWidgetItem* item);
// "RadioButton1" (unfold all) and "RadioButton2" (fold all, checked), wired to the tree.
std::pair<QRadioButton*, QRadioButton*> NewTreeFoldButtons(QWidget* parent, QTreeWidget* tree,
                                                           const QString& open, const QString& fold);
// "StringGrid1": one column of names, no headers, read-only, one row chosen at a time.
QTableWidget* NewFoodNameList(QWidget* parent);
