// "打印" and "打印预览" of the main window: the options form and the intake
// report of a filled day, previewed and printed to PDF, read back.
#include <QGroupBox>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>

#include <functional>
#include <utility>
#include <vector>

#include "core/Unit_Pub_scramble.h"
#include "evaluation/IntakePages.h"
#include "evaluation/Pagoda.h"
#include "platform/IniFile.h"
#include "support/EntryRoadFixture.h"
#include "support/SettingsSteps.h"
#include "reports/DishSheet.h"
#include "reports/DayReports.h"
#include "reports/Report.h"
#include "reports/Signature.h"
#include "reports/ui/TForm_Print.h"
#include "support/PdfProbe.h"
#include "support/ScriptedReportPrinter.h"

namespace {

// The two meal captions fillDay chooses and files its foods under; the intake report is expected
// to put its single dashed separator between the rows of these two meals.
const QString bf = QStringLiteral("早餐");
const QString lc = QStringLiteral("午餐");

// Each test drives the main window w through EntryRoadFixture's steps and reads back what the
// scripted printer collected, so a test sees the report as text and images taken from the PDF of a
// job.
class DayReportRoad : public EntryRoadFixture {
protected:
    // Gathers the jobs the print form starts. The preview helper compares its job count before and
    // after a click, and a test sets printTo to name the PDF file that a print job writes, which
    // the test then reads from that path.
    ScriptedReportPrinter printer;
    // The typed date is kept for the run: each test starts from today's.
    DayReportRoad() { SetDayReportDateText(QString()); }

    // Looked up by object name on each call. Before any report menu item has opened the form it
    // can return null, which AnEmptyDaySaysSoAndOpensNothing allows for.
    TForm_Print* form() { return w->findChild<TForm_Print*>("Form_Print"); }

    // Breakfast gets milk 250 by button and oats 40 by typing, and lunch gets cabbage 200 by
    // button. Later tests look for these amounts in the report's rows and on the food-group page:
    // 40 in the grain row, 200 in the vegetable row and 250 in the milk row. The
    // ASSERT_NO_FATAL_FAILUREs only return from this method, so callers wrap it as well.
    void fillDay() {
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(bf));
        ASSERT_NO_FATAL_FAILURE(enter({bf, QStringLiteral("牛奶"), EntryWay::Button, QStringLiteral("牛奶"), 250}));
        ASSERT_NO_FATAL_FAILURE(enter({bf, QStringLiteral("燕麦片"), EntryWay::Typed, QStringLiteral("燕麦片"), 40}));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(lc));
        ASSERT_NO_FATAL_FAILURE(enter({lc, QStringLiteral("大白菜"), EntryWay::Button, QStringLiteral("大白菜"), 200}));
    }
    // Clicks the form's 预览: one more preview job, on one landscape A4
    // page; its text, normalized.
    void preview(TForm_Print* f, QString* text) {
        // Counted before the click so the check holds after earlier previews in the same test; the
        // summary test's second preview expects a second job.
        const size_t before = printer.jobs.size();
        QTest::mouseClick(f->RxSpeedButton1, Qt::LeftButton);
        settle();
        // Exactly one new job per click. On failure, shown() is added to the message for
        // diagnosis.
        ASSERT_EQ(printer.jobs.size(), before + 1) << shown();
        const auto& job = printer.jobs.back();
        EXPECT_EQ(job.kind, "preview");
        const PdfInfo info = pdfInfo(job.pdf);
        // A failed assertion here returns only from this helper; callers stop the test through
        // their own ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(info.ok) << info.error.toStdString();
        ASSERT_EQ(info.pages, 1);
        // 841.9 by 595.3 points is A4 lying on its side: 297 mm / 25.4 × 72 ≈ 841.9 wide and 210
        // mm ≈ 595.3 high, with one point of tolerance.
        EXPECT_NEAR(info.pageSizesPt[0].width(), 841.9, 1);
        EXPECT_NEAR(info.pageSizesPt[0].height(), 595.3, 1);
        QString err;
        *text = pdfText(job.pdf, true, &err);
        // A non-empty err means the text could not be read, and the test stops with the reason.
        ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    }
    // Returns "?" when no label has that name, so a comparison fails and shows the marker instead
    // of dereferencing null.
    QString cell(const char* name) {
        auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("?");
    }
};

// On an empty day, both the print and the preview menu items answer with a message box and open no
// form.
TEST_F(DayReportRoad, AnEmptyDaySaysSoAndOpensNothing) {
    w->menuItem("N_Pring1")->trigger();
    w->menuItem("N_Pring2")->trigger();
    // One message per menu item, in trigger order, each with its own wording for print and
    // preview.
    ASSERT_EQ(sp.shown.size(), 2) << shown();
    EXPECT_EQ(sp.shown[0].title, "操作提示");
    EXPECT_EQ(sp.shown[0].text, " 没有数据可打印 ");
    EXPECT_EQ(sp.shown[1].text, " 没有数据可预览 ");
    // The form may not exist yet, or may exist but stay hidden; either way is accepted.
    EXPECT_TRUE(form() == nullptr || !form()->isVisible());
    EXPECT_TRUE(w->isEnabled());
    // No job reached the printer, so no PDF was written.
    EXPECT_TRUE(printer.jobs.empty());
}

TEST_F(DayReportRoad, IntakeReportPreviewHoldsTheDayAsItsPagesShowIt) {
    ASSERT_NO_FATAL_FAILURE(fillDay());
    // The stored signature is expected once in the report text, among the captions checked below.
    ASSERT_TRUE(StoreSignature("营养科"));
    w->menuItem("N_Pring2")->trigger();
    settle();
    TForm_Print* f = form();
    ASSERT_NE(f, nullptr) << shown();
    ASSERT_TRUE(f->isVisible());
    // The main window takes no input while the form is up.
    EXPECT_EQ(QApplication::activeModalWidget(), f);
    EXPECT_EQ(f->windowTitle(), "打印预览");
    EXPECT_EQ(f->GroupBox1->title(), "预览选项");
    EXPECT_TRUE(f->RxSpeedButton1->isVisible());
    // Preview mode hides the print button and locks the date field, which keeps today's date.
    EXPECT_FALSE(f->RxSpeedButton2->isVisible());
    EXPECT_FALSE(f->Edit1->isEnabled());
    EXPECT_TRUE(f->Label2->isVisible());
    EXPECT_TRUE(f->RadioButton1->isChecked());
    EXPECT_EQ(f->Edit1->text(), ReportDateText(QDate::currentDate()));

    QString text;
    ASSERT_NO_FATAL_FAILURE(preview(f, &text));
    // The report title starts with the caption of the first day tab.
    const QString tab = w->TabControl1->tabText(0);
    EXPECT_EQ(countIn(text, tab + "营养素摄入量"), 1) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("文件名:\\s*用餐日期")));   // never saved: no name
    EXPECT_EQ(countIn(text, "用餐日期：" + ReportDateText(QDate::currentDate())), 1);
    for (const char* caption : {"食物名称", "维生素B1", "(μgRE)", "营养素汇总", "蛋白质供能占能量的",
                                "午餐供能占全日能量的", "营养科"})
        EXPECT_EQ(countIn(text, caption), 1) << caption;
    // Spaces are removed because the layout pads the columns. value(0) yields an empty string when
    // no line matches, so the comparison fails instead of indexing out of range.
    const QString headerLine = text.split('\n').filter("食物名称").value(0).remove(' ');
    EXPECT_EQ(headerLine, "食物名称用量能量蛋白质脂肪碳水化合物维生素A维生素B1维生素B2维生素C钙铁锌");
    // The energy column's caption may appear in either spelling, but exactly one of them must
    // appear in the whole text.
    EXPECT_EQ(countIn(text, "能量(kcal)") + countIn(text, "(Kcal)"), 1) << text.toStdString();

    // One row per food in the order entered; a line of dashes before 午餐 only.
    const QStringList lines = text.split('\n');
    // -1 marks a food whose row was not found; the ordering assertion below catches it.
    int milk = -1, oats = -1, cabbage = -1;
    QList<int> dashes;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains("牛奶")) milk = i;
        if (lines[i].contains("燕麦片")) oats = i;
        if (lines[i].contains("大白菜")) cabbage = i;
        // A separator line is one that begins with at least 100 dashes after trimming.
        if (lines[i].trimmed().startsWith(QString(100, '-'))) dashes << i;
    }
    ASSERT_TRUE(milk >= 0 && oats > milk && cabbage > oats) << text.toStdString();
    ASSERT_EQ(dashes.size(), 1) << text.toStdString();
    // The only separator lies between the last breakfast row (oats) and the lunch row (cabbage).
    EXPECT_TRUE(dashes[0] > oats && dashes[0] < cabbage);
    // The amount must follow the food name as its own field, separated by whitespace on both
    // sides.
    EXPECT_TRUE(lines[milk].contains(QRegularExpression("牛奶\\s+250\\s")));
    EXPECT_TRUE(lines[cabbage].contains(QRegularExpression("大白菜\\s+200\\s")));

    // The totals are page 0's cells, the shares pages 2's and 3's.
    const QString sumLine = lines.filter("营养素汇总").value(0);
    QStringList totals;
    // Eleven cells, one for each nutrient column of the header after 用量: 能量 through 锌 makes 11.
    for (const char* n : {"FPanel_Y2", "FPanel_Y3", "FPanel_Y4", "FPanel_Y5", "FPanel_Y8", "FPanel_Y12",
                          "FPanel_Y13", "FPanel_Y16", "FPanel_Y20", "FPanel_Y26", "FPanel_Y28"})
        totals << normalizePdfText(cell(n));
    // simplified() collapses the padded runs of spaces, so the row can match the cells joined by
    // single spaces.
    EXPECT_EQ(sumLine.simplified(), "营养素汇总 " + totals.join(' ')) << sumLine.toStdString();
    IntakeReportData data;
    DayReportHeader h;
    // The shares are gathered again from the same day with a default header, to compare them with
    // the printed text.
    data = GatherIntakeReport(h);
    // Spaces aside: the layout text spreads the columns.
    const QString packed = QString(text).remove(' ');
    for (const auto& [label, value] : {std::pair{"蛋白质供能占能量的", data.proteinShare},
                                       std::pair{"脂肪供能占能量的", data.fatShare},
                                       std::pair{"早餐供能占全日能量的", data.breakfastShare},
                                       std::pair{"午餐供能占全日能量的", data.lunchShare}}) {
        EXPECT_FALSE(value.isEmpty()) << label;
        // Label and value are matched with spaces removed from both, since the layout may split
        // them with spaces.
        EXPECT_EQ(countIn(packed, QString(label + value).remove(' ')), 1) << label;
    }

    // The third button closes the form, as the 退出 case in ClosingTheFormRestoresTheResultArea
    // does.
    QTest::mouseClick(f->RxSpeedButton3, Qt::LeftButton);
    settle();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Neither the preview nor the closing produced a message box.
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(DayReportRoad, PrintTakesTheTypedDateAndWritesThePdf) {
    ASSERT_NO_FATAL_FAILURE(fillDay());
    w->menuItem("N_Pring1")->trigger();
    settle();
    TForm_Print* f = form();
    ASSERT_NE(f, nullptr);
    // In print mode the title names the first tab, and the date field is open for typing.
    EXPECT_EQ(f->windowTitle(), "打印" + w->TabControl1->tabText(0) + "计算结果");
    EXPECT_EQ(f->GroupBox1->title(), "打印选项");
    EXPECT_TRUE(f->Edit1->isEnabled());
    EXPECT_FALSE(f->Label2->isVisible());
    // The typed date replaces today's in the printed 用餐日期 line.
    f->Edit1->setText("2026年1月5日");
    printer.printTo = tf.path("day.pdf");
    QTest::mouseClick(f->RxSpeedButton2, Qt::LeftButton);
    settle();
    // last("print") is null when no print job was recorded.
    ASSERT_NE(printer.last("print"), nullptr);
    const QString text = pdfText(tf.path("day.pdf"));
    EXPECT_EQ(countIn(text, "用餐日期：2026年1月5日"), 1) << text.toStdString();
    // Escape closes the form; the typed date stays for the next print.
    QTest::keyClick(f, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(f->isVisible());
    // isVisibleTo is used because the form is hidden, which makes isVisible false for every child;
    // it checks only the radio buttons' own state within the form.
    EXPECT_TRUE(f->RadioButton3->isVisibleTo(f) && f->RadioButton4->isVisibleTo(f));
    // Student meals have no food-source or food-group report.
    IniFile(CurrentDayIniPath()).writeInteger("参考摄入量方式", "Int", 3);
    w->menuItem("N_Pring1")->trigger();
    settle();
    EXPECT_EQ(form()->Edit1->text(), "2026年1月5日");
    EXPECT_FALSE(f->RadioButton3->isVisibleTo(f));
    EXPECT_FALSE(f->RadioButton4->isVisibleTo(f));
    EXPECT_TRUE(f->RadioButton2->isVisibleTo(f));
    form()->close();
}

// Text copied out of a printed day report reads as it was typed: the CJK
// faces draw 一 and the radical ⼀ (食 and ⻝) with one glyph, and the PDF
// must name the ideograph. Written as the print job writes it and as the
// printer dialog's PDF file gets it.
TEST_F(DayReportRoad, PrintedTextCopiesOutAsTyped) {
    ASSERT_NO_FATAL_FAILURE(fillDay());
    // The signature starts with 一, which has a radical lookalike; being the last line of the
    // report, it shows which code point the PDF names.
    const QString signature = QStringLiteral("一人民食堂营养室");
    ASSERT_TRUE(StoreSignature(signature));
    w->menuItem("N_Pring1")->trigger();
    settle();
    TForm_Print* f = form();
    ASSERT_NE(f, nullptr);
    f->Edit1->setText("2026年1月5日");
    printer.printTo = tf.path("day.pdf");
    QTest::mouseClick(f->RxSpeedButton2, Qt::LeftButton);
    settle();
    const ScriptedReportPrinter::Job* job = printer.last("print");
    ASSERT_NE(job, nullptr) << shown();
    f->close();

    // The recorded report is rendered again into a PDF through a plain QPrinter, the way the
    // printer dialog's file output receives it.
    QPrinter paper(QPrinter::HighResolution);
    paper.setOutputFormat(QPrinter::PdfFormat);
    paper.setOutputFileName(tf.path("printer.pdf"));
    paper.setFullPage(true);
    // A positive result is required for the render to count as done.
    ASSERT_GT(renderReport(job->report, paper), 0);

    for (const QString& pdf : {tf.path("day.pdf"), tf.path("printer.pdf")}) {
        QString err;
        const QString text = pdfTextAsExtracted(pdf, &err);
        ASSERT_TRUE(err.isEmpty()) << err.toStdString();
        QStringList lines = text.split('\n');
        // Empty lines are dropped, then trailing lines of blanks, so that the last remaining line
        // is the signature.
        lines.removeAll(QString());
        while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
        ASSERT_FALSE(lines.isEmpty()) << pdf.toStdString();
        EXPECT_EQ(lines.last().trimmed().toStdString(), signature.toStdString()) << pdf.toStdString();
        // Each typed text must come out whole from both files.
        for (const char* typed : {"牛奶", "燕麦片", "大白菜", "用餐日期：2026年1月5日", "食物名称", "营养素汇总"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(typed))) << typed << "\n" << text.toStdString();
        QString lookalikes;
        // 0x2E80–0x2FDF holds the CJK radical blocks and 0x3400–0x4DBF Extension A. Any character
        // from these ranges counts as a lookalike and is collected so the failure message can list
        // it.
        for (char32_t c : text.toUcs4())
            if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3400 && c <= 0x4DBF)) lookalikes += QString::fromUcs4(&c, 1);
        EXPECT_TRUE(lookalikes.isEmpty()) << lookalikes.toStdString();
    }
}

TEST_F(DayReportRoad, PercentReportShowsPageOnesPercentsAndItsChart) {
    ASSERT_NO_FATAL_FAILURE(fillDay());
    w->menuItem("N_Pring2")->trigger();
    settle();
    TForm_Print* f = form();
    ASSERT_NE(f, nullptr);
    // The percent choice must be enabled before the click, since a click on a disabled button
    // would be silently ignored.
    ASSERT_TRUE(f->RadioButton2->isEnabled());
    QTest::mouseClick(f->RadioButton2, Qt::LeftButton);
    settle();
    ASSERT_TRUE(f->RadioButton2->isChecked());
    QString text;
    ASSERT_NO_FATAL_FAILURE(preview(f, &text));
    // The first job of this test is the preview just made.
    const QString pdf = printer.jobs[0].pdf;
    QString err;
    EXPECT_EQ(countIn(text, w->TabControl1->tabText(0) + "营养素摄入量占参考摄入量的百分比(％)"), 1) << text.toStdString();
    const auto images = pdfImages(pdf, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    ASSERT_EQ(images.size(), 1u);
    // One chart image is embedded, and it must be wider than 1000 pixels.
    EXPECT_GT(images[0].width, 1000);

    // Each value is the percent page 1 shows for it, with its sign; a
    // nutrient no food of the day measures (this day has one) shows its mark alone.
    const QString packed = QString(text).remove(' ');
    int percents = 0, notMeasured = 0;
    for (const PercentReportItem& item : PercentReportItems()) {
        // Page 1 holds each item's percent in a label named Label_YB with the item's k.
        auto* cell = w->findChild<QLabel*>(QStringLiteral("Label_YB%1").arg(item.k));
        ASSERT_NE(cell, nullptr) << item.k;
        ASSERT_FALSE(cell->text().isEmpty()) << item.k;
        // A label showing kNotMeasured is expected in the report without a percent sign, and every
        // other label with one.
        const bool measured = cell->text() != kNotMeasured;
        (measured ? percents : notMeasured) += 1;
        EXPECT_TRUE(packed.contains(normalizePdfText(measured ? cell->text() + "％" : cell->text())))
            << QString::fromUtf16(item.caption).toStdString() << " " << cell->text().toStdString();
    }
    EXPECT_GT(notMeasured, 0);
    // The title's sign and one for each percent.
    EXPECT_EQ(text.count('%'), 1 + percents) << text.toStdString();
    const QStringList lines = text.split('\n');
    // The caption row is found by 维生素D and compared with its spaces removed.
    const QString captions = lines.filter("维生素D").value(0).remove(' ');
    EXPECT_EQ(captions, "能量蛋白质脂肪碳水化合物维生素A维生素D维生素E维生素B1");
    f->close();
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(DayReportRoad, FoodSourceReportPrintsTheSharesPageFourWrote) {
    ASSERT_NO_FATAL_FAILURE(fillDay());
    w->menuItem("N_Pring1")->trigger();
    settle();
    TForm_Print* f = form();
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(f->RadioButton3, Qt::LeftButton);
    settle();
    ASSERT_TRUE(f->RadioButton3->isChecked());
    printer.printTo = tf.path("sources.pdf");
    QTest::mouseClick(f->RxSpeedButton2, Qt::LeftButton);
    settle();
    // The print click must have made this test's first and only job, written to sources.pdf.
    ASSERT_EQ(printer.jobs.size(), 1u) << shown();
    QString err;
    const QString text = pdfText(tf.path("sources.pdf"), true, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_EQ(countIn(text, w->TabControl1->tabText(0) + "营养素的食物来源"), 1) << text.toStdString();
    EXPECT_EQ(pdfImages(tf.path("sources.pdf")).size(), 1u);
    // The rows hold what page 4 wrote to [SWLY], nutrient by nutrient.
    const QStringList lines = text.split('\n');
    // Each row splits into its caption plus nine values, one per nutrient. The caption row below
    // names nine: 能量 蛋白质 脂肪 维生素A 维生素B1 维生素B2 钙 铁 锌.
    const QStringList plant = lines.filter("植物性(%)").value(0).simplified().split(' ');
    const QStringList animal = lines.filter("动物性(%)").value(0).simplified().split(' ');
    ASSERT_EQ(plant.size(), 10) << text.toStdString();
    ASSERT_EQ(animal.size(), 10);
    for (int i = 0; i < 9; ++i) {
        // Value i of each row must equal key Zi (plant) or Di (animal) of section SWLY. "0" is
        // used as the default when the key is missing.
        EXPECT_EQ(plant[i + 1], ReadOptionString("SWLY", QStringLiteral("Z%1").arg(i), "0")) << i;
        EXPECT_EQ(animal[i + 1], ReadOptionString("SWLY", QStringLiteral("D%1").arg(i), "0")) << i;
    }
    // Milk is an animal food: some animal share is above 0.
    EXPECT_NE(animal.mid(1).join(""), QString(9, '0'));
    EXPECT_EQ(lines.filter("维生素B1").value(0).remove(' '), "能量蛋白质脂肪维生素A维生素B1维生素B2钙铁锌");
    f->close();
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// The table row of the food-group report that starts with `head`, cells split.
QStringList foodGroupRow(const QString& text, const QString& head) {
    const QStringList lines = text.split('\n');
    // The head is normalized as the PDF text is. When no line matches, "" splits into one empty
    // cell, which removeFirst drops, leaving an empty list.
    const QString line = lines.filter(normalizePdfText(head)).value(0).simplified();
    QStringList cells = line.split(' ');
    // The first cell is the row's own caption, which callers don't compare.
    if (!cells.isEmpty()) cells.removeFirst();
    return cells;
}

TEST_F(DayReportRoad, FoodGroupReportPrintsThePagodaPagesNumbers) {
    ASSERT_NO_FATAL_FAILURE(fillDay());
    ASSERT_TRUE(StoreSignature("营养科"));
    w->menuItem("N_Pring2")->trigger();
    settle();
    TForm_Print* f = form();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->RadioButton4->isEnabled());
    QTest::mouseClick(f->RadioButton4, Qt::LeftButton);
    settle();
    ASSERT_TRUE(f->RadioButton4->isChecked());
    // Choosing the food-group report switches the result notebook to page 5.
    EXPECT_EQ(w->Notebook_SHow->currentIndex(), 5);
    QStringList pageIntake, pageAdvice;
    // Page 5 holds one intake cell (FPanel_BTL) and one advice cell (FPanel_BTJ) per row, numbered
    // from 1.
    for (int k = 1; k <= kPagodaRows; ++k) {
        pageIntake << normalizePdfText(cell(QStringLiteral("FPanel_BTL%1").arg(k).toLatin1()));
        pageAdvice << normalizePdfText(cell(QStringLiteral("FPanel_BTJ%1").arg(k).toLatin1()));
    }
    // Oats, cabbage and milk: the grain, vegetable and milk rows hold the amounts.
    EXPECT_EQ(pageIntake.mid(0, 2), (QStringList{"40", "200"}));
    // Index 6 is the seventh row, 奶类 in the category row below, which holds milk's 250.
    EXPECT_EQ(pageIntake[6], "250");

    QString text;
    ASSERT_NO_FATAL_FAILURE(preview(f, &text));
    // The job's title is fixed for this report.
    EXPECT_EQ(printer.jobs[0].title, "打印图象");
    EXPECT_EQ(countIn(text, w->TabControl1->tabText(0) + "各类食物摄入量与膳食指南建议量的比较"), 1)
        << text.toStdString();
    EXPECT_EQ(countIn(text, "用餐日期：" + ReportDateText(QDate::currentDate())), 1);
    EXPECT_EQ(countIn(text, "营养科"), 1);
    QString err;
    const auto images = pdfImages(printer.jobs[0].pdf, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_GT(images[0].width, 1000);

    EXPECT_EQ(foodGroupRow(text, "食物类别"),
              (QStringList{"谷类", "蔬菜类", "水果类", "畜禽肉类", "鱼虾类", "蛋类", "奶类", "大豆及坚果", "油脂类",
                           "盐类"}))
        << text.toStdString();
    // The printed rows must hold page 5's cells, normalized the same way, in row order.
    EXPECT_EQ(foodGroupRow(text, "实际平均摄入量(克)"), pageIntake) << text.toStdString();
    EXPECT_EQ(foodGroupRow(text, "建议平均摄入量(克)"), pageAdvice) << text.toStdString();
    f->close();
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// The food-group report compares with the advice page 5 shows for the day's
// own person, set in the settings dialog: a child of 4, a woman in the middle
// of her pregnancy, an adult; and for the child still after a save, a restart
// of the program and the file opened again.
TEST_F(DayReportRoad, FoodGroupReportComparesWithThePersonsOwnPagoda) {
    ASSERT_NO_FATAL_FAILURE(fillDay());
    // One person set in the settings dialog, together with the group number and the advice the
    // report must then show.
    struct Person {
        const char* what;
        QStringList clicks;  // on the person page, in order
        int group;
        QStringList advice;  // the advice page 5 holds for the group, as printed
        QString rowFive;     // caption of the report's row 5
    };
    const std::vector<Person> persons = {
        {"child of 4", {"RadioGroup1_5"}, 4,
         {"100-150", "150-300", "150-250", "50-75", "-", "50", "350-500", "10-20", "20-25", normalizePdfText("<3")},
         "-"},
        {"pregnant, middle stage", {"RadioGroup1_14", "CheckBox_YFRM", "RadioButton5"}, 12,
         {"275-325", "300-500", "200-400", "50-75", "50-75", "50", "300-500", "20", "10", "25-30",
          normalizePdfText("<6")},
         "鱼虾类"},
        {"adult", {"CheckBox_YFRM"}, 0,
         {"250-400", "300-500", "200-350", "40-75", "40-75", "40-50", "300", "25-35", "25-30", normalizePdfText("<6")},
         "鱼虾类"},
    };
    // Opens the print form, picks the food-group report, prints it to pdf and closes the form. Its
    // assertions return only from the lambda, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    const auto printGroups = [&](const QString& pdf) {
        w->menuItem("N_Pring1")->trigger();
        settle();
        TForm_Print* f = form();
        ASSERT_NE(f, nullptr) << shown();
        QTest::mouseClick(f->RadioButton4, Qt::LeftButton);
        settle();
        printer.printTo = pdf;
        QTest::mouseClick(f->RxSpeedButton2, Qt::LeftButton);
        settle();
        f->close();
        settle();
    };
    // The cells are joined and split again, so a cell holding several space-separated words gives
    // one entry per word, just as the simplified PDF row does.
    const auto pageAdvice = [&] {
        QStringList cells;
        for (int k = 1; k <= kPagodaRows; ++k) cells << cell(QStringLiteral("FPanel_BTJ%1").arg(k).toLatin1());
        return normalizePdfText(cells.join(' ')).simplified().split(' ');
    };
    for (const Person& p : persons) {
        SCOPED_TRACE(p.what);
        // The clicks are applied in order on the settings dialog's person page, opened from
        // N_RYSZ2.
        ASSERT_NO_FATAL_FAILURE(RunSettingsDialog(*w, "N_RYSZ2", p.clicks));
        ASSERT_EQ(PagodaGroupOfWorkspace(), p.group);
        // Each person's report goes to its own file, named after the group number.
        const QString pdf = tf.path(QStringLiteral("groups%1.pdf").arg(p.group));
        ASSERT_NO_FATAL_FAILURE(printGroups(pdf));
        QString err;
        const QString text = pdfText(pdf, true, &err);
        ASSERT_TRUE(err.isEmpty()) << err.toStdString();
        // Page 5 was shown for the report: its advice, and the report's, are the person's.
        EXPECT_EQ(w->Notebook_SHow->currentIndex(), 5);
        EXPECT_EQ(pageAdvice(), p.advice);
        EXPECT_EQ(foodGroupRow(text, "建议平均摄入量(克)"), p.advice) << text.toStdString();
        // The person changes the advice, but not the grain and vegetable amounts eaten.
        EXPECT_EQ(foodGroupRow(text, "实际平均摄入量(克)").mid(0, 2), (QStringList{"40", "200"}));
        EXPECT_EQ(foodGroupRow(text, "食物类别").value(4), p.rowFive) << text.toStdString();
    }
    // None of the message boxes shown during the three persons mentioned 失败.
    EXPECT_FALSE(sp.showedText("失败")) << shown();

    // The child's day again, saved, the program started anew and the file opened.
    ASSERT_NO_FATAL_FAILURE(RunSettingsDialog(*w, "N_RYSZ2", {QStringLiteral("RadioGroup1_5")}));
    // The folder is created first so the save has somewhere to put the file.
    tf.mkdir(QStringLiteral("UserFile"));
    const QString file = tf.path(QStringLiteral("UserFile/child.Dtx"));
    // The queued answer stands in for the file dialog's choice during the following file command.
    sp.fileAnswers = {file};
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Save1"));
    ASSERT_TRUE(QFileInfo::exists(file)) << shown();
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    sp.fileAnswers = {file};
    ASSERT_NO_FATAL_FAILURE(fileMenu("N_Open2"));
    // After the restart and the open, the workspace's group must again be the child's 4, as the
    // file stored it.
    ASSERT_EQ(PagodaGroupOfWorkspace(), 4);
    ASSERT_NO_FATAL_FAILURE(printGroups(tf.path("reopened.pdf")));
    EXPECT_EQ(foodGroupRow(pdfText(tf.path("reopened.pdf")), "建议平均摄入量(克)"), persons[0].advice);
}

TEST_F(DayReportRoad, SummaryTabReportsCarryTheAverageTitleAndTheChart) {
    // Two filled days of the week, then 汇总.
    for (int day : {0, 1}) {
        // The click lands in the middle of the tab's rectangle, so it hits that tab and no other.
        QTest::mouseClick(w->TabControl1, Qt::LeftButton, {}, w->TabControl1->tabRect(day).center());
        settle();
        ASSERT_EQ(shownDay().currentTab, day);
        ASSERT_NO_FATAL_FAILURE(fillDay());
    }
    QTest::mouseClick(w->SpeedButton_HZ, Qt::LeftButton);
    settle();
    // The summary reports the number of filled days, here 2, and then shows tab 7.
    ASSERT_TRUE(sp.showedText("2日汇总完毕")) << shown();
    ASSERT_EQ(shownDay().currentTab, 7);

    w->menuItem("N_Pring2")->trigger();
    settle();
    TForm_Print* f = form();
    ASSERT_NE(f, nullptr) << shown();
    QString intake;
    ASSERT_NO_FATAL_FAILURE(preview(f, &intake));
    // Title and row caption switch to the summary's averaged wording.
    EXPECT_EQ(countIn(intake, normalizePdfText("汇总平均每日营养素摄入量")), 1) << intake.toStdString();
    EXPECT_EQ(countIn(intake, "营养素平均值"), 1) << intake.toStdString();

    QTest::mouseClick(f->RadioButton2, Qt::LeftButton);
    settle();
    ASSERT_TRUE(f->RadioButton2->isChecked());
    QString percent;
    ASSERT_NO_FATAL_FAILURE(preview(f, &percent));
    QString err;
    EXPECT_EQ(countIn(percent, normalizePdfText("汇总平均每日营养素摄入量占参考摄入量的百分比(％)")), 1)
        << percent.toStdString();
    // jobs[1] is the second preview of this test, the percent report.
    const auto images = pdfImages(printer.jobs[1].pdf, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_GT(images[0].width, 1000);
    f->close();
}

TEST_F(DayReportRoad, ClosingTheFormRestoresTheResultArea) {
    ASSERT_NO_FATAL_FAILURE(fillDay());
    // The form is closed through its exit button and through Escape, each in its own pass of the
    // loop.
    const std::vector<std::pair<const char*, std::function<void(TForm_Print*)>>> closings = {
        {"退出", [](TForm_Print* f) { QTest::mouseClick(f->RxSpeedButton3, Qt::LeftButton); }},
        {"Esc", [](TForm_Print* f) { QTest::keyClick(f, Qt::Key_Escape); }},
    };
    for (const auto& [how, closeIt] : closings) {
        SCOPED_TRACE(how);
        // The area expanded before the form opens.
        QTest::mouseClick(w->ToolbarButton, Qt::LeftButton);
        settle();
        ASSERT_EQ(w->ToolbarButton->property("Tag").toInt(), 1);
        const int expandedHeight = w->topPanelHeight();
        w->menuItem("N_Pring2")->trigger();
        settle();
        TForm_Print* f = form();
        ASSERT_NE(f, nullptr) << shown();
        QTest::mouseClick(f->RadioButton2, Qt::LeftButton);
        settle();
        closeIt(f);
        settle();
        EXPECT_FALSE(f->isVisible());
        EXPECT_TRUE(w->isEnabled());
        // Closing the form shrinks the area back: Tag 0, image index 1, and a lower top panel.
        EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 0);
        EXPECT_EQ(w->ToolbarButton->property("imageIndex").toInt(), 1);
        EXPECT_LT(w->topPanelHeight(), expandedHeight);
        // The result page stays where the last choice put it.
        EXPECT_EQ(w->Notebook_SHow->currentIndex(), 1);
    }
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(DayReportRoad, EveryReportChoiceExpandsTheResultArea) {
    ASSERT_NO_FATAL_FAILURE(fillDay());
    ASSERT_EQ(w->ToolbarButton->property("Tag").toInt(), 0);
    const int normalHeight = w->topPanelHeight();
    w->menuItem("N_Pring2")->trigger();
    settle();
    TForm_Print* f = form();
    ASSERT_NE(f, nullptr) << shown();
    // Opening shows the intake page, expanded.
    EXPECT_EQ(w->Notebook_SHow->currentIndex(), 0);
    EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 1);
    const std::vector<std::pair<QRadioButton*, int>> choices = {
        {f->RadioButton4, 5}, {f->RadioButton3, 4}, {f->RadioButton2, 1}, {f->RadioButton1, 0}};
    for (const auto& [radio, page] : choices) {
        SCOPED_TRACE(radio->objectName().toStdString());
        // Shrunk by hand in between: each choice expands it again.
        w->ApplyResultAreaSize(QStringLiteral("out"));
        settle();
        ASSERT_EQ(w->ToolbarButton->property("Tag").toInt(), 0);
        // On the indicator: a short caption leaves the middle of the button unclickable.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        settle();
        EXPECT_EQ(w->Notebook_SHow->currentIndex(), page);
        EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 1);
        EXPECT_GT(w->topPanelHeight(), normalHeight);
    }
    f->close();
    settle();
    // Closing the form shrinks the area again.
    EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 0);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// ReportFileName keeps only the base name of a path and gives an empty string for an empty path.
// Of the two Wksp names checked, only Wksp3.dat is printed as 无名; Wksp8.dat keeps its own name.
TEST(DayReportTexts, FileNameAndDate) {
    EXPECT_EQ(ReportDateText(QDate(2026, 1, 5)), "2026年1月5日");
    EXPECT_EQ(ReportDateText(QDate(2026, 12, 25)), "2026年12月25日");
    EXPECT_EQ(ReportFileName(""), "");
    EXPECT_EQ(ReportFileName("/home/u/UserFile/周一.Dtx"), "周一.Dtx");
    EXPECT_EQ(ReportFileName("/x/Wksp3.dat"), "无名");
    EXPECT_EQ(ReportFileName("/x/Wksp8.dat"), "Wksp8.dat");
}

}  // namespace
