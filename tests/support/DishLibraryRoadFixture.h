#pragma once
// The dish library window opened from the main window's menu, and the steps
// of a user in it: a category, a dish chosen or a new one typed into the
// grid, a food from either docked picker with its amount.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "library/ui/TForm_CYBase.h"
#include "library/ui/TForm_CYQSwlr.h"
#include "library/ui/TForm_SWIn.h"
#include "reports/ui/TForm_CYKXPrint.h"
#include "support/EntryRoadFixture.h"
#include "platform/ui/GridView.h"

class DishLibraryRoadFixture : public EntryRoadFixture {
protected:
    TForm_CYBase* library() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_CYBase*>(t); f && f->isVisible()) return f;
        return nullptr;
    }
    void openLibrary() {
        QAction* item = w->menuItem(QStringLiteral("N_CYBase"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        settle();
        ASSERT_NE(library(), nullptr) << shown();
    }
    // The dish sheet editor the library window holds, once opened.
    TForm_CYKXPrint* sheet() {
        TForm_CYBase* f = library();
        return f ? f->findChild<TForm_CYKXPrint*>(QStringLiteral("Form_CYKXPrint")) : nullptr;
    }
    // The hidden print-menu item "打印营养菜单", reached as the program reaches it.
    void openSheet() {
        TForm_CYBase* f = library();
        ASSERT_NE(f, nullptr);
        emit f->PopupMenu_Print->aboutToShow();
        auto* n2 = f->findChild<QAction*>(QStringLiteral("N2"));
        ASSERT_NE(n2, nullptr);
        ASSERT_FALSE(n2->isVisible());
        n2->trigger();
        settle();
        ASSERT_NE(sheet(), nullptr) << shown();
        ASSERT_TRUE(sheet()->isVisible());
        EXPECT_EQ(sheet()->windowTitle(), "菜肴营养标签编辑窗口");
    }
    QStringList column(QAbstractItemView* grid, int c = 0) {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }
    QPushButton* category(const QString& caption) {
        for (QPushButton* b : library()->FlatSpeedButton_L)
            if (b->isVisible() && b->text() == caption) return b;
        return nullptr;
    }
    void clickCategory(const QString& caption) {
        QPushButton* b = category(caption);
        ASSERT_NE(b, nullptr) << caption.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    void selectDish(const QString& name) {
        TForm_CYBase* f = library();
        const int row = int(column(f->DBGrid1).indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        f->DBGrid1->setFocus();
        f->DBGrid1->setCurrentIndex(f->DBGrid1->model()->index(row, 0));
        settle();
        ASSERT_EQ(f->DBEdit_Name->text(), name);
    }
    QString perWeight(const char* y) {
        auto* l = library()->findChild<QLabel*>(QStringLiteral("Label_") + QLatin1String(y));
        return l ? l->text() : QStringLiteral("?");
    }
    QLineEdit* gridEditor(QAbstractItemView* grid) {
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return e && e->parentWidget() == grid->viewport() ? e : nullptr;
    }
    // The name typed into the dish grid's editor that `button` (添加菜肴 or
    // 修 改) opened, Enter; whether the window took it is the caller's to see.
    void typeDishName(QPushButton* button, const QString& name) {
        TForm_CYBase* f = library();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        ASSERT_EQ(f->FlatButton1_Add->text(), "确定");
        QLineEdit* e = gridEditor(f->DBGrid1);
        ASSERT_NE(e, nullptr) << "no name editor";
        e->selectAll();
        typeText(e, name);
        QTest::keyClick(e, Qt::Key_Return);
        settle();
        ASSERT_EQ(f->FlatButton1_Add->text(), "添加菜肴");
    }
    // 添加菜肴, the name typed into the new row, Enter.
    void newDish(const QString& name) {
        ASSERT_NO_FATAL_FAILURE(typeDishName(library()->FlatButton1_Add, name));
        ASSERT_EQ(library()->DBEdit_Name->text(), name) << shown();
    }
    // The amount into the editor the window opened on the amount column.
    void typeAmount(int grams) {
        TForm_CYBase* f = library();
        settle();
        ASSERT_EQ(f->DBGrid2->currentIndex().column(), 1) << shown();
        QLineEdit* e = gridEditor(f->DBGrid2);
        ASSERT_NE(e, nullptr) << "no amount editor";
        e->selectAll();
        QTest::keyClicks(e, QString::number(grams));
        QTest::keyClick(e, Qt::Key_Return);
        settle();
    }
    void pickWithIngredientPicker(const QString& food, int grams) {
        TForm_CYBase* f = library();
        QTest::mouseClick(f->FlatButton2_Add1, Qt::LeftButton);
        settle();
        auto* picker = qobject_cast<TForm_CYswIn*>(f->dockedPicker());
        ASSERT_NE(picker, nullptr) << shown();
        ASSERT_TRUE(f->Panel_SWIN->isVisible());
        picker->Edit1->setText(food);
        QTest::mouseClick(picker->SpeedButton_CZ, Qt::LeftButton);
        settle();
        const auto found = picker->StringGrid1->findItems(food, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << food.toStdString();
        picker->StringGrid1->setCurrentItem(found.first());
        QTest::mouseClick(picker->Btn_Pick, Qt::LeftButton);
        ASSERT_NO_FATAL_FAILURE(typeAmount(grams));
    }
    // The first food of the quick lists, entered with "录入"; its name.
    QString pickWithQuickEntry(int grams) {
        TForm_CYBase* f = library();
        QTest::mouseClick(f->FlatButton2_Add2, Qt::LeftButton);
        settle();
        auto* quick = qobject_cast<TForm_CYQSwlr*>(f->dockedPicker());
        EXPECT_NE(quick, nullptr) << shown();
        if (!quick) return {};
        QTableWidgetItem* item = quick->StringGrid1->item(0, 0);
        EXPECT_TRUE(item && !item->text().isEmpty());
        if (!item) return {};
        quick->StringGrid1->setCurrentItem(item);
        QTest::mouseClick(quick->fcImageBtn1, Qt::LeftButton);
        typeAmount(grams);
        return item->text();
    }
};
