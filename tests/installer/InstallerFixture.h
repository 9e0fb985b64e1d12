#pragma once
// A user's home for installer tests: TestFolder's program and XDG folders
// plus HOME, with a small payload made the way the build makes the real one.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QThread>

#include "core/backup.h"
#include "installer/Installation.h"
#include "installer/SetupFiles.h"
#include "platform/TextCodec.h"
#include "support/TestFolder.h"

// Lets events run until `done()` holds; false when it still does not after
// `ms`. (A QTRY macro ends a GoogleTest test silently, as if it had passed.)
template <class F>
bool EventuallyTrue(F done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

class InstallerHome {
public:
    InstallerHome() : savedHome_(qgetenv("HOME")) {
        home = tf.mkdir("home");
        if (home.endsWith(u'/')) home.chop(1);
        qputenv("HOME", QFile::encodeName(home));
        // TestFolder makes its XDG folders below its root, outside this home.
    }
    ~InstallerHome() { qputenv("HOME", savedHome_); }

    QString folder() const { return home + QStringLiteral("/Melvo277/"); }
    QString desktop() const { return home + QStringLiteral("/Desktop"); }

    TestFolder tf;
    QString home;

private:
    QByteArray savedHome_;
};

struct PayloadFile {
    ScriptLine line;
    QByteArray bytes;
};

// The lines of a small installation; `mark` makes each file's content differ
// between two versions.
inline QList<PayloadFile> SampleFiles(const QByteArray& mark) {
    QList<PayloadFile> f = {
        {{"FileExe", "exename", "Sotra"}, "#!/bin/sh\n# program " + mark + "\n"},
        {{"uninstall", "exename", "Uninstall"}, "#!/bin/sh\n# uninstaller " + mark + "\n"},
        {{"FileIni", "ininame", "Options.ini"}, "[Option]\r\nSaveDefault=0\r\n"},
        {{"FileTxt4", "txtname", QStringLiteral("用户授权协议.txt")}, "agreement " + mark},
        {{"FileTxt5", "txtname", "Setup.log"}, {}},
        {{"FileTxt6", "txtname", "Setup.ini"},
         toGbk(QStringLiteral("[***]\r\n[Form]\r\nCaption=Sotra v2.7.7.16\r\nSerial=02070716\r\nVersion=2.7.7.16\r\n"
                              "SQXY=用户授权协议\r\ndesKtopLink=Sotra277.desktop\r\n[SetupDir]\r\nDirName=Melvo277\r\n"
                              "SetupPath=~/Melvo277\r\n[Run]\r\nFileName=Sotra\r\nRJSize=12\r\n"))},
        {{"Data1", "DBname", "SdbFile/Foodrank.dat"}, "recent foods " + mark},
        {{"Data2", "DBname", "SdbFile/RyNT18.dat"}, "reference table " + mark},
        {{"Data3", "name", "SdbFile/Image/Move1.BMP"}, "picture " + mark},
        {{"Data4", "txtname", "SdbFile/QLr1.txt"}, "quick list " + mark},
        {{"Data5", "name", QStringLiteral("UserFile/食谱范例/正常人群/范例.Dtx")}, "sample day " + mark},
        {{"Data6", "name", "CYLib/CYBaseM.dat"}, "dish library " + mark},
    };
    QList<ScriptLine> script;
    for (const PayloadFile& p : f) script << p.line;
    f[4].bytes = WriteInstallScript(script);
    return f;
}

inline QList<ScriptLine> ScriptOf(const QList<PayloadFile>& files) {
    QList<ScriptLine> s;
    for (const PayloadFile& p : files) s << p.line;
    return s;
}

// Packs the files under their entry names into `dir`/payload.pak.
inline QString MakePayload(const QString& dir, const QList<PayloadFile>& files) {
    const QString stage = dir + QStringLiteral("/stage/");
    QDir(stage).removeRecursively();
    QDir().mkpath(stage);
    QStringList specs;
    for (const PayloadFile& p : files) {
        const QString to = stage + PayloadEntryName(p.line.name, p.line.type);
        if (specs.contains(to)) continue;
        QFile f(to);
        if (f.open(QIODevice::WriteOnly)) f.write(p.bytes);
        specs << to;
    }
    TBackupFile pak;
    pak.setSaveFileID(true);
    pak.setSetArchiveFlag(false);
    const QString out = dir + QStringLiteral("/payload.pak");
    QFile::remove(out);
    return pak.BackupFiles(specs, out) ? out : QString();
}

inline InstallRequest RequestFor(const InstallerHome& h, const QString& payload, const QList<PayloadFile>& files) {
    InstallRequest r;
    r.payload = payload;
    r.folder = h.folder();
    r.script = ScriptOf(files);
    r.setup.caption = QStringLiteral("Sotra v2.7.7.16");
    r.setup.serial = QStringLiteral("02070716");
    r.setup.version = QStringLiteral("2.7.7.16");
    r.setup.desktopLink = QStringLiteral("Sotra277.desktop");
    r.setup.dirName = QStringLiteral("Melvo277");
    r.setup.fileName = QStringLiteral("Sotra");
    r.desktopLink = true;
    return r;
}

// Every entry below root: relative path -> content, "link:" + target for a
// link, "dir" for a folder. Links are not followed.
inline QMap<QString, QByteArray> TreeOf(const QString& root) {
    QMap<QString, QByteArray> out;
    const QString base = QDir(root).absolutePath() + u'/';
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QFileInfo fi(p);
        const QString rel = p.mid(base.size());
        if (fi.isSymLink())
            out[rel] = "link:" + QFile::encodeName(fi.symLinkTarget());
        else if (fi.isDir())
            out[rel] = "dir";
        else {
            QFile f(p);
            out[rel] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
        }
    }
    return out;
}
