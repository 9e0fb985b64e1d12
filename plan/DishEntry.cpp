/*
 * Drives dish entry from the dish library, as a docked panel or a modal form that differ only in
 * prompt texts and the meal check. FormShow opens the library's name table, and SelectDish filters
 * it and DBTable_CyBaseM to one dish and keeps that dish's stored total. EnterDish relies on that
 * selection for its zero-total test and its scale factor. The set total the user can type starts
 * from the CYZL option, and it returns to that default whenever another dish is selected.
 */
#include "plan/DishEntry.h"

#include <cmath>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbFilter.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"

namespace {


void warnYes(const QString& text) {
    prompter().message(QString(), text, MsgIcon::Warning, MbYes, MbYes);
}

void showLibraryClosed() {
    prompter().message(QString(), QStringLiteral("菜肴库打开失败，不能录入菜肴。"), MsgIcon::Warning, MbOk,
                       MbOk);
}

}  // namespace

// Fills exactly 16 captions, read from sections "1" to "16" under the key Caption. Returns false
// with the list left empty when CyButton.lbs is not found in the program folder.
bool ReadDishCategoryCaptions(QStringList& captions) {
    captions.clear();
    const QString path = FindPathNoCase(programConfig().programFolder, QStringLiteral("CYLib/CyButton.lbs"));
    if (path.isEmpty()) return false;
    const IniFile ini(path);
    for (int n = 1; n <= 16; ++n) captions << ini.readString(QString::number(n), QStringLiteral("Caption"));
    return true;
}

// Packs the non-empty captions into consecutive positions and keeps each caption's own index
// beside it. For example, captions "A", "", "B" give (0, 0, A) and (1, 2, B), while the modal
// layout below gives (0, 0, A) and (2, 2, B).
QList<DishCategoryButton> DockedCategoryButtons(const QStringList& captions) {
    QList<DishCategoryButton> out;
    for (int i = 0; i < captions.size() && i < 16; ++i)
        if (!captions[i].isEmpty()) out.append({int(out.size()), i, captions[i]});
    return out;
}

QList<DishCategoryButton> ModalCategoryButtons(const QStringList& captions) {
    QList<DishCategoryButton> out;
    for (int i = 0; i < captions.size() && i < 16; ++i)
        if (!captions[i].isEmpty()) out.append({i, i, captions[i]});
    return out;
}

// The check !(v > 0) rejects zero, negatives and NaN, and isfinite rejects infinity. For example,
// " 12.5 " gives 12.5, while "0" or "abc" give none.
std::optional<double> ParseSetTotal(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !(v > 0) || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Scales each stored value to the target total. Index 0 goes through RoundHalfEven and the others
// are rounded to one decimal. A value that is not stored stays none, and a missing or non-positive
// total shows "0". For example, target 100, total 500 and a stored 25.3 give 5.06, shown as 5.1.
std::array<std::optional<QString>, 4> DishNutrientTexts(std::optional<double> total,
                                                        const std::array<std::optional<double>, 4>& stored,
                                                        double target) {
    std::array<std::optional<QString>, 4> out;
    for (size_t i = 0; i < 4; ++i) {
        if (!stored[i]) continue;
        if (!total || !(*total > 0)) {
            out[i] = QStringLiteral("0");
            continue;
        }
        const double v = target / *total * *stored[i];
        out[i] = FloatToText(i == 0 ? RoundHalfEven(v) : RoundToDecimals(1, v));
    }
    return out;
}

DishEntry::DishEntry(TDataModule1& dm, Kind kind) : dm_(dm), kind_(kind), setTotal_(DefaultSetTotal()) {}

// A CYZL of zero or less falls back to 100, so the set total is always positive.
double DishEntry::DefaultSetTotal() {
    const int v = ReadOptionInteger(QStringLiteral("CYBase"), QStringLiteral("CYZL"), 100);
    return v > 0 ? v : 100;
}

bool DishEntry::nameTableOpen() { return dm_.DBTable_CYName.Active(); }

bool DishEntry::FormShow() {
    // Resets the set total on every show, whichever dish was selected before.
    setTotal_ = DefaultSetTotal();
    // Open failures leave tables closed; the checks below and at entry say so.
    RefreshCyWorkCopy();
    OpenUserCYName();
    if (!nameTableOpen()) {
        showLibraryClosed();
        return false;
    }
    return true;
}

// Closes the name table and the three library tables that FormShow and EnterDish open.
void DishEntry::FormClose() {
    for (DbTable* t : {&dm_.DBTable_CYName, &dm_.DBTable_CyBaseM, &dm_.DBTable_CyBaseS, &dm_.DBTable_CyBaseT})
        t->Close();
}

QStringList DishEntry::ButtonDBAppend(int c) {
    QStringList names;
    if (!nameTableOpen()) return names;
    DbTable& t = dm_.DBTable_CYName;
    // Categories 0 to 15 filter the names. Any other value lists every dish, and the library table
    // then gets category 16.
    if (c >= 0 && c < 16)
        t.setFilter(DbFilter::Equal(Field::Category, QString::number(c)));
    else
        t.clearFilter();
    if (dm_.DBTable_CyBaseM.Active()) FilterDishCategory(c >= 0 && c < 16 ? c : 16);
    for (t.First(); !t.Eof(); t.Next()) {
        const QString n = t.FieldByName(Field::Name).asString();
        if (!n.isEmpty()) names << n;
    }
    return names;
}

QStringList DishEntry::FindDish(const QString& text) {
    const bool docked = kind_ == Kind::Docked;
    if (text.isEmpty()) {
        prompter().info(QString(), docked ? QStringLiteral("请输入食物名称或其关键字")
                                          : QStringLiteral("请输入要查找的食物名"));
        return {};
    }
    QStringList hits;
    if (nameTableOpen()) {
        DbTable& t = dm_.DBTable_CYName;
        // Searches the whole name table, which drops the filter of a category button, by plain
        // substring match.
        t.clearFilter();
        for (t.First(); !t.Eof(); t.Next()) {
            const QString n = t.FieldByName(Field::Name).asString();
            if (!n.isEmpty() && n.contains(text)) hits << n;
        }
    }
    if (hits.isEmpty())
        prompter().info(QString(), docked ? QStringLiteral(" 没有此菜肴") : QStringLiteral("没有这种菜肴"));
    return hits;
}

namespace {
std::array<std::optional<double>, 4> dishValues(DbTable& m) {
    std::array<std::optional<double>, 4> v;
    if (!m.Active() || m.IsEmpty()) return v;
    // Reads fields Y02 to Y05 of the current library row; a field with no value stays none.
    for (int i = 0; i < 4; ++i) v[size_t(i)] = m.FieldByName(QStringLiteral("Y0%1").arg(i + 2)).optFloat();
    return v;
}
}  // namespace

std::array<std::optional<QString>, 4> DishEntry::ShowDishNutrients() {
    DbTable& m = dm_.DBTable_CyBaseM;
    if (!m.Active() || m.IsEmpty()) return {};
    const int cyzl = ReadOptionInteger(QStringLiteral("CYBase"), QStringLiteral("CYZL"), 100);
    return DishNutrientTexts(m.FieldByName(Field::Total).optFloat(), dishValues(m), cyzl);
}

std::array<std::optional<QString>, 4> DishEntry::StoredDishNutrients() {
    std::array<std::optional<QString>, 4> out;
    const auto v = dishValues(dm_.DBTable_CyBaseM);
    for (size_t i = 0; i < 4; ++i)
        if (v[i]) out[i] = FloatToText(*v[i]);
    return out;
}

void DishEntry::SelectDish(const QString& name) {
    // Starts at 0, so a missing name, a closed table or a dish without a total makes EnterDish
    // refuse it as a zero total.
    actualTotal_ = 0;
    if (!name.isEmpty() && nameTableOpen()) {
        DbTable& t = dm_.DBTable_CYName;
        t.setFilter(DbFilter::Equal(Field::Name, name));
        if (dm_.DBTable_CyBaseM.Active()) dm_.DBTable_CyBaseM.setFilter(DbFilter::Equal(Field::Name, name));
        if (!t.IsEmpty())
            if (const auto v = t.FieldByName(Field::Total).optFloat()) actualTotal_ = *v;
    }
    // A dish chosen again keeps the set total the user typed for it.
    if (name != selected_) setTotal_ = DefaultSetTotal();
    selected_ = name;
}

DishEntry::Outcome DishEntry::EnterDish(const QString& name, bool useSetTotal, const QString& setTotalText,
                                        ProgressSink* bar) {
    // On the docked panel a refused meal check stops everything before any other test.
    if (kind_ == Kind::Docked && checkMeal && !checkMeal()) return Outcome::MealRefused;
    if (name.isEmpty()) return Outcome::NoDish;
    if (!nameTableOpen()) {
        showLibraryClosed();
        return Outcome::LibraryClosed;
    }
    // The zero-total test reads this dish's own row, wherever a search left the table.
    const QString typed = setTotalText;
    // The same name as before keeps the total read at its selection.
    if (name != selected_) SelectDish(name);
    if (actualTotal_ == 0) {
        warnYes(kind_ == Kind::Docked
                    ? QStringLiteral("此菜肴总量为零，数据异常不能录入。\r请点击[编辑]按钮，进入菜肴库编辑此菜肴，可修正菜肴总量。")
                    : QStringLiteral("此菜肴总量为零，数据异常不能录入。\r请点击[编辑]按钮，进入菜肴库编辑此菜肴，修正菜肴总量后再录入。"));
        return Outcome::ZeroTotal;
    }
    // A set total of 0 would read as "scale to CYZL" further down.
    std::optional<double> set;
    if (useSetTotal) {
        set = ParseSetTotal(typed);
        if (!set) {
            warnYes(QStringLiteral("设定总量必须大于零，请重新输入。"));
            return Outcome::BadSetTotal;
        }
        setTotal_ = *set;
    }

    const RunState& rs = runState();
    Outcome outcome = Outcome::NotEntered;
    int count = 0;
    // A true result means the name is already entered, and nothing is written then.
    if (CountDishName(name, count)) {
        warnYes(rs.shown.currentMeal != kAllDay
                    ? QStringLiteral("在") + rs.shown.currentMeal + QStringLiteral("中已有相同的菜肴名称，不能重复录入。")
                    : QStringLiteral("已有相同的菜肴名称，不能重复录入！\r可点击另一个餐别按钮再录入试试。"));
        outcome = Outcome::Duplicate;
    } else {
        OpenCyLibTables();
        if (!dm_.DBTable_CyBaseM.Active() || !dm_.DBTable_CyBaseS.Active()) {
            showLibraryClosed();
            return Outcome::LibraryClosed;
        }
        // A negative total enters nothing and returns NotEntered. The scale is the set total over
        // the dish total, so a set 200 on a dish of 800 gives 0.25.
        if (actualTotal_ > 0) {
            try {
                EnterLibraryDish(name, QStringLiteral("2"), bar, useSetTotal ? *set / actualTotal_ : 1.0);
            } catch (const DbError&) {
                // A row whose post failed must not stay pending in the grids,
                // and the meal's view comes back.
                for (DbTable* t : {&dm_.DBTable_MCY0, &dm_.DBTable_CY0})
                    if (t->State() != DbState::Browse) t->Cancel();
                // An error while restoring the filters is swallowed, so the caller gets the
                // original DbError.
                try {
                    RestoreMealFilters(0, 0);
                } catch (const DbError&) {
                }
                throw;
            }
            if (enableSaveMenus) enableSaveMenus();
            outcome = Outcome::Entered;
        }
    }
    // Runs for Duplicate and NotEntered too. Save mode 1 always writes slot 10, and any other mode
    // writes the shown tab.
    if (ReadSaveMode().mode == 1)
        WriteSaveAlter(QStringLiteral("1"), 10);
    else
        WriteSaveAlter(QStringLiteral("1"), rs.shown.currentTab);
    return outcome;
}
