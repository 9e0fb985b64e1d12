// "菜肴导出至Excel" of the dish library window through the running program:
// the file the user names is written and opened, then "操作完毕！"; all dishes
// only after the question; a failed write says so and shows no notice.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include "library/ui/TForm_CYBase.h"
#include "plan/ui/EntryRoadFixture.h"
#include "plan/ui/ModalDriver.h"
#include "platform/WriteFailure.h"
#include "reports/ui/TForm_ExcelShow.h"
#include "support/RecordingOpener.h"
#include "support/SpreadsheetReaders.h"

using namespace spreadsheet_readers;

namespace {

class DishExcelRoad : public EntryRoadFixture {
protected:
    RecordingOpener opened;

    void TearDown() override {
        setWriteFailureBelow({});
        EntryRoadFixture::TearDown();
    }
    TForm_CYBase* library() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_CYBase*>(t); f && f->isVisible()) return f;
        return nullptr;
    }
    void openLibrary() {
        QAction* item = w->menuItem(QStringLiteral("N_CYBase"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        settle();
        ASSERT_NE(library(), nullptr) << shown();
    }
    void clickCategory(const QString& caption) {
        for (QPushButton* b : library()->FlatSpeedButton_L)
            if (b->isVisible() && b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                settle();
                return;
            }
        FAIL() << caption.toStdString();
    }
    // Chooses the item; the notice, when it comes, is read and closed with 确定.
    // Whether the notice came up.
    bool exportNow(QString* noticeText = nullptr) {
        emit library()->PopupMenu_File->aboutToShow();
        auto* item = library()->findChild<QAction*>(QStringLiteral("N_Excel1"));
        EXPECT_TRUE(item && item->isEnabled());
        if (!item) return false;
        QString text;
        ModalDriver<TForm_ExcelShow> notice(w.get(), [&text](TForm_ExcelShow& f) {
            text = f.windowTitle() + "|" + f.Label1->text();
            QTest::mouseClick(f.BitBtn_OK, Qt::LeftButton);
        });
        item->trigger();
        settle();
        if (noticeText) *noticeText = text;
        return notice.seen();
    }
    QString userFile(const QString& name) { return tf.path(QStringLiteral("UserFile/") + name); }
};

TEST_F(DishExcelRoad, TheNamedFileIsWrittenOpenedAndTheNoticeFollows) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    sp.fileAnswers = {userFile(QStringLiteral("荤菜"))};  // the suffix comes with the export
    QString notice;
    EXPECT_TRUE(exportNow(&notice));
    EXPECT_EQ(notice, QStringLiteral("操作提示|操作完毕！"));
    ASSERT_EQ(sp.shown.size(), 1) << shown();
    EXPECT_EQ(sp.shown[0].kind, QStringLiteral("save"));
    EXPECT_EQ(sp.shown[0].text, tf.path(QStringLiteral("UserFile/")) + QStringLiteral("|成品菜肴库菜品导出.xlsx"));
    const QString file = userFile(QStringLiteral("荤菜.xlsx"));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(opened.opened, QStringList{file});

    // The category's five dishes, named in column A, on sheet "1".
    const QJsonObject sheet = ReadWithOpenpyxl(file).value("sheets").toArray().at(0).toObject();
    EXPECT_EQ(sheet.value("name").toString(), QStringLiteral("1"));
    QStringList names;
    const QJsonObject cells = sheet.value("cells").toObject();
    for (int r = 2; r <= sheet.value("maxRow").toInt(); ++r)
        if (const QString n = cells.value("A" + QString::number(r)).toObject().value("v").toString(); !n.isEmpty())
            names << n;
    EXPECT_EQ(names, (QStringList{"红烧肉", "清蒸鲈鱼", "葱爆羊肉", "糖醋排骨", "麻婆豆腐"}));
    EXPECT_EQ(sheet.value("merges").toArray().size(), 5);
    EXPECT_EQ(cells.value("D1").toObject().value("v").toString(), library()->nutrientTitles[0]->text());
}

TEST_F(DishExcelRoad, AllDishesOnlyAfterTheQuestion) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    QTest::mouseClick(library()->FlatSpeedButton_All, Qt::LeftButton);
    settle();
    sp.buttonAnswers = {MbNo};
    EXPECT_FALSE(exportNow());
    ASSERT_EQ(sp.shown.size(), 1) << shown();
    EXPECT_TRUE(sp.shown[0].text.startsWith("    不建议在当前菜肴分类为“全部”时导出Excel")) << shown();
    EXPECT_EQ(sp.shown[0].buttons, MbYes | MbNo);
    EXPECT_TRUE(opened.opened.isEmpty());

    sp.shown.clear();
    sp.buttonAnswers = {MbYes};
    sp.fileAnswers = {userFile(QStringLiteral("全部.xlsx"))};
    EXPECT_TRUE(exportNow());
    ASSERT_EQ(sp.shown.size(), 2) << shown();
    EXPECT_EQ(sp.shown[1].kind, QStringLiteral("save"));
    EXPECT_EQ(opened.opened, QStringList{userFile(QStringLiteral("全部.xlsx"))});
    const QByteArray sheet = RunOpenpyxl(userFile(QStringLiteral("全部.xlsx")),
                                         "ws = wb.worksheets[0]\nprint(ws.title, len(ws.merged_cells.ranges))");
    EXPECT_EQ(sheet.trimmed(), QByteArray("16 34"));

    // Cancelling the file dialog writes and opens nothing.
    sp.shown.clear();
    sp.buttonAnswers = {MbYes};
    sp.fileAnswers = {QString()};
    EXPECT_FALSE(exportNow());
    EXPECT_EQ(opened.opened.size(), 1);
}

TEST_F(DishExcelRoad, AFailedWriteSaysSoAndShowsNoNotice) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("冷菜类")));
    const QString file = userFile(QStringLiteral("冷菜.xlsx"));
    tf.write(QStringLiteral("UserFile/冷菜.xlsx"), "an older export");
    setWriteFailureBelow(tf.path(QStringLiteral("UserFile")));
    sp.fileAnswers = {file};
    EXPECT_FALSE(exportNow());
    ASSERT_EQ(sp.shown.size(), 2) << shown();
    EXPECT_EQ(sp.shown[1].icon, MsgIcon::Critical);
    EXPECT_TRUE(sp.shown[1].text.startsWith("导出Excel文件失败！")) << shown();
    EXPECT_TRUE(sp.shown[1].text.contains("磁盘已满")) << shown();
    EXPECT_TRUE(opened.opened.isEmpty());
    EXPECT_EQ(tf.read(QStringLiteral("UserFile/冷菜.xlsx")), QByteArray("an older export"));
    EXPECT_EQ(QDir(tf.path(QStringLiteral("UserFile"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("冷菜.xlsx")});
    // The window goes on: the same export works once the disk has room.
    setWriteFailureBelow({});
    sp.shown.clear();
    sp.fileAnswers = {file};
    EXPECT_TRUE(exportNow());
    EXPECT_EQ(opened.opened, QStringList{file});
}

}  // namespace
