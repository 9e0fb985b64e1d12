#include "plan/PickLists.h"

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "plan/PlanGrids.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"

namespace {

// The library tables a picked dish is read from: the ones already open (the
// working copy of the dish windows), else those of CYLib/.
bool libraryTablesOpen(TDataModule1& d) {
    if (!d.DBTable_CyBaseM.Active() || !d.DBTable_CyBaseS.Active()) OpenCyLibTables();
    if (d.DBTable_CyBaseM.Active() && d.DBTable_CyBaseS.Active()) return true;
    prompter().message(QString(), QStringLiteral("数据文件打开失败，或丢失"), MsgIcon::Warning, MbOk, MbOk);
    return false;
}

// The dish walk reads every dish whatever category the library window shows;
// its filter comes back afterwards.
class AllLibraryDishes {
public:
    explicit AllLibraryDishes(DbTable& t) : t_(t), saved_(t.filter()) { t_.clearFilter(); }
    ~AllLibraryDishes() {
        if (t_.Active() && !saved_.isEmpty()) t_.setFilter(saved_);
    }
    AllLibraryDishes(const AllLibraryDishes&) = delete;
    AllLibraryDishes& operator=(const AllLibraryDishes&) = delete;

private:
    DbTable& t_;
    DbFilter saved_;
};

}  // namespace

QString PickListCaption(int kind) {
    return kind == PickDishes ? QStringLiteral("选择菜肴") : QStringLiteral("选择食物");
}

double PickedDishFactor() {
    return ReadOptionInteger(QStringLiteral("CYBase"), QStringLiteral("XZZL"), 1) == 1 ? 1.0 : 0.0;
}

bool EnterPickedRow(DbTable& list, int recNo, PickListTarget target) {
    TDataModule1* d = DataModule1();
    if (!d || !list.Active() || recNo < 1 || recNo > list.RecordCount()) return false;
    list.setRecNo(recNo);
    const QString name = list.FieldByName(Field::Name).asString();
    if (target == PickLibraryDishIntoMeal && !libraryTablesOpen(*d)) return false;

    int dishRec = 0, foodRec = 0;
    SaveRecordPositions(dishRec, foodRec);
    if (target == PickLibraryDishIntoMeal) {
        AllLibraryDishes all(d->DBTable_CyBaseM);
        EnterLibraryDish(name, QStringLiteral("1"), nullptr, PickedDishFactor());
    } else {
        d->Page_AddCY(target);
    }
    RestoreRecordPositions(dishRec, foodRec);
    return true;
}
