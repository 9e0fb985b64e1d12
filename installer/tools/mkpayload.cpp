// mkpayload: makes MelvoSetup. Writes the install script and the setup
// settings for the install tree, stages every file under its payload entry
// name, packs them into one archive and appends it to the bare installer.
//
//   mkpayload <version> <bare installer> <Sotra> <Uninstall> <base data> <texts> <work> <out>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "core/Unit_Pub_files.h"
#include "core/backup.h"
#include "installer/Payload.h"
#include "installer/SetupFiles.h"
#include "library/DishLibraryFiles.h"
#include "platform/DurableFile.h"
#include "platform/TextCodec.h"

namespace {
int fail(const QString& why) {
    std::fprintf(stderr, "mkpayload: %s\n", why.toUtf8().constData());
    return 1;
}

QString typeOf(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"dat") return QStringLiteral("DBname");
    if (ext == u"txt") return QStringLiteral("txtname");
    if (ext == u"rtf") return QStringLiteral("Txtname");
    if (ext == u"ini") return QStringLiteral("ininame");
    return QStringLiteral("name");
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    return WriteFileDurably(path, bytes).ok;
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 9) return fail(QStringLiteral("usage: mkpayload version bare Sotra Uninstall basedata texts work out"));
    const QString version = a[1], bare = a[2], sotra = a[3], uninstall = a[4];
    const QString base = QDir(a[5]).absolutePath() + u'/', texts = QDir(a[6]).absolutePath() + u'/';
    const QString work = QDir(a[7]).absolutePath() + u'/', out = a[8];

    const QStringList v = version.split(u'.');
    if (v.size() != 4) return fail(QStringLiteral("version must have four parts: ") + version);
    QString serial;
    for (const QString& p : v) serial += QStringLiteral("%1").arg(p.toInt(), 2, 10, QLatin1Char('0'));
    const QString shortVersion = v[0] + v[1] + v[2];
    const QString dirName = QStringLiteral("Melvo") + shortVersion;

    // Sources of the lines, in install order: the program, the uninstaller,
    // the settings, the texts, the script and settings of the setup itself,
    // then the base data.
    struct Item {
        ScriptLine line;
        QString source;
    };
    QList<Item> items = {
        {{"FileExe", "exename", "Sotra"}, sotra},
        {{"uninstall", "exename", "Uninstall"}, uninstall},
        {{"FileIni", "ininame", "Options.ini"}, base + "Options.ini"},
        {{"FileTxt1", "txtname", "History.txt"}, texts + "History.txt"},
        {{"FileTxt2", "txtname", "Readme.txt"}, texts + "Readme.txt"},
        {{"FileTxt4", "txtname", QStringLiteral("用户授权协议.txt")}, texts + QStringLiteral("用户授权协议.txt")},
        {{"FileTxt5", "txtname", "Setup.log"}, work + "Setup.log"},
        {{"FileTxt6", "txtname", "Setup.ini"}, work + "Setup.ini"},
    };
    QStringList data;
    QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = it.next().mid(base.size());
        if (rel != u"stamp" && rel != u"Options.ini") data << rel;
    }
    data.sort();
    for (int i = 0; i < data.size(); ++i)
        items.append({{QStringLiteral("Data%1").arg(i + 1), typeOf(data[i]), data[i]}, base + data[i]});

    // The sample dish library: the library the build makes, as a dish library
    // file the user can open beside a library of their own.
    QStringList library;
    for (const char* f : {"CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat", "CyButton.lbs"})
        if (QFileInfo::exists(base + "CYLib/" + f)) library << base + "CYLib/" + f;
    const QString sample = work + QStringLiteral("sample.Cys");
    if (library.size() < 3 || !PackDishLibrary(library, sample))
        return fail(QStringLiteral("cannot pack the sample dish library from ") + base + "CYLib/");
    items.append({{QStringLiteral("Data%1").arg(data.size() + 1), QStringLiteral("name"),
                   QStringLiteral("UserFile/用户菜肴库范例.Cys")},
                  sample});

    QList<ScriptLine> script;
    for (const Item& i : std::as_const(items)) script << i.line;
    if (!writeBytes(work + "Setup.log", WriteInstallScript(script))) return fail("cannot write Setup.log");

    qint64 bytes = 0;
    for (const Item& i : std::as_const(items)) bytes += QFileInfo(i.source).size();
    const QString ini = QStringLiteral(
                            "[***]\r\n[Form]\r\nCaption=Sotra v%1\r\nSerial=%2\r\nVersion=%1\r\nSQXY=用户授权协议\r\n"
                            "desKtopLink=Sotra%3.desktop\r\n[SetupDir]\r\nDirName=%4\r\nSetupPath=~/%4\r\n"
                            "[Run]\r\nFileName=Sotra\r\nRJSize=%5\r\n")
                            .arg(version, serial, shortVersion, dirName)
                            .arg((bytes + (1 << 20) - 1) >> 20);
    if (!writeBytes(work + "Setup.ini", toGbk(ini))) return fail("cannot write Setup.ini");

    // Each file under its entry name, so the archive's names say which
    // script line they serve.
    const QString stage = work + "stage/";
    QDir().mkpath(stage);
    QStringList specs;
    for (const Item& i : std::as_const(items)) {
        const QString to = stage + PayloadEntryName(i.line.name, i.line.type);
        if (!CopyFileTo(i.source, to)) return fail(QStringLiteral("cannot stage ") + i.source);
        specs << to;
    }
    TBackupFile pak;
    pak.setSaveFileID(true);
    pak.setSetArchiveFlag(false);
    pak.setCompressionLevel(clDefault);
    pak.setBackupTitle(QStringLiteral("Sotra ") + version);
    pak.OnError = [](TBackupFile&, int, const QString& text) { fail(text); };
    if (!pak.BackupFiles(specs, work + "payload.pak")) return fail("cannot pack the payload");
    if (!AppendPayload(bare, work + "payload.pak", out)) return fail(QStringLiteral("cannot write ") + out);
    return 0;
}
