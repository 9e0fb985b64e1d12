#pragma once
// A change of settings after which the days' stored food values are
// recomputed (the settings dialog's OK, the diners and weight-basis
// pop-ups). The settings files are written first, then each day's food rows
// in a transaction of their own, so a run stopped in between would leave a
// day saying 斤 over amounts kept in grams. Before the first write a record
// in Working/ keeps the settings files as they were and a digest of each
// day's food rows; it goes when the change is done. A change that stops
// part-way (a failed write now, a killed run at the next start) is put
// right from it: a day whose rows were not rewritten gets its settings file
// back, and when no day's rows were, every file goes back. Each day is then
// wholly as before or wholly as changed.
#include "evaluation/OptionStorage.h"

class SettingsChange {
public:
    // Takes the files and the digests and writes the record.
    SettingsChange();
    // Not done: undone as far as it must be (see above). The record goes.
    ~SettingsChange();
    SettingsChange(const SettingsChange&) = delete;
    SettingsChange& operator=(const SettingsChange&) = delete;

    // False when the record could not be written: nothing may be changed then.
    bool recorded() const { return recorded_; }
    static QString recordPath();
    const SettingsSnapshot& before() const { return before_; }

    // Every write and recompute succeeded.
    void done();
    // Puts right what a change stopped part-way left; later calls do nothing.
    void undoUnfinished();

private:
    SettingsSnapshot before_;
    std::map<QString, QByteArray> rows_;  // settings file -> digest of its day's rows
    bool recorded_ = false;
    bool finished_ = false;
};

// At start, before the settings are read: a change that a killed run left
// unfinished is put right and its record removed.
void FinishInterruptedSettingsChange();
