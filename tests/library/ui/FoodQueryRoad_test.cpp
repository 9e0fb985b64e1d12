// The query window from the main window's query menu, page by page, as a
// user goes through it.
#include <gtest/gtest.h>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QSignalSpy>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include "core/ui/HelpWindow.h"
#include "core/Unit_Pub_settings.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/ui/TSotra30.h"
#include "library/RtfReader.h"
#include "library/ui/TForm_YYCX.h"
#include "support/ProgramRun.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

// Three passes let events that are posted while earlier ones are handled run too, so the windows
// have finished reacting before anything is checked.
void settleQuery() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Whether a user can get at `w`: shown, and inside each parent up to `top`;
// the content of a scroll area counts as inside (it scrolls into view).
bool reachable(const QWidget* w, const QWidget* top) {
    // A widget hidden itself, or under a hidden parent up to `top`, is never reachable, whatever
    // its geometry.
    if (!w->isVisibleTo(top)) return false;
    // `r` is the widget's area in the coordinates of the current level `c`; it starts as `w`'s own
    // rectangle at its own origin.
    QRect r(QPoint(0, 0), w->size());
    // The loop climbs one parent at a time until `top`, moving `r` into each parent's coordinates
    // and checking that it still lies wholly inside.
    for (const QWidget* c = w; c != top;) {
        const QWidget* p = c->parentWidget();
        // Running out of parents before meeting `top` means `w` is not inside `top` at all.
        if (!p) return false;
        auto* area = qobject_cast<const QScrollArea*>(p->parentWidget());
        // When `c` is the content widget of a scroll area, its overflow does not count: the whole
        // scroll area stands in for it, and the climb goes on from the area. For example, a
        // 2000-pixel-tall page in a 600-pixel-tall area becomes a 600-pixel rectangle at the
        // area's place.
        if (area && area->viewport() == p && area->widget() == c) {
            r = QRect(QPoint(0, 0), area->size());
            c = area;
            continue;
        }
        r.translate(c->pos());
        // Any overhang fails. For example, a 100-pixel-wide control at x = 950 in a
        // 1004-pixel-wide parent ends at 1050, outside the parent.
        if (!QRect(QPoint(0, 0), p->size()).contains(r)) return false;
        c = p;
    }
    return true;
}

// Each test starts the program as it normally runs and waits until its main window is on screen,
// so that menu actions and widget sizes behave as they do for a user.
class FoodQueryRoadTest : public ProgramRunFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ProgramRunFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(startProgram());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    // Triggers the named main-window menu item and returns the first visible query window among
    // the top-level widgets. It returns null, after a non-fatal failure, when the item is missing,
    // and null when no such window shows.
    TForm_YYCX* open(const char* item) {
        QAction* a = w->menuItem(QLatin1String(item));
        EXPECT_NE(a, nullptr) << item;
        if (!a) return nullptr;
        a->trigger();
        settleQuery();
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_YYCX*>(t); f && f->isVisible()) return f;
        return nullptr;
    }
    // The filter is cleared first so that a filter left on the shared food table cannot hide the
    // food. Locate moves that table's current record. A missing food gives -1, which fails every
    // later positive-energy comparison.
    double energyOf(const QString& name) {
        DbTable& foods = dm->DBTable_SWCF;
        foods.clearFilter();
        return foods.Locate("食物名称", name) ? foods.FieldByName("Y30").asFloat() : -1;
    }
    // Works as energyOf does; a food that is not found gives an empty group.
    QString groupOf(const QString& name) {
        DbTable& foods = dm->DBTable_SWCF;
        foods.clearFilter();
        return foods.Locate("食物名称", name) ? foods.FieldByName("类别1").asString() : QString();
    }
};

TEST_F(FoodQueryRoadTest, EveryPageFromTheQueryMenu) {
    TForm_YYCX* f = open("CX1");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "食物营养查询");
    EXPECT_EQ(f->Notebook1->currentIndex(), 0);

    // Page 0: 苹果 and its values.
    f->ComboBox_SWName->setCurrentText("苹果");
    QTest::mouseClick(f->findChild<QPushButton*>("SpeedButton1"), Qt::LeftButton);
    settleQuery();
    const QList<QListWidgetItem*> apple = f->ListBox_YYList->findItems("苹果", Qt::MatchExactly);
    ASSERT_EQ(apple.size(), 1);
    f->ListBox_YYList->setCurrentItem(apple[0]);
    QTest::mouseClick(f->ListBox_YYList->viewport(), Qt::LeftButton, {},
                      f->ListBox_YYList->visualItemRect(apple[0]).center());
    settleQuery();
    // The panel must show the table's energy exactly as QString::number writes it, so no padding
    // and no fixed decimals.
    EXPECT_EQ(f->Panel_Y[2]->text(), QString::number(energyOf("苹果")));
    EXPECT_TRUE(f->Panel_Y[0]->text().endsWith("％"));

    // Page 1: the 20 foods richest in iron.
    QTest::mouseClick(f->findChild<QToolButton*>("ToolbarButton2"), Qt::LeftButton);
    QTest::mouseClick(f->findChild<QPushButton*>("FlatSpeedButton28"), Qt::LeftButton);
    settleQuery();
    // Both grids of this page must hold exactly 20 rows after the button is clicked.
    EXPECT_EQ(f->StringGrid1->rowCount(), 20);
    EXPECT_EQ(f->StringGrid1->horizontalHeaderItem(1)->text(), "含量(mg)");
    EXPECT_EQ(f->StringGrid2->rowCount(), 20);

    // Page 2: men 18 light, women 18 moderate, infants.
    QTest::mouseClick(f->findChild<QToolButton*>("ToolbarButton3"), Qt::LeftButton);
    settleQuery();
    // These are the values shown before any choice is touched; the leading space is part of each
    // panel's text.
    EXPECT_EQ(f->Panel_RN[0]->text(), " 2250");
    EXPECT_EQ(f->Panel_RN[3]->text(), " 326.2");
    QTest::mouseClick(f->RadioButton2, Qt::LeftButton);
    QTest::mouseClick(f->RadioButton4, Qt::LeftButton);
    settleQuery();
    EXPECT_EQ(f->Panel_RN[0]->text(), " 2100");
    EXPECT_EQ(f->Panel_RN[3]->text(), " 304.5");
    QTest::mouseClick(f->NLButton[0], Qt::LeftButton);
    settleQuery();
    EXPECT_EQ(f->Panel_RN[3]->text(), " 13");
    // After the first age button is clicked, the third choice is expected to be disabled.
    EXPECT_FALSE(f->RadioButton3->isEnabled());

    // Page 3: foods like 苹果, same group, energy within ±20 %.
    QTest::mouseClick(f->findChild<QToolButton*>("ToolbarButton4"), Qt::LeftButton);
    f->Edit_SWMC->setText("苹果");
    QTest::keyClick(f->Edit_SWMC, Qt::Key_Return);
    settleQuery();
    ASSERT_GT(f->ListBox1->count(), 0);
    // The searched food itself is made current before the comparison button is clicked.
    f->ListBox1->setCurrentRow(f->ListBox1->row(f->ListBox1->findItems("苹果", Qt::MatchExactly).value(0)));
    QTest::mouseClick(f->findChild<QPushButton*>("fcImageBtn1"), Qt::LeftButton);
    settleQuery();
    ASSERT_GT(f->ListBox2->count(), 0);
    const double e = energyOf("苹果");
    // The bounds are strict. For an energy of 50, each similar food must lie strictly between 40
    // and 60 and be in the same group.
    for (int i = 0; i < f->ListBox2->count(); ++i) {
        const QString name = f->ListBox2->item(i)->text();
        EXPECT_EQ(groupOf(name), groupOf("苹果")) << name.toStdString();
        EXPECT_GT(energyOf(name), 0.8 * e);
        EXPECT_LT(energyOf(name), 1.2 * e);
    }

    // Pages 4 to 7: the texts and the pagoda.
    f->findChild<QAction*>("CX1")->trigger();
    settleQuery();
    EXPECT_EQ(f->Notebook1->currentIndex(), 4);
    EXPECT_TRUE(f->RxRichEdit1->toPlainText().contains("食物多样，谷类为主"));
    QTest::mouseClick(f->TransparentButton[7], Qt::LeftButton);
    EXPECT_TRUE(f->RxRichEdit1->toPlainText().contains("膳食宝塔中为何没有糖"));
    f->findChild<QAction*>("CX2")->trigger();
    EXPECT_EQ(f->Notebook1->currentIndex(), 5);
    EXPECT_FALSE(f->Image1->pixmap().isNull());
    f->findChild<QAction*>("CX3")->trigger();
    EXPECT_EQ(f->Notebook1->currentIndex(), 7);
    EXPECT_TRUE(f->RxRichEdit3->toPlainText().contains("老年人"));
    EXPECT_TRUE(f->RxRichEdit2->toPlainText().contains("第一层"));
    // The prompter records every message shown, so an empty list means no message appeared
    // anywhere along the road.
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}

TEST_F(FoodQueryRoadTest, GuidelineMenuOpensOnItsPage) {
    TForm_YYCX* f = open("N33");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Notebook1->currentIndex(), 7);
    EXPECT_TRUE(f->RxRichEdit3->toPlainText().contains("素食人群"));
    // The main window's query popup keeps the page it last opened in its "Tag" property.
    EXPECT_EQ(w->findChild<QMenu*>("PopupMenu_cx")->property("Tag").toInt(), 7);
}

// A guideline text of one huge paragraph of short styled runs ({\b x}{\i y}
// repeated) shows whole: built apart and shown in one change of the view,
// the paragraph cut into blocks the view lays out one by one, the styles of
// the first runs kept and the rest in the last style.
TEST_F(FoodQueryRoadTest, GuidelineTextOfManyStyledRunsIsBuiltApart) {
    // There are 16000 runs of two characters each, 32000 characters in all, with no paragraph
    // break between them.
    const int runs = 16000;
    // The file is written before the window opens, so the window reads this text in place of the
    // base data.
    tf.write("XsznText/Sszn01.rtf", "{\\rtf1\\ansi " + QByteArray("{\\b x}{\\i y}").repeated(runs) + "}");
    TForm_YYCX* f = open("N31");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Notebook1->currentIndex(), 4);
    // The spy is attached after the first load, so it counts only the changes made by the reload.
    QSignalSpy changes(f->RxRichEdit1, &QTextEdit::textChanged);
    // "返回《中国居民膳食指南》" loads the same file again.
    QTest::mouseClick(f->TransparentButton[0], Qt::LeftButton);
    settleQuery();
    // At most one change signal is allowed: the document has to be built apart and set in one
    // step, not filled piece by piece in the view.
    EXPECT_LE(changes.size(), 1);
    QTextDocument* doc = f->RxRichEdit1->document();
    // The block separators are removed, so the comparison is with the text alone.
    EXPECT_EQ(doc->toPlainText().remove(u'\n'), QString("xy").repeated(runs));
    // This is a ceiling division: 32000 characters cut into blocks of at most kMaxRtfBlockChars
    // each.
    EXPECT_EQ(doc->blockCount(), (2 * runs + kMaxRtfBlockChars - 1) / kMaxRtfBlockChars);
    // length() counts the block's separator, so one is subtracted to get the characters.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) EXPECT_LE(b.length() - 1, kMaxRtfBlockChars);
    QTextCursor c(doc);
    // charFormat gives the format of the character just before the cursor, so position 1 reads the
    // first "x" and position 2 the first "y".
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(2);
    EXPECT_TRUE(c.charFormat().fontItalic());
    // Past the bound of style runs everything keeps the last style.
    c.setPosition(2 * kMaxRtfStyleRuns + 1);
    EXPECT_TRUE(c.charFormat().fontItalic());
    // The very last character is a "y"; it must be italic and not bold.
    c.setPosition(2 * runs);
    EXPECT_TRUE(c.charFormat().fontItalic());
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Normal);
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}

// The help menu looks its item up in help.chm; the button itself shows the guidelines.
TEST_F(FoodQueryRoadTest, HelpItemsOpenTheirTopics) {
    TForm_YYCX* f = open("N33");
    ASSERT_NE(f, nullptr);
    auto* menu = f->findChild<QMenu*>("PopupMenu_Help");
    ASSERT_NE(menu, nullptr);
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "营养查询") item = a;
    ASSERT_NE(item, nullptr);
    // Triggering the menu item opens the help window as a separate top-level window, which is then
    // looked for among the visible ones.
    item->trigger();
    THelpWindow* help = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<THelpWindow*>(t); h && h->isVisible()) help = h;
    // On failure the prompter's texts are printed, to show any message that appeared in place of
    // the help.
    ASSERT_NE(help, nullptr) << sp.texts().join('|').toStdString();
    // Its own topic, not the contents an unknown keyword gets.
    EXPECT_FALSE(help->indexShown());
    EXPECT_TRUE(help->TextBrowser_Topic->toPlainText().startsWith("营养查询"));
    help->close();
    f->Notebook1->setCurrentIndex(0);
    f->findChild<QToolButton*>("ToolbarButton971")->click();
    // Clicked from page 0, this toolbar button must move the window to page 4.
    EXPECT_EQ(f->Notebook1->currentIndex(), 4);
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}

// Similar foods: the comparison labels follow the food searched and the food
// compared; a click on another hit while the comparison shows reruns the
// query for it. Closing forgets the file the program was started with.
TEST_F(FoodQueryRoadTest, ComparisonFollowsTheSearchedFood) {
    // The main window's arguments are set as if the program had been started with a file; the
    // close at the end must empty them.
    w->arguments = QStringList{tf.path("UserFile/start.Dtx")};
    TForm_YYCX* f = open("CX4");
    ASSERT_NE(f, nullptr);
    auto* label42 = f->findChild<QLabel*>("Label42");
    auto* label43 = f->findChild<QLabel*>("Label43");
    f->Edit_SWMC->setText("苹果");
    QTest::keyClick(f->Edit_SWMC, Qt::Key_Return);
    settleQuery();
    // At least two hits are needed, so that another hit can be clicked later.
    ASSERT_GT(f->ListBox1->count(), 1);
    const QString first = f->ListBox1->item(0)->text();
    QTest::mouseClick(f->findChild<QPushButton*>("fcImageBtn1"), Qt::LeftButton);
    settleQuery();
    // The label must name the first hit, the food the comparison ran for.
    EXPECT_EQ(label42->text(), first + "营养成分");
    ASSERT_GT(f->ListBox2->count(), 0);
    const QString like = f->ListBox2->item(0)->text();
    QTest::mouseClick(f->ListBox2->viewport(), Qt::LeftButton, {},
                      f->ListBox2->visualItemRect(f->ListBox2->item(0)).center());
    settleQuery();
    // Clicking a similar food must switch to the second page of the comparison and fill its grid.
    EXPECT_EQ(f->PageXSSW->currentIndex(), 1);
    EXPECT_EQ(label43->text(), like + "营养成分");
    EXPECT_GT(f->StrGrid_Xs2->rowCount(), 0);

    // Another hit, clicked while the comparison shows: its similar foods.
    int other = -1;
    // The search starts after the first hit and stops at the first hit that differs in group or in
    // energy, so its rerun differs from the first comparison.
    for (int i = 1; i < f->ListBox1->count() && other < 0; ++i)
        if (groupOf(f->ListBox1->item(i)->text()) != groupOf(first) ||
            energyOf(f->ListBox1->item(i)->text()) != energyOf(first))
            other = i;
    ASSERT_GE(other, 0);
    const QString second = f->ListBox1->item(other)->text();
    QTest::mouseClick(f->ListBox1->viewport(), Qt::LeftButton, {},
                      f->ListBox1->visualItemRect(f->ListBox1->item(other)).center());
    settleQuery();
    EXPECT_EQ(label42->text(), second + "营养成分");
    // Rerunning the query resets the second label and empties the second grid.
    EXPECT_EQ(label43->text(), "相似食物营养成分");
    EXPECT_EQ(f->StrGrid_Xs2->rowCount(), 0);
    ASSERT_GT(f->StrGrid_Xs1->rowCount(), 0);
    // The grid's text, read as a number, must equal the table's energy exactly.
    EXPECT_EQ(f->StrGrid_Xs1->item(0, 1)->text().toDouble(), energyOf(second));
    const double e = energyOf(second);
    for (int i = 0; i < f->ListBox2->count(); ++i) {
        const QString name = f->ListBox2->item(i)->text();
        // A food never appears in its own list of similar foods.
        EXPECT_NE(name, second);
        EXPECT_EQ(groupOf(name), groupOf(second)) << name.toStdString();
        EXPECT_GT(energyOf(name), 0.8 * e) << name.toStdString();
        EXPECT_LT(energyOf(name), 1.2 * e) << name.toStdString();
    }

    // A new search starts the labels over.
    f->Edit_SWMC->setText("番茄");
    QTest::keyClick(f->Edit_SWMC, Qt::Key_Return);
    settleQuery();
    EXPECT_EQ(label42->text(), "待查食物营养成分");
    EXPECT_EQ(label43->text(), "相似食物营养成分");

    EXPECT_FALSE(w->arguments.isEmpty());
    // This toolbar button closes the window.
    QTest::mouseClick(f->findChild<QToolButton*>("ToolbarButton6"), Qt::LeftButton);
    settleQuery();
    EXPECT_TRUE(w->arguments.isEmpty());
    EXPECT_TRUE(sp.shown.isEmpty()) << sp.texts().join('|').toStdString();
}

// The window fits a screen of 1024 × 768 and one of 1280 × 1024 (less the
// frame and a panel): at both sizes every control of every page and tab lies
// on the window or in a scroll area.
TEST_F(FoodQueryRoadTest, EveryControlIsReachableAtBothScreenSizes) {
    TForm_YYCX* f = open("CX1");
    ASSERT_NE(f, nullptr);
    // Each size is the screen less 20 pixels of width and 100 of height: 1024 × 768 becomes 1004 ×
    // 668, and 1280 × 1024 becomes 1260 × 924.
    for (const QSize size : {QSize(1004, 668), QSize(1260, 924)}) {
        SCOPED_TRACE(size.width());
        f->resize(size);
        settleQuery();
        // A minimum size larger than the target would stop the resize, so on failure the minimum
        // size hint is printed.
        ASSERT_EQ(f->size(), size) << f->minimumSizeHint().width() << "×" << f->minimumSizeHint().height();
        for (int page = 0; page < 8; ++page) {
            f->ShowPage(page);
            settleQuery();
            QWidget* shown = f->Notebook1->currentWidget();
            // Only the sheets of the first tab widget in the list are walked. A page that is
            // itself a tab widget is added at the end of the list.
            QList<QTabWidget*> tabs = shown->findChildren<QTabWidget*>();
            if (auto* t = qobject_cast<QTabWidget*>(shown)) tabs << t;
            const int sheets = tabs.isEmpty() ? 1 : tabs[0]->count();
            for (int sheet = 0; sheet < sheets; ++sheet) {
                if (!tabs.isEmpty()) tabs[0]->setCurrentIndex(sheet);
                settleQuery();
                int checked = 0;
                for (QWidget* c : f->findChildren<QWidget*>()) {
                    // Buttons, combo boxes, line edits, item views, spin boxes and named labels
                    // count as controls; unnamed labels do not.
                    const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QComboBox*>(c) ||
                                         qobject_cast<QLineEdit*>(c) || qobject_cast<QAbstractItemView*>(c) ||
                                         qobject_cast<QAbstractSpinBox*>(c) ||
                                         (qobject_cast<QLabel*>(c) && !c->objectName().isEmpty());
                    // Hidden controls are skipped, and so are the inner parts of line edits, spin
                    // boxes and combo boxes, which are not separate controls for a user.
                    if (!control || !c->isVisibleTo(f) || qobject_cast<QLineEdit*>(c->parentWidget()) ||
                        qobject_cast<QAbstractSpinBox*>(c->parentWidget()) ||
                        qobject_cast<QComboBox*>(c->parentWidget()))
                        continue;
                    if (c->parentWidget() && c->parentWidget()->inherits("QTabBar")) continue;
                    ++checked;
                    EXPECT_TRUE(reachable(c, f)) << "page " << page << " sheet " << sheet << ": "
                                                 << c->metaObject()->className() << " "
                                                 << c->objectName().toStdString();
                }
                // More than five controls must be checked on each sheet, so a page that shows next
                // to nothing fails instead of passing with nothing to check.
                EXPECT_GT(checked, 5) << "page " << page;
            }
        }
    }
}

}  // namespace
