// Road tests of the dish library window keeping what the cook typed: a new
// dish after "打开" and after "刷新全部菜肴数据", a renamed dish's margin and
// price, the category export beside the library's own file, the panel of a
// new dish, the standard weight box, the search status, and closing, colours
// and the caret of the text pages. What a save wrote is read back with
// Python's sqlite3 (tests/library/cys_tool.py).
#include <QEnterEvent>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "core/RunState.h"
#include "platform/DbTable.h"
#include "core/Unit_Pub_settings.h"
#include "library/DishLibrary.h"
#include "library/ui/TForm_SWCX.h"
#include "platform/DbSession.h"
#include "platform/Prompter.h"
#include "support/DishLibraryRoadFixture.h"
#include "support/PythonTool.h"
#include "support/QStringPrinter.h"

namespace {

class DishLibraryKeeps : public DishLibraryRoadFixture {
protected:
    void trigger(const char* item) {
        auto* a = library()->findChild<QAction*>(QLatin1String(item));
        ASSERT_TRUE(a && a->isEnabled()) << item;
        a->trigger();
        settle();
    }
    void closeLibrary() {
        QTest::mouseClick(library()->SpeedButton5, Qt::LeftButton);
        settle();
        ASSERT_EQ(library(), nullptr) << shown();
    }
    // The tables of a .Cys as Python's sqlite3 reads them: {file: [{field: value}]}.
    static QJsonObject cysTables(const QString& file) {
        const QByteArray read =
            runPythonTool(QStringLiteral("tests/library/cys_tool.py"), {QStringLiteral("read-tables"), file});
        return QJsonDocument::fromJson(read).object()[QStringLiteral("tables")].toObject();
    }
    static QList<QJsonObject> rowsWhere(const QJsonObject& tables, const char* table, const char* field,
                                        const QString& value) {
        QList<QJsonObject> out;
        for (const QJsonValue& r : tables[QLatin1String(table)].toArray())
            if (r.toObject()[QString::fromUtf8(field)].toString() == value) out << r.toObject();
        return out;
    }
    QStringList perWeightTexts() {
        QStringList out;
        for (QLabel* l : library()->nutrientPerWeight) out << l->text();
        return out;
    }
};

// The first new dish after a command that rewrites the library's rows keeps
// its category, link key and ingredient; the dish shown before keeps its own.
TEST_F(DishLibraryKeeps, ANewDishAfterOpenOrRecomputeKeepsItsRow) {
    const struct {
        const char* what;
        std::function<void()> command;
        QStringList messages;
        QString dish;
        QString status;  // of 荤菜类 with the new dish
    } cases[] = {
        {"打开",
         [this] {
             const QString file = tf.path(QStringLiteral("UserFile/家常.Cys"));
             sp.fileAnswers = {file};
             trigger("N_LSave");
             sp.fileAnswers = {file};
             trigger("N_Open");
         },
         {},
         QStringLiteral("回锅肉"),
         QStringLiteral(" 荤菜类 6 种菜肴")},
        {"刷新全部菜肴数据",
         [this] {
             sp.buttonAnswers = {MbYes};
             trigger("N_Refresh");
         },
         {"点击\"Yes\"按钮，将刷新全部菜肴数据，查找和修正食材数据的错误。",
          "全部数据刷新修正完毕。\r若中途有“食物名称有误”等提示而修改过数据者，则需再次刷新。"},
         QStringLiteral("蒜苗炒肉"),
         QStringLiteral(" 荤菜类 7 种菜肴")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(openLibrary());
        TForm_CYBase* f = library();
        sp.shown.clear();
        c.command();
        QStringList messages;
        for (const PromptRecord& r : sp.shown)
            if (r.kind == "message") messages << r.text;
        EXPECT_EQ(messages, c.messages);
        ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
        ASSERT_NO_FATAL_FAILURE(newDish(c.dish));
        ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("猪肉(肥瘦)"), 100));
        EXPECT_EQ(column(f->DBGrid2), QStringList{"猪肉(肥瘦)"});
        EXPECT_EQ(f->DBText_ZL->text(), "100");
        EXPECT_EQ(f->Label1_LB->text(), "荤菜类");
        EXPECT_EQ(f->StatusPanel1->text(), c.status);
        ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("红烧肉")));
        EXPECT_EQ(f->DBText_ZL->text(), "290");

        // Saved into the library's file, closed, opened again.
        const QString file = f->libraryFile();
        sp.shown.clear();
        trigger("N_Save");
        EXPECT_TRUE(sp.shown.isEmpty()) << shown();
        ASSERT_NO_FATAL_FAILURE(closeLibrary());
        ASSERT_NO_FATAL_FAILURE(openLibrary());
        f = library();
        ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
        ASSERT_NO_FATAL_FAILURE(selectDish(c.dish));
        EXPECT_EQ(column(f->DBGrid2), QStringList{"猪肉(肥瘦)"});
        EXPECT_EQ(column(f->DBGrid2, 1), QStringList{"100"});
        ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("红烧肉")));
        EXPECT_EQ(f->DBText_ZL->text(), "290");

        // The file as another reader sees it.
        const QJsonObject tables = cysTables(file);
        const QList<QJsonObject> dish = rowsWhere(tables, "cybasem.dat", "Name", c.dish);
        ASSERT_EQ(dish.size(), 1);
        EXPECT_EQ(dish[0]["类别"].toString(), "1");
        EXPECT_EQ(dish[0]["关联"].toString(), "1" + c.dish);
        EXPECT_EQ(dish[0]["总量"].toDouble(), 100);
        const QList<QJsonObject> rows = rowsWhere(tables, "cybases.dat", "关联", "1" + c.dish);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0]["原料名称"].toString(), "猪肉(肥瘦)");
        EXPECT_EQ(rows[0]["用量"].toDouble(), 100);
        double braised = 0;
        for (const QJsonObject& r : rowsWhere(tables, "cybases.dat", "关联", QStringLiteral("1红烧肉")))
            braised += r["用量"].toDouble();
        EXPECT_EQ(braised, 290);
        EXPECT_EQ(
            rowsWhere(tables, "cybasem.dat", "关联", QStringLiteral("1红烧肉")).value(0)["总量"].toDouble(),
            290);
        ASSERT_NO_FATAL_FAILURE(closeLibrary());
    }
}

// 30 元/kg × 250 g at 60 %: 18.75 before and after a rename, and in the file.
TEST_F(DishLibraryKeeps, ARenameKeepsTheMarginItsPriceWasMadeWith) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_NO_FATAL_FAILURE(newDish(QStringLiteral("青椒炒肉")));
    EXPECT_EQ(f->DBEdit_mlv->text(), "45");
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("猪肉(瘦)"), 250));
    const QModelIndex price = f->DBGrid2->model()->index(0, 2);
    f->DBGrid2->setCurrentIndex(price);
    f->DBGrid2->edit(price);
    QLineEdit* e = gridEditor(f->DBGrid2);
    ASSERT_NE(e, nullptr);
    QTest::keyClicks(e, "30");
    QTest::keyClick(e, Qt::Key_Return);
    settle();
    EXPECT_EQ(f->Label_SJ->text(), "13.64");  // 7.5 / 0.55
    f->DBEdit_mlv->setFocus();
    f->DBEdit_mlv->selectAll();
    QTest::keyClicks(f->DBEdit_mlv, "60");
    settle();
    EXPECT_EQ(f->Label_SJ->text(), "18.75");

    QTest::mouseClick(f->FlatButton1_XG, Qt::LeftButton);
    settle();
    e = gridEditor(f->DBGrid1);
    ASSERT_NE(e, nullptr);
    e->selectAll();
    typeText(e, QStringLiteral("青椒小炒肉"));
    QTest::keyClick(e, Qt::Key_Return);
    settle();
    EXPECT_EQ(f->DBEdit_Name->text(), "青椒小炒肉");
    EXPECT_EQ(f->DBEdit_mlv->text(), "60");
    EXPECT_EQ(f->Label_SJ->text(), "18.75");
    // The next ingredient totals the dish again at the same margin.
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("辣椒(青,尖)"), 100));
    EXPECT_EQ(f->DBEdit_mlv->text(), "60");
    EXPECT_EQ(f->Label_SJ->text(), "18.75");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();

    const QString file = tf.path(QStringLiteral("UserFile/小炒.Cys"));
    sp.fileAnswers = {file};
    trigger("N_LSave");
    const QList<QJsonObject> dish =
        rowsWhere(cysTables(file), "cybasem.dat", "Name", QStringLiteral("青椒小炒肉"));
    ASSERT_EQ(dish.size(), 1);
    EXPECT_EQ(dish[0]["毛利率"].toInt(), 60);
    EXPECT_EQ(dish[0]["售价"].toString(), "18.75");
    EXPECT_EQ(dish[0]["关联"].toString(), "1青椒小炒肉");
}

// "当前类别菜肴另存为" writes a file of the category; the library keeps its
// own file, and "保存" writes every dish there.
TEST_F(DishLibraryKeeps, TheCategoryFileIsAnExportBesideTheLibrarysFile) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    const QString lib = tf.path(QStringLiteral("UserFile/全部.Cys"));
    const QString meat = tf.path(QStringLiteral("UserFile/荤菜.Cys"));
    sp.fileAnswers = {lib};
    trigger("N_LSave");
    ASSERT_EQ(f->StatusPanel0->text(), " 菜肴库名: 全部.Cys");
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_NO_FATAL_FAILURE(newDish(QStringLiteral("回锅肉")));
    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("猪肉(肥瘦)"), 200));

    sp.fileAnswers = {meat};
    trigger("N_MLSave");
    ASSERT_TRUE(QFileInfo::exists(meat)) << shown();
    EXPECT_EQ(cysTables(meat)["cybasem.dat"].toArray().size(), 6);
    EXPECT_EQ(f->StatusPanel0->text(), " 菜肴库名: 全部.Cys");
    EXPECT_EQ(f->libraryFile(), lib);
    EXPECT_EQ(ReadOptionString(QStringLiteral("CYBase"), QStringLiteral("CyDBName")), lib);
    EXPECT_EQ(DishLibraryChangeState(), DishLibChanged);  // the library's file lacks the new dish yet

    sp.shown.clear();
    trigger("N_Save");
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    EXPECT_EQ(cysTables(lib)["cybasem.dat"].toArray().size(), 35);
    EXPECT_EQ(cysTables(meat)["cybasem.dat"].toArray().size(), 6);
    ASSERT_NO_FATAL_FAILURE(closeLibrary());
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    EXPECT_EQ(library()->StatusPanel0->text(), " 菜肴库名: 全部.Cys");
}

// A new dish has no total: its panel shows no values, not the dish's before.
TEST_F(DishLibraryKeeps, ANewDishShowsNoValuesUntilItHasAnIngredient) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_EQ(f->DBEdit_Name->text(), "红烧肉");
    const QStringList braised = perWeightTexts();
    ASSERT_FALSE(braised[0].isEmpty());
    const QStringList empty(braised.size(), QString());

    QTest::mouseClick(f->FlatButton1_Add, Qt::LeftButton);
    settle();
    EXPECT_EQ(perWeightTexts(), empty);  // while the name is typed
    EXPECT_EQ(f->DBText_ZL->text(), "");
    EXPECT_EQ(f->nutrientTotals[0]->text(), "");
    QLineEdit* e = gridEditor(f->DBGrid1);
    ASSERT_NE(e, nullptr);
    typeText(e, QStringLiteral("葱油鸡"));
    QTest::keyClick(e, Qt::Key_Return);
    settle();
    EXPECT_EQ(perWeightTexts(), empty);
    EXPECT_EQ(f->DBText_ZL->text(), "");
    EXPECT_EQ(f->Label_SJ->text(), "");

    ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("大葱"), 50));
    EXPECT_EQ(f->DBText_ZL->text(), "50");
    EXPECT_FALSE(perWeightTexts()[0].isEmpty());
    EXPECT_NE(perWeightTexts(), braised);
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("红烧肉")));
    EXPECT_EQ(perWeightTexts(), braised);
}

// The standard weight box takes whole grams of 1 or more and says so for
// anything else, which stays in the box to be corrected.
TEST_F(DishLibraryKeeps, TheStandardWeightBoxSaysWhatItTakes) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    auto set = [&](const QString& text) {
        if (!f->CalcEdit1->isVisible()) QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        settle();
        ASSERT_TRUE(f->CalcEdit1->isVisible());
        EXPECT_EQ(f->SpeedButton1->text(), "确定更改");
        f->CalcEdit1->selectAll();
        QTest::keyClick(f->CalcEdit1, Qt::Key_Delete);
        QTest::keyClicks(f->CalcEdit1, text);
        QTest::mouseClick(f->SpeedButton1, Qt::LeftButton);
        settle();
    };
    ASSERT_NO_FATAL_FAILURE(set(QStringLiteral("150")));
    ASSERT_TRUE(sp.shown.isEmpty()) << shown();
    ASSERT_EQ(f->Label_CYZL->text(), "150");
    const double at150 = perWeight("Y03").toDouble();
    for (const char* text : {"0", "120.5", "12.5", "abc", ""}) {
        SCOPED_TRACE(text);
        sp.shown.clear();
        ASSERT_NO_FATAL_FAILURE(set(QString::fromLatin1(text)));
        EXPECT_EQ(sp.texts(), QStringList{"总量须为不小于1的整数（克）"});
        EXPECT_TRUE(f->CalcEdit1->isVisible());
        EXPECT_EQ(f->Label_CYZL->text(), "150");
        EXPECT_EQ(ReadOptionString(QStringLiteral("CYBase"), QStringLiteral("CYZL")), "150");
    }
    sp.shown.clear();
    ASSERT_NO_FATAL_FAILURE(set(QStringLiteral("120")));
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    EXPECT_FALSE(f->CalcEdit1->isVisible());
    EXPECT_EQ(f->SpeedButton1->text(), "设定总量");
    EXPECT_EQ(f->Label_CYZL->text(), "120");
    EXPECT_EQ(ReadOptionString(QStringLiteral("CYBase"), QStringLiteral("CYZL")), "120");
    EXPECT_NEAR(perWeight("Y03").toDouble(), at150 * 0.8, 0.11);
}

// Hits of a search come from several categories: the status counts them and
// names none; a category button brings the category's status back.
TEST_F(DishLibraryKeeps, TheSearchStatusCountsTheHitsOfEveryCategory) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    QTimer::singleShot(0, [] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TForm_SWCX*>(t); d && d->isVisible()) {
                typeText(d->Edit1, QStringLiteral("鸡"));
                QTest::mouseClick(d->fcImageBtn1, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no search dialog";
    });
    QTest::mouseClick(f->findChild<QToolButton*>(QStringLiteral("TooButton_N3")), Qt::LeftButton);
    settle();
    QStringList hits = column(f->DBGrid1);
    hits.sort();
    EXPECT_EQ(hits, (QStringList{"宫保鸡丁", "白切鸡", "香菇蒸鸡", "鸡蛋挂面"}));
    EXPECT_EQ(f->StatusPanel1->text(), " 查询结果 4 种菜肴");
    // One hit deleted: the view and its count stay the search's.
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("白切鸡")));
    sp.buttonAnswers = {MbYes};
    QTest::mouseClick(f->FlatButton1_Del, Qt::LeftButton);
    settle();
    EXPECT_EQ(f->DBGrid1->model()->rowCount(), 3);
    EXPECT_EQ(f->StatusPanel1->text(), " 查询结果 3 种菜肴");
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("冷菜类")));
    EXPECT_EQ(f->StatusPanel1->text(), " 冷菜类 4 种菜肴");
}

// Closing after a save or after "不保存" forgets the main window's data
// file, so that its next week save asks for a name; an unchanged library
// closes without touching it.
TEST_F(DishLibraryKeeps, ClosingAfterASaveOrADiscardForgetsTheDataFile) {
    const struct {
        const char* what;
        bool edit;
        int answer;  // of "  记录有更改，要保存后退出吗？"
        bool forgotten;
    } cases[] = {
        {"unchanged", false, -1, false},
        {"保存", true, 0, true},
        {"不保存", true, 1, true},
    };
    const QString week = tf.path(QStringLiteral("UserFile/一周.Dtx"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shownDay().currentDataFile = week;
        ASSERT_NO_FATAL_FAILURE(openLibrary());
        if (c.edit) {
            ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("素菜类")));
            // A renamed dish keeps its ingredients: the save has nothing more to ask.
            ASSERT_NO_FATAL_FAILURE(typeDishName(library()->FlatButton1_XG, QStringLiteral("炒豆芽%1").arg(c.answer)));
            ASSERT_EQ(library()->DBEdit_Name->text(), QStringLiteral("炒豆芽%1").arg(c.answer));
            sp.buttonAnswers = {c.answer};
        }
        sp.shown.clear();
        ASSERT_NO_FATAL_FAILURE(closeLibrary());
        EXPECT_EQ(sp.texts(), c.edit ? QStringList{"  记录有更改，要保存后退出吗？"} : QStringList{});
        EXPECT_EQ(shownDay().currentDataFile, c.forgotten ? QString() : week);
    }
}

// The grids' current row and the text fields under the pointer in their
// colours; a committed text keeps its caret's line and column when the
// dish's texts are shown again.
TEST_F(DishLibraryKeeps, ColoursAndTheCaretOfTheTextPages) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    TForm_CYBase* f = library();
    ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
    ASSERT_NO_FATAL_FAILURE(selectDish(QStringLiteral("红烧肉")));
    f->DBGrid2->setCurrentIndex(f->DBGrid2->model()->index(1, 0));
    settle();
    // The share of a row's pixels in one colour (the style may shade a focused selection slightly).
    auto share = [](GridView* grid, int row, QColor colour) {
        const QImage image = grid->viewport()->grab().toImage();
        QRect r = grid->visualRect(grid->model()->index(row, 0));
        r.setRight(grid->viewport()->width() - 1);
        r = r.adjusted(0, 1, 0, -1);
        int same = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor p(image.pixel(x, y));
                same += qAbs(p.red() - colour.red()) <= 8 && qAbs(p.green() - colour.green()) <= 8 &&
                        qAbs(p.blue() - colour.blue()) <= 8;
            }
        return double(same) / (r.width() * r.height());
    };
    const QColor current(234, 237, 99), dishRest(242, 248, 231), white(Qt::white);
    EXPECT_GT(share(f->DBGrid1, 0, current), 0.5);
    EXPECT_GT(share(f->DBGrid1, 1, dishRest), 0.5);
    EXPECT_GT(share(f->DBGrid2, 1, current), 0.5);
    EXPECT_GT(share(f->DBGrid2, 0, white), 0.5);

    const QColor rest(242, 250, 228);
    EXPECT_EQ(f->DBRichEdit1->palette().color(QPalette::Base), rest);
    EXPECT_EQ(f->DBEdit2->palette().color(QPalette::Base), rest);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(f->DBRichEdit1, &enter);
    EXPECT_EQ(f->DBRichEdit1->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(f->DBEdit2->palette().color(QPalette::Base), rest);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f->DBRichEdit1, &leave);
    EXPECT_EQ(f->DBRichEdit1->palette().color(QPalette::Base), rest);

    // 做法 typed on two lines, the caret left in the second; saved, shown again.
    f->PageControl_Text->setCurrentIndex(0);
    f->DBRichEdit1->setFocus();
    settle();
    typeText(f->DBRichEdit1, QStringLiteral("先焯水"));
    QTest::keyClick(f->DBRichEdit1, Qt::Key_Return);
    typeText(f->DBRichEdit1, QStringLiteral("再小火慢炖"));
    QTextCursor c = f->DBRichEdit1->textCursor();
    c.setPosition(f->DBRichEdit1->document()->findBlockByNumber(1).position() + 2);
    f->DBRichEdit1->setTextCursor(c);
    f->DBGrid1->setFocus();
    settle();
    trigger("N_Save");
    ASSERT_EQ(DishLibraryChangeState(), DishLibUnchanged) << shown();
    EXPECT_EQ(f->DBRichEdit1->toPlainText(), "先焯水\n再小火慢炖");
    f->DBRichEdit1->setFocus();
    settle();
    EXPECT_EQ(f->DBRichEdit1->textCursor().blockNumber(), 1);
    EXPECT_EQ(f->DBRichEdit1->textCursor().positionInBlock(), 2);
}

// A save that cannot write says so and claims nothing: the library's file
// and CYLib/ stay as they were, the new dish stays in the window and the
// close still asks. Its "保存" failing again keeps the window open with the
// dish; once the disk takes writes again "保存" stores the dish and closes,
// and "不保存" closes leaving the library without it.
TEST_F(DishLibraryKeeps, AFailedSaveKeepsTheDishAndTheCloseStillAsks) {
    const struct {
        const char* what;
        int lastAnswer;  // of "  记录有更改，要保存后退出吗？" once writes work again
        bool stored;
    } cases[] = {{"保存", 0, true}, {"不保存", 1, false}};
    const auto bytes = [this](const QString& file) {
        QFile f(file.startsWith(u'/') ? file : tf.path(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString dish = QStringLiteral("炒豆芽%1").arg(c.lastAnswer);
        ASSERT_NO_FATAL_FAILURE(openLibrary());
        TForm_CYBase* f = library();
        const QString file = f->libraryFile();
        const QStringList kept = {file, QStringLiteral("CYLib/CYBaseM.dat"),
                                  QStringLiteral("CYLib/CYBaseS.dat")};
        QList<QByteArray> before;
        for (const QString& k : kept) before << bytes(k);
        ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("素菜类")));
        ASSERT_NO_FATAL_FAILURE(newDish(dish));
        ASSERT_NO_FATAL_FAILURE(pickWithIngredientPicker(QStringLiteral("大白菜"), 200));
        const QStringList shownDishes = column(f->DBGrid1);
        ASSERT_TRUE(shownDishes.contains(dish));

        sp.shown.clear();
        dbSetWriteFailure(true);
        trigger("N_Save");
        ASSERT_EQ(sp.texts().size(), 1) << shown();
        EXPECT_TRUE(sp.texts()[0].startsWith("保存失败")) << shown();
        EXPECT_TRUE(sp.texts()[0].endsWith("菜肴库没有改变。")) << shown();
        EXPECT_EQ(DishLibraryChangeState(), DishLibChanged) << "claimed saved";

        // Closed while writes still fail: asked, "保存" fails again and the window stays.
        sp.shown.clear();
        sp.buttonAnswers = {0};
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        settle();
        ASSERT_EQ(sp.texts().size(), 2) << shown();
        EXPECT_EQ(sp.texts()[0], "  记录有更改，要保存后退出吗？");
        EXPECT_TRUE(sp.texts()[1].startsWith("保存失败")) << shown();
        ASSERT_EQ(library(), f) << "the window closed with its dish unsaved";
        dbSetWriteFailure(false);
        EXPECT_EQ(column(f->DBGrid1), shownDishes);
        ASSERT_NO_FATAL_FAILURE(selectDish(dish));
        EXPECT_EQ(column(f->DBGrid2), QStringList{"大白菜"});
        for (int i = 0; i < kept.size(); ++i) EXPECT_EQ(bytes(kept[i]), before[i]) << kept[i].toStdString();

        // "取消" keeps it open too; then the last answer.
        sp.shown.clear();
        sp.buttonAnswers = {2};
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        settle();
        ASSERT_EQ(library(), f);
        sp.buttonAnswers = {c.lastAnswer};
        QTest::mouseClick(f->SpeedButton5, Qt::LeftButton);
        settle();
        EXPECT_EQ(sp.texts(), QStringList({"  记录有更改，要保存后退出吗？", "  记录有更改，要保存后退出吗？"}));
        ASSERT_EQ(library(), nullptr);
        EXPECT_EQ(bytes(file) != before[0], c.stored);

        // What the library holds in the next opening.
        ASSERT_NO_FATAL_FAILURE(openLibrary());
        ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("素菜类")));
        EXPECT_EQ(column(library()->DBGrid1).contains(dish), c.stored);
        sp.shown.clear();
        ASSERT_NO_FATAL_FAILURE(closeLibrary());
        EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    }
}

// "存入菜肴库" of the main window that cannot write: the disk error is said
// and nothing claims the dish stored; the day keeps it, the library on disk
// and in the window is without it, and the window closes asking nothing.
// Once writes work the same store succeeds. Neither store turns the grid's
// blank row into a row of the day.
TEST_F(DishLibraryKeeps, AFailedStoreFromTheDayLeavesTheLibraryToCloseUnasked) {
    const QString lunch = QStringLiteral("午餐");
    const QString dish = QStringLiteral("午餐食谱");
    ASSERT_NO_FATAL_FAILURE(setMode(DishMode));
    ASSERT_NO_FATAL_FAILURE(chooseMeal(lunch));
    ASSERT_NO_FATAL_FAILURE(
        enter({lunch, QStringLiteral("猪肉(瘦)"), EntryWay::Button, QStringLiteral("猪肉"), 80}));
    const auto store = [this] {
        auto* sub = w->findChild<QMenu*>(QStringLiteral("N1_ToCYMenu"));
        auto* dishMenu = sub ? qobject_cast<QMenu*>(sub->parent()) : nullptr;
        ASSERT_NE(dishMenu, nullptr);
        emit dishMenu->aboutToShow();
        QAction* item = nullptr;
        for (QAction* a : sub->actions())
            if (a->isVisible() && a->text() == QStringLiteral("荤菜类")) item = a;
        ASSERT_NE(item, nullptr);
        sp.shown.clear();
        item->trigger();
        settle();
    };
    const auto bytes = [this](const char* file) {
        QFile f(tf.path(QLatin1String(file)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    const auto dayRows = [] {
        DbTable t("dayRows");
        t.setFolder(QStringLiteral("Working/"));
        t.setTableName(QStringLiteral("Sotra0_s.dat"));
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next())
            out << t.FieldByName("Name").asString() + "/" + t.FieldByName("关联").asString();
        return out;
    };
    // The one food of the dish; no blank row (the grid's row waiting for the next food).
    const QStringList foodRows = {QStringLiteral("猪肉(瘦)/午餐午餐食谱")};
    const char* kept[] = {"CYLib/CYBaseM.dat", "CYLib/CYBaseS.dat", "SdbFile/UserCYName.Dat"};
    QList<QByteArray> before;
    for (const char* k : kept) before << bytes(k);

    dbSetWriteFailure(true);
    ASSERT_NO_FATAL_FAILURE(store());
    dbSetWriteFailure(false);
    EXPECT_EQ(sp.texts(), QStringList{"磁盘错误！"});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bytes(kept[i]), before[i]) << kept[i];
    EXPECT_FALSE(nameLists().DishNameList.contains(dish));
    EXPECT_EQ(column(w->DBGrid_M), QStringList{dish});
    EXPECT_EQ(dayRows(), foodRows);

    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "after the failed store");
        ASSERT_NO_FATAL_FAILURE(openLibrary());
        ASSERT_NO_FATAL_FAILURE(clickCategory(QStringLiteral("荤菜类")));
        EXPECT_EQ(column(library()->DBGrid1).contains(dish), stored);
        if (stored) {
            ASSERT_NO_FATAL_FAILURE(selectDish(dish));
            EXPECT_EQ(column(library()->DBGrid2), QStringList{"猪肉(瘦)"});
            EXPECT_EQ(library()->DBText_ZL->text(), "80");
        }
        sp.shown.clear();
        ASSERT_NO_FATAL_FAILURE(closeLibrary());
        EXPECT_TRUE(sp.shown.isEmpty()) << shown();
        if (!stored) {
            ASSERT_NO_FATAL_FAILURE(store());
            EXPECT_EQ(sp.texts(), QStringList{"操作完成。"});
            EXPECT_EQ(dayRows(), foodRows);
        }
    }
}

}  // namespace
