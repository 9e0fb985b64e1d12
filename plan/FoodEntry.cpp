/*
 * Implements the food entry window's logic. It builds a fixed two-level category tree and its
 * table filters, keeps the recently entered foods in SdbFile/Foodrank.dat, and enters a picked
 * food into the shown day's meal or into a quick list. FormShow starts the entry hold, loads the
 * recent foods into recent_ and stored_, and fills rows_ for a group node. ListCategory and
 * FindFood refill rows_ by walking the food table under a filter, always with the stored recent
 * foods first. EnterClick checks the row and the host's meal check, then EnterFood writes the
 * food, promotes it in recent_ and rewrites Foodrank.dat.
 */
#include "plan/FoodEntry.h"


#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "plan/FoodRenames.h"
#include "plan/QuickLists.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"
#include "platform/TextCodec.h"

namespace {

const QString kWarning = QStringLiteral("警告");
const QString kInformation = QStringLiteral("提示");

// Splits a '|'-separated UTF-16 literal; both the tree's sub-groups and the quick-list rule values
// are held this way.
QStringList split(const char16_t* list) {
    return QString::fromUtf16(list).split(u'|');
}

}  // namespace

// --- Food category tree ----------------------------------------------------------

const QList<FoodCategoryGroup>& FoodCategoryTree() {
    // Built once on first call. A group's index in this list is the `group` of its tree nodes. The
    // texts must equal the table's 类别1/类别2 values exactly, since the filter tests for equality.
    static const QList<FoodCategoryGroup> tree = {
        {QStringLiteral("谷类及制品"), split(u"小麦|稻米|玉米|大麦|小米，黄米|其它谷类")},
        {QStringLiteral("薯类、淀粉及制品"), split(u"薯类|淀粉类")},
        {QStringLiteral("干豆类及制品"), split(u"大豆|绿豆|赤豆|芸豆|蚕豆|其它干豆")},
        {QStringLiteral("蔬菜类及其制品"),
         split(u"根菜类|鲜豆类|茄果、瓜菜类|葱蒜类|嫩茎、叶、花菜类|水生蔬菜类|薯芋类|野生蔬菜类")},
        {QStringLiteral("菌藻类"), split(u"菌类|藻类")},
        {QStringLiteral("水果类及制品"), split(u"仁果类|核果类|浆果类|柑橘类|热带、亚热带水果|瓜果类")},
        {QStringLiteral("坚果、种子类"), split(u"树坚果|种子")},
        {QStringLiteral("畜肉类及制品"), split(u"猪|牛|羊|驴|马|其它畜肉")},
        {QStringLiteral("禽肉类及制品"), split(u"鸡|鸭|鹅|火鸡|其它禽肉")},
        {QStringLiteral("乳类及制品"), split(u"液态乳|奶粉|酸奶|奶酪|奶油|其它乳品")},
        {QStringLiteral("蛋类及制品"), split(u"鸡蛋|鸭蛋|鹅蛋|鹌鹑蛋")},
        {QStringLiteral("鱼虾蟹贝类"), split(u"鱼|虾|蟹|贝|其它水产")},
        {QStringLiteral("婴幼儿食品"), split(u"婴幼儿配方乳品|婴幼儿补充谷物")},
        {QStringLiteral("小吃、甜饼"), split(u"小吃|蛋糕、甜点")},
        {QStringLiteral("速食食品"), split(u"方便食品|休闲食品")},
        {QStringLiteral("糖、蜜饯类"), split(u"糖|糖果|蜜饯")},
        {QStringLiteral("饮料类"), split(u"碳酸饮料|果汁及果汁饮料|蔬菜汁饮料|含乳饮料|植物蛋白饮料|"
                                         u"茶叶及茶饮料|固体饮料|冰棒、冰激凌类|其它软饮料")},
        {QStringLiteral("含酒精饮料"), split(u"发酵酒|蒸馏酒|露酒")},
        {QStringLiteral("油脂类"), split(u"动物油脂|植物油")},
        {QStringLiteral("调味品类"), split(u"酱油|醋|酱|腐乳|咸菜类|香辛料|盐、味精及其它")},
        {QStringLiteral("药食两用食物及其它"), split(u"药食两用植物|其他")},
    };
    return tree;
}

FoodTreeNode FoodGroupNode(int group) {
    // `group` must be a valid index into the tree; `sub` -1 marks a group node.
    return {FoodCategoryTree().at(group).name, 0, group, -1};
}

FoodTreeNode FoodSubGroupNode(int group, int sub) {
    return {FoodCategoryTree().at(group).subGroups.at(sub), 1, group, sub};
}

// For example, the first group gives node 0 (level 0) followed by its six sub-group nodes (level
// 1, sub 0..5), then the second group starts.
QList<FoodTreeNode> FoodCategoryNodes() {
    QList<FoodTreeNode> nodes;
    const auto& tree = FoodCategoryTree();
    for (int g = 0; g < tree.size(); ++g) {
        nodes << FoodGroupNode(g);
        for (int s = 0; s < tree[g].subGroups.size(); ++s) nodes << FoodSubGroupNode(g, s);
    }
    return nodes;
}

DbFilter FoodCategoryFilter(const FoodTreeNode& node) {
    // A level-0 node filters on 类别1 and any other level on 类别2, both by the node's text.
    return DbFilter::Equal(node.level == 0 ? Field::Group1 : Field::Group2, node.text);
}

// --- Recently entered foods ------------------------------------------------------

void PromoteRecentFood(QStringList& list, const QString& name) {
    // For example, [A, B, C] with C gives [C, A, B]. A name not in the list is prepended, so the
    // list grows by one.
    const qsizetype i = list.indexOf(name);
    if (i >= 0) list.removeAt(i);
    list.prepend(name);
}

QStringList RecentFoodsFirst(QStringList names, const QStringList& recent) {
    // Walking the recent list backwards and moving each hit to the front
    // leaves the hits in recent order ahead of the rest.
    for (qsizetype i = recent.size() - 1; i >= 0; --i) {
        const qsizetype at = names.indexOf(recent[i]);
        // A hit already at index 0 needs no move, and -1 means the name is absent. For example,
        // names [x, a, b] with recent [b, a]: a moves first, giving [a, x, b], then b, giving [b,
        // a, x]. Only the first occurrence of a repeated name moves.
        if (at > 0) names.move(at, 0);
    }
    return names;
}

namespace {

// Whatever file the table had open, it is closed before it is given the Foodrank layout.
void pointAtFoodrank(DbTable& table) {
    table.Close();
    applyLayout(table, FoodrankTable());
}

// `emptyFirst` is true only when storing, so the file is emptied before the rewrite. OpenTableAt's
// own result is passed through; only a thrown DbError is turned into this warning and false.
bool openFoodrank(DbTable& table, bool emptyFirst) {
    pointAtFoodrank(table);
    try {
        return OpenTableAt(table, QStringLiteral("SdbFile/"), QStringLiteral("Foodrank.dat"), emptyFirst);
    } catch (const DbError&) {
        // Emptying failed: the file is there but not usable.
        table.Close();
        prompter().message(kWarning, QStringLiteral("数据文件打开失败，或丢失"), MsgIcon::Warning, MbOk,
                           MbOk);
        return false;
    }
}

}  // namespace

bool LoadRecentFoods(DbTable& table, QStringList& out) {
    // Cleared first, so every failure path returns with `out` empty.
    out.clear();
    if (!openFoodrank(table, false)) return false;
    try {
        // The filter is cleared so every stored row is read. The first row is the most recent
        // food, because StoreRecentFoods writes the list front first.
        table.clearFilter();
        for (table.First(); !table.Eof(); table.Next()) out << table.FieldByName(Field::RankFood).asString();
    } catch (const DbError&) {
        out.clear();
        table.Close();
        prompter().message(kWarning, QStringLiteral("数据文件打开失败，或丢失"), MsgIcon::Warning, MbOk,
                           MbOk);
        return false;
    }
    return true;
}

bool StoreRecentFoods(DbTable& table, const QStringList& list) {
    if (!openFoodrank(table, true)) return false;
    try {
        DbBulkWrite bulk(table);
        // The table was emptied on opening, so it ends up holding exactly these rows. For example,
        // a 150-name list writes its first 101 names.
        for (int i = 0; i < list.size() && i < kRecentFoodsStored; ++i) {
            table.Append();
            table.FieldByName(Field::RankFood).setAsString(list[i]);
            table.Post();
        }
        bulk.commit();
    } catch (const DbError&) {
        // Only the record in progress is cancelled; the table stays open and false tells the
        // caller that stored_ must not change.
        if (table.Active()) table.Cancel();
        prompter().message(kWarning, QStringLiteral("数据文件打开失败，或丢失"), MsgIcon::Warning, MbOk,
                           MbOk);
        return false;
    }
    return true;
}

// --- Quick lists -------------------------------------------------------------------

namespace {

// `values` is a '|'-separated list. `duplicateText` completes the warning shown when a food is
// already on that list.
struct QuickRule {
    bool bySubGroup;  // the rule tests 类别2, else 类别1
    const char16_t* values;
    const char16_t* duplicateText;
};

// Order matters, because the first rule that matches wins; rule k is quick list k + 1.
const QuickRule kQuickRules[8] = {
    {false, u"谷类及制品|薯类、淀粉及制品|干豆类及制品|小吃、甜饼|速食食品", u"在[谷薯豆类]中已经存在！"},
    {true, u"嫩茎、叶、花菜类|水生蔬菜类|野生蔬菜类", u"在[嫩茎叶花菜类]中已经存在！"},
    {true, u"茄果、瓜菜类|鲜豆类", u"在[茄果瓜菜类]中已经存在！"},
    {true, u"根菜类|葱蒜类|薯芋类|菌类|藻类", u"在[根茎菌藻类]中已经存在！"},
    {false, u"水果类及制品|坚果、种子类", u"在[干鲜果品类]中已经存在！"},
    {false, u"畜肉类及制品|禽肉类及制品", u"在[畜禽肉类]中已经存在！"},
    {false, u"乳类及制品|蛋类及制品|鱼虾蟹贝类|婴幼儿食品", u"在[水产蛋奶类]中已经存在！"},
    {false, u"饮料类|含酒精饮料|糖、蜜饯类|油脂类|调味品类|药食两用食物及其它",
     u"在[油糖调味品及其他类]中已经存在！"},
};

}  // namespace

// For example, 类别1 "蔬菜类及其制品" with 类别2 "鲜豆类": rule 0 tests 类别1 and misses, rule 1 tests 类别2 and
// misses, rule 2 matches, so the result is 3. An empty category never matches.
int FoodQuickListGroup(const QString& category1, const QString& category2) {
    for (int k = 0; k < 8; ++k) {
        const QString& value = kQuickRules[k].bySubGroup ? category2 : category1;
        if (!value.isEmpty() && split(kQuickRules[k].values).contains(value)) return k + 1;
    }
    return 0;
}

// --- The window's logic ------------------------------------------------------------

FoodEntryTables FoodEntryTables::of(TDataModule1& dm) {
    // The session goes to the window's own recent-food table.
    return {&dm.DBTable_SWCF, &dm.DBTable_CY0, &dm.DBTable_MCY0, &dm.DBISAMSession1};
}

FoodEntryHost::~FoodEntryHost() = default;

// rank_ is a separate DbTable on the given session, so reading and rewriting Foodrank.dat does not
// move the shared food or day tables.
FoodEntry::FoodEntry(const FoodEntryTables& tables, FoodEntryHost& host)
    : t_(tables), host_(host), rank_(std::make_unique<DbTable>(nullptr, tables.session)) {}

FoodEntry::~FoodEntry() = default;

void FoodEntry::FormShow(const std::optional<FoodTreeNode>& selected) {
    recent_.clear();
    rows_.clear();
    // The entry hold lasts from here until FormClose resets it.
    session_.emplace();
    LoadRecentFoods(*rank_, recent_);
    // stored_ mirrors the file and is the order used by FillFoodGrid. If loading fails, both lists
    // stay empty.
    stored_ = recent_;
    QStringList names;
    // A sub-group node or no node lists nothing, and the food table's filter is then left as it
    // was.
    if (selected && selected->level == 0) {
        t_.foods->setFilter(FoodCategoryFilter(*selected));
        names = collectNames();
    }
    FillFoodGrid(names);
}

void FoodEntry::FormClose() {
    // The window-closed step runs before the hold is released and the rank table is closed.
    EntryWindowClosed();
    session_.reset();
    rank_->Close();
    recent_.clear();
    rows_.clear();
}

QStringList FoodEntry::collectNames() {
    QStringList names;
    DbTable& foods = *t_.foods;
    // Walks the food table under whatever filter is current and leaves the cursor at the end. Rows
    // with a null name are skipped.
    for (foods.First(); !foods.Eof(); foods.Next()) {
        const DbField& f = foods.FieldByName(Field::FoodName);
        if (!f.isNull()) names << f.asString();
    }
    return names;
}

void FoodEntry::ListCategory(const FoodTreeNode& node) {
    t_.foods->setFilter(FoodCategoryFilter(node));
    FillFoodGrid(collectNames());
}

bool FoodEntry::SearchClick(const QString& text) {
    if (text.isEmpty()) {
        prompter().message(kWarning, QStringLiteral("请输入食物名称或其关键字"), MsgIcon::Warning, MbOk,
                           MbOk);
        return false;
    }
    return FindFood(text);
}

bool FoodEntry::FindFood(const QString& text) {
    // The name is compared in code, so quotes, '%' and '_' are plain characters.
    // A renamed food is also found by the name it had before.
    t_.foods->clearFilter();
    QStringList hits;
    for (const QString& name : collectNames())
        if (name.contains(text, Qt::CaseSensitive) || FormerFoodName(name).contains(text, Qt::CaseSensitive))
            hits << name;
    // A miss empties the list, and the food table is left unfiltered.
    if (hits.isEmpty()) {
        rows_.clear();
        prompter().message(kInformation, QStringLiteral("没有此食物"), MsgIcon::Information, MbOk, MbOk);
        return false;
    }
    FillFoodGrid(hits);
    return true;
}

void FoodEntry::FillFoodGrid(const QStringList& names) {
    // The order comes from stored_, not recent_, so a food entered in this showing moves up only
    // after a successful store and only when the list is refilled.
    rows_ = RecentFoodsFirst(names, stored_);
}

bool FoodEntry::EnterClick(int row) {
    // A row out of range, or a refused meal check, enters nothing and returns false.
    if (row < 0 || row >= rows_.size()) return false;
    if (!host_.CheckMealForEntry()) return false;
    EnterFood(rows_[row]);
    return true;
}

void FoodEntry::EnterFood(const QString& name) {
    RunState& rs = runState();
    DbTable& foods = *t_.foods;
    foods.setFilter(DbFilter::Equal(Field::FoodName, name));
    foods.First();
    // When no food has that name every field reads as null.
    const bool found = !foods.Eof();
    // The values are read while the name filter still holds the food's row.
    const auto field = [&](const QString& f) { return found ? foods.FieldByName(f).value() : QVariant(); };
    const QVariant code = field(Field::FoodCode);
    const QVariant foodName = field(Field::FoodName);
    const QVariant kind3 = field(Field::Group3);
    const QString kind1 = field(Field::Group1).toString();
    const QString kind2 = field(Field::Group2).toString();
    // Lookups by record number (LocateFood) expect the table unfiltered.
    foods.clearFilter();

    // The name is promoted even when no food has it.
    PromoteRecentFood(recent_, name);
    FoodEntered();

    // With the quick list as target the day tables are not touched, and a duplicate gets its
    // warning from AddFoodToQuickList.
    if (target_ == PickTarget::QuickList) {
        AddFoodToQuickList(foodName.toString(), kind1, kind2);
    } else {
        // On the summary view nothing is written to the day, but focus, the quick list and the
        // changed mark are still done.
        if (!rs.shown.onSummary()) {
            DbTable& dishes = *t_.dayDishes;
            DbTable& dayFoods = *t_.dayFoods;
            // A dish header is added first, so the new food row can take its meal and link from a
            // current dish.
            if (rs.shown.entryMode == ListMode || dishes.IsEmpty()) host_.AppendMealDishHeader();
            host_.ResetDishGridOptions();
            // A name not found in the food table reads as null, so no day row is written.
            if (!foodName.isNull()) {
                try {
                    PutFoodIntoDay(dayFoods, dishes, code, foodName, kind3);
                } catch (const DbError&) {
                    // A failed write ends the entry as a food in does.
                    FoodEntered();
                    // Rethrowing skips the store of the recent foods, but recent_ already holds
                    // the promotion in memory.
                    throw;
                }
            }
            host_.FilterFoodsByDish();
            // Moves to the last row of the view FilterFoodsByDish leaves.
            dayFoods.Last();
        }
        host_.FocusFoodAmount();
        // For a meal entry a duplicate is skipped without a warning, because the target is not the
        // quick list.
        AddFoodToQuickList(foodName.toString(), kind1, kind2);
        MarkDayChanged();
    }

    // stored_ changes only when the file was written, and it is cut to the same 101 names.
    if (StoreRecentFoods(*rank_, recent_)) stored_ = recent_.mid(0, kRecentFoodsStored);
    FoodEntered();
}

bool FoodEntry::AddFoodToQuickList(const QString& name, const QString& category1, const QString& category2) {
    const int group = FoodQuickListGroup(category1, category2);
    // No file is read for a food outside all groups or with an empty name.
    if (group == 0 || name.isEmpty()) return false;
    // A list file that is missing or refused is left alone rather than replaced by one name.
    std::optional<QStringList> read = ReadQuickList(group);
    if (!read) return false;
    QStringList& lines = *read;
    // Names are compared ignoring letter case. For example, group 3 reports with kQuickRules[2]'s
    // text.
    if (lines.contains(name, Qt::CaseInsensitive)) {
        if (target_ == PickTarget::QuickList)
            prompter().message(kWarning,
                               QStringLiteral("“") + name + QStringLiteral("”") +
                                   QString::fromUtf16(kQuickRules[group - 1].duplicateText),
                               MsgIcon::Warning, MbOk, MbOk);
        return false;
    }
    lines << name;
    return WriteQuickListOrSay(group, lines);
}

void PutFoodIntoDay(DbTable& dayFoods, DbTable& dishes, const QVariant& code, const QVariant& name,
                    const QVariant& kind3) {
    try {
        // A row in edit that holds a food keeps it; an unnamed one (the
        // grid's new empty row) takes the picked food.
        if (dayFoods.State() != DbState::Browse && !dayFoods.FieldByName(Field::Name).isNull())
            dayFoods.Post();
        if (dayFoods.State() == DbState::Browse) {
            dayFoods.Last();
            // The last row is reused when its name is null; otherwise a new row is appended.
            if (!dayFoods.IsEmpty() && dayFoods.FieldByName(Field::Name).isNull())
                dayFoods.Edit();
            else
                dayFoods.Append();
        }
        dayFoods.FieldByName(Field::Code).setValue(code);
        dayFoods.FieldByName(Field::Name).setValue(name);
        dayFoods.FieldByName(Field::Category).setValue(kind3);
        // With no dish row, meal and link are written as null.
        const bool hasDish = !dishes.IsEmpty();
        dayFoods.FieldByName(Field::Meal)
            .setValue(hasDish ? dishes.FieldByName(Field::Meal).value() : QVariant());
        dayFoods.FieldByName(Field::Link)
            .setValue(hasDish ? dishes.FieldByName(Field::Link).value() : QVariant());
        dayFoods.Post();
    } catch (const DbError&) {
        // No half-written row stays behind; the caller reports the error.
        if (dayFoods.State() != DbState::Browse) dayFoods.Cancel();
        throw;
    }
}
