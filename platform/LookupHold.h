#pragma once
// A short stretch of work that takes the files it looks up to stay as it
// found them. While a hold is alive on a thread, ResolvePath resolves a path
// on disk once and IniFile checks a settings file on disk once; later lookups
// of the same path on that thread reuse what was found. A typed amount reads
// the same two settings files some twenty times, and nothing writes them
// meanwhile but IniFile itself (a write through IniFile still reads its file
// afresh, and later readers get what it wrote).
// Holds nest; the outermost one forgets what was found.
#include <QHash>
#include <QSet>
#include <QString>

class LookupHold {
public:
    LookupHold();
    ~LookupHold();
    LookupHold(const LookupHold&) = delete;
    LookupHold& operator=(const LookupHold&) = delete;

    // What this thread's holds found; null when no hold is alive.
    struct Found {
        QHash<QString, QString> resolved;  // folder '\n' relative -> path
        QSet<QString> checkedIni;          // ini files checked on disk
    };
    static Found* found();
};
