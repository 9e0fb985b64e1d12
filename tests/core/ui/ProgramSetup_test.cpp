// The program's setup leaves no hook of a built part unset: checked on the
// setup itself, and through the commands whose hook was once missing (the
// dish names behind 搜索录入, "编辑" of the food pickers).
#include <QPushButton>

#include "core/Workspaces.h"
#include "evaluation/ui/TForm_Option.h"
#include "library/UserFoodFile.h"
#include "library/ui/TForm_SWIn.h"
#include "support/EntryRoadFixture.h"
#include "plan/ui/TForm_YYCyName.h"
#include "platform/StartupHeap.h"

namespace {

class ProgramSetupTest : public EntryRoadFixture {
protected:
    static QWidget* topLevel(const QString& name) {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == name && t->isVisible()) return t;
        return nullptr;
    }
};

TEST(ProgramSetup, EveryHookOfABuiltPartIsSet) {
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    ASSERT_TRUE(tf.copyBaseData()) << "base data not built";
    // Hooks outside the window start unset, as in a fresh program.
    workspaceHooks() = {};
    OptionHelpLookup = nullptr;
    {
        TSotra30 bare;
        const QStringList unset = UnsetProgramHooks(bare);
        for (const char* name : {"hooks.LoadDishNames", "hooks.SaveWeek", "dm.RecalcCurrentFood",
                                 "workspaceHooks().BuildWeeklySummary", "OptionHelpLookup"})
            EXPECT_TRUE(unset.contains(QLatin1String(name))) << name;
    }
    std::unique_ptr<TSotra30> w = makeProgramWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(UnsetProgramHooks(*w), QStringList());
    EXPECT_TRUE(HooksAwaitingUnbuiltParts().isEmpty()) << HooksAwaitingUnbuiltParts().join(',').toStdString();
    w.reset();
}

// The start-up heap's settings (which keep freed memory) last until the
// program's start has run its last step, and no longer.
class ProgramStartTest : public ProgramRunFixture {};

TEST_F(ProgramStartTest, TheStartEndsTheStartupHeapSettings) {
    PrepareStartupHeap();
    if (!StartupHeapInForce()) GTEST_SKIP() << "the C library's heap is not in use";
    ASSERT_NO_FATAL_FAILURE(launchProgram());
    EXPECT_TRUE(StartupHeapInForce()) << "ended before the start";
    EXPECT_TRUE(QTest::qWaitFor([] { return !StartupHeapInForce(); }, 10000)) << shown();
    EXPECT_TRUE(w->startFinished());
}

// What the start has made when it says it has ended, the built-in foods it
// unpacked on a thread of its own included; and when they cannot be
// unpacked, the start says so once, as it did on its own thread, and ends.
TEST_F(ProgramStartTest, TheStartsDataIsThereWhenItEnds) {
    struct AtEnd {
        bool ended = false;
        int foods = -1;
        QStringList foodNames, tableNames, dishNames, libraryDishes, tempFolders;
    };
    auto launch = [this](AtEnd& seen) {
        ASSERT_NO_FATAL_FAILURE(launchProgram());
        QObject::connect(w.get(), &TSotra30::startEnded, w.get(), [this, &seen] {
            seen.ended = true;
            if (dm->DBTable_SWCF.Active()) {
                seen.foods = dm->DBTable_SWCF.RecordCount();
                seen.tableNames = ListFoodNames(dm->DBTable_SWCF);
            }
            seen.foodNames = runState().names.FoodNameList;
            seen.dishNames = runState().names.DishNameList;
            if (DbTable& dishes = dm->DBTable_CyBaseM; dishes.Active())
                for (dishes.First(); !dishes.Eof(); dishes.Next())
                    if (!dishes.FieldByName("Name").isNull()) seen.libraryDishes << dishes.FieldByName("Name").asString();
            seen.tempFolders = QDir(tf.path("Temp_")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        });
        ASSERT_TRUE(QTest::qWaitFor([&seen] { return seen.ended; }, 10000)) << shown();
    };

    AtEnd whole;
    ASSERT_NO_FATAL_FAILURE(launch(whole));
    EXPECT_GT(whole.foods, 900);
    EXPECT_EQ(whole.foodNames, whole.tableNames);
    EXPECT_FALSE(whole.dishNames.isEmpty());
    EXPECT_EQ(whole.dishNames, whole.libraryDishes) << "every dish of the library, in its order";
    EXPECT_EQ(whole.tempFolders, QStringList()) << "the folder unpacked ahead is left";
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    ASSERT_TRUE(closeProgram()) << shown();

    tf.write("SdbFile/FoodData.pak", QByteArray(4096, 'x'));
    sp.shown.clear();
    AtEnd damaged;
    ASSERT_NO_FATAL_FAILURE(launch(damaged));
    QStringList told = sp.texts();
    EXPECT_TRUE(told.contains(QStringLiteral("数据文件未找到"))) << shown();
    EXPECT_EQ(told.removeDuplicates(), 0) << shown();
    EXPECT_TRUE(damaged.foodNames.isEmpty());
    EXPECT_EQ(damaged.tempFolders, QStringList());
}

// The windows the program makes carry their own callbacks.
TEST_F(ProgramSetupTest, EntryWindowsComeWithTheirCallbacks) {
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(QStringLiteral("午餐")));
    ASSERT_NO_FATAL_FAILURE(openEntryWindow());
    EXPECT_TRUE(bool(entryWindow()->openFoodLibrary));
    QTest::mouseClick(w->Btn_LRcy, Qt::LeftButton);
    settle();
    auto* dish = w->findChild<TForm_YYCyName*>(QStringLiteral("Form_YYCyName"));
    ASSERT_NE(dish, nullptr) << shown();
    EXPECT_TRUE(bool(dish->panel->entry().checkMeal));
    EXPECT_TRUE(bool(dish->panel->entry().enableSaveMenus));
    EXPECT_TRUE(bool(dish->openDishLibrary));
}

// 搜索录入 finds a library dish by the initials of its name right after
// the start: the dish names are loaded with the food names.
TEST_F(ProgramSetupTest, DishInitialsFindTheLibraryDishRightAfterTheStart) {
    ASSERT_TRUE(w->startFinished());
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    w->menuItem(QStringLiteral("N_Mov1_2"))->trigger();
    ASSERT_FALSE(programConfig().dishEntryNormal);
    const QString sp_ = QStringLiteral("晚餐");
    ASSERT_NO_FATAL_FAILURE(chooseMeal(sp_));
    ASSERT_NO_FATAL_FAILURE(enter({sp_, QStringLiteral("黄瓜"), EntryWay::Button, QStringLiteral("黄瓜"), 70}));
    ASSERT_TRUE(sp.shown.isEmpty()) << shown();
    QAbstractItemModel* dishes = w->DBGrid_M->model();
    ASSERT_GT(dishes->rowCount(), 0);
    QTest::mouseDClick(w->DBGrid_M->viewport(), Qt::LeftButton, {},
                       w->DBGrid_M->visualRect(dishes->index(0, 0)).center());
    settle();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->parentWidget(), w->DBGrid_M->viewport());
    sp.buttonAnswers = {1};  // 不录入
    typeText(editor, QStringLiteral("hsr"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(sp.texts(), QStringList({"\r从菜肴库找到“ 红烧肉 ”，是否录入？"}));
}

// "编辑" of the ingredient picker opens the food library editor, as the
// general picker's does; the dish library window only makes the picker.
TEST_F(ProgramSetupTest, EditOfBothFoodPickersOpensTheFoodLibraryEditor) {
    for (const bool ingredient : {false, true}) {
        SCOPED_TRACE(ingredient ? "ingredient picker" : "general picker");
        FoodPickerWindow* picker = nullptr;
        if (ingredient) {
            picker = new TForm_CYswIn(*dm, *planFoodEntryHost(), w.get());
            picker->setWindowFlag(Qt::Window);
            picker->show();
        } else {
            picker = OpenGeneralFoodPicker(w.get(), *planFoodEntryHost(), PickTarget::QuickList);
        }
        ASSERT_NE(picker, nullptr);
        settle();
        ASSERT_EQ(topLevel(QStringLiteral("Form_SWBase")), nullptr);
        QTest::mouseClick(picker->Btn_SWBase, Qt::LeftButton);
        settle();
        QWidget* editor = topLevel(QStringLiteral("Form_SWBase"));
        EXPECT_NE(editor, nullptr) << shown();
        if (editor) editor->close();
        settle();
        picker->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
}

}  // namespace
