#pragma once
// Finding files whatever the letter case of their names. Stored names come
// from Windows (any case, "\" separators) while the disk is case-sensitive.
#include <QString>
#include <QStringList>

// The parts of a stored path split at "/" and "\"; empty and "." parts are
// dropped ("..\a" gives "..", "a": callers decide what to make of "..").
QStringList SplitStoredPath(const QString& stored);
// The file-name part of a stored name; empty when that part is empty, "." or
// "..".
QString StoredFileName(const QString& stored);

// The existing file or folder `relative` below `folder`, matching each part of
// `relative` without regard to case: an exact match wins, otherwise the
// first of the case-insensitive matches in code-point order. Empty when
// nothing matches or when `relative` holds a ".." part (the result always
// stays below `folder`). A trailing separator of `relative` is kept.
QString FindPathNoCase(const QString& folder, const QString& relative);

// The path to use for `relative` below `folder`: the leading parts that exist
// in their on-disk spelling, the rest as given (so a file about to be created
// lands beside its existing folder). Empty when `relative` holds "..".
QString ResolvePath(const QString& folder, const QString& relative);
