#pragma once
// One error boundary for each window command: a table-layer error raised by
// a menu item, a button, a grid edit or a double-click becomes a message and
// the program goes on. The engine's own text goes to the log only.
#include <utility>

#include "platform/DbTypes.h"

// Shows "磁盘错误！" through the prompter and logs `detail`.
void showTableError(const char* detail);

// Runs `f`; false when it raised a table-layer error (already reported).
template <class F>
bool runCommand(F&& f) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const DbError& e) {
        showTableError(e.what());
        return false;
    }
}
