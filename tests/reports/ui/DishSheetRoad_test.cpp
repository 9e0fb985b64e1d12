// Road tests of the dish nutrition sheet through the running program: the
// dish library window opened from the main window, its hidden item
// "打印营养菜单", dishes ticked by category, an extra food picked and
// computed, the sheet printed to PDF and read back with poppler's tools.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "core/DataModule.h"
#include "core/TableLayouts.h"
#include "library/ui/TForm_CYBase.h"
#include "library/ui/TForm_SWIn.h"
#include "support/DishLibraryRoadFixture.h"
#include "platform/ui/GridView.h"
#include "reports/DishSheetReport.h"
#include "reports/ui/TForm_CYKXPrint.h"
#include "support/PdfProbe.h"
#include "support/ScriptedReportPrinter.h"

namespace {

class DishSheetRoad : public DishLibraryRoadFixture {
protected:
    // 添加菜肴 in the library window, the name typed, Enter: a change not saved.
    void newLibraryDish(const QString& category, const QString& name) {
        ASSERT_NO_FATAL_FAILURE(clickCategory(category));
        TForm_CYBase* f = library();
        QTest::mouseClick(f->FlatButton1_Add, Qt::LeftButton);
        settle();
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(e && e->parentWidget() == f->DBGrid1->viewport()) << "no name editor";
        typeText(e, name);
        QTest::keyClick(e, Qt::Key_Return);
        settle();
        ASSERT_EQ(f->DBEdit_Name->text(), name) << shown();
    }
    QStringList libraryNames() {
        QStringList out;
        QAbstractItemModel* m = library()->DBGrid1->model();
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, 0).data().toString();
        return out;
    }
    void pressSheetCategory(int tag) {
        QTest::mouseClick(sheet()->FlatSpeedButton_L[size_t(tag - 1)], Qt::LeftButton);
        settle();
    }
    QStringList listed(QListWidget* list, bool checkedOnly = false) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (!checkedOnly || list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
        return out;
    }
    // Ticks the box of a dish of the shown category, as a click on it does.
    void tick(const QString& name, bool on = true) {
        QListWidget* list = sheet()->CheckListBox1;
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        list->setCurrentItem(found.first());
        found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        settle();
    }
    // A dish written into the shipped library before the window opens: the
    // window refuses a name the library holds, a library file may hold it twice.
    void addShippedDish(const QString& name, const QString& category, double energy, double phosphorus) {
        DbTable t;
        applyLayout(t, CYBaseMTable());
        t.setFolder(QStringLiteral("CYLib/"));
        t.setTableName(QStringLiteral("CYBaseM.dat"));
        t.Open();
        t.Append();
        t.FieldByName(QStringLiteral("Name")).setAsString(name);
        t.FieldByName(QStringLiteral("类别")).setAsString(category);
        t.FieldByName(QStringLiteral("关联")).setAsString(category + name);
        t.FieldByName(QStringLiteral("Y02")).setAsFloat(energy);
        t.FieldByName(QStringLiteral("Y21")).setAsFloat(phosphorus);
        t.FieldByName(QStringLiteral("总量")).setAsFloat(100);
        t.Post();
        t.Close();
    }
    QString dishField(const QString& name, const QString& category, const QString& field) {
        DbTable t;
        applyLayout(t, CYBaseMTable());
        t.setFolder(QStringLiteral("Working/"));
        t.setTableName(QStringLiteral("CYBaseM.dat"));
        t.Open();
        t.setFilter(DbFilter::Equal(QStringLiteral("Name"), name) &&
                    DbFilter::Equal(QStringLiteral("类别"), category));
        const QString v = t.IsEmpty() ? QStringLiteral("?") : t.FieldByName(field).asString();
        t.Close();
        return v;
    }
};

TEST_F(DishSheetRoad, OpensOnTheUnsavedLibraryWithoutSettings) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(newLibraryDish(QStringLiteral("特色菜"), QStringLiteral("桂花糯米藕")));
    const QStringList before = libraryNames();
    ASSERT_TRUE(before.contains("桂花糯米藕"));
    ASSERT_NO_FATAL_FAILURE(openSheet());
    TForm_CYKXPrint* s = sheet();

    // Options.ini holds no [CYBasePrintEdit]: empty texts and selector, both blocks off.
    EXPECT_EQ(s->Edit1->text(), "");
    EXPECT_EQ(s->Edit2->text(), "");
    EXPECT_EQ(s->Edit3->text(), "");
    EXPECT_EQ(s->ComboBox1->currentText(), "");
    EXPECT_FALSE(s->FJSWBox1->isChecked());
    EXPECT_FALSE(s->FJSWBox2->isChecked());
    for (QSpinBox* b : {s->TopPrint, s->BottomPrint, s->LeftPrint, s->RightPrint}) {
        EXPECT_EQ(b->value(), 10) << b->objectName().toStdString();
        EXPECT_EQ(b->minimum(), 1);
        EXPECT_EQ(b->maximum(), 200);
    }
    EXPECT_TRUE(s->ListBox1->count() == 0);

    // The unsaved dish is still in the library window and listed by the sheet.
    EXPECT_EQ(libraryNames(), before);
    EXPECT_EQ(windowMessages().dishNameState, 0) << "the library still counts as changed";
    pressSheetCategory(7);
    EXPECT_EQ(listed(s->CheckListBox1), (QStringList{"香菇蒸鸡", "白灼虾", "桂花糯米藕"}));
    pressSheetCategory(8);
    EXPECT_EQ(listed(s->CheckListBox1), (QStringList{}));
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(DishSheetRoad, MarksFollowTheNameAndAreCleared) {
    addShippedDish(QStringLiteral("米饭"), QStringLiteral("6"), 120, 40);
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(openSheet());
    TForm_CYKXPrint* s = sheet();
    pressSheetCategory(1);
    ASSERT_TRUE(listed(s->CheckListBox1).contains("米饭"));
    ASSERT_NO_FATAL_FAILURE(tick(QStringLiteral("米饭")));
    // One name in two categories: both marked, both chosen.
    EXPECT_EQ(listed(s->ListBox1), (QStringList{"米饭", "米饭"}));
    EXPECT_EQ(dishField("米饭", "0", "PrintBJ"), "*");
    EXPECT_EQ(dishField("米饭", "6", "PrintBJ"), "*");
    pressSheetCategory(7);
    EXPECT_EQ(listed(s->CheckListBox1, true), QStringList{"米饭"});
    pressSheetCategory(2);
    ASSERT_NO_FATAL_FAILURE(tick(QStringLiteral("红烧肉")));
    EXPECT_EQ(listed(s->ListBox1), (QStringList{"米饭", "红烧肉", "米饭"}));
    ASSERT_NO_FATAL_FAILURE(tick(QStringLiteral("红烧肉"), false));
    EXPECT_EQ(listed(s->ListBox1), (QStringList{"米饭", "米饭"}));

    QTest::mouseClick(s->SpeedButton1, Qt::LeftButton);
    settle();
    EXPECT_EQ(s->CheckListBox1->count(), 0);
    EXPECT_EQ(s->ListBox1->count(), 0);
    EXPECT_EQ(dishField("米饭", "0", "PrintBJ"), "");
    EXPECT_EQ(dishField("米饭", "6", "PrintBJ"), "");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    // Closing the editor leaves the library window with its unsaved dish.
    QTest::mouseClick(s->fcShapeBtn2, Qt::LeftButton);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(sheet(), nullptr);
    EXPECT_FALSE(dm->DBTable_CYPE.Active());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("特色菜")));
    EXPECT_TRUE(libraryNames().contains("米饭"));
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// The whole way: dishes ticked in two categories, an extra food picked with
// the food picker and computed by Enter in its amount, the right column
// switched to 磷, titles and note typed, printed to a PDF read back.
TEST_F(DishSheetRoad, PrintsTheMarkedDishesTheExtraFoodAndTheNote) {
    addShippedDish(QStringLiteral("米饭"), QStringLiteral("6"), 123, 45.6);
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(openSheet());
    TForm_CYKXPrint* s = sheet();
    pressSheetCategory(1);
    ASSERT_NO_FATAL_FAILURE(tick(QStringLiteral("米饭")));
    pressSheetCategory(2);
    ASSERT_NO_FATAL_FAILURE(tick(QStringLiteral("红烧肉")));
    ASSERT_EQ(listed(s->ListBox1), (QStringList{"米饭", "红烧肉", "米饭"}));

    // The extra food: the name cell's button opens the picker for this row.
    s->PageControl1->setCurrentIndex(1);
    settle();
    QTest::mouseClick(s->FJSWBox1, Qt::LeftButton);
    typeText(s->Edit2, QStringLiteral("加餐水果"));
    GridView* grid = s->DBGrid_CYM;
    ASSERT_EQ(grid->model()->rowCount(), 5) << "the shipped table has five rows";
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    grid->edit(grid->currentIndex());
    settle();
    auto* nameEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(nameEditor && nameEditor->parentWidget() == grid->viewport());
    auto* button = nameEditor->findChild<QAction*>(QStringLiteral("EditButton"));
    ASSERT_NE(button, nullptr);
    button->trigger();
    settle();
    TForm_SWIn* picker = s->findChild<TForm_SWIn*>();
    ASSERT_NE(picker, nullptr) << shown();
    ASSERT_TRUE(picker->isVisible());
    EXPECT_FALSE(picker->isModal()) << "the picker leaves the editor usable";
    EXPECT_EQ(picker->picker().target(), PickTarget::DishSheet);
    picker->Edit1->setText(QStringLiteral("牛奶"));
    QTest::mouseClick(picker->SpeedButton_CZ, Qt::LeftButton);
    settle();
    const auto found = picker->StringGrid1->findItems(QStringLiteral("牛奶"), Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty());
    picker->StringGrid1->setCurrentItem(found.first());
    QTest::mouseClick(picker->Btn_Pick, Qt::LeftButton);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(s->findChild<TForm_SWIn*>(), nullptr);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "牛奶");

    s->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(s));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 1));
    // The first key opens the cell's editor and goes into it.
    QTest::keyClick(grid, '2');
    settle();
    auto* amountEditor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(amountEditor && amountEditor->parentWidget() == grid->viewport()) << "no amount editor";
    QTest::keyClicks(amountEditor, "50");
    QTest::keyClick(amountEditor, Qt::Key_Return);
    settle();
    DbTable& extra = dm->DBTable_CYPE;
    extra.setRecNo(1);
    EXPECT_EQ(extra.FieldByName("用量").asString(), "250");
    const QString milkEnergy = extra.FieldByName("Y02").asString();
    const QString milkPhosphorus = extra.FieldByName("Y21").asString();
    ASSERT_GT(extra.FieldByName("Y02").asFloat(), 0) << "the food's values are computed for its amount";
    ASSERT_FALSE(milkPhosphorus.isEmpty());

    QTest::mouseClick(s->FJSWBox2, Qt::LeftButton);
    typeText(s->Edit3, QStringLiteral("小贴士"));
    typeText(s->Memo1, QStringLiteral("少盐少油"));
    typeText(s->Edit1, QStringLiteral("今日午餐"));
    s->ComboBox1->setCurrentText(QStringLiteral("磷"));
    ASSERT_EQ(s->ComboBox1->currentText(), "磷");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    ScriptedReportPrinter printer;
    printer.printTo = tf.path(QStringLiteral("sheet.pdf"));
    QTest::mouseClick(s->fcShapeBtn3, Qt::LeftButton);
    settle();
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].kind, "print");
    EXPECT_EQ(s->fcShapeBtn2->text(), "返 回");

    QString err;
    const QString text = pdfText(printer.printTo, true, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    const QStringList lines = text.split(u'\n');
    auto lineWith = [&](const QString& first) {
        for (const QString& l : lines)
            if (l.trimmed().startsWith(first)) return l.simplified();
        return QString();
    };
    EXPECT_EQ(countIn(text, QStringLiteral("今日午餐")), 1);
    EXPECT_EQ(countIn(text, QStringLiteral("日期：") + DayReportDateText()), 1);
    // The headings above the dishes and again above the extra food.
    EXPECT_EQ(countIn(text, QStringLiteral("食物名称")), 2);
    EXPECT_EQ(countIn(text, QStringLiteral("碳水化合物")), 2);
    EXPECT_EQ(countIn(text, QStringLiteral("磷")), 2);
    EXPECT_EQ(countIn(text, QStringLiteral("(Kcal)")), 2);
    EXPECT_EQ(countIn(text, QStringLiteral("米饭")), 2);
    // A dish line: name, no amount, energy … and 磷 (Y21) last.
    const QString riceOfSix = QStringLiteral("米饭 123 ");
    bool sawShipped = false;
    for (const QString& l : lines)
        if (l.simplified().startsWith(riceOfSix)) {
            sawShipped = true;
            EXPECT_TRUE(l.simplified().endsWith(QStringLiteral(" 45.6"))) << l.toStdString();
        }
    EXPECT_TRUE(sawShipped) << text.toStdString();
    const QString pork = lineWith(QStringLiteral("红烧肉"));
    EXPECT_EQ(pork, QStringLiteral("红烧肉 ") + dishField("红烧肉", "1", "Y02") + " " +
                        dishField("红烧肉", "1", "Y03") + " " + dishField("红烧肉", "1", "Y04") + " " +
                        dishField("红烧肉", "1", "Y05") + " " + dishField("红烧肉", "1", "Y21"));
    EXPECT_EQ(countIn(text, QStringLiteral("加餐水果")), 1);
    EXPECT_TRUE(lineWith(QStringLiteral("牛奶")).startsWith(QStringLiteral("牛奶 250 ") + milkEnergy + " "));
    EXPECT_TRUE(lineWith(QStringLiteral("牛奶")).endsWith(" " + milkPhosphorus));
    EXPECT_EQ(countIn(text, QStringLiteral("小贴士")), 1);
    EXPECT_EQ(countIn(text, QStringLiteral("少盐少油")), 1);

    const PdfInfo info = pdfInfo(printer.printTo);
    ASSERT_TRUE(info.ok) << info.error.toStdString();
    ASSERT_EQ(info.pages, 1);
    EXPECT_NEAR(info.pageSizesPt[0].width(), 516, 1.5);
    EXPECT_NEAR(info.pageSizesPt[0].height(), 729, 1.5);
    const std::vector<PdfFont> fonts = pdfFonts(printer.printTo, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    bool dejavu = false, cjk = false;
    for (const PdfFont& f : fonts) {
        EXPECT_TRUE(f.embedded) << f.name.toStdString();
        EXPECT_FALSE(f.name.contains("JP", Qt::CaseInsensitive)) << f.name.toStdString();
        dejavu |= f.name.startsWith("DejaVuSans");
        cjk |= f.name.startsWith("SotraSansCJKsc");   // the report copy of Noto Sans CJK SC
    }
    EXPECT_TRUE(dejavu && cjk);

    // The preview builds the same sheet.
    QTest::mouseClick(s->fcShapeBtn1, Qt::LeftButton);
    settle();
    ASSERT_EQ(printer.jobs.size(), 2u);
    EXPECT_EQ(printer.jobs[1].kind, "preview");
    EXPECT_EQ(countIn(pdfText(printer.jobs[1].pdf), QStringLiteral("少盐少油")), 1);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// The editor and its picker belong to the library window: closing that
// closes them and the extra foods' table, and the pick target goes back to
// the current meal.
TEST_F(DishSheetRoad, ClosingTheLibraryClosesTheEditorAndItsPicker) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(openSheet());
    QPointer<TForm_CYKXPrint> s = sheet();
    s->DBGrid_CYMEditButtonClick();
    settle();
    QPointer<TForm_SWIn> picker = s->findChild<TForm_SWIn*>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->picker().target(), PickTarget::DishSheet);
    QTest::mouseClick(library()->SpeedButton5, Qt::LeftButton);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(library(), nullptr);
    EXPECT_TRUE(s.isNull());
    EXPECT_TRUE(picker.isNull());
    EXPECT_FALSE(dm->DBTable_CYPE.Active());
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

// Without settings: the right column prints the design field Y22 under an
// empty heading, and neither block is printed.
TEST_F(DishSheetRoad, DefaultSheetHasY22AndNoBlocks) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(openSheet());
    TForm_CYKXPrint* s = sheet();
    pressSheetCategory(2);
    ASSERT_NO_FATAL_FAILURE(tick(QStringLiteral("红烧肉")));
    ScriptedReportPrinter printer;
    QTest::mouseClick(s->fcShapeBtn1, Qt::LeftButton);
    settle();
    ASSERT_EQ(printer.jobs.size(), 1u);
    const Report& r = printer.jobs[0].report;
    EXPECT_TRUE(r.pageFooter.empty());
    EXPECT_EQ(r.page.paper, PaperKind::B5);
    EXPECT_FALSE(r.page.landscape);
    QString err;
    const QString text = pdfText(printer.jobs[0].pdf, true, &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    QString pork;
    for (const QString& l : text.split(u'\n'))
        if (l.trimmed().startsWith(QStringLiteral("红烧肉"))) pork = l.simplified();
    EXPECT_TRUE(pork.endsWith(" " + dishField("红烧肉", "1", "Y22"))) << pork.toStdString();
    EXPECT_EQ(countIn(text, QStringLiteral("食物名称")), 1);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

}  // namespace
