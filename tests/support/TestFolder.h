#pragma once
// A fresh program folder for one test: a temporary directory that becomes
// programConfig().programFolder and SOTRA_HOME, with XDG config and data folders
// redirected inside it so nothing of the real user is touched.
#include <QString>
#include <QTemporaryDir>

#include "core/RunState.h"

class TestFolder {
public:
    TestFolder();
    ~TestFolder();

    // Absolute path of the folder, trailing '/'.
    const QString& root() const { return root_; }
    QString path(const QString& relative) const { return root_ + relative; }

    // Creates the parent folders as needed; returns the absolute path.
    QString write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    QString mkdir(const QString& relative) const;

    // Copies the program folder's base data as the build made it
    // (build/basedata: Options.ini, SdbFile/, CYLib/); false when it is missing.
    bool copyBaseData() const;

    // A file of the source tree (for fixtures in tests/data and data/).
    static QString sourcePath(const QString& relative);

private:
    QTemporaryDir dir_;
    QString root_;
    RunState saved_;
    QByteArray savedHome_, savedConfig_, savedData_;
};
