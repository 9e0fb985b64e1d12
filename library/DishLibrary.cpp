/*
 * Implements the dish library rules over the data module's three library tables: dish rows
 * (CyBaseM), ingredient rows (CyBaseS) and text rows (CyBaseT), tied together by a link key. Most
 * routines post or cancel pending edits first, then filter the detail tables to the current dish's
 * link or walk them and restore the record position. Ingredient rows are recomputed from the food
 * table through LocateFood and ComputeFoodNutrients inside runCommand, so a table error is
 * reported and counts as a failure. The whole-library recompute reads every link once, recomputes
 * each dish's rows, writes its totals once and resumes from dm.libraryRecomputePos after a
 * failure.
 */
#include "library/DishLibrary.h"

#include <QFileInfo>
#include <QHash>
#include <vector>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "library/FoodPicker.h"
#include "library/LibraryFile.h"
#include "library/UserFoodFile.h"
#include "plan/FoodNutrients.h"
#include "platform/CommandGuard.h"
#include "platform/DbTable.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"

namespace {


// Posts only an open table that is in edit or insert state; a browsing or closed table is left
// alone.
void post(DbTable& t) {
    if (t.Active() && (t.State() == DbState::Edit || t.State() == DbState::Insert)) t.Post();
}

}  // namespace

int DishLibraryChangeState() {
    return windowMessages().dishNameState;
}

void SetDishLibraryChangeState(int state) {
    windowMessages().dishNameState = state;
}

// Without a file, 16 empty captions and no buttons. Otherwise caption i comes from section i+1,
// and `shown` lists only captioned categories: captions in sections 1 and 3 give shown {0, 2}.
CategoryButtons ReadCategoryButtons(const QString& path) {
    CategoryButtons b;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        b.missing = true;
        for (int i = 0; i < 16; ++i) b.captions << QString();
        return b;
    }
    const IniFile ini(path);
    for (int i = 0; i < 16; ++i) {
        const QString c = ini.readString(QString::number(i + 1), QStringLiteral("Caption"));
        b.captions << c;
        if (!c.isEmpty()) b.shown << i;
    }
    return b;
}

QString CategoryStatusText(int category, const QStringList& captions, int count) {
    const QString n = QString::number(count);
    // "All dishes" always states its count, even 0, while an empty single category gives empty
    // text.
    if (category == 16) return QStringLiteral(" 全部 ") + n + QStringLiteral(" 种菜肴");
    if (count == 0) return {};
    if (category >= 0 && category < captions.size() && !captions[category].isEmpty())
        return QStringLiteral(" ") + captions[category] + QStringLiteral(" ") + n + QStringLiteral(" 种菜肴");
    // An unnamed category is shown by its 1-based number: category 4 reads "分类5(未命名)".
    return QStringLiteral(" 分类") + QString::number(category + 1) + QStringLiteral("(未命名) ") + n +
           QStringLiteral(" 种菜肴");
}

std::optional<int> ParseStandardWeight(const QString& t) {
    bool ok = false;
    // Trimmed, so " 150 " gives 150. Empty text, "1.5", "0" or "-5" give nullopt.
    const int v = t.trimmed().toInt(&ok);
    if (!ok || v < 1) return std::nullopt;
    return v;
}

int ReadStandardWeight() {
    // Label mode fixes the standard weight at 100, whatever the option holds.
    if (programConfig().labelMode()) return 100;
    return ParseStandardWeight(ReadOptionString(QStringLiteral("CYBase"), QStringLiteral("CYZL")))
        .value_or(100);
}

int PerStandardWeightDecimals(int nutrient) {
    return DishPerStandardWeightRounding().decimalsOf(nutrient);
}

QString PerStandardWeightText(int nutrient, double value, double total, int standardWeight,
                              const QString& energyUnit) {
    // A total of 0 or less returns "0" before any division.
    if (total <= 0) return QStringLiteral("0");
    // For example, standard weight 100, total 250 g and value 20 give 8 before rounding.
    return LibraryValueText(DishPerStandardWeightRounding(), nutrient, double(standardWeight) / total * value,
                            energyUnit);
}

std::array<std::optional<QString>, 38> DishPerStandardWeight(DbTable& dishes, int standardWeight,
                                                             const QString& energyUnit) {
    std::array<std::optional<QString>, 38> out{};
    // Every entry stays nullopt for a closed or empty table, or when the row has no 总量.
    if (!dishes.Active() || dishes.IsEmpty()) return out;
    DbField* totalField = dishes.FindField(Field::Total);
    const std::optional<double> total = totalField ? totalField->optFloat() : std::nullopt;
    if (!total) return out;
    // Columns Y01..Y38 fill indexes 0..37; a missing or null column stays nullopt.
    for (int n = 1; n <= 38; ++n) {
        DbField* f = dishes.FindField(QStringLiteral("Y%1").arg(n, 2, 10, QLatin1Char('0')));
        const std::optional<double> v = f ? f->optFloat() : std::nullopt;
        if (v) out[size_t(n - 1)] = PerStandardWeightText(n, *v, *total, standardWeight, energyUnit);
    }
    return out;
}

QString DishLibraryEnergyUnit() {
    const QString unit = ReadOptionString(QStringLiteral("能量单位"), QStringLiteral("Name"));
    return unit.isEmpty() ? QStringLiteral("Kcal") : unit;
}

namespace {

constexpr int kEnergy = 2;

// An exact, case-sensitive match: "MJ" or "mj" are not megajoules here.
bool inMegajoules(const QString& unit) {
    return unit == QLatin1String("Mj");
}

}  // namespace

QString LibraryValueText(const RoundingTable& table, int nutrient, double value, const QString& energyUnit) {
    if (nutrient != kEnergy) return RoundedTextByTable(table, nutrient, value);
    const double v = value * EnergyUnitFactor(energyUnit);
    // A tenth of a megajoule is 24 kcal: megajoules keep two decimals.
    return inMegajoules(energyUnit) ? FloatToText(RoundToDecimals(2, v))
                                    : RoundedTextByTable(table, nutrient, v);
}

QString StoredValueText(int nutrient, double value, const QString& energyUnit) {
    // Non-energy values, and energy whose unit factor is 1, are shown exactly as stored.
    if (nutrient != kEnergy || EnergyUnitFactor(energyUnit) == 1.0) return FloatToText(value);
    const double v = value * EnergyUnitFactor(energyUnit);
    // Adding 0.0 turns a rounded negative zero into plain zero, so no "-0" is shown.
    return FloatToText(inMegajoules(energyUnit) ? RoundToDecimals(2, v) : RoundHalfEven(v) + 0.0);
}

int DishTextCapacity(TDataModule1& dm, const QString& field) {
    auto capacity = [](const DbFieldDef& f) {
        // A string field keeps its declared size; any other type (the memo) the fixed byte count.
        return f.type == DbFieldType::String ? f.size : kDishMemoTextBytes;
    };
    DbTable& t = dm.DBTable_CyBaseT;
    // The open table's definition wins. Otherwise the created layout is searched by name,
    // case-insensitively, and an unknown field gives 0.
    if (DbField* f = t.Active() ? t.FindField(field) : nullptr) return capacity(f->def());
    for (const DbFieldDef& d : CYBaseTTable().fields)
        if (d.name.compare(field, Qt::CaseInsensitive) == 0) return capacity(d);
    return 0;
}

QString DishTextCapacityHint(int bytes) {
    // Two bytes per Chinese character: 250 bytes reads as 125 characters.
    return QStringLiteral("可记录%1个汉字（%2个字符）").arg(bytes / 2).arg(bytes);
}

QString DishTextCutText(int bytes) {
    return QStringLiteral("此处只能记录%1个汉字（%2个字符），多出的文字没有录入。").arg(bytes / 2).arg(bytes);
}

bool DishNameFits(const QString& name) {
    return FoodNameFits(name);
}

QString DishNameRefusedText() {
    return QStringLiteral("菜肴名称不能含有换行、制表等控制字符，未采用。");
}

QString WindowDishPriceText(double cost, int margin) {
    if (margin >= 100) return {};  // no price sells at a margin of 100 % or more
    // For example, cost 5000 and margin 20 give 5000 / 1000 / 0.8 = 6.25.
    return FloatToText(RoundToDecimals(2, cost / 1000.0 / (1.0 - margin / 100.0)));
}

bool RecalcDishPrice(TDataModule1& dm) {
    DbTable& s = dm.DBTable_CyBaseS;
    DbTable& m = dm.DBTable_CyBaseM;
    // Pending edits are posted first, so the sum sees the values just typed.
    post(s);
    post(m);
    post(dm.DBTable_CyBaseT);
    if (m.IsEmpty()) return false;
    double cost = 0;
    const int rec = s.RecNo();
    // Walks the ingredient table under its current filter. A row missing either 单价 or 用量 adds
    // nothing.
    for (s.First(); !s.Eof(); s.Next()) {
        DbField* price = s.FindField(Field::UnitPrice);
        const auto p = price ? price->optFloat() : std::nullopt;
        const auto a = s.FieldByName(Field::Amount).optFloat();
        if (p && a) cost += *p * *a;
    }
    // Returns the cursor to the row it was on; rec below 1 (no row) leaves it.
    if (rec >= 1) s.setRecNo(rec);
    DbField& margin = m.FieldByName(Field::Margin);
    m.Edit();
    m.FieldByName(Field::SalePrice)
        .setAsString(margin.isNull() ? QString() : WindowDishPriceText(cost, int(margin.asInteger())));
    m.Post();
    return true;
}

void FilterDishDetails(TDataModule1& dm) {
    // Without an open dish table the link is empty, and both detail tables then show only rows
    // with an empty link.
    const QString link = dm.DBTable_CyBaseM.Active() ? fieldText(dm.DBTable_CyBaseM, Field::Link) : QString();
    for (DbTable* t : {&dm.DBTable_CyBaseS, &dm.DBTable_CyBaseT})
        if (t->Active()) t->setFilter(DbFilter::Equal(Field::Link, link));
}

void PostOrCancelPendingRows(TDataModule1& dm) {
    DbTable& s = dm.DBTable_CyBaseS;
    // Acts only on a row being edited or inserted.
    if (s.Active() && s.State() != DbState::Browse && s.State() != DbState::Inactive) {
        // A row without a food is nothing the user entered: it goes.
        if (fieldText(s, Field::Ingredient).isEmpty())
            s.Cancel();
        else
            s.Post();
    }
    post(dm.DBTable_CyBaseT);
    post(dm.DBTable_CyBaseM);
}

namespace {

// The current ingredient row from the food table; the dish totals too when
// `withTotals` (the whole-library walk totals each dish once, after its rows).
bool recalcRow(TDataModule1& dm, const NutrientSettings& settings, bool withTotals) {
    DbTable& s = dm.DBTable_CyBaseS;
    // Both a food code and a name are needed before the food table is searched.
    if (fieldText(s, Field::Code).isEmpty() || fieldText(s, Field::Ingredient).isEmpty()) {
        prompter().info(QString(), QStringLiteral("未输入配料名称"));
        return false;
    }
    bool ok = false;
    // `ran` is false when the table work raised an error. `ok` stays false when the food is
    // unknown, so either case returns false.
    const bool ran = runCommand([&] {
        MarkDishLibraryChanged();
        const double amount = s.FieldByName(Field::Amount).optFloat().value_or(0);
        const QString food = fieldText(s, Field::Ingredient);
        if (!LocateFood(food)) {
            prompter().info(QString(), QStringLiteral("此食物名称有误，或不存在！\r\r菜肴名称：") +
                                           fieldText(dm.DBTable_CyBaseM, Field::Name) +
                                           QStringLiteral("\r") + QStringLiteral("食物名称：") + food +
                                           QStringLiteral("\r") + QStringLiteral("\r") +
                                           QStringLiteral("请改正食物名称，重新输入。"));
            return;
        }
        ComputeFoodNutrients(1, LibraryIngredient, amount, s, dm.DBTable_SWCF, settings);
        // The whole-library walk passes false and writes each dish's totals once, after all its
        // rows.
        if (withTotals) dm.RecalcDishTotals();
        ok = true;
    });
    // A table error was reported by the boundary: the row is not computed.
    if (!ran && s.Active() && s.State() != DbState::Browse) s.Cancel();
    return ran && ok;
}

}  // namespace

bool RecalcIngredientRow(TDataModule1& dm) {
    return recalcRow(dm, ReadNutrientSettings(), true);
}

void RecalcDishIngredients(TDataModule1& dm) {
    DbTable& s = dm.DBTable_CyBaseS;
    if (!s.Active() || s.IsEmpty()) return;
    // The cursor position is saved and restored after the walk.
    const int rec = s.RecNo();
    const NutrientSettings settings = ReadNutrientSettings();
    for (s.First(); !s.Eof(); s.Next()) {
        // An unknown food is skipped without a message, leaving that row's values as they were.
        if (!LocateFood(fieldText(s, Field::Ingredient))) continue;
        ComputeFoodNutrients(1, LibraryIngredient, s.FieldByName(Field::Amount).optFloat().value_or(0), s,
                             dm.DBTable_SWCF, settings);
    }
    if (rec >= 1) s.setRecNo(rec);
}

void LinkDishTextRow(TDataModule1& dm, bool newDish) {
    DbTable& t = dm.DBTable_CyBaseT;
    const QString link = fieldText(dm.DBTable_CyBaseM, Field::Link);
    // A closed text table or a dish without a key (no name yet) gets no text row.
    if (!t.Active() || link.isEmpty()) return;
    // A new dish, or one without a text row, appends one. Otherwise the row shown, still filtered
    // to the old key, is moved to the new key.
    if (newDish || t.IsEmpty())
        t.Append();
    else
        t.Edit();
    t.FieldByName(Field::Link).setAsString(link);
    t.Post();
    // Refiltered to the new key, so the row just written stays in view.
    t.setFilter(DbFilter::Equal(Field::Link, link));
}

int DishOwnCategory(DbTable& dishes) {
    bool ok = false;
    const int own = fieldText(dishes, Field::Category).trimmed().toInt(&ok);
    // An empty or non-numeric 类别, as on a new row, falls back to the category the window shows.
    return ok ? own : shownDay().currentDishCategory;
}

bool DishKeyTaken(TDataModule1& dm, int category, const QString& name) {
    const QString number = QString::number(category);
    // The key is the category number followed by the name: category 3 and "炒青菜" give "3炒青菜".
    const QString key = number + name;
    LibraryFile dishes(dm.DBTable_CyBaseM, CYBaseMTable(), QStringLiteral("CYBaseM.dat"));
    LibraryFile ingredients(dm.DBTable_CyBaseS, CYBaseSTable(), QStringLiteral("CYBaseS.dat"));
    LibraryFile texts(dm.DBTable_CyBaseT, CYBaseTTable(), QStringLiteral("CYBaseT.dat"));
    // A dish counts by key, or by the same 类别 and name. The current dish row is excluded by its
    // row id, so a dish keeping its own key is not refused.
    const DbFilter sameDish = DbFilter::Equal(Field::Link, key) ||
                              (DbFilter::Equal(Field::Category, number) && DbFilter::Equal(Field::Name, name));
    return dishes.holdsRow(sameDish, CurrentRowId(dm.DBTable_CyBaseM)) ||
           ingredients.holdsRow(DbFilter::Equal(Field::Link, key)) || texts.holdsRow(DbFilter::Equal(Field::Link, key));
}

void DeleteDishRows(TDataModule1& dm) {
    DbTable& m = dm.DBTable_CyBaseM;
    DbTable& s = dm.DBTable_CyBaseS;
    DbTable& t = dm.DBTable_CyBaseT;
    const QString link = fieldText(m, Field::Link);
    // A pending edit is cancelled before refiltering. The first row is then deleted until the
    // dish's view is empty.
    if (s.Active()) {
        if (s.State() != DbState::Browse) s.Cancel();
        s.setFilter(DbFilter::Equal(Field::Link, link));
        while (!s.IsEmpty()) {
            s.First();
            s.Delete();
        }
    }
    if (t.Active()) {
        if (t.State() != DbState::Browse) t.Cancel();
        t.setFilter(DbFilter::Equal(Field::Link, link));
        while (!t.IsEmpty()) {
            t.First();
            t.Delete();
        }
    }
    // The dish row goes last, after its ingredient and text rows; `link` was read before any
    // deletion.
    if (m.State() != DbState::Browse) m.Cancel();
    if (!m.IsEmpty()) m.Delete();
}

bool EnterQuickIngredient(TDataModule1& dm, const QString& name, bool replace) {
    // An empty name returns false without a message.
    if (name.isEmpty()) return false;
    if (!LocateFood(name)) {
        prompter().message(QStringLiteral("警告"), QStringLiteral("食物查找失败！可更新食物名称再试一次。"),
                           MsgIcon::Warning, MbOk, MbOk);
        return false;
    }
    // The callback recomputes the dish totals after the ingredient is entered.
    EnterIngredient(dm.DBTable_SWCF, dm.DBTable_CyBaseM, dm.DBTable_CyBaseS, replace,
                    [&dm] { dm.RecalcDishTotals(); });
    MarkDishLibraryChanged();
    return true;
}

namespace {

// Runs one write of the dish totals as a row's recompute runs: a table error
// is reported by the boundary and counts as a failed row.
bool writeTotals(TDataModule1& dm, const std::array<double, 38>& sums, double amount, double cost) {
    // False when WriteDishTotals raised an error.
    return runCommand([&] { dm.WriteDishTotals(sums, amount, cost); });
}

}  // namespace

RecomputeRun RecomputeWholeLibrary(TDataModule1& dm, const std::function<void(int, int)>& progress) {
    DbTable& m = dm.DBTable_CyBaseM;
    DbTable& s = dm.DBTable_CyBaseS;
    RecomputeRun run;
    run.dishes = m.RecordCount();
    // A saved start outside 1..dishes, for example after dishes were deleted, restarts at the
    // first dish.
    int start = dm.libraryRecomputePos;
    if (start < 1 || start > run.dishes) start = 1;
    // The position counts the dishes done before the start.
    run.position = start - 1;
    const NutrientSettings settings = ReadNutrientSettings();
    // One transaction per table for the walk: the rows are posted one by one
    // as before, the file is synced once.
    DbBulkWrite bulkS(s), bulkM(m);
    // The rows of each dish from one read of the whole ingredient table, in
    // the order a filter on the dish's link shows them (a filter per dish
    // scans the whole table each time). An empty link selects the rows
    // without one, as that filter does.
    QHash<QString, std::vector<int>> rowsOf;  // link -> record numbers, ascending
    // The filter is cleared so the record numbers stored below are positions in the unfiltered
    // table, which the walk's setRecNo relies on. Null links are grouped under the empty key.
    if (start <= run.dishes) {
        s.clearFilter();
        const QVariantList links = s.columnValues(Field::Link);
        for (int i = 0; i < int(links.size()); ++i)
            rowsOf[links[i].isNull() ? QString() : links[i].toString()].push_back(i + 1);
    }
    // A dish with no ingredient rows uses this empty list and writes no totals.
    const std::vector<int> noRows;
    // Leaves the ingredient table showing the dish's rows, at its `at`-th row.
    auto showDish = [&](int at) {
        s.setFilter(DbFilter::Equal(Field::Link, fieldText(m, Field::Link)));
        if (at >= 1) s.setRecNo(at);
    };
    for (int rec = start; rec <= run.dishes; ++rec) {
        m.setRecNo(rec);
        const auto found = rowsOf.constFind(fieldText(m, Field::Link));
        const std::vector<int>& rows = found == rowsOf.constEnd() ? noRows : *found;
        // The totals once, from the rows as recomputed: what totalling after
        // every row left after the last one.
        std::array<double, 38> sums{};
        double amount = 0, cost = 0;
        int done = 0;
        for (const int row : rows) {
            s.setRecNo(row);
            // False stops the walk. A row without a food or an unknown food shows its message
            // first.
            if (!recalcRow(dm, settings, false)) {
                // The rows done so far stand in the dish's totals, the others as they were.
                if (done > 0) {
                    // The rows not recomputed add their stored values. With 5 rows and a failure
                    // at the third, rows 1–2 count as recomputed and rows 3–5 as stored. If the
                    // first row fails, the totals stay untouched.
                    for (size_t i = size_t(done); i < rows.size(); ++i) {
                        s.setRecNo(rows[i]);
                        dm.AccumulateIngredientRow(sums, amount, cost);
                    }
                    writeTotals(dm, sums, amount, cost);
                }
                // The ingredient view is left on the failing row. After two rows are done, that is
                // the dish's third row.
                showDish(done + 1);
                // The failing dish becomes the next run's start.
                dm.libraryRecomputePos = rec;
                run.position = rec - 1;
                return run;
            }
            dm.AccumulateIngredientRow(sums, amount, cost);
            ++done;
            // Called after each row, with the dishes done so far and the rows done in this dish.
            if (progress) progress(run.position, done);
        }
        // A failed totals write also stops the walk, leaving the view on the dish's last row.
        if (done > 0 && !writeTotals(dm, sums, amount, cost)) {
            showDish(done);
            dm.libraryRecomputePos = rec;
            run.position = rec - 1;
            return run;
        }
        run.position = rec;
        if (progress) progress(run.position, done);
    }
    // After the walk, the ingredient table again shows the rows of the last dish, without moving
    // its cursor.
    if (start <= run.dishes) showDish(0);
    // The next run covers the whole library again.
    dm.libraryRecomputePos = 1;
    run.completed = true;
    return run;
}
