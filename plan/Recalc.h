#pragma once
// Recomputing the food rows of a workspace in bulk: after a dish of the
// library was entered, and after the calculation settings changed. The rows
// are written in one transaction and the result pages refresh once.
#include <QString>
#include <QStringList>

class DbTable;
class ProgressSink;
class TDataModule1;

// What the main window does for the recompute routines; it registers itself.
struct RecalcView {
    virtual ~RecalcView() = default;
    // The settings dialog (modal).
    virtual void OpenOptionsDialog() = 0;
    // The default person and calculation settings into the workspace(s).
    virtual void ApplyDefaultSettings() = 0;
};
// Not owned; nullptr: neither happens.
void setRecalcView(RecalcView* view);

// The weight unit name of the current workspace; when it has none, asks
// whether to open the settings dialog (Yes) or take the defaults (No) and
// reads it again (still empty after a cancelled dialog).
QString RequireWeightUnit();

// Every row of DBTable_CY0 (filter off meanwhile) for the workspace's unit.
void RecalcDayFoods(ProgressSink* bar);
// Every row of the shown workspace after a settings change: the day's rows
// with its filters cleared, or the summary's own rows on tab 7. When the
// amounts were entered in another weight unit (`unitBefore`), they are
// converted into the workspace's unit first, so the masses stay.
void RecalcWorkspaceFoods(ProgressSink* bar, const QString& unitBefore = {});

// Recomputes every row of `rows` in view order for the weight unit `unit`
// in one transaction, with the bulk mark set; returns the rows recomputed.
// An empty unit is reported once. Amounts kept in another known unit
// (`unitBefore`) are converted into `unit` in the same transaction.
int RecalcAllRows(DbTable& rows, const QString& unit, ProgressSink* bar, const QString& unitBefore = {});
// The same against an explicit food table and its name list.
int RecalcAllRows(DbTable& rows, DbTable& foods, const QStringList& foodNames, const QString& unit,
                  ProgressSink* bar, const QString& unitBefore = {});

// Sets the data module's hooks (RecalcCurrentFood, RequireWeightUnit,
// RecalcDayFoods) to these routines.
void InstallRecalcHooks(TDataModule1& module);
