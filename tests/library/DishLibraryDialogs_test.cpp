// The rules behind the dish library's dialogs, without a window: moving a
// dish with its rows, the category captions checked before they are written,
// the standard weight, the text fields by number and the dish search.
#include "library/DishLibraryDialogs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/CommandGuard.h"
#include "platform/IniFile.h"
#include "platform/WriteFailure.h"
#include "tests/library/DishDialogFixture.h"

namespace {

using DishDialogs = DishDialogFixture;

// The dish current after setup is 红烧肉 of category 1. The move must rewrite its link key from
// "1红烧肉" to "2红烧肉" on the dish row, on each of its ingredient rows and on its text row, and it
// must do so without a prompt.
TEST_F(DishDialogs, MoveRewritesTheDishWithItsIngredientAndTextRows) {
    ASSERT_EQ(MoveCurrentDish("素菜类"), MoveDishOutcome::Moved);
    EXPECT_TRUE(prompts.shown.isEmpty()) << prompts.texts().join('\n').toStdString();

    // The dish left the 荤菜类 view; the details follow the dish now current.
    DbTable& m = dm->DBTable_CyBaseM;
    // Once the dish leaves the filtered category-1 view, 鱼香肉丝 is the only dish shown there, so the
    // ingredient view is filtered to its key.
    EXPECT_EQ(column(m, "Name"), QStringList{"鱼香肉丝"});
    EXPECT_EQ(column(dm->DBTable_CyBaseS, "关联"), QStringList{"1鱼香肉丝"});

    // As the expected strings show, a dish line reads name|category|link and an ingredient line
    // reads link|category|food.
    EXPECT_TRUE(dishes().contains("红烧肉|2|2红烧肉"));
    const QStringList s = ingredients();
    EXPECT_TRUE(s.contains("2红烧肉|2|猪肉"));
    EXPECT_TRUE(s.contains("2红烧肉|2|酱油"));
    EXPECT_TRUE(s.contains("1鱼香肉丝|1|猪肉"));  // the other dish keeps its rows
    EXPECT_FALSE(s.join('\n').contains("1红烧肉"));
    EXPECT_EQ(texts(), QStringList{"2红烧肉|先焯水，再炖一小时"});

    // Shown under its new category with its rows.
    showCategory(2);
    selectDish("红烧肉");
    EXPECT_EQ(column(dm->DBTable_CyBaseS, "原料名称"), (QStringList{"猪肉", "酱油"}));
    // Text field 1 of the moved dish is read from the rewritten text row under "2红烧肉".
    EXPECT_EQ(ReadDishText(1), "先焯水，再炖一小时");
}

// Each case plants one kind of clash under category 2. Any clash must refuse the move with one
// message and leave all three files exactly as they were.
TEST_F(DishDialogs, MoveIntoACategoryHoldingTheNameIsRefusedAndChangesNothing) {
    const struct {
        const char* what;
        std::function<void(DishDialogFixture&)> clash;
    } cases[] = {
        {"a dish of that name", [](DishDialogFixture& f) { f.addDish(2, "红烧肉", {{"五花肉", 300}}); }},
        {"ingredient rows left under the key", [](DishDialogFixture& f) { f.addIngredients("2红烧肉", {{"五花肉", 1}}); }},
        {"a text row left under the key", [](DishDialogFixture& f) { f.addText("2红烧肉", "做法", "x"); }},
        {"a dish row with the name but another key",
         [](DishDialogFixture& f) {
             // The key gets a trailing space, so the row clashes by name alone and never by key.
             f.addDish(2, "红烧肉", {});
             DbTable& m = f.dm->DBTable_CyBaseM;
             m.Edit();
             m.FieldByName("关联").setValue("2红烧肉 ");
             m.Post();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilding the fixture drops the previous case's clash, so each case starts from the
        // opening library.
        TearDown();
        SetUp();
        c.clash(*this);
        // The clash may leave another row current, so the category-1 view is shown again to make
        // the dish to move current.
        showCategory(1);
        const QStringList before[] = {dishes(), ingredients(), texts()};
        prompts.shown.clear();
        EXPECT_EQ(MoveCurrentDish("素菜类"), MoveDishOutcome::Duplicate);
        // The refusal names the target category.
        EXPECT_EQ(prompts.texts(), QStringList{"在“素菜类”中，已有相同菜肴名，不能重复录入。"});
        EXPECT_EQ(dishes(), before[0]);
        EXPECT_EQ(ingredients(), before[1]);
        EXPECT_EQ(texts(), before[2]);
    }
}

// Category 16 is the all-dishes view. The refusal follows the dish's own category rather than the
// view, so both views give SameCategory.
TEST_F(DishDialogs, MoveIntoItsOwnCategoryIsRefusedAlsoFromTheAllDishesView) {
    for (int shown : {1, 16}) {
        SCOPED_TRACE(shown);
        showCategory(shown);
        selectDish("红烧肉");
        const QStringList before = ingredients();
        prompts.shown.clear();
        EXPECT_EQ(MoveCurrentDish("荤菜类"), MoveDishOutcome::SameCategory);
        EXPECT_EQ(prompts.texts(), QStringList{"菜肴不能移动至同类别中"});
        EXPECT_EQ(ingredients(), before);
    }
}

TEST_F(DishDialogs, AFailedMoveLeavesEveryRowWhereItWas) {
    const QStringList before[] = {dishes(), ingredients(), texts()};
    // Another writer holds the dish file: its write fails after the
    // ingredient and text rows were rewritten.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(folder.path("Working/CYBaseM.dat").toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's reserved lock, so any other connection that tries to write
    // the dish file fails while the lock is held.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The outcome of MoveCurrentDish is not looked at. The failure is seen through runCommand's
    // false result and through the single disk-error message.
    EXPECT_FALSE(runCommand([] { MoveCurrentDish("素菜类"); }));
    EXPECT_EQ(prompts.texts(), QStringList{"磁盘错误！"});
    // The lock is released before the files are read back for comparison.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(dishes(), before[0]);
    EXPECT_EQ(ingredients(), before[1]);
    EXPECT_EQ(texts(), before[2]);
}

// ---------------------------------------------------------------------------

TEST_F(DishDialogs, CategoryRenameKeepsNumbersAndAFreedSectionIsTakenFirst) {
    // Boxes are indexed from 0 and sections from 1, so box k is section k + 1. CategoryIndexOf
    // answers with the box index.
    const QStringList opening = *ReadOpeningCaptions();
    CategoryBoxes b = DefaultCategoryBoxes();  // the opening captions
    b[1] = "肉菜类";  // section 2: the dishes of category 1 stay
    b[3] = "";        // 荤素菜类 has no dishes: section 4 is freed
    b[10] = "凉菜";   // a further box takes the first free section
    b[11] = " 早点 ";
    EXPECT_EQ(ApplyCategoryBoxes(opening, b, false).status, CategoryEditResult::Written);
    EXPECT_TRUE(prompts.shown.isEmpty());
    EXPECT_EQ(CategoryIndexOf("肉菜类"), 1);
    // Section 4 was freed by emptying box 3, so the first further box, 凉菜, takes index 3 instead
    // of 10.
    EXPECT_EQ(CategoryIndexOf("凉菜"), 3);
    // The spaces around " 早点 " are trimmed. Box 11's caption finds no free section left and keeps
    // index 10.
    EXPECT_EQ(CategoryIndexOf("早点"), 10);
    EXPECT_EQ(CategoryIndexOf("荤菜类"), -1);
    EXPECT_EQ(CategoryIndexOf("冷菜类"), 4);
}

// Each case edits one box badly. The result names the refused box and whether it gets its old
// caption back, and the category file keeps its bytes.
TEST_F(DishDialogs, OneBadCategoryBoxWritesNothing) {
    const struct {
        const char* what;
        std::function<void(CategoryBoxes&)> edit;
        bool restored;
        int box;
        QString message;
        QString restoreText;  // empty: the box keeps its text
    } cases[] = {
        {"emptied category with dishes", [](CategoryBoxes& b) { b[0] = "主食"; b[2] = ""; }, false, 2,
         "此类别中尚有菜肴存在，类别名称不能为空！\r若想删除此类菜肴，须先全部删除此类菜肴中的食物，然后再删除类别名称。",
         "素菜类"},
        {"further box repeats a caption", [](CategoryBoxes& b) { b[0] = "主食"; b[11] = "荤菜类"; }, false, 11,
         "不能有相同的类别名称", ""},
        {"two further boxes alike", [](CategoryBoxes& b) { b[11] = "凉菜"; b[13] = "凉菜"; }, false, 13,
         "不能有相同的类别名称", ""},
        {"rename onto another caption", [](CategoryBoxes& b) { b[5] = "其它"; }, false, 5, "不能有相同的类别名称",
         ""},
        {"defaults would empty a used custom category",
         [](CategoryBoxes& b) { b = DefaultCategoryBoxes(); }, true, 11,
         "此类别中尚有菜肴存在，类别名称不能为空！\r若想删除此类菜肴，须先全部删除此类菜肴中的食物，然后再删除类别名称。",
         "自助餐"},
    };
    // Section 12 is box 11. The dish stored in category 11 makes that custom caption one in use,
    // so restoring the defaults, which would empty it, is refused.
    IniFile(folder.path("Working/CyButton.lbs")).writeString("12", "Caption", "自助餐");
    addDish(11, "自助拼盘", {{"米饭", 100}});
    const QStringList opening = *ReadOpeningCaptions();
    const QByteArray before = categoryFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.shown.clear();
        CategoryBoxes b;
        // Only the boxes the opening captions cover are filled in.
        for (int k = 0; k < opening.size(); ++k) b[size_t(k)] = opening[k];
        c.edit(b);
        const CategoryEditResult r = ApplyCategoryBoxes(opening, b, c.restored);
        EXPECT_EQ(r.status, CategoryEditResult::BoxRefused);
        EXPECT_EQ(r.box, c.box);
        // Only the cases that empty a category holding dishes ask for the box to be given back its
        // caption.
        EXPECT_EQ(r.restoreBox, !c.restoreText.isEmpty());
        EXPECT_EQ(r.restoreText, c.restoreText);
        EXPECT_EQ(prompts.texts(), QStringList{c.message});
        EXPECT_EQ(categoryFile(), before);
    }
}

TEST_F(DishDialogs, ACategoryFileThatCannotBeReplacedStaysAsItWasAndSaysSo) {
    const QByteArray before = categoryFile();
    CategoryBoxes b = DefaultCategoryBoxes();
    b[1] = "肉菜类";
    b[10] = "早点";
    // Every write under Working/ fails until the switch is cleared. The result is WriteFailed with
    // one disk-error message, and the file keeps its bytes.
    setWriteFailureBelow(folder.path("Working"));
    const CategoryEditResult r = ApplyCategoryBoxes(*ReadOpeningCaptions(), b, false);
    setWriteFailureBelow({});
    EXPECT_EQ(r.status, CategoryEditResult::WriteFailed);
    EXPECT_EQ(prompts.texts(), QStringList{"磁盘错误！"});
    EXPECT_EQ(categoryFile(), before);
}

// With restored set, the defaults go back section by section. Section 2 returns to 荤菜类 over 肉菜,
// and box 9's own caption stays at index 9.
TEST_F(DishDialogs, RestoredDefaultsAreWrittenSectionBySection) {
    IniFile(folder.path("Working/CyButton.lbs")).writeString("2", "Caption", "肉菜");
    IniFile(folder.path("Working/CyButton.lbs")).writeString("12", "Caption", "空类");
    CategoryBoxes b = DefaultCategoryBoxes();
    b[9] = "其他菜";
    EXPECT_EQ(ApplyCategoryBoxes(*ReadOpeningCaptions(), b, true).status, CategoryEditResult::Written);
    EXPECT_EQ(CategoryIndexOf("荤菜类"), 1);
    EXPECT_EQ(CategoryIndexOf("其他菜"), 9);
    EXPECT_EQ(CategoryCaptionOf("11"), "");
}

// Without the file, reading the captions gives an empty optional and each apply gives FileMissing.
// Each message carries its own error number, and no call creates the file.
TEST_F(DishDialogs, CategoryBoxesWithoutAFile) {
    removeCategoryFile();
    EXPECT_FALSE(ReadOpeningCaptions());
    CategoryBoxes b;
    b[0] = "主食";
    EXPECT_EQ(ApplyCategoryBoxes({"面点主食类"}, b, false).status, CategoryEditResult::FileMissing);
    EXPECT_EQ(ApplyCategoryBoxes({}, b, false).status, CategoryEditResult::FileMissing);
    EXPECT_EQ(prompts.texts(), (QStringList{"CyButton.lbs 文件丢失.[Error 003]", "CyButton.lbs 文件丢失.[Error 008]",
                                            "CyButton.lbs 文件丢失.[Error 002]"}));
    EXPECT_FALSE(QFile::exists(folder.path("Working/CyButton.lbs")));
}

// ---------------------------------------------------------------------------

TEST_F(DishDialogs, StandardWeightIsAWholeNumberOfAtLeastOne) {
    // A text is stored only when, once trimmed, it is a whole number of at least 1 that fits.
    // after is the stored value once the case has run, so each refusal leaves the last stored
    // value, 1.
    const struct {
        const char* text;
        bool stored;
        int after;
    } cases[] = {
        {"150", true, 150}, {" 80 ", true, 80}, {"1", true, 1}, {"0", false, 1},   {"", false, 1},
        {"-5", false, 1},   {"0.5", false, 1},  {"12.5", false, 1}, {"abc", false, 1}, {"9999999999", false, 1},
    };
    // The fixture's setting gives 100 before anything is stored.
    EXPECT_EQ(StandardWeightOfSetting(), 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        prompts.shown.clear();
        EXPECT_EQ(StoreStandardWeightText(c.text), c.stored);
        EXPECT_EQ(prompts.texts(), c.stored ? QStringList{} : QStringList{"总量须为不小于1的整数（克）"});
        EXPECT_EQ(ReadOptionString("CYBase", "CYZL"), QString::number(c.after));
        EXPECT_EQ(StandardWeightOfSetting(), c.after);
    }
    // A stored value below 1, written past the check, is read back as 100.
    ASSERT_TRUE(WriteOptionString("CYBase", "CYZL", "0"));
    EXPECT_EQ(StandardWeightOfSetting(), 100);
}

// ---------------------------------------------------------------------------

TEST_F(DishDialogs, DishSearchMarksEveryCategoryAndShowsOnlyTheHits) {
    ProgressSink* none = nullptr;
    // Hits are marked with "*" in CxBJ across the whole file, whatever the category, while the
    // view shows only the hits. Here the marks fall on the first and fourth rows of the file.
    EXPECT_EQ(SearchDishes("红烧", none), DishSearchOutcome::Found);
    DbTable& m = dm->DBTable_CyBaseM;
    EXPECT_EQ(column(m, "Name"), (QStringList{"红烧肉", "红烧茄子"}));
    EXPECT_EQ(fileColumn(m, "CxBJ"), (QStringList{"*", "", "", "*", ""}));

    // A second search clears the marks of the first.
    EXPECT_EQ(SearchDishes("黄瓜", none), DishSearchOutcome::Found);
    EXPECT_EQ(column(m, "Name"), QStringList{"拍黄瓜"});
    EXPECT_EQ(fileColumn(m, "CxBJ"), (QStringList{"", "", "", "", "*"}));
    EXPECT_TRUE(prompts.shown.isEmpty());

    // No hit: the category view comes back.
    EXPECT_EQ(SearchDishes("牛", none), DishSearchOutcome::NotFound);
    EXPECT_EQ(SearchDishes("", none), DishSearchOutcome::EmptyText);
    EXPECT_EQ(prompts.texts(), (QStringList{"没有此食物", "请输入食物名称！"}));
    EXPECT_EQ(column(m, "Name"), (QStringList{"红烧肉", "鱼香肉丝"}));
}

}  // namespace
