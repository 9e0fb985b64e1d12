#pragma once
// The dish label maker's rules without widgets: its settings, the print
// marks (`PrintBJ` = "*") kept in the working copy of the dish library, the
// dishes of a category and of a search, the value rule of the four label
// values, and the cards of the marked dishes that the two label layouts
// print. The marks are read and written through second components on the
// library files, so the dish library window's cursor and filters stay as they
// are while the label maker works.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// --- Settings ---------------------------------------------------------------------------

struct LabelSettings {
    QString nameFont;      // [PrintCYBQ] FontName1
    int nameSize = 36;     // [PrintCYBQ] Size1
    QString otherFont;     // [PrintCYBQ] FontName2
    int bottomMode = 1;    // [WordDot] bottomMode: 1 features text, 2 signature
    int totalMode = 1;     // [CYBase] XZZL: 1 actual total, 2 set total
    int setTotal = 100;    // [CYBase] CYZL: the set total in g
};
// The settings as the label maker opens with them. The name font falls back
// to 楷体 36 unless both FontName1 and Size1 are set, the other font to 宋体;
// a fallback is written back, as the window's font boxes show it.
LabelSettings LoadLabelSettings();
// The settings the reports use, read as they are (no write).
LabelSettings ReadLabelSettings();
// "36,楷体": what the name font box shows.
QString NameFontText(const LabelSettings& s);

// --- Categories ---------------------------------------------------------------------------

struct LabelCategories {
    QStringList captions;  // 16 entries, category n at index n (empty ones kept)
    QList<int> shown;      // category numbers of the buttons, packed without gaps
    bool missing = false;  // no CyButton.lbs: "文件 CyButton.lbs 丢失 (Error: 0202)"
};
// The working library's category file (Working/, else CYLib/).
LabelCategories ReadLabelCategories();
// The vertical scroll range of the category button box for `count` buttons:
// 272 up to nine buttons, 28 more for each further one.
int CategoryScrollRange(int count);

// --- Print marks ------------------------------------------------------------------------

struct LabelDish {
    QString name;
    bool marked = false;
};
// The dishes of category `category` with a name, in table order.
QList<LabelDish> CategoryDishes(int category);
// Dishes whose name contains `text` (as typed, case kept), all unticked.
QList<LabelDish> FindLabelDishes(const QString& text);
// Names of every marked dish of the library, in table order.
QStringList MarkedDishNames();
// Marks (or unmarks) every dish named `name`.
void SetPrintMark(const QString& name, bool marked);
// Marks every dish whose name is one of `names` ("全部选择").
void MarkDishesNamed(const QStringList& names);
// Clears every mark ("重新选择").
void ClearPrintMarks();
// The category number of the first dish named `name`; nullopt when none.
std::optional<int> DishCategory(const QString& name);

// --- Values -----------------------------------------------------------------------------

// The four label values (Y02 能量, Y03 蛋白质, Y04 脂肪, Y05 碳水化合物) of one
// dish. A total of 0 or less (or none) shows "0"; otherwise the stored value
// for the whole dish (totalMode 1) or per set total (totalMode 2: value ×
// setTotal ÷ total), rounded by the field's class (energy whole, halves to
// even; the others one decimal) and shown in its shortest form. An empty
// field shows nothing.
std::array<QString, 4> FillNutrientTexts(const std::array<std::optional<double>, 4>& values,
                                         std::optional<double> total, int totalMode, int setTotal);

// --- Cards ------------------------------------------------------------------------------

struct LabelCard {
    QString name;
    QString mainIngredient;  // 原料名称 of the first ingredient row
    QString taste;           // 口味
    QString auxiliary;       // Field_辅料
    QString features;        // Field_特点
    std::array<QString, 4> values;
};
// The cards of every marked dish, in table order. `progress(done, count)` is
// called before the first and after each dish; false from it stops the walk
// and gives nullopt.
std::optional<std::vector<LabelCard>> MarkedLabelCards(
    const LabelSettings& s, const std::function<bool(int done, int count)>& progress = {});
