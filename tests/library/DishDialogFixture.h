#pragma once
// A small dish library in Working/ of a test folder, open in the data
// module's library tables as the dish library window has them: 荤菜类 (1)
// holds 红烧肉 and 鱼香肉丝, 素菜类 (2) 清炒菠菜 and 红烧茄子, 冷菜类 (4)
// 拍黄瓜; 红烧肉 has a text row. Category 1 is shown, 红烧肉 current.
#include <QFile>

#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "library/DishLibraryDialogs.h"
#include "tests/core/DataModuleFixture.h"

struct DishDialogFixture : DataModuleFixture {
    struct Ingredient {
        const char* food;
        double grams;
    };

    void SetUp() override {
        DataModuleFixture::SetUp();
        prompts.shown.clear();
        prompts.buttonAnswers.clear();
        prompts.fileAnswers.clear();
        ASSERT_TRUE(WriteOptionInteger("Option", "WindowsOnOff", 0));
        ASSERT_TRUE(ResetCategoryCaptions("Working/"));
        for (auto [t, file] : {std::pair{&dm->DBTable_CyBaseM, "CYBaseM.dat"},
                               std::pair{&dm->DBTable_CyBaseS, "CYBaseS.dat"},
                               std::pair{&dm->DBTable_CyBaseT, "CYBaseT.dat"}}) {
            t->setFolder("Working/");
            t->setTableName(file);
            QFile::remove(folder.path(QStringLiteral("Working/") + file));
            t->CreateTable();
        }
        OpenCyWorkTables();
        addDish(1, "红烧肉", {{"猪肉", 200}, {"酱油", 10}}, "先焯水，再炖一小时");
        addDish(1, "鱼香肉丝", {{"猪肉", 150}});
        addDish(2, "清炒菠菜", {{"菠菜", 300}});
        addDish(2, "红烧茄子", {{"茄子", 250}});
        addDish(4, "拍黄瓜", {{"黄瓜", 200}});
        showCategory(1);
    }

    // Rows written as a file from elsewhere holds them, without the window's handlers.
    void addDish(int category, const QString& name, const QList<Ingredient>& ingredients,
                 const QString& method = {}) {
        const QString key = QString::number(category) + name;
        DbTable& m = dm->DBTable_CyBaseM;
        m.clearFilter();
        m.Append();
        m.FieldByName("Name").setValue(name);
        m.FieldByName("类别").setValue(QString::number(category));
        m.FieldByName("关联").setValue(key);
        m.Post();
        addIngredients(key, ingredients);
        if (!method.isEmpty()) addText(key, "做法", method);
    }
    void addIngredients(const QString& key, const QList<Ingredient>& ingredients) {
        DbTable& s = dm->DBTable_CyBaseS;
        s.clearFilter();
        for (const Ingredient& i : ingredients) {
            s.Append();
            s.FieldByName("原料名称").setValue(QString::fromUtf8(i.food));
            s.FieldByName("用量").setValue(i.grams);
            s.FieldByName("关联").setValue(key);
            s.FieldByName("类别").setValue(key.left(1));
            s.Post();
        }
    }
    void addText(const QString& key, const QString& field, const QString& value) {
        DbTable& t = dm->DBTable_CyBaseT;
        t.clearFilter();
        t.Append();
        t.FieldByName("关联").setValue(key);
        t.FieldByName(field).setValue(value);
        t.Post();
    }

    // The category view as the window shows it, first dish current.
    void showCategory(int c) {
        shownDay().currentDishCategory = c;
        FilterDishCategory(c);
        dm->DBTable_CyBaseM.First();
        FilterDishDetailsToCurrent();
    }
    void selectDish(const QString& name) {
        ASSERT_TRUE(dm->DBTable_CyBaseM.Locate("Name", name)) << name.toStdString();
        FilterDishDetailsToCurrent();
    }
    void removeCategoryFile() {
        QFile::remove(folder.path("Working/CyButton.lbs"));
        QFile::remove(folder.path("CYLib/CyButton.lbs"));
    }

    // "name|类别|关联" of every dish; "关联|类别|原料名称" of every ingredient row;
    // "关联|做法" of every text row: the whole files, whatever the views.
    QStringList dishes() { return rows(dm->DBTable_CyBaseM, {"Name", "类别", "关联"}); }
    QStringList ingredients() { return rows(dm->DBTable_CyBaseS, {"关联", "类别", "原料名称"}); }
    QStringList texts() { return rows(dm->DBTable_CyBaseT, {"关联", "做法"}); }
    QStringList rows(DbTable& t, const QStringList& fields) {
        QList<QStringList> cols;
        for (const QString& f : fields) cols << fileColumn(t, f);
        QStringList out;
        for (qsizetype i = 0; i < cols[0].size(); ++i) {
            QStringList r;
            for (const QStringList& c : cols) r << c[i];
            out << r.join('|');
        }
        return out;
    }
    QByteArray categoryFile() { return folder.read("Working/CyButton.lbs"); }
};
