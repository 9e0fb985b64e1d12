// The main window on a real X server (Xvfb): Chinese captions render with
// real glyphs, and with 录入食物 docked at 1280×1024 and at 1024×768 every
// control of the main road is inside the window, the food grid shows rows to
// work with and page 0 shows all of its columns. Screenshots go to
// build/screenshots/ for review. Skipped without an X server.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "core/Unit_Pub_settings.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/ui/ProgramSetup.h"
#include "core/ui/TSotra30.h"
#include "plan/ui/TForm_YYSWIn.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

bool onRealDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb");
}

QImage renderText(const QFont& font, const QString& text) {
    QImage img(120, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    return img;
}

// Whether `w` is shown whole: visible, and inside each parent up to `top`
// (a parent cuts off what lies outside it).
bool shownWhole(const QWidget* w, const QWidget* top) {
    if (!w || !w->isVisibleTo(top)) return false;
    QRect r = w->rect();
    for (const QWidget* c = w; c != top; c = c->parentWidget()) {
        r.translate(c->pos());
        if (!c->parentWidget() || !c->parentWidget()->rect().contains(r)) return false;
    }
    return true;
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

TEST(Screenshot, MainWindowWithFoodEntryDocked) {
    if (!onRealDisplay())
        GTEST_SKIP() << "needs an X server: DISPLAY set and QT_QPA_PLATFORM=xcb (run under xvfb-run)";

    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    ASSERT_TRUE(tf.copyBaseData());
    // The day takes the default settings instead of the settings dialog.
    ASSERT_TRUE(WriteOptionInteger("Option", "WindowsOnOff", 0));
    TSotra30 w;
    InstallProgramParts(w);
    w.FormCreate();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    settle();

    auto* tabs = w.findChild<QTabBar*>("TabControl1");
    ASSERT_NE(tabs, nullptr);
    const QFont font = tabs->font();
    const QFontMetrics fm(font);
    for (char32_t c : {U'周', U'一', U'汇', U'总'}) EXPECT_TRUE(fm.inFontUcs4(c)) << int(c);
    // Two characters that no font has are drawn as boxes; the caption must
    // look different from them and take room.
    const QString caption = QStringLiteral("周一");
    EXPECT_GT(fm.horizontalAdvance(caption), 0);
    const QImage shown = renderText(font, caption);
    EXPECT_NE(shown, renderText(font, QString::fromUcs4(U"\U000F0000\U000F0001")));
    EXPECT_NE(shown, renderText(font, QString()));

    // The window fills the screen less the margins the start gives it.
    const QSize screen = w.screen()->size();
    EXPECT_EQ(w.size(), QSize(screen.width() - 20, screen.height() - 100));

    // List mode, breakfast, 录入食物.
    if (w.Btn_LRsw->text() != QLatin1String("录入食物"))
        QTest::mouseClick(w.ToolbarButton977, Qt::LeftButton);
    settle();
    QTest::mouseClick(w.findChild<QAbstractButton*>("FlatButton_BF"), Qt::LeftButton);
    settle();
    QTest::mouseClick(w.Btn_LRsw, Qt::LeftButton);
    settle();
    auto* entry = w.findChild<TForm_YYSWIn*>("Form_YYswIn");
    ASSERT_NE(entry, nullptr) << sp.texts().join('|').toStdString();
    EXPECT_EQ(w.topPanelHeight(), 210);
    EXPECT_EQ(w.Notebook_SHow->height(), 171);

    // Page 0 with wide numbers in every cell.
    for (QLabel* cell : w.findChildren<QLabel*>())
        if (cell->objectName().startsWith("FPanel_Y")) cell->setText(QStringLiteral("1234.5"));

    const QString dir = QStringLiteral(SOTRA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    struct Size {
        const char* what;
        QSize size;
    };
    for (const Size& s : {Size{"1280x1024", w.size()}, Size{"1024x768", QSize(1004, 668)}}) {
        SCOPED_TRACE(s.what);
        w.resize(s.size);
        settle();
        ASSERT_EQ(w.size(), s.size);
        EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/food-entry-%1.png").arg(s.what)));

        // The controls of the main road, 关闭 of the docked window first.
        for (const char* name : {"fcImageBtn2", "fcImageBtn1", "Edit1", "StringGrid1", "fcTreeView1"})
            EXPECT_TRUE(shownWhole(entry->findChild<QWidget*>(name), &w)) << name;
        for (const char* name :
             {"Btn_LRsw", "Btn_SLsw", "Btn_LRcy", "TabControl1", "DBGrid1", "FlatButton_BF", "FlatButton_LC",
              "FlatButton_SP", "FlatButton_0", "SpeedButton_HZ", "SpeedButton_Move", "ToolButton_File",
              "ToolbarButton977", "ToolbarButton_Quit"})
            EXPECT_TRUE(shownWhole(w.findChild<QWidget*>(name), &w)) << name;

        // At least eight rows fit into the food grid.
        const int rowHeight = w.DBGrid1->verticalHeader()->defaultSectionSize();
        EXPECT_GE(w.DBGrid1->viewport()->height(), TSotra30::kDockedGridRows * rowHeight)
            << w.DBGrid1->viewport()->height() << " px";

        // All eight columns of page 0 within the width of its box.
        auto* box = w.findChild<QScrollArea*>("ScrollBox0");
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
        for (int p = 1; p <= 40; ++p) {
            auto* group = w.findChild<QWidget*>(QStringLiteral("Panel_YY%1").arg(p));
            ASSERT_NE(group, nullptr);
            const QRect r(group->mapTo(box->viewport(), QPoint(0, 0)), group->size());
            EXPECT_LE(r.right(), box->viewport()->width()) << "Panel_YY" << p;
            EXPECT_GE(r.left(), 0) << "Panel_YY" << p;
        }
        for (const char* n : {"FPanel_Y38", "FPanel_YC38", "FPanel_YU38"}) {
            auto* cell = w.findChild<QLabel*>(n);
            ASSERT_NE(cell, nullptr);
            EXPECT_GE(cell->contentsRect().width(), cell->fontMetrics().horizontalAdvance(cell->text())) << n;
        }
    }
    w.CloseMainWindow();
}

}  // namespace
