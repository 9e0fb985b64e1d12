#pragma once
// Independent readers for the workbooks the program writes: openpyxl through
// Debian's /usr/bin/python3, and LibreOffice headless converting each sheet to
// UTF-8 CSV. Both fail the test (never skip) when the reader is missing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QCryptographicHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

namespace spreadsheet_readers {

inline QString dumpScript() {
    return QStringLiteral(SOTRA_SOURCE_DIR "/tests/support/xlsx_dump.py");
}

// Runs tests/support/xlsx_dump.py on `path`, with `snippet` when given (it sees
// `wb`, the openpyxl workbook, and `path`); returns its standard output.
inline QByteArray RunOpenpyxl(const QString& path, const QString& snippet = {}) {
    QProcess p;
    QStringList args{dumpScript(), path};
    if (!snippet.isEmpty()) args << snippet;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString()
                      << " (is python3-openpyxl installed?): " << p.errorString().toStdString() << "\n"
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

// The workbook as openpyxl sees it: {"sheets": [{"name", "cells": {"A1": {"v",
// "t" ("n" or "s"), "bold", "size", "fill" ("FEF5D3")}}, "merges": ["A2:A6"],
// "widths": {"A": 16.71}, "rows": {"1": {"bold", "fill", "height"}}, "maxRow",
// "maxCol"}]}.
inline QJsonObject ReadWithOpenpyxl(const QString& path) {
    const QByteArray out = RunOpenpyxl(path);
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(out, &err);
    if (err.error != QJsonParseError::NoError) {
        ADD_FAILURE() << "no JSON from the openpyxl dump: " << err.errorString().toStdString();
        return {};
    }
    return doc.object();
}

// One sheet of ReadWithOpenpyxl by name; an empty object when there is none.
inline QJsonObject SheetNamed(const QJsonObject& book, const QString& name) {
    for (const auto& v : book.value(QStringLiteral("sheets")).toArray())
        if (v.toObject().value(QStringLiteral("name")).toString() == name) return v.toObject();
    return {};
}

struct CsvCell {
    QString text;
    bool quoted = false;  // LibreOffice quotes every text cell, never a number
    bool operator==(const CsvCell&) const = default;
};
using CsvSheet = QList<QList<CsvCell>>;

inline CsvSheet ParseCsv(const QString& text) {
    CsvSheet rows;
    QList<CsvCell> row;
    CsvCell cell;
    bool inQuotes = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (inQuotes) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cell.text += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cell.text += ch;
            }
        } else if (ch == u'"') {
            inQuotes = true;
            cell.quoted = true;
            any = true;
        } else if (ch == u',') {
            row << cell;
            cell = {};
            any = true;
        } else if (ch == u'\n' || ch == u'\r') {
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            row << cell;
            rows << row;
            row.clear();
            cell = {};
            any = false;
        } else {
            cell.text += ch;
            any = true;
        }
    }
    if (any || !cell.text.isEmpty()) {
        row << cell;
        rows << row;
    }
    return rows;
}

// Converts `file` with LibreOffice headless (`filter` as --convert-to takes
// it) and returns the folder that holds what it wrote, named after `file`.
// This is the one way tests run LibreOffice. A workbook is converted once:
// the result is kept in the build tree by the workbook's name, bytes and the
// filter, so another test converting the same bytes (ctest runs each test in
// a process of its own) takes it from there, and one that asks while the
// first converts waits for it. No time limit but ctest's: a loaded machine
// only makes a conversion slower. A failure fails the test (never skips).
inline QString ConvertWithLibreOffice(const QString& file, const QString& filter) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.toStdString();
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(in.readAll());
    hash.addData(QFileInfo(file).fileName().toUtf8() + '\n' + filter.toUtf8());
    const QString cache = QStringLiteral(SOTRA_BINARY_DIR "/tests/libreoffice/");
    QDir().mkpath(cache);
    const QString key = QString::fromLatin1(hash.result().toHex().left(32));
    const QString done = cache + key;
    QLockFile lock(done + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);  // a conversion may take minutes; only a dead holder's lock is stale
    lock.lock();
    if (QFileInfo(done).isDir()) return done;

    QTemporaryDir work(cache + key + QStringLiteral("-XXXXXX"));
    if (!work.isValid()) {
        ADD_FAILURE() << "no folder for LibreOffice in " << cache.toStdString();
        return {};
    }
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A private profile: parallel conversions never share one.
    p.start(QStringLiteral("/usr/bin/soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter,
             QStringLiteral("--outdir"), out, file});
    const bool ran = p.waitForStarted(-1) && p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit &&
                     p.exitCode() == 0;
    if (!ran || QDir(out).isEmpty()) {
        ADD_FAILURE() << "LibreOffice could not convert " << file.toStdString()
                      << " (is libreoffice-calc-nogui installed?): " << p.errorString().toStdString() << "\n"
                      << p.readAll().toStdString();
        return {};
    }
    if (::rename(QFile::encodeName(out).constData(), QFile::encodeName(done).constData()) != 0) {
        ADD_FAILURE() << "cannot keep the conversion in " << done.toStdString();
        return {};
    }
    return done;
}

// Converts every sheet of the workbook to UTF-8 CSV with LibreOffice and
// reads them back: sheet name -> rows of cells.
inline std::map<QString, CsvSheet> RoundTripWithLibreOffice(const QString& path) {
    std::map<QString, CsvSheet> sheets;
    // Separator, quote, UTF-8, first line, -, language, quote all text cells,
    // -, values not as shown, no formulas, -, every sheet into its own file.
    const QString out = ConvertWithLibreOffice(
        path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false,false,false,-1"));
    if (out.isEmpty()) return sheets;
    const QString stem = QFileInfo(path).completeBaseName() + u'-';
    for (const QFileInfo& f : QDir(out).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        QString name = f.completeBaseName();
        if (name.startsWith(stem)) name = name.mid(stem.size());
        sheets[name] = ParseCsv(QString::fromUtf8(file.readAll()));
    }
    if (sheets.empty()) ADD_FAILURE() << "LibreOffice wrote no CSV for " << path.toStdString();
    return sheets;
}

// The workbook as an .xls that LibreOffice wrote, copied to `outDir` under
// the workbook's name; its path, or none after a failure.
inline QString XlsByLibreOffice(const QString& file, const QString& outDir) {
    const QString out = ConvertWithLibreOffice(file, QStringLiteral("xls"));
    if (out.isEmpty()) return {};
    const QString name = QFileInfo(file).completeBaseName() + QStringLiteral(".xls");
    const QString to = outDir + u'/' + name;
    QFile::remove(to);
    if (QFile::copy(out + u'/' + name, to)) return to;
    ADD_FAILURE() << "LibreOffice wrote no " << name.toStdString();
    return {};
}

}  // namespace spreadsheet_readers
