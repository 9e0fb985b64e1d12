#pragma once
// The program's window running in this process on a test folder with the
// base data, its single-instance guard answering requests, as an installer
// or the uninstaller meets it. Make the ScriptedPrompter first.
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "core/DataModule.h"
#include "platform/SingleInstance.h"
#include "platform/ui/InstanceRequests.h"
#include "support/ProgramWindow.h"
#include "support/TestFolder.h"

// A runtime folder with a short name: the socket's path must fit its address.
struct ShortRuntimeFolder {
    QTemporaryDir dir{QStringLiteral("/tmp/si-XXXXXX")};
    QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    ShortRuntimeFolder() { qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path())); }
    ~ShortRuntimeFolder() {
        if (saved.isNull()) qunsetenv("XDG_RUNTIME_DIR");
        else qputenv("XDG_RUNTIME_DIR", saved);
    }
};

struct RunningProgram {
    TestFolder tf;
    ShortRuntimeFolder runtime;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TSotra30> window;
    std::unique_ptr<SingleInstance> guard;

    // False when the base data is missing or the window or guard cannot be had.
    bool start() {
        if (!tf.copyBaseData()) return false;
        dm = std::make_unique<TDataModule1>();
        window = makeProgramWindow();
        if (!window) return false;
        window->show();
        QApplication::processEvents();
        guard = std::make_unique<SingleInstance>();
        if (guard->CheckPreviousInstance() || guard->serverName().isEmpty()) return false;
        AnswerInstanceRequests(*guard, *window);
        return true;
    }
    ~RunningProgram() {
        guard.reset();
        window.reset();
        dm.reset();
    }
};
