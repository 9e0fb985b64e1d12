// Hostile user food files fed through the windows that open them: the food
// library editor's "打开" and closing, and the program's start with the
// remembered file. A file of too many rows, values no food can hold or
// names with control characters is refused whole; a file of the
// incompatible older layout says so once, however many rows it has. The
// editor refuses such values and names when they are typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_settings.h"
#include "core/backup.h"
#include "core/ui/TSotra30.h"
#include "library/UserFoodFile.h"
#include "library/ui/TForm_SWBase.h"
#include "platform/DbSession.h"
#include "platform/DbTable.h"
#include "support/ProgramRun.h"

namespace {

void settleHostile() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

const QString kRefused = QStringLiteral("数据错误，打开文件失败. ");
const QString kIncompatible = QStringLiteral("此版本数据不兼容，请与客服联系解决。");

// The food table layout of an older version whose rows cannot be read
// (y01 .. and Y56, no 性味).
DbFieldList incompatibleLayout() {
    DbFieldList f{dbString("编号", 8), dbString("食物名称", 30), dbString("SBS", 4)};
    for (int n = 1; n <= 22; ++n) f << dbFloat(nutrientFieldName(n));
    for (int n = 29; n <= 56; ++n) f << dbFloat(nutrientFieldName(n));
    f << dbString("类别1", 18) << dbString("类别2", 16) << dbString("类别3", 10);
    return f;
}

class HostileFoodFileRoadTest : public ProgramRunFixture {
protected:
    int builtIn = 0;

    void start() {
        ASSERT_NO_FATAL_FAILURE(startProgram());
        // The food table is restored right after the first paint.
        QTRY_VERIFY(dm->DBTable_SWCF.Active());
    }
    TForm_SWBase* editor() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TForm_SWBase*>(t); f && f->isVisible()) return f;
        return nullptr;
    }
    TForm_SWBase* openEditor() {
        w->menuItem(QStringLiteral("N_SWBase"))->trigger();
        settleHostile();
        TForm_SWBase* f = editor();
        if (f) builtIn = rows(f);
        return f;
    }
    // "打开" of `file` in the editor.
    void openInEditor(TForm_SWBase* f, const QString& file) {
        sp.fileAnswers = {file};
        f->findChild<QAction*>("N1_Open")->trigger();
        settleHostile();
    }
    int count(const QString& text) const { return int(sp.texts().count(text)); }
    std::string shown() const { return sp.texts().join('|').left(400).toStdString(); }

    // A user food file whose one table `entry` has `fields` and `rows` rows,
    // each filled by `fill` (row number, table).
    QString foodFile(const QString& name, const QString& entry, const DbFieldList& fields, int rows,
                     const std::function<void(int, DbTable&)>& fill) {
        QTemporaryDir dir;
        const QString table = dir.path() + u'/' + entry;
        DbSession::createFile(table, fields);
        {
            DbTable t;
            t.setFolder(dir.path() + u'/');
            t.setTableName(entry);
            t.Open();
            DbBulkWrite bulk(t);
            for (int r = 0; r < rows; ++r) {
                t.Append();
                fill(r, t);
                t.Post();
            }
            bulk.commit();
        }
        const QString file = tf.path("UserFile/" + name);
        QDir().mkpath(tf.path("UserFile"));
        TBackupFile archive;
        EXPECT_TRUE(archive.BackupFiles({table}, file));
        return file;
    }
    // A current-layout file of one user food: name, edible part and value
    // `value` in nutrient `nutrient` (1..38), 1 in the others.
    QString oneFood(const QString& file, const QString& name, const QString& sbs, int nutrient, double value) {
        return foodFile(file, kUserFoodTableFile, FoodEditorTable().fields, 1,
                        [&](int, DbTable& t) {
                            t.FieldByName("编号").setAsString(kUserFoodCode);
                            t.FieldByName("食物名称").setAsString(name);
                            t.FieldByName("SBS").setAsString(sbs);
                            for (int n = 1; n <= 38; ++n) t.Fields(2 + n).setAsFloat(n == nutrient ? value : 1);
                            t.FieldByName("类别1").setAsString("谷类及制品");
                            t.FieldByName("类别2").setAsString("小麦");
                            t.FieldByName("类别3").setAsString("谷类");
                        });
    }
    int rows(TForm_SWBase* f) {
        f->editor().table().clearFilter();
        return f->editor().table().RecordCount();
    }
    bool editorHas(TForm_SWBase* f, const QString& name) {
        DbTable& t = f->editor().table();
        t.clearFilter();
        return t.Locate(QStringLiteral("食物名称"), name);
    }
};

// 300 rows of the incompatible layout: one message on "打开", one when the
// editor closes (the shared table is rebuilt from the file), one at start.
TEST_F(HostileFoodFileRoadTest, IncompatibleOldFileSaysSoOncePerFile) {
    const QString file = foodFile(QStringLiteral("old.Cfk"), kOldUserFoodTableFile, incompatibleLayout(), 300,
                                  [](int r, DbTable& t) {
                                      t.FieldByName("编号").setAsString(kUserFoodCode);
                                      t.FieldByName("食物名称").setAsString(QStringLiteral("旧食物%1").arg(r));
                                  });
    ASSERT_NO_FATAL_FAILURE(start());
    TForm_SWBase* f = openEditor();
    ASSERT_NE(f, nullptr);
    openInEditor(f, file);
    EXPECT_EQ(count(kIncompatible), 1) << shown();
    // The rows come in all the same, without values.
    EXPECT_EQ(rows(f), builtIn + 300);
    ASSERT_TRUE(editorHas(f, QStringLiteral("旧食物299")));
    EXPECT_TRUE(f->editor().table().FieldByName("Y29").isNull());

    sp.buttonAnswers = {MbNo};  // "食物数据有变动，要保存吗？"
    f->reject();
    settleHostile();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(count(kIncompatible), 2) << shown();

    ASSERT_TRUE(closeProgram()) << shown();
    sp.shown.clear();
    ASSERT_TRUE(RememberUserFoodFile(file));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(count(kIncompatible), 1) << shown();
}

// Narrow rows pass the byte bound: a file of 100001 rows is refused before
// anything is merged, at "打开" and at start.
TEST_F(HostileFoodFileRoadTest, FileOfTooManyRowsIsRefused) {
    const QString file = foodFile(QStringLiteral("many.Cfk"), kUserFoodTableFile, FoodEditorTable().fields,
                                  int(kMaxUserFoodRows) + 1, [](int, DbTable&) {});
    ASSERT_NO_FATAL_FAILURE(start());
    const int atStart = dm->DBTable_SWCF.RecordCount();
    TForm_SWBase* f = openEditor();
    ASSERT_NE(f, nullptr);
    openInEditor(f, file);
    EXPECT_EQ(count(kRefused), 1) << shown();
    EXPECT_EQ(rows(f), builtIn);
    f->reject();
    settleHostile();

    ASSERT_TRUE(closeProgram()) << shown();
    sp.shown.clear();
    ASSERT_TRUE(RememberUserFoodFile(file));
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(count(kRefused), 1) << shown();
    EXPECT_EQ(dm->DBTable_SWCF.RecordCount(), atStart);
}

// Values outside what 100 g of a food can hold and names with control
// characters refuse the whole file; values at the bounds are read.
TEST_F(HostileFoodFileRoadTest, ValuesAndNamesAFoodCannotHoldRefuseTheFile) {
    struct Case {
        const char* what;
        QString name;
        QString sbs;
        int nutrient;
        double value;
        bool read;
    };
    const Case cases[] = {
        {"bounds", "满值食物", "100", 2, 1000, true},
        {"water 100 g", "满水食物", "0", 1, 100, true},
        {"marker", "微量食物", "90", 8, 1e-10, true},
        {"1e308 energy", "巨能食物", "90", 2, 1e308, false},
        {"energy above the bound", "高能食物", "90", 2, 1000.5, false},
        {"protein above 100 g", "纯蛋白", "90", 3, 100.01, false},
        {"sodium above 100 g in mg", "纯钠", "90", 23, 100001, false},
        {"selenium above 100 g in μg", "纯硒", "90", 29, 1.00001e8, false},
        {"negative", "负值食物", "90", 16, -1, false},
        {"edible part above 100", "多食部", "1e308", 1, 1, false},
        {"line break in the name", "馒\n头", "90", 1, 1, false},
        {"carriage return", "馒\r头", "90", 1, 1, false},
        {"tab", "馒\t头", "90", 1, 1, false},
        {"bidi override", QStringLiteral("馒\u202E头"), "90", 1, 1, false},
        {"line separator", QStringLiteral("馒\u2028头"), "90", 1, 1, false},
    };
    ASSERT_NO_FATAL_FAILURE(start());
    TForm_SWBase* f = openEditor();
    ASSERT_NE(f, nullptr);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sp.shown.clear();
        openInEditor(f, oneFood(QStringLiteral("food%1.Cfk").arg(n++), c.name, c.sbs, c.nutrient, c.value));
        EXPECT_EQ(count(kRefused), c.read ? 0 : 1) << shown();
        EXPECT_EQ(editorHas(f, c.name), c.read);
        if (c.read) {
            EXPECT_EQ(f->editor().table().Fields(2 + c.nutrient).asFloat(), c.value);
        }
        // A refused file leaves the table as the last file made it.
        EXPECT_EQ(rows(f), builtIn + 1);
    }
}

// Typed into the editor: a value no food can hold, a name with a line break
// or a bidi control (pasted or composed) is refused with a message and the
// stored value stays.
TEST_F(HostileFoodFileRoadTest, EditorRefusesValuesAndNamesAFoodCannotHold) {
    ASSERT_NO_FATAL_FAILURE(start());
    TForm_SWBase* f = openEditor();
    ASSERT_NE(f, nullptr);
    QTest::mouseClick(f->findChild<QPushButton*>("SButton_Add"), Qt::LeftButton);
    settleHostile();
    DbTable& t = f->editor().table();
    ASSERT_TRUE(f->editor().RowEditable());

    struct Value {
        const char* box;
        int field;
        QString text;
        bool taken;
    };
    const Value values[] = {
        {"DBEdit30", 4, "1e308", false}, {"DBEdit30", 4, "1000", true},  {"DBEdit31", 5, "100.5", false},
        {"DBEdit31", 5, "12.5", true},   {"DBEdit48", 22, "-3", false},  {"DBEdit48", 22, "inf", false},
    };
    for (const Value& v : values) {
        SCOPED_TRACE(v.text.toStdString());
        auto* box = f->findChild<QLineEdit*>(QLatin1String(v.box));
        ASSERT_NE(box, nullptr) << v.box;
        const QVariant before = t.Fields(v.field).value();
        sp.shown.clear();
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, v.text);
        QTest::keyClick(box, Qt::Key_Return);
        settleHostile();
        if (v.taken) {
            EXPECT_EQ(t.Fields(v.field).asFloat(), v.text.toDouble());
            EXPECT_TRUE(sp.shown.isEmpty()) << shown();
        } else {
            EXPECT_EQ(t.Fields(v.field).value(), before);
            EXPECT_TRUE(sp.showedText(QStringLiteral("数值超出食物可能含有的范围"))) << shown();
            EXPECT_NE(box->text(), v.text);
        }
    }

    f->DBEdit_Name->setFocus();
    QTest::keyClicks(f->DBEdit_Name, "abc");
    settleHostile();
    ASSERT_EQ(t.FieldByName("食物名称").asString(), "abc");
    for (const QString& bad : {QStringLiteral("x\ny"), QStringLiteral("x\u202Ey"), QString(QChar(0)) + "z"}) {
        sp.shown.clear();
        QInputMethodEvent composed;
        composed.setCommitString(bad);
        QApplication::sendEvent(f->DBEdit_Name, &composed);
        settleHostile();
        EXPECT_EQ(t.FieldByName("食物名称").asString(), "abc");
        EXPECT_EQ(f->DBEdit_Name->text(), "abc");
        EXPECT_TRUE(sp.showedText(FoodNameRefusedText())) << shown();
    }
}

}  // namespace
