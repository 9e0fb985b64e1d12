#pragma once
// 搜索录入 of dish names: a dish name typed into the dish grid is looked up
// in the dish library (by pinyin initials, then as a fragment), and a found
// library dish is offered for entry in place of the typed one.
#include <QString>
#include <QStringList>

class ProgressSink;

// The library dish matching a typed name: found stays empty when none or
// when several matched (the pick list is then shown and enters the chosen
// dish itself). A missing CYLib/CYBaseM.Dat is reported.
void FindLibraryDish(const QString& name, QString& found, bool& focus);
// Lists the library dishes whose Name contains `text` (as plain text) in
// the pick list; one match is found at once, several show the pick list.
// Returns whether any dish matched.
bool SearchLibraryDishes(const QString& text, QString& found, bool& focus);
// The same listing for each name in order, each dish once (names that
// contain one another match the same dishes).
void ListLibraryDishesByNames(const QStringList& names);

// 搜索录入 after Enter on a dish name: find, ask "录入"/"不录入", and on
// 录入 enter the library dish in place of the current plan dish. Returns
// whether a library dish was entered.
bool OfferLibraryDish(const QString& typedName, ProgressSink* bar);
