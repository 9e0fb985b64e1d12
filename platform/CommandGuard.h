#pragma once
// One error boundary for each window command: a table-layer error raised by
// a menu item, a button, a grid edit or a double-click becomes a message and
// the program goes on. The engine's own text goes to the log only.
#include <exception>
#include <utility>

#include "platform/DbTypes.h"

// Shows "磁盘错误！" through the prompter and logs `detail`.
void showTableError(const char* detail);

// Shows "操作未完成！" through the prompter and logs `detail`: any other error
// a command raised (out of memory, a broken file the reader let through).
void showCommandError(const char* detail);

// Runs `f`; false when it raised an error (already reported).
template <class F>
bool runCommand(F&& f) {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const DbError& e) {
        showTableError(e.what());
    } catch (const std::exception& e) {
        showCommandError(e.what());
    }
    return false;
}
