#pragma once
// Wires the parts of the program into the main window, as the program start
// does it (tests that drive the whole program wire it the same way).
#include <QStringList>

class TSotra30;

// Installs every part; ends with UnsetProgramHooks, and says on the error
// channel which hook no part set.
void InstallProgramParts(TSotra30& window);

// The program's start after InstallProgramParts: the window placed and shown,
// and filled right after its first frame (TSotra30::FillWindowAfterFirstFrame).
void ShowProgramWindow(TSotra30& window);

// The hooks and callbacks the parts must set, by name, that are still unset
// (the window's hooks, the plan part's, the data module's, the workspace
// summary's, the settings dialog's help lookup). Those named by
// HooksAwaitingUnbuiltParts are not counted.
QStringList UnsetProgramHooks(const TSotra30& window);

// The hooks whose part is not built yet; an unset one of them does nothing.
const QStringList& HooksAwaitingUnbuiltParts();
