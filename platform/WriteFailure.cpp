#include "platform/WriteFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>

namespace {

QMutex g_lock;
QString g_folder;  // cleaned absolute path with a trailing '/', or empty
QString g_file;    // cleaned absolute path, or empty

QString cleanAbsolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

void setWriteFailureBelow(const QString& folder) {
    const QMutexLocker hold(&g_lock);
    g_folder = folder.isEmpty() ? QString() : cleanAbsolute(folder) + u'/';
}

void setWriteFailureAt(const QString& path) {
    const QMutexLocker hold(&g_lock);
    g_file = path.isEmpty() ? QString() : cleanAbsolute(path);
}

bool writeFailsAt(const QString& path) {
    const QMutexLocker hold(&g_lock);
    if (g_folder.isEmpty() && g_file.isEmpty()) return false;
    const QString p = cleanAbsolute(path);
    return (!g_folder.isEmpty() && p.startsWith(g_folder)) || (!g_file.isEmpty() && p == g_file);
}

namespace {

struct ErrorReason {
    int number;
    const char16_t* text;
    const char16_t* heading;  // the cause, as a message box heads it
};

constexpr const char16_t* kDiskHeading = u"磁盘错误！";

constexpr ErrorReason kReasons[] = {
    {ENOSPC, u"磁盘已满。", kDiskHeading},
    {EDQUOT, u"磁盘配额已用完。", kDiskHeading},
    {EFBIG, u"文件超出了允许的大小。", kDiskHeading},
    {EROFS, u"磁盘只能读，不能写入。", u"磁盘写保护！"},
    {EACCES, u"没有写入的权限。", u"没有写入权限！"},
    {EPERM, u"没有写入的权限。", u"没有写入权限！"},
    {EIO, u"磁盘读写错误。", kDiskHeading},
    {ENOENT, u"文件夹不存在。", u"文件夹不存在！"},
    {ENOTDIR, u"文件夹不存在。", u"文件夹不存在！"},
    {ENAMETOOLONG, u"文件名太长。", u"文件名太长！"},
    {EISDIR, u"这是一个文件夹。", u"文件名已是文件夹！"},
};

}  // namespace

QString WriteFailureReason(int errorNumber) {
    for (const ErrorReason& r : kReasons)
        if (r.number == errorNumber) return QString::fromUtf16(r.text);
    return QStringLiteral("磁盘已满或不能写入。");
}

QString WriteFailureHeading(const QString& reason) {
    for (const ErrorReason& r : kReasons)
        if (reason == QStringView(r.text)) return QString::fromUtf16(r.heading);
    return QString::fromUtf16(kDiskHeading);
}
