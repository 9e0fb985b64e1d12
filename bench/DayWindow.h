#pragma once
// The program's window for the benchmarks, wired as the program wires it,
// on a throw-away program folder with the build's base data, and a day of
// `rows` foods: each meal its own dish and an equal share of foods with
// real names.
#include <QApplication>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/ui/TSotra30.h"
#include "plan/DaySums.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "support/ProgramWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

struct DayWindow {
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    std::unique_ptr<TSotra30> w;
    bool dayBuilt = false;

    // amount(i): the amount of the i-th food of a meal.
    DayWindow(int rows, const std::function<double(int)>& amount) {
        if (!tf.copyBaseData()) return;
        tf.mkdir("Working");
        IniFile day(tf.path("Working/Sotra0.ini"));
        WriteGramDaySettings(day);

        w = makeProgramWindow();
        if (!w) return;
        w->resize(1280, 1000);
        if (!showAndFinishStart(*w)) return;

        const QStringList names = nameLists().FoodNameList;
        if (names.isEmpty() || !dm.DBTable_CY0.Active() || !dm.DBTable_MCY0.Active()) return;
        const auto meals = SumMealNames();
        DbBulkWrite tx(dm.DBTable_CY0);
        for (int m = 0; m < int(meals.size()); ++m) {
            const QString meal = meals[m];
            const QString link = meal + meal + QStringLiteral("食谱**");
            dm.DBTable_MCY0.Append();
            dm.DBTable_MCY0.FieldByName(QStringLiteral("餐别")).setAsString(meal);
            dm.DBTable_MCY0.FieldByName(QStringLiteral("关联")).setAsString(link);
            {
                const BusyScope renameOff(BusyMark::DishRenameOff);
                dm.DBTable_MCY0.FieldByName(QStringLiteral("饭菜名称")).setAsString(meal + QStringLiteral("食谱**"));
            }
            dm.DBTable_MCY0.Post();
            std::optional<BusyScope> amountOff(std::in_place, BusyMark::AmountRecalcOff);
            for (int i = 0; i < rows / int(meals.size()); ++i) {
                dm.DBTable_CY0.Append();
                dm.DBTable_CY0.FieldByName(QStringLiteral("Name")).setAsString(names[(m * 131 + i * 7) % names.size()]);
                dm.DBTable_CY0.FieldByName(QStringLiteral("用量")).setAsFloat(amount(i));
                dm.DBTable_CY0.FieldByName(QStringLiteral("餐别")).setAsString(meal);
                dm.DBTable_CY0.FieldByName(QStringLiteral("关联")).setAsString(link);
                dm.DBTable_CY0.Post();
            }
            amountOff.reset();
        }
        tx.commit();
        dayBuilt = true;
    }
    ~DayWindow() {
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
