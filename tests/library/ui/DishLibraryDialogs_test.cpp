// The dish library's five dialogs driven as the user drives them: every
// message they show, the move, the category editor, the standard weight,
// the text window on each of its fields and the dish search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <functional>

#include "library/ui/TForm_EditCyLB.h"
#include "library/ui/TForm_OptionCYZL.h"
#include "library/ui/TForm_RenCYLB.h"
#include "library/ui/TForm_SWCX.h"
#include "library/ui/TForm_ShowTXT.h"
#include "platform/IniFile.h"
#include "tests/library/DishDialogFixture.h"

namespace {

// DishDialogFixture with the user-side helpers added: typing key by key, clicks that insist on an
// enabled button, a radio choice by caption, and the recorded message boxes and captions read
// back.
struct DishDialogsUi : DishDialogFixture {
    // Typing, one key per character, as an input method hands text over.
    static void type(QWidget* w, const QString& text) {
        for (QChar ch : text) {
            // Key code 0 carries the character only as the event's text, and no release event
            // follows. A QLineEdit or text edit inserts that text at the caret and replaces any
            // selection.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
        }
    }
    static void click(QPushButton* b) {
        // A disabled button fails the test and names the button. Because this is an ASSERT inside
        // a helper, it only returns from click; the calling lambda or test goes on.
        ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void choose(QDialog& d, const QString& caption) {
        // Only the first radio button whose text equals the caption gets checked. setChecked
        // changes the check state without a mouse click, so the dialog has to read which button is
        // checked. With no match the test fails but goes on.
        for (QRadioButton* r : d.findChildren<QRadioButton*>())
            if (r->text() == caption) return r->setChecked(true);
        ADD_FAILURE() << "no category " << caption.toStdString();
    }
    // The boxes shown, file dialogs left out.
    QStringList messages() const {
        QStringList out;
        // The boxes come back in the order they were shown. Prompts of any other kind, such as the
        // file dialogs, are dropped.
        for (const PromptRecord& r : prompts.shown)
            if (r.kind == "message") out << r.text;
        return out;
    }
    static QStringList captions(QDialog& d) {
        QStringList out;
        // Captions come in findChildren order. MoveDialogOffersTheCaptionsAndMovesTheDish compares
        // that order exactly.
        for (QRadioButton* r : d.findChildren<QRadioButton*>()) out << r->text();
        return out;
    }
};

// Each row opens a real dialog, does what the user does and tells whether the
// dialog is still open; the messages are the dialog's own, word for word.
TEST_F(DishDialogsUi, EveryMessageOfTheFiveDialogs) {
    // The message carries a \r between its two sentences and is compared as one string.
    const QString notEmpty = QStringLiteral(
        "此类别中尚有菜肴存在，类别名称不能为空！\r若想删除此类菜肴，须先全部删除此类菜肴中的食物，然后再删除类别名称。");
    const struct {
        const char* what;
        std::function<bool(DishDialogsUi&)> drive;
        QString message;
        MsgIcon icon;
        // Only the 返回 row sets staysOpen to false: there the answer to the save question ends the
        // dialog.
        bool staysOpen = true;
    } cases[] = {
        {"move into its own category",
         [](DishDialogsUi&) {
             TForm_RenCYLB d;
             d.show();
             // The shown dish is already in 荤菜类, as the expected message says, so 确定 is refused
             // and the dialog stays open.
             choose(d, "荤菜类");
             click(d.fcImageBtn1);
             return d.isVisible();
         },
         "菜肴不能移动至同类别中", MsgIcon::Information},
        {"move onto a dish of the same name",
         [](DishDialogsUi& f) {
             // A 红烧肉 placed in category 2 makes moving the 红烧肉 of category 1 into 素菜类 a duplicate
             // name.
             f.addDish(2, "红烧肉", {{"五花肉", 300}});
             f.showCategory(1);
             TForm_RenCYLB d;
             d.show();
             choose(d, "素菜类");
             click(d.fcImageBtn1);
             return d.isVisible();
         },
         "在“素菜类”中，已有相同菜肴名，不能重复录入。", MsgIcon::Information},
        {"move without a category file",
         [](DishDialogsUi& f) {
             f.removeCategoryFile();
             TForm_RenCYLB d;
             d.show();
             // With the category file gone the dialog offers no category at all.
             EXPECT_TRUE(captions(d).isEmpty());
             // With nothing to choose, 确定 gives the lost-file warning and not the same-category
             // message.
             click(d.fcImageBtn1);  // nothing to move to
             return d.isVisible();
         },
         "文件 CyButton.lbs 丢失  (Error: 0201)", MsgIcon::Warning},
        {"category editor without a file",
         [](DishDialogsUi& f) {
             f.removeCategoryFile();
             TForm_EditCyLB d;
             d.show();
             // The warning already appears while the dialog opens, and the first box stays empty.
             EXPECT_EQ(d.FlatEdit[0]->text(), "");
             return d.isVisible();
         },
         "CyButton.lbs 文件丢失.[Error 003]", MsgIcon::Warning},
        {"category editor: file gone before 确定",
         [](DishDialogsUi& f) {
             TForm_EditCyLB d;
             d.show();
             // The file is deleted after the dialog has read it, so 确定 must check for the file
             // again; this check has its own error number.
             f.removeCategoryFile();
             click(d.fcImageBtn1);
             return d.isVisible();
         },
         "CyButton.lbs 文件丢失.[Error 008]", MsgIcon::Warning},
        {"category editor: a category with dishes emptied",
         [](DishDialogsUi&) {
             TForm_EditCyLB d;
             d.show();
             // Box 1 holds 荤菜类, which has dishes. Emptying it is refused at 确定, and the box gets
             // its caption back.
             click(d.ClearButton[1]);
             EXPECT_EQ(d.FlatEdit[1]->text(), "");
             click(d.fcImageBtn1);
             EXPECT_EQ(d.FlatEdit[1]->text(), "荤菜类");  // its caption back
             return d.isVisible();
         },
         notEmpty, MsgIcon::Information},
        {"category editor: a caption twice",
         [](DishDialogsUi&) {
             TForm_EditCyLB d;
             d.show();
             // FlatEdit[10] is the first blank box after the ten opening captions. 冷菜类 is already
             // one of those captions.
             type(d.FlatEdit[10], "冷菜类");
             click(d.fcImageBtn1);
             return d.isVisible();
         },
         "不能有相同的类别名称", MsgIcon::Warning},
        {"standard weight 0",
         [](DishDialogsUi&) {
             TForm_OptionCYZL d;
             d.show();
             // Clearing first matters because the typed 0 must be the whole value.
             d.CalcEdit1->clear();
             type(d.CalcEdit1, "0");
             click(d.fcImageBtn1);
             return d.isVisible();
         },
         "总量须为不小于1的整数（克）", MsgIcon::Information},
        {"standard weight 12.5",
         [](DishDialogsUi&) {
             TForm_OptionCYZL d;
             d.show();
             // 12.5 is refused like 0: only whole grams of 1 or more pass.
             d.CalcEdit1->setText("12.5");  // not typed: keys give digits only
             click(d.fcImageBtn1);
             return d.isVisible();
         },
         "总量须为不小于1的整数（克）", MsgIcon::Information},
        {"text window: 返回 after an edit",
         [](DishDialogsUi& f) {
             // The queued No answers 记录有变动，要保存吗？, so 返回 closes the window without saving.
             f.prompts.buttonAnswers = {MbNo};
             TForm_ShowTXT d(1);
             d.show();
             type(d.RichEdit1, "小火");
             click(d.fcImageBtn1);
             EXPECT_EQ(ReadDishText(1), "先焯水，再炖一小时");  // "No" keeps the stored text
             return d.isVisible();
         },
         "记录有变动，要保存吗？", MsgIcon::Question, false},
        {"text window: a text file that does not exist",
         [](DishDialogsUi& f) {
             // The file dialog answers with a path that does not exist. The Critical box is shown,
             // and the window keeps its current text.
             f.prompts.fileAnswers = {f.folder.path("UserFile/没有.txt")};
             TForm_ShowTXT d(1);
             d.show();
             click(d.SpeedButton1);
             EXPECT_EQ(d.RichEdit1->toPlainText(), "先焯水，再炖一小时");
             return d.isVisible();
         },
         "文件不存在", MsgIcon::Critical},
        {"dish search without a name",
         [](DishDialogsUi&) {
             TForm_SWCX d;
             d.show();
             click(d.fcImageBtn1);
             return d.isVisible();
         },
         "请输入食物名称！", MsgIcon::Information},
        {"dish search without a hit",
         [](DishDialogsUi& f) {
             TForm_SWCX d;
             d.show();
             type(d.Edit1, "牛");
             // Return in the name box starts the search just as 确定 would.
             QTest::keyClick(d.Edit1, Qt::Key_Return);
             // With no hit the dish table keeps the two dishes of the shown category, and the
             // progress bar is hidden again.
             EXPECT_EQ(column(f.dm->DBTable_CyBaseM, "Name"), (QStringList{"红烧肉", "鱼香肉丝"}));
             EXPECT_FALSE(d.ProgressBar1->isVisible());
             return d.isVisible();
         },
         "没有此食物", MsgIcon::Information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh fixture, because rows delete the category file, add dishes or
        // queue answers. gtest still calls TearDown once more after the test body.
        TearDown();
        SetUp();
        // Visibility is read inside the lambda while its local dialog still exists.
        const bool open = c.drive(*this);
        EXPECT_EQ(open, c.staysOpen);
        // Every row shows exactly one message box. File dialogs are not counted, so the icon
        // checked next belongs to the last prompt, which here is that box.
        ASSERT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(prompts.shown.last().icon, c.icon);
    }
}

TEST_F(DishDialogsUi, MoveDialogOffersTheCaptionsAndMovesTheDish) {
    // One category's caption is emptied in the file. The expected list then holds nine captions,
    // with no blank entry.
    IniFile(folder.path("Working/CyButton.lbs")).writeString("3", "Caption", "");
    TForm_RenCYLB d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "菜肴移动至...");
    EXPECT_EQ(d.Label_LBName->text(), "红烧肉");
    EXPECT_EQ(d.Label1->text(), "移动至下面类别中：");
    EXPECT_EQ(captions(d), (QStringList{"面点主食类", "荤菜类", "荤素菜类", "冷菜类", "汤煲类", "特色菜", "粥羹类",
                                        "药膳类", "其它"}));
    // The first caption is chosen when the dialog opens.
    EXPECT_EQ(d.chosenCaption(), "面点主食类");
    choose(d, "冷菜类");
    click(d.fcImageBtn1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(prompts.shown.isEmpty());
    // The dish, its ingredient row and its text row all carry the new link key 4红烧肉. The move
    // rewrites the key in all three tables, not just the dish's category.
    EXPECT_TRUE(dishes().contains("红烧肉|4|4红烧肉"));
    EXPECT_TRUE(ingredients().contains("4红烧肉|4|猪肉"));
    EXPECT_EQ(texts(), QStringList{"4红烧肉|先焯水，再炖一小时"});
}

TEST_F(DishDialogsUi, MoveDialogForADishWithoutANameStaysEmpty) {
    showCategory(3);  // 荤素菜类: no dishes
    TForm_RenCYLB d;
    d.show();
    // With no dish shown the dialog lists nothing and stays silent.
    EXPECT_EQ(d.Label_LBName->text(), "");
    EXPECT_TRUE(captions(d).isEmpty());
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(DishDialogsUi, CategoryEditorRenamesAddsAndRestoresDefaults) {
    {
        TForm_EditCyLB d;
        d.show();
        EXPECT_EQ(d.windowTitle(), "编辑菜肴类别");
        EXPECT_EQ(d.openingCaptions().size(), 10);
        EXPECT_EQ(d.FlatEdit[9]->text(), "其它");
        // setText bypasses the key path; only the new caption in box 10 is typed.
        d.FlatEdit[1]->setText("肉菜类");
        type(d.FlatEdit[10], "早点");
        QTest::keyClick(d.FlatEdit[15], Qt::Key_Return);  // Enter goes round to the first box
        EXPECT_EQ(d.focusWidget(), d.FlatEdit[0]);
        click(d.fcImageBtn1);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // After 确定 the renamed caption keeps slot 1, and the new one takes slot 10.
    EXPECT_EQ(CategoryIndexOf("肉菜类"), 1);
    EXPECT_EQ(CategoryIndexOf("早点"), 10);

    // "恢复默认类别" then "放弃": the file stays as it is.
    const QByteArray renamed = categoryFile();
    {
        TForm_EditCyLB d;
        d.show();
        // 恢复默认类别 only refills the boxes. Nothing reaches the file until 确定.
        click(d.SpeedButton1);
        EXPECT_EQ(d.FlatEdit[1]->text(), "荤菜类");
        EXPECT_EQ(d.FlatEdit[10]->text(), "");
        click(d.fcImageBtn_Del);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(categoryFile(), renamed);
    {
        TForm_EditCyLB d;
        d.show();
        click(d.SpeedButton1);
        click(d.fcImageBtn1);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(CategoryIndexOf("荤菜类"), 1);
    // Writing the defaults drops the added caption: 早点 is no longer found.
    EXPECT_EQ(CategoryIndexOf("早点"), -1);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(DishDialogsUi, StandardWeightDialogShowsAndStoresTheSetting) {
    ASSERT_TRUE(WriteOptionString("CYBase", "CYZL", "250"));
    TForm_OptionCYZL d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "设置菜肴总量");
    EXPECT_EQ(d.CalcEdit1->text(), "250");
    type(d.CalcEdit1, "1.5x");  // the shown value is selected; only digits go in
    // Of the keys 1 . 5 x, only 1 and 5 go in, and the first key replaces the selected 250, giving
    // 15.
    EXPECT_EQ(d.CalcEdit1->text(), "15");
    d.CalcEdit1->setText("150");
    click(d.fcImageBtn1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(StandardWeightOfSetting(), 150);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

// Each number edits its own field of the dish's text row and no other.
TEST_F(DishDialogsUi, TextWindowEditsTheFieldOfItsNumber) {
    const struct {
        int number;
        const char* field;
        const char* title;
    } cases[] = {{1, "做法", "菜肴做法"},
                 {2, "Field_特点", "菜肴特点"},
                 {3, "性味", "性味"},
                 {4, "Field_辅料", "辅料名称"},
                 {5, "Field_功效", "功效"}};
    // The field list is in the same order as the cases. Every pass resets all five fields to "旧"
    // plus the field name, so the check below can tell which one the save touched.
    const QStringList fields = {"做法", "Field_特点", "性味", "Field_辅料", "Field_功效"};
    DbTable& t = dm->DBTable_CyBaseT;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // The text table's current row is edited and posted before the window opens, so the window
        // shows these values.
        t.Edit();
        for (const QString& f : fields) t.FieldByName(f).setValue("旧" + f);
        t.Post();
        TForm_ShowTXT d(c.number);
        d.show();
        EXPECT_EQ(d.Panel_Title->text(), c.title);
        EXPECT_EQ(d.RichEdit1->toPlainText(), "旧" + QString::fromUtf8(c.field));
        // Save stays disabled until the text changes.
        EXPECT_FALSE(d.SpeedButton_Save->isEnabled());
        // The selection makes the first typed character replace the whole old text. Return then
        // adds a line break, which gives "新\n行".
        d.RichEdit1->selectAll();
        type(d.RichEdit1, "新");
        QTest::keyClick(d.RichEdit1, Qt::Key_Return);
        type(d.RichEdit1, "行");
        click(d.SpeedButton_Save);
        // After the save the button is disabled again, so 返回 has nothing to ask.
        EXPECT_FALSE(d.SpeedButton_Save->isEnabled());
        click(d.fcImageBtn1);  // saved: nothing to ask
        EXPECT_EQ(d.result(), QDialog::Accepted);
        for (const QString& f : fields)
            EXPECT_EQ(t.FieldByName(f).asString(), f == QString::fromUtf8(c.field) ? "新\n行" : "旧" + f)
                << f.toStdString();
        // Saving updates the dish's existing text row and adds no second one.
        EXPECT_EQ(t.RecordCount(), 1);
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(DishDialogsUi, TextWindowClosedWithoutChangesAsksNothing) {
    // Both ways of closing an unchanged window leave saved() false and show nothing.
    for (bool byEscape : {false, true}) {
        TForm_ShowTXT d(1);
        d.show();
        if (byEscape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            click(d.fcImageBtn1);
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.saved());
    }
    EXPECT_TRUE(prompts.shown.isEmpty());
    // Escape after an edit asks as 返回 does; "Yes" saves.
    prompts.buttonAnswers = {MbYes};
    TForm_ShowTXT d(3);
    d.show();
    type(d.RichEdit1, "甘温");
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_EQ(prompts.texts(), QStringList{"记录有变动，要保存吗？"});
    EXPECT_TRUE(d.saved());
    EXPECT_EQ(ReadDishText(3), "甘温");
}

TEST_F(DishDialogsUi, TextWindowGivesADishWithoutTextRowItsRow) {
    // 鱼香肉丝 has no text row yet.
    selectDish("鱼香肉丝");
    prompts.fileAnswers = {folder.write("UserFile/做法.txt", QByteArray("\xc7\xd0\xcb\xbf\r\n\xb3\xb4", 8))};
    TForm_ShowTXT d(1);
    d.show();
    // Without a row the window opens empty and does not complain.
    EXPECT_EQ(d.RichEdit1->toPlainText(), "");
    click(d.SpeedButton1);  // GBK "切丝", "炒"
    EXPECT_EQ(d.RichEdit1->toPlainText(), "切丝\n炒");
    click(d.SpeedButton_Save);
    // The save creates the row under the link key 1鱼香肉丝.
    EXPECT_TRUE(texts().contains("1鱼香肉丝|切丝\n炒"));
    // The text table follows the current dish, so it shows just that new row.
    EXPECT_EQ(column(dm->DBTable_CyBaseT, "关联"), QStringList{"1鱼香肉丝"});
}

TEST_F(DishDialogsUi, DishSearchFindsByNamePartAndMovesTheDishTableThere) {
    TForm_SWCX d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "菜肴查询");
    type(d.Edit1, "茄");
    click(d.fcImageBtn1);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // found() reports the hit after 确定.
    EXPECT_TRUE(d.found());
    DbTable& m = dm->DBTable_CyBaseM;
    // The dish table is narrowed to the hit, with its current record on it.
    EXPECT_EQ(column(m, "Name"), QStringList{"红烧茄子"});
    EXPECT_EQ(m.FieldByName("Name").asString(), "红烧茄子");
    // The details followed the dish found.
    EXPECT_EQ(column(dm->DBTable_CyBaseS, "原料名称"), QStringList{"茄子"});
    EXPECT_EQ(d.ProgressBar1->maximum(), 5);
    EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(DishDialogsUi, DishSearchGivenUpKeepsTheCategoryView) {
    TForm_SWCX d;
    d.show();
    type(d.Edit1, "红");
    click(d.fcImageBtn_Del);
    // 放弃 leaves found() false and the dish table on the category that was shown before.
    EXPECT_FALSE(d.found());
    EXPECT_EQ(column(dm->DBTable_CyBaseM, "Name"), (QStringList{"红烧肉", "鱼香肉丝"}));
}

}  // namespace
