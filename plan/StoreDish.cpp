#include "plan/StoreDish.h"

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"

namespace {

TDataModule1& dm() {
    return *DataModule1();
}

// Creates a missing library table in its layout, so that a program folder
// without a library can still take its first dish.
void createWhenMissing(DbTable& t, const QString& name, const TableLayout& layout) {
    t.Close();
    t.setFolder(QStringLiteral("CYLib/"));
    t.setTableName(name);
    if (t.Exists()) return;
    applyLayout(t, layout);
    t.CreateTable();
}

// The dish-library change handlers stay off while the library rows are
// written; the rename guard (FPanel_NT1) is cleared again at the end,
// the change tag (FPanel_NT2) stays set as the library window expects.
struct LibraryHandlersOff {
    LibraryHandlersOff() {
        windowMessages().dishNameGuard = 1;
    }
    ~LibraryHandlersOff() { windowMessages().dishNameGuard = 0; }
};

void closeLibrary() {
    dm().DBTable_CyBaseM.Close();
    dm().DBTable_CyBaseS.Close();
}

}  // namespace

LibraryDish ComputeLibraryDish(DbTable& planFoods, DbTable& foods, const QStringList& foodNames, int factor,
                               const NutrientSettings& daySettings) {
    LibraryDish dish;
    NutrientSettings s = daySettings;
    s.diners = 1;
    s.energyUnit = QStringLiteral("Kcal");
    const int keep = planFoods.RecNo();
    for (planFoods.First(); !planFoods.Eof(); planFoods.Next()) {
        LibraryIngredientRow row;
        row.code = planFoods.FieldByName(Field::Code).asString();
        row.name = planFoods.FieldByName(Field::Name).asString();
        row.foodKind = planFoods.FieldByName(Field::Category).asString();
        const std::optional<double> amount = planFoods.FieldByName(Field::Amount).optFloat();
        if (amount) {
            if (!LocateFood(foods, foodNames, row.name)) {
                dish.outcome = StoreDishOutcome::UnknownFood;
                dish.why = row.name;
                break;
            }
            const NutrientResult r =
                ComputeNutrientValues(ReadFoodContent(foods), *amount, factor, LibraryIngredient, s);
            if (!r.ok) {
                dish.outcome = StoreDishOutcome::ComputeFailed;
                dish.why = r.error;
                break;
            }
            const double grams = RoundToDecimals(4, *amount * factor);
            row.grams = grams;
            row.values = r.values;
            dish.total += grams;
            for (int k = 0; k < kNutrientCount; ++k) dish.sums[size_t(k)] += r.values[size_t(k)];
        }
        dish.rows.push_back(row);
    }
    planFoods.setRecNo(keep);
    // Sums of rounded values: cut the binary noise, not the values.
    dish.total = RoundToDecimals(4, dish.total);
    for (double& v : dish.sums) v = RoundToDecimals(4, v);
    return dish;
}

StoreDishOutcome StoreCurrentDish(const QString& categoryCaption) {
    RunState& rs = runState();
    TDataModule1& d = dm();
    DbTable& dishes = d.DBTable_MCY0;
    DbTable& planFoods = d.DBTable_CY0;
    const QString title = QStringLiteral("运行提示");
    if (rs.shown.onSummary() || !dishes.Active() || dishes.IsEmpty()) return StoreDishOutcome::NoDish;
    if (dishes.State() != DbState::Browse) dishes.Post();
    const QString name = dishes.FieldByName(Field::DishName).asString().trimmed();
    if (name.isEmpty()) return StoreDishOutcome::NoDish;

    const int number = CategoryIndexOf(categoryCaption);
    if (number < 0) return StoreDishOutcome::NoCategory;
    rs.shown.currentDishCategory = number;
    const QString numberText = QString::number(number);

    const QString unit = ReadWeightUnitName(CurrentDayIniPath());
    const int factor = WeightUnitFactor(unit);
    if (factor <= 0) {
        prompter().message(QString(), QStringLiteral("本次计算出现异常\r原因：重量单位取值为空"),
                           MsgIcon::Information, MbOk, MbOk);
        return StoreDishOutcome::NoWeightUnit;
    }

    LibraryHandlersOff handlersOff;
    if (planFoods.State() != DbState::Browse) planFoods.Post();
    FilterFoodsByDish();
    const LibraryDish dish =
        ComputeLibraryDish(planFoods, d.DBTable_SWCF, rs.names.FoodNameList, factor, ReadNutrientSettings());
    if (dish.outcome == StoreDishOutcome::UnknownFood) {
        ShowUnknownFoodMessage(dish.why);
        return dish.outcome;
    }
    if (dish.outcome == StoreDishOutcome::ComputeFailed) {
        prompter().message(QString(), dish.why, MsgIcon::Critical, MbOk, MbOk);
        return dish.outcome;
    }

    bool opened = false;
    try {
        if (EnsureSubfolder(QStringLiteral("CYLib"))) {
            createWhenMissing(d.DBTable_CyBaseM, QStringLiteral("CYBaseM.dat"), CYBaseMTable());
            createWhenMissing(d.DBTable_CyBaseS, QStringLiteral("CYBaseS.dat"), CYBaseSTable());
            createWhenMissing(d.DBTable_CyBaseT, QStringLiteral("CYBaseT.dat"), CYBaseTTable());
            opened = OpenCyLibFiles(QStringLiteral("CYBaseM.dat"), QStringLiteral("CYBaseS.dat"),
                                    QStringLiteral("CYBaseT.dat"));
        }
    } catch (const DbError&) {
        opened = false;
    }
    if (!opened) {
        closeLibrary();
        prompter().message(title, QStringLiteral("菜肴库打开失败(E062)"), MsgIcon::Critical, MbOk, MbOk);
        return StoreDishOutcome::LibraryClosed;
    }

    DbTable& m = d.DBTable_CyBaseM;
    DbTable& s = d.DBTable_CyBaseS;
    try {
        m.clearFilter();
        if (m.Locate(DbFilter::Equal(Field::Name, name))) {
            const QString caption = CategoryCaptionOf(m.FieldByName(Field::Category).asString());
            closeLibrary();
            prompter().message(title,
                               QStringLiteral("在“") + caption +
                                   QStringLiteral("”中，已有同名菜肴，不能重复存入。"),
                               MsgIcon::Warning, MbOk, MbOk);
            return StoreDishOutcome::Duplicate;
        }
        s.clearFilter();
        OpenUserCYName();
        DbTable& names = d.DBTable_CYName;
        if (!names.Active()) throw DbError(QStringLiteral("UserCYName.Dat cannot be opened"));
        const QString link = numberText + name;
        {
            // All three files or none.
            DbBulkWrite mWrite(m), sWrite(s), nWrite(names);
            m.Append();
            m.FieldByName(Field::Name).setAsString(name);
            m.FieldByName(Field::Category).setAsString(numberText);
            m.FieldByName(Field::Link).setAsString(link);
            for (int k = 0; k < kNutrientCount; ++k)
                m.FieldByName(nutrientFieldName(k + 1)).setAsFloat(dish.sums[size_t(k)]);
            m.FieldByName(Field::Total).setAsFloat(dish.total);
            m.FieldByName(Field::Margin).setAsInteger(45);
            m.Post();
            for (const LibraryIngredientRow& row : dish.rows) {
                s.Append();
                s.FieldByName(Field::Code).setAsString(row.code);
                s.FieldByName(Field::Ingredient).setAsString(row.name);
                if (!row.grams.isNull()) s.FieldByName(Field::Amount).setValue(row.grams);
                if (row.values)
                    for (int k = 0; k < kNutrientCount; ++k)
                        s.FieldByName(nutrientFieldName(k + 1)).setAsFloat((*row.values)[size_t(k)]);
                s.FieldByName(Field::Category).setAsString(numberText);
                s.FieldByName(Field::Group3).setAsString(row.foodKind);
                s.FieldByName(Field::Link).setAsString(link);
                s.Post();
            }
            names.Append();
            names.FieldByName(Field::Name).setAsString(name);
            names.FieldByName(Field::Category).setAsString(numberText);
            names.FieldByName(Field::Total).setAsFloat(dish.total);
            names.Post();
            mWrite.commit();
            sWrite.commit();
            nWrite.commit();
        }
    } catch (...) {
        for (DbTable* t : {&m, &s})
            if (t->Active() && t->State() != DbState::Browse) t->Cancel();
        closeLibrary();
        throw;
    }
    closeLibrary();
    // The typed-name search of dish names finds the new dish at once.
    LoadDishNames();
    d.DBTable_CyBaseM.Close();
    prompter().message(title, QStringLiteral("操作完成。"), MsgIcon::Information, MbOk, MbOk);
    return StoreDishOutcome::Stored;
}
