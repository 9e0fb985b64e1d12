/*
 * Runs the food composition library window: a category tree and a name search on the left, and on
 * the right a read-only grid of every food over an edit panel that can be folded away. All data
 * lives in a FoodLibraryEditor owned by the window. The grid reads that editor's table through
 * FoodGridModel, and the table's AfterScroll hook calls back here, so every move of the current
 * row repaints the edit panel (showRow) and the grid's current cell (syncGridRow). Edits in the
 * panel go back into the table one field at a time, and only after editor_->BeginEdit agrees;
 * markEdited then flags the change. The showing_ flag is set during repaints driven by the table,
 * so the signals they raise are not taken as user edits or row moves.
 */
#include "library/ui/TForm_SWBase.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "core/FieldKeys.h"
#include "core/ui/HelpWindow.h"
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "library/UserFoodFile.h"
#include "plan/ui/FoodTreeWidgets.h"
#include "platform/ui/Command.h"
#include "platform/DbTableModel.h"
#include "platform/Opener.h"
#include "platform/Prompter.h"
#include "platform/ui/Widgets.h"

namespace {

// Turns the UTF-8 literals used for the window's Chinese captions into QStrings.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Captions of the value boxes in field order (SBS, Y29 .. Y66).
const QStringList& valueCaptions() {
    // Holds 39 captions: index 0 is the edible part and indexes 1 to 38 follow the fields Y29 to
    // Y66; the grid, the check boxes and the value boxes all index into this one list.
    static const QStringList c =
        s("食部|水分(g)|能量(kcal)|蛋白质(g)|脂肪(g)|碳水化合物|膳食纤维(g)|胆固醇(mg)|VA(μgRE)|VD(μg)|VE(mg)|"
          "维生素K(μg)|维生素B1(mg)|维生素B2(mg)|维生素B6(mg)|维生素B12(μg)|维生素C(mg)|泛酸(mg)|叶酸(μg)|烟酸(mg)|"
          "钙(mg)|磷(mg)|钾(mg)|钠(mg)|镁(mg)|氯(mg)|铁(mg)|碘(μg)|锌(mg)|硒(μg)|铜(mg)|氟(mg)|铬(μg)|锰(mg)|"
          "钼(μg)|烟酰胺(mg)|胆碱(mg)|生物素(μg)|大豆异黄酮(mg)")
            .split(u'|');
    return c;
}

// Maps a value box index to its field: box 0 is the edible-part field, and box i is Y(28+i), so
// box 1 is Y29 and box 38 is Y66.
QString fieldOfBox(int i) { return i == 0 ? Field::EdiblePart.name() : QStringLiteral("Y%1").arg(28 + i); }

// Unpacks a colour stored with red in the low byte, green in the next byte and blue in the third.
QColor bgr(unsigned v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

}  // namespace

// The grid's data source: marker texts in the value cells, built-in foods on
// their own colour, the current row highlighted.
class FoodGridModel : public DbTableModel {
public:
    using DbTableModel::DbTableModel;
    // Holds the header captions, one per model column, in the order set by buildFoodGrid.
    QStringList titles;
    // "固定食物名称列": the names stand in the row header, which does not
    // scroll sideways, in place of column 0.
    bool fixedName = false;
    // Horizontal captions come from titles. When the name column is fixed, the vertical header
    // shows each row's name field instead of a row number.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles.size())
            return titles[section];
        if (o == Qt::Vertical && fixedName && role == Qt::DisplayRole && table() && table()->Active())
            return table()->valueAt(section, fieldOfColumn(0));
        return DbTableModel::headerData(section, o, role);
    }
    // Columns 0 (name) and 1 (edible part) show their raw text; every column from 2 on passes
    // through FormatNutrientValue, so stored marker values appear as marker texts.
    QVariant data(const QModelIndex& index, int role) const override {
        DbTable* t = table();
        if (!t || !t->Active()) return DbTableModel::data(index, role);
        if (role == Qt::DisplayRole && index.column() >= 2)
            return FormatNutrientValue(t->valueAt(index.row(), fieldOfColumn(index.column())));
        if (role == Qt::BackgroundRole) {
            // The current row's colour comes first. Otherwise, rows whose code column is non-null
            // and differs from kUserFoodCode get the built-in food colour, and user foods and rows
            // with a null code keep the default.
            if (index.row() == t->currentRow()) return bgr(0x9FEEDE);
            const QVariant code = t->valueAt(index.row(), 0);
            if (!code.isNull() && code.toString() != kUserFoodCode) return bgr(0xE7F8F2);
        }
        return DbTableModel::data(index, role);
    }
};

// The editor is created in the initializer list because the builders below take its table for the
// grid model.
TForm_SWBase::TForm_SWBase(TDataModule1& dm, QWidget* parent)
    : QDialog(parent), editor_(std::make_unique<FoodLibraryEditor>(dm)) {
    setObjectName(QStringLiteral("Form_SWBase"));
    setWindowTitle(s("食物成分库管理窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 700);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QWidget(this);
    main->addWidget(bar);

    // The tree panel comes first and the grid panel second; stretch factor 1 on index 1 hands any
    // extra width to the grid.
    auto* body = new QSplitter(Qt::Horizontal, this);
    main->addWidget(body, 1);
    QWidget* left = buildFoodFinder(body);
    QWidget* right = buildGridAndEditPanel(body);
    body->addWidget(left);
    body->addWidget(right);
    body->setStretchFactor(1, 1);
    // The status labels are built before the menus; the menu lambdas reach StatusPanel0 only when
    // triggered.
    buildStatus(main);
    buildMenus(bar);

    // The wiring runs only after every widget exists, since it looks the row buttons up by
    // objectName and needs the grid's selection model, which exists once the model is set.
    connectCommands();
    // The hook is set after the widgets are built, because AfterScroll repaints them.
    editor_->table().AfterScroll = [this](DbTable&) { AfterScroll(); };
    // Enter belongs to the box that has the focus, never to a default button.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

// Left: the category tree, the search, the row buttons and the marker legend.
QWidget* TForm_SWBase::buildFoodFinder(QWidget* body) {
    // The four row buttons are kept in no member; connectCommands finds them later by their
    // objectName.
    auto* left = new QWidget(body);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    auto* radios = new QHBoxLayout;
    fcTreeView1 = NewFoodCategoryTree(left);
    std::tie(RadioButton1, RadioButton2) = NewTreeFoldButtons(left, fcTreeView1, s("全部打开"), s("全部折叠"));
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    lv->addLayout(radios);
    lv->addWidget(fcTreeView1, 1);
    auto* search = new QHBoxLayout;
    lv->addWidget(new QLabel(s("查询食物"), left));
    Edit_CZ = named(new QLineEdit(left), "Edit_CZ");
    SpeedButton_CZ = named(new QPushButton(s("查询"), left), "SpeedButton_CZ");
    search->addWidget(Edit_CZ, 1);
    search->addWidget(SpeedButton_CZ);
    lv->addLayout(search);
    auto* small = new QGridLayout;
    small->addWidget(named(new QPushButton(s("添加食物"), left), "SButton_Add"), 0, 0);
    small->addWidget(named(new QPushButton(s("保存数据"), left), "SButton_Post"), 0, 1);
    small->addWidget(named(new QPushButton(s("删除当前食物"), left), "SButton_Del"), 1, 0);
    small->addWidget(named(new QPushButton(s("撤销当前操作"), left), "SButton_Cancel"), 1, 1);
    lv->addLayout(small);
    lv->addWidget(buildLegend(left));
    return left;
}

// The marker legend; a click folds or opens it.
QWidget* TForm_SWBase::buildLegend(QWidget* parent) {
    // The eventFilter recognises the legend by its objectName "Panel1", so a click on the frame
    // toggles the entries below the heading.
    auto* legend = named(new QFrame(parent), "Panel1");
    legend->setFrameShape(QFrame::StyledPanel);
    auto* lg = new QGridLayout(legend);
    lg->setContentsMargins(4, 2, 4, 2);
    lg->addWidget(new QLabel(s("符号说明："), legend), 0, 0, 1, 2);
    legendEntries_ = new QWidget(legend);
    auto* entries = new QGridLayout(legendEntries_);
    entries->setContentsMargins(0, 0, 0, 0);
    const char* legendItems[][3] = {
        {" Tr ", "微量", "微量：低于目前应用的检测方法的检出限或未检出。"},
        {"···", "未检出", "未检出 (此为2002版的标注方法)"},
        {"－", "未检测", "未检测：理论上食物中应该存在一定量的该种成分，但未实际检测。"},
        {"(0)", "估计零值", "估计零值：理论上估计不存在该营养素，未实际检测。"},
        {"()", "估计数值", "估计数值：参照相同或相似食物的给出值，未实际检测。"},
        {"un", "不能计算", "不能计算"},
    };
    // Six entries sit in three rows of two (k / 2, k % 2); each tooltip carries the marker's full
    // explanation.
    for (int k = 0; k < 6; ++k) {
        auto* entry = named(new QLabel(s(legendItems[k][0]) + u' ' + s(legendItems[k][1]), legendEntries_),
                            QStringLiteral("Label_FH%1").arg(k + 1));
        entry->setToolTip(s(legendItems[k][2]));
        entries->addWidget(entry, k / 2, k % 2);
    }
    lg->addWidget(legendEntries_, 1, 0, 1, 2);
    legend->installEventFilter(this);
    return legend;
}

// Right: the grid of every food over the edit panel.
QWidget* TForm_SWBase::buildGridAndEditPanel(QWidget* body) {
    // The grid and the edit area share a vertical splitter; setPanelOpen hides only the scroll
    // area, so the title label stays visible as a handle to double-click.
    auto* right = new QSplitter(Qt::Vertical, body);
    right->addWidget(buildFoodGrid(right));
    // The edit panel under its title, which stays when the panel folds.
    auto* editArea = new QWidget(right);
    auto* ev = new QVBoxLayout(editArea);
    ev->setContentsMargins(0, 0, 0, 0);
    ev->setSpacing(0);
    // Double-clicking this title toggles the panel through the eventFilter.
    Label_EditPanel = named(new QLabel(s(" 食物数据编辑框(双击鼠标开/关)"), editArea), "Label_EditPanel");
    Label_EditPanel->setFrameShape(QFrame::StyledPanel);
    Label_EditPanel->installEventFilter(this);
    ev->addWidget(Label_EditPanel);
    auto* scroll = new QScrollArea(editArea);
    scroll->setWidgetResizable(true);
    Panel_Edit = named(new QWidget(scroll), "Panel_Edit");
    scroll->setWidget(Panel_Edit);
    ev->addWidget(scroll, 1);
    right->addWidget(editArea);
    buildEditPanel(Panel_Edit);
    return right;
}

QTableView* TForm_SWBase::buildFoodGrid(QWidget* parent) {
    DBGrid1 = named(new QTableView(parent), "DBGrid1");
    // The model reads the editor's table and is parented to the window; it is read-only, so all
    // edits go through the edit panel.
    model_ = new FoodGridModel(&editor_->table(), this);
    model_->setReadOnly(true);
    QStringList columns{Field::FoodName, Field::EdiblePart};
    // The columns are the name, the edible part and Y29 to Y66: 40 in all, so grid column c
    // matches value box c - 1.
    for (int n = 29; n <= 66; ++n) columns << QStringLiteral("Y%1").arg(n);
    model_->setColumns(columns);
    for (int c = 0; c < columns.size(); ++c)
        model_->titles << (c == 0 ? s("食物名称") : valueCaptions()[c - 1].section(u'(', 0, 0));
    DBGrid1->setModel(model_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport filter catches double clicks, which toggle the panel, and wheel turns, which
    // move the current row.
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return DBGrid1;
}

void TForm_SWBase::buildStatus(QVBoxLayout* main) {
    auto* status = new QHBoxLayout;
    StatusPanel0 = named(new QLabel(this), "StatusPanel0");
    StatusPanel1 = named(new QLabel(this), "StatusPanel1");
    // A click on the file name panel opens the file's folder, handled in the eventFilter.
    StatusPanel0->installEventFilter(this);
    status->addWidget(StatusPanel0, 1);
    status->addWidget(StatusPanel1);
    main->addLayout(status);
}

void TForm_SWBase::connectCommands() {
    // The row buttons are found by the objectNames given in buildFoodFinder; a renamed button
    // would make the lookup return null.
    auto button = [this](const char* name) { return findChild<QPushButton*>(QLatin1String(name)); };
    connectCommand(fcTreeView1, &QTreeWidget::itemClicked, this, [this] { fcTreeView1Click(); });
    connectCommand(SpeedButton_CZ, &QPushButton::clicked, this, [this] { SpeedButton_CZClick(); });
    // Enter in the search box is forwarded as a click on "查询".
    connect(Edit_CZ, &QLineEdit::returnPressed, SpeedButton_CZ, &QPushButton::click);
    connectCommand(button("SButton_Add"), &QPushButton::clicked, this, [this] { SButton_AddClick(); });
    connectCommand(button("SButton_Post"), &QPushButton::clicked, this, [this] { SButton_PostClick(); });
    connectCommand(button("SButton_Del"), &QPushButton::clicked, this, [this] { SButton_DelClick(); });
    connectCommand(button("SButton_Cancel"), &QPushButton::clicked, this, [this] { SButton_CancelClick(); });
    connectCommand(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& cur, const QModelIndex&) {
                       // Row changes caused by syncGridRow are ignored through showing_; a change
                       // made by the user moves the table to the 1-based record number cur.row() +
                       // 1.
                       if (showing_ || !cur.isValid() || !editor_->table().Active()) return;
                       if (editor_->table().currentRow() != cur.row()) editor_->table().setRecNo(cur.row() + 1);
                   });
    // A click on any cell opens the edit panel.
    connectCommand(DBGrid1, &QTableView::clicked, this, [this] { setPanelOpen(true); });
    connect(DBGrid1, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu_Grid->popup(DBGrid1->viewport()->mapToGlobal(p)); });
}

TForm_SWBase::~TForm_SWBase() {
    // The hook captures this, so it is cleared before the editor member, which outlives this body,
    // could call back into a window being destroyed.
    editor_->table().AfterScroll = nullptr;
}

void TForm_SWBase::buildEditPanel(QWidget* parent) {
    auto* v = new QVBoxLayout(parent);
    Label_Title = named(new QLabel(s("食物名称："), parent), "Label_Title");
    Label_Rec = named(new QLabel(parent), "Label_Rec");
    auto* head = new QHBoxLayout;
    head->addWidget(Label_Title, 1);
    head->addWidget(Label_Rec);
    v->addLayout(head);
    auto* names = new QHBoxLayout;
    DBEdit_Name = named(new QLineEdit(parent), "DBEdit_Name");
    DBComboBox1 = named(new QComboBox(parent), "DBComboBox1");
    DBComboBox2 = named(new QComboBox(parent), "DBComboBox2");
    DBComboBox3 = named(new QComboBox(parent), "DBComboBox3");
    // The main category list is filled once here; the sub-category list is rebuilt for each row in
    // showRow.
    for (const FoodCategoryGroup& g : FoodCategoryTree()) DBComboBox1->addItem(g.name);
    DBComboBox3->addItems(PagodaGroupItems());
    names->addWidget(new QLabel(s("食物名称"), parent));
    names->addWidget(DBEdit_Name, 2);
    names->addWidget(new QLabel(s("主类别"), parent));
    names->addWidget(DBComboBox1, 1);
    names->addWidget(new QLabel(s("子类别"), parent));
    names->addWidget(DBComboBox2, 1);
    names->addWidget(new QLabel(s("宝塔分类"), parent));
    names->addWidget(DBComboBox3, 1);
    v->addLayout(names);
    auto* grid = new QGridLayout;
    // Four caption and box pairs to a row: box i sits in row i / 4, with its check box in column
    // (i % 4) * 2 and its edit box in the column to the right of it.
    for (int i = 0; i < valueCaptions().size(); ++i) {
        // The check boxes are numbered 28 + i, the same as the Y field numbers from box 1 on, and
        // control grid column i + 1.
        auto* check = named(new QCheckBox(valueCaptions()[i], parent), QStringLiteral("xpCheckBox%1").arg(28 + i));
        check->setChecked(true);
        if (i == 5) check->setToolTip(QStringLiteral("g"));
        if (i == 8) check->setToolTip(s("维生素A单位换算：1μgRE=1μg视黄醇=3.33IU维生素A=6μgβ-胡萝卜素"));
        auto* box = named(new QLineEdit(parent), QStringLiteral("DBEdit%1").arg(28 + i));
        box->installEventFilter(this);
        // Box 0, the edible part, has no marker menu; every other box opens PopupMenu_FH on a
        // right click.
        if (i > 0) box->setContextMenuPolicy(Qt::CustomContextMenu);
        grid->addWidget(check, i / 4, (i % 4) * 2);
        grid->addWidget(box, i / 4, (i % 4) * 2 + 1);
        columnBoxes << check;
        valueBoxes << box;
        // editingFinished fires on Enter and on focus loss; valueEdited uses the box's modified
        // flag to skip the cases where nothing changed.
        connectCommand(box, &QLineEdit::editingFinished, this, [this, i] { valueEdited(i); });
        connect(box, &QLineEdit::textEdited, this, [this] { markEdited(); });
        // Enter moves on in field order; after 碘 (Y57) and the last box back to the name.
        connect(box, &QLineEdit::returnPressed, this, [this, i] {
            // Box 29 (field Y57) and the last box (Y66) send the focus back to the name box; every
            // other box passes it to the next one.
            if (i == 29 || i == valueCaptions().size() - 1) DBEdit_Name->setFocus();
            else valueBoxes[i + 1]->setFocus();
        });
        connect(box, &QLineEdit::customContextMenuRequested, this, [this, i, box](const QPoint& p) {
            // The menu's marker commands write to the field of the box they were opened from.
            markerField_ = fieldOfBox(i);
            PopupMenu_FH->popup(box->mapToGlobal(p));
        });
        connectCommand(check, &QCheckBox::clicked, this, [this, i](bool on) {
            // The checked state is remembered per column, and FormActivate restores it on the next
            // load.
            DBGrid1->setColumnHidden(i + 1, !on);
            RememberFoodGridColumn(i + 1, on);
        });
    }
    v->addLayout(grid);
    v->addStretch();

    connectCommand(DBEdit_Name, &QLineEdit::textEdited, this, [this](const QString& text) {
        // When BeginEdit refuses, showRow puts the stored name back into the box.
        if (!editor_->BeginEdit()) return showRow();
        DbField& name = editor_->table().FieldByName(Field::FoodName);
        // A refused name restores the stored text and warns; the field keeps its old value.
        if (!FoodNameFits(text)) {
            // A pasted or composed line break or control would split the lists.
            DBEdit_Name->setText(name.asString());
            prompter().warn(QString(), FoodNameRefusedText());
            return;
        }
        name.setAsString(text);
        Label_Title->setText(s("食物名称：") + text);
        markEdited();
    });
    connectCommand(DBComboBox1, &QComboBox::activated, this, [this] { DBComboBox1Change(); });
    // Enter in the name box moves on to the lists and the edible part (the
    // lists pass it on in eventFilter).
    connect(DBEdit_Name, &QLineEdit::returnPressed, DBComboBox1, qOverload<>(&QWidget::setFocus));
    // The filter moves Enter on from each category list to the next control, ending at the
    // edible-part box.
    for (QComboBox* b : {DBComboBox1, DBComboBox2, DBComboBox3}) b->installEventFilter(this);
    // Sub-category and pagoda group edits are written under the field names given to this helper.
    // The main group goes through DBComboBox1Change instead, because changing it rebuilds the
    // sub-category list.
    auto listEdited = [this](QComboBox* box, const char* field) {
        connectCommand(box, &QComboBox::activated, this, [this, box, field] {
            if (!editor_->BeginEdit()) return showRow();
            editor_->table().FieldByName(s(field)).setAsString(box->currentText());
            markEdited();
        });
    };
    listEdited(DBComboBox2, "类别2");
    listEdited(DBComboBox3, "类别3");
}

void TForm_SWBase::buildMenus(QWidget* barWidget) {
    auto* bar = new QHBoxLayout(barWidget);
    bar->setContentsMargins(0, 0, 0, 0);
    // Each menu command gets an objectName, so showRow and FormActivate can find it later with
    // findChild.
    auto command = [this](QMenu* m, const QString& name, const QString& caption, auto f) {
        QAction* a = m->addAction(caption);
        a->setObjectName(name);
        connectCommand(a, &QAction::triggered, this, f);
        return a;
    };
    auto tool = [&](const char* name, const QString& caption, QMenu* menu) {
        return AddToolButton(bar, barWidget, name, caption, menu);
    };
    PopupMenu_File = named(new QMenu(this), "PopupMenu_File");
    command(PopupMenu_File, "N1_New", s("新建"), [this] {
        editor_->NewFile();
        showRow();
    });
    command(PopupMenu_File, "N1_Open", s("打开"), [this] { editor_->OpenFoodFile(0); });
    command(PopupMenu_File, "N1_AddOpen", s("追加打开"), [this] { editor_->OpenFoodFile(1); });
    command(PopupMenu_File, "N1_Save", s("保存"), [this] { saveCommand(); });
    command(PopupMenu_File, "N1_LSave", s("另存为"), [this] {
        // Pending edits are posted before "另存为" writes, so they are included in the saved file.
        editor_->PostPending();
        editor_->SaveFoodFileAs(false);
        editor_->ShowFirstGroup();
    });
    PopupMenu_File->addSeparator();
    command(PopupMenu_File, "N1_Close", s("关闭"), [this] { close(); });
    // Each file command except "关闭" gets a second connection, made after its own, which refreshes
    // the file name shown in the status panel.
    for (QAction* a : PopupMenu_File->actions())
        if (a->objectName().startsWith(QLatin1String("N1_")) && a->objectName() != QLatin1String("N1_Close"))
            connectCommand(a, &QAction::triggered, this, [this] {
                StatusPanel0->setText(s("  文件名称：") + editor_->currentFile());
            });

    PopupMenu_Add = named(new QMenu(this), "PopupMenu_Add");
    command(PopupMenu_Add, "MenuItem1", s("添加新食物"), [this] { MenuItem1Click(); });
    command(PopupMenu_Add, "MenuItem2", s("拷贝添加（拷贝当前食物成为用户可以自己编辑的食物）"),
            [this] { MenuItem2Click(); });

    PopupMenu_Grid = named(new QMenu(this), "PopupMenu_Grid");
    command(PopupMenu_Grid, "N2_Add", s("添加"), [this] { MenuItem1Click(); });
    command(PopupMenu_Grid, "N2_Copy", s("拷贝添加"), [this] { MenuItem2Click(); });
    command(PopupMenu_Grid, "N2_Edit", s("修改"), [this] { Button_EditClick(); });
    command(PopupMenu_Grid, "N2_Save", s("保存"), [this] { saveCommand(); });
    command(PopupMenu_Grid, "N2_LSave", s("另存为"), [this] { editor_->SaveFoodFileAs(false); });
    command(PopupMenu_Grid, "N2_Delete", s("删除"), [this] { N2_DeleteClick(); });
    // This checkable item fixes or frees the name column and stores the choice under [SwCf]
    // GridFix.
    command(PopupMenu_Grid, "N_GridSwMC", s("固定食物名称列"), [this] { N_GridSwMCClick(); })->setCheckable(true);

    PopupMenu_FH = named(new QMenu(this), "PopupMenu_FH");
    const char* markers[] = {"Tr  微量", "... 未检出", "－ 未检测", "(0) 估计零值", "() 估计数值", "un 不能计算"};
    // Each marker k is passed to SetMarker as k + 1 (1 to 6) for the field of the box that opened
    // the menu; with no box recorded, nothing happens.
    for (int k = 0; k < 6; ++k)
        command(PopupMenu_FH, QStringLiteral("N_FH%1").arg(k + 1), s(markers[k]), [this, k] {
            if (markerField_.isEmpty()) return;
            editor_->SetMarker(markerField_, k + 1);
            showRow();
            markEdited();
        });
    PopupMenu_FH->addSeparator();
    // "返回" has no command; choosing it only closes the menu.
    PopupMenu_FH->addAction(s("返回"));

    tool("ToolButton_File", s("文件"), PopupMenu_File);
    tool("ToolButton_Add", s("添加"), PopupMenu_Add);
    Button_Edit = named(new QPushButton(s("修改"), barWidget), "Button_Edit");
    bar->addWidget(Button_Edit);
    connectCommand(Button_Edit, &QPushButton::clicked, this, [this] { Button_EditClick(); });
    connectCommand(tool("ToolButton_Del", s("删除"), nullptr), &QToolButton::clicked, this,
                   [this] { SButton_DelClick(); });
    // Each help item looks its own caption up in help.chm.
    PopupMenu_Help = named(new QMenu(this), "PopupMenu_Help");
    int k = 0;
    for (const char* caption : {"打开食物库文件", "保存食物库数据", "添加食物数据", "修改食物数据", "删除食物", "查询食物库"}) {
        QAction* a = PopupMenu_Help->addAction(s(caption));
        // The help items are named N3_1 to N3_6; each one looks up its own caption as the keyword.
        a->setObjectName(QStringLiteral("N3_%1").arg(++k));
        connectCommand(a, &QAction::triggered, this, [a] { ShowHelpKeyword(a->text()); });
    }
    tool("ToolButton_Help", s("帮助"), PopupMenu_Help);
    connectCommand(tool("ToolButton_Close", s("关闭"), nullptr), &QToolButton::clicked, this, [this] { close(); });
    bar->addStretch();
}

void TForm_SWBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first show loads the library, inside runCommand; later shows leave the loaded state as
    // it is.
    if (!loaded_) {
        loaded_ = true;
        runCommand([this] { FormActivate(); });
    }
}

void TForm_SWBase::FormActivate() {
    StatusPanel1->clear();
    editor_->Load();
    StatusPanel0->setText(s("  文件名称：") + editor_->currentFile());
    fcTreeView1->setCurrentItem(fcTreeView1->topLevelItem(0));
    // Grid column c is shown or hidden as stored, and its check box, c - 1, takes the same state.
    // Column 0, the name, is left to setNameColumnFixed.
    for (int c = 1; c < model_->columnCount(); ++c) {
        const bool on = FoodGridColumnShown(c);
        DBGrid1->setColumnHidden(c, !on);
        if (c - 1 < columnBoxes.size()) columnBoxes[c - 1]->setChecked(on);
    }
    const QString fix = ReadOptionString(QStringLiteral("SwCf"), QStringLiteral("GridFix"));
    // The option counts as set when it reads "1" or, in any case, "True"; N_GridSwMCClick writes
    // "True" or "False".
    const bool fixed = fix == QLatin1String("1") || fix.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (QAction* a = findChild<QAction*>(QStringLiteral("N_GridSwMC"))) a->setChecked(fixed);
    setNameColumnFixed(fixed);
    setPanelOpen(false);
    AfterScroll();
}

void TForm_SWBase::AfterScroll() {
    // While the editor is busy, repaints are skipped; the hook fires again on later moves.
    if (editor_->busy()) return;
    // Moving to another row resets the edit button to "修改".
    Button_Edit->setText(s("修改"));
    showRow();
    syncGridRow();
}

void TForm_SWBase::showRow() {
    DbTable& t = editor_->table();
    showing_ = true;
    const bool editable = editor_->RowEditable();
    // A row exists when the table is active and either holds records or is inserting one, so a new
    // record in an empty table still shows its fields.
    const bool row = t.Active() && (!t.IsEmpty() || t.State() == DbState::Insert);
    auto text = [&](const QString& f) { return row ? t.FieldByName(f).asString() : QString(); };
    const QString name = text(Field::FoodName);
    Label_Title->setText(s("食物名称：") + name);
    Label_Rec->setText(s("食物分类：%1/%2").arg(t.Active() ? t.RecNo() : 0).arg(t.Active() ? t.RecordCount() : 0));
    DBEdit_Name->setText(name);
    DBEdit_Name->setReadOnly(!editable);
    DBComboBox1->setCurrentIndex(DBComboBox1->findText(text(Field::Group1)));
    DBComboBox2->clear();
    // The sub-category list is rebuilt from the row's main group before the stored sub-category is
    // selected; a value missing from the list selects nothing (index -1).
    DBComboBox2->addItems(SubGroupsOf(text(Field::Group1)));
    DBComboBox2->setCurrentIndex(DBComboBox2->findText(text(Field::Group2)));
    // A stored pagoda group the list does not offer stays shown (and kept).
    DBComboBox3->clear();
    DBComboBox3->addItems(PagodaGroupItems());
    const QString pagoda = text(Field::Group3);
    if (!pagoda.isEmpty() && DBComboBox3->findText(pagoda) < 0) DBComboBox3->addItem(pagoda);
    DBComboBox3->setCurrentIndex(DBComboBox3->findText(pagoda));
    for (QComboBox* b : {DBComboBox1, DBComboBox2, DBComboBox3}) b->setEnabled(editable);
    for (int i = 0; i < valueBoxes.size(); ++i) {
        const QString f = fieldOfBox(i);
        // The edible part is shown as stored text; every other box goes through
        // FormatNutrientValue, the same as the grid.
        valueBoxes[i]->setText(!row ? QString() : i == 0 ? t.FieldByName(f).asString()
                                                        : FormatNutrientValue(t.FieldByName(f).value()));
        valueBoxes[i]->setReadOnly(!editable);
    }
    // The row's edit and delete controls follow RowEditable, so for example N2_Delete is enabled
    // only on rows the editor lets the user edit.
    for (const char* n : {"ToolButton_Del", "SButton_Del", "SButton_Cancel", "Button_Edit"})
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(n))) w->setEnabled(editable);
    for (const char* n : {"N2_Edit", "N2_Delete"})
        if (QAction* a = findChild<QAction*>(QString::fromLatin1(n))) a->setEnabled(editable);
    // showing_ is cleared only after every box has been set, so markEdited and valueEdited ignore
    // the whole repaint.
    showing_ = false;
}

void TForm_SWBase::syncGridRow() {
    const int row = editor_->table().Active() ? editor_->table().currentRow() : -1;
    int column = 0;  // the first shown one
    while (column + 1 < model_->columnCount() && DBGrid1->isColumnHidden(column)) ++column;
    // The currentRowChanged handler ignores this move, so setting the cursor does not move the
    // table a second time.
    showing_ = true;
    if (row >= 0) DBGrid1->setCurrentIndex(model_->index(row, column));
    // The viewport is repainted so the current row's background follows the move.
    DBGrid1->viewport()->update();
    showing_ = false;
}

void TForm_SWBase::setPanelOpen(bool open) {
    // Panel_Edit sits in the scroll area's viewport, so two parent steps reach the scroll area;
    // the title label above it stays visible.
    Panel_Edit->parentWidget()->parentWidget()->setVisible(open);  // the scroll area
    DBGrid1->setToolTip(open ? s("双击鼠标，取消编辑") : s("双击鼠标，进入编辑"));
}

void TForm_SWBase::markEdited() {
    // Changes made while showRow fills the panel are not edits.
    if (showing_) return;
    if (!editor_->defaultsOff) Button_Edit->setText(s("保存"));
    editor_->setChanged(true);
}

void TForm_SWBase::valueEdited(int i) {
    // An unmodified box means nothing was typed since the last commit; the flag is cleared at
    // once, so a second editingFinished commits nothing again.
    if (showing_ || !valueBoxes[i]->isModified()) return;
    valueBoxes[i]->setModified(false);
    DbTable& t = editor_->table();
    if (!editor_->BeginEdit()) return showRow();
    const QString text = valueBoxes[i]->text().trimmed();
    DbField& f = t.FieldByName(fieldOfBox(i));
    // Box 0 takes the edible part as text, after EdiblePartFits; a refusal puts the stored text
    // back.
    if (i == 0) {
        if (!EdiblePartFits(text)) {
            valueBoxes[i]->setText(f.asString());
            prompter().warn(QString(), s("食部应为0～100之间的数值，未采用。"));
            return;
        }
        f.setAsString(text);
    } else if (text.isEmpty()) {
        f.clear();
    } else {
        bool ok = false;
        const double v = TextToFloat(text, &ok);
        // A number that FoodValueFits accepts for box i is stored as a float; otherwise the stored
        // value is shown again.
        if (ok && FoodValueFits(i, v)) {
            f.setAsFloat(v);
        } else {
            valueBoxes[i]->setText(FormatNutrientValue(f.value()));  // the old value stays
            // Not a number keeps the old value silently, as it always did.
            if (ok) prompter().warn(QString(), FoodValueRefusedText(i));
            return;
        }
    }
    markEdited();
}

void TForm_SWBase::saveCommand() {
    editor_->Save();
    StatusPanel0->setText(s("  文件名称：") + editor_->currentFile());
    // After saving, the editor shows its first group; the status panel already holds the possibly
    // new file name.
    editor_->ShowFirstGroup();
}

void TForm_SWBase::fcTreeView1Click() {
    QTreeWidgetItem* item = fcTreeView1->currentItem();
    if (!item) return;
    // The clicked node filters the table, then the panel folds and the first matching row is
    // shown.
    editor_->ShowNode(*FoodTreeNodeOf(item));
    setPanelOpen(false);
    AfterScroll();
}

void TForm_SWBase::SpeedButton_CZClick() {
    const QString text = Edit_CZ->text();
    // An empty search only warns; the table stays where it is.
    if (text.isEmpty()) {
        prompter().warn(QString(), s("请输入要查找的食物名"));
        return;
    }
    editor_->FindFoodByName(text);
    AfterScroll();
}

void TForm_SWBase::Button_EditClick() {
    // The button's caption holds its state: "修改" opens the panel for editing, and "保存" saves,
    // folds the panel and turns back to "修改".
    if (Button_Edit->text() == s("修改")) {
        Button_Edit->setText(s("保存"));
        setPanelOpen(true);
        DBEdit_Name->setFocus();
        return;
    }
    saveCommand();
    Button_Edit->setText(s("修改"));
    setPanelOpen(false);
    AfterScroll();
}

void TForm_SWBase::SButton_PostClick() {
    saveCommand();
    AfterScroll();
}

void TForm_SWBase::SButton_DelClick() {
    // Rows the editor will not let the user edit cannot be deleted, and for the others the user is
    // asked first.
    if (!editor_->RowEditable()) return;
    const QString name = editor_->table().FieldByName(Field::FoodName).asString();
    if (!prompter().askYesNo(QString(), s("要删除“") + name + s("”吗？"))) return;
    editor_->DeleteFood();
    AfterScroll();
    // After a delete the button reads "保存", offering to write the change to the file.
    Button_Edit->setText(s("保存"));
}

void TForm_SWBase::N2_DeleteClick() {
    // This menu item deletes without asking; showRow enables it only for editable rows.
    editor_->DeleteFood();
    AfterScroll();
}

void TForm_SWBase::SButton_CancelClick() {
    // Cancel is called only while the table is editing or inserting; in browse mode only the panel
    // is repainted.
    if (editor_->table().State() != DbState::Browse) editor_->table().Cancel();
    AfterScroll();
}

void TForm_SWBase::SButton_AddClick() {
    // The new record's fields are shown and the cursor follows it, so typing starts in the name
    // box.
    editor_->AppendFood();
    setPanelOpen(true);
    showRow();
    syncGridRow();
    DBEdit_Name->setFocus();
}

void TForm_SWBase::MenuItem1Click() {
    editor_->AddNewFood();
    setPanelOpen(true);
    showRow();
    syncGridRow();
    DBEdit_Name->setFocus();
    Button_Edit->setText(s("保存"));
}

void TForm_SWBase::MenuItem2Click() {
    // When the copy is refused, the panel and the grid stay as they were.
    if (!editor_->CopyFoodAsUserFood()) return;
    setPanelOpen(true);
    showRow();
    syncGridRow();
    Button_Edit->setText(s("保存"));
}

void TForm_SWBase::DBComboBox1Change() {
    // SetGroup gets the new main group; showRow then rebuilds the sub-category list for it.
    editor_->SetGroup(DBComboBox1->currentText());
    showRow();
    markEdited();
}

void TForm_SWBase::N_GridSwMCClick() {
    // The checkable action already holds its new state when triggered; that state is applied and
    // written out as "True" or "False".
    QAction* a = findChild<QAction*>(QStringLiteral("N_GridSwMC"));
    const bool fixed = a && a->isChecked();
    setNameColumnFixed(fixed);
    WriteOptionString(QStringLiteral("SwCf"), QStringLiteral("GridFix"),
                      fixed ? QStringLiteral("True") : QStringLiteral("False"));
}

void TForm_SWBase::setNameColumnFixed(bool fixed) {
    model_->fixedName = fixed;
    // With the name fixed in the row header, column 0 is hidden, so the name is not shown twice.
    DBGrid1->setColumnHidden(0, fixed);
    DBGrid1->verticalHeader()->setSectionResizeMode(fixed ? QHeaderView::ResizeToContents : QHeaderView::Interactive);
    // The vertical header is told that all its rows changed, so it asks headerData for the names
    // again; an empty table needs no notice.
    if (model_->rowCount() > 0) emit model_->headerDataChanged(Qt::Vertical, 0, model_->rowCount() - 1);
    syncGridRow();
}

bool TForm_SWBase::eventFilter(QObject* watched, QEvent* event) {
    // Filters installed while the window is still being built can see events before the grid and
    // the title label exist.
    if (!DBGrid1 || !Label_EditPanel) return QDialog::eventFilter(watched, event);  // still being built
    // The file panel opens the current file's folder.
    if (watched == StatusPanel0 && event->type() == QEvent::MouseButtonRelease) {
        const QString folder = QFileInfo(editor_->currentFile()).absolutePath();
        // One error covers every failure: no file, a folder that does not exist, or an opener that
        // fails.
        if (editor_->currentFile().isEmpty() || !QFileInfo(folder).isDir() || !opener().open(folder))
            prompter().error(QString(), s("路径错误！"));
        return true;
    }
    if ((watched == DBGrid1->viewport() || watched == Label_EditPanel) &&
        event->type() == QEvent::MouseButtonDblClick) {
        // A double click on the grid or on the title toggles the scroll area's visibility.
        setPanelOpen(!Panel_Edit->parentWidget()->parentWidget()->isVisible());
        return true;
    }
    // The wheel over the grid moves the current row, as Down and Up do.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::Wheel) {
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (dy != 0) {
            // A downward turn (negative delta) becomes Key_Down and an upward one Key_Up. Sent to
            // the grid, the key moves the current row, and the currentRowChanged handler then
            // moves the table.
            QKeyEvent key(QEvent::KeyPress, dy < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
            QCoreApplication::sendEvent(DBGrid1, &key);
        }
        // Every wheel event over the grid is consumed, so the view never scrolls without the
        // current row moving.
        return true;
    }
    if (watched->objectName() == QLatin1String("Panel1") && event->type() == QEvent::MouseButtonRelease) {
        legendEntries_->setVisible(!legendEntries_->isVisible());
        return true;
    }
    // Enter in a category list moves on: group, sub-group, pagoda group, edible part.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The lists chain group to sub-group to pagoda group to box 0; Enter anywhere else
            // falls through to QDialog.
            QWidget* next = watched == DBComboBox1   ? static_cast<QWidget*>(DBComboBox2)
                            : watched == DBComboBox2 ? static_cast<QWidget*>(DBComboBox3)
                            : watched == DBComboBox3 ? static_cast<QWidget*>(valueBoxes.value(0))
                                                     : nullptr;
            if (next) {
                next->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Esc, "关闭" and the window's close button all end here (QDialog's close
// event rejects): the closing question may keep the window open.
void TForm_SWBase::reject() {
    // Reached from Esc and the close box, outside any command; the window
    // goes only once the editor agreed.
    bool closed = false;
    // The editor's Close may ask about unsaved changes; the window is closed only when it returns
    // true.
    runCommand([&] { closed = editor_->Close(); });
    if (closed) QDialog::reject();
}

TForm_SWBase* OpenFoodLibraryEditor(QWidget* parent, std::function<void()> afterClose) {
    TDataModule1* dm = DataModule1();
    // Without a data module no window is created, and callers get null.
    if (!dm) return nullptr;
    auto* w = new TForm_SWBase(*dm, parent);
    w->setWindowModality(Qt::ApplicationModal);
    // afterClose runs on finished, which the accept or reject in reject() raises, before
    // WA_DeleteOnClose frees the window.
    if (afterClose) connectCommand(w, &QDialog::finished, w, [afterClose] { afterClose(); });
    // open() shows the window and returns at once; application modality blocks the other windows
    // until it closes.
    w->open();
    return w;
}
