#include "platform/CommandGuard.h"

#include <QtGlobal>

#include "platform/Prompter.h"

void showTableError(const char* detail) {
    qWarning("table error: %s", detail);
    prompter().message(QStringLiteral("提示"), QStringLiteral("磁盘错误！"), MsgIcon::Critical, MbOk, MbOk);
}

void showCommandError(const char* detail) {
    qWarning("command error: %s", detail);
    prompter().message(QStringLiteral("提示"), QStringLiteral("操作未完成！"), MsgIcon::Critical, MbOk, MbOk);
}
