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
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "core/DataModule.h"
#include "core/TableLayouts.h"
#include "library/ui/TForm_CYBase.h"
#include "library/ui/TForm_SWIn.h"
#include "plan/ui/EntryRoadFixture.h"
#include "platform/ui/GridView.h"
#include "reports/ui/TForm_CYKXPrint.h"

namespace {

class DishSheetRoad : public EntryRoadFixture {
protected:
    TForm_CYBase* library() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_CYBase*>(t); f && f->isVisible()) return f;
        return nullptr;
    }
    TForm_CYKXPrint* sheet() {
        TForm_CYBase* f = library();
        return f ? f->findChild<TForm_CYKXPrint*>(QStringLiteral("Form_CYKXPrint")) : nullptr;
    }
    void openLibrary() {
        QAction* item = w->menuItem(QStringLiteral("N_CYBase"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        settle();
        ASSERT_NE(library(), nullptr) << shown();
    }
    // The hidden print-menu item, reached as the program reaches it.
    void openSheet() {
        TForm_CYBase* f = library();
        emit f->PopupMenu_Print->aboutToShow();
        auto* n2 = f->findChild<QAction*>(QStringLiteral("N2"));
        ASSERT_NE(n2, nullptr);
        EXPECT_FALSE(n2->isVisible());
        n2->trigger();
        settle();
        ASSERT_NE(sheet(), nullptr) << shown();
        ASSERT_TRUE(sheet()->isVisible());
        EXPECT_EQ(sheet()->windowTitle(), "菜肴营养标签编辑窗口");
    }
    void clickLibraryCategory(const QString& caption) {
        for (QPushButton* b : library()->FlatSpeedButton_L)
            if (b->isVisible() && b->text() == caption) {
                QTest::mouseClick(b, Qt::LeftButton);
                settle();
                return;
            }
        FAIL() << caption.toStdString();
    }
    // 添加菜肴 in the library window, the name typed, Enter: a change not saved.
    void newLibraryDish(const QString& category, const QString& name) {
        ASSERT_NO_FATAL_FAILURE(clickLibraryCategory(category));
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
    EXPECT_FALSE(dm.DBTable_CYPE.Active());
    ASSERT_NO_FATAL_FAILURE(clickLibraryCategory(QStringLiteral("特色菜")));
    EXPECT_TRUE(libraryNames().contains("米饭"));
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
}

}  // namespace
