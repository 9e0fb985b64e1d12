/*
 * Looks up a dish name typed into the plan in the dish library and offers a found dish for entry.
 * FindLibraryDish first checks that the library file exists and empties the pick list table
 * DBTable_CX. It then matches the name by initials against the known dish names. If nothing
 * matches, it falls back to a substring scan of DBTable_CyBaseM. One hit comes back in `found`;
 * several fill DBTable_CX and open the pick list. OfferLibraryDish opens the library tables, runs
 * that lookup, asks the user, and on the first answer enters the dish and puts the shown record
 * positions back.
 */
#include "plan/LibraryDishSearch.h"

#include <QSet>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "plan/FoodNutrients.h"
#include "plan/PlanGrids.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"

namespace {

// Dereferences DataModule1() as is, so every caller here relies on the data module already
// existing.
TDataModule1& dm() {
    return *DataModule1();
}

// The request is for dishes with target PickLibraryDishIntoMeal, so the row the user picks goes
// into the current meal. Nothing happens when no nutrients view is returned.
void showPickList() {
    if (FoodNutrientsView* v = foodNutrientsView()) v->ShowPickList({PickDishes, PickLibraryDishIntoMeal});
}

// Appends every library dish whose Name contains text; returns the count.
// `listed`: names already in the list, which are not added again.
int appendDishesContaining(const QString& text, QSet<QString>* listed = nullptr) {
    DbTable& lib = dm().DBTable_CyBaseM;
    DbTable& list = dm().DBTable_CX;
    // Either table closed gives 0 hits and leaves both untouched.
    if (!lib.Active() || !list.Active()) return 0;
    // The library is scanned unfiltered, whatever category it was showing, and the filter is not
    // put back here.
    lib.clearFilter();
    int hits = 0;
    DbBulkWrite tx(list);
    for (lib.First(); !lib.Eof(); lib.Next()) {
        const QString n = lib.FieldByName(Field::Name).asString();
        // The match is case-sensitive, and an empty `text` matches every name.
        if (!n.contains(text)) continue;
        // Example: the names "ab" and "abc" both match dish "abcd"; `listed` lets only the first
        // one append it.
        if (listed) {
            if (listed->contains(n)) continue;
            listed->insert(n);
        }
        list.Append();
        list.FieldByName(Field::Name).setAsString(n);
        list.FieldByName(Field::Group1).setValue(lib.FieldByName(Field::Category).value());
        list.Post();
        ++hits;
    }
    tx.commit();
    return hits;
}

}  // namespace

bool SearchLibraryDishes(const QString& text, QString& found, bool& focus) {
    // Appends to whatever DBTable_CX already holds, so RecordCount below counts earlier rows too;
    // FindLibraryDish empties it first.
    const int hits = appendDishesContaining(text);
    DbTable& list = dm().DBTable_CX;
    // A single row is returned at once without showing the list; an empty list leaves `found` as
    // it was.
    if (list.Active() && list.RecordCount() == 1) {
        list.First();
        found = list.FieldByName(Field::Name).asString();
    } else if (list.Active() && list.RecordCount() > 1) {
        showPickList();
    }
    focus = true;
    return hits > 0;
}

void ListLibraryDishesByNames(const QStringList& names) {
    QSet<QString> listed;
    for (const QString& n : names) appendDishesContaining(n, &listed);
}

void FindLibraryDish(const QString& name, QString& found, bool& focus) {
    found.clear();
    // `found` is cleared before the early returns, so every failure leaves it empty.
    if (name.isEmpty()) return;
    RunState& rs = runState();
    if (FindPathNoCase(rs.config.programFolder, QStringLiteral("CYLib/CYBaseM.Dat")).isEmpty()) {
        prompter().message(QStringLiteral("操作提示"), QStringLiteral(" 文件丢失！(00892) "), MsgIcon::Warning,
                           MbOk, MbOk);
        return;
    }
    // Emptied before either search, so the counts reflect only this lookup.
    ResetListCx(dm().DBTable_CX);
    const QStringList lines = MatchNamesByInitials(rs.names.DishNameList, name);
    if (lines.isEmpty()) {
        SearchLibraryDishes(name, found, focus);
    } else if (lines.size() == 1) {
        found = lines.first();
    } else {
        // Each initials match is used again as a substring, so the list can hold more dishes than
        // `lines`.
        ListLibraryDishesByNames(lines);
        showPickList();
    }
}

bool OfferLibraryDish(const QString& typedName, ProgressSink* bar) {
    RunState& rs = runState();
    OpenCyLibTables();
    QString found;
    bool focus = false;
    FindLibraryDish(typedName, found, focus);
    bool entered = false;
    if (!found.isEmpty()) {
        DbTable& dishes = dm().DBTable_MCY0;
        // A remembered row of -1 means the last dish: with 5 dishes, row 5 is made current before
        // the question.
        dishes.setRecNo(rs.shown.currentDishRecNo == -1 ? dishes.RecordCount() : rs.shown.currentDishRecNo);
        const int answer = UserDlg1(QStringLiteral("\r从菜肴库找到“ ") + found + QStringLiteral(" ”，是否录入？"),
                                    {QStringLiteral("录入"), QStringLiteral("不录入")});
        // Answer 0 is the first button; any other answer enters nothing and returns false.
        if (answer == 0) {
            // XZZL is read with default 1; 1 gives factor 1.0, and any other value gives 0.0, the
            // same rule as PickedDishFactor.
            const bool keep = IniFile(OptionsIniPath()).readInteger(QStringLiteral("CYBase"),
                                                                    QStringLiteral("XZZL"), 1) == 1;
            EnterLibraryDish(found, QStringLiteral("1"), bar, keep ? 1.0 : 0.0);
            // Puts back the positions kept in rs.shown, not ones saved in this function.
            RestoreRecordPositions(rs.shown.currentDishRecNo, rs.shown.currentFoodRecNo);
            entered = true;
        }
    }
    return entered;
}
