#include "platform/WriteFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace {

QMutex g_lock;
QString g_folder;  // cleaned absolute path with a trailing '/', or empty

}  // namespace

void setWriteFailureBelow(const QString& folder) {
    const QMutexLocker hold(&g_lock);
    g_folder = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) + u'/';
}

bool writeFailsAt(const QString& path) {
    const QMutexLocker hold(&g_lock);
    if (g_folder.isEmpty()) return false;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).startsWith(g_folder);
}
