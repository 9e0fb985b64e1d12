// The main window on a real X server (Xvfb): Chinese captions render with
// real glyphs, and with 录入食物 docked at 1280×1024 and at 1024×768 every
// control of the main road is inside the window, the food grid shows rows to
// work with and page 0 shows all of its columns. Screenshots go to
// build/screenshots/ for review. Skipped without an X server.
//
// ScreenFit opens each window of the program on a screen of 1280×1024 and
// of 1024×768 and checks that the window and every control in it (each page
// of its tabs) lie on the screen. Without a screen of that size the test
// runs itself again on one: under X on an Xvfb server of that size of its
// own, otherwise on an offscreen screen of that size (geometry only).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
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
#include "core/ui/TForm_DBFoodVer.h"
#include "core/ui/TSotra30.h"
#include "core/ui/SlidingPopup.h"
#include "plan/ui/PlanUi.h"
#include "plan/ui/TForm_YYSWIn.h"
#include "support/ProgramWindow.h"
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

// --- Every window on both screens ----------------------------------------------------------

// A control a user reads or works: what lies inside spin boxes, combo boxes,
// tab bars and scroll bars belongs to its owner.
bool isControl(const QWidget* c) {
    if (c->objectName().startsWith(QLatin1String("qt_"))) return false;
    const QWidget* p = c->parentWidget();
    if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
        qobject_cast<const QTabBar*>(p) || qobject_cast<const QScrollBar*>(c) || qobject_cast<const QHeaderView*>(c))
        return false;
    if (auto* l = qobject_cast<const QLabel*>(c)) return !l->text().trimmed().isEmpty() || !l->pixmap().isNull();
    return qobject_cast<const QAbstractButton*>(c) || qobject_cast<const QAbstractSpinBox*>(c) ||
           qobject_cast<const QComboBox*>(c) || qobject_cast<const QLineEdit*>(c) ||
           qobject_cast<const QAbstractItemView*>(c) || qobject_cast<const QTabBar*>(c) ||
           qobject_cast<const QTextEdit*>(c) || qobject_cast<const QPlainTextEdit*>(c);
}

// Whether a parent cuts off part of `c` on the way up to `win`. What lies in
// a scroll area's viewport is reached by scrolling: from there the scroll
// area itself counts.
bool cutOff(const QWidget* c, const QWidget* win) {
    QRect r = c->rect();
    const QWidget* x = c;
    while (x != win) {
        const QWidget* p = x->parentWidget();
        if (!p) return true;
        r.translate(x->pos());
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()); area && area->viewport() == p) {
            x = area;
            r = area->rect();
            continue;
        }
        if (!p->rect().contains(r)) return true;
        x = p;
    }
    return false;
}

QString describe(const QWidget* c, const QWidget* win) {
    const QString name = c->objectName().isEmpty() ? QString::fromLatin1(c->metaObject()->className()) : c->objectName();
    QString text;
    if (auto* b = qobject_cast<const QAbstractButton*>(c)) text = b->text();
    if (auto* l = qobject_cast<const QLabel*>(c)) text = l->text().left(20);
    const QRect r(c->mapTo(win, QPoint(0, 0)), c->size());
    return QStringLiteral("%1 \"%2\" at %3,%4 %5×%6")
        .arg(name, text)
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

void settleFit() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// What does not fit: the window on its screen, then each control as shown now.
QStringList fitProblemsNow(QWidget* win, const QString& where, bool window = true) {
    QStringList out;
    const QRect screen = win->screen()->availableGeometry();
    const QRect f = win->frameGeometry();
    if (window && !screen.contains(f))
        out << QStringLiteral("%1: window at %2,%3 %4×%5 on a screen of %6×%7")
                   .arg(where)
                   .arg(f.x())
                   .arg(f.y())
                   .arg(f.width())
                   .arg(f.height())
                   .arg(screen.width())
                   .arg(screen.height());
    for (QWidget* c : win->findChildren<QWidget*>())
        if (c->window() == win && c->isVisibleTo(win) && isControl(c) && cutOff(c, win))
            out << where + QStringLiteral(": ") + describe(c, win);
    return out;
}

// The same on every page of the window's tabs and stacked pages.
QStringList fitProblems(QWidget* win, bool everyPage) {
    QStringList out = fitProblemsNow(win, QStringLiteral("as opened"));
    if (!everyPage) return out;
    for (QTabWidget* tabs : win->findChildren<QTabWidget*>()) {
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i)) continue;
            tabs->setCurrentIndex(i);
            settleFit();
            const QString tab = tabs->objectName() + u' ' + tabs->tabText(i);
            out << fitProblemsNow(win, tab, false);
            for (QStackedWidget* stack : tabs->widget(i)->findChildren<QStackedWidget*>()) {
                if (!stack->isVisibleTo(win)) continue;
                const int page = stack->currentIndex();
                for (int k = 0; k < stack->count(); ++k) {
                    stack->setCurrentIndex(k);
                    settleFit();
                    out << fitProblemsNow(win, tab + QStringLiteral(", %1 page %2").arg(stack->objectName()).arg(k),
                                          false);
                }
                stack->setCurrentIndex(page);
            }
        }
        tabs->setCurrentIndex(was);
        settleFit();
    }
    out.removeDuplicates();
    return out;
}

void closeWindow(QWidget* win) {
    if (auto* d = qobject_cast<QDialog*>(win))
        d->reject();
    else
        win->close();
}

struct ProgramWindowRow {
    const char* name;
    std::function<void(TSotra30&)> open;  // opens it as the user does
    bool everyPage = true;
    // A window docked in the main window: the main window is checked with
    // it showing, then its 关闭 button closes it.
    const char* docked = nullptr;
    std::function<void(TSotra30&)> after = {};  // puts back what opening left open
};

void setEntryMode(TSotra30& w, int mode) {
    if (shownDay().entryMode != mode) w.ToolbarButton977->click();
    settleFit();
}

void closeDocked(QWidget* d) {
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == QStringLiteral("关闭")) {
            b->click();
            settleFit();
            return;
        }
}

// A new row of the food grid with its name editor open.
QLineEdit* newFoodRowEditor(TSotra30& w) {
    w.findChild<QAbstractButton*>(QStringLiteral("FlatButton_BF"))->click();
    planUi()->FoodGridDoubleClick();
    settleFit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QLineEdit* e : w.DBGrid1->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// Each window of the program and the command that opens it. The main window
// is checked as it starts.
const std::vector<ProgramWindowRow>& programWindows() {
    static const std::vector<ProgramWindowRow> rows = {
        {"settings dialog", [](TSotra30& w) { w.menuItem(QStringLiteral("N_RYSZ1"))->trigger(); }},
        {"weight basis pop-up", [](TSotra30& w) { w.StatusBarPro1Click(0); }},
        {"diners pop-up", [](TSotra30& w) { w.StatusBarPro1Click(1); }},
        {"save mode pop-up", [](TSotra30& w) { w.StatusBarPro1Click(2); }},
        {"update pop-up", [](TSotra30& w) { w.StatusBarPro1Click(3); }},
        {"update window", [](TSotra30& w) { w.ToolButton_UpData->click(); }},
        {"about box", [](TSotra30& w) { w.menuItem(QStringLiteral("N41"))->trigger(); }},
        {"after-sales window", [](TSotra30& w) { w.menuItem(QStringLiteral("N16"))->trigger(); }},
        {"data version window", [](TSotra30& w) { w.menuItem(QStringLiteral("N55"))->trigger(); }},
        {"help window", [](TSotra30& w) { w.menuItem(QStringLiteral("N39_1"))->trigger(); }},
        {"food library editor", [](TSotra30& w) { w.menuItem(QStringLiteral("N_SWBase"))->trigger(); }},
        {"dish library window", [](TSotra30& w) { w.menuItem(QStringLiteral("N_CYBase"))->trigger(); }},
        {"move window", [](TSotra30& w) { w.menuItem(QStringLiteral("N2_ToSc"))->trigger(); }},
        {"calculator", [](TSotra30& w) { w.menuItem(QStringLiteral("N30"))->trigger(); }},
        {"food query window", [](TSotra30& w) { w.menuItem(QStringLiteral("CX1"))->trigger(); }},
        {"quick entry window, docked",
         [](TSotra30& w) {
             setEntryMode(w, ListMode);
             w.Btn_SLsw->click();
         },
         false, "Form_YYQSwlr"},
        {"food picker",
         [](TSotra30& w) {
             setEntryMode(w, ListMode);
             w.Btn_SLsw->click();
             settleFit();
             w.findChild<QWidget*>(QStringLiteral("Form_YYQSwlr"))
                 ->findChild<QAction*>(QStringLiteral("N_AddSW"))
                 ->trigger();
         },
         true, nullptr,
         [](TSotra30& w) { closeDocked(w.findChild<QWidget*>(QStringLiteral("Form_YYQSwlr"))); }},
        {"quick entry window",
         [](TSotra30& w) {
             setEntryMode(w, ListMode);
             if (QLineEdit* e = newFoodRowEditor(w)) e->findChild<QAction*>(QStringLiteral("EditButton"))->trigger();
         }},
        {"dish name window, docked",
         [](TSotra30& w) {
             setEntryMode(w, DishMode);
             w.Btn_LRcy->click();
         },
         false, "Form_YYCyName"},
        {"dish name window",
         [](TSotra30& w) {
             setEntryMode(w, DishMode);
             planUi()->DBGrid_MEditButtonClick();
         }},
        {"pick list",
         [](TSotra30& w) {
             setEntryMode(w, ListMode);
             if (QLineEdit* e = newFoodRowEditor(w)) {
                 e->insert(QStringLiteral("香蕉"));  // three foods match
                 QTest::keyClick(e, Qt::Key_Return);
             }
         }},
    };
    return rows;
}

// Opens each window of the table and collects what does not fit.
QStringList everyWindowProblems(TSotra30& w) {
    QStringList out;
    for (const QString& p : fitProblems(&w, false)) out << QStringLiteral("main window, ") + p;
    for (const ProgramWindowRow& row : programWindows()) {
        const QString name = QString::fromUtf8(row.name);
        if (row.docked) {
            row.open(w);
            settleFit();
            QWidget* d = w.findChild<QWidget*>(QString::fromLatin1(row.docked));
            if (!d || !d->isVisible() || d->window() != &w) {
                out << name + QStringLiteral(": did not open");
                continue;
            }
            for (const QString& p : fitProblems(&w, row.everyPage)) out << name + QStringLiteral(", ") + p;
            closeDocked(d);
            continue;
        }
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        bool seen = false;
        // Opening may run events before its window shows: look until one does.
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget* m = QApplication::activeModalWidget();
            if (!m) return;
            probe.stop();
            seen = true;
            // A status-bar pop-up is whole once it has slid in.
            if (auto* s = qobject_cast<SlidingPopup*>(m)) {
                EXPECT_TRUE(QTest::qWaitFor([s] { return !s->Timer_JSszON->isActive(); }, 10000)) << row.name;
            }
            for (const QString& p : fitProblems(m, row.everyPage)) out << name + QStringLiteral(", ") + p;
            closeWindow(m);
        });
        probe.start();
        row.open(w);
        settleFit();
        probe.stop();
        if (!seen)  // a window that is not modal
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible() && !before.contains(t) && t != &w && !qobject_cast<QMenu*>(t)) {
                    seen = true;
                    for (const QString& p : fitProblems(t, row.everyPage)) out << name + QStringLiteral(", ") + p;
                    closeWindow(t);
                }
        if (!seen) out << name + QStringLiteral(": did not open");
        settleFit();
        if (row.after) row.after(w);
    }
    return out;
}

// True when this process has the screen; otherwise runs the current test in
// a child process on an offscreen screen of `size` and reports its outcome.
bool onScreenOfSize(const QSize& size) {
    if (QGuiApplication::primaryScreen()->size() == size) return true;
    if (!qEnvironmentVariableIsEmpty("SOTRA_SCREEN_FIT")) {
        ADD_FAILURE() << "the offscreen screen was not set to " << size.width() << "×" << size.height();
        return false;
    }
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("{\"screens\": [{\"name\": \"fit\", \"x\": 0, \"y\": 0, \"width\": %1, "
                           "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
    f.close();
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(t->test_suite_name()), QLatin1String(t->name()));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SOTRA_SCREEN_FIT"), QStringLiteral("1"));
    child.setProcessChannelMode(QProcess::MergedChannels);
    if (onRealDisplay()) {
        // On X the fonts and the window system are the real ones: a server of
        // that size of our own, without a window manager.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral("xvfb-run"),
                    {QStringLiteral("-a"), QStringLiteral("-s"),
                     QStringLiteral("-screen 0 %1x%2x24").arg(size.width()).arg(size.height()),
                     QCoreApplication::applicationFilePath(), filter});
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {filter});
    }
    EXPECT_TRUE(child.waitForFinished(240000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    return false;
}

// Breakfast gets one food as a user types it: the windows that work on a
// food row open then.
void enterOneFood(TSotra30& w) {
    // The day's settings first, or the first food asks for them.
    w.ApplyDayStatus(CopyDefaultsToDay(0));
    w.findChild<QAbstractButton*>(QStringLiteral("FlatButton_BF"))->click();
    planUi()->FoodGridDoubleClick();
    settleFit();
    const auto editor = [&]() -> QLineEdit* {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QLineEdit* e : w.DBGrid1->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    };
    QLineEdit* e = editor();
    ASSERT_NE(e, nullptr);
    e->insert(QStringLiteral("粗麦粉"));
    QTest::keyClick(e, Qt::Key_Return);
    settleFit();
}

// The program's window shown, its update timer off; nullptr when it could not be.
std::unique_ptr<TSotra30> shownProgramWindow() {
    std::unique_ptr<TSotra30> w = makeProgramWindow();
    if (!w) return w;
    w->Timer_FTP->stop();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) return nullptr;
    w->Timer_FTP->stop();
    settleFit();
    return w;
}

void checkEveryWindowOnScreen(const QSize& size) {
    if (!onScreenOfSize(size)) return;
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    ASSERT_TRUE(tf.copyBaseData());
    // The update window and pop-up with automatic update on.
    ASSERT_TRUE(WriteOptionInteger("Option", "UpData", 1));
    std::unique_ptr<TSotra30> w = shownProgramWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(enterOneFood(*w));
    const QStringList problems = everyWindowProblems(*w);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    w->CloseMainWindow();
}

}  // namespace

TEST(ScreenFit, EveryWindowAt1280x1024) {
    checkEveryWindowOnScreen(QSize(1280, 1024));
}

TEST(ScreenFit, EveryWindowAt1024x768) {
    checkEveryWindowOnScreen(QSize(1024, 768));
}

// --- The meal column and the result area with snacks and the print form ----------------------

namespace {

// Each shown meal button and 汇总 and ⇄: whole in the window and clear of
// each other.
QStringList mealColumnProblems(TSotra30& w) {
    QStringList out;
    QList<QWidget*> shown;
    for (const char* name : {"Panel_CB", "FlatButton_BF", "FlatButton_JC1", "FlatButton_LC", "FlatButton_JC2",
                             "FlatButton_SP", "FlatButton_JC3", "FlatButton_0", "SpeedButton_HZ",
                             "SpeedButton_Move"}) {
        QWidget* b = w.findChild<QWidget*>(QString::fromLatin1(name));
        if (!b) {
            out << QStringLiteral("%1 missing").arg(QLatin1String(name));
            continue;
        }
        if (b->isHidden()) continue;
        if (!shownWhole(b, &w)) out << QStringLiteral("not whole: ") + describe(b, &w);
        shown << b;
    }
    for (int i = 0; i < shown.size(); ++i)
        for (int k = i + 1; k < shown.size(); ++k) {
            const QRect a(shown[i]->mapTo(&w, QPoint(0, 0)), shown[i]->size());
            const QRect b(shown[k]->mapTo(&w, QPoint(0, 0)), shown[k]->size());
            if (a.intersects(b)) out << QStringLiteral("overlap: ") + describe(shown[i], &w) + " / " + describe(shown[k], &w);
        }
    return out;
}

// Page 2 shows all of its shown columns without scrolling sideways.
QStringList mealPageProblems(TSotra30& w) {
    QStringList out;
    QScrollArea* box = w.ScrollBox[1];
    if (box->horizontalScrollBar()->isVisible()) out << QStringLiteral("page 2 scrolls sideways");
    for (QLabel* c : box->widget()->findChildren<QLabel*>()) {
        if (!c->objectName().startsWith(QLatin1String("FPanel_N")) && !c->objectName().startsWith(QLatin1String("FPanel_YN")))
            continue;
        if (!c->isVisibleTo(box)) continue;
        const QRect r(c->mapTo(box->viewport(), QPoint(0, 0)), c->size());
        if (r.left() < 0 || r.right() >= box->viewport()->width())
            out << QStringLiteral("page 2 column cut off: ") + describe(c, &w);
    }
    return out;
}

// The pixel size of each text of the result pages, as drawn.
QMap<QString, int> resultFontPixels(TSotra30& w) {
    QMap<QString, int> out;
    for (QLabel* l : w.Notebook_SHow->findChildren<QLabel*>())
        if (!l->objectName().isEmpty()) out.insert(l->objectName(), QFontInfo(l->font()).pixelSize());
    return out;
}

// The texts whose size differs from `before`.
QStringList fontChanges(const QMap<QString, int>& before, const QMap<QString, int>& now) {
    QStringList out;
    for (auto it = now.begin(); it != now.end(); ++it)
        if (before.contains(it.key()) && before.value(it.key()) != it.value())
            out << QStringLiteral("%1: %2 px, was %3 px").arg(it.key()).arg(it.value()).arg(before.value(it.key()));
    return out;
}

::testing::AssertionResult noProblems(const QStringList& problems) {
    if (problems.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems.join(QLatin1Char('\n')).toStdString();
}

void clickResultTab(TSotra30& w, int tab) {
    QTest::mouseClick(w.tTabSet_Show, Qt::LeftButton, {}, w.tTabSet_Show->tabRect(tab).center());
}

// For review: build/screenshots/snacks-<screen>-<what>.png.
void saveShot(TSotra30& w, const QSize& screen, const QString& what) {
    const QString dir = QStringLiteral(SOTRA_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    w.grab().save(QStringLiteral("%1/snacks-%2x%3-%4.png").arg(dir).arg(screen.width()).arg(screen.height()).arg(what));
}

void setSnacks(TSotra30& w, int count) {
    for (int i = 1; i <= 3; ++i) {
        auto* meal = w.findChild<QWidget*>(QStringLiteral("FlatButton_JC%1").arg(i));
        auto* toggle = w.findChild<QAbstractButton*>(QStringLiteral("JcButton%1").arg(i));
        ASSERT_TRUE(meal && toggle);
        if (meal->isHidden() == (i <= count)) toggle->click();
        settleFit();
        ASSERT_EQ(!meal->isHidden(), i <= count) << "snack " << i;
    }
}

void checkMealColumnWithSnacks(const QSize& size) {
    if (!onScreenOfSize(size)) return;
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    ASSERT_TRUE(tf.copyBaseData());
    std::unique_ptr<TSotra30> w = shownProgramWindow();
    ASSERT_NE(w, nullptr);
    // A food, so that the print form opens and the snacks are stored with the day.
    ASSERT_NO_FATAL_FAILURE(enterOneFood(*w));
    for (int snacks = 0; snacks <= 3; ++snacks) {
        SCOPED_TRACE(QStringLiteral("%1 snacks").arg(snacks).toStdString());
        ASSERT_NO_FATAL_FAILURE(setSnacks(*w, snacks));
        for (bool expanded : {false, true}) {
            SCOPED_TRACE(expanded ? "area expanded" : "area restored");
            if ((w->ToolbarButton->property("Tag").toInt() == 1) != expanded) w->ToolbarButton->click();
            settleFit();
            EXPECT_TRUE(noProblems(mealColumnProblems(*w)));
            // The window itself stays on the screen.
            EXPECT_TRUE(noProblems(fitProblemsNow(w.get(), QStringLiteral("main window"))));
            clickResultTab(*w, 2);
            settleFit();
            EXPECT_TRUE(noProblems(mealPageProblems(*w)));
            saveShot(*w, size, QStringLiteral("page2-%1snacks-%2").arg(snacks).arg(expanded ? "in" : "out"));
            clickResultTab(*w, 0);
            settleFit();
        }
        if (w->ToolbarButton->property("Tag").toInt() == 1) w->ToolbarButton->click();
        settleFit();

        // The print form open over the window, each report choice showing its
        // page: the area grows, its texts keep their size.
        for (int tab : {1, 4, 5, 0}) clickResultTab(*w, tab);
        settleFit();
        const QMap<QString, int> fonts = resultFontPixels(*w);
        ASSERT_GT(fonts.size(), 100);
        w->menuItem(QStringLiteral("N_Pring1"))->trigger();
        settleFit();
        auto* form = w->findChild<QDialog*>(QStringLiteral("Form_Print"));
        ASSERT_TRUE(form && form->isVisible()) << sp.texts().join('|').toStdString();
        EXPECT_EQ(w->ToolbarButton->property("Tag").toInt(), 1);
        for (const char* choice : {"RadioButton2", "RadioButton3", "RadioButton4", "RadioButton1"}) {
            SCOPED_TRACE(choice);
            auto* radio = form->findChild<QAbstractButton*>(QString::fromLatin1(choice));
            ASSERT_NE(radio, nullptr);
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
            settleFit();
            EXPECT_TRUE(noProblems(mealColumnProblems(*w)));
            EXPECT_TRUE(noProblems(fontChanges(fonts, resultFontPixels(*w))));
            EXPECT_TRUE(noProblems(fitProblemsNow(w.get(), QStringLiteral("print form open"), false)));
        }
        saveShot(*w, size, QStringLiteral("print-%1snacks").arg(snacks));
        form->close();
        settleFit();
        EXPECT_TRUE(noProblems(fontChanges(fonts, resultFontPixels(*w))));
    }
    w->CloseMainWindow();
}

}  // namespace

TEST(ScreenFit, MealColumnAndResultPagesWithSnacksAt1280x1024) {
    checkMealColumnWithSnacks(QSize(1280, 1024));
}

TEST(ScreenFit, MealColumnAndResultPagesWithSnacksAt1024x768) {
    checkMealColumnWithSnacks(QSize(1024, 768));
}

// --- The data-version window ---------------------------------------------------------------

namespace {

// Each shown label whose text does not fit its contents rectangle, as the
// label's own font lays it out (wrapped where the label wraps).
QStringList cutLabels(QWidget* win) {
    QStringList out;
    for (QLabel* l : win->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(win) || l->text().isEmpty()) continue;
        const QRect box = l->contentsRect();
        // Laid out from the top: centred in a tall box the rounding adds a pixel.
        const int flags = int(l->alignment() & Qt::AlignHorizontal_Mask) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0);
        const QRect need = l->fontMetrics().boundingRect(QRect(0, 0, box.width(), 100000), flags, l->text());
        if (need.width() > box.width() || need.height() > box.height())
            out << QStringLiteral("%1 needs %2×%3 in %4×%5")
                       .arg(describe(l, win))
                       .arg(need.width())
                       .arg(need.height())
                       .arg(box.width())
                       .arg(box.height());
    }
    return out;
}

// How many colours a widget shows: a blank box shows one or two.
int coloursShown(QWidget* w) {
    const QImage img = w->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) colours.insert(img.pixel(x, y));
    return int(colours.size());
}

}  // namespace

// On a real X server every text of 数据版本 is whole at the system font and
// at a large one, and both pages of its picture area show a picture.
TEST(Screenshot, DataVersionWindowShowsWholeTextsAndItsPictures) {
    if (!onRealDisplay())
        GTEST_SKIP() << "needs an X server: DISPLAY set and QT_QPA_PLATFORM=xcb (run under xvfb-run)";
    TestFolder tf;
    ASSERT_TRUE(WriteOptionString("WebAddress", "Website", "file:///opt/sotra/site.html"));
    const QStringList notHeld = {"氯", "碘", "铬", "钼", "烟酰胺", "生物素", "大豆异黄酮"};
    for (int points : {0, 16}) {
        SCOPED_TRACE(points ? "large font" : "system font");
        TForm_DBFoodVer form(nullptr, notHeld);
        if (points) {
            QFont f = form.font();
            f.setPointSize(points);
            form.setFont(f);
        }
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        settle();
        EXPECT_TRUE(noProblems(cutLabels(&form)));
        EXPECT_TRUE(form.screen()->availableGeometry().contains(form.frameGeometry()));
        for (int page = 0; page < form.Notebook1->count(); ++page) {
            form.Notebook1->setCurrentIndex(page);
            settle();
            EXPECT_GT(coloursShown(form.Notebook1), 8) << "page " << page;
            const QString dir = QStringLiteral(SOTRA_BINARY_DIR "/screenshots");
            QDir().mkpath(dir);
            form.grab().save(QStringLiteral("%1/data-version-%2pt-page%3.png").arg(dir).arg(points).arg(page));
        }
    }
}

// --- The main window as the program starts it on a small screen ------------------------------

namespace {

// Whether every widget is inside the viewport of the scroll area holding it.
QStringList outsideViewport(QAbstractScrollArea* box, const QList<QWidget*>& cells, QWidget* win) {
    QStringList out;
    for (QWidget* c : cells) {
        if (!c->isVisibleTo(box)) continue;
        const QRect r(c->mapTo(box->viewport(), QPoint(0, 0)), c->size());
        if (!box->viewport()->rect().contains(r)) out << QStringLiteral("outside its box: ") + describe(c, win);
    }
    return out;
}

QStringList scrollBarsShown(QAbstractScrollArea* box) {
    QStringList out;
    if (box->horizontalScrollBar()->isVisible()) out << box->objectName() + QStringLiteral(" scrolls sideways");
    if (box->verticalScrollBar()->isVisible()) out << box->objectName() + QStringLiteral(" scrolls up and down");
    return out;
}

void checkMainWindowAsStarted(const QSize& size) {
    if (!onScreenOfSize(size)) return;
    TestFolder tf;
    ScriptedPrompter sp;
    ASSERT_TRUE(tf.copyBaseData());
    ASSERT_TRUE(WriteOptionInteger("Option", "WindowsOnOff", 0));
    runState() = RunState{};
    setProgramFolder(tf.root());
    TDataModule1 dm;
    TSotra30 w;
    InstallProgramParts(w);
    ShowProgramWindow(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.windowFilled() && w.startFinished() && w.resultPagesShown(); }, 20000));
    settle();
    const QString shots = QStringLiteral(SOTRA_BINARY_DIR "/screenshots");
    QDir().mkpath(shots);
    w.grab().save(QStringLiteral("%1/started-%2x%3-page0.png").arg(shots).arg(size.width()).arg(size.height()));

    // The first geometry lies on the screen's available area.
    EXPECT_TRUE(w.screen()->availableGeometry().contains(w.frameGeometry()))
        << "window " << w.frameGeometry().width() << "×" << w.frameGeometry().height() << " at "
        << w.frameGeometry().x() << "," << w.frameGeometry().y();
    // Page 0: every row and column in view, no scroll bar.
    QScrollArea* box0 = w.ScrollBox[0];
    EXPECT_TRUE(noProblems(scrollBarsShown(box0)));
    QList<QWidget*> cells;
    for (QLabel* l : box0->widget()->findChildren<QLabel*>()) cells << l;
    EXPECT_TRUE(noProblems(outsideViewport(box0, cells, &w)));

    // A food with its amount: page 0 shows what no food measured as "－".
    ASSERT_NO_FATAL_FAILURE(enterOneFood(w));
    QAbstractItemModel* m = w.DBGrid1->model();
    ASSERT_TRUE(m->setData(m->index(0, 1), 100));
    settle();
    auto* soy0 = w.findChild<QLabel*>(QStringLiteral("FPanel_Y38"));
    ASSERT_NE(soy0, nullptr);
    EXPECT_EQ(soy0->text(), QStringLiteral("－"));

    // Page 1: every cell in view without scrolling, 大豆异黄酮 as on page 0.
    clickResultTab(w, 1);
    settle();
    w.grab().save(QStringLiteral("%1/started-%2x%3-page1.png").arg(shots).arg(size.width()).arg(size.height()));
    auto* box1 = w.findChild<QScrollArea*>(QStringLiteral("ScrollBox_Page1"));
    ASSERT_NE(box1, nullptr);
    EXPECT_TRUE(noProblems(scrollBarsShown(box1)));
    cells.clear();
    for (QWidget* c : box1->widget()->findChildren<QWidget*>())
        if (c->objectName().startsWith(QLatin1String("Pane_1YB"))) cells << c;
    ASSERT_EQ(cells.size(), 40);
    EXPECT_TRUE(noProblems(outsideViewport(box1, cells, &w)));
    auto* soy1 = w.findChild<QLabel*>(QStringLiteral("Label_YB37"));
    ASSERT_NE(soy1, nullptr);
    EXPECT_EQ(soy1->text(), soy0->text());
    w.CloseMainWindow();
}

}  // namespace

TEST(ScreenFit, MainWindowAsStartedAt1024x768) {
    checkMainWindowAsStarted(QSize(1024, 768));
}

// --- The settings dialog's reference intakes ----------------------------------------------------

namespace {

// 参考摄入量 of the settings dialog shows every box without scrolling sideways.
void checkReferenceTab(const QSize& size) {
    if (!onScreenOfSize(size)) return;
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    ASSERT_TRUE(tf.copyBaseData());
    std::unique_ptr<TSotra30> w = shownProgramWindow();
    ASSERT_NE(w, nullptr);
    bool seen = false;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        probe.stop();
        seen = true;
        auto* tabs = d->findChild<QTabWidget*>(QStringLiteral("Page95Control1"));
        auto* box = d->findChild<QScrollArea*>(QStringLiteral("ScrollBox_RN"));
        if (tabs && box) {
            tabs->setCurrentWidget(d->findChild<QWidget*>(QStringLiteral("TabSheet3")));
            settle();
            d->grab().save(QStringLiteral(SOTRA_BINARY_DIR "/screenshots/settings-reference-%1x%2.png")
                               .arg(size.width())
                               .arg(size.height()));
            EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
            QList<QWidget*> edits;
            for (QLineEdit* e : box->widget()->findChildren<QLineEdit*>()) edits << e;
            EXPECT_EQ(edits.size(), 37);
            // Up and down the boxes may scroll; across every one is in view.
            QStringList out;
            for (QWidget* e : edits) {
                const QRect r(e->mapTo(box->viewport(), QPoint(0, 0)), e->size());
                if (r.left() < 0 || r.right() >= box->viewport()->width()) out << describe(e, d);
            }
            EXPECT_TRUE(noProblems(out));
            EXPECT_TRUE(noProblems(cutLabels(box->widget())));
            EXPECT_TRUE(d->screen()->availableGeometry().contains(d->frameGeometry()));
        } else {
            ADD_FAILURE() << "no 参考摄入量 tab";
        }
        d->reject();
    });
    probe.start();
    w->menuItem(QStringLiteral("N_RYSZ1"))->trigger();
    settleFit();
    EXPECT_TRUE(seen) << "the settings dialog did not open";
    w->CloseMainWindow();
}

}  // namespace

TEST(ScreenFit, SettingsReferenceIntakesAt1024x768) {
    checkReferenceTab(QSize(1024, 768));
}

TEST(ScreenFit, SettingsReferenceIntakesAt1920x1080) {
    checkReferenceTab(QSize(1920, 1080));
}
