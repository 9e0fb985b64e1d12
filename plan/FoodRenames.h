#pragma once
// Foods of the shipped table that now carry the name people type (大米, not
// 稻米). Days, dishes and quick lists saved before keep the former name, so
// the lookups by name and the typed-name search also know it.
#include <QList>
#include <QString>
#include <utility>

// The current name of a food renamed in the shipped table; empty for any
// other name. Exact text.
QString CurrentFoodName(const QString& formerName);
// The former name of a renamed food; empty for any other name.
QString FormerFoodName(const QString& currentName);
// Every rename as (former, current), in table order.
QList<std::pair<QString, QString>> FoodRenames();
