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

#include "core/Unit_Pub_settings.h"
#include "support/ModalDriver.h"
#include "platform/IniFile.h"
#include "platform/WriteFailure.h"
#include "reports/DishLabels.h"
#include "reports/RecipePrintout.h"
#include "reports/ui/TForm_ExcelShow.h"
#include "support/RecordingOpener.h"
#include "support/SpreadsheetReaders.h"
#include "support/DishLibraryRoadFixture.h"

using namespace spreadsheet_readers;

namespace {

class DishExcelRoad : public DishLibraryRoadFixture {
protected:
    RecordingOpener opened;

    void TearDown() override {
        setWriteFailureBelow({});
        DishLibraryRoadFixture::TearDown();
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
    QString panel(const QString& name) {
        auto* l = library()->findChild<QLabel*>(name);
        return l ? l->text() : QStringLiteral("<none>");
    }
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
    EXPECT_EQ(sp.shown[0].text,
              tf.path(QStringLiteral("UserFile/")) + QStringLiteral("|成品菜肴库菜品导出.xlsx"));
    const QString file = userFile(QStringLiteral("荤菜.xlsx"));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(opened.opened, QStringList{file});

    // The category's five dishes, named in column A, on sheet "1".
    const QJsonObject sheet = ReadWithOpenpyxl(file).value("sheets").toArray().at(0).toObject();
    EXPECT_EQ(sheet.value("name").toString(), QStringLiteral("1"));
    QStringList names;
    const QJsonObject cells = sheet.value("cells").toObject();
    for (int r = 2; r <= sheet.value("maxRow").toInt(); ++r)
        if (const QString n = cells.value("A" + QString::number(r)).toObject().value("v").toString();
            !n.isEmpty())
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
    const QByteArray sheet =
        RunOpenpyxl(userFile(QStringLiteral("全部.xlsx")),
                    "ws = wb.worksheets[0]\nprint(ws.title, len(ws.merged_cells.ranges))");
    EXPECT_EQ(sheet.trimmed(), QByteArray("16 34"));

    // Cancelling the file dialog writes and opens nothing.
    sp.shown.clear();
    sp.buttonAnswers = {MbYes};
    sp.fileAnswers = {QString()};
    EXPECT_FALSE(exportNow());
    EXPECT_EQ(opened.opened.size(), 1);
}

// 米饭 (150 g of cooked rice, 195 kcal, 130 per 100 g) under each energy
// unit: the title, the panel's total and value per 100 g and the export's
// rows carry the unit of the title. A recompute of the library under a day
// of another unit keeps it in kcal, and the recipe and the labels, which
// print kcal, keep printing kcal.
TEST_F(DishExcelRoad, EnergyAgreesWithItsTitleInEachUnit) {
    struct Unit {
        const char* name;
        const char* day;  // the unit of the day the recompute reads
        const char* title;
        const char* total;
        const char* per100g;
    } units[] = {
        {"Kcal", "kJ", "能量(Kcal)", "195", "130"},
        {"kJ", "Mj", "能量(kJ)", "816", "544"},
        {"Mj", "kJ", "能量(Mj)", "0.82", "0.54"},
    };
    for (const Unit& u : units) {
        SCOPED_TRACE(u.name);
        ASSERT_TRUE(
            WriteOptionString(QStringLiteral("能量单位"), QStringLiteral("Name"), QLatin1String(u.name)));
        ASSERT_NO_FATAL_FAILURE(openLibrary());
        IniFile(CurrentDayIniPath())
            .writeString(QStringLiteral("能量单位"), QStringLiteral("Name"), QLatin1String(u.day));
        sp.buttonAnswers = {MbYes};
        library()->findChild<QAction*>(QStringLiteral("N_Refresh"))->trigger();
        settle();
        ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("面点主食类")));
        ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("米饭")));
        EXPECT_EQ(library()->nutrientTitles[0]->text(), QString::fromUtf8(u.title));
        EXPECT_EQ(panel(QStringLiteral("DBText_ZL")), QStringLiteral("150"));
        EXPECT_EQ(panel(QStringLiteral("DBText_Y02")), QLatin1String(u.total));
        EXPECT_EQ(panel(QStringLiteral("Label_Y02")), QLatin1String(u.per100g));

        const QString file =
            userFile(QStringLiteral("主食") + QLatin1String(u.name) + QStringLiteral(".xlsx"));
        sp.fileAnswers = {file};
        EXPECT_TRUE(exportNow());
        const QJsonObject cells =
            ReadWithOpenpyxl(file).value("sheets").toArray().at(0).toObject().value("cells").toObject();
        auto v = [&](const char* a) {
            return cells.value(QLatin1String(a)).toObject().value("v").toString();
        };
        ASSERT_EQ(v("A2"), QStringLiteral("米饭"));
        EXPECT_EQ(v("D1"), QString::fromUtf8(u.title));
        EXPECT_EQ(v("D2"), QLatin1String(u.total));  // its one ingredient, 150 g
        EXPECT_EQ(v("B3"), QStringLiteral("合计"));
        EXPECT_EQ(v("D3"), QLatin1String(u.total));
        EXPECT_EQ(v("D4"), QLatin1String(u.per100g));

        // The printed outputs say kcal.
        const auto recipe = CurrentRecipe(*dm);
        ASSERT_TRUE(recipe);
        EXPECT_EQ(recipe->nutrients[0].caption, QStringLiteral("能量(kcal)"));
        EXPECT_EQ(recipe->nutrients[0].value, QStringLiteral("195"));
        SetPrintMark(QStringLiteral("米饭"), true);
        const auto cards = MarkedLabelCards(ReadLabelSettings());
        ASSERT_TRUE(cards && cards->size() == 1);
        EXPECT_EQ(cards->front().values[0], QStringLiteral("195"));
        SetPrintMark(QStringLiteral("米饭"), false);

        sp.buttonAnswers = {1};  // 不保存
        library()->close();
        settle();
        ASSERT_EQ(library(), nullptr) << shown();
        sp.shown.clear();
    }
}

// Each column of the panel per standard weight by its class: whole numbers,
// one decimal (vitamin D among them) or two.
TEST_F(DishExcelRoad, EveryPanelColumnRoundsByItsClass) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("面点主食类")));
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("米饭")));
    DbTable& m = dm->DBTable_CyBaseM;
    m.Edit();
    for (int n = 1; n <= 38; ++n)
        m.FieldByName(QStringLiteral("Y%1").arg(n, 2, 10, QLatin1Char('0'))).setAsFloat(24.69);
    m.FieldByName(QStringLiteral("总量")).setAsFloat(200);  // half of each per 100 g: 12.345
    m.Post();
    ASSERT_NO_FATAL_FAILURE(selectDish(library()->DBGrid1->model()->index(1, 0).data().toString()));
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("米饭")));
    const std::pair<const char*, const char*> columns[] = {
        {"Y01", "12.3"},  {"Y02", "12"},    {"Y03", "12.3"},  {"Y04", "12.3"},  {"Y05", "12.3"},
        {"Y06", "12.3"},  {"Y07", "12"},    {"Y08", "12"},    {"Y09", "12.3"},  {"Y10", "12.35"},
        {"Y11", "12.35"}, {"Y12", "12.35"}, {"Y13", "12.35"}, {"Y14", "12.35"}, {"Y15", "12.35"},
        {"Y16", "12.35"}, {"Y17", "12.35"}, {"Y18", "12.3"},  {"Y19", "12.3"},  {"Y20", "12"},
        {"Y21", "12"},    {"Y22", "12"},    {"Y23", "12.3"},  {"Y24", "12"},    {"Y25", "12.35"},
        {"Y26", "12.3"},  {"Y27", "12.3"},  {"Y28", "12.35"}, {"Y29", "12.35"}};
    for (const auto& [y, want] : columns)
        EXPECT_EQ(panel(QStringLiteral("Label_") + QLatin1String(y)), QLatin1String(want)) << y;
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
