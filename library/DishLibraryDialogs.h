#pragma once
// The logic of the dish library window's five small dialogs: moving a dish
// to another category, editing the category captions, the standard weight,
// one text field of a dish in a large window, and the dish search. They work
// on the library tables of TDataModule1 as the window has them open on the
// working copy in Working/ (DBTable_CyBaseM filtered by category, the
// ingredient and text tables filtered to the current dish) and on
// Working/CyButton.lbs. Messages go through prompter().
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class DbTable;
class ProgressSink;

// --- Moving a dish ---------------------------------------------------------------

// The non-empty captions of sections 1..16 of Working/CyButton.lbs, in order;
// nothing (after its message) when the file is missing.
std::optional<QStringList> MoveTargetCaptions();

enum class MoveDishOutcome {
    Moved,          // dish, ingredient and text rows carry the new category
    NoDish,         // no current dish with a name
    NoCategory,     // the caption names no category (message shown when the file is missing)
    SameCategory,   // "菜肴不能移动至同类别中"
    Duplicate,      // the category already holds a dish of that name
};

// Moves the current dish of DBTable_CyBaseM, with its ingredient and text
// rows, into the category captioned `caption`: 类别 and the link key 关联
// (category number + name) are rewritten, all or nothing. A category that
// already holds a dish of the same name (dish, ingredient or text rows under
// the new key) is refused with the duplicate-name message: the two dishes
// would share one set of rows. Afterwards the dish table keeps its filter
// (the moved dish leaves a category view) and the ingredient and text views
// follow the then current dish.
MoveDishOutcome MoveCurrentDish(const QString& caption);

// --- Category captions -------------------------------------------------------------

constexpr int kCategorySections = 16;
using CategoryBoxes = std::array<QString, kCategorySections>;

// The non-empty captions of Working/CyButton.lbs in section order (the
// captions the editor opens with); nothing (after its message) when missing.
std::optional<QStringList> ReadOpeningCaptions();
// What the boxes show after "恢复默认类别": section k + 1 in box k, the ten
// default captions first, the rest empty.
CategoryBoxes DefaultCategoryBoxes();
// Whether the dish file holds a dish of category number (0..15).
bool CategoryHasDishes(int number);

struct CategoryEditResult {
    enum Status {
        Written,      // every box checked, the captions written
        BoxRefused,   // `box` is bad (message shown); nothing written
        FileMissing,  // no category file (message shown); nothing written
        WriteFailed,  // the file could not be replaced (message shown)
    } status = Written;
    int box = -1;          // the refused box
    QString restoreText;   // text the refused box gets back (emptied caption of a category with dishes)
    bool restoreBox = false;
};

// Checks every box, then writes the captions in one replacement of
// Working/CyButton.lbs (CYLib/CyButton.lbs when that is missing).
// Normally box k < opening.size() renames (or, when empty, frees) the section
// whose caption is opening[k], and a further box with text takes the first
// free section. After "恢复默认类别" (`defaultsRestored`) box k is section
// k + 1. A box is refused when it would empty the caption of a category that
// still has dishes, or give two sections one caption; the first refused box
// (in box order) is reported and nothing is written.
CategoryEditResult ApplyCategoryBoxes(const QStringList& opening, const CategoryBoxes& boxes,
                                      bool defaultsRestored);

// --- Standard weight ------------------------------------------------------------------

// [CYBase] CYZL: grams of the standard weight, 100 when missing or below 1.
int StandardWeightOfSetting();
// A whole number of grams of at least 1 (ParseStandardWeight) is written
// into [CYBase] CYZL and true returned; anything else says so and writes
// nothing. The dialog and the window's own box both store through it.
bool StoreStandardWeightText(const QString& text);

// --- Text of a dish ---------------------------------------------------------------------

// Field of the text row for the viewer's number: 1 做法, 2 Field_特点,
// 3 性味, 4 Field_辅料, 5 Field_功效; empty for other numbers.
QString DishTextField(int number);
// Title panel text: 1 "菜肴做法", 2 "菜肴特点", 3 "性味", 4 "辅料名称", 5 "功效".
QString DishTextTitle(int number);
// The field's text in the current row of DBTable_CyBaseT (line ends "\n").
QString ReadDishText(int number);
// Writes text into the field of the current text row and posts. A dish
// without a text row gets one under its link key; false when there is no
// current dish to hold it or the number names no field.
bool SaveDishText(int number, const QString& text);
// A text file as the viewer shows it (GBK text, line ends "\n"); nothing
// when the file does not exist. Throws on a file above 1 MB or not readable.
std::optional<QString> ReadExternalText(const QString& path);

// --- Dish search ---------------------------------------------------------------------------

// Sets CxBJ of every dish to "*" when its name contains text (plain
// substring, letter case matters), else empty; true when any matched. The
// dish table's cursor and filter stay as they are.
bool MarkDishesByName(const QString& text, ProgressSink* bar);

enum class DishSearchOutcome { Found, EmptyText, NotFound };
// "确定" of the search: an empty text shows "请输入食物名称！"; a match
// filters DBTable_CyBaseM to the marked dishes of every category; no match
// shows "没有此食物" and the category view stays.
DishSearchOutcome SearchDishes(const QString& text, ProgressSink* bar);
// Whether `dishes` shows the hits of a search (filtered to the CxBJ marks).
bool ShowsSearchHits(const DbTable& dishes);
// Status panel 1 over the hits of a search, which may come from any category.
QString SearchStatusText(int count);
// The ingredient and text views to the current dish's link key.
void FilterDishDetailsToCurrent();
