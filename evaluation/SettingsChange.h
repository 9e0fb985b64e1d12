#pragma once
// A change of settings after which the days' stored food values are
// recomputed (the settings dialog's OK, the diners and weight-basis
// pop-ups). The settings files are written first, then each day's food rows
// in a transaction of their own, so a run stopped in between would leave a
// day saying 斤 over amounts kept in grams. Before the first write a record
// in Working/ keeps the settings files as they were and a digest of each
// day's food rows; it goes when the change is done. A change that stops
// part-way is put right from it. Once every settings file is written the
// record says so, with the days to recompute; from then on a killed run's
// change is finished at the next start: the days whose rows were not yet
// rewritten are recomputed under the new settings. Going back is not sound
// then, since a setting kept only in Options.ini (the carbohydrate
// correction) is shared by the days already recomputed and the others.
// Before that mark, and when a write fails (now or while finishing), a day
// whose rows were not rewritten gets its settings file back, and when no
// day's rows were, every file goes back. When some were, the others hold
// values of the old correction under the new one: the record then keeps
// them, to be recomputed as they are (their units unchanged) by the next
// change, save of days or start, whichever comes first; a save whose
// recompute fails again is not done.
#include <memory>
#include <vector>

#include "evaluation/OptionStorage.h"

class SettingsChange {
public:
    // Finishes what an earlier change left, then takes the files and the
    // digests and writes the record (not when something earlier is left).
    SettingsChange();
    // Not done: undone as far as it must be (see above). The record goes.
    ~SettingsChange();
    SettingsChange(const SettingsChange&) = delete;
    SettingsChange& operator=(const SettingsChange&) = delete;

    // False when the record could not be written: nothing may be changed then.
    bool recorded() const { return recorded_; }
    static QString recordPath();
    const SettingsSnapshot& before() const { return before_; }

    // Every settings file is written and `days` are to be recomputed: a
    // kill from now on is finished forward. False when the mark could not be
    // written. Later calls do nothing.
    bool settingsWritten(const std::vector<int>& days);
    // The change a killed run left after its settings files were written; null when none.
    static std::unique_ptr<SettingsChange> interrupted();
    // The marked days whose rows are still as they were before the change;
    // after a failed write, the days kept for their recompute.
    std::vector<int> daysNotRecomputed() const;
    // Whether the amounts of those days are in the unit the snapshot gives.
    bool convertsUnits() const { return !asTheyAre_; }

    // Every write and recompute succeeded.
    void done();
    // Puts right what a change stopped part-way left; later calls do nothing.
    void undoUnfinished();

private:
    struct Resumed {};
    explicit SettingsChange(Resumed) {}

    SettingsSnapshot before_;
    std::vector<int> days_;  // marked by settingsWritten
    std::map<QString, QByteArray> rows_;  // settings file -> digest of its day's rows
    bool recorded_ = false;
    bool finished_ = false;
    bool forward_ = false;
    bool asTheyAre_ = false;  // only the recompute of days_ is left
};

// The food rows file of day n (Working/Sotra3_s.dat for day 3).
QString DayRowsPath(int n);

// At start, before the settings are read: a change that a killed run left
// before its settings files were all written is undone and its record
// removed; a later one is left for FinishInterruptedSettingsRecompute.
void FinishInterruptedSettingsChange();
