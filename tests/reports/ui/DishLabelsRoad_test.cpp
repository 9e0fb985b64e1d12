// Road tests of the dish labels and the recipe printout through the running
// program: the dish library window opened from the main window's menu, the
// label maker opened by its "制作膳食标牌", dishes ticked in two categories,
// the labels previewed and printed in both styles; "打印当前菜肴" and
// "打印预览" of the library window. The printouts are read back with
// poppler's tools.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_scramble.h"
#include "library/ui/TForm_CYBase.h"
#include "support/DishLibraryRoadFixture.h"
#include "platform/IniFile.h"
#include "platform/ui/GridView.h"
#include "reports/ui/TForm_CYBQ.h"
#include "support/PdfProbe.h"
#include "support/ScriptedReportPrinter.h"

namespace {

// Adds helpers for the label maker (TForm_CYBQ) to the dish library fixture. Tests open the
// library window, read its current dish, then run their checks inside the label maker through
// inLabelMaker. Every preview or print lands in `printer`, and its PDF text is read back with
// lastText.
class DishLabelsRoad : public DishLibraryRoadFixture {
protected:
    // Each preview or print the program makes is recorded in `jobs`, in order, with its kind and
    // PDF. A print goes to the file named by `printTo` when a test sets it.
    ScriptedReportPrinter printer;

    // Scans the top-level widgets for a visible label maker. The null result when none is visible
    // is how inLabelMaker checks that the window really closed.
    static TForm_CYBQ* labelMaker() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_CYBQ*>(t); f && f->isVisible()) return f;
        return nullptr;
    }
    // The stored total of a nutrient of the library window's current dish.
    double storedTotal(const char* y) {
        // The label is found by object name, so "Y02" looks up "DBText_Y02". A missing label gives
        // -1, so a later ASSERT_GT(…, 0) on the value fails instead of passing on zero.
        auto* l = library()->findChild<QLabel*>(QStringLiteral("DBText_") + QLatin1String(y));
        return l ? l->text().toDouble() : -1;
    }

    // Opens the label maker with "制作膳食标牌", runs `act` in it and closes it with "关闭".
    void inLabelMaker(const std::function<void(TForm_CYBQ*)>& act) {
        // Set only when the timer found the window and ran `act`. A window that never opened thus
        // fails the check after the click instead of passing silently.
        bool ran = false;
        // The actions are queued on a zero-delay timer before the click. They then run from the
        // event loop once the window is up, whether the click returns at once or waits in the
        // window's own loop.
        QTimer::singleShot(0, [&] {
            TForm_CYBQ* f = labelMaker();
            // If no label maker is visible when the timer fires, `act` is skipped and `ran` stays
            // false.
            if (!f) return;
            ran = true;
            act(f);
            // `act` may already have closed the window, so "关闭" is clicked only while a label
            // maker is still visible.
            if (labelMaker()) QTest::mouseClick(labelMaker()->ImageBtn_Canel, Qt::LeftButton);
        });
        // The button is found by its object name as spelled, "TooButton_N4". It must exist and be
        // enabled before the click.
        auto* button = library()->findChild<QToolButton*>(QStringLiteral("TooButton_N4"));
        ASSERT_TRUE(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        ASSERT_TRUE(ran) << "the label maker did not open";
        // After "关闭" no visible label maker may remain.
        EXPECT_EQ(labelMaker(), nullptr);
    }

    // Returns the list's texts in row order, or only the checked rows when `checkedOnly` is set.
    static QStringList items(QListWidget* list, bool checkedOnly = false) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (!checkedOnly || list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
        return out;
    }
    // `button` is a 0-based index into SButton, not a category tag. With the shipped captions, 1
    // is 荤菜类 and 4 is 冷菜类.
    static void category(TForm_CYBQ* f, int button) {
        QTest::mouseClick(f->SButton[size_t(button)], Qt::LeftButton);
    }
    // Sets the check state directly on the first exact match in the shown category. A name not
    // listed there fails the test with that name.
    static void tick(TForm_CYBQ* f, const QString& name) {
        const auto found = f->CheckListBox1->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        found.first()->setCheckState(Qt::Checked);
    }
    // A check box or radio button takes a click on its indicator, at its left.
    static void click(QAbstractButton* b) {
        // Check boxes and radio buttons are clicked 6 px from their left edge at mid-height, where
        // the indicator is. Other buttons are clicked at their centre.
        const bool box = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(6, b->height() / 2) : b->rect().center());
    }

    // Returns the PDF text of the newest job of that kind, or an empty string when there is none.
    // A failing read adds a non-fatal failure and still returns what was read.
    QString lastText(const char* kind) {
        const auto* job = printer.last(QLatin1String(kind));
        if (!job) return {};
        QString error;
        const QString t = pdfText(job->pdf, true, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return t;
    }
};

TEST_F(DishLabelsRoad, TwoDishesOfTwoCategoriesPreviewedAndPrintedInBothStyles) {
    // The encoded signature is written under [WordDot] Footer before the library opens. The label
    // maker later shows it in Edit_QM.
    ASSERT_TRUE(WriteOptionString("WordDot", "Footer", EncodeSignature(QStringLiteral("营养配餐中心"))));
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("冷菜类")));
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("拍黄瓜")));
    // The stored totals of 拍黄瓜 are read from the library window here, to be compared with the
    // printed label values further on.
    const double cucumberEnergy = storedTotal("Y02");
    const double cucumberProtein = storedTotal("Y03");
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("糖醋排骨")));
    const double porkEnergy = storedTotal("Y02");
    ASSERT_GT(porkEnergy, 0);

    ASSERT_NO_FATAL_FAILURE(inLabelMaker([&](TForm_CYBQ* f) {
        EXPECT_EQ(f->windowTitle(), "制作膳食标签");
        QStringList captions;
        for (QPushButton* b : f->SButton)
            if (b->isVisible()) captions << b->text();
        // Only visible category buttons count, in SButton order. The default category file gives
        // ten captions.
        EXPECT_EQ(captions, (QStringList{"面点主食类", "荤菜类", "素菜类", "荤素菜类", "冷菜类", "汤煲类",
                                         "特色菜", "粥羹类", "药膳类", "其它"}));
        EXPECT_TRUE(f->SButton[0]->isChecked());
        EXPECT_TRUE(items(f->CheckListBox1).contains("米饭"));
        EXPECT_TRUE(items(f->ListBox1).isEmpty());
        EXPECT_EQ(f->Edit_Font1->text(), "36,楷体");
        EXPECT_EQ(f->Edit_Font2->text(), "宋体");
        EXPECT_TRUE(f->RadioButton1->isChecked());
        // The signature edit is disabled while RadioButton1 is chosen. Choosing RadioButton2
        // enables it (checked further on).
        EXPECT_FALSE(f->Edit_QM->isEnabled());
        EXPECT_EQ(f->Edit_QM->text(), "营养配餐中心");
        EXPECT_TRUE(f->CheckBox1->isChecked());

        // Nothing chosen yet.
        click(f->ImageBtn_Preview);
        // With nothing chosen, the preview only shows this message and makes no job. `sp.shown` is
        // cleared so later message checks start empty.
        EXPECT_EQ(sp.texts(), QStringList{"首先在“菜肴列表”中选择要打印的菜名"});
        EXPECT_TRUE(printer.jobs.empty());
        sp.shown.clear();

        category(f, 1);
        EXPECT_EQ(items(f->CheckListBox1), (QStringList{"红烧肉", "清蒸鲈鱼", "葱爆羊肉", "糖醋排骨", "麻婆豆腐"}));
        tick(f, QStringLiteral("糖醋排骨"));
        category(f, 4);
        tick(f, QStringLiteral("拍黄瓜"));
        // ListBox1 keeps the chosen dishes across categories, in the order they were ticked.
        EXPECT_EQ(items(f->ListBox1), (QStringList{"糖醋排骨", "拍黄瓜"}));
        // Back in 荤菜类, its earlier tick is still shown.
        category(f, 1);
        EXPECT_EQ(items(f->CheckListBox1, true), QStringList{"糖醋排骨"});

        // A chosen dish names its category.
        QListWidgetItem* cucumber = f->ListBox1->item(1);
        // A real mouse click on the second chosen dish's row makes it current, and the two labels
        // then name the dish and its category.
        QTest::mouseClick(f->ListBox1->viewport(), Qt::LeftButton, {},
                          f->ListBox1->visualItemRect(cucumber).center());
        EXPECT_EQ(f->Label_CName->text(), "拍黄瓜");
        EXPECT_EQ(f->Label_LB->text(), "冷菜类");

        // 样式一 previewed: every row, the values of the whole dish, the features line.
        click(f->ImageBtn_Preview);
        ASSERT_EQ(printer.jobs.size(), 1u);
        const QString one = lastText("preview");
        // The label shows energy through RoundHalfEven and protein through RoundToDecimals(1, …).
        // The expected texts are built the same way from the totals read earlier.
        for (const QString& want :
             {QStringLiteral("糖醋排骨"), QStringLiteral("拍黄瓜"), QStringLiteral("主料："), QStringLiteral("口味："),
              QStringLiteral("配料："), QStringLiteral("营养成分："), QStringLiteral("菜肴特色："),
              QStringLiteral("能量：") + FloatToText(RoundHalfEven(porkEnergy)) + QStringLiteral(" kcal"),
              QStringLiteral("能量：") + FloatToText(RoundHalfEven(cucumberEnergy)) + QStringLiteral(" kcal"),
              QStringLiteral("蛋白质：") + FloatToText(RoundToDecimals(1, cucumberProtein)) + QStringLiteral(" g")})
            EXPECT_GT(countIn(one, want), 0) << want.toStdString() << "\n" << one.toStdString();
        // One "主料：" per label, and two dishes are chosen.
        EXPECT_EQ(countIn(one, QStringLiteral("主料：")), 2) << one.toStdString();
        // 样式一 with RadioButton1 prints no signature.
        EXPECT_EQ(countIn(one, QStringLiteral("营养配餐中心")), 0);

        // 样式二 printed with the signature at the foot.
        f->ComboBox_Style->setCurrentIndex(1);
        click(f->RadioButton2);
        EXPECT_TRUE(f->Edit_QM->isEnabled());
        // Choosing RadioButton2 writes bottomMode 2 to [WordDot] at once, before any print.
        EXPECT_EQ(ReadOptionInteger("WordDot", "bottomMode", 0), 2);
        printer.printTo = tf.path("labels2.pdf");
        click(f->ImageBtn_Print);
        ASSERT_EQ(printer.jobs.size(), 2u);
        const QString two = lastText("print");
        EXPECT_EQ(countIn(two, QStringLiteral("主料：")), 2) << two.toStdString();
        // With RadioButton2 the signature is printed once per label.
        EXPECT_EQ(countIn(two, QStringLiteral("营养配餐中心")), 2) << two.toStdString();
        // 样式二 leaves out the 口味 and 菜肴特色 lines that 样式一 prints.
        EXPECT_EQ(countIn(two, QStringLiteral("口味：")), 0);
        EXPECT_EQ(countIn(two, QStringLiteral("菜肴特色：")), 0);
        EXPECT_GT(countIn(two, QStringLiteral("糖醋排骨")), 0);
        const PdfInfo info = pdfInfo(tf.path("labels2.pdf"));
        ASSERT_TRUE(info.ok) << info.error.toStdString();
        EXPECT_EQ(info.pages, 1);
        ASSERT_EQ(info.pageSizesPt.size(), 1u);
        // 842 × 595 pt is A4 in landscape.
        EXPECT_NEAR(info.pageSizesPt[0].width(), 842, 1);
        EXPECT_NEAR(info.pageSizesPt[0].height(), 595, 1);
        QString error;
        QStringList faces;
        // Every font in the label PDF must be embedded. At least one face name must contain
        // "CJKsc" and none may contain "JP".
        for (const PdfFont& font : pdfFonts(tf.path("labels2.pdf"), &error)) {
            EXPECT_TRUE(font.embedded) << font.name.toStdString();
            faces << font.name;
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(faces.join(' ').contains(QStringLiteral("CJKsc"), Qt::CaseInsensitive)) << faces.join(' ').toStdString();
        EXPECT_FALSE(faces.join(' ').contains(QStringLiteral("JP"))) << faces.join(' ').toStdString();

        // Per set total: the values per 100 g.
        click(f->CheckBox2);
        EXPECT_FALSE(f->CheckBox1->isChecked());
        EXPECT_EQ(ReadOptionInteger("CYBase", "XZZL", 0), 2);
    }));
    // No message was shown anywhere in the label maker after the clear above.
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    // The library window shows what it showed.
    TForm_CYBase* lib = library();
    // Working in the label maker leaves the library window on the same dish, category and list.
    EXPECT_EQ(lib->DBEdit_Name->text(), "糖醋排骨");
    EXPECT_EQ(column(lib->DBGrid1), (QStringList{"红烧肉", "清蒸鲈鱼", "葱爆羊肉", "糖醋排骨", "麻婆豆腐"}));
    // The status text starts with a space: category name, then the dish count.
    EXPECT_EQ(lib->StatusPanel1->text(), " 荤菜类 5 种菜肴");
}

TEST_F(DishLabelsRoad, MarksStayWhileTheLibraryIsOpenAndFillAsManySheetsAsTheyNeed) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(inLabelMaker([&](TForm_CYBQ* f) {
        category(f, 1);
        click(f->FlatButton1);  // 全部选择: the five of 荤菜类
        EXPECT_EQ(items(f->CheckListBox1, true).size(), 5);
        EXPECT_EQ(items(f->ListBox1).size(), 5);
        click(f->ImageBtn_Print);
    }));
    ASSERT_EQ(printer.jobs.size(), 1u);
    // Five labels fit on one page.
    EXPECT_EQ(pdfInfo(printer.jobs[0].pdf).pages, 1);

    // Opened again: the marks are there.
    ASSERT_NO_FATAL_FAILURE(inLabelMaker([&](TForm_CYBQ* f) {
        EXPECT_EQ(items(f->ListBox1), (QStringList{"红烧肉", "清蒸鲈鱼", "葱爆羊肉", "糖醋排骨", "麻婆豆腐"}));
        category(f, 1);
        EXPECT_EQ(items(f->CheckListBox1, true).size(), 5);
        category(f, 4);
        for (const char* n : {"白切鸡", "拍黄瓜", "凉拌海带丝", "小葱拌豆腐"}) tick(f, QString::fromUtf8(n));
        EXPECT_EQ(items(f->ListBox1).size(), 9);
        click(f->ImageBtn_Print);
        ASSERT_EQ(printer.jobs.size(), 2u);
        const PdfInfo nine = pdfInfo(printer.jobs[1].pdf);
        // Nine labels need two pages.
        EXPECT_EQ(nine.pages, 2);
        EXPECT_EQ(countIn(lastText("print"), QStringLiteral("主料：")), 9);

        // A search lists its hits unticked, marked or not, with no category down.
        click(f->SpeedButton_CZ);
        EXPECT_EQ(sp.texts(), QStringList{"请输入要查找的食物名"});
        f->Edit1->setText(QStringLiteral("豆腐"));
        // Enter in the search field runs the search, as the search button does.
        QTest::keyClick(f->Edit1, Qt::Key_Return);
        EXPECT_EQ(items(f->CheckListBox1), (QStringList{"麻婆豆腐", "小葱拌豆腐"}));
        EXPECT_TRUE(items(f->CheckListBox1, true).isEmpty());
        // Hits are shown with SButton_99 down and none ticked, even though 麻婆豆腐 is marked.
        EXPECT_TRUE(f->SButton_99->isChecked());
        f->Edit1->setText(QStringLiteral("佛跳墙"));
        click(f->SpeedButton_CZ);
        // A miss adds this message, with its leading space, as the newest one.
        EXPECT_EQ(sp.texts().last(), " 没有此菜肴");
        sp.shown.clear();

        // 重新选择 clears every mark.
        click(f->FlatButton2);
        EXPECT_TRUE(items(f->ListBox1).isEmpty());
        EXPECT_TRUE(f->SButton[0]->isChecked());
        EXPECT_TRUE(items(f->CheckListBox1, true).isEmpty());
        // After 重新选择 nothing is chosen, so printing refuses with the same message and the job
        // count stays at two.
        click(f->ImageBtn_Print);
        EXPECT_EQ(sp.texts(), QStringList{"首先在“菜肴列表”中选择要打印的菜名"});
        EXPECT_EQ(printer.jobs.size(), 2u);
    }));
}

// The marks live in the library's rows, so a saved library keeps them.
TEST_F(DishLabelsRoad, MarksAreSavedWithTheLibrary) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(inLabelMaker([&](TForm_CYBQ* f) {
        category(f, 4);
        tick(f, QStringLiteral("拍黄瓜"));
        category(f, 1);
        tick(f, QStringLiteral("红烧肉"));
    }));
    // `sp.fileAnswers` supplies this path as the answer to the save dialog that N_LSave opens.
    const QString file = tf.path(QStringLiteral("UserFile/标签.Cys"));
    sp.fileAnswers = {file};
    library()->findChild<QAction*>(QStringLiteral("N_LSave"))->trigger();
    settle();
    ASSERT_TRUE(QFileInfo::exists(file)) << shown();
    // SpeedButton5 closes the library window, and library() must then be null.
    QTest::mouseClick(library()->SpeedButton5, Qt::LeftButton);
    settle();
    ASSERT_EQ(library(), nullptr);

    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(inLabelMaker([&](TForm_CYBQ* f) {
        EXPECT_EQ(items(f->ListBox1), (QStringList{"红烧肉", "拍黄瓜"}));
    }));
    QTest::mouseClick(library()->SpeedButton5, Qt::LeftButton);
    settle();

    // And in a new run.
    ASSERT_NO_FATAL_FAILURE(restartProgram());
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(inLabelMaker([&](TForm_CYBQ* f) {
        EXPECT_EQ(items(f->ListBox1), (QStringList{"红烧肉", "拍黄瓜"}));
    }));
}

TEST_F(DishLabelsRoad, ALongSheetShowsItsProgressAndCanBeCancelled) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(inLabelMaker([&](TForm_CYBQ* f) {
        // "全部选择" in each of the ten categories chooses all 34 shipped dishes.
        for (int c = 0; c < 10; ++c) {
            category(f, c);
            click(f->FlatButton1);
        }
        ASSERT_EQ(items(f->ListBox1).size(), 34);
        bool sawProgress = false;
        // The timer fires while printing runs. It cancels the dialog named "LabelProgress", and
        // the cancelled sheet makes no job.
        QTimer::singleShot(0, [&] {
            if (auto* p = f->findChild<QProgressDialog*>(QStringLiteral("LabelProgress"))) {
                sawProgress = true;
                p->cancel();
            }
        });
        click(f->ImageBtn_Print);
        EXPECT_TRUE(sawProgress);
        EXPECT_TRUE(printer.jobs.empty());

        // Printing again without a cancel gives one job: 34 labels on 6 pages.
        click(f->ImageBtn_Print);
        ASSERT_EQ(printer.jobs.size(), 1u);
        EXPECT_EQ(pdfInfo(printer.jobs[0].pdf).pages, 6);
    }));
}

TEST_F(DishLabelsRoad, FontsFromTheFontDialogAndTheTotalModeAreKept) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(inLabelMaker([&](TForm_CYBQ* f) {
        // The font dialog is looked up first as a child named FontDialog1 of the active modal
        // widget, then as that modal widget itself.
        QTimer::singleShot(0, [] {
            auto* d = QApplication::activeModalWidget()->findChild<QFontDialog*>(QStringLiteral("FontDialog1"));
            if (!d) d = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->setCurrentFont(QFont(QStringLiteral("Noto Sans CJK SC"), 28, QFont::Bold));
            d->accept();
        });
        click(f->BitBtn1);
        EXPECT_EQ(f->Edit_Font1->text(), "28,Noto Sans CJK SC");
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->setCurrentFont(QFont(QStringLiteral("DejaVu Sans"), 20));
            d->accept();
        });
        click(f->BitBtn2);
        // Although size 20 was chosen, the second font shows "14,DejaVu Sans". After reopening it
        // shows the face alone (checked below).
        EXPECT_EQ(f->Edit_Font2->text(), "14,DejaVu Sans");
        click(f->CheckBox2);
    }));
    // The faces and the first size are stored under [PrintCYBQ] by the time the label maker has
    // closed.
    EXPECT_EQ(ReadOptionString("PrintCYBQ", "FontName1"), "Noto Sans CJK SC");
    EXPECT_EQ(ReadOptionString("PrintCYBQ", "Size1"), "28");
    EXPECT_EQ(ReadOptionString("PrintCYBQ", "FontName2"), "DejaVu Sans");
    ASSERT_NO_FATAL_FAILURE(inLabelMaker([&](TForm_CYBQ* f) {
        EXPECT_EQ(f->Edit_Font1->text(), "28,Noto Sans CJK SC");
        EXPECT_EQ(f->Edit_Font2->text(), "DejaVu Sans");
        EXPECT_TRUE(f->CheckBox2->isChecked());
        EXPECT_FALSE(f->CheckBox1->isChecked());
    }));
}

// Eleven captions, one section between them empty: the buttons are packed,
// each lists the dishes of its own category, and the box scrolls further.
TEST_F(DishLabelsRoad, CategoryButtonsFollowTheCategoryFile) {
    {
        // The block ends the IniFile before the library opens. The program then reads the edited
        // category file.
        IniFile lbs(tf.path("CYLib/CyButton.lbs"));
        // An empty caption for section 3 drops 素菜类, and sections 11 and 12 add two captions.
        ASSERT_TRUE(lbs.writeString("3", "Caption", ""));
        ASSERT_TRUE(lbs.writeString("11", "Caption", QStringLiteral("节日菜")));
        ASSERT_TRUE(lbs.writeString("12", "Caption", QStringLiteral("宴席菜")));
    }
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤素菜类")));
    const QStringList mixed = column(library()->DBGrid1);
    ASSERT_FALSE(mixed.isEmpty());
    ASSERT_NO_FATAL_FAILURE(inLabelMaker([&](TForm_CYBQ* f) {
        QStringList captions;
        for (QPushButton* b : f->SButton)
            if (b->isVisible()) captions << b->text();
        EXPECT_EQ(captions, (QStringList{"面点主食类", "荤菜类", "荤素菜类", "冷菜类", "汤煲类", "特色菜", "粥羹类",
                                         "药膳类", "其它", "节日菜", "宴席菜"}));
        // The buttons are packed with no gap: indices 9 and 10 are shown and 11 is hidden.
        EXPECT_TRUE(f->SButton[9]->isVisible());
        EXPECT_TRUE(f->SButton[10]->isVisible());
        EXPECT_FALSE(f->SButton[11]->isVisible());
        EXPECT_EQ(f->ScrollBox1->widget()->minimumHeight(), 300);
        // Index 2 is now 荤素菜类 and lists the same dishes as the library grid did for it.
        category(f, 2);
        EXPECT_EQ(items(f->CheckListBox1), mixed);
        // Index 10, 宴席菜, has no dishes.
        category(f, 10);
        EXPECT_TRUE(items(f->CheckListBox1).isEmpty());
    }));
}

TEST_F(DishLabelsRoad, TheRecipeOfTheCurrentDishPrintedAndPreviewed) {
    ASSERT_TRUE(WriteOptionString("WordDot", "Footer", EncodeSignature(QStringLiteral("营养配餐中心"))));
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("麻婆豆腐")));
    TForm_CYBase* f = library();
    const QStringList foods = column(f->DBGrid2);
    ASSERT_FALSE(foods.isEmpty());
    const QString energy = FloatToText(storedTotal("Y02"));

    // Emitting aboutToShow lets the menu update its items without being shown. N21 must then be
    // enabled.
    emit f->PopupMenu_Print->aboutToShow();
    QAction* print = f->findChild<QAction*>(QStringLiteral("N21"));
    ASSERT_TRUE(print && print->isEnabled());
    printer.printTo = tf.path("recipe.pdf");
    print->trigger();
    settle();
    ASSERT_EQ(printer.jobs.size(), 1u) << shown();
    const QString text = lastText("print");
    EXPECT_EQ(countIn(text, QStringLiteral("菜名：麻婆豆腐")), 1) << text.toStdString();
    for (const QString& food : foods) EXPECT_GT(countIn(text, food), 0) << food.toStdString();
    // The recipe must contain the column heads, the 45(％) margin, the nutrient table heads and the
    // signature.
    for (const char* want : {"配料名称", "用量", "单价", "毛利率：", "45(％)", "菜肴售价:", "菜肴总量：",
                             "主要营养素含量表", "能量(kcal)", "叶酸(μg)", "营养配餐中心"})
        EXPECT_GT(countIn(text, QString::fromUtf8(want)), 0) << want << "\n" << text.toStdString();
    EXPECT_GT(countIn(text, energy), 0) << energy.toStdString();
    const PdfInfo info = pdfInfo(tf.path("recipe.pdf"));
    ASSERT_TRUE(info.ok) << info.error.toStdString();
    ASSERT_EQ(info.pageSizesPt.size(), 1u);
    // 595 × 842 pt is A4 in portrait.
    EXPECT_NEAR(info.pageSizesPt[0].width(), 595, 1);
    EXPECT_NEAR(info.pageSizesPt[0].height(), 842, 1);

    // N5 makes a preview of the same recipe as the second job.
    f->findChild<QAction*>(QStringLiteral("N5"))->trigger();
    settle();
    ASSERT_EQ(printer.jobs.size(), 2u);
    EXPECT_EQ(printer.jobs[1].kind, "preview");
    EXPECT_EQ(countIn(lastText("preview"), QStringLiteral("菜名：麻婆豆腐")), 1);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(DishLabelsRoad, ADishWithoutIngredientsPrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    TForm_CYBase* f = library();
    // 添加菜肴 opens a name editor in the dish grid's viewport and gives it the focus.
    QTest::mouseClick(f->FlatButton1_Add, Qt::LeftButton);
    settle();
    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(e && e->parentWidget() == f->DBGrid1->viewport());
    typeText(e, QStringLiteral("空菜"));
    QTest::keyClick(e, Qt::Key_Return);
    settle();
    ASSERT_EQ(f->DBEdit_Name->text(), "空菜");
    ASSERT_TRUE(column(f->DBGrid2).isEmpty());
    // Both items are triggered without aboutToShow. The new dish has no ingredients, so neither
    // gives a job or a message.
    f->findChild<QAction*>(QStringLiteral("N21"))->trigger();
    f->findChild<QAction*>(QStringLiteral("N5"))->trigger();
    settle();
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

}  // namespace
