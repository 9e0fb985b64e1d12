// The program's file dialogs: Qt's own texts in Chinese, and a start folder
// that is never the current directory.
#include "platform/ui/WidgetPrompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QStyle>
#include <QTreeView>
#include <QHeaderView>
#include <functional>

#include "platform/ui/QtChinese.h"
#include "support/TestFolder.h"
#include "support/QStringPrinter.h"

namespace {

// Holds what seeDialog read off the file dialog: its folder, the text in its name field, the texts
// of three labels and of every button in its button box, and whether its proxy model is a
// ChineseFileListModel. A field stays empty or false when the active modal widget is not a
// QFileDialog or the named child is absent.
struct SeenDialog {
    QString folder;
    QString fileName;
    QStringList labels;
    QStringList buttons;
    bool chineseList = false;
};

// Runs a dialog call and reads the file dialog it shows, then cancels it.
template <class Call>
SeenDialog seeDialog(Call call) {
    SeenDialog seen;
    // Queued before call() so that it runs inside the dialog's own modal event loop, once the
    // dialog is the active modal widget; seen is captured by reference and outlives the lambda
    // because call() returns only after the dialog closes.
    QTimer::singleShot(0, [&seen] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        seen.folder = d->directory().absolutePath();
        // dynamic_cast gives null for any other proxy model and for none, so only the program's
        // own list model counts.
        seen.chineseList = dynamic_cast<ChineseFileListModel*>(d->proxyModel()) != nullptr;
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.fileName = name->text();
        // Qt's widget-based file dialog names these labels; each one found adds its text, so
        // labels holds at most three texts.
        for (const char* n : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            if (auto* l = d->findChild<QLabel*>(QString::fromLatin1(n))) seen.labels << l->text();
        if (auto* box = d->findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
        // Cancelling ends the modal loop, so call() returns and seeDialog can hand back what it
        // read.
        d->reject();
    });
    call();
    return seen;
}

// True when any UTF-16 unit lies in U+4E00..U+9FFF, the CJK Unified Ideographs block. Full-width
// punctuation such as "：" falls outside it, so a text made only of such marks counts as not
// Chinese; "查看：" is true because of 查.
bool hasChinese(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

}  // namespace

TEST(WidgetPrompter, FileDialogsSpeakChineseAndStartInTheUserFolder) {
    TestFolder tf;
    // The translator must be in place before any dialog is built, so that Qt's own labels and
    // buttons come from the Chinese catalogue.
    ASSERT_TRUE(InstallQtChinese(*qApp)) << "tools/deps.sh installs qt6-translations-l10n";
    const QString user = tf.mkdir("UserFile");
    const QString other = tf.mkdir("Elsewhere");
    WidgetPrompter p;
    p.setDefaultFolder(user);
    const QString filter = QStringLiteral("Sotra (*.Dtx)");

    struct Case {
        const char* what;
        std::function<void()> call;
        QString folder;
        QString fileName;
    };
    // Open with no folder, or with one that is gone, falls back to the default folder; a folder
    // that exists is used. For save, a bare name opens in the default folder, and a remembered
    // full name opens in its own folder, even over the folder argument. When that folder is gone,
    // the folder argument is used and only the file name is kept.
    const Case cases[] = {
        {"open, no folder", [&] { p.openFileName("t", {}, filter); }, user, {}},
        {"open, folder gone", [&] { p.openFileName("t", tf.path("Gone"), filter); }, user, {}},
        {"open, folder given", [&] { p.openFileName("t", other, filter); }, other, {}},
        {"save, name only", [&] { p.saveFileName("t", {}, "周二", filter); }, user, "周二"},
        {"save, remembered full name", [&] { p.saveFileName("t", user, other + "/周三.Dtx", filter); }, other,
         "周三.Dtx"},
        {"save, remembered name in a folder gone",
         [&] { p.saveFileName("t", other, tf.path("Gone/周四.Dtx"), filter); }, other, "周四.Dtx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SeenDialog seen = seeDialog(c.call);
        // Compared as absolute paths because seeDialog records directory().absolutePath().
        EXPECT_EQ(seen.folder, QDir(c.folder).absolutePath());
        EXPECT_EQ(seen.fileName, c.fileName);
        // Keeps the per-text checks below from passing over an empty list.
        ASSERT_FALSE(seen.labels.isEmpty());
        for (const QString& l : seen.labels) EXPECT_TRUE(hasChinese(l)) << l.toStdString();
        ASSERT_FALSE(seen.buttons.isEmpty());
        for (const QString& b : seen.buttons) EXPECT_TRUE(hasChinese(b)) << b.toStdString();
        EXPECT_TRUE(seen.chineseList);
    }
}

// The file list's columns Qt fills outside its catalogue: size, type, date.
TEST(WidgetPrompter, TheFileListSpeaksChinese) {
    TestFolder tf;
    ASSERT_TRUE(InstallQtChinese(*qApp));
    const QString folder = tf.mkdir("UserFile");
    tf.mkdir("UserFile/旧菜单");
    QFile f(folder + QStringLiteral("/周一.Dtx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, 'x'));
    f.close();
    QFileSystemModel files;
    // The spy exists before setRootPath, so a directoryLoaded emitted by the background loading is
    // not missed; wait() returns false if no signal comes within its timeout.
    QSignalSpy loaded(&files, &QFileSystemModel::directoryLoaded);
    files.setRootPath(folder);
    ASSERT_TRUE(loaded.wait());
    ChineseFileListModel list;
    list.setSourceModel(&files);
    QStringList headers;
    for (int c = 0; c < 4; ++c) headers << list.headerData(c, Qt::Horizontal).toString();
    const struct {
        const char* name;
        QString size, type;
    } cases[] = {{"旧菜单", {}, QStringLiteral("文件夹")}, {"周一.Dtx", QStringLiteral("2.9 KB"), QStringLiteral("DTX 文件")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex at = list.mapFromSource(files.index(folder + u'/' + QString::fromUtf8(c.name)));
        ASSERT_TRUE(at.isValid());
        EXPECT_EQ(list.index(at.row(), 1, at.parent()).data().toString(), c.size);
        EXPECT_EQ(list.index(at.row(), 2, at.parent()).data().toString(), c.type);
        const QString date = list.index(at.row(), 3, at.parent()).data().toString();
        // Checked against the file's own modification time in yyyy-MM-dd HH:mm, to the minute,
        // rather than against a fixed text.
        EXPECT_EQ(date, QFileInfo(folder + u'/' + QString::fromUtf8(c.name)).lastModified().toString("yyyy-MM-dd HH:mm"));
    }
    EXPECT_EQ(headers, (QStringList{QStringLiteral("名称"), QStringLiteral("大小"), QStringLiteral("类型"),
                                    QStringLiteral("修改日期")}));
    const struct {
        qint64 bytes;
        const char* text;
    } sizes[] = {{0, "0 字节"}, {1023, "1023 字节"}, {1024, "1.0 KB"}, {5 << 20, "5.0 MB"}};
    for (const auto& s : sizes) EXPECT_EQ(ChineseFileListModel::sizeText(s.bytes), QString::fromUtf8(s.text));
}

// In a dialog 600 pixels wide the size, type and date show whole beside the
// name, within the list.
TEST(WidgetPrompter, TheFileListShowsEveryColumnWholeAtSixHundredPixels) {
    TestFolder tf;
    ASSERT_TRUE(InstallQtChinese(*qApp));
    const QString user = tf.mkdir("UserFile");
    tf.mkdir("UserFile/旧菜单");
    tf.write("UserFile/周一的食谱.Dtx", QByteArray(3000, 'x'));
    WidgetPrompter p;
    p.setDefaultFolder(user);
    QStringList cut;  // texts not shown whole
    int rows = 0;
    // Runs inside saveFileName's modal loop and enlarges the dialog to 600 by 420 before the list
    // is measured.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* list = d ? d->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
        if (!list) return;
        d->resize(600, 420);
        // The folder is listed in the background, so this waits until both the subfolder and the
        // file appear; if they never do, rows stays 0 and EXPECT_EQ(rows, 2) fails.
        const bool loaded = QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 2; });
        QCoreApplication::processEvents();  // the columns laid out for the rows
        const QHeaderView* columns = list->header();
        rows = loaded ? list->model()->rowCount(list->rootIndex()) : 0;
        // A cell's text stands inside a margin on either side, as the style
        // draws it (else it is cut short with "...").
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 1; c < 4; ++c) {
                const QString text = list->model()->index(r, c, list->rootIndex()).data().toString();
                const int left = columns->sectionViewportPosition(c), width = columns->sectionSize(c);
                // A text counts as cut when its column is narrower than the text plus both
                // margins, or when the column starts left of the viewport or ends past its right
                // edge, out of view.
                if (width < list->fontMetrics().horizontalAdvance(text) + margins || left < 0 ||
                    left + width > list->viewport()->width())
                    cut << text;
            }
        d->reject();
    });
    p.saveFileName("t", {}, "周二", QStringLiteral("Sotra (*.Dtx)"));
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'|').toStdString();
}

TEST(WidgetPrompter, ALongPathWrapsInABoxOfANormalWidth) {
    // A 253-character file name, 249 letters and ".Dtx", one run of letters with no place to break
    // a line.
    const QString path = QStringLiteral("/home/user/UserFile/") + QString(249, u'a') + QStringLiteral(".Dtx");
    const QString text = QStringLiteral("文件名太长！\r文件“%1”没有写成：文件名太长。").arg(path);
    WidgetPrompter p;
    int width = 0;
    QString shown;
    // Runs inside the message box's modal loop, reads its width and text, then accepts it so that
    // message() returns.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        width = box->width();
        shown = box->text();
        box->accept();
    });
    p.message(QStringLiteral("t"), text, MsgIcon::Critical, MbOk, MbOk);
    EXPECT_GT(width, 0);
    // Below 800 pixels, so the long path is wrapped rather than widening the box.
    EXPECT_LT(width, 800);
    // Only break opportunities were added: the box says what it was given.
    EXPECT_EQ(shown.remove(QChar(0x200B)), text);
}
