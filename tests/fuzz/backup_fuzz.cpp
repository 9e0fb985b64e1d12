// Fuzzes the archive reader: the header and file list reader and a full
// restore into a scratch folder. Every input must end with a result, never a
// crash, and nothing may appear outside the scratch folder.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/backup.h"

namespace {
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

int countFiles(const QString& root) {
    int n = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString root = scratch().path();
    const QString archive = root + QStringLiteral("/in.dtx");
    const QString target = root + QStringLiteral("/box/t");
    {
        QFile f(archive);
        if (!f.open(QIODevice::WriteOnly)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TBackupFile bf;
    bf.OnError = [](TBackupFile&, int, const QString&) {};
    bf.OnNeedDisk = [](TBackupFile&, quint16, bool& cont) { cont = false; };
    bf.setRestoreFullPath(size > 0 && (data[0] & 1));

    QStringList list;
    QString title;
    bf.ReadArchiveInfo(archive, list, title);
    bf.RestoreArchive(archive, target);

    // Only the archive itself and what landed below the target may exist.
    const int all = countFiles(root);
    const int inside = countFiles(target);
    if (all != inside + 1) {
        std::fprintf(stderr, "file written outside the target folder\n");
        std::abort();
    }
    QDir(root + QStringLiteral("/box")).removeRecursively();
    return 0;
}
