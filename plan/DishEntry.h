#pragma once
// The dish entry windows' logic: the category buttons from CyButton.lbs, the
// dish-name list by category or by a name fragment, the selected dish with
// its actual and set totals, and entering it into the current meal through
// EnterLibraryDish, scaled to the chosen total. The windows only show it.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

class ProgressSink;
class TDataModule1;

struct DishCategoryButton {
    int button = 0;    // 0..15
    int category = 0;  // the category the button selects
    QString caption;
};

// The sixteen captions of CYLib/CyButton.lbs (sections "1".."16"); false when
// the file is missing.
bool ReadDishCategoryCaptions(QStringList& captions);
// Docked window: the non-empty captions close up on buttons 0, 1, ...; each
// button keeps its caption's own category.
QList<DishCategoryButton> DockedCategoryButtons(const QStringList& captions);
// Modal window: section n's caption on button n - 1; empty ones are left out.
QList<DishCategoryButton> ModalCategoryButtons(const QStringList& captions);

// The set total typed into the window: a number above 0, else nullopt.
std::optional<double> ParseSetTotal(const QString& text);

// The modal window's four values of a dish (Y02..Y05) for `target` grams:
// target / total × stored, energy to a whole number (halves to even), the
// others to one decimal; "0" for a total not above 0; nullopt leaves a label
// as it was (a null stored value).
std::array<std::optional<QString>, 4> DishNutrientTexts(std::optional<double> total,
                                                        const std::array<std::optional<double>, 4>& stored,
                                                        double target);

class DishEntry {
public:
    enum class Kind { Docked, Modal };
    enum class Outcome {
        Entered,
        NoDish,          // empty cell
        ZeroTotal,       // the dish's own 总量 is 0 or empty
        BadSetTotal,     // set total empty, 0 or negative
        Duplicate,       // the meal already has a dish of that name
        LibraryClosed,   // a library table could not be opened
        NotEntered,      // actual total below 0: nothing, no message
        MealRefused,     // the main window's meal check said no
    };

    DishEntry(TDataModule1& dm, Kind kind);

    // Called before an entry (docked window): the main window's meal check.
    std::function<bool()> checkMeal;
    // After an entry: the main window's save menus on.
    std::function<void()> enableSaveMenus;

    // Copies the library into Working/, opens it and the dish-name table.
    // False (with a message) when the dish-name table cannot be opened.
    bool FormShow();
    // Closes the dish-name and the three library tables.
    void FormClose();

    // Dish names of category c (16: all), in table order (ButtonDBAppend).
    QStringList ButtonDBAppend(int c);
    // Names containing text (plain substring); the messages for an empty text
    // and no hit are shown here.
    QStringList FindDish(const QString& text);
    // Remembers name and its actual total; another dish resets the set total.
    void SelectDish(const QString& name);

    // Enters name under the chosen total; messages shown here.
    Outcome EnterDish(const QString& name, bool useSetTotal, const QString& setTotalText,
                      ProgressSink* bar);

    // DishNutrientTexts of the selected dish's library row for [CYBase] CYZL.
    std::array<std::optional<QString>, 4> ShowDishNutrients();
    // The stored Y02..Y05 of the selected dish's library row, as texts.
    std::array<std::optional<QString>, 4> StoredDishNutrients();

    QString selectedName() const { return selected_; }
    double actualTotal() const { return actualTotal_; }
    double setTotal() const { return setTotal_; }
    void setSetTotal(double v) { setTotal_ = v; }
    // [CYBase] CYZL (default 100).
    static double DefaultSetTotal();

private:
    bool nameTableOpen();
    TDataModule1& dm_;
    Kind kind_;
    QString selected_;
    double actualTotal_ = 0;
    double setTotal_ = 100;
};
