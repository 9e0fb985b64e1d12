#pragma once
// Run-time values the main window holds and the shared routines consult.
// One instance per process; the main window updates it, tests set it up.
#include <QString>

struct RunState {
    QString programFolder;  // absolute, '/' separators, with a trailing '/'
    int referenceMode = 2;  // [参考摄入量方式] Int: 1..4; 4 = nutrition-label mode
    int saveMode = 0;       // 0 = save one day, 1 = save the week
    int currentTab = 0;     // shown workspace: 0..6 Sunday..Saturday, 7 summary

    bool labelMode() const { return referenceMode == 4; }
    // Workspace file prefix: "Yybq" in label mode, else "Sotra".
    QString workspacePrefix() const { return labelMode() ? QStringLiteral("Yybq") : QStringLiteral("Sotra"); }
    // programFolder + relative path ('/' separated).
    QString path(const QString& relative) const { return programFolder + relative; }
};

RunState& runState();
