#pragma once
// The category view (page 分类): the foods of the shown workspace grouped
// by their food category, one button per category, and the filters a
// category button puts on the grids.
#include <QString>
#include <QStringList>

class DbTable;

inline constexpr int kMaxCollectedCategories = 20;
inline constexpr int kCategoryButtons = 16;

// The distinct non-empty 类别 values of `foods` in order of first
// appearance, without those containing "加餐", at most 20. Walks the view
// as it is filtered.
QStringList CollectCategories(DbTable& foods);

// Unfilters the shown workspace's food table (DBTable_CY0, on the summary
// DBTable_CY7; it stays unfiltered) and stores its categories in
// shownDay().categoryNames.
void CollectFoodCategories();

// Day: DBTable_CY0 to the category; in dish mode also DBTable_MCY0 to the
// dishes holding such a food (their 用量 set to 1, every other dish's to 0).
// Summary: DBTable_CY7 only.
void FilterByCategory(const QString& category);

// A category button: the whole day reopened from Working/ and shown as 全日,
// filtered to the category, the result pages recomputed for the day count.
// The window shows the first result page and the caption beforehand.
void CategoryButtonClick(const QString& category);
