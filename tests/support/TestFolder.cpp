/*
 * Gives each test its own program folder in a temporary directory. The constructor saves the run
 * state and three environment variables, points SOTRA_HOME and the XDG config and data folders
 * into the directory, resets the run state and sets the program folder; the destructor restores
 * all of these. The file helpers resolve their paths against root_.
 */
#include "support/TestFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>


namespace {
QByteArray swapEnv(const char* name, const QByteArray& value) {
    // An unset variable comes back as a null QByteArray, which restoreEnv turns into an unset
    // rather than an empty value.
    QByteArray old = qgetenv(name);
    qputenv(name, value);
    return old;
}
void restoreEnv(const char* name, const QByteArray& value) {
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}
}  // namespace

// saved_ copies runState() in the initializer list, before the body resets it; dir_ is declared
// first, so the directory exists when root_ is built.
TestFolder::TestFolder() : saved_(runState()) {
    root_ = QDir(dir_.path()).absolutePath() + u'/';
    QDir().mkpath(root_ + ".xdg/config");
    QDir().mkpath(root_ + ".xdg/data");
    savedHome_ = swapEnv("SOTRA_HOME", root_.toUtf8());
    savedConfig_ = swapEnv("XDG_CONFIG_HOME", (root_ + ".xdg/config").toUtf8());
    savedData_ = swapEnv("XDG_DATA_HOME", (root_ + ".xdg/data").toUtf8());
    // The reset comes before setProgramFolder, matching the destructor's restore-then-set order.
    runState() = RunState{};
    setProgramFolder(root_);
}

TestFolder::~TestFolder() {
    runState() = saved_;
    setProgramFolder(saved_.config.programFolder);
    restoreEnv("SOTRA_HOME", savedHome_);
    restoreEnv("XDG_CONFIG_HOME", savedConfig_);
    restoreEnv("XDG_DATA_HOME", savedData_);
}

QString TestFolder::write(const QString& relative, const QByteArray& bytes) const {
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    // A failed open writes nothing, yet the path is still returned.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return p;
}

QByteArray TestFolder::read(const QString& relative) const {
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString TestFolder::mkdir(const QString& relative) const {
    QDir().mkpath(path(relative));
    return path(relative);
}

QString TestFolder::sourcePath(const QString& relative) {
    return QStringLiteral(SOTRA_SOURCE_DIR "/") + relative;
}

bool TestFolder::copyBaseData() const {
    const QString base = QStringLiteral(SOTRA_BINARY_DIR "/basedata/");
    // Without the stamp file the base data counts as absent.
    if (!QFileInfo::exists(base + "stamp")) return false;
    QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        // Strips the base prefix: ".../basedata/SdbFile/x.db" becomes "SdbFile/x.db".
        const QString relative = from.mid(base.size());
        if (relative == "stamp") continue;
        const QString to = path(relative);
        QDir().mkpath(QFileInfo(to).absolutePath());
        // QFile::copy does not overwrite, so an existing file is removed first.
        QFile::remove(to);
        // Stops at the first failed copy, leaving the files already copied in place.
        if (!QFile::copy(from, to)) return false;
        // Owner read and write, so a test can change the copies whatever the build files' modes.
        QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}
