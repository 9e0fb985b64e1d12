#pragma once
// Qt's own texts (file dialogs, standard buttons, print dialogs) in
// Simplified Chinese, as the rest of the program speaks.
#include <QIdentityProxyModel>

class QCoreApplication;
class QFileInfo;

// Loads Qt's Simplified Chinese catalogue from Qt's translations folder into
// the application. False when it is not installed (Qt's texts stay English).
bool InstallQtChinese(QCoreApplication& app);

// The file dialogs' file list in Chinese. Qt writes its size, type and date
// columns outside its catalogue ("2.00 KiB", "Folder", "12/15/26 2:00 AM"):
// this proxy over the dialog's file system model writes them itself, and the
// column titles 名称, 大小, 类型, 修改日期.
class ChineseFileListModel : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString sizeText(qint64 bytes);    // "300 字节", "2.0 KB", "1.5 MB"
    static QString typeText(const QFileInfo& info);  // "文件夹", "DTX 文件", "文件"
};
