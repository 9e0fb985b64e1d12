#pragma once
// Wires the food library into the main window: the food library and query
// menus on the tool bar, the user food file merged at start-up, and the
// "编辑" buttons of the food entry window and the pickers.
class TSotra30;
class PlanUi;

void InstallLibraryUi(TSotra30& window, PlanUi& plan);
