#include "core/ui/HelpWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TForm_OnlineService.h"
#include "core/ui/TForm_Readme.h"
#include "core/ui/TForm_SHwf.h"
#include "core/ui/TSotra30.h"
#include "platform/ui/Command.h"
#include "platform/Opener.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"

namespace {

QPointer<THelpWindow> g_help;

}  // namespace

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_Help"));
    setWindowTitle(QStringLiteral("帮助"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 480);
    auto* split = new QSplitter(this);
    auto* left = new QWidget(split);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    Edit_Keyword = new QLineEdit(left);
    Edit_Keyword->setObjectName(QStringLiteral("Edit_Keyword"));
    Edit_Keyword->setPlaceholderText(QStringLiteral("键入要查找的关键字"));
    ListBox_Index = new QListWidget(left);
    ListBox_Index->setObjectName(QStringLiteral("ListBox_Index"));
    lv->addWidget(Edit_Keyword);
    lv->addWidget(ListBox_Index, 1);
    TextBrowser_Topic = new QTextBrowser(split);
    TextBrowser_Topic->setObjectName(QStringLiteral("TextBrowser_Topic"));
    // Links are followed inside the help file, never handed to a browser.
    TextBrowser_Topic->setOpenLinks(false);
    split->addWidget(left);
    split->addWidget(TextBrowser_Topic);
    split->setStretchFactor(1, 1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(split);

    connectCommand(TextBrowser_Topic, &QTextBrowser::anchorClicked, this,
                   [this](const QUrl& url) { linkClicked(url); });
    connect(Edit_Keyword, &QLineEdit::textEdited, this, [this](const QString& t) {
        for (int i = 0; i < ListBox_Index->count(); ++i)
            if (ListBox_Index->item(i)->text().startsWith(t.trimmed(), Qt::CaseInsensitive)) {
                ListBox_Index->setCurrentRow(i);
                return;
            }
    });
    connectCommand(Edit_Keyword, &QLineEdit::returnPressed, this, [this] {
        if (QListWidgetItem* it = ListBox_Index->currentItem()) showTopic(it->data(Qt::UserRole).toString());
    });
    connectCommand(ListBox_Index, &QListWidget::itemActivated, this,
                   [this](QListWidgetItem* it) { showTopic(it->data(Qt::UserRole).toString()); });
    connectCommand(ListBox_Index, &QListWidget::itemClicked, this,
                   [this](QListWidgetItem* it) { showTopic(it->data(Qt::UserRole).toString()); });
}

THelpWindow::~THelpWindow() = default;

bool THelpWindow::openFile(const QString& path) {
    auto chm = std::make_unique<HelpCHM>(path);
    if (!chm->isOpen()) return false;
    chm_ = std::move(chm);
    fillIndex();
    return true;
}

void THelpWindow::fillIndex() {
    ListBox_Index->clear();
    if (!chm_) return;
    for (const HelpIndexEntry& e : chm_->index()) {
        auto* it = new QListWidgetItem(e.keyword.trimmed(), ListBox_Index);
        it->setData(Qt::UserRole, e.local);
    }
}

void THelpWindow::showKeyword(const QString& keyword) {
    const std::optional<QString> local = chm_ ? chm_->findKeyword(keyword) : std::nullopt;
    if (local) {
        showTopic(*local);
        Edit_Keyword->setText(keyword.trimmed());
    } else {
        showIndex(keyword.trimmed());
    }
}

void THelpWindow::showTopic(const QString& local) {
    indexShown_ = false;
    const std::optional<QByteArray> page = chm_ ? chm_->readObject(local) : std::nullopt;
    if (!page) {
        TextBrowser_Topic->setPlainText(QStringLiteral("找不到此主题。"));
        topic_.clear();
        return;
    }
    topic_ = local.startsWith(u'/') ? local : u'/' + local;
    TextBrowser_Topic->setHtml(DecodeHelpText(*page));
    for (int i = 0; i < ListBox_Index->count(); ++i)
        if (ListBox_Index->item(i)->data(Qt::UserRole).toString() == topic_) {
            ListBox_Index->setCurrentRow(i);
            break;
        }
}

void THelpWindow::showIndex(const QString& typed) {
    if (chm_ && chm_->readObject(QStringLiteral("/index.html"))) showTopic(QStringLiteral("/index.html"));
    indexShown_ = true;
    Edit_Keyword->setText(typed);
    Edit_Keyword->setFocus();
    emit Edit_Keyword->textEdited(typed);
}

void THelpWindow::linkClicked(const QUrl& url) {
    if (!url.scheme().isEmpty() && url.scheme() != QLatin1String("file")) return;
    const QString base = topic_.left(topic_.lastIndexOf(u'/') + 1);
    const QString p = url.path();
    if (p.isEmpty()) return;
    showTopic(p.startsWith(u'/') ? p : (base.isEmpty() ? QStringLiteral("/") : base) + p);
}

THelpWindow* ShowHelpKeyword(const QString& keyword) {
    // Over a modal dialog the window belongs to it, or the dialog would block
    // it; otherwise to the main window, so it never outlives the program.
    QWidget* owner = QApplication::activeModalWidget();
    if (g_help && owner && g_help->parentWidget() != owner) delete g_help;
    if (!owner)
        for (QWidget* t : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(t)) owner = t;
    if (!g_help) {
        auto* w = new THelpWindow(owner);
        if (!w->openFile(HelpFilePath())) {
            delete w;
            prompter().message(QStringLiteral("运行提示"),
                               QStringLiteral("未找到帮助文件 help.chm，无法显示帮助。"), MsgIcon::Warning,
                               MbOk, MbOk);
            return nullptr;
        }
        g_help = w;
    }
    g_help->showKeyword(keyword);
    g_help->show();
    g_help->raise();
    g_help->activateWindow();
    return g_help;
}

QString WebAddress(const QString& key) {
    const QString text = ReadOptionString(QStringLiteral("WebAddress"), key).trimmed();
    if (text.isEmpty() || !QUrl(text).scheme().isEmpty()) return text;
    // A page shipped in the program folder, named by its path there; hidden while it is missing.
    const QString file = QDir::isAbsolutePath(text) ? text : ResolvePath(programConfig().programFolder, text);
    return QFileInfo(file).isFile() ? QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString() : QString();
}

WebLinkLabel::WebLinkLabel(const QString& objectName, const QString& addressKey, QWidget* parent)
    : QLabel(WebAddress(addressKey), parent), key_(addressKey) {
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    setVisible(!text().isEmpty());
}

void WebLinkLabel::mouseReleaseEvent(QMouseEvent* e) {
    QLabel::mouseReleaseEvent(e);
    runCommand([this] {
        const QString url = WebAddress(key_);
        if (!url.isEmpty()) opener().open(url);
    });
}

void InstallHelpUi(TSotra30& w) {
    QMenu* m = w.PopupMenu_Hehp;
    QAction* about = w.menuItem(QStringLiteral("N41"));
    auto add = [&](const char* name, const char* caption) {
        auto* a = new QAction(QString::fromUtf8(caption), m);
        a->setObjectName(QString::fromLatin1(name));
        m->insertAction(about, a);
        return a;
    };
    // "帮助" opens the help file on its contents; the web items below need an address.
    connectCommand(add("N_Help", "帮助"), &QAction::triggered, &w, [] { ShowHelpKeyword(QString()); });
    m->insertSeparator(about);
    // Items that open a web page and the settings key of their address.
    struct Web {
        const char* name;
        const char* caption;
        const char* key;
        bool hidden;  // kept hidden whatever the address
    };
    static const Web webItems[] = {
        {"N12", "操作指南", "OperationGuide", false}, {"N25", "快速入门", "QuickStart", false},
        {"N5", "会员登录", "MemberLogin", true},      {nullptr, nullptr, nullptr, false},
        {"N36", "Sotra官方网站", "Website", false},   {"N42", "社交媒体主页", "SocialMedia", true},
    };
    QList<QPair<QAction*, const Web*>> web;
    for (const Web& item : webItems) {
        if (!item.name) {
            m->insertSeparator(about);
            continue;
        }
        QAction* a = add(item.name, item.caption);
        web.append({a, &item});
        connectCommand(a, &QAction::triggered, &w, [key = QString::fromLatin1(item.key)] {
            const QString url = WebAddress(key);
            if (!url.isEmpty()) opener().open(url);
        });
    }
    // Kept hidden, as the menu has it; its window is there for a build that shows it.
    QAction* online = add("N21", "在线服务");
    online->setVisible(false);
    connectCommand(online, &QAction::triggered, &w, [&w] {
        TForm_OnlineService form(&w);
        form.exec();
    });
    m->insertSeparator(about);
    connectCommand(add("N16", "售后服务"), &QAction::triggered, &w, [&w] {
        TForm_SHwf form(&w);
        form.exec();
    });
    QAction* feedback = add("N20", "在线留言（反馈问题）");
    web.append({feedback, nullptr});
    m->insertSeparator(about);

    auto showWebItems = [web] {
        for (const auto& [a, item] : web)
            a->setVisible(item && !item->hidden && !WebAddress(QString::fromLatin1(item->key)).isEmpty());
    };
    showWebItems();
    connectCommand(m, &QMenu::aboutToShow, &w, showWebItems);

    w.hooks.ShowReadme = [&w] {
        TForm_Readme form(&w);
        form.exec();
    };

    // The file menu's "帮助": each item looks up its own caption.
    QMenu* file = w.PopupMenu_File;
    QAction* quit = w.menuItem(QStringLiteral("N28"));
    auto* helpMenu = new QMenu(QStringLiteral("帮助"), file);
    helpMenu->setObjectName(QStringLiteral("N39Menu"));
    helpMenu->menuAction()->setObjectName(QStringLiteral("N39"));
    file->insertMenu(quit, helpMenu);
    file->insertSeparator(quit);
    const char* keys[] = {"新建", "打开数据", "保存数据", "还原初始路径", "数据导出 Excel "};
    for (int i = 0; i < 5; ++i) {
        QAction* a = w.addMenuItem(helpMenu, QStringLiteral("N39_%1").arg(i + 1), QString::fromUtf8(keys[i]));
        connectCommand(a, &QAction::triggered, &w, [a] { ShowHelpKeyword(a->text()); });
    }
}
