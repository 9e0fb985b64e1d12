/*
 * Puts Qt's own texts and the file dialogs' file list into Simplified Chinese. A translator is
 * loaded from Qt's translations folder. A proxy rewrites the display text of the size, type and
 * date columns and the four column titles, and passes everything else through to the file system
 * model beneath it.
 */
#include "platform/ui/QtChinese.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtChinese(QCoreApplication& app) {
    // The translator is parented to the application, so it goes with it once installed; when
    // loading fails it is deleted at once rather than left unused.
    auto* qt = new QTranslator(&app);
    if (!qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    return QCoreApplication::installTranslator(qt);
}

QString ChineseFileListModel::sizeText(qint64 bytes) {
    if (bytes < 1024) return QStringLiteral("%1 字节").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double v = double(bytes) / 1024;
    int u = 0;
    // The loop stops at TB (u 3), so a larger size shows as thousands of TB. For example, 1536
    // bytes gives v 1.5 with u 0, which is written "1.5 KB".
    while (v >= 1024 && u < 3) {
        v /= 1024;
        ++u;
    }
    return QString::number(v, 'f', 1) + u' ' + QLatin1String(units[u]);
}

QString ChineseFileListModel::typeText(const QFileInfo& info) {
    if (info.isDir()) return QStringLiteral("文件夹");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
}

QVariant ChineseFileListModel::data(const QModelIndex& index, int role) const {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    // Only display text in columns 1 to 3 over a file system model is rewritten; column 0 and
    // every other role come from the source.
    if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
        return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : sizeText(info.size());
        case 2:
            return typeText(info);
        default:
            return info.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
}

QVariant ChineseFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Qt's catalogue calls the size "体积".
    static const char16_t* const names[] = {u"名称", u"大小", u"类型", u"修改日期"};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return QString::fromUtf16(names[section]);
    return QIdentityProxyModel::headerData(section, orientation, role);
}
