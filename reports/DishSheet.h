#pragma once
// The dish nutrition sheet without widgets: its settings ([CYBasePrintEdit]
// of Options.ini), the print marks of the working dish library chosen by
// category, the extra foods of CYLib/CYPrintEdit.DAT and the sheet's content
// as plain data for the report (reports/DishSheetReport.h). The editor
// window (reports/ui/TForm_CYKXPrint) gathers input, calls these and shows
// the result.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class DbTable;
class TDataModule1;

// --- Settings ----------------------------------------------------------------------------

struct DishSheetSettings {
    QString selector;     // YYName: the right column's nutrient
    bool extraFoods = false;  // FJSWBox1 == "True"
    bool note = false;        // FJSWBox2 == "True"
    QString title;        // Title
    QString extraTitle;   // FJSMTitle1
    QString noteTitle;    // FJSMTitle2
    int top = 10, bottom = 10, left = 10, right = 10;  // mm
};
// Reads [CYBasePrintEdit]; a missing key leaves its text empty and its block
// off; a margin that is no whole number from 1 to 200 is 10.
DishSheetSettings ReadDishSheetSettings();

inline constexpr int kSheetMarginMin = 1;
inline constexpr int kSheetMarginMax = 200;

// The selector's items, in order.
QStringList RightColumnNames();
// The dish field printed in the right column: Y16 维生素C, Y20 钙, Y21 磷,
// Y26 铁; anything else the design field Y22.
QString RightColumnField(const QString& selector);

// --- Category buttons --------------------------------------------------------------------

// The eight buttons' fixed captions, Tags 1..8.
QStringList SheetButtonCaptions();
// The category number (0..15) whose caption in `captions` (the working
// library's category file, index = number) is the caption of button `tag`
// (1..8); "其他" also finds "其它". -1 when no category has it.
int SheetButtonCategory(int tag, const QStringList& captions);

// --- The sheet's content -----------------------------------------------------------------

// One printed line: name, amount, energy, protein, fat, carbohydrate and the
// right column, each as the field's text (empty when the field is empty).
struct SheetLine {
    QString name, amount, energy, protein, fat, carbohydrate, right;
};

struct DishSheetContent {
    QString title, date, extraTitle, noteTitle, rightCaption;
    QList<SheetLine> dishes;       // one per marked dish, in library order
    bool extraFoods = false;
    QList<SheetLine> extra;        // always five lines when the block is on
    bool note = false;
    QStringList noteLines;
    int top = 10, bottom = 10, left = 10, right = 10;  // mm
};

// --- The editor's tables -----------------------------------------------------------------

struct ListedDish {
    QString name;
    bool marked = false;
};

class DishSheetEditor {
public:
    explicit DishSheetEditor(TDataModule1& dm);
    ~DishSheetEditor();
    DishSheetEditor(const DishSheetEditor&) = delete;
    DishSheetEditor& operator=(const DishSheetEditor&) = delete;

    // Opening: the extra foods on CYLib/CYPrintEdit.DAT (a failure leaves
    // them closed), the food table; the dish rename guard cleared. The
    // dishes are those of the library the library window shows (its working
    // copy with its unsaved edits: nothing is refreshed from CYLib/).
    void Open();
    // Closes the extra foods and the editor's dish component.
    void Close();
    bool extraFoodsOpen() const;

    // The named dishes of a category (-1: none) in library order, each with its mark.
    QList<ListedDish> DishesOfCategory(int category);
    // Every dish of that name gets the mark "*" (checked) or none; an empty
    // name changes nothing. Rows are written only where the mark changes.
    void UpdatePrintMarks(const QString& name, bool checked);
    // The names of all marked dishes, over all categories, in library order.
    QStringList MarkedDishNames();
    // "选项还原": every mark cleared.
    void ClearPrintMarks();

    // Enter in the amount column of the current extra-food row: posts it; a
    // row without a name says "请输入食物名称"; a food found in the food table
    // fills the row's nutrients for its amount (an unknown one leaves them).
    // True when the row was computed.
    bool EnterExtraFoodAmount();

    // The sheet as the report prints it; `rightCaption` is the selector text.
    DishSheetContent Content(const DishSheetSettings& options, const QString& noteText);

private:
    DbTable& openDishes();

    TDataModule1& dm_;
    std::unique_ptr<DbTable> dishes_;
};

// The date line's text shared by the day reports and the dish sheet: what
// the user last left in the day report options' date box, today's date
// (year + "年" + month + "月" + day + "日") until then.
QString DayReportDateText();
// A null text goes back to today's date; an empty one stays empty.
void SetDayReportDateText(const QString& text);
