#pragma once
// A typed amount as one command: the food row computed from it and posted
// once, and the day's kept sums updated by the row's difference (no re-add
// of the day, no filter cleared and restored), so the window can show the
// result pages from the kept sums.
#include <QVariant>

class TDataModule1;

// What the window shows the pages on.
struct AmountPages {
    bool planPage = true;   // the plan page, not the category view
};

struct AmountEntry {
    bool written = false;   // the amount is in the row
    bool computed = false;  // the row's nutrients were computed from it: the pages change
    bool moveOn = false;    // the next entry follows (TDataModule1::Append_CYs(recNo))
    int recNo = 0;          // the row's record number
    // The pages may come from the kept sums (the plan page, not in label
    // mode); while those are not current the window refreshes in full.
    bool keptPages = false;
};

// Enters `amount` (a number, or null for an emptied cell) into grid row
// `row` of the shown day's food table (DBTable_CY0). A row without a name
// keeps the amount and says that the name is missing; a food the food table
// does not hold is reported and the row keeps its values. A table error
// leaves the row as it was and goes on to the caller.
AmountEntry EnterAmount(TDataModule1& day, int row, const QVariant& amount, const AmountPages& pages);
