#pragma once
// The shipped source tables (data/..., tab-separated with a head line) read
// apart from the program, for what a page or row must show.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "support/TestFolder.h"

// Column `column` of row `rowNo` (1-based), or of the row whose `keyColumn`
// holds `key`; empty when there is none.
inline QString ShippedCell(const QString& file, const QString& column, int rowNo, const QString& keyColumn = {},
                           const QString& key = {}) {
    QFile f(TestFolder::sourcePath(file));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QTextStream in(&f);
    const QStringList head = in.readLine().split(u'\t');
    const int c = int(head.indexOf(column)), k = int(head.indexOf(keyColumn));
    if (c < 0 || (!keyColumn.isEmpty() && k < 0)) return {};
    for (int r = 1; !in.atEnd(); ++r) {
        const QStringList row = in.readLine().split(u'\t');
        if (keyColumn.isEmpty() ? r == rowNo : row.value(k) == key) return row.value(c);
    }
    return {};
}
