#pragma once
// A day workspace for the benchmarks: Working/Sotra<d>_s.dat and _M.dat
// under the program folder of runState(), one meal dish per meal and
// `foodsPerMeal` foods of random names and amounts under each.
#include <QRandomGenerator>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/TableLayouts.h"
#include "plan/DaySums.h"
#include "platform/DbTable.h"

inline void MakeWorkspaceDay(int d, const QStringList& names, int foodsPerMeal, QRandomGenerator& g,
                             std::vector<std::unique_ptr<DbTable>>& days,
                             std::vector<std::unique_ptr<DbTable>>& dishes) {
    auto rows = std::make_unique<DbTable>(QStringLiteral("DBTable_CY0"));
    applyLayout(*rows, WorkspaceFoodTable());
    rows->setFolder(QStringLiteral("Working/"));
    rows->setTableName(QStringLiteral("Sotra%1_s.dat").arg(d));
    rows->CreateTable();
    rows->Open();
    auto dish = std::make_unique<DbTable>(QStringLiteral("DBTable_MCY0"));
    applyLayout(*dish, WorkspaceDishTable());
    dish->setFolder(QStringLiteral("Working/"));
    dish->setTableName(QStringLiteral("Sotra%1_M.dat").arg(d));
    dish->CreateTable();
    dish->Open();
    DbBulkWrite tx(*rows);
    for (const QString& meal : SumMealNames()) {
        dish->Append();
        dish->FieldByName(QStringLiteral("饭菜名称")).setAsString(meal + QStringLiteral("食谱"));
        dish->FieldByName(QStringLiteral("餐别")).setAsString(meal);
        dish->Post();
        for (int f = 0; f < foodsPerMeal; ++f) {
            rows->Append();
            rows->FieldByName(QStringLiteral("Name")).setAsString(names[int(g.bounded(int(names.size())))]);
            rows->FieldByName(QStringLiteral("用量")).setAsFloat(10 + g.bounded(200));
            rows->FieldByName(QStringLiteral("餐别")).setAsString(meal);
            rows->Post();
        }
    }
    tx.commit();
    days.push_back(std::move(rows));
    dishes.push_back(std::move(dish));
}
