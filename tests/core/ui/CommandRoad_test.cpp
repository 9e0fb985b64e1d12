// Every command of the program's windows with table writes failing: each
// named menu item and button of the main window, and of every window those
// open, is pressed once. The program stays, a refused write is reported,
// no busy mark is left set, no error reaches the application's last net and
// the days' tables keep their rows.
#include <sqlite3.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "core/BusyMarks.h"
#include "support/DishLibraryRoadFixture.h"
#include "support/ModalDriver.h"
#include "plan/ui/PlanUi.h"
#include "platform/DbSession.h"
#include "platform/WriteFailure.h"
#include "platform/ui/GuardedApplication.h"
#include "reports/ui/TForm_CYKXPrint.h"
#include "support/RecordingOpener.h"

namespace {

// Items not pressed, each with its reason.
const QMap<QString, QString>& skipped() {
    static const QMap<QString, QString> skip{
        {"Sotra30/N28", "quits: the close sequence has its own road tests"},
        {"Sotra30/ToolbarButton_Quit", "quits: the close sequence has its own road tests"},
        {"Sotra30/N_Reset", "restarts the program"},
    };
    return skip;
}

// Handlers outside this folder still reaching a table write outside the
// boundary: expected to fail until their owners connect them as commands.
const QMap<QString, QString>& knownUnprotected() {
    static const QMap<QString, QString> known{};
    return known;
}

// The rows of every day table file below Working/, file by file (the dish
// library's working copy lives there too and is the library window's to change).
QStringList workspaceRows(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name)) {
        if (name.startsWith(QLatin1String("CYBase"), Qt::CaseInsensitive) ||
            name.startsWith(QLatin1String("TempCYBase"), Qt::CaseInsensitive))
            continue;
        sqlite3* db = nullptr;
        QString text = name + QLatin1Char(':');
        if (sqlite3_open_v2(QFile::encodeName(dir.filePath(name)).constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT * FROM sotra_rows ORDER BY 1", -1, &st, nullptr) == SQLITE_OK) {
                int rc;
                while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                    QStringList cells;
                    for (int c = 0; c < sqlite3_column_count(st); ++c)
                        cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_blob(st, c)),
                                                   sqlite3_column_bytes(st, c));
                    text += QLatin1Char('\n') + cells.join(QLatin1Char('|'));
                }
                if (rc != SQLITE_DONE) text += QStringLiteral("\nread failed");
            } else {
                text += QStringLiteral(" unreadable");
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        out << text;
    }
    return out;
}

class CommandRoad : public DishLibraryRoadFixture {
protected:
    RecordingOpener opener;
    QMap<QString, QString> failures;  // item -> what went wrong
    QStringList pressed;
    QStringList wrote;  // items that tried to write
    QSet<QString> walked;  // windows by name: one walk each per mode
    QSet<QString> seen;
    QStringList before;

    void TearDown() override {
        dbSetWriteFailure(false);
        DishLibraryRoadFixture::TearDown();
    }

    // Docked entry windows are widgets inside the main window, named as forms.
    static bool isWindowOfItsOwn(QWidget* wd) {
        return qobject_cast<QDialog*>(wd) || wd->isWindow() || wd->objectName().startsWith(QLatin1String("Form_"));
    }

    // The window an item belongs to: its nearest ancestor that is a dialog or
    // a window of its own (menus belong to the window they were made for).
    static QWidget* ownerWindow(QObject* o) {
        for (QObject* p = o->parent(); p; p = p->parent()) {
            auto* wd = qobject_cast<QWidget*>(p);
            if (!wd || qobject_cast<QMenu*>(wd)) continue;
            if (isWindowOfItsOwn(wd)) return wd;
        }
        return nullptr;
    }

    static QString nameOf(QObject* o) {
        if (!o->objectName().isEmpty()) return o->objectName();
        if (auto* a = qobject_cast<QAction*>(o)) return a->text();
        if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
        return QString();
    }

    static QList<QPointer<QObject>> commandsOf(QWidget* root) {
        QList<QPointer<QObject>> out;
        for (QAction* a : root->findChildren<QAction*>()) {
            if (a->objectName().isEmpty() || a->objectName().startsWith(QLatin1String("qt_")) || a->menu() || a->isSeparator() || !a->isEnabled()) continue;
            if (ownerWindow(a) == root) out << a;
        }
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
            // A button that opens a menu: its items are walked as actions.
            if (auto* t = qobject_cast<QToolButton*>(b); t && t->menu()) continue;
            if (nameOf(b).isEmpty() || b->objectName().startsWith(QLatin1String("qt_")) || !b->isEnabled())
                continue;
            if (ownerWindow(b) == root) out << b;
        }
        return out;
    }

    QSet<QWidget*> shownWindows() const {
        QSet<QWidget*> out;
        for (QWidget* t : QApplication::allWidgets())
            if (t->isVisible() && !qobject_cast<QMenu*>(t) && isWindowOfItsOwn(t) &&
                t != w.get())
                out << t;
        return out;
    }

    // Windows shown now that were not in `before`; one that a later walk
    // deletes reads as null.
    QList<QPointer<QWidget>> newWindows(const QSet<QWidget*>& before) const {
        QList<QPointer<QWidget>> out;
        for (QWidget* t : shownWindows() - before) out << t;
        return out;
    }

    void check(const QString& key, bool condition, const QString& what) {
        if (!condition && !failures.contains(key)) failures[key] = what;
    }

    // After an entry the food grid waits on a new empty row for the next name:
    // a command that moves or filters the table posts it first.
    void awaitNextEntry() {
        DbTable& foods = shownDay().onSummary() ? dm->DBTable_CY7 : dm->DBTable_CY0;
        if (!foods.Active() || foods.State() != DbState::Browse) return;
        try {
            foods.Append();
        } catch (const DbError&) {
        }
    }

    // Presses one item; a modal window it opens is walked (to `depth`) and closed.
    void press(QObject* item, const QString& key, int depth) {
        step(key, depth, [item] {
            if (auto* a = qobject_cast<QAction*>(item))
                a->trigger();
            else if (auto* b = qobject_cast<QAbstractButton*>(item))
                b->click();
        });
    }

    // One thing a user does (`act`), checked as a pressed item is.
    void step(const QString& key, int depth, const std::function<void()>& act) {
        pressed << key;
        if (depth == 0) awaitNextEntry();
        const int refused = dbRefusedWrites();
        const qsizetype messages = sp.shown.size();
        const int caught = GuardedApplication::errorsCaught();
        QWidget* modalBefore = QApplication::activeModalWidget();
        auto done = std::make_shared<bool>(false);
        auto poll = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = poll;
        *poll = [this, done, self, modalBefore, depth, key] {
            if (*done) return;
            if (QWidget* m = QApplication::activeModalWidget(); m && m != modalBefore && m->isVisible()) {
                QPointer<QWidget> modal = m;
                if (depth < 2 && !walked.contains(m->objectName())) walk(m, depth + 1);
                if (modal && modal->isVisible()) {
                    if (auto* d = qobject_cast<QDialog*>(modal.data()))
                        d->reject();
                    else
                        modal->close();
                }
            }
            if (QWidget* p = QApplication::activePopupWidget()) p->close();
            if (auto f = self.lock()) QTimer::singleShot(5, *f);
        };
        QTimer::singleShot(0, *poll);
        try {
            act();
        } catch (...) {
            check(key, false, QStringLiteral("an error unwound through Qt"));
        }
        *done = true;
        settle();
        if (dbRefusedWrites() != refused) wrote << key;
        check(key, GuardedApplication::errorsCaught() == caught, QStringLiteral("an error reached the last net"));
        check(key, dbRefusedWrites() == refused || sp.shown.size() > messages,
              QStringLiteral("a write was refused and nothing said so"));
        for (int m = 0; m < int(BusyMark::Count); ++m)
            check(key, !isBusyInAScope(BusyMark(m)), QStringLiteral("busy mark %1 left set").arg(m));
        check(key, workspaceRows(tf.path("Working")) == before, QStringLiteral("the day's tables changed"));
        check(key, w && w->isVisible(), QStringLiteral("the main window went"));
    }

    // The shown window named `name`, as its opener made it anew.
    QWidget* shownWindowNamed(const QString& name) const {
        for (QWidget* t : shownWindows())
            if (t->objectName() == name) return t;
        return nullptr;
    }

    // Presses every command of `root` once; a window that hides midway is
    // reopened by its opener for the rest (`anew`: also one its opener makes
    // anew, the old one deleted).
    void walk(QWidget* root, int depth, QObject* opener = nullptr, bool anew = false) {
        const QString name = root->objectName();
        walked << name;
        seen << name;
        QPointer<QWidget> window = root;
        const QString prefix = name + QLatin1Char('/');
        QStringList done;
        for (int round = 0; round < 20 && window; ++round) {
            bool pressedOne = false;
            for (const QPointer<QObject>& item : commandsOf(window)) {
                if (!item) continue;  // gone with an earlier command (a menu rebuilt)
                const QString key = prefix + nameOf(item);
                if (done.contains(key)) continue;
                done << key;
                if (skipped().contains(key)) continue;
                const QSet<QWidget*> shown = shownWindows();
                press(item, key, depth);
                pressedOne = true;
                // Windows it left open (not modal) are walked after it.
                if (depth < 2)
                    for (const QPointer<QWidget>& t : newWindows(shown))
                        if (t && t->isVisible() && !walked.contains(t->objectName())) walk(t, depth + 1, item);
                if (!window || !window->isVisible()) break;
            }
            if (!pressedOne || (!window && !anew)) break;
            if (window && window->isVisible()) continue;
            if (!opener) break;
            press(opener, QStringLiteral("reopen ") + prefix, depth);
            if (anew) window = shownWindowNamed(name);
            if (!window || !window->isVisible()) break;
        }
    }

    // The day with a food entered in `mode`, writes still working.
    void prepareDay(int mode) {
        dbSetWriteFailure(false);
        ASSERT_NO_FATAL_FAILURE(setMode(mode));
        ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
        if (mode == ListMode) {
            ASSERT_NO_FATAL_FAILURE(enter({QStringLiteral("午餐"), QStringLiteral("黄瓜"), EntryWay::Button,
                                           QStringLiteral("黄瓜"), 70}));
        }
        w->CloseEntryWindows();
        settle();
        sp.shown.clear();
        walked.clear();
    }

    void walkFailing(QWidget* window, int depth, QObject* opener = nullptr) {
        before = workspaceRows(tf.path("Working"));
        ASSERT_FALSE(before.isEmpty());
        dbSetWriteFailure(true);
        walk(window, depth, opener, opener != nullptr);
        dbSetWriteFailure(false);
        ASSERT_TRUE(w->isVisible());
    }

    // A grid cell's edit button ("…") pressed with writes failing; the window
    // it opens is walked.
    void pressCellButton(QAbstractItemView* grid, int row, int column, const QString& key) {
        grid->setFocus();
        const QModelIndex at = grid->model()->index(row, column);
        grid->setCurrentIndex(at);
        grid->edit(at);
        settle();
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << key.toStdString() << " flags " << int(at.flags());
        auto* button = editor->findChild<QAction*>(QStringLiteral("EditButton"));
        ASSERT_NE(button, nullptr) << key.toStdString();
        before = workspaceRows(tf.path("Working"));
        dbSetWriteFailure(true);
        pressed << key;
        button->trigger();
        settle();  // the button's command is queued
        QPointer<QWidget> opened = QApplication::activeModalWidget();
        EXPECT_TRUE(opened && opened != grid->window()) << key.toStdString();
        if (opened && opened != grid->window()) {
            walk(opened, 2);
            if (opened && opened->isVisible()) opened->close();
            settle();
        }
        dbSetWriteFailure(false);
    }

    // The name cell's button of the dish sheet's extra-food row 0 opens the
    // food picker; `food` found and picked. `key`: the steps are checked
    // under it, the picker walked after.
    void pickExtraFood(GridView* grid, const QString& food, const QString& key) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        grid->edit(grid->currentIndex());
        settle();
        QPointer<QLineEdit> nameEditor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(nameEditor, nullptr);
        auto* button = nameEditor->findChild<QAction*>(QStringLiteral("EditButton"));
        ASSERT_NE(button, nullptr);
        if (key.isEmpty())
            button->trigger();
        else
            step(key + QStringLiteral("extra food picker"), 1, [button] { button->trigger(); });
        settle();
        QPointer<TForm_SWIn> picker = grid->window()->findChild<TForm_SWIn*>();
        ASSERT_TRUE(picker && picker->isVisible()) << shown();
        picker->Edit1->setText(food);
        QTest::mouseClick(picker->SpeedButton_CZ, Qt::LeftButton);
        settle();
        const QList<QTableWidgetItem*> found = picker->StringGrid1->findItems(food, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << food.toStdString();
        picker->StringGrid1->setCurrentItem(found.first());
        if (key.isEmpty()) {
            QTest::mouseClick(picker->Btn_Pick, Qt::LeftButton);
        } else {
            press(picker->Btn_Pick, picker->objectName() + QStringLiteral("/Btn_Pick"), 2);
            if (picker && picker->isVisible()) walk(picker, 2);
        }
        if (picker) picker->close();
        // The name left as the picker put it: Escape closes its editor.
        if (nameEditor && nameEditor->isVisible()) QTest::keyClick(nameEditor, Qt::Key_Escape);
        settle();
    }

    // An amount typed into the amount cell of the dish sheet's extra-food
    // row 0, Enter; checked under `key` when one is given.
    void typeExtraFoodAmount(QWidget* sheet, const QString& key, int grams) {
        auto* grid = sheet->findChild<GridView*>(QStringLiteral("DBGrid_CYM"));
        ASSERT_NE(grid, nullptr);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        QTest::keyClick(grid, Qt::Key_F2);
        settle();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && editor->parentWidget() == grid->viewport()) << "no amount editor";
        const auto type = [editor, grams] {
            editor->selectAll();
            QTest::keyClicks(editor, QByteArray::number(grams).constData());
            QTest::keyClick(editor, Qt::Key_Return);
        };
        if (key.isEmpty()) {
            type();
            settle();
        } else {
            step(key, 1, type);
        }
    }

    void expectNoFailures() {
        for (auto it = failures.cbegin(); it != failures.cend(); ++it) {
            if (knownUnprotected().contains(it.key())) continue;
            ADD_FAILURE() << it.key().toStdString() << ": " << it.value().toStdString();
        }
        qInfo("windows walked: %s", qPrintable(QStringList(seen.begin(), seen.end()).join(u' ')));
    }
};

TEST_F(CommandRoad, EveryCommandOfTheMainWindowAndItsDialogsSurvivesFailingTableWrites) {
    // Both entry modes: the menu items and the windows differ between them.
    for (int mode : {ListMode, DishMode}) {
        SCOPED_TRACE(mode);
        ASSERT_NO_FATAL_FAILURE(prepareDay(mode));
        emit w->PopupMenu_File->aboutToShow();
        ASSERT_NO_FATAL_FAILURE(walkFailing(w.get(), 0));
    }
    // The walk reached the windows the program opens and commands that write.
    for (const char* name : {"Form_Option", "Form_SWBase", "Form_YYCX", "Form_SwMove", "Form_Readme",
                             "Form_DBFoodVer", "Form_SHwf", "Form_Help", "Form_Upshow"})
        EXPECT_TRUE(seen.contains(QLatin1String(name))) << name;
    for (const char* key : {"Sotra30/N_New", "Sotra30/N_Save1", "Sotra30/FlatButton_BF", "Form_Option/fcImageBtn1"})
        EXPECT_TRUE(pressed.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(wrote.isEmpty());
    expectNoFailures();
    // A known handler that passes now is ready to leave the list.
    for (auto it = knownUnprotected().cbegin(); it != knownUnprotected().cend(); ++it)
        EXPECT_TRUE(failures.contains(it.key())) << it.key().toStdString() << " (" << it.value().toStdString()
                                                 << ") is protected now: take it off the list";
}

// The entry windows open with writes working, as the user opens them (docked
// or modal); then their commands run with writes failing.
TEST_F(CommandRoad, EveryCommandOfTheEntryWindowsSurvivesFailingTableWrites) {
    for (int mode : {ListMode, DishMode}) {
        SCOPED_TRACE(mode);
        ASSERT_NO_FATAL_FAILURE(prepareDay(mode));
        for (QAbstractButton* opener : {w->Btn_LRsw, w->Btn_SLsw, w->Btn_LRcy}) {
            if (opener->isHidden() || !opener->isEnabled()) continue;
            const QSet<QWidget*> shown = shownWindows();
            {
                ModalDriver<QDialog> modal(w.get(), [&](QDialog& d) { walkFailing(&d, 1); });
                opener->click();
                settle();
                for (const QPointer<QWidget>& t : newWindows(shown))
                    if (t && t->isVisible() && !walked.contains(t->objectName())) walkFailing(t, 1);
            }
            w->CloseEntryWindows();
            settle();
        }
    }
    for (const char* name : {"Form_YYswIn", "Form_YYQSwlr", "Form_YYCyName", "Form_SWIn"})
        EXPECT_TRUE(seen.contains(QLatin1String(name))) << name;
    expectNoFailures();
}

// The dish library window with a dish of one food, opened and filled with
// writes working; then its commands, the calculator and the quick-entry
// window of its ingredient grid run with writes failing. Also the modal
// quick-entry window of the day's food grid and the modal dish-name window
// of its dish grid.
TEST_F(CommandRoad, EveryCommandOfTheDishLibraryAndTheModalEntryWindowsSurvivesFailingTableWrites) {
    ASSERT_NO_FATAL_FAILURE(prepareDay(ListMode));
    // The modal quick-entry window of the food grid's name cell.
    ASSERT_NO_FATAL_FAILURE(pressCellButton(w->DBGrid1, w->DBGrid1->model()->rowCount() - 1, 0,
                                            QStringLiteral("Sotra30/quick entry")));
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("冷菜类")));
    ASSERT_NO_FATAL_FAILURE(newDish(QStringLiteral("凉拌黄瓜")));
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("黄瓜"), 100));
    TForm_CYBase* f = library();
    ASSERT_NE(f, nullptr);
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(pressCellButton(f->DBGrid2, 0, 1, QStringLiteral("Form_CYBase/calculator")));
    ASSERT_NO_FATAL_FAILURE(pressCellButton(f->DBGrid2, 0, 0, QStringLiteral("Form_CYBase/quick entry")));
    // 退出 closes the window halfway: the main window's item opens it again
    // for the rest (its text window and label maker).
    ASSERT_NO_FATAL_FAILURE(walkFailing(f, 1, w->menuItem(QStringLiteral("N_CYBase"))));
    if (TForm_CYBase* open = library()) open->close();
    settle();
    ASSERT_EQ(library(), nullptr);

    // The modal dish-name window of the dish grid's button.
    ASSERT_NO_FATAL_FAILURE(prepareDay(DishMode));
    {
        ModalDriver<QDialog> modal(w.get(), [&](QDialog& d) { walkFailing(&d, 1); });
        planUi()->DBGrid_MEditButtonClick();
        settle();
    }

    for (const char* name :
         {"Form_CYBase", "RxCalculator1", "Form_QSwlr", "Form_CYName", "Form_ShowTXT", "Form_CYBQ"})
        EXPECT_TRUE(seen.contains(QLatin1String(name))) << name;
    for (const char* key : {"Form_CYBase/N_Exit", "Form_CYBase/N_Excel1", "Form_CYBase/N3_Out"})
        EXPECT_TRUE(pressed.contains(QLatin1String(key))) << key;
    EXPECT_TRUE(wrote.contains(QStringLiteral("RxCalculator1/确定"))) << wrote.join(u' ').toStdString();
    expectNoFailures();
}

// The pick list a typed fragment of several foods opens, with writes failing.
TEST_F(CommandRoad, ThePickListSurvivesFailingTableWrites) {
    ASSERT_NO_FATAL_FAILURE(prepareDay(ListMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {},
                       w->DBGrid1->visualRect(w->DBGrid1->model()->index(w->DBGrid1->model()->rowCount() - 1, 0)).center());
    settle();
    QLineEdit* editor = focusedGridEditor();
    ASSERT_NE(editor, nullptr) << "no name editor";
    {
        ModalDriver<QDialog> pick(w.get(), [&](QDialog& d) { walkFailing(&d, 1); });
        typeText(editor, QStringLiteral("香蕉"));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_TRUE(pick.seen());
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("Form_SwList")));
    EXPECT_TRUE(pressed.contains(QStringLiteral("Form_SwList/fcImageBtn1"))) << pressed.join(u' ').toStdString();
    expectNoFailures();
}

// The dish sheet editor, opened by the dish library's hidden item
// "打印营养菜单" with writes working and a dish ticked (so that clearing
// the marks has rows to write); then a tick, its extra food's picker and
// amount and every command run with writes failing.
TEST_F(CommandRoad, EveryCommandOfTheDishSheetEditorSurvivesFailingTableWrites) {
    ASSERT_NO_FATAL_FAILURE(prepareDay(ListMode));
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(openSheet());
    QPointer<TForm_CYKXPrint> s = sheet();
    QAction* item = library()->findChild<QAction*>(QStringLiteral("N2"));
    QTest::mouseClick(s->FlatSpeedButton_L[1], Qt::LeftButton);
    settle();
    const QList<QListWidgetItem*> pork = s->CheckListBox1->findItems(QStringLiteral("红烧肉"), Qt::MatchExactly);
    ASSERT_FALSE(pork.isEmpty());
    s->CheckListBox1->setCurrentItem(pork.first());
    pork.first()->setCheckState(Qt::Checked);
    settle();
    ASSERT_EQ(s->ListBox1->count(), 1);
    // The extra food's first row named 牛奶 through the picker of its name cell.
    s->PageControl1->setCurrentIndex(1);
    GridView* grid = s->DBGrid_CYM;
    ASSERT_NO_FATAL_FAILURE(pickExtraFood(grid, QStringLiteral("牛奶"), {}));
    ASSERT_EQ(grid->model()->index(0, 0).data().toString(), "牛奶");
    ASSERT_NO_FATAL_FAILURE(typeExtraFoodAmount(s, QString(), 250));
    ASSERT_EQ(grid->model()->index(0, 1).data().toString(), "250");
    ASSERT_TRUE(sp.shown.isEmpty()) << shown();

    before = workspaceRows(tf.path("Working"));
    dbSetWriteFailure(true);
    // The tick taken off.
    step(QStringLiteral("Form_CYKXPrint/CheckListBox1"), 1, [&] { pork.first()->setCheckState(Qt::Unchecked); });
    // Another amount typed into the row, Enter.
    ASSERT_TRUE(s);
    ASSERT_NO_FATAL_FAILURE(typeExtraFoodAmount(s, QStringLiteral("Form_CYKXPrint/extra food amount"), 300));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "250");
    // Another food picked into the row, the picker's other commands (the
    // food library among them: the amount went first, as the food library
    // closing with writes failing leaves the food table closed).
    ASSERT_TRUE(s);
    ASSERT_NO_FATAL_FAILURE(pickExtraFood(grid, QStringLiteral("黄瓜"), QStringLiteral("Form_CYKXPrint/")));
    dbSetWriteFailure(false);
    // Then every button; 放弃 closes the editor and the hidden item opens it anew.
    ASSERT_NO_FATAL_FAILURE(walkFailing(s, 1, item));
    if (QWidget* open = shownWindowNamed(QStringLiteral("Form_CYKXPrint"))) open->close();
    settle();

    EXPECT_TRUE(seen.contains(QStringLiteral("Form_CYKXPrint")));
    for (const char* key : {"Form_CYKXPrint/SpeedButton1", "Form_CYKXPrint/fcShapeBtn1", "Form_CYKXPrint/fcShapeBtn3",
                            "Form_CYKXPrint/fcShapeBtn2", "Form_CYKXPrint/FlatSpeedButton_L8", "reopen Form_CYKXPrint/"})
        EXPECT_TRUE(pressed.contains(QLatin1String(key))) << key;
    for (const char* key : {"Form_CYKXPrint/CheckListBox1", "Form_SWIn/Btn_Pick", "Form_CYKXPrint/extra food amount",
                            "Form_CYKXPrint/SpeedButton1"})
        EXPECT_TRUE(wrote.contains(QLatin1String(key))) << key << " wrote nothing; " << wrote.join(u' ').toStdString();
    expectNoFailures();
    EXPECT_TRUE(library() != nullptr);
}

// The help menu's calculator writes into the food row the user clicked:
// with writes failing, its keys and 确定; then, writes working again, the
// same row takes its value.
TEST_F(CommandRoad, TheMainWindowsCalculatorSurvivesFailingTableWrites) {
    ASSERT_NO_FATAL_FAILURE(prepareDay(ListMode));
    const int row = lastGridRowOf(QStringLiteral("黄瓜"));
    ASSERT_GE(row, 0);
    // As after an entry, the grid waits on a new row for the next name.
    awaitNextEntry();
    settle();
    ASSERT_TRUE(dm->DBTable_CY0.FieldByName(QStringLiteral("Name")).asString().isEmpty());
    QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {},
                      w->DBGrid1->visualRect(w->DBGrid1->model()->index(row, 0)).center());
    settle();
    ASSERT_EQ(w->DBGrid1->currentIndex().row(), row);
    QAction* calculator = w->menuItem(QStringLiteral("N30"));
    ASSERT_NE(calculator, nullptr);

    before = workspaceRows(tf.path("Working"));
    dbSetWriteFailure(true);
    press(calculator, QStringLiteral("Sotra30/N30"), 1);
    dbSetWriteFailure(false);
    EXPECT_TRUE(seen.contains(QStringLiteral("RxCalculator1")));
    EXPECT_TRUE(pressed.contains(QStringLiteral("RxCalculator1/确定"))) << pressed.join(u' ').toStdString();
    EXPECT_TRUE(wrote.contains(QStringLiteral("Sotra30/N30"))) << "the calculator wrote nothing; " << shown();
    expectNoFailures();

    {
        ModalDriver<QDialog> again(w.get(), [](QDialog& d) {
            for (const char* key : {"Key_C", "Key_8", "Key_0"}) d.findChild<QAbstractButton*>(key)->click();
            for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
                if (b->text() == "确定") b->click();
        });
        calculator->trigger();
        settle();
        EXPECT_TRUE(again.seen());
    }
    EXPECT_EQ(gridText(row, 0), "黄瓜");
    EXPECT_EQ(gridText(row, 1), "80");
}

}  // namespace
