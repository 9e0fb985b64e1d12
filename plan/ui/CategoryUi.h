#pragma once
// The window side of the category view (page 分类: its buttons and the
// category label) and of "存入菜肴库" (the category items of the dish grid's
// menu and of the 操作 menu), and the library look-up of a typed dish name.
class PlanUi;
class TSotra30;

// Sets the window's category hooks and connects the buttons and menu items;
// after InstallPlanUi, which creates the menu items. The plan part asks
// the dish library for a typed dish name in 搜索录入 mode.
void InstallCategoryUi(TSotra30& window, PlanUi& plan);
