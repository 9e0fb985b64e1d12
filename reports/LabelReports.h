#pragma once
// The two dish label layouts (样式一, 样式二) and the recipe printout as
// reports: the label sheet is landscape A4 in two columns, one framed card of
// 122.5 × 65.1 mm per marked dish; the recipe is A4 portrait with 10 mm margins.
#include <vector>

#include "reports/DishLabels.h"
#include "reports/RecipePrintout.h"
#include "reports/Report.h"

enum class LabelStyle { One, Two };

inline constexpr double kLabelWidthMm = 122.5;
inline constexpr double kLabelHeightMm = 65.1;

// The sheet of `cards`: the name in the name font, the other texts in the
// other font; the card's footer holds "菜肴特色：" and the dish's features
// (bottomMode 1) or the signature over a rule (otherwise).
Report BuildLabelReport(LabelStyle style, const std::vector<LabelCard>& cards, const LabelSettings& s,
                        const QString& signature);

// The recipe printout of one dish, the signature (read now) in its page footer.
Report BuildRecipeReport(const RecipeData& recipe);
