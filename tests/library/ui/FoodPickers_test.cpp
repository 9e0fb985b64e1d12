// The general picker through its widgets: continuous entry into the quick
// lists keeps the window open and notes each food; without the tick the
// window closes after the first pick and the pick target goes back to 0.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QStringDecoder>
#include <QTest>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "library/UserFoodFile.h"
#include "library/ui/TForm_SWIn.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

struct NoHost : SharedMealEntryHost {
    bool CheckMealForEntry() override { return true; }
    void ResetDishGridOptions() override {}
    void FocusFoodAmount() override {}
};

void settlePickers() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class FoodPickersTest : public ::testing::Test {
protected:
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    NoHost host;
    void SetUp() override {
        ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
        ASSERT_TRUE(RebuildWorkingFoodTable(dm.DBTable_SWCF));
    }
    void pick(TForm_SWIn* f, const QString& fragment, const QString& food) {
        f->Edit1->setText(fragment);
        QTest::keyClick(f->Edit1, Qt::Key_Return);
        settlePickers();
        QList<QTableWidgetItem*> hits = f->StringGrid1->findItems(food, Qt::MatchExactly);
        ASSERT_FALSE(hits.isEmpty()) << food.toStdString();
        f->StringGrid1->setCurrentItem(hits[0]);
        QTest::mouseClick(f->Btn_Pick, Qt::LeftButton);
        settlePickers();
    }
};

TEST_F(FoodPickersTest, ContinuousPicksIntoTheQuickLists) {
    TForm_SWIn* f = OpenGeneralFoodPicker(nullptr, host, PickTarget::QuickList);
    ASSERT_NE(f, nullptr);
    QPointer<TForm_SWIn> alive(f);
    settlePickers();
    EXPECT_EQ(f->windowTitle(), "食物选定录入");
    f->CheckBox_LX->setChecked(true);
    pick(f, "番茄", "番茄");
    EXPECT_EQ(f->Panel_Done->text(), "“番茄”录入完成");
    pick(f, "苹果", "苹果");
    ASSERT_TRUE(alive);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Panel_Done->text(), "“苹果”录入完成");
    QString lists;
    for (int n = 1; n <= 8; ++n) lists += QStringDecoder("GB18030").decode(tf.read(QStringLiteral("SdbFile/QLr%1.txt").arg(n)));
    EXPECT_TRUE(lists.contains("番茄"));
    EXPECT_TRUE(lists.contains("苹果"));
    f->CheckBox_LX->setChecked(false);
    pick(f, "黄瓜", "黄瓜");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
}

// The notice's real display time: it shows after a pick and hides when its
// timer ends, not at once.
TEST_F(FoodPickersTest, NoticeStaysForItsTimeThenHides) {
    SetWaitScale(1);
    TForm_SWIn* f = OpenGeneralFoodPicker(nullptr, host, PickTarget::QuickList);
    SetWaitScale(0);
    ASSERT_NE(f, nullptr);
    QPointer<TForm_SWIn> alive(f);
    settlePickers();
    EXPECT_EQ(f->Timer1->interval(), 1000);
    f->CheckBox_LX->setChecked(true);
    QSignalSpy ended(f->Timer1, &QTimer::timeout);
    pick(f, "番茄", "番茄");
    ASSERT_TRUE(alive);
    EXPECT_TRUE(f->Panel_Done->isVisible());
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_FALSE(f->Panel_Done->isVisible());
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The plan's dish renames stay off from a picker's opening until a food is
// in, though the window stays open for more. A closed picker that goes only
// after the next one opened leaves that one's hold on.
TEST_F(FoodPickersTest, AFoodInEndsTheHoldAClosedPickerGoingDoesNot) {
    TForm_SWIn* first = OpenGeneralFoodPicker(nullptr, host, PickTarget::QuickList);
    ASSERT_NE(first, nullptr);
    QPointer<TForm_SWIn> firstAlive(first);
    settlePickers();
    EXPECT_TRUE(isBusy(BusyMark::DishRenameOff));
    QTest::mouseClick(first->Btn_Close, Qt::LeftButton);
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));

    TForm_SWIn* second = OpenGeneralFoodPicker(nullptr, host, PickTarget::QuickList);
    ASSERT_NE(second, nullptr);
    QPointer<TForm_SWIn> secondAlive(second);
    ASSERT_TRUE(firstAlive) << "the closed picker is to go after the next one opened";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settlePickers();
    EXPECT_FALSE(firstAlive);
    EXPECT_TRUE(isBusy(BusyMark::DishRenameOff));

    second->CheckBox_LX->setChecked(true);
    pick(second, "番茄", "番茄");
    ASSERT_TRUE(secondAlive);
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(isBusy(BusyMark::DishRenameOff));
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
