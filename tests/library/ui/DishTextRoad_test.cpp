// Road tests of what the dish library window keeps as the cook typed it:
// every text box takes no more than its field keeps and says so, the texts
// come back the same after a save and a new start and read the same with
// Python's sqlite3; a dish name with a line break or a direction mark is
// refused; the ingredient grid shows its titles.
#include <QApplication>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "library/DishLibrary.h"
#include "library/DishLibraryDialogs.h"
#include "library/ui/TForm_ShowTXT.h"
#include "platform/TextCodec.h"
#include "platform/WriteFailure.h"
#include "support/DishLibraryRoadFixture.h"
#include "support/ModalDriver.h"

namespace {

// n characters of two GBK bytes each, not all alike.
QString hanText(int n) {
    static const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
    QString out;
    for (int i = 0; i < n; ++i) out += kStems[i % kStems.size()];
    return out;
}

struct TextBoxCase {
    const char* control;
    const char* field;
    int page;  // of PageControl_Text; -1 under the ingredient grid
    int bytes;
    const char* hint;
};

const TextBoxCase kTextBoxes[] = {
    {"DBRichEdit1", "做法", 0, 250, "可记录125个汉字（250个字符）"},
    {"DBRichEdit2", "Field_特点", 1, 200, "可记录100个汉字（200个字符）"},
    {"DBEdit2", "口味", 2, 30, "可记录15个汉字（30个字符）"},
    {"DBRichEdit3", "性味", 3, 50, "可记录25个汉字（50个字符）"},
    {"DBRichEdit5", "Field_功效", 3, 100, "可记录50个汉字（100个字符）"},
    {"DBEdit_Y", "宜", 4, 100, "可记录50个汉字（100个字符）"},
    {"DBEdit_J", "忌", 4, 100, "可记录50个汉字（100个字符）"},
    {"DBRichEdit4", "Field_辅料", -1, 200, ""},
};

// What each of three dishes gets typed into a box of `bytes`, and what it keeps.
struct TextRun {
    const char* dish;
    std::function<void(QWidget*, int)> enter;
    std::function<QString(int)> kept;
    bool told;  // the window said that something did not fit
};

void commitText(QWidget* box, const QString& text) {
    QInputMethodEvent composed;
    composed.setCommitString(text);
    QApplication::sendEvent(box, &composed);
}

QString boxText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
    return QStringLiteral("<no box>");
}

class DishTextRoad : public DishLibraryRoadFixture {
protected:
    void closeLibrary() {
        QTest::mouseClick(library()->SpeedButton5, Qt::LeftButton);
        settle();
        ASSERT_EQ(library(), nullptr) << shown();
    }
    void showDish(const QString& caption, const QString& dish) {
        ASSERT_NO_FATAL_FAILURE(clickCategory(caption));
        ASSERT_NO_FATAL_FAILURE(selectDish(dish));
    }
    QWidget* box(const TextBoxCase& c) {
        TForm_CYBase* f = library();
        if (c.page >= 0) f->PageControl_Text->setCurrentIndex(c.page);
        auto* b = f->findChild<QWidget*>(QLatin1String(c.control));
        EXPECT_NE(b, nullptr) << c.control;
        return b;
    }
    int told(int bytes) { return int(sp.texts().count(DishTextCutText(bytes))); }
};

// Each box, over three dishes: typed key by key beyond its size (the box
// keeps what fits and says so); one byte short of it (a further character
// of two bytes is refused and said so); pasted under its size (taken
// whole, nothing said). Saved, the window closed and opened again, each box
// shows what it showed; the file holds the same for Python's sqlite3.
TEST_F(DishTextRoad, EachTextBoxTakesWhatItsFieldKeepsAcrossSaveAndReopen) {
    const TextRun runs[] = {
        {"红烧肉", [](QWidget* b, int bytes) { typeText(b, hanText(bytes / 2 + 2)); },
         [](int bytes) { return hanText(bytes / 2); }, true},
        {"清蒸鲈鱼",
         [](QWidget* b, int bytes) {
             typeText(b, QStringLiteral("a") + hanText(bytes / 2 - 1));
             commitText(b, QStringLiteral("子丑"));
         },
         [](int bytes) { return QStringLiteral("a") + hanText(bytes / 2 - 1); }, true},
        {"葱爆羊肉", [](QWidget* b, int bytes) { commitText(b, hanText(bytes / 2 - 3)); },
         [](int bytes) { return hanText(bytes / 2 - 3); }, false},
    };
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    for (const TextBoxCase& c : kTextBoxes) {
        QWidget* b = box(c);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(c.hint)) << c.control;
    }
    for (const TextRun& run : runs) {
        ASSERT_NO_FATAL_FAILURE(showDish(QStringLiteral("荤菜类"), QString::fromUtf8(run.dish)));
        for (const TextBoxCase& c : kTextBoxes) {
            SCOPED_TRACE(std::string(run.dish) + " " + c.control);
            QWidget* b = box(c);
            ASSERT_TRUE(b && b->isEnabled());
            b->setFocus();
            settle();
            // Whatever the sample dish held goes first.
            if (auto* e = qobject_cast<QLineEdit*>(b)) e->selectAll();
            if (auto* e = qobject_cast<QPlainTextEdit*>(b)) e->selectAll();
            QTest::keyClick(b, Qt::Key_Delete);
            const int before = told(c.bytes);
            run.enter(b, c.bytes);
            settle();
            EXPECT_EQ(boxText(b), run.kept(c.bytes));
            EXPECT_LE(toGbk(boxText(b)).size(), c.bytes);
            EXPECT_EQ(told(c.bytes) > before, run.told) << shown();
        }
        library()->DBGrid1->setFocus();
        settle();
    }
    const QString file = tf.path(QStringLiteral("UserFile/长文菜.Cys"));
    sp.fileAnswers = {file};
    library()->findChild<QAction*>(QStringLiteral("N_LSave"))->trigger();
    settle();
    ASSERT_TRUE(QFileInfo::exists(file)) << shown();
    ASSERT_NO_FATAL_FAILURE(closeLibrary());

    ASSERT_NO_FATAL_FAILURE(openLibrary());
    for (const TextRun& run : runs) {
        ASSERT_NO_FATAL_FAILURE(showDish(QStringLiteral("荤菜类"), QString::fromUtf8(run.dish)));
        for (const TextBoxCase& c : kTextBoxes)
            EXPECT_EQ(boxText(box(c)), run.kept(c.bytes)) << run.dish << " " << c.control;
    }
    ASSERT_NO_FATAL_FAILURE(closeLibrary());

    // An independent reader of the saved file.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {TestFolder::sourcePath(QStringLiteral("tests/library/cys_tool.py")),
              QStringLiteral("read-tables"), file});
    ASSERT_TRUE(py.waitForFinished(120000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().constData();
    const QJsonArray texts = QJsonDocument::fromJson(py.readAllStandardOutput())
                                 .object()["tables"]
                                 .toObject()["cybaset.dat"]
                                 .toArray();
    for (const TextRun& run : runs) {
        const QString link = QStringLiteral("1") + QString::fromUtf8(run.dish);
        QJsonObject row;
        for (const QJsonValue& t : texts)
            if (t.toObject()["关联"].toString() == link) row = t.toObject();
        ASSERT_FALSE(row.isEmpty()) << run.dish;
        for (const TextBoxCase& c : kTextBoxes)
            EXPECT_EQ(row[QString::fromUtf8(c.field)].toString(), run.kept(c.bytes))
                << run.dish << " " << c.field;
    }
}

// A name pasted or composed with a line feed, NUL or a direction mark is
// refused with a message; the dish is not added.
TEST_F(DishTextRoad, ADishNameThatIsNoLineOfTextIsRefused) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(showDish(QStringLiteral("荤菜类"), QStringLiteral("红烧肉")));
    TForm_CYBase* f = library();
    const int dishes = f->DBGrid1->model()->rowCount();
    for (const QString& name :
         {QStringLiteral("青椒\n肉片"), QStringLiteral("青椒") + QChar(0) + QStringLiteral("肉片"),
          QStringLiteral("青椒\u202E肉片"), QStringLiteral("青椒\u2028肉片")}) {
        SCOPED_TRACE(name.toStdString());
        sp.shown.clear();
        QTest::mouseClick(f->FlatButton1_Add, Qt::LeftButton);
        settle();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor && editor->parentWidget() == f->DBGrid1->viewport());
        commitText(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_EQ(sp.texts(), QStringList{DishNameRefusedText()});
        EXPECT_EQ(f->DBGrid1->model()->rowCount(), dishes);
        EXPECT_EQ(f->FlatButton1_Add->text(), QStringLiteral("添加菜肴"));
        dm->DBTable_CyBaseM.clearFilter();
        EXPECT_FALSE(dm->DBTable_CyBaseM.Locate(QStringLiteral("Name"), name));
        QTest::mouseClick(f->FlatSpeedButton_L[1], Qt::LeftButton);
        settle();
    }
    // A name that is one line goes in.
    sp.shown.clear();
    QTest::mouseClick(f->FlatButton1_Add, Qt::LeftButton);
    settle();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    commitText(editor, QStringLiteral("青椒肉片"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_TRUE(sp.shown.isEmpty()) << shown();
    EXPECT_EQ(f->DBEdit_Name->text(), QStringLiteral("青椒肉片"));
}

// The ingredient grid's titles, also after a library file was opened (the
// tables closed and opened again).
TEST_F(DishTextRoad, TheIngredientGridShowsItsTitles) {
    const QStringList titles{QStringLiteral("主料名称"), QStringLiteral("用量(克)"),
                             QStringLiteral("净料单价(元/千克)")};
    auto shownTitles = [this] {
        QStringList out;
        QAbstractItemModel* m = library()->DBGrid2->model();
        for (int c = 0; c < m->columnCount(); ++c) out << m->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    EXPECT_EQ(shownTitles(), titles);
    const QString file = tf.path(QStringLiteral("UserFile/标题.Cys"));
    sp.fileAnswers = {file};
    library()->findChild<QAction*>(QStringLiteral("N_LSave"))->trigger();
    settle();
    sp.fileAnswers = {file};
    library()->findChild<QAction*>(QStringLiteral("N_Open"))->trigger();
    settle();
    ASSERT_NO_FATAL_FAILURE(showDish(QStringLiteral("荤菜类"), QStringLiteral("红烧肉")));
    EXPECT_EQ(shownTitles(), titles);
    EXPECT_GT(library()->DBGrid2->model()->rowCount(), 0);
}

}  // namespace

namespace {

// "大窗口显示" from a text box's menu opens the text window over the library;
// "返回", Escape and the title bar's close each close it, also after an edit
// the user then declines to save.
TEST_F(DishTextRoad, TheLargeTextWindowClosesByReturnEscapeAndClose) {
    ASSERT_NO_FATAL_FAILURE(openLibrary());
    ASSERT_NO_FATAL_FAILURE(showDish(QStringLiteral("荤菜类"), QStringLiteral("红烧肉")));
    TForm_CYBase* f = library();
    enum Way { Return, Escape, Close };
    for (Way way : {Return, Escape, Close}) {
        // Not edited; edited, not saved; edited, saved with table writes failing.
        for (int step = 0; step < 3; ++step) {
            const bool edited = step > 0, failing = step == 2;
            SCOPED_TRACE(testing::Message() << "way " << int(way) << " step " << step);
            sp.shown.clear();
            bool closed = false;
            {
                ModalDriver<TForm_ShowTXT> text(w.get(), [&](TForm_ShowTXT& t) {
                    EXPECT_EQ(t.Panel_Title->text(), DishTextTitle(1));
                    if (edited) {
                        typeText(t.RichEdit1, QStringLiteral("甲"));
                        sp.buttonAnswers = {failing ? MbYes : MbNo};
                    }
                    dbSetWriteFailure(failing);
                    if (way == Return)
                        QTest::mouseClick(t.fcImageBtn1, Qt::LeftButton);
                    else if (way == Escape)
                        QTest::keyClick(&t, Qt::Key_Escape);
                    else
                        t.close();
                    closed = !t.isVisible();
                    dbSetWriteFailure(false);
                    // Never leave the test waiting on a window that stays.
                    if (!closed) t.done(QDialog::Rejected);
                });
                f->DBRichEdit1->setFocus();
                emit f->DBRichEdit1->customContextMenuRequested(QPoint(5, 5));
                settle();
                ASSERT_TRUE(f->PopupMenu_Txt->isVisible());
                emit f->PopupMenu_Txt->aboutToShow();
                QAction* item = f->findChild<QAction*>(QStringLiteral("N3_Out"));
                ASSERT_NE(item, nullptr);
                ASSERT_TRUE(item->isEnabled());
                f->PopupMenu_Txt->close();
                item->trigger();
                settle();
                EXPECT_TRUE(text.seen());
            }
            EXPECT_TRUE(closed);
            EXPECT_EQ(sp.texts().contains(QStringLiteral("磁盘错误！")), failing) << shown();
            EXPECT_EQ(library(), f) << "the library stays open";
            EXPECT_EQ(QApplication::activeModalWidget(), f);
        }
    }
}

}  // namespace
