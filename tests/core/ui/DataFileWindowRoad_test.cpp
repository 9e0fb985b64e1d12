// Diet data files through the program's fully wired main window: foods
// entered the way a user enters them, files saved and opened through the
// File menu, the window closed with its own prompts, and what the window
// shows afterwards.
#include <gtest/gtest.h>

#include <QPointer>
#include <QRegularExpression>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "support/EntryRoadFixture.h"
#include "support/QStringPrinter.h"
#include "support/SettingsSteps.h"
#include "platform/WriteFailure.h"

namespace {

const QString kBreakfast = QStringLiteral("早餐");
const QString kLunch = QStringLiteral("午餐");
const QString kSupper = QStringLiteral("晚餐");
const QString kAskToSave = QStringLiteral("数据已更改，是否保存？");

// What a menu shows for an item's text: "&x" is x underlined, "&&" one "&".
struct MenuText {
    QString shown;
    QChar underlined;
};
MenuText menuText(const QString& text) {
    MenuText r;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != u'&' && r.underlined.isNull()) r.underlined = text[i];
        }
        r.shown += text[i];
    }
    return r;
}

class DataFileWindowRoad : public EntryRoadFixture {
protected:
    void SetUp() override {
        EntryRoadFixture::SetUp();
        tf.mkdir(QStringLiteral("UserFile"));
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    }
    void TearDown() override {
        setWriteFailureBelow({});
        EntryRoadFixture::TearDown();
    }


    void food(const QString& meal, const char* name, const char* search, int grams) {
        ASSERT_NO_FATAL_FAILURE(chooseMeal(meal));
        ASSERT_NO_FATAL_FAILURE(
            enter({meal, QString::fromUtf8(name), EntryWay::Button, QString::fromUtf8(search), grams}));
    }

    void selectDay(int day) {
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(day).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, day);
    }

    // Saves the shown day under a new name through "保存".
    void saveDayAs(const QString& file) {
        sp.fileAnswers = {file};
        ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
        ASSERT_TRUE(QFileInfo::exists(file)) << shown();
    }

    void open(const QString& file) {
        sp.fileAnswers = {file};
        ASSERT_NO_FATAL_FAILURE(fileMenu("N_Open2"));
    }

    QString energyCell() { return w->findChild<QLabel*>(QStringLiteral("FPanel_Y2"))->text(); }

    // The food names of the shown day, as its grid lists them under 全日.
    QStringList dayFoods() {
        QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
        settle();
        QStringList names;
        for (int r = 0; r < w->DBGrid1->model()->rowCount(); ++r)
            if (const QString n = gridText(r, 0); !n.isEmpty()) names << n;
        names.sort();
        return names;
    }

    // The program ends and starts again on the same folder.
    void restart() {
        ASSERT_NO_FATAL_FAILURE(restartProgram());
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    }
};

// Right after an open, page 0 shows the whole of the day just loaded, the
// same numbers the page shows when the user comes back to it, whatever meal
// the day before showed.
TEST_F(DataFileWindowRoad, OpenedDayIsShownWholeAtOnce) {
    ASSERT_NO_FATAL_FAILURE(food(kBreakfast, "番茄", "番茄", 150));
    const QString file = tf.path(QStringLiteral("UserFile/番茄.Dtx"));
    ASSERT_NO_FATAL_FAILURE(saveDayAs(file));
    const QString dayEnergy = energyCell();
    ASSERT_FALSE(dayEnergy.isEmpty());
    // A lunch the file does not hold is shown when the file is opened again.
    ASSERT_NO_FATAL_FAILURE(food(kLunch, "猪肉(瘦)", "猪肉", 200));
    ASSERT_NE(energyCell(), dayEnergy);

    sp.shown.clear();
    sp.buttonAnswers = {MbNo};  // the lunch is not kept
    ASSERT_NO_FATAL_FAILURE(open(file));
    EXPECT_TRUE(sp.showedText(kAskToSave)) << shown();
    EXPECT_EQ(w->Panel_CB->text(), QStringLiteral("全日"));
    EXPECT_EQ(energyCell(), dayEnergy);
    w->tTabSet_Show->setCurrentIndex(1);
    settle();
    w->tTabSet_Show->setCurrentIndex(0);
    settle();
    EXPECT_EQ(energyCell(), dayEnergy);

    // The same when the day is reached through its tab.
    ASSERT_NO_FATAL_FAILURE(selectDay(1));
    ASSERT_NO_FATAL_FAILURE(food(kBreakfast, "番茄", "番茄", 150));
    ASSERT_NO_FATAL_FAILURE(selectDay(0));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(kSupper));
    ASSERT_NO_FATAL_FAILURE(selectDay(1));
    EXPECT_EQ(energyCell(), dayEnergy);
}

// A day whose only food was deleted holds nothing to save: opening a file
// into it just opens the file.
TEST_F(DataFileWindowRoad, OpeningIntoAnEmptiedDayAsksNothing) {
    ASSERT_NO_FATAL_FAILURE(food(kBreakfast, "番茄", "番茄", 150));
    const QString file = tf.path(QStringLiteral("UserFile/番茄.Dtx"));
    ASSERT_NO_FATAL_FAILURE(saveDayAs(file));
    ASSERT_NO_FATAL_FAILURE(selectDay(1));
    ASSERT_NO_FATAL_FAILURE(food(kBreakfast, "黄瓜", "黄瓜", 100));
    // 删除 from the grid's menu on the food's row.
    const QPoint at =
        w->DBGrid1->visualRect(w->DBGrid1->model()->index(lastGridRowOf(QStringLiteral("黄瓜")), 0)).center();
    w->setFocus();
    settle();
    QTest::mousePress(w->DBGrid1->viewport(), Qt::RightButton, {}, at);
    QTest::mouseRelease(w->DBGrid1->viewport(), Qt::RightButton, {}, at);
    settle();
    w->grid_S->hide();
    sp.buttonAnswers = {MbYes};
    w->menuItem(QStringLiteral("N2_Del"))->trigger();
    settle();
    ASSERT_TRUE(dayFoods().isEmpty()) << shown();
    ASSERT_EQ(ReadSaveAlter(1), 1) << "the deletion marks the day changed";

    sp.shown.clear();
    sp.buttonAnswers.clear();
    ASSERT_NO_FATAL_FAILURE(open(file));
    EXPECT_FALSE(sp.showedText(kAskToSave)) << shown();
    ASSERT_EQ(sp.shown.size(), 1) << shown();  // the file dialog only
    EXPECT_EQ(dayFoods(), QStringList{QStringLiteral("番茄")});
    EXPECT_EQ(ReadSaveAlter(1), 0);
}

// Status panel 4 names the file a day came from as it is on disk, and a day
// that came from no file names none.
TEST_F(DataFileWindowRoad, StatusNamesTheOpenedFileAsOnDisk) {
    ASSERT_NO_FATAL_FAILURE(food(kBreakfast, "番茄", "番茄", 150));
    const QString upper = tf.path(QStringLiteral("UserFile/番茄.Dtx"));
    ASSERT_NO_FATAL_FAILURE(saveDayAs(upper));
    const QString lower = tf.path(QStringLiteral("UserFile/小写.dtx"));
    ASSERT_TRUE(QFile::copy(upper, lower));
    const QString mixed = tf.path(QStringLiteral("UserFile/混合.DTX"));
    ASSERT_TRUE(QFile::copy(upper, mixed));
    ASSERT_NO_FATAL_FAILURE(restart());

    for (const QString& file : {upper, lower, mixed}) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_NO_FATAL_FAILURE(open(file));
        EXPECT_EQ(w->statusPanelText(4), QStringLiteral(" 文件路径: ") + file);
        EXPECT_EQ(w->windowTitle(), QFileInfo(file).completeBaseName());
    }
    ASSERT_NO_FATAL_FAILURE(selectDay(2));
    EXPECT_EQ(w->statusPanelText(4), QStringLiteral(" 文件路径:"));
    ASSERT_NO_FATAL_FAILURE(selectDay(0));
    EXPECT_EQ(w->statusPanelText(4), QStringLiteral(" 文件路径: ") + mixed);
}

// "重新打开" lists each file as its path, and a click opens that very file,
// also when its name holds the menu's own marks.
TEST_F(DataFileWindowRoad, RecentFilesShowTheirPathsAndOpenThem) {
    ASSERT_NO_FATAL_FAILURE(food(kBreakfast, "番茄", "番茄", 150));
    const QString first = tf.path(QStringLiteral("UserFile/汤&饭 一.Dtx"));
    ASSERT_NO_FATAL_FAILURE(saveDayAs(first));
    ASSERT_NO_FATAL_FAILURE(food(kLunch, "猪肉(瘦)", "猪肉", 200));
    const QString second = tf.path(QStringLiteral("UserFile/二.Dtx"));
    sp.fileAnswers = {second};
    ASSERT_NO_FATAL_FAILURE(fileMenu("N0_LSave"));
    ASSERT_TRUE(QFileInfo::exists(second)) << shown();
    ASSERT_NO_FATAL_FAILURE(restart());

    emit w->PopupMenu_File->aboutToShow();
    const QList<QAction*> items = w->N_ReOpenMenu->actions();
    ASSERT_EQ(items.size(), 2);
    const QString files[] = {second, first};
    for (int i = 0; i < 2; ++i) {
        const MenuText t = menuText(items[i]->text());
        EXPECT_EQ(t.shown, QStringLiteral("%1 %2").arg(i).arg(files[i]));
        EXPECT_FALSE(t.underlined.isSpace()) << items[i]->text().toStdString();
    }
    EXPECT_EQ(w->menuItem(QStringLiteral("N_ReOpen0")), items[0]);
    items[1]->trigger();
    settle();
    EXPECT_EQ(w->statusPanelText(4), QStringLiteral(" 文件路径: ") + first) << shown();
    EXPECT_EQ(dayFoods(), QStringList{QStringLiteral("番茄")});

    // The menu is made anew each time it opens: its items found by name are the new ones.
    const QPointer<QAction> before(items[0]);
    emit w->PopupMenu_File->aboutToShow();
    QAction* firstNow = w->menuItem(QStringLiteral("N_ReOpen0"));
    ASSERT_NE(firstNow, nullptr);
    EXPECT_EQ(firstNow, w->N_ReOpenMenu->actions().value(0));
    EXPECT_EQ(menuText(firstNow->text()).shown, QStringLiteral("0 ") + second);
    EXPECT_TRUE(before.isNull());
}

// Two days opened from one file, both changed, closed with "全部保存": the
// file takes the first day, the second asks for a name of its own, and
// both days' changes are found again.
TEST_F(DataFileWindowRoad, DaysFromOneFileAreNeverSavedOverEachOther) {
    ASSERT_NO_FATAL_FAILURE(food(kBreakfast, "番茄", "番茄", 150));
    const QString shared = tf.path(QStringLiteral("UserFile/一日.Dtx"));
    ASSERT_NO_FATAL_FAILURE(saveDayAs(shared));
    ASSERT_NO_FATAL_FAILURE(selectDay(1));
    ASSERT_NO_FATAL_FAILURE(open(shared));
    ASSERT_EQ(dayFoods(), QStringList{QStringLiteral("番茄")});
    ASSERT_NO_FATAL_FAILURE(food(kSupper, "黄瓜", "黄瓜", 100));
    ASSERT_NO_FATAL_FAILURE(selectDay(0));
    ASSERT_NO_FATAL_FAILURE(food(kLunch, "猪肉(瘦)", "猪肉", 200));
    ASSERT_EQ(ReadSaveAlter(0), 1);
    ASSERT_EQ(ReadSaveAlter(1), 1);

    sp.shown.clear();
    const QString second = tf.path(QStringLiteral("UserFile/周一.Dtx"));
    sp.buttonAnswers = {1};  // 全部保存
    sp.fileAnswers = {second};
    ASSERT_NO_FATAL_FAILURE(restart());
    QStringList dialogs;
    for (const PromptRecord& r : sp.shown)
        if (r.kind == QLatin1String("save")) dialogs << r.title;
    // The second day's dialog says which day it saves.
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("保存当日数据（周一）")}) << shown();

    ASSERT_NO_FATAL_FAILURE(open(shared));
    EXPECT_EQ(dayFoods(), (QStringList{QStringLiteral("猪肉(瘦)"), QStringLiteral("番茄")}));
    ASSERT_NO_FATAL_FAILURE(selectDay(1));
    ASSERT_NO_FATAL_FAILURE(open(second));
    EXPECT_EQ(dayFoods(), (QStringList{QStringLiteral("番茄"), QStringLiteral("黄瓜")}));
}

// A day planned in kilojoules, saved and opened in a new run, comes back
// in kilojoules with every result page as it was.
TEST_F(DataFileWindowRoad, KilojouleDayComesBackWithEveryPageInANewRun) {
    ASSERT_NO_FATAL_FAILURE(RunSettingsDialog(*w, "N_RYSZ1", UnitButtons(0, 1)));
    ASSERT_EQ(ReadEnergyUnitName(CurrentDayIniPath()), "kJ");
    ASSERT_NO_FATAL_FAILURE(food(kBreakfast, "番茄", "番茄", 150));
    ASSERT_NO_FATAL_FAILURE(food(kLunch, "猪肉(瘦)", "猪肉", 200));
    ASSERT_NO_FATAL_FAILURE(food(kSupper, "黄瓜", "黄瓜", 100));
    QTest::mouseClick(button("FlatButton_0"), Qt::LeftButton);
    settle();
    QList<QStringList> pages;
    for (int page = 0; page < 6; ++page) pages << resultPage(page);
    ASSERT_TRUE(pages[0].join(u' ').contains("(kJ)")) << pages[0].join(u' ').toStdString();
    const QString file = tf.path(QStringLiteral("UserFile/千焦.Dtx"));
    ASSERT_NO_FATAL_FAILURE(saveDayAs(file));

    ASSERT_NO_FATAL_FAILURE(restart());
    sp.buttonAnswers = {MbNo};
    ASSERT_NO_FATAL_FAILURE(open(file));
    EXPECT_EQ(ReadEnergyUnitName(CurrentDayIniPath()), "kJ");
    EXPECT_EQ(dayFoods(), (QStringList{QStringLiteral("猪肉(瘦)"), QStringLiteral("番茄"), QStringLiteral("黄瓜")}));
    // The numbers of each page, and page 2's meal columns with their captions:
    // the snack rows the day showed when it was saved, each naming the unit.
    const auto numbers = [](const QStringList& page) {
        QStringList out;
        for (const QString& cell : page)
            if (cell.startsWith(QLatin1String("FPanel_NT")) || cell.startsWith(QLatin1String("FPanel_NB")) ||
                cell.section(u'=', 1).contains(QRegularExpression(QStringLiteral("[0-9]"))))
                out << cell;
        return out.join(u'\n').toStdString();
    };
    EXPECT_TRUE(pages[2].contains(QStringLiteral("FPanel_NB1=早餐能量(千焦)"))) << numbers(pages[2]);
    for (int page = 5; page >= 0; --page) EXPECT_EQ(numbers(resultPage(page)), numbers(pages[page])) << "page " << page;
}

// A save that meets a full disk at its target says so in Chinese, names the
// file, keeps the file and the change as they were and leaves no copies.
TEST_F(DataFileWindowRoad, FullTargetDiskNamesTheFileAndLeavesNoCopies) {
    ASSERT_NO_FATAL_FAILURE(food(kBreakfast, "番茄", "番茄", 150));
    const QString file = tf.path(QStringLiteral("UserFile/番茄.Dtx"));
    ASSERT_NO_FATAL_FAILURE(saveDayAs(file));
    const QByteArray saved = tf.read(QStringLiteral("UserFile/番茄.Dtx"));
    ASSERT_NO_FATAL_FAILURE(food(kLunch, "猪肉(瘦)", "猪肉", 200));

    sp.shown.clear();
    setWriteFailureBelow(tf.path(QStringLiteral("UserFile")));
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    setWriteFailureBelow({});
    ASSERT_EQ(sp.shown.size(), 1) << shown();
    EXPECT_TRUE(sp.shown[0].text.startsWith(QStringLiteral("磁盘错误！"))) << shown();
    EXPECT_EQ(w->Panel_CB->text(), kLunch) << "the day as it was shown";
    EXPECT_TRUE(sp.shown[0].text.contains(file)) << shown();
    EXPECT_EQ(sp.shown[0].icon, MsgIcon::Critical);
    EXPECT_EQ(tf.read(QStringLiteral("UserFile/番茄.Dtx")), saved);
    EXPECT_EQ(ReadSaveAlter(0), 1);
    EXPECT_EQ(QDir(tf.path(QStringLiteral("UserFile"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("番茄.Dtx")});
    const QStringList left = QDir(tf.path(QStringLiteral("Temp_")))
                                 .entryList({QStringLiteral("Sotra*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();

    // With room again the same command saves the day.
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    EXPECT_EQ(ReadSaveAlter(0), 0);
    EXPECT_NE(tf.read(QStringLiteral("UserFile/番茄.Dtx")), saved);
}

}  // namespace

namespace {

// With the summary shown, 打开, 打开（数据追加） and a recent file are refused
// with a message before any question or file dialog; from a day the same file
// opens and the status names it.
TEST_F(DataFileWindowRoad, OpeningWhileTheSummaryIsShownIsRefusedWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(food(kBreakfast, "番茄", "番茄", 150));
    const QString file = tf.path(QStringLiteral("UserFile/番茄.Dtx"));
    ASSERT_NO_FATAL_FAILURE(saveDayAs(file));
    ASSERT_NO_FATAL_FAILURE(selectDay(1));
    ASSERT_NO_FATAL_FAILURE(food(kLunch, "黄瓜", "黄瓜", 100));  // unsaved
    QTest::mouseClick(w->SpeedButton_HZ, Qt::LeftButton);
    settle();
    ASSERT_EQ(shownDay().currentTab, 7) << shown();

    emit w->PopupMenu_File->aboutToShow();
    ASSERT_FALSE(w->N_ReOpenMenu->actions().isEmpty());
    QAction* recent = w->N_ReOpenMenu->actions().constFirst();
    for (QAction* item : {w->menuItem(QStringLiteral("N_Open2")), w->menuItem(QStringLiteral("N_Open3")), recent}) {
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(item->text().toStdString());
        sp.shown.clear();
        sp.fileAnswers = {file};
        item->trigger();
        settle();
        EXPECT_EQ(sp.texts(), QStringList{QStringLiteral("汇总页不能打开数据文件，请先选择要打开到的那一天。")});
        EXPECT_EQ(shownDay().currentTab, 7);
        EXPECT_EQ(ReadSaveAlter(1), 1);
    }

    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(selectDay(2));
    sp.buttonAnswers = {MbNo};  // 黄瓜 of day 1 is not saved first
    ASSERT_NO_FATAL_FAILURE(open(file));
    EXPECT_EQ(w->statusPanelText(4).toStdString(), (QStringLiteral(" 文件路径: ") + file).toStdString()) << shown();
    EXPECT_EQ(dayFoods(), QStringList{QStringLiteral("番茄")});
}

}  // namespace
