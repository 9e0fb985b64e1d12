#pragma once
// A program folder of its own for a started program: the build's base data
// (SOTRA_BASEDATA_DIR) copied in, the user's folders kept inside it, and the
// environment that points the program there. Days without settings take the
// defaults: a first start's settings dialog would wait for an answer.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "platform/IniFile.h"

struct ProgramHome {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    ProgramHome() {
        const QString root = dir.path() + u'/';
        const QString base = QStringLiteral(SOTRA_BASEDATA_DIR "/");
        QDirIterator it(base, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = root + from.mid(base.size());
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(from, to);
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        for (const char* sub : {".config", ".local/share", ".runtime"}) QDir().mkpath(root + sub);
        QFile(root + ".runtime").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("SOTRA_HOME"), root);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + ".config");
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + ".local/share");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + ".runtime");
        IniFile(root + "Options.ini").writeInteger(QStringLiteral("Option"), QStringLiteral("WindowsOnOff"), 0);
    }
};
