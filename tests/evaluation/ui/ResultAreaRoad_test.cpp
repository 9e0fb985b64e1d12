// The result area of the real window as a user works it: a day with a food,
// the result tabs, page 1's sub-pages, the size button and its hint, the
// strip below the pages, the notes of page 0's captions, status panel 4 and
// the settings menu on the summary.
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include "evaluation/ReferenceIntakes.h"
#include "evaluation/ResultArea.h"
#include "evaluation/ui/IntakePagesView.h"
#include "evaluation/ui/TForm_Option.h"
#include "platform/DbTable.h"
#include "platform/Opener.h"
#include "support/RecordingOpener.h"
#include "support/EntryRoadFixture.h"

namespace {

class ResultAreaRoadTest : public EntryRoadFixture {
protected:
    void breakfastFood() {
        ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
        ASSERT_NO_FATAL_FAILURE(
            enter({QStringLiteral("早餐"), QStringLiteral("粗麦粉"), EntryWay::Button, QStringLiteral("粗麦"), 150}));
        // The docked entry window folds away (Esc), as before using the result area.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        settle();
    }
    void clickResultTab(int tab) {
        QTest::mouseClick(w->tTabSet_Show, Qt::LeftButton, {}, w->tTabSet_Show->tabRect(tab).center());
        settle();
    }
    void clickButton(const char* name) {
        auto* b = w->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    QLabel* label(const char* name) { return w->findChild<QLabel*>(QString::fromLatin1(name)); }
    // How many shown labels of the result area carry page 1's title.
    int pageOneTitlesShown() {
        const QString title = label("Panel_T1")->text();
        int n = 0;
        for (QLabel* l : w->Notebook_SHow->findChildren<QLabel*>())
            if (l->isVisible() && !title.isEmpty() && l->text() == title) ++n;
        return n;
    }
    QString hintAfterMouseMove(QWidget* target) {
        QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), target->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        return target->toolTip();
    }
};

TEST_F(ResultAreaRoadTest, PageOneSubPagesShowNumbersChartAndDetails) {
    ASSERT_NO_FATAL_FAILURE(breakfastFood());
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));

    clickResultTab(1);
    ASSERT_EQ(w->Notebook_SHow->currentIndex(), 1);
    // The tab refreshes for the whole day and gives the focus back to the grid.
    EXPECT_EQ(w->Panel_CB->text(), "全日");
    EXPECT_EQ(QApplication::focusWidget(), w->DBGrid1);
    QLabel* percent = label("Label_YB1");
    ASSERT_NE(percent, nullptr);
    EXPECT_TRUE(percent->isVisible());
    const QString energyPercent = percent->text();
    EXPECT_FALSE(energyPercent.isEmpty());
    EXPECT_EQ(pageOneTitlesShown(), 1);

    ASSERT_NO_FATAL_FAILURE(clickButton("FlatSpeedButton4"));  // 图示
    auto* chart = w->findChild<BarChart*>("Chart1");
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_FALSE(chart->bars().isEmpty());
    EXPECT_FALSE(percent->isVisible());
    // The chart fits the page's box: no scrolling to see its bars.
    auto* box = w->findChild<QScrollArea*>("ScrollBox_Page1");
    ASSERT_NE(box, nullptr);
    EXPECT_LE(box->widget()->width(), box->viewport()->width());
    EXPECT_LE(chart->mapTo(box->viewport(), QPoint(0, chart->height())).y(), box->viewport()->height() + 1);

    ASSERT_NO_FATAL_FAILURE(clickButton("FlatSpeedButton5"));  // 详细
    QLabel* detail = label("FLabel_BFB1");
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(chart->isVisible());
    EXPECT_EQ(detail->text(), energyPercent);
    EXPECT_FALSE(label("Label_2YB1")->text().isEmpty());
    EXPECT_EQ(pageOneTitlesShown(), 1);
    // The next day and back: the details stay and show the day again.
    ASSERT_NO_FATAL_FAILURE(switchDayAndBack());
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->text(), energyPercent);

    ASSERT_NO_FATAL_FAILURE(clickButton("FlatSpeedButton3"));  // 数值
    EXPECT_TRUE(percent->isVisible());
    EXPECT_EQ(percent->text(), energyPercent);

    // Back to page 0 and the next day: the intake is there, the sub-page stays.
    clickResultTab(0);
    EXPECT_EQ(w->Notebook_SHow->currentIndex(), 0);
    EXPECT_FALSE(label("FPanel_Y2")->text().isEmpty());
    // In dish mode a tab gives the focus to the dish grid.
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    clickResultTab(1);
    EXPECT_EQ(QApplication::focusWidget(), w->DBGrid_M);
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

TEST_F(ResultAreaRoadTest, SizeButtonLaysThePageOutAndTellsWhatItDoes) {
    ASSERT_EQ(w->ToolbarButton->property("imageIndex").toInt(), 1);
    EXPECT_EQ(hintAfterMouseMove(w->ToolbarButton), "窗口扩大");
    QWidget* group = w->findChild<QWidget*>("Panel_YY1");
    QLabel* caption = label("Label_YN7");
    ASSERT_TRUE(group && caption);

    QTest::mouseClick(w->ToolbarButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(w->topPanelHeight(), 350);
    EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 1);
    EXPECT_EQ(hintAfterMouseMove(w->ToolbarButton), "窗口还原");
    EXPECT_GE(group->height(), 33);
    EXPECT_EQ(caption->font().pointSize(), 11);

    QTest::mouseClick(w->ToolbarButton, Qt::LeftButton);
    settle();
    EXPECT_EQ(w->topPanelHeight(), 290);
    EXPECT_EQ(hintAfterMouseMove(w->ToolbarButton), "窗口扩大");
    EXPECT_EQ(caption->font().pointSize(), 10);

    // Page 1's details in the expanded size, by its tab and sub-page button.
    QTest::mouseClick(w->ToolbarButton, Qt::LeftButton);
    settle();
    clickResultTab(1);
    ASSERT_NO_FATAL_FAILURE(clickButton("FlatSpeedButton5"));
    EXPECT_EQ(w->topPanelHeight(), 350);
    EXPECT_GE(w->findChild<QWidget*>("Pane_2YB1")->height(), 35);
    EXPECT_EQ(label("Label_RNI1")->font().pointSize(), 11);
}

TEST_F(ResultAreaRoadTest, SubPagesUnderADockedEntryWindowKeepItsLayout) {
    clickResultTab(1);
    ASSERT_NO_FATAL_FAILURE(setMode(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
    ASSERT_NO_FATAL_FAILURE(openEntryWindow());
    const int docked = w->topPanelHeight();
    ASSERT_LT(docked, 290);
    ASSERT_NO_FATAL_FAILURE(clickButton("FlatSpeedButton4"));
    EXPECT_TRUE(w->findChild<BarChart*>("Chart1")->isVisible());
    EXPECT_EQ(w->topPanelHeight(), docked);
    EXPECT_TRUE(entryWindow()->isVisible());
}

// Page 1's details keep every line readable at both area sizes and under a
// docked entry window (the cells scroll instead), and the 数值/图示/详细
// switch stays in view however the cells are scrolled.
TEST_F(ResultAreaRoadTest, DetailRowsKeepTheirLinesAndTheSwitchStaysInView) {
    ASSERT_NO_FATAL_FAILURE(breakfastFood());
    if (entryWindow() && entryWindow()->isVisible()) {
        QTest::mouseClick(entryWindow()->fcImageBtn2, Qt::LeftButton);  // 关闭
        settle();
    }
    ASSERT_TRUE(!entryWindow() || !entryWindow()->isVisible());
    clickResultTab(1);
    ASSERT_NO_FATAL_FAILURE(clickButton("FlatSpeedButton5"));  // 详细
    ASSERT_EQ(w->topPanelHeight(), 290);
    auto* box = w->findChild<QScrollArea*>("ScrollBox_Page1");
    ASSERT_NE(box, nullptr);
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        settle();
        for (int k : {1, 12, 37}) {
            QWidget* group = w->findChild<QWidget*>(QStringLiteral("Pane_2YB%1").arg(k));
            ASSERT_NE(group, nullptr);
            const QList<QLabel*> lines = group->findChildren<QLabel*>();
            ASSERT_GE(lines.size(), 8);
            for (QLabel* l : lines) {
                // Each line as high as its text, inside its row panel, apart from the others.
                EXPECT_GE(l->height(), l->fontMetrics().height()) << k << " " << l->text().toStdString();
                EXPECT_TRUE(group->rect().contains(l->geometry())) << k << " " << l->text().toStdString();
                for (QLabel* o : lines) {
                    if (o != l && o->isVisible() && l->isVisible()) {
                        EXPECT_FALSE(o->geometry().intersects(l->geometry()))
                            << k << " " << l->text().toStdString() << " / " << o->text().toStdString();
                    }
                }
            }
        }
        for (int v : {0, box->verticalScrollBar()->maximum()}) {
            box->verticalScrollBar()->setValue(v);
            box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum());
            settle();
            for (const char* name : {"FlatSpeedButton3", "FlatSpeedButton4", "FlatSpeedButton5"}) {
                QWidget* b = w->findChild<QWidget*>(name);
                ASSERT_TRUE(b && b->isVisible()) << name;
                EXPECT_EQ(b->visibleRegion().boundingRect(), b->rect()) << name << " scrolled to " << v;
            }
        }
    };
    check("restored");
    QTest::mouseClick(w->ToolbarButton, Qt::LeftButton);
    settle();
    ASSERT_EQ(w->topPanelHeight(), 350);
    check("expanded");
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
    ASSERT_NO_FATAL_FAILURE(openEntryWindow());
    ASSERT_EQ(w->Notebook_SHow->currentIndex(), 1);
    check("docked");
}

// Page 0 under a docked entry window: captions and cells keep their lines
// (the area scrolls), at both screen sizes.
TEST_F(ResultAreaRoadTest, DockedEntryWindowLeavesPageZeroCaptionsWhole) {
    for (const QSize size : {QSize(1004, 668), QSize(1260, 924)}) {
        SCOPED_TRACE(size.width());
        w->resize(size);
        ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("早餐")));
        ASSERT_NO_FATAL_FAILURE(openEntryWindow());
        settle();
        ASSERT_EQ(w->Notebook_SHow->currentIndex(), 0);
        ASSERT_LT(w->topPanelHeight(), 290);
        for (int n : {1, 2, 7, 21, 38}) {
            QWidget* group = w->findChild<QWidget*>(QStringLiteral("Panel_YY%1").arg(n));
            ASSERT_NE(group, nullptr);
            const QList<QLabel*> lines = {group->findChild<QLabel*>(n == 2 ? QStringLiteral("Label_Y1")
                                                                           : QStringLiteral("Label_YN%1").arg(n)),
                                          label(QStringLiteral("FPanel_Y%1").arg(n).toLatin1())};
            for (QLabel* l : lines) {
                ASSERT_NE(l, nullptr) << n;
                const QRect r(l->mapTo(group, QPoint(0, 0)), l->size());
                EXPECT_GE(l->height(), l->fontMetrics().height()) << n << " " << l->text().toStdString();
                EXPECT_TRUE(group->rect().contains(r)) << n << " " << l->text().toStdString();
            }
            const QRect caption(lines[0]->mapTo(group, QPoint(0, 0)), lines[0]->size());
            const QRect cell(lines[1]->mapTo(group, QPoint(0, 0)), lines[1]->size());
            EXPECT_FALSE(caption.intersects(cell)) << n;
        }
        QTest::mouseClick(entryWindow()->fcImageBtn2, Qt::LeftButton);  // 关闭
        settle();
    }
}

TEST_F(ResultAreaRoadTest, StripKeepsTheTabsCentredAtEveryWidth) {
    // A signature at the right edge; a longer one moves with its width.
    w->Panel_XSSQ->show();
    w->Panel_XSSQ->setText(QStringLiteral("营养配餐"));
    for (int width : {1260, 1004, 800}) {
        SCOPED_TRACE(width);
        w->resize(width, 700);
        settle();
        QWidget* strip = w->Panel15;
        const QRect tabs = w->tTabSet_Show->geometry();
        EXPECT_LE(qAbs(tabs.center().x() - strip->width() / 2), 4);
        EXPECT_EQ(w->ToolbarButton->x(), tabs.right() + 1 + 8);
        EXPECT_TRUE(strip->rect().contains(w->ToolbarButton->geometry()));
        EXPECT_EQ(tabs.bottom(), strip->height() - 1);
        EXPECT_EQ(w->Panel_XSSQ->geometry().right(), strip->width() - 1 - 6);
        w->Panel_XSSQ->setText(w->Panel_XSSQ->text() + QStringLiteral("软件"));
        settle();
        EXPECT_EQ(w->Panel_XSSQ->geometry().right(), strip->width() - 1 - 6);
    }
}

TEST_F(ResultAreaRoadTest, CaptionNotesAndHints) {
    struct Case {
        const char* cell;
        const char* start;  // the note's first line; empty: no note
    } const cases[] = {
        {"Label_YN7", "数值空缺说明："},     {"Label_Star7", "数值空缺说明："}, {"Label_YN27", "数值空缺说明："},
        {"Label_Star9", "数值空缺说明："},   {"Label_YN10", "维生素E单位标注说明："},
        {"Label_YN8", ""},                   {"Label_YN3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        QLabel* cell = label(c.cell);
        ASSERT_NE(cell, nullptr);
        sp.shown.clear();
        QTest::mouseClick(cell, Qt::LeftButton);
        settle();
        if (!*c.start) {
            EXPECT_TRUE(sp.shown.isEmpty()) << shown();
            continue;
        }
        ASSERT_EQ(sp.shown.size(), 1);
        EXPECT_TRUE(sp.shown[0].text.startsWith(QString::fromUtf8(c.start) + u'\r'));
        EXPECT_EQ(sp.shown[0].icon, MsgIcon::Information);
        EXPECT_EQ(sp.shown[0].buttons, int(MbOk));
    }
    // The exact texts: what the rule table gives, reached through the cell's number.
    sp.shown.clear();
    QTest::mouseClick(label("Label_YN9"), Qt::LeftButton);
    ASSERT_EQ(sp.shown.size(), 1);
    EXPECT_EQ(sp.shown[0].text, Page0CaptionNote(9).note);

    EXPECT_EQ(label("Label_YN8")->toolTip(),
              QString::fromUtf8("1μgRE=1μg视黄醇\n      =3.33IU维生素A\n      =6μgβ-胡萝卜素"));
    EXPECT_EQ(label("Label_Star14")->toolTip(),
              QString::fromUtf8("此营养素在大多数食物中尚无测定值。\n故在食物成分表中，很多食物此营养素含量为零值。"));
    EXPECT_TRUE(label("Label_YN27")->toolTip().isEmpty());
    EXPECT_EQ(label("Label_Star27"), nullptr);
    // The marks are red.
    EXPECT_EQ(label("Label_Star18")->palette().color(QPalette::WindowText), QColor(Qt::red));
}

TEST_F(ResultAreaRoadTest, PanelFourOpensTheFolderOfTheStoredPath) {
    RecordingOpener op;
    // An empty day opens nothing.
    QTest::mouseClick(w->StatusBarPro1->panel(4), Qt::LeftButton);
    settle();
    EXPECT_TRUE(op.opened.isEmpty());

    ASSERT_NO_FATAL_FAILURE(breakfastFood());
    // A folder whose path is far longer than the panel's 100 characters.
    const QString folder = tf.path(QStringLiteral("UserFile/") + QString(60, u'菜') + u'/' + QString(60, u'谱'));
    ASSERT_TRUE(QDir().mkpath(folder));
    shownDay().dataFileNames[0] = folder + QStringLiteral("/周日");
    w->SetStatusPanel(4, QStringLiteral(" 文件路径: ") + folder + QStringLiteral("/周日.dtx"));
    ASSERT_GT(folder.size(), 100);
    QTest::mouseClick(w->StatusBarPro1->panel(4), Qt::LeftButton);
    settle();
    EXPECT_EQ(op.opened, QStringList{folder});
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    // A folder that is gone, and one the desktop refuses.
    for (bool gone : {true, false}) {
        SCOPED_TRACE(gone);
        sp.shown.clear();
        shownDay().dataFileNames[0] =
            (gone ? tf.path(QStringLiteral("UserFile/没有")) : folder) + QStringLiteral("/周日");
        op.answer = gone;
        QTest::mouseClick(w->StatusBarPro1->panel(4), Qt::LeftButton);
        settle();
        ASSERT_EQ(sp.shown.size(), 1);
        EXPECT_EQ(sp.shown[0].title, "操作提示");
        EXPECT_EQ(sp.shown[0].text, " 路径错误！ ");
    }
    shownDay().dataFileNames[0].clear();
}

TEST_F(ResultAreaRoadTest, EverySettingsItemRefusesOnTheSummary) {
    shownDay().currentTab = 7;
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        sp.shown.clear();
        w->menuItem(QStringLiteral("N_RYSZ%1").arg(i))->trigger();
        settle();
        ASSERT_EQ(sp.shown.size(), 1);
        EXPECT_EQ(sp.shown[0].title, "运行提示");
        EXPECT_EQ(sp.shown[0].text, "在汇总时不能进行计算设置");
        EXPECT_EQ(w->findChild<TForm_Option*>(), nullptr);
    }
    shownDay().currentTab = 0;
}

TEST_F(ResultAreaRoadTest, CancelledSettingsReselectTheStoredPersonsDrisRow) {
    // A stored child of 7: the DRIs row of age 7 is record 9 (age + 2).
    ASSERT_TRUE(dm->FindPersonByName(QStringLiteral("Names")));
    dm->DBTable_Ry.Edit();
    dm->DBTable_Ry.FieldByName(QStringLiteral("年龄")).setAsString(QStringLiteral("7"));
    for (const char* f : {"孕妇", "乳母", "孕期"}) dm->DBTable_Ry.FieldByName(QString::fromUtf8(f)).setAsString({});
    dm->DBTable_Ry.Post();
    const int stored = 9;
    ASSERT_TRUE(dm->DBTable_RNI.Active());
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TForm_Option*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        seen = true;
        // What a page may leave behind: another row of the DRIs table.
        dm->DBTable_RNI.setRecNo(5);
        d->fcImageBtn_Del->click();
    });
    w->menuItem(QStringLiteral("N_RYSZ2"))->trigger();
    settle();
    ASSERT_TRUE(seen);
    ASSERT_TRUE(dm->DBTable_RNI.Active());
    EXPECT_EQ(dm->DBTable_RNI.RecNo(), stored);
}

}  // namespace
