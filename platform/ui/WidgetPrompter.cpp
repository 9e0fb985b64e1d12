/*
 * Answers the program's prompts with Qt dialogs parented to the window set on it. Message boxes
 * show the program's button flags with Chinese captions, and their text is made breakable inside
 * long runs. Choice boxes take the caller's captions. File and folder dialogs show their list
 * through the Chinese proxy and start in the asked folder when it exists, otherwise in the default
 * folder.
 */
#include "platform/ui/WidgetPrompter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include "platform/ui/QtChinese.h"

namespace {
QMessageBox::Icon toIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Warning:
            return QMessageBox::Warning;
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Pairs a flag of the program's button set with Qt's standard button and its caption; message()
// walks the table in order, so buttons are added in this order.
struct ButtonMap {
    int ours;
    QMessageBox::StandardButton qt;
    const char* caption;
};
// Chinese captions, as the program's boxes show them.
const ButtonMap kButtons[] = {
    {MbOk, QMessageBox::Ok, "确定"},         {MbCancel, QMessageBox::Cancel, "取消"},
    {MbYes, QMessageBox::Yes, "是"},         {MbNo, QMessageBox::No, "否"},
    {MbAbort, QMessageBox::Abort, "中止"},   {MbRetry, QMessageBox::Retry, "重试"},
    {MbIgnore, QMessageBox::Ignore, "忽略"},
};
// A path or another long run without a break would make the box as wide as
// the screen: the label may break after a separator and inside such a run.
QString breakableText(const QString& text) {
    constexpr QChar kBreak(0x200B);
    constexpr int kLongestRun = 40;
    QString out;
    out.reserve(text.size() + text.size() / 16);
    int run = 0;
    for (QChar c : text) {
        out += c;
        // A space, or any character at or above 0x2E80, resets the run count. A slash, a
        // backslash, or the 40th unbroken character gets the break character after it. For
        // example, 45 letters in a row get one break, after the 40th.
        run = c.isSpace() || c.unicode() >= 0x2E80 ? 0 : run + 1;
        if (c == u'/' || c == u'\\' || run >= kLongestRun) {
            out += kBreak;
            run = 0;
        }
    }
    return out;
}
}  // namespace

int WidgetPrompter::message(const QString& title, const QString& text, MsgIcon icon, int buttons,
                            int defaultButton) {
    QMessageBox box(toIcon(icon), title, breakableText(text), QMessageBox::NoButton, parent_);
    for (const auto& b : kButtons) {
        if (!(buttons & b.ours)) continue;
        // Adding the standard button keeps its role in the box; only its text is replaced by the
        // Chinese caption.
        QPushButton* pb = box.addButton(b.qt);
        pb->setText(QString::fromUtf8(b.caption));
        if (b.ours == defaultButton) box.setDefaultButton(pb);
    }
    box.exec();
    auto* clicked = box.clickedButton();
    // The clicked button is matched back to its flag through box.button(). When none of the listed
    // buttons was clicked, the result is Cancel if it was offered, otherwise defaultButton.
    for (const auto& b : kButtons)
        if (clicked && box.button(b.qt) == clicked) return b.ours;
    return (buttons & MbCancel) ? MbCancel : defaultButton;
}

int WidgetPrompter::choose(const QString& title, const QString& text, MsgIcon icon,
                           const QStringList& captions, int defaultIndex) {
    QMessageBox box(toIcon(icon), title, breakableText(text), QMessageBox::NoButton, parent_);
    QList<QPushButton*> buttons;
    for (int i = 0; i < captions.size(); ++i) {
        buttons << box.addButton(captions[i], QMessageBox::ActionRole);
        if (i == defaultIndex) box.setDefaultButton(buttons.last());
    }
    box.exec();
    // indexOf gives -1 when the box closed without one of the caption buttons being clicked.
    return static_cast<int>(buttons.indexOf(static_cast<QPushButton*>(box.clickedButton())));
}

QString WidgetPrompter::startFolder(const QString& folder) const {
    // An empty folder, or one that is not a directory, falls back to defaultFolder_, which is
    // empty until setDefaultFolder is called.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return defaultFolder_;
}

namespace {

enum class FileAsk { Open, Save, Folder };

// One file dialog, its file list in Chinese; the chosen path or empty.
// `start`: a folder, or a path whose file name is offered.
QString askFile(QWidget* parent, const QString& title, const QString& start, const QString& filter, FileAsk ask) {
    QFileDialog d(parent, title, start, filter);
    // The proxy is parented to the dialog, so it is destroyed with it when askFile returns.
    d.setProxyModel(new ChineseFileListModel(&d));
    // The name takes what the size, type and date leave; those show whole
    // at any width of the dialog.
    if (auto* details = d.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* columns = details->header();
        columns->setStretchLastSection(false);
        columns->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < columns->count(); ++c) columns->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    if (ask == FileAsk::Save) {
        d.setAcceptMode(QFileDialog::AcceptSave);
    } else if (ask == FileAsk::Folder) {
        d.setFileMode(QFileDialog::Directory);
        d.setOption(QFileDialog::ShowDirsOnly);
    } else {
        d.setFileMode(QFileDialog::ExistingFile);
    }
    if (d.exec() != QDialog::Accepted) return {};
    // A cancelled dialog gives an empty string; otherwise the result is the first selected path,
    // or empty when there is none.
    return d.selectedFiles().value(0);
}

}  // namespace

QString WidgetPrompter::openFileName(const QString& title, const QString& folder, const QString& filter) {
    return askFile(parent_, title, startFolder(folder), filter, FileAsk::Open);
}

QString WidgetPrompter::saveFileName(const QString& title, const QString& folder, const QString& fileName,
                                     const QString& filter) {
    // A remembered name may carry its whole path; its folder then leads.
    const QFileInfo name(fileName);
    // For "/home/a/menu.xls" whose folder exists, dir is "/home/a" and start is
    // "/home/a/menu.xls". A bare "menu.xls" is placed in startFolder(folder) instead.
    const QString dir = name.isAbsolute() && QFileInfo(name.absolutePath()).isDir() ? name.absolutePath()
                                                                                    : startFolder(folder);
    const QString start =
        fileName.isEmpty() ? dir : QDir(dir).filePath(name.isAbsolute() ? name.fileName() : fileName);
    return askFile(parent_, title, start, filter, FileAsk::Save);
}

QString WidgetPrompter::folderName(const QString& title, const QString& folder) {
    return askFile(parent_, title, startFolder(folder), {}, FileAsk::Folder);
}

bool WidgetPrompter::textInput(const QString& title, const QString& label, QString& value) {
    bool ok = false;
    const QString v = QInputDialog::getText(parent_, title, label, QLineEdit::Normal, value, &ok);
    // value is changed only on accept, so a cancel leaves the caller's text as it was.
    if (ok) value = v;
    return ok;
}
