// The batch transfer from the program window: the hidden File menu item opens
// the transfer window, 导入 runs the batch into the shipped empty menu
// database, and the main window shows the last day afterwards; 放弃 during a
// batch leaves the database as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "core/ui/TSotra30.h"
#include "reports/MenuDayFiles.h"
#include "reports/MenuTransfer.h"
#include "reports/ui/TForm_ExcelMove.h"
#include "support/ProgramRun.h"
#include "support/PythonTool.h"

namespace {

using menu_fixture::Dish;
using menu_fixture::Food;

QStringList dayKeys(const QString& folder) {
    const QByteArray db = runPythonTool(QStringLiteral("tests/reports/menu_db.py"), {folder});
    QStringList out;
    for (const QJsonValue& r : QJsonDocument::fromJson(db).object().value(kMenuDayFile).toArray())
        out << r.toObject().value("BH").toString();
    return out;
}

class MenuTransferRoadTest : public ProgramRunFixture {
protected:
    QString source, target;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRunFixture::SetUp());
        source = tf.mkdir(QStringLiteral("UserFile/Days")) + u'/';
        target = tf.path(QStringLiteral("UserFile/MenuTransfer/"));
        ASSERT_TRUE(QFileInfo::exists(target + kMenuDayFile)) << "the empty menu database is shipped";
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }

    void days(int count) {
        for (int i = 0; i < count; ++i) {
            const QString meal = i % 2 ? QStringLiteral("午餐") : QStringLiteral("晚餐");
            Food f{QStringLiteral("番茄"), 150, {{2, 30.0 + i}, {3, 1.5}, {4, 0.5}}};
            ASSERT_TRUE(menu_fixture::writeDayFile(source + QStringLiteral("第%1天.Dtx").arg(i + 1, 2, 10, QChar(u'0')),
                                                   {{meal, QStringLiteral("番茄汤"), {f, f}}}));
        }
    }

    // Opens the window from the menu; `inside` runs once it shows, modal.
    void runWindow(const std::function<void(TForm_ExcelMove&)>& inside) {
        QAction* item = w->menuItem(QStringLiteral("N_MenuDb"));
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->isVisible());
        bool seen = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<TForm_ExcelMove*>(top); f && f->isVisible()) {
                    seen = f->isModal();
                    inside(*f);
                }
        });
        item->trigger();
        EXPECT_TRUE(seen);
    }
};

TEST_F(MenuTransferRoadTest, BatchFromTheFileMenuFillsTheShippedDatabase) {
    days(3);
    // Workspace 0 holds an unsaved food: the batch offers to save it first.
    DbTable& s = dm->DBTable_CY0;
    ASSERT_TRUE(s.Active());
    s.Append();
    s.FieldByName(QStringLiteral("Name")).setAsString(QStringLiteral("未保存的食物"));
    s.FieldByName(QStringLiteral("餐别")).setAsString(QStringLiteral("早餐"));
    s.Post();
    WriteSaveAlter(QStringLiteral("1"), 0);

    sp.buttonAnswers = {MbNo, MbNo, MbYes};  // no save, no clearing, "导出完毕"
    runWindow([&](TForm_ExcelMove& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("选择数据导出窗口"));
        EXPECT_TRUE(f.RadioButton2->isChecked());
        EXPECT_EQ(f.DirectoryEdit2->text(), target);
        f.DirectoryEdit1->setText(source);
        f.fcShapeBtn1->click();
        EXPECT_TRUE(f.running());
        EXPECT_TRUE(f.ProgressBar1->isVisible());
        EXPECT_EQ(f.ProgressBar1->maximum(), 3);
    });
    const QStringList texts = sp.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("数据已更改，是否保存？"));
    EXPECT_EQ(texts[1], QStringLiteral(" 要将上次的导入数据全部清除吗？"));
    EXPECT_EQ(texts[2], QStringLiteral("导出完毕"));
    EXPECT_EQ(dayKeys(target), (QStringList{"第01天", "第02天", "第03天"}));

    // The main window shows the last day in workspace 0, and takes input again.
    EXPECT_EQ(shownDay().currentTab, 0);
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("第03天"))) << w->windowTitle().toStdString();
    ASSERT_TRUE(dm->DBTable_CY0.Active());
    QStringList names;
    dm->DBTable_CY0.clearFilter();
    for (dm->DBTable_CY0.First(); !dm->DBTable_CY0.Eof(); dm->DBTable_CY0.Next())
        names << dm->DBTable_CY0.FieldByName(QStringLiteral("Name")).asString();
    EXPECT_EQ(names, (QStringList{"番茄", "番茄"}));
    EXPECT_EQ(ReadSaveAlter(0), 0);
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh));

    // Enlarged, the window shows the target's day table.
    runWindow([&](TForm_ExcelMove& f) {
        f.fcShapeBtn4->click();
        EXPECT_TRUE(f.Panel_Browse->isVisible());
        EXPECT_EQ(f.Panel2->text(), QStringLiteral("3"));
        EXPECT_EQ(f.fcShapeBtn4->text(), QStringLiteral("还原"));
        f.fcShapeBtn4->click();
        EXPECT_EQ(f.fcShapeBtn4->text(), QStringLiteral("浏览"));
        f.fcShapeBtn2->click();
    });
}

TEST_F(MenuTransferRoadTest, CurrentDataTransfersTheShownDay) {
    days(2);
    ASSERT_TRUE(OpenDataFileFromMenu(source + QStringLiteral("第02天.Dtx"), QStringLiteral("N_Open2"), true))
        << sp.texts().join(u'|').toStdString();
    sp.shown.clear();
    sp.buttonAnswers = {MbNo};
    runWindow([&](TForm_ExcelMove& f) {
        f.RadioButton1->setChecked(true);
        EXPECT_FALSE(f.DirectoryEdit1->isEnabled());
        EXPECT_FALSE(f.Label2->isEnabled());
        f.fcShapeBtn1->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(sp.texts(), QStringList{QStringLiteral(" 要将上次的导入数据全部清除吗？")});
    EXPECT_EQ(dayKeys(target), QStringList{"第02天"});
}

// A batch in which no day could be transferred: the file that cannot be
// unpacked is said in Chinese as it happens, and the run does not end as
// finished but points to the error list; the window closes unaccepted.
TEST_F(MenuTransferRoadTest, BatchWithoutADayTransferredIsNotFinished) {
    tf.write(QStringLiteral("UserFile/Days/坏.Dtx"), "this is not an archive");
    // A day of plain water: no energy, protein or fat to file it by.
    ASSERT_TRUE(menu_fixture::writeDayFile(source + QStringLiteral("白水.Dtx"),
                                           {{QStringLiteral("午餐"), QStringLiteral("白水"), {{QStringLiteral("矿泉水"), 200, {}}}}}));
    sp.buttonAnswers = {MbNo};
    int result = -1;
    runWindow([&](TForm_ExcelMove& f) {
        QObject::connect(&f, &QDialog::finished, [&](int r) { result = r; });
        f.DirectoryEdit1->setText(source);
        f.fcShapeBtn1->click();
    });
    EXPECT_EQ(sp.texts(), (QStringList{QStringLiteral(" 要将上次的导入数据全部清除吗？"),
                                       QStringLiteral("解压缩失败: 压缩包文件不能读取"),
                                       QStringLiteral("没有一天的数据导出到菜单数据库。\r\r异常情况见 ") +
                                           QDir::toNativeSeparators(MenuErrorFilePath())}));
    EXPECT_EQ(result, int(QDialog::Rejected));
    EXPECT_TRUE(dayKeys(target).isEmpty());
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh));
}

TEST_F(MenuTransferRoadTest, CancelledBatchLeavesTheDatabaseAsItWas) {
    days(12);
    // The error file beside the tables tells how far the run came; the tables stay.
    auto tables = [&] {
        auto bytes = menu_fixture::folderBytes(target);
        bytes.remove(QStringLiteral("Error.txt"));
        return bytes;
    };
    const auto before = tables();
    sp.buttonAnswers = {MbNo};
    runWindow([&](TForm_ExcelMove& f) {
        f.DirectoryEdit1->setText(source);
        f.fcShapeBtn1->click();
        ASSERT_TRUE(f.running());
        // 放弃 after the first file.
        QTimer::singleShot(0, &f, [&f] { f.fcShapeBtn2->click(); });
    });
    EXPECT_FALSE(sp.showedText(QStringLiteral("导出完毕")));
    EXPECT_EQ(tables(), before);
    EXPECT_EQ(QDir(target).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    EXPECT_FALSE(isBusy(BusyMark::ResultRefresh));
    EXPECT_EQ(shownDay().currentTab, 0);
}

}  // namespace
