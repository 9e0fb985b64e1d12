#pragma once
// The Python tools of the test tree: independent readers and writers of the
// program's file formats, so that a file is checked by code that is not ours.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "platform/DbTypes.h"
#include "support/TestFolder.h"

// Runs `tool` (a path below the source root) with `args` and `input` on its
// standard input; its standard output. A run that fails is a test failure.
inline QByteArray runPythonTool(const QString& tool, const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{TestFolder::sourcePath(tool)} + args);
    if (!p.waitForStarted()) return "<no python>";
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return p.readAllStandardOutput();
}

// A table file written by Python's sqlite3 through `tool`'s write-table;
// repeat > 0 writes the first row that often.
inline QByteArray pythonWrittenTable(const QString& tool, const DbFieldList& fields,
                                     const QList<QJsonArray>& rows, bool trigger = false, int repeat = 0) {
    QTemporaryDir d;
    const QString out = d.path() + QStringLiteral("/t.dat");
    QJsonArray all, defs;
    for (const QJsonArray& r : rows) all.append(r);
    for (const DbFieldDef& f : fields) defs.append(QJsonArray{f.name, dbTypeName(f.type), f.size});
    QJsonObject request{{"fields", defs}, {"rows", all}, {"trigger", trigger}};
    if (repeat) request["repeat"] = repeat;
    runPythonTool(tool, {QStringLiteral("write-table"), out}, QJsonDocument(request).toJson());
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
