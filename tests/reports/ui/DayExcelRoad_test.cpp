// "数据导出至 Excel " from the real window wired as the program wires it: a
// day of three meals entered by hand, exported in list mode and in dish mode,
// read back with openpyxl (and once with LibreOffice), every evaluation value
// compared with the result page it comes from; an empty day, a cancelled
// dialog and a write that fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QStackedWidget>

#include "support/EntryRoadFixture.h"
#include "support/ModalDriver.h"
#include "platform/IniFile.h"
#include "platform/WriteFailure.h"
#include "reports/ui/TForm_ExcelShow.h"
#include "support/RecordingOpener.h"
#include "support/SpreadsheetReaders.h"

namespace {

using namespace spreadsheet_readers;

// Drives the Excel export end to end on the real main window. enterDay types three entries into
// the day. exportTo queues an answer for the save dialog, arms a ModalDriver that records and
// closes the completion notice, and fires the Excel1 menu item. Each workbook written is read back
// with openpyxl and compared cell by cell, mostly with the label texts of the result pages, which
// clickResultTab brings to the front first. SetUp stores Kcal as the energy unit before the
// program starts, and TearDown clears any injected write failure so it cannot reach later tests.
class DayExcelRoadTest : public EntryRoadFixture {
protected:
    RecordingOpener opener;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRunFixture::SetUp());
        // The options are written before startProgram, so the program starts with Kcal as its
        // energy unit, which the "(Kcal)" values rely on.
        IniFile options(programConfig().path(QStringLiteral("Options.ini")));
        ASSERT_TRUE(options.writeInteger(QStringLiteral("能量单位"), QStringLiteral("Int"), 0));
        ASSERT_TRUE(
            options.writeString(QStringLiteral("能量单位"), QStringLiteral("Name"), QStringLiteral("Kcal")));
        ASSERT_NO_FATAL_FAILURE(startProgram());
    }
    void TearDown() override {
        setWriteFailureBelow({});
        EntryRoadFixture::TearDown();
    }

    // 500, 800 and 700 kcal in the three main meals.
    void enterDay() {
        const QString bf = QStringLiteral("早餐"), lc = QStringLiteral("午餐"), su = QStringLiteral("晚餐");
        // Each entry uses a different EntryWay, so the export sees foods added by button, by
        // double click and by Enter in the list.
        const QList<Entry> day = {
            {bf, QStringLiteral("巧克力粉(冲饮)"), EntryWay::Button, QStringLiteral("巧克力粉"), 125},
            {lc, QStringLiteral("仔鸡"), EntryWay::DoubleClick, QStringLiteral("仔鸡"), 400},
            {su, QStringLiteral("虾仁(罐头)"), EntryWay::ListEnter, QStringLiteral("虾仁"), 700},
        };
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
        for (const Entry& e : day) {
            ASSERT_NO_FATAL_FAILURE(chooseMeal(e.meal));
            ASSERT_NO_FATAL_FAILURE(enter(e));
        }
    }

    // The notice, when it comes, is read and closed with 确定.
    QString notice;
    QString exportTo(const QString& name) {
        // The answer is queued before the menu fires, so the save dialog returns this path. With
        // no answer queued the dialog is cancelled, which the cancellation test relies on.
        const QString path = tf.path(QStringLiteral("UserFile/") + name);
        sp.fileAnswers.push_back(path);
        notice.clear();
        // The driver acts when a TForm_ExcelShow opens modally over the window: it records
        // "title|label" and presses OK. If no notice comes, notice stays empty from the clear()
        // above.
        ModalDriver<TForm_ExcelShow> driver(w.get(), [this](TForm_ExcelShow& f) {
            notice = f.windowTitle() + "|" + f.Label1->text();
            QTest::mouseClick(f.BitBtn_OK, Qt::LeftButton);
        });
        fileMenu("Excel1");
        return path;
    }

    // A missing label gives a placeholder that carries its name, so a renamed label fails the
    // comparison with a readable message instead of crashing.
    QString text(const char* name) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
    }
    // Clicks the centre of tab i and requires the page stack to follow, because the values
    // compared next come from that page's labels.
    void clickResultTab(int i) {
        QTest::mouseClick(w->tTabSet_Show, Qt::LeftButton, {}, w->tTabSet_Show->tabRect(i).center());
        settle();
        ASSERT_EQ(w->Notebook_SHow->currentIndex(), i);
    }
};

QJsonObject cell(const QJsonObject& sheet, const QString& ref) {
    return sheet.value(QStringLiteral("cells")).toObject().value(ref).toObject();
}
// A cell as its text: numbers in their shortest form.
QString valueOf(const QJsonObject& sheet, const QString& ref) {
    const QJsonValue v = cell(sheet, ref).value(QStringLiteral("v"));
    // 'g' with 15 digits prints whole numbers without a decimal point, so 2000.0 becomes "2000"
    // and compares equal to a label's text.
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}
double width(const QJsonObject& sheet, const char* column) {
    // Gives -1 when the column has no stored width, and no expected width is near -1.
    return sheet.value(QStringLiteral("widths")).toObject().value(QString::fromLatin1(column)).toDouble(-1);
}
QStringList sheetNames(const QJsonObject& book) {
    QStringList n;
    for (const auto& s : book.value(QStringLiteral("sheets")).toArray())
        n << s.toObject().value(QStringLiteral("name")).toString();
    return n;
}
bool hasMerge(const QJsonObject& sheet, const QString& range) {
    return sheet.value(QStringLiteral("merges")).toArray().contains(range);
}

}  // namespace

TEST_F(DayExcelRoadTest, ListModeWorkbookHoldsTheFoodsAndTheResultPages) {
    ASSERT_NO_FATAL_FAILURE(enterDay());
    const QString path = exportTo(QStringLiteral("list.xlsx"));

    // The dialog started in UserFile/ with the tab's name; the file was opened, then the notice.
    ASSERT_FALSE(sp.shown.isEmpty());
    EXPECT_EQ(sp.shown.first().kind, "save");
    // The dialog's text is "folder|suggested name". The name is the title of the first day tab,
    // trimmed, followed by .xlsx.
    EXPECT_EQ(sp.shown.first().text, tf.path("UserFile/") + "|" + w->TabControl1->tabText(0).trimmed() + ".xlsx");
    EXPECT_EQ(opener.opened, QStringList{path});
    EXPECT_EQ(notice, "操作提示|操作完毕！");
    EXPECT_EQ(sp.shown.size(), 1) << sp.texts().join("|").toStdString();
    EXPECT_EQ(w->Panel_CB->text(), "全日") << "the export leaves the whole day shown";

    const QJsonObject book = ReadWithOpenpyxl(path);
    ASSERT_EQ(sheetNames(book), QStringList{"全日营养及评价"});
    const QJsonObject s = SheetNamed(book, QStringLiteral("全日营养及评价"));
    EXPECT_EQ(valueOf(s, "A1"), "食物名称");
    EXPECT_EQ(valueOf(s, "A3"), "  早餐");
    EXPECT_EQ(cell(s, "A3").value("fill").toString(), "FAFDD5");
    EXPECT_EQ(valueOf(s, "A4"), "巧克力粉(冲饮)");
    EXPECT_EQ(valueOf(s, "B4"), "125");
    EXPECT_EQ(valueOf(s, "A5"), "  午餐");
    EXPECT_EQ(valueOf(s, "A8"), "虾仁(罐头)");
    EXPECT_EQ(valueOf(s, "B8"), "700");
    EXPECT_EQ(valueOf(s, "A9"), "  总摄入量：");
    EXPECT_EQ(cell(s, "AM9").value("fill").toString(), "FEEA87");
    EXPECT_TRUE(cell(s, "A9").value("bold").toBool());
    // C9 is the day's energy: 500 + 800 + 700 = 2000.
    EXPECT_EQ(valueOf(s, "C9"), text("FPanel_Y2")) << "the day's energy as page 0 shows it";
    EXPECT_EQ(valueOf(s, "C9"), "2000");
    EXPECT_NEAR(width(s, "A"), 22, 0.72);
    EXPECT_NEAR(width(s, "F"), 15, 0.72);

    // The evaluation starts three rows below the total: every value as its page shows it.
    EXPECT_EQ(valueOf(s, "A12"), "全日主要营养素占推荐摄入量％");
    // Page 1 fills rows 14 to 17, page 2 rows 20 to 22 and page 3 rows 25 to 27. Row 31 follows
    // from Options.ini, and page 5 fills rows 38 to 39. Each tab is shown before its labels are
    // read.
    ASSERT_NO_FATAL_FAILURE(clickResultTab(1));
    EXPECT_EQ(valueOf(s, "B14"), text("Label_RNI1"));
    EXPECT_EQ(valueOf(s, "C14"), text("Label_2YB1"));
    EXPECT_EQ(valueOf(s, "D14"), text("FLabel_BFB1"));
    EXPECT_EQ(valueOf(s, "X17"), text("FLabel_BFB8"));
    ASSERT_NO_FATAL_FAILURE(clickResultTab(2));
    EXPECT_EQ(valueOf(s, "B20"), text("FPanel_YNB1"));
    EXPECT_EQ(valueOf(s, "B20"), "500 (Kcal)");
    EXPECT_EQ(valueOf(s, "D21"), text("FPanel_YNB8"));
    EXPECT_EQ(valueOf(s, "F22"), text("FPanel_YNB15"));
    ASSERT_NO_FATAL_FAILURE(clickResultTab(3));
    EXPECT_EQ(valueOf(s, "B25"), text("FPanel_YSB1"));
    EXPECT_EQ(valueOf(s, "F26"), text("FPanel_YSB8"));
    EXPECT_EQ(valueOf(s, "F27"), "55～70％");
    const IniFile options(programConfig().path(QStringLiteral("Options.ini")));
    // Row 31 is compared with the SWLY keys of Options.ini, read with "0" as the default for a
    // missing key.
    EXPECT_EQ(valueOf(s, "B31"), options.readString("SWLY", "Z0", "0"));
    EXPECT_EQ(valueOf(s, "C31"), options.readString("SWLY", "D0", "0"));
    EXPECT_EQ(valueOf(s, "C31"), "75") << "仔鸡 and 虾仁 give 1500 of 2000 kcal";
    ASSERT_NO_FATAL_FAILURE(clickResultTab(5));
    EXPECT_EQ(valueOf(s, "A38"), text("FPanel_BT1"));
    EXPECT_EQ(valueOf(s, "B38"), text("FPanel_BTJ1"));
    EXPECT_EQ(valueOf(s, "G39"), text("FPanel_BTL5"));
    EXPECT_EQ(valueOf(s, "M38"), text("FPanel_BT10"));
    EXPECT_EQ(valueOf(s, "O38"), text("FPanel_BTL10"));
}

TEST_F(DayExcelRoadTest, DishModeWorkbookHasThreeSheetsAndSurvivesLibreOffice) {
    ASSERT_NO_FATAL_FAILURE(enterDay());
    // The mode is switched after the day is entered, so the same three entries are exported per
    // meal.
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    const QString path = exportTo(QStringLiteral("dish.xlsx"));
    EXPECT_EQ(opener.opened, QStringList{path});
    EXPECT_EQ(notice, "操作提示|操作完毕！");

    const QJsonObject book = ReadWithOpenpyxl(path);
    ASSERT_EQ(sheetNames(book), QStringList({"三餐食谱", "三餐营养", "全日营养及评价"}));
    const QJsonObject recipe = SheetNamed(book, QStringLiteral("三餐食谱"));
    const QString tab = w->TabControl1->tabText(0);
    // The program starts with 早加餐 shown: its block is there, empty.
    ASSERT_EQ(shownDay().snackButtonsShown, (std::array<bool, 3>{true, false, false}));
    // Each meal block opens with a merged title in column A. Breakfast takes rows 1 to 3 with its
    // total in F3, the empty snack takes rows 4 to 5 with a total of 0, and lunch starts at row 6.
    EXPECT_EQ(valueOf(recipe, "A1"), tab + " 早餐");
    EXPECT_TRUE(hasMerge(recipe, "A1:A3"));
    EXPECT_EQ(valueOf(recipe, "B2"), "早餐食谱**");
    EXPECT_EQ(valueOf(recipe, "C2"), "巧克力粉(冲饮)");
    EXPECT_EQ(valueOf(recipe, "D2"), "125");
    EXPECT_EQ(valueOf(recipe, "B3"), "合 计");
    EXPECT_TRUE(hasMerge(recipe, "B3:D3"));
    EXPECT_EQ(cell(recipe, "E3").value("fill").toString(), "FAFDD5");
    EXPECT_EQ(valueOf(recipe, "F3"), "500");
    EXPECT_EQ(valueOf(recipe, "A4"), tab + " 早加餐");
    EXPECT_TRUE(hasMerge(recipe, "A4:A5"));
    EXPECT_EQ(valueOf(recipe, "F5"), "0");
    EXPECT_EQ(valueOf(recipe, "A6"), tab + " 午餐 ");
    EXPECT_EQ(valueOf(recipe, "F8"), "800");
    EXPECT_EQ(valueOf(recipe, "A9"), tab + " 晚餐");
    EXPECT_EQ(valueOf(recipe, "C10"), "虾仁(罐头)");
    EXPECT_NEAR(width(recipe, "C"), 30, 0.72);
    EXPECT_NEAR(width(recipe, "AP"), 16, 0.72);

    const QJsonObject nutrients = SheetNamed(book, QStringLiteral("三餐营养"));
    EXPECT_EQ(valueOf(nutrients, "A5"), "早加餐营养素摄入量");
    EXPECT_EQ(valueOf(nutrients, "A13"), "晚餐营养素摄入量");
    EXPECT_EQ(valueOf(nutrients, "B15"), "700");
    EXPECT_EQ(valueOf(nutrients, "A17"), "全日营养素汇总");
    EXPECT_EQ(valueOf(nutrients, "B19"), "2000");
    EXPECT_EQ(cell(nutrients, "AM19").value("fill").toString(), "FAFDD5");
    EXPECT_FALSE(cell(nutrients, "B15").contains("fill"));
    EXPECT_NEAR(width(nutrients, "A"), 18, 0.72);
    // Total cells framed and centred; a meal's values only centred.
    EXPECT_EQ(RunOpenpyxl(path, QStringLiteral("ws = wb['三餐营养']\n"
                                               "for ref in ('B18', 'B19', 'B15'):\n"
                                               "    c = ws[ref]\n"
                                               "    print(ref, c.border.left.style, c.border.bottom.style, "
                                               "c.alignment.horizontal)\n")),
              "B18 thin thin center\nB19 thin thin center\nB15 None None center\n");

    const QJsonObject evaluation = SheetNamed(book, QStringLiteral("全日营养及评价"));
    EXPECT_EQ(valueOf(evaluation, "A1"), "全日主要营养素占推荐摄入量％");
    EXPECT_NEAR(width(evaluation, "A"), 15, 0.72);

    // An independent reader sees the same sheets, numbers as numbers.
    const auto csv = RoundTripWithLibreOffice(path);
    ASSERT_EQ(csv.size(), 3u);
    ASSERT_TRUE(csv.count(QStringLiteral("三餐营养")));
    const CsvSheet& n = csv.at(QStringLiteral("三餐营养"));
    ASSERT_GE(n.size(), 19);
    ASSERT_GE(n[18].size(), 39);
    // The indices start at zero: n[16][0] is A17, n[18][1] is B19 (the total checked through
    // openpyxl above) and n[17][38] is AM18. The heading texts carry true and the number 2000
    // carries false.
    EXPECT_EQ(n[16][0], (CsvCell{QStringLiteral("全日营养素汇总"), true}));
    EXPECT_EQ(n[17][38], (CsvCell{QStringLiteral("水分(g)"), true}));
    EXPECT_EQ(n[18][1], (CsvCell{QStringLiteral("2000"), false}));
}

TEST_F(DayExcelRoadTest, EmptyDayOrCancelledDialogWritesNothing) {
    // With nothing entered, the menu shows a notice instead of the save dialog.
    fileMenu("Excel1");
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].title, "操作提示");
    EXPECT_EQ(sp.shown[0].text, "没有数据可导出。");

    ASSERT_NO_FATAL_FAILURE(enterDay());
    sp.shown.clear();
    fileMenu("Excel1");  // no answer: the dialog is cancelled
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].kind, "save");
    EXPECT_TRUE(opener.opened.isEmpty());
    // UserFile holds no files, so the cancelled dialog wrote nothing.
    EXPECT_TRUE(QDir(tf.path("UserFile")).entryList(QDir::Files).isEmpty());
}

TEST_F(DayExcelRoadTest, FailedWriteIsReportedAndShowsNoNotice) {
    ASSERT_NO_FATAL_FAILURE(enterDay());
    // A "folder" that is a plain file; then a disk that is full below UserFile/.
    QFile plain(tf.path("UserFile/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString kept = tf.path("UserFile/kept.xlsx");
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The first name puts the file below a plain file, which cannot serve as a folder. The second
    // has writes failing below UserFile, armed only for that name and left on until TearDown.
    for (const QString& name : {QStringLiteral("plain/day.xlsx"), QStringLiteral("kept.xlsx")}) {
        SCOPED_TRACE(name.toStdString());
        if (name == "kept.xlsx") setWriteFailureBelow(tf.path("UserFile"));
        sp.shown.clear();
        exportTo(name);
        EXPECT_TRUE(sp.showedText("导出Excel文件失败！")) << sp.texts().join("|").toStdString();
        EXPECT_TRUE(notice.isEmpty()) << "no notice after a failed write";
        EXPECT_TRUE(opener.opened.isEmpty());
    }
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old") << "a failed write leaves the file as it was";
}
