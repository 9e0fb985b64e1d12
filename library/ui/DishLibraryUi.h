#pragma once
// Wires the dish library window into the program: the "成品菜肴库" item of
// the main window's library menu and "编辑" of both dish entry windows.
class TSotra30;
class PlanUi;
class QWidget;

void InstallDishLibraryUi(TSotra30& window, PlanUi& plan);

// The main window's menu item: the dish library window, application-modal.
void OpenDishLibraryWindow(TSotra30& window);
// What the dish entry windows ask for: the shared dish tables closed, then
// the window. Runs from the event loop, once the asking window has gone.
void OpenSWBase(TSotra30& window);
