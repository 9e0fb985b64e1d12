#include "platform/WriteFailure.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <cstring>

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

QString WriteFailureReason(const QFileDevice& file) {
    // Qt keeps only the system's text of the error number.
    const QString said = file.errorString();
    for (const ErrorReason& r : kReasons)
        if (said == QString::fromLocal8Bit(std::strerror(r.number))) return QString::fromUtf16(r.text);
    return WriteFailureReason(0);
}

QString WriteFailureHeading(const QString& reason) {
    for (const ErrorReason& r : kReasons)
        if (reason == QStringView(r.text)) return QString::fromUtf16(r.heading);
    return QString::fromUtf16(kDiskHeading);
}
