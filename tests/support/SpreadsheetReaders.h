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
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

namespace spreadsheet_readers {

inline QString dumpScript() { return QStringLiteral(SOTRA_SOURCE_DIR "/tests/support/xlsx_dump.py"); }

// Runs tests/support/xlsx_dump.py on `path`, with `snippet` when given (it sees
// `wb`, the openpyxl workbook, and `path`); returns its standard output.
inline QByteArray RunOpenpyxl(const QString& path, const QString& snippet = {}) {
    QProcess p;
    QStringList args{dumpScript(), path};
    if (!snippet.isEmpty()) args << snippet;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << path.toStdString() << " (is python3-openpyxl installed?): "
                      << p.errorString().toStdString() << "\n"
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

// Converts every sheet of the workbook to UTF-8 CSV with LibreOffice headless
// (a private profile of its own, so parallel tests never share one) and reads
// them back: sheet name -> rows of cells.
inline std::map<QString, CsvSheet> RoundTripWithLibreOffice(const QString& path) {
    std::map<QString, CsvSheet> sheets;
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/sotra-lo-XXXXXX"));
    if (!work.isValid()) {
        ADD_FAILURE() << "no folder for LibreOffice";
        return sheets;
    }
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Separator, quote, UTF-8, first line, -, language, quote all text cells,
    // -, values not as shown, no formulas, -, every sheet into its own file.
    const QString filter = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false,false,false,-1");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), filter,
             QStringLiteral("--outdir"), out, path});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "LibreOffice could not convert " << path.toStdString()
                      << " (is libreoffice-calc-nogui installed?): " << p.errorString().toStdString() << "\n"
                      << p.readAll().toStdString();
        return sheets;
    }
    const QString stem = QFileInfo(path).completeBaseName() + u'-';
    for (const QFileInfo& f : QDir(out).entryInfoList({QStringLiteral("*.csv")}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        QString name = f.completeBaseName();
        if (name.startsWith(stem)) name = name.mid(stem.size());
        sheets[name] = ParseCsv(QString::fromUtf8(file.readAll()));
    }
    if (sheets.empty()) ADD_FAILURE() << "LibreOffice wrote no CSV: " << p.readAll().toStdString();
    return sheets;
}

}  // namespace spreadsheet_readers
