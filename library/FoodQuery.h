#pragma once
// The food and nutrient query without widgets: the foods of a category or
// a name, one food's values, foods ranked by a nutrient, the reference
// intakes of a population group from the DRIs table, and foods similar to
// a food. Every filter is a typed predicate; the food table's own filter
// is off again afterwards.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class DbTable;

// The 21 categories of the category boxes, in their order.
const QStringList& FoodQueryCategories();

// ListFoods: the names of a category, of "全部", or those containing `t`.
// True only for a name search that found something.
bool ListFoods(DbTable& foods, const QString& t, QStringList& out);

// ShowFoodNutrients: the first food of this name; the edible part as
// "<whole number> ％", the 38 values (marker texts), unset where null.
struct FoodValueTexts {
    bool found = false;
    std::optional<QString> ediblePart;
    std::array<std::optional<QString>, 38> values;
};
FoodValueTexts FoodValues(DbTable& foods, const QString& name);

// "含量(mg)", "含量(Kcal)", "含量(g)" or "含量(μg)" by food-table field index (3..40).
QString RankHeader(int field);
struct RankRow {
    QString name;
    QString value;
};
struct Ranking {
    QList<RankRow> top;     // highest first (ties in table order)
    QList<RankRow> bottom;  // lowest first; only when the top list is full
};
// Values at or below 6E-10 (zero, negative, the markers) are left out.
// `category` "全部" or empty: every food.
Ranking RankFoodsByNutrient(DbTable& foods, int field, const QString& category, int top, int bottom);

// The population group of the reference page.
struct ReferenceGroup {
    double age = 18;  // 0, 0.5, 1..11, 14, 18, 50, 65, 80
    bool male = true;
    QString activity = QStringLiteral("轻体力");
    bool pregnancyBox = false;  // "孕妇、乳母"
    bool lactating = false;     // "乳母" (else "孕妇")
    int stage = 0;              // 0 备孕期、孕早期, 1 中期, 2 晚期
};
// Record number of the DRIs table for the group.
int ReferenceRecord(const ReferenceGroup& g);
// Panel_RN1..Panel_RN52 (index 0..51). A closed or missing table gives " －" everywhere.
std::array<QString, 52> ReferencePanels(DbTable& dris, const ReferenceGroup& g);

// The first row named `food`: each field's value, below 1E-9 as 0.
QList<double> QueryFoodValues(DbTable& foods, const QString& food, const QList<int>& fields);
// Foods of `category` (not `food` itself) whose every field lies strictly
// inside the band p × v < c < v + v × (1 − p), p = percent / 100.
QStringList SimilarFoods(DbTable& foods, const QString& food, const QString& category, const QList<int>& fields,
                         const QList<double>& values, int percent);
