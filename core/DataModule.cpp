#include "core/DataModule.h"

#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/SilentViews.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "core/Workspaces.h"
#include "platform/Prompter.h"

namespace {

TDataModule1* g_instance = nullptr;

// The view while no window is registered: does nothing.
class SilentDataModuleView final : public SilentDataModuleMethods<DataModuleView> {};
SilentDataModuleView g_silent;
DataModuleView* g_view = nullptr;

const QString kInfoTitle = QStringLiteral("提示");

void setField(DbTable& t, const QString& field, const QVariant& v) {
    t.FieldByName(field).setValue(v);
}

void editRow(DbTable& t) {
    if (t.State() != DbState::Edit && t.State() != DbState::Insert) t.Edit();
}

QString weightUnit(TDataModule1& dm) {
    if (dm.RequireWeightUnit) return dm.RequireWeightUnit();
    return ReadWeightUnitName(CurrentDayIniPath());
}

void applyMarkDayChanged() {
    const MarkDayChangedResult r = MarkDayChanged();
    if (r.statusPanel2) workspaceView().SetStatusPanel(2, *r.statusPanel2);
}

}  // namespace

DataModuleView& dataModuleView() {
    return g_view ? *g_view : g_silent;
}
void setDataModuleView(DataModuleView* v) {
    g_view = v;
}

TDataModule1* DataModule1() {
    return g_instance;
}

TDataModule1::TDataModule1(QObject* parent) : QObject(parent) {
    DataModuleCreate();
    g_instance = this;
}

TDataModule1::~TDataModule1() {
    if (g_instance == this) g_instance = nullptr;
}

void TDataModule1::DataModuleCreate() {
    libraryRecomputePos = 1;

    applyLayout(DBTable_SWCF, FoodCompositionTable());
    for (DbTable* t : {&DBTable_CY0, &DBTable_CY7, &DBSave_CY, &DBTable_OldCY0})
        applyLayout(*t, WorkspaceFoodTable());
    applyLayout(DBTable_MCY0, WorkspaceDishTable());
    applyLayout(DBTable_MCY7, WorkspaceDishTable());
    applyLayout(DBSave_MCY, WorkspaceDishStagingTable());
    for (DbTable* t : {&DBTable_CyBaseM, &DBTable_TempM, &DBTable_PrintBJ}) applyLayout(*t, CYBaseMTable());
    applyLayout(DBTable_CyBaseS, CYBaseSTable());
    applyLayout(DBTable_TempS, CYBaseSTable());
    applyLayout(DBTable_CyBaseT, CYBaseTTable());
    applyLayout(DBTable_TempT, CYBaseTTable());
    applyLayout(DBTable_CX, ListCxTable());
    applyLayout(DBTable_CYName, UserCYNameTable());
    applyLayout(DBTable_XS, SwlbLastTable());
    applyLayout(DBTable_SWRank, FoodrankTable());
    applyLayout(DBTable_CYPE, CYPrintEditTable());

    // Persistent fields with change handlers.
    DBTable_CY0.FieldByName(Field::Amount).OnChange = [this](DbField& f) {
        FloatField_YL0Change(f);
    };
    DBTable_OldCY0.FieldByName(Field::Amount).OnChange = [this](DbField& f) {
        FloatField_YL0Change(f);
    };
    DBTable_MCY0.FieldByName(Field::DishName).OnChange = [this](DbField& f) {
        DBTable_MCY0NameChange(f);
    };

    DBTable_MCY0.AfterScroll = [this](DbTable& t) { DBTable_MCY0AfterScroll(t); };
    DBTable_MCY0.AfterPost = [this](DbTable& t) { DBTable_MCY0AfterPost(t); };
    DBTable_MCY7.AfterScroll = [this](DbTable& t) { DBTable_MCY7AfterScroll(t); };
    DBTable_CyBaseM.AfterScroll = [this](DbTable& t) { DBTable_CyBaseMAfterScroll(t); };
}

// ---------------------------------------------------------------------------
// Amount change

void TDataModule1::FloatField_YL0Change(DbField&) {
    RunState& rs = runState();
    if (isBusy(BusyMark::AmountRecalcOff)) return;
    const int r = DBTable_CY0.RecNo();
    DbTable& shown = rs.shown.onSummary() ? DBTable_CY7 : DBTable_CY0;
    const QString name = shown.Active() && shown.FieldCount() > 1 ? shown.Fields(1).asString() : QString();
    if (name.isEmpty()) {
        prompter().message(kInfoTitle, dataModuleView().FoodGridColumnTitle(0) + QStringLiteral("不能空缺！"),
                           MsgIcon::Information, MbOk, MbOk);
        return;
    }
    if (rs.shown.onSummary()) return;
    if (!DBTable_CY0.IsEmpty()) {
        Inst_Sotra(DBTable_MCY0.RecNo());
        AmountEntered();
        HoldAmountRecalc();
    }
    if (rs.shown.currentDishRecNo >= 1) DBTable_MCY0.setRecNo(rs.shown.currentDishRecNo);
    if (r >= 1) DBTable_CY0.setRecNo(r);
    Append_CYs(r);
}

void TDataModule1::AmountEntered() {
    // An open, empty list needs no emptying: closing and reopening it
    // costs two file opens per typed amount.
    // The same path spelt the same needs no look at the disk.
    const auto onListFile = [this] {
        const QString at = DBTable_CX.filePath();
        const QString list = programConfig().path(QStringLiteral("SdbFile/ListCx.dat"));
        return at == list || dbPathKey(at) == dbPathKey(list);
    };
    const bool listEmpty = DBTable_CX.Active() && !DBTable_CX.Filtered() && DBTable_CX.IsEmpty() && onListFile();
    if (!listEmpty) ResetListCx(DBTable_CX);
    applyMarkDayChanged();
    emit amountEntered();
}

void TDataModule1::Inst_Sotra(int dishRecNo) {
    ControlsOff off;
    const int foodRecNo = DBTable_CY0.RecNo();
    const QString u = weightUnit(*this);
    if (RecalcCurrentFood) RecalcCurrentFood(u);
    RestoreMealFilters(dishRecNo, foodRecNo);
    if (shownDay().entryMode == DishMode && dishRecNo >= 1) DBTable_MCY0.setRecNo(dishRecNo);
}

void TDataModule1::Append_CYs(int recNo) {
    RunState& rs = runState();
    if (!rs.shown.onSummary()) {
        if (recNo < DBTable_CY0.RecordCount()) {
            DBTable_CY0.setRecNo(recNo + 1);
            dataModuleView().SelectFoodGridColumn(1);
        } else {
            DBTable_CY0.Append();
            dataModuleView().StartNewFoodRowEntry();
        }
    }
}

// ---------------------------------------------------------------------------
// Day menu master/detail

void TDataModule1::DBTable_MCY0AfterScroll(DbTable& t) {
    RunState& rs = runState();
    // The category page holds the refresh off; the meal page lets it go.
    if (rs.shown.leftPage == 1)
        HoldResultRefresh();
    else
        GridsReady();
    if (rs.shown.entryMode != DishMode || rs.shown.leftPage == 1) return;
    if (!fieldText(t, Field::Meal).isEmpty()) rs.shown.currentDishRecNo = t.RecNo();
    DBTable_CY0.setFilter(DbFilter::Equal(Field::Link, fieldText(t, Field::Link)));
    dataModuleView().SetDishGridEditOptions();
}

void TDataModule1::DBTable_MCY7AfterScroll(DbTable& t) {
    const RunState& rs = runState();
    if (rs.shown.leftPage != 0 || rs.shown.entryMode != DishMode || isBusy(BusyMark::SummaryBuilding)) return;
    const QString link = fieldText(t, Field::Link);
    // Summary food rows without a dish carry a single blank as their link.
    DBTable_CY7.setFilter(
        DbFilter::Equal(Field::Link, link.isEmpty() ? QStringLiteral(" ") : link));
}

void TDataModule1::DBTable_MCY0AfterPost(DbTable& t) {
    if (t.RecordCount() > 0 && fieldText(t, Field::DishName).isEmpty()) t.Delete();
}

void TDataModule1::DBTable_MCY0NameChange(DbField& field) {
    RunState& rs = runState();
    if (isBusy(BusyMark::DishRenameOff)) return;
    DbTable& bound = rs.shown.onSummary() ? DBTable_MCY7 : DBTable_MCY0;
    const QString name = &bound == &field.table() ? field.asString()
                                                  : (bound.Active() ? bound.Fields(0).asString() : QString());
    currentDishName = name;
    if (name.isEmpty()) return;
    ControlsOff off;
    if (!rs.shown.onSummary()) {
        DbTable& dish = DBTable_MCY0;
        DbTable& food = DBTable_CY0;
        const QString current = GetCurrentMeal();
        QString oldKey = fieldText(dish, Field::Link);
        if (oldKey.isEmpty()) oldKey = current + name;
        QString meal = fieldText(dish, Field::Meal);
        if (meal.isEmpty()) meal = current;
        const QString newKey = meal + name;
        if (food.Active()) {
            if (oldKey != newKey) {
                // Each rewritten row stops matching the old key, so this ends.
                while (food.Locate(Field::Link, oldKey)) {
                    food.Edit();
                    setField(food, Field::Link, newKey);
                    setField(food, Field::Meal, meal);
                    food.Post();
                }
            } else {
                // Same key: only the meal can change; one pass, no rescans.
                food.First();
                while (!food.Eof()) {
                    if (fieldText(food, Field::Link) == oldKey && fieldText(food, Field::Meal) != meal) {
                        food.Edit();
                        setField(food, Field::Meal, meal);
                        food.Post();
                    }
                    food.Next();
                }
            }
        }
        editRow(dish);
        setField(dish, Field::Meal, meal);
        setField(dish, Field::Link, newKey);
        dish.Post();

        RestoreMealFilters(0, 0);
        dish.First();
        if (!dish.Locate(Field::Link, newKey)) dish.Last();
    }
    applyMarkDayChanged();
}

// ---------------------------------------------------------------------------
// Picked foods

void TDataModule1::Page_AddCY(int mode) {
    RunState& rs = runState();
    if (mode == 0) {
        const QString u = weightUnit(*this);
        try {
            if (rs.shown.entryMode == ListMode || DBTable_MCY0.IsEmpty()) AppendMealDishHeader();
            FoodEntered();
            GridsReady();
            std::optional<BusyScope> refreshOff(std::in_place, BusyMark::ResultRefresh);
            DbTable& food = DBTable_CY0;
            editRow(food);
            setField(food, Field::Code, fieldText(DBTable_CX, Field::Code));
            setField(food, Field::Name, fieldText(DBTable_CX, Field::Name));
            setField(food, Field::Category, fieldText(DBTable_CX, Field::Group3));
            if (fieldText(food, Field::Meal).isEmpty())
                setField(food, Field::Meal, GetCurrentMeal());
            if (fieldText(food, Field::Link).isEmpty())
                setField(food, Field::Link, fieldText(DBTable_MCY0, Field::Link));
            food.Post();
            if (food.FieldByName(Field::Amount).optFloat() && RecalcCurrentFood &&
                !RecalcCurrentFood(u))
                food.Last();
            if (AddFoodToQuickList) AddFoodToQuickList();
            applyMarkDayChanged();
            refreshOff.reset();
            dataModuleView().ShowAllCategoriesPressed();
        } catch (const std::exception&) {
            // The row keeps what was posted.
        }
        return;
    }

    DbTable& s = DBTable_CyBaseS;
    if (s.IsEmpty())
        s.Append();
    else
        editRow(s);
    setField(s, Field::Code, fieldText(DBTable_CX, Field::Code));
    setField(s, Field::Ingredient, fieldText(DBTable_CX, Field::Name));
    setField(s, Field::Group3, fieldText(DBTable_CX, Field::Group3));
    setField(s, Field::Category, QString::number(rs.shown.currentDishCategory));
    setField(s, Field::Link, fieldText(DBTable_CyBaseM, Field::Link));
    s.Post();
    RecalcDishTotals();
}

// ---------------------------------------------------------------------------
// Library dish totals

double TDataModule1::RoundNutrient(int nutrient, double value) {
    return RoundByTable(DishTotalRounding(), nutrient, value);
}

QString TDataModule1::DishPriceText(double cost, int margin) {
    // A margin of 100 % or more has no selling price.
    if (margin >= 100) return {};
    const double price = RoundHalfEven(cost / 1000.0 / (1.0 - margin / 100.0) * 100.0) / 100.0;
    return FloatToText(price);
}

void TDataModule1::AccumulateIngredientRow(std::array<double, 38>& sums, double& amount, double& cost) {
    DbTable& s = DBTable_CyBaseS;
    if (fieldText(s, Field::Code).isEmpty() || fieldText(s, Field::Ingredient).isEmpty()) return;
    for (int i = 0; i < 38 && i + 3 < s.FieldCount(); ++i)
        if (const auto v = s.Fields(i + 3).optFloat()) sums[size_t(i)] += *v;
    const auto qty = s.FieldByName(Field::Amount).optFloat();
    if (qty) amount += *qty;
    DbField* priceField = s.FindField(Field::UnitPrice);
    const auto price = priceField ? priceField->optFloat() : std::nullopt;
    if (qty && price) cost += *qty * *price;
}

void TDataModule1::RecalcDishTotals() {
    DbTable& s = DBTable_CyBaseS;
    const int rec = s.RecNo();
    std::array<double, 38> sums{};
    double amount = 0, cost = 0;
    if (s.RecordCount() == 1) {
        AccumulateIngredientRow(sums, amount, cost);
    } else {
        s.First();
        while (!s.Eof()) {
            AccumulateIngredientRow(sums, amount, cost);
            s.Next();
        }
    }
    WriteDishTotals(sums, amount, cost);
    if (rec >= 1) s.setRecNo(rec);
}

void TDataModule1::WriteDishTotals(const std::array<double, 38>& sums, double amount, double cost) {
    DbTable& m = DBTable_CyBaseM;
    // Without a dish row there is nothing to total (Edit would append one).
    if (!m.IsEmpty()) {
        editRow(m);
        setField(m, Field::Total, amount);
        // No margin, no price: an empty margin box never stands beside a price.
        DbField& margin = m.FieldByName(Field::Margin);
        setField(m, Field::SalePrice,
                 margin.isNull() ? QString() : DishPriceText(cost, int(margin.asInteger())));
        for (int i = 0; i < 38 && i + 3 < m.FieldCount(); ++i)
            m.Fields(i + 3).setValue(RoundNutrient(i + 1, sums[size_t(i)]));
        m.Post();
    }
}

// ---------------------------------------------------------------------------
// Library dish rename

QString DuplicateDishNameText(const QString& caption) {
    return QStringLiteral("在“") + caption + QStringLiteral("”中，已有相同菜肴名，不能重复录入。");
}

bool TDataModule1::DishNameExists(QString& name, int category) {
    if (name.isEmpty()) return false;
    int found = -1;
    for (int n = 0; n <= 15 && found < 0; ++n) {
        DBTable_CyBaseS.setFilter(DbFilter::Equal(Field::Link, QString::number(n) + name));
        if (DBTable_CyBaseS.RecordCount() > 0) found = n;
    }
    name = CategoryCaptionOf(QString::number(found >= 0 ? found : category));
    return found >= 0;
}

bool TDataModule1::RelinkDishRows(DbTable& master, DbTable& detail, int newCategory) {
    const QString dishName = fieldText(master, Field::Name);
    QString key = fieldText(master, Field::Link);
    if (key.isEmpty()) key = QString::number(shownDay().currentDishCategory) + dishName;
    const QString newKey = QString::number(newCategory) + dishName;
    // Scanning the rows of the old key: each rewrite takes the row out of the view.
    auto relink = [&](DbTable& t, bool withCategory) {
        t.setFilter(DbFilter::Equal(Field::Link, key));
        if (key == newKey) {
            if (!withCategory) return;
            for (t.First(); !t.Eof(); t.Next()) {
                t.Edit();
                setField(t, Field::Category, QString::number(newCategory));
                t.Post();
            }
            return;
        }
        while (!t.IsEmpty()) {
            t.First();
            t.Edit();
            setField(t, Field::Link, newKey);
            if (withCategory) setField(t, Field::Category, QString::number(newCategory));
            t.Post();
        }
    };
    if (detail.Active()) relink(detail, true);
    if (DBTable_CyBaseT.Active() && &detail != &DBTable_CyBaseT) relink(DBTable_CyBaseT, false);
    return true;
}

TDataModule1::DishRename TDataModule1::DBTable_CyBaseMNameChange() {
    RunState& rs = runState();
    const int c = rs.shown.currentDishCategory;
    DbTable& m = DBTable_CyBaseM;
    QString name = fieldText(m, Field::Name);
    if (DishNameExists(name, c)) {
        // A refused name changes nothing, so the library keeps whatever
        // change state it had: marking it unchanged would let the window
        // close without asking about earlier edits.
        prompter().message(
            kInfoTitle,
            DuplicateDishNameText(name), MsgIcon::Information, MbOk, MbOk);
        m.Cancel();
        return DishRename::Refused;
    }
    const QString category = fieldText(m, Field::Category);
    if (!category.isEmpty()) rs.shown.currentDishCategory = category.toInt();
    const int cat = rs.shown.currentDishCategory;
    RelinkDishRows(m, DBTable_CyBaseS, cat);
    editRow(m);
    const QString newKey = QString::number(cat) + fieldText(m, Field::Name);
    setField(m, Field::Link, newKey);
    setField(m, Field::Category, QString::number(cat));
    // A new dish starts at 45 %; a renamed one keeps the margin its price was made with.
    if (m.FieldByName(Field::Margin).isNull()) setField(m, Field::Margin, 45);
    DBTable_CyBaseS.setFilter(DbFilter::Equal(Field::Link, newKey));
    DBTable_CyBaseT.setFilter(DbFilter::Equal(Field::Link, newKey));
    rs.messages.dishNameState = 0;
    return DishRename::Done;
}

// ---------------------------------------------------------------------------
// Persons

bool TDataModule1::FindPersonByName(const QString& name) {
    DbTable& t = DBTable_Ry;
    if (!t.Active()) return false;
    for (t.First(); !t.Eof(); t.Next())
        if (fieldText(t, Field::Name).compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Shared dialogs

namespace {
int userDlg(const QString& title, const QString& message, const QStringList& buttons) {
    return prompter().choose(title, message, MsgIcon::Information, buttons, 0);
}
}  // namespace

int UserDlg1(const QString& message, const QStringList& buttons) {
    return userDlg(QStringLiteral("退出提示"), message, buttons);
}
int UserDlg2(const QString& message, const QStringList& buttons) {
    return userDlg(QStringLiteral("操作提示"), message, buttons);
}
int UserDlg3(const QString& message, const QStringList& buttons) {
    return userDlg(QStringLiteral("提示"), message, buttons);
}
int UserDlg_UpData(const QString& message, const QStringList& buttons) {
    return userDlg(QStringLiteral("升级提示"), message, buttons);
}
