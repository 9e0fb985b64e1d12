#pragma once
// Our help window over help.chm: the keyword index on the left, the topic
// in a QTextBrowser on the right. One window for the program; a lookup
// reuses it. Also installs the help menu and the file menu's help items;
// the program's setup links the menu's calculator and the settings dialog's
// help to it.
#include <QDialog>
#include <QLabel>
#include <memory>

#include "core/HelpCHM.h"

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QUrl;
class TSotra30;

class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget* parent = nullptr);
    ~THelpWindow() override;

    // False when the file cannot be opened.
    bool openFile(const QString& path);
    // The keyword's topic, or the index when the file does not know it.
    void showKeyword(const QString& keyword);
    void showTopic(const QString& local);
    void showIndex(const QString& typed = {});

    QString currentTopic() const { return topic_; }
    bool indexShown() const { return indexShown_; }

    QLineEdit* Edit_Keyword = nullptr;
    QListWidget* ListBox_Index = nullptr;
    QTextBrowser* TextBrowser_Topic = nullptr;

private:
    void linkClicked(const QUrl& url);
    void fillIndex();

    std::unique_ptr<HelpCHM> chm_;
    QString topic_;
    bool indexShown_ = false;
};

// The keyword lookup of every window (TSotra30.ShowHelpKeyword): opens or
// reuses the help window; a missing help file gives a message and nullptr.
THelpWindow* ShowHelpKeyword(const QString& keyword);

// Web addresses of the maker, settings of [WebAddress] in Options.ini; an
// item whose address is empty stays hidden. A value without a scheme names a
// page shipped in the program folder (the shipped Options.ini points the
// guide, the quick start and the product site at the help's pages in Help/):
// its file:// address, or empty while the file is missing.
QString WebAddress(const QString& key);

// A link label of the information windows: shows the address of its key
// and opens it when clicked; hidden while the address is empty.
class WebLinkLabel : public QLabel {
public:
    WebLinkLabel(const QString& objectName, const QString& addressKey, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString key_;
};

// The help menu's items, the file menu's "帮助" submenu and the read-me hook.
void InstallHelpUi(TSotra30& w);
