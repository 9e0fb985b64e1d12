#pragma once
// "打印当前菜肴" and "打印预览" of the dish library window: the recipe
// printout of the current dish, printed or previewed.
class TDataModule1;

// Nothing is printed for a dish without ingredient rows.
void PrintCurrentDish(TDataModule1& dm, bool preview);
