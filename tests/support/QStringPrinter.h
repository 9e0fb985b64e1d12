#pragma once
// GoogleTest prints a QString in a failure message as its text in quotes.
// One definition for the test files that want it: files of a folder compile
// together in batches, so a per-file copy would be defined twice.
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
