// Build step: turns the shipped base data of data/ (UTF-8 TSV files) into the
// table files and archives of the program folder, as data/manifest.tsv lists
// them. Usage: mkdata <data folder> <program folder>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

#include "core/TableLayouts.h"
#include "core/backup.h"
#include "platform/DbTable.h"

namespace {

[[noreturn]] void fail(const QString& msg) {
    std::fprintf(stderr, "mkdata: %s\n", qPrintable(msg));
    std::exit(1);
}

QList<QStringList> readTsv(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) fail("cannot read " + path);
    QList<QStringList> rows;
    const QString text = QString::fromUtf8(f.readAll());
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (line.isEmpty()) continue;
        rows.append(line.split(u'\t'));
    }
    return rows;
}

DbFieldDef fieldOf(const QString& name, const QString& type) {
    if (type == "F") return dbFloat(name);
    if (type == "I") return dbInteger(name);
    if (type.startsWith(u'S')) {
        bool ok = false;
        const int n = type.mid(1).toInt(&ok);
        if (ok && n > 0) return dbString(name, n);
    }
    fail("bad type " + type + " for " + name);
}

DbFieldList layoutFor(const QStringList& header, const QString& type, const QString& overrides) {
    if (type == "layout:food") return FoodCompositionTable().fields;
    if (type == "layout:listcx") return ListCxTable().fields;
    QMap<QString, QString> over;
    for (const QString& item : overrides.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.lastIndexOf(u'=');
        if (eq <= 0) fail("bad override " + item);
        over.insert(item.left(eq), item.mid(eq + 1));
    }
    DbFieldList fields;
    for (const QString& name : header) fields.append(fieldOf(name, over.value(name, type)));
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        if (!header.contains(it.key())) fail("override of an unknown field " + it.key());
    return fields;
}

void makeTable(const QString& source, const QString& target, const QString& type,
               const QString& overrides) {
    QList<QStringList> rows;
    QStringList header;
    if (!source.isEmpty()) {
        rows = readTsv(source);
        if (rows.isEmpty()) fail(source + " has no header");
        header = rows.takeFirst();
    }
    const DbFieldList fields = layoutFor(header, type, overrides);
    QFile::remove(target);
    QDir().mkpath(QFileInfo(target).absolutePath());

    DbTable table;
    table.setFolder(QFileInfo(target).absolutePath() + u'/');
    table.setTableName(QFileInfo(target).fileName());
    table.setFieldDefs(fields);
    table.CreateTable();
    table.Open();
    {
        DbBulkWrite bulk(table);
        for (const QStringList& row : rows) {
            if (row.size() != header.size())
                fail(QStringLiteral("%1: a row has %2 cells, the header %3").arg(source).arg(row.size()).arg(header.size()));
            table.Append();
            for (int i = 0; i < header.size(); ++i) {
                if (row[i].isEmpty()) continue;  // no value
                DbField* f = table.FindField(header[i]);
                if (!f) fail(source + ": the layout has no field " + header[i]);
                if (f->type() == DbFieldType::Float) {
                    bool ok = false;
                    const double v = row[i].toDouble(&ok);
                    if (!ok) fail(source + ": not a number: " + row[i]);
                    f->setAsFloat(v);
                } else if (f->type() == DbFieldType::Integer) {
                    bool ok = false;
                    const qint64 v = row[i].toLongLong(&ok);
                    if (!ok) fail(source + ": not a whole number: " + row[i]);
                    f->setAsInteger(v);
                } else {
                    f->setAsString(row[i]);
                }
            }
            table.Post();
        }
        bulk.commit();
    }
    table.Close();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) fail("usage: mkdata <data folder> <program folder>");
    const QString dataDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/';
    const QString outDir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + u'/';
    QTemporaryDir staging;
    if (!staging.isValid()) fail("no temporary folder");

    QMap<QString, QStringList> archives;  // archive -> staged files
    for (const QStringList& row : readTsv(dataDir + "manifest.tsv")) {
        if (row.value(0).startsWith(u'#')) continue;
        if (row.size() < 4) fail("bad manifest row: " + row.join(u' '));
        const QString source = row[0].isEmpty() ? QString() : dataDir + row[0];
        const QString archive = row[2];
        const QString target = archive.isEmpty() ? outDir + row[1]
                                                 : staging.path() + u'/' + archive + u'/' + row[1];
        makeTable(source, target, row[3], row.value(4));
        if (!archive.isEmpty()) archives[archive].append(target);
    }

    for (auto it = archives.cbegin(); it != archives.cend(); ++it) {
        const QString archive = outDir + it.key();
        QDir().mkpath(QFileInfo(archive).absolutePath());
        QFile::remove(archive);
        TBackupFile packer;
        packer.setSaveFileID(true);
        int error = 0;
        packer.OnError = [&](TBackupFile&, int code, const QString&) { error = code; };
        if (!packer.BackupFiles(it.value(), archive) || error != 0)
            fail(QStringLiteral("packing %1 failed (error %2)").arg(archive).arg(error));
    }

    // The guideline texts are shipped as they are.
    const QDir texts(dataDir + QStringLiteral("XsznText"));
    for (const QString& name : texts.entryList({QStringLiteral("*.rtf")}, QDir::Files)) {
        QDir().mkpath(outDir + QStringLiteral("XsznText"));
        QFile::remove(outDir + QStringLiteral("XsznText/") + name);
        if (!QFile::copy(texts.filePath(name), outDir + QStringLiteral("XsznText/") + name))
            fail("copying " + name + " failed");
    }
    return 0;
}
