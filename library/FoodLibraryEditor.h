#pragma once
// The food composition library editor without widgets: its own copy of the
// working food table, the user's foods (code "20111") that may be added,
// copied from built-in foods, edited, marked and deleted, and the file
// commands on the current user food file. The window (library/ui/
// TForm_SWBase) owns one and shows what it holds.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "plan/FoodEntry.h"
#include "platform/DbTable.h"

class TDataModule1;

struct FoodGroupDefault {
    QString group;     // 类别1
    QString subGroup;  // 类别2
    QString pagoda;    // 类别3
};
// The default sub-group and pagoda group of each of the 21 groups.
const QList<FoodGroupDefault>& FoodGroupDefaults();
// nullptr for a group without defaults.
const FoodGroupDefault* FoodGroupDefaultOf(const QString& group);
// The items of the "宝塔分类" list.
const QStringList& PagodaGroupItems();
// The sub-groups of a group, in tree order (empty for an unknown group).
QStringList SubGroupsOf(const QString& group);

// What a value cell shows: empty for null, the marker texts for the exact
// marker values, else the value's shortest text.
QString FormatNutrientValue(const QVariant& value);

// Grid column of a food table field (0 食物名称, 1 SBS, 2..39 Y29..Y66), -1 for others.
int FoodGridColumnOfField(const QString& field);
// Options.ini [SwCf] yys<column>: columns 1..30 are remembered (default shown).
bool FoodGridColumnShown(int column);
void RememberFoodGridColumn(int column, bool shown);

class FoodLibraryEditor {
public:
    explicit FoodLibraryEditor(TDataModule1& dm);
    ~FoodLibraryEditor();
    FoodLibraryEditor(const FoodLibraryEditor&) = delete;
    FoodLibraryEditor& operator=(const FoodLibraryEditor&) = delete;

    // The editor's own component on the working food table (DBTable_SWCF of the window).
    DbTable& table() { return table_; }
    const QString& currentFile() const { return currentFile_; }
    bool changed() const { return changed_; }
    void setChanged(bool on) { changed_ = on; }
    bool busy() const { return busy_; }
    // While set a new row gets no defaults; "add" commands clear it.
    bool defaultsOff = true;

    // FormActivate: the shared food table closed, the working table rebuilt
    // from the built-in data and the current file ([SWCFPath] path, else the
    // default file) and opened here, the first group shown. False when the
    // table could not be opened.
    bool Load();
    // The first group of the tree (谷类及制品), first row.
    void ShowFirstGroup();
    // fcTreeView1Click: the foods of a node; a group node becomes the current group.
    void ShowNode(const FoodTreeNode& node);
    const std::optional<FoodTreeNode>& selectedNode() const { return node_; }

    // A user food or a row without a code (the current row).
    bool RowEditable();
    // Puts the current row into edit state when it is editable and browsing;
    // false when it may not be edited.
    bool BeginEdit();

    // Defaults of a new row (AfterInsert): code, edible part, the categories
    // of the selected node with the group's defaults, 0 in every value.
    void InitNewRow();
    // DBComboBox1Change: the group and its default sub-group and pagoda group.
    void SetGroup(const QString& group);

    // "添加食物": a new row at the end with defaults.
    void AppendFood();
    // "添加新食物": the last row when its name is empty, else a new one.
    void AddNewFood();
    // "拷贝添加": "*" + name as a user food with the same values and
    // categories; a second copy is refused with the "已存在" dialog.
    bool CopyFoodAsUserFood();
    // Deletes the current row when it is editable.
    bool DeleteFood();
    // A marker (1 Tr .. 6 un) into a value field of the current row, posted.
    bool SetMarker(const QString& field, int marker);
    // Marks the foods whose name contains `text` and shows them; "没有此食物" when none.
    int FindFoodByName(const QString& text);
    // Posts a pending edit (true when there was none or it posted).
    void PostPending();

    // Saves into `path`; `remember` writes [SWCFPath] path. A failure shows
    // "磁盘错误！" and keeps the changed flag.
    bool SaveFoodFile(const QString& path, bool remember);
    // The save dialog; `becomesCurrent`: the chosen file is the current one
    // and remembered ("保存" without a current file).
    bool SaveFoodFileAs(bool becomesCurrent);
    // "保存" (also the post and edit buttons): the current file, else the dialog.
    bool Save();
    // "打开" (0) and "追加打开" (1).
    void OpenFoodFile(int mode);
    // "新建": after a copy of the user foods was saved under a new name, the
    // user foods are deleted; there is no current file until one is named.
    bool NewFile();

    // FormClose: asks to save when changed (a failed or cancelled save keeps
    // the window: false), closes the table and rebuilds the shared food table
    // and the food name list from the current file.
    bool Close();

private:
    TDataModule1& dm_;
    DbTable table_;
    QString currentFile_;
    bool changed_ = false;
    bool busy_ = true;
    std::optional<FoodTreeNode> node_;
    QString currentGroup_;
};
