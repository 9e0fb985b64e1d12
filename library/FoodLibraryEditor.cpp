/*
 * Keeps a private table on the working food file so the user's own foods can be added, copied,
 * edited, marked, searched and deleted. Free functions supply group defaults, grid column settings
 * and value text. Load closes the shared food table and opens the current user food file into
 * table_. ShowNode and FindFoodByName replace the table's filter, and the row commands go through
 * RowEditable and PostPending so that only user or code-less rows are edited and a pending edit is
 * posted before the cursor or filter moves. Save, OpenFoodFile and NewFile track currentFile_ and
 * changed_; Close offers to save, then rebuilds the shared table from the file.
 */
#include "library/FoodLibraryEditor.h"

#include <QFileInfo>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "library/UserFoodFile.h"
#include "plan/FoodRenames.h"
#include "plan/FoodTableLoad.h"
#include "platform/Prompter.h"

namespace {

// Builds a QString from UTF-8 literal text, used for every Chinese string in this file.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

const QList<FoodGroupDefault>& FoodGroupDefaults() {
    // Each entry holds a 类别1 group, the sub-group a new or regrouped food of it gets, and its
    // pagoda group; the list is built once, on the first call.
    static const QList<FoodGroupDefault> d{
        {s("谷类及制品"), s("小麦"), s("谷类")},
        {s("薯类、淀粉及制品"), s("薯类"), s("薯类")},
        {s("干豆类及制品"), s("大豆"), s("大豆类")},
        {s("蔬菜类及其制品"), s("根菜类"), s("蔬菜类")},
        {s("菌藻类"), s("菌类"), s("蔬菜类")},
        {s("水果类及制品"), s("仁果类"), s("水果类")},
        {s("坚果、种子类"), s("树坚果"), s("坚果类")},
        {s("畜肉类及制品"), s("猪"), s("畜禽肉类")},
        {s("禽肉类及制品"), s("鸡"), s("畜禽肉类")},
        {s("乳类及制品"), s("液态乳"), s("奶类")},
        {s("蛋类及制品"), s("鸡蛋"), s("蛋类")},
        {s("鱼虾蟹贝类"), s("鱼"), s("鱼虾类")},
        {s("婴幼儿食品"), s("婴幼儿配方乳品"), s("谷类")},
        {s("小吃、甜饼"), s("小吃"), s("谷类")},
        {s("速食食品"), s("方便食品"), s("谷类")},
        {s("饮料类"), s("碳酸饮料"), s("(其他)")},
        {s("含酒精饮料"), s("发酵酒"), s("(其他)")},
        {s("糖、蜜饯类"), s("糖"), s("糖类")},
        {s("油脂类"), s("植物油"), s("油脂类")},
        {s("调味品类"), s("酱油"), s("(其他)")},
        {s("药食两用食物及其它"), s("药食两用植物"), s("(其他)")},
    };
    return d;
}

// Linear search by exact group name; the returned pointer refers into the static list, so it stays
// valid for the rest of the program.
const FoodGroupDefault* FoodGroupDefaultOf(const QString& group) {
    for (const FoodGroupDefault& d : FoodGroupDefaults())
        if (d.group == group) return &d;
    return nullptr;
}

// Split once on '|', giving the pagoda list in the order written, with (其他) last.
const QStringList& PagodaGroupItems() {
    static const QStringList items = s("谷类|薯类|杂豆类|蔬菜类|水果类|畜禽肉类|鱼虾类|大豆类|坚果类|蛋类|奶类|油脂类|"
                                       "盐类|糖类|(其他)")
                                         .split(u'|');
    return items;
}

// Returns the sub-groups of the first tree group whose name matches exactly.
QStringList SubGroupsOf(const QString& group) {
    for (const FoodCategoryGroup& g : FoodCategoryTree())
        if (g.name == group) return g.subGroups;
    return {};
}

// Null means no value was entered and shows as an empty cell; any other value is converted to a
// double before it is formatted.
QString FormatNutrientValue(const QVariant& value) {
    if (value.isNull()) return {};
    return NutrientValueText(value.toDouble());
}

// Example: 'Y29' gives 29 - 27 = 2 and 'Y66' gives 39, while 'Y28', 'Y67' or the four-character
// 'Y100' give -1. The Y may be lower case, and the edible-part name is matched without regard to
// case.
int FoodGridColumnOfField(const QString& field) {
    if (field == Field::FoodName) return 0;
    if (field.compare(Field::EdiblePart, Qt::CaseInsensitive) == 0) return 1;
    if (field.size() == 3 && field[0].toUpper() == u'Y') {
        bool ok = false;
        const int n = field.mid(1).toInt(&ok);
        if (ok && n >= 29 && n <= 66) return n - 27;
    }
    return -1;
}

bool FoodGridColumnShown(int column) {
    // Columns outside 1..30 are never stored, so they are always shown; a stored value hides a
    // column only when it is '0' or 'False' in any case.
    if (column < 1 || column > 30) return true;
    const QString v = ReadOptionString(QStringLiteral("SwCf"), QStringLiteral("yys%1").arg(column));
    return !(v == QLatin1String("0") || v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0);
}

void RememberFoodGridColumn(int column, bool shown) {
    // Out-of-range columns are ignored, matching FoodGridColumnShown, which treats them as always
    // shown.
    if (column < 1 || column > 30) return;
    WriteOptionString(QStringLiteral("SwCf"), QStringLiteral("yys%1").arg(column),
                      shown ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- The editor ----------------------------------------------------------------------

FoodLibraryEditor::FoodLibraryEditor(TDataModule1& dm)
    : dm_(dm), table_(QStringLiteral("DBTable_SWCF"), nullptr, &dm.DBISAMSession1) {}

// Closes only the private table; it neither saves nor rebuilds the shared table, which Close does.
FoodLibraryEditor::~FoodLibraryEditor() {
    table_.Close();
}

bool FoodLibraryEditor::Load() {
    // busy_ is set across the shared-table close and the file open, and it is cleared whether or
    // not the open succeeded.
    busy_ = true;
    dm_.DBTable_SWCF.Close();
    table_.Close();
    // The remembered file wins; the default file is used only when none is remembered.
    currentFile_ = RememberedUserFoodFile();
    if (currentFile_.isEmpty()) currentFile_ = DefaultUserFoodFile();
    const OpenUserFoodResult r = OpenUserFoodFile(currentFile_, table_, UserFoodMode::Open);
    busy_ = false;
    if (!r.tableOpen) {
        prompter().warn(QString(), s("食物成分库打开错误"));
        return false;
    }
    ShowFirstGroup();
    return true;
}

void FoodLibraryEditor::ShowFirstGroup() {
    ShowNode(FoodGroupNode(0));
}

void FoodLibraryEditor::ShowNode(const FoodTreeNode& node) {
    // Does nothing before Load has opened the table. A pending edit is posted first, so it is
    // written to the row it was made on before the filter changes the row set.
    if (!table_.Active()) return;
    PostPending();
    node_ = node;
    // Only a group node updates currentGroup_; a sub-group node keeps the group last clicked,
    // which InitNewRow then uses as 类别1.
    if (node.level == 0) currentGroup_ = node.text;
    table_.setFilter(FoodCategoryFilter(node));
    table_.First();
}

bool FoodLibraryEditor::RowEditable() {
    if (!table_.Active()) return false;
    // A row being inserted is always editable; otherwise only a row whose code is null or equal to
    // the user-food code.
    if (table_.State() == DbState::Insert) return true;
    if (table_.IsEmpty()) return false;
    DbField& code = table_.FieldByName(Field::FoodCode);
    return code.isNull() || code.asString() == kUserFoodCode;
}

bool FoodLibraryEditor::BeginEdit() {
    if (!RowEditable()) return false;
    // Edit is called only from browse state, so an insert or edit already in progress is kept;
    // changed_ is set even if no field is written afterwards.
    if (table_.State() == DbState::Browse) table_.Edit();
    changed_ = true;
    return true;
}

void FoodLibraryEditor::InitNewRow() {
    // defaultsOff starts true and only the add commands clear it, so rows appended by any other
    // path get no defaults.
    if (defaultsOff) return;
    table_.FieldByName(Field::FoodCode).setAsString(kUserFoodCode);
    table_.FieldByName(Field::EdiblePart).setAsString(QStringLiteral("100"));
    QString group;
    // For a group node, 类别2 is the group's first tree sub-group. For a sub-group node, 类别1 comes
    // from currentGroup_ and 类别2 is the node text. With no node, 类别1 is written empty.
    if (node_ && node_->level == 0) {
        group = node_->text;
        table_.FieldByName(Field::Group2).setAsString(SubGroupsOf(group).value(0));
    } else if (node_) {
        group = currentGroup_;
        table_.FieldByName(Field::Group2).setAsString(node_->text);
    }
    table_.FieldByName(Field::Group1).setAsString(group);
    // The group's default sub-group replaces the one taken from the tree.
    if (const FoodGroupDefault* d = FoodGroupDefaultOf(group)) {
        table_.FieldByName(Field::Group2).setAsString(d->subGroup);
        table_.FieldByName(Field::Group3).setAsString(d->pagoda);
    }
    // Fields 3..40 are the 38 value fields, the same range FoodValues reads, and all of them start
    // at 0.
    for (int i = 3; i <= 40; ++i) table_.Fields(i).setAsFloat(0);
}

void FoodLibraryEditor::SetGroup(const QString& group) {
    // Built-in rows are refused. For a group without defaults only 类别1 changes, and 类别2 and 类别3
    // keep their old values.
    if (!BeginEdit()) return;
    table_.FieldByName(Field::Group1).setAsString(group);
    if (const FoodGroupDefault* d = FoodGroupDefaultOf(group)) {
        table_.FieldByName(Field::Group2).setAsString(d->subGroup);
        table_.FieldByName(Field::Group3).setAsString(d->pagoda);
    }
}

void FoodLibraryEditor::PostPending() {
    // Posts only outside browse state, so calling it with nothing pending does nothing.
    if (table_.Active() && table_.State() != DbState::Browse) table_.Post();
}

void FoodLibraryEditor::AppendFood() {
    // Clearing defaultsOff before Append lets InitNewRow fill the new row; any pending edit is
    // posted before the cursor moves.
    defaultsOff = false;
    PostPending();
    table_.Append();
    InitNewRow();
    changed_ = true;
}

void FoodLibraryEditor::AddNewFood() {
    defaultsOff = false;
    PostPending();
    // The last row is reused when its name is still empty and it is editable, so repeated clicks
    // don't pile up nameless rows; otherwise a defaulted row is appended.
    table_.Last();
    if (!table_.IsEmpty() && table_.FieldByName(Field::FoodName).isNull() && RowEditable()) {
        table_.Edit();
    } else {
        table_.Append();
        InitNewRow();
    }
    changed_ = true;
}

bool FoodLibraryEditor::CopyFoodAsUserFood() {
    if (!table_.Active()) return false;
    // A pending edit or insert is cancelled rather than posted, so the copied values are the
    // stored ones of the row the cursor is then on.
    if (table_.State() != DbState::Browse) table_.Cancel();
    if (table_.IsEmpty()) return false;
    const QString name = table_.FieldByName(Field::FoodName).asString();
    const QString copy = QStringLiteral("*") + name;
    // A second table on the same file looks for an existing copy across every row, without moving
    // table_'s cursor or touching its filter.
    DbTable probe(nullptr, &dm_.DBISAMSession1);
    probe.setFolder(QFileInfo(table_.filePath()).absolutePath());
    probe.setTableName(QFileInfo(table_.filePath()).fileName());
    probe.Open();
    // Example: copying 大米 looks for *大米, so a second copy of the same food is refused.
    if (probe.Locate(Field::FoodName, copy)) {
        prompter().choose(s("操作提示"), s("  “") + name + s("”已存在，不能重复录入"), MsgIcon::Information,
                          {s("确定")}, 0);
        return false;
    }
    probe.Close();
    QVariantList values;
    // The values are captured before Append, because Append moves the cursor to the new row.
    for (int i = 0; i < table_.FieldCount(); ++i) values << table_.Fields(i).value();
    table_.Append();
    for (int i = 0; i < values.size(); ++i) {
        const QString f = table_.Fields(i).name();
        // Code, name and mark are not copied, and null source values are left unwritten.
        if (f == Field::FoodCode || f == Field::FoodName || f == Field::EditorMark) continue;
        if (!values[i].isNull()) table_.Fields(i).setValue(values[i]);
    }
    // The copy always gets the user-food code, so RowEditable accepts it afterwards.
    table_.FieldByName(Field::FoodCode).setAsString(kUserFoodCode);
    table_.FieldByName(Field::FoodName).setAsString(copy);
    table_.Post();
    changed_ = true;
    return true;
}

bool FoodLibraryEditor::DeleteFood() {
    if (!RowEditable()) return false;
    // An unposted new row is simply discarded; an edited row has its edit cancelled before the row
    // is deleted.
    if (table_.State() == DbState::Insert) {
        table_.Cancel();
    } else {
        if (table_.State() == DbState::Edit) table_.Cancel();
        table_.Delete();
    }
    changed_ = true;
    return true;
}

bool FoodLibraryEditor::SetMarker(const QString& field, int marker) {
    // marker is 1-based into kNutrientMarkers, so marker 1 writes kNutrientMarkers[0].value. An
    // out-of-range marker or a built-in row returns false without writing anything.
    if (marker < 1 || marker > kNutrientMarkerCount || !BeginEdit()) return false;
    table_.FieldByName(field).setAsFloat(kNutrientMarkers[marker - 1].value);
    table_.Post();
    return true;
}

int FoodLibraryEditor::FindFoodByName(const QString& text) {
    PostPending();
    // The working table has no mark column: the hits are kept as the filter
    // itself, which lasts until the next search or tree click. The node
    // last shown stays: a food added now still takes its group.
    // A renamed food is also found by the name it had (稻米 finds 大米).
    DbFilter match = DbFilter::Contains(Field::FoodName, text);
    for (const auto& [former, current] : FoodRenames())
        if (former.contains(text)) match = match || DbFilter::Equal(Field::FoodName, current);
    // Rows with a null name are excluded from the hits.
    table_.setFilter(match && DbFilter::NotEqual(Field::FoodName, QVariant()));
    table_.First();
    // The count is taken over the filtered rows, so zero hits also triggers the not-found message.
    const int hits = table_.RecordCount();
    if (hits == 0) prompter().info(QString(), s("没有此食物"));
    return hits;
}

bool FoodLibraryEditor::SaveFoodFile(const QString& path, bool remember) {
    PostPending();
    bool ok = false;
    try {
        // Writes from the working table's file; a DbError is logged and handled like a false
        // return, and both show the disk error.
        ok = WriteUserFoodFile(table_.filePath(), path);
    } catch (const DbError& e) {
        qWarning("%s", e.what());
    }
    if (!ok) {
        prompter().error(QString(), s("磁盘错误！"));
        return false;
    }
    // changed_ is cleared only after a successful write.
    if (remember) RememberUserFoodFile(path);
    changed_ = false;
    return true;
}

bool FoodLibraryEditor::SaveFoodFileAs(bool becomesCurrent) {
    QString path = prompter().saveFileName(s("保存食物成分数据"), programConfig().path(QStringLiteral("UserFile/")),
                                           QString(), s("数据文件(*.Cfk)"));
    if (path.isEmpty()) return false;
    // Example: 'myfoods' becomes 'myfoods.Cfk', while a name with any suffix is kept. An existing
    // file is replaced only after the user answers yes.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".Cfk");
    if (QFileInfo::exists(path) && !prompter().askYesNo(QString(), s("文件已存在，要替换它吗？"))) return false;
    if (!SaveFoodFile(path, becomesCurrent)) return false;
    // With becomesCurrent false, as from NewFile, the file is saved as a copy and currentFile_ is
    // left unchanged.
    if (becomesCurrent) currentFile_ = path;
    return true;
}

bool FoodLibraryEditor::Save() {
    PostPending();
    // An empty currentFile_, as after NewFile, sends the save through the dialog and makes the
    // chosen file current.
    return currentFile_.isEmpty() ? SaveFoodFileAs(true) : SaveFoodFile(currentFile_, true);
}

void FoodLibraryEditor::OpenFoodFile(int mode) {
    const QString path =
        prompter().openFileName(s("打开数据文件"), programConfig().path(QStringLiteral("UserFile/")), s("数据文件(*.Cfk)"));
    if (path.isEmpty()) return;
    // The name from the dialog must be an existing regular file.
    if (!QFileInfo(path).isFile()) {
        prompter().error(QString(), s("文件不存在。"));
        return;
    }
    PostPending();
    busy_ = true;
    dm_.DBTable_SWCF.Close();
    const OpenUserFoodResult r =
        OpenUserFoodFile(path, table_, mode == 1 ? UserFoodMode::Append : UserFoodMode::Open);
    busy_ = false;
    if (r.refused) {
        // An open that was refused still rebuilt the built-in foods; the
        // current file is what the table holds again.
        if (mode == 0) OpenUserFoodFile(currentFile_, table_, UserFoodMode::Open);
        // The first group is shown only if the table came back open.
        if (table_.Active()) ShowFirstGroup();
        return;
    }
    // Only a plain open changes the current file. Both modes mark the table changed, since it no
    // longer matches a saved file.
    if (mode == 0) currentFile_ = path;
    changed_ = true;
    if (table_.Active()) ShowFirstGroup();
}

bool FoodLibraryEditor::NewFile() {
    const int answer = prompter().choose(
        s("操作提示"), s("  此操作会清除用户自己录入的食物，但软件自带的食物不会被清除。\r\r  要继续进行吗？"),
        MsgIcon::Question, {s("继续新建"), s("取消")}, 0);
    // Choice 0 is 继续新建. A cancelled dialog or a failed save returns before anything is deleted.
    if (answer != 0 || !SaveFoodFileAs(false)) return false;
    // The filter keeps only user-food rows, so the built-in foods are untouched.
    table_.setFilter(DbFilter::Equal(Field::FoodCode, kUserFoodCode));
    {
        DbBulkWrite bulk(table_);
        // The loop moves to First before each Delete while rows remain, removing every user row
        // under the filter; the bulk write is committed once, at the end.
        while (!table_.IsEmpty()) {
            table_.First();
            table_.Delete();
        }
        bulk.commit();
    }
    // With no current file, the next Save opens the dialog.
    currentFile_.clear();
    ShowFirstGroup();
    changed_ = true;
    return true;
}

bool FoodLibraryEditor::Close() {
    // A failed or cancelled save returns false and leaves the table open; declining to save
    // cancels a pending edit instead of posting it.
    if (changed_ && table_.Active()) {
        if (prompter().message(QString(), s("食物数据有变动，要保存吗？"), MsgIcon::Question, MbYes | MbNo, MbYes) ==
            MbYes) {
            if (!Save()) return false;
        } else if (table_.State() != DbState::Browse) {
            table_.Cancel();
        }
    }
    table_.Close();
    // The shared table is rebuilt from the current file, or from the remembered one when there is
    // none, then closed, and the food name list is reloaded.
    const QString file = currentFile_.isEmpty() ? RememberedUserFoodFile() : currentFile_;
    OpenUserFoodFile(file, dm_.DBTable_SWCF, UserFoodMode::Open);
    dm_.DBTable_SWCF.Close();
    LoadWorkingFoodNames();
    return true;
}
