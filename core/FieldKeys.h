#pragma once
// The names of the fields of the program's tables, one key each, so a name is
// spelled once (the layouts in core/TableLayouts.cpp and every reader and
// writer use these). Nutrient columns Y01..Y66 are named by number through
// nutrientFieldName().
#include <QString>

// A field's name. Converts to the QString the table layer takes without
// copying the text (the key refers to its literal).
class FieldKey {
public:
    template <qsizetype N>
    constexpr FieldKey(const char16_t (&name)[N]) : name_(name), size_(N - 1) {}
    operator QString() const { return QString::fromRawData(reinterpret_cast<const QChar*>(name_), size_); }
    QString name() const { return *this; }

private:
    const char16_t* name_;
    qsizetype size_;
};

namespace Field {
// A day's foods (<day>_s.dat), the pick list and the dish library's ingredients.
inline constexpr FieldKey Code = u"BH";
inline constexpr FieldKey Name = u"Name";
inline constexpr FieldKey Amount = u"用量";
inline constexpr FieldKey Category = u"类别";
inline constexpr FieldKey Meal = u"餐别";
// The dish a food belongs to: meal (or category number) and dish name.
inline constexpr FieldKey Link = u"关联";
// A day's dishes (<day>_M.dat).
inline constexpr FieldKey DishName = u"饭菜名称";
inline constexpr FieldKey DishMark = u"BJi";
// The food composition table and its copies.
inline constexpr FieldKey FoodCode = u"编号";
inline constexpr FieldKey FoodName = u"食物名称";
inline constexpr FieldKey EdiblePart = u"SBS";
inline constexpr FieldKey Group1 = u"类别1";
inline constexpr FieldKey Group2 = u"类别2";
inline constexpr FieldKey Group3 = u"类别3";
inline constexpr FieldKey Alias = u"别名";
inline constexpr FieldKey Comp = u"COMP";
inline constexpr FieldKey Origin = u"产地";
inline constexpr FieldKey EditorMark = u"Bji";
// The pick list's bounds, the quick lists and the food ranking.
inline constexpr FieldKey MaxNutrient = u"MaxYY";
inline constexpr FieldKey MinNutrient = u"MinYY";
inline constexpr FieldKey ListMark = u"Bj";
inline constexpr FieldKey RankFood = u"SWName";
inline constexpr FieldKey RankGroup3 = u"分类3";
// The dish library: dishes, ingredients, texts.
inline constexpr FieldKey Total = u"总量";
inline constexpr FieldKey Margin = u"毛利率";
inline constexpr FieldKey SalePrice = u"售价";
inline constexpr FieldKey PrintMark = u"PrintBJ";
inline constexpr FieldKey SearchMark = u"CxBJ";
inline constexpr FieldKey Ingredient = u"原料名称";
inline constexpr FieldKey UnitPrice = u"单价";
inline constexpr FieldKey Auxiliary = u"辅料";
inline constexpr FieldKey AuxiliaryLine = u"Field_辅料";
inline constexpr FieldKey Taste = u"口味";
inline constexpr FieldKey Features = u"特点";
inline constexpr FieldKey FeaturesLine = u"Field_特点";
inline constexpr FieldKey Method = u"做法";
inline constexpr FieldKey MethodLine = u"Field_做法";
inline constexpr FieldKey Nature = u"性味";
inline constexpr FieldKey Effect = u"功效";
inline constexpr FieldKey EffectLine = u"Field_功效";
inline constexpr FieldKey Suits = u"宜";
inline constexpr FieldKey Avoid = u"忌";
inline constexpr FieldKey Picture = u"Picture";
inline constexpr FieldKey Label = u"标签";
// The menu transfer's dish rows.
inline constexpr FieldKey TransferMark = u"BJs";
}  // namespace Field
