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
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSet>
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
            if (auto* a = qobject_cast<QAction*>(item))
                a->trigger();
            else if (auto* b = qobject_cast<QAbstractButton*>(item))
                b->click();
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

}  // namespace
