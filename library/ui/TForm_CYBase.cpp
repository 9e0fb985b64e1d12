/*
 * Shows and edits the dish library: the categories and dishes are on the left; the shown dish's
 * nutrients, ingredients, cost and texts are on the right. The window keeps no rows of its own. It
 * works on the data module's dish tables (CyBaseM dishes, CyBaseS ingredients, CyBaseT texts)
 * through DataSource_M and DataSource_S and the library commands, and after each change it redraws
 * its labels from the current row with RefreshDishView. Before any step that moves to another
 * dish, filters, saves or opens a file, it commits the text fields with CommitTextEdit and posts
 * or cancels pending rows. A second tab shows an appended library read-only; its categories can be
 * merged into the working library's.
 */
#include "library/ui/TForm_CYBase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/ProgressBarSink.h"
#include "library/DishExcelExport.h"
#include "library/DishLibrary.h"
#include "library/DishLibraryCommands.h"
#include "library/DishLibraryDialogs.h"
#include "library/DishLibraryFiles.h"
#include "library/ui/TForm_CYQSwlr.h"
#include "library/ui/TForm_EditCyLB.h"
#include "library/ui/TForm_OptionCYZL.h"
#include "library/ui/TForm_RenCYLB.h"
#include "library/ui/TForm_SWCX.h"
#include "library/ui/TForm_SWIn.h"
#include "reports/ui/TForm_CYKXPrint.h"
#include "library/ui/TForm_ShowTXT.h"
#include "plan/FoodNutrients.h"
#include "plan/ui/RxCalculator.h"
#include "plan/ui/TForm_QSwlr.h"
#include "reports/ui/RecipePrint.h"
#include "reports/ui/TForm_CYBQ.h"
#include "platform/DbTableModel.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/GbkTextLimit.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumberDelegate.h"
#include "platform/ui/Widgets.h"
#include "reports/ui/ReportsUi.h"
#include "reports/ui/WorkbookExport.h"

namespace {


// Nutrient columns of the panel: Y02..Y29, then Y01.
QList<int> panelNutrients() {
    // Energy (Y02) comes first and water (Y01) last, so panel column i holds Y(i+2) for i 0..27
    // and Y01 at 28; N_Excel1Click relies on the first 28 titles being Y02..Y29.
    QList<int> n;
    for (int i = 2; i <= 29; ++i) n << i;
    n << 1;
    return n;
}

// titles[n-1] serves n 1..29, the range panelNutrients gives; the empty slot for n 2 is never
// read, because energy is built with the unit passed in. For example, n 3 gives titles[2],
// "蛋白质(g)".
QString nutrientTitle(int n, const QString& energyUnit) {
    static const char* const titles[] = {"水分(g)",       "",
                                         "蛋白质(g)",     "脂肪(g)",
                                         "碳水化合物(g)", "膳食纤维(g)",
                                         "胆固醇(mg)",    "维生素A(μgRE)",
                                         "维生素D(μg)",   "维生素E(mg)",
                                         "维生素K(μg)",   "维生素B1(mg)",
                                         "维生素B2(mg)",  "维生素B6(mg)",
                                         "维生素B12(μg)", "维生素C(mg)",
                                         "泛酸(mg)",      "叶酸(μg)",
                                         "尼克酸(mg)",    "钙(mg)",
                                         "磷(mg)",        "钾(mg)",
                                         "钠(mg)",        "镁(mg)",
                                         "氯(mg)",        "铁(mg)",
                                         "碘(μg)",        "锌(mg)",
                                         "硒(μg)"};
    if (n == 2) return QStringLiteral("能量(") + energyUnit + QStringLiteral(")");
    return QString::fromUtf8(titles[n - 1]);
}

// The food column's editor hands the typed name to the window's search
// instead of writing it into the row: a row only ever holds a food found in
// the food table.
class NameSearchDelegate : public QStyledItemDelegate {
public:
    NameSearchDelegate(std::function<void(const QString&)> typed, std::function<void()> button,
                       QObject* parent)
        : QStyledItemDelegate(parent), typed_(std::move(typed)), button_(std::move(button)) {}
    // The editor is a frameless line edit whose cell button opens the quick-entry window through
    // button_; it starts empty and never shows the row's food name.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // The cell's edit button: the quick-entry window for this row's food.
        AddCellEditButton(e, parent, button_);
        return e;
    }
    // Only trimmed, non-empty text that the user changed reaches the search. The model is never
    // written here, so closing the editor untouched, or after typing only spaces, leaves the row
    // as it was.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            const QString t = e->text().trimmed();
            if (!t.isEmpty() && e->isModified()) typed_(t);
        }
    }

private:
    std::function<void(const QString&)> typed_;
    std::function<void()> button_;
};

// The dish name editor hands its text to the window, which writes the name
// itself once the editor has gone: the data module's rename may refuse
// it and cancel the new row, which must not happen under the view's commit.
class DishNameDelegate : public QStyledItemDelegate {
public:
    DishNameDelegate(std::function<void(const QString&)> typed, QObject* parent)
        : QStyledItemDelegate(parent), typed_(std::move(typed)) {}
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        // The trimmed text goes over even when empty; ConfirmDishName then tells an empty name
        // apart from a usable one.
        if (auto* e = qobject_cast<QLineEdit*>(editor)) typed_(e->text().trimmed());
    }

private:
    std::function<void(const QString&)> typed_;
};

struct TextField {
    const char* field;
    int number;  // 0: a single-line edit
};

// A Windows colour value (0x00BBGGRR).
QColor bgr(unsigned v) {
    // The low byte is red and the third byte blue; for example, 0x0000FF gives red 255, green 0,
    // blue 0.
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// `role` in `colour` in every colour group of `w`.
void setColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    // All three colour groups are set, so the colour stays when the window is inactive or the
    // widget disabled.
    QPalette p = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, role, colour);
    w->setPalette(p);
}

// The current row in 6548970, the other rows in `rest`, text black.
void paintGridRows(QAbstractItemView* grid, const QColor& rest) {
    // Base colours the rows not selected; Highlight colours the current row, which the grids
    // select whole.
    setColour(grid, QPalette::Base, rest);
    setColour(grid, QPalette::Highlight, bgr(6548970));
    setColour(grid, QPalette::Text, Qt::black);
    setColour(grid, QPalette::HighlightedText, Qt::black);
}

}  // namespace

// Being empty, this list disables no item that buildMenus makes: none lands in awaiting_.
const QStringList& TForm_CYBase::ItemsAwaitingUnbuiltParts() {
    // Every item of the window is built.
    static const QStringList items;
    return items;
}

TForm_CYBase::TForm_CYBase(TDataModule1& dm, FoodEntryHost& host, QWidget* parent)
    : QDialog(parent), dm_(dm), host_(host) {
    setObjectName(QStringLiteral("Form_CYBase"));
    setWindowTitle(QStringLiteral("成品菜肴库管理窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 700);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QWidget(this);
    buildMenus(bar);
    main->addWidget(bar);

    auto* body = new QHBoxLayout;
    body->addLayout(buildDishList(), 1);
    // Right: the dish, its nutrients, ingredients, cost and texts.
    auto* right = buildDishHeader();
    auto* mid = new QHBoxLayout;
    mid->addLayout(buildIngredients(), 3);
    mid->addLayout(buildCostAndTexts(), 2);
    right->addLayout(mid, 1);
    body->addLayout(right, 3);
    main->addLayout(body, 1);
    buildBusyAndStatus(main);

    // The connections come after every build step, because they reach widgets that those steps
    // made: SpeedButton1 and CalcEdit1 in the nutrient panel, DBEdit_mlv, and both grids with
    // their delegates.
    connectCommands();
    // This needs PopupMenu1, PopupMenu2, PopupMenu_LB and PopupMenu_Txt from buildMenus, and the
    // text edits from buildTextPages.
    connectMenusAndFilters();
    limitTexts();
    windowMessages().dishNameState = DishLibUnchanged;
    // No button is an automatic default, so Enter typed in a grid, CalcEdit1 or a text field stays
    // there and does not click a button of the dialog.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

// Left: categories and dishes.
QVBoxLayout* TForm_CYBase::buildDishList() {
    auto* left = new QVBoxLayout;
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    auto* catPage = new QWidget;
    buildCategoryPage(catPage);
    PageControl1->addTab(catPage, QStringLiteral("  菜肴类别"));
    auto* appendPage = new QWidget;
    auto* ag = new QGridLayout(appendPage);
    // The 16 append-page buttons fill a 4 by 4 grid (button i at row i/4, column i%4) and stay
    // hidden until showAppendPage gives them captions.
    for (int i = 0; i < 16; ++i) {
        auto* b = NewPushButton(appendPage, QString(), qPrintable(QStringLiteral("SpeedButton_ZJ%1").arg(i)));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setToolTip(QStringLiteral("点击添加此类菜肴，到所选类别中。"));
        b->hide();
        SpeedButton_ZJ[size_t(i)] = b;
        ag->addWidget(b, i / 4, i % 4);
        connectCommand(b, &QPushButton::clicked, this, [this, b] { SpeedButton_ZJ0Click(b); });
    }
    ImageBtn_Del = NewPushButton(appendPage, QStringLiteral("删除此标签"), "ImageBtn_Del");
    ImageBtn_Del->hide();
    ag->addWidget(ImageBtn_Del, 4, 3);
    connectCommand(ImageBtn_Del, &QPushButton::clicked, this, [this] { ImageBtn_DelClick(); });
    PageControl1->addTab(appendPage, QStringLiteral("  菜肴追加"));
    // The append tab stays hidden until N_Open2Click has opened a library to append from.
    PageControl1->setTabVisible(1, false);
    PopupMenu_DQLB = named(new QMenu(this), "PopupMenu_DQLB");
    connectCommand(PageControl1, &QTabWidget::currentChanged, this,
                   [this](int page) { PageControl1Change(page); });
    left->addWidget(PageControl1);
    DBGrid1 = named(new GridView(this), "DBGrid1");
    // The data module's shared model gets its columns here, each time a window is built, so the
    // dish grid shows only the name.
    dm_.DataSource_M.setColumns({Field::Name});
    dm_.DataSource_M.setHeaderData(0, Qt::Horizontal, QStringLiteral("菜肴名称"));
    DBGrid1->setModel(&dm_.DataSource_M);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The dish grid is not editable on its own: only adding or renaming a dish turns the triggers
    // on, and ConfirmDishName turns them off again.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setItemDelegateForColumn(0, new DishNameDelegate(
                                             [this](const QString& t) {
                                                 // The text is kept only while a name edit is under
                                                 // way; ConfirmDishName reads it and clears it.
                                                 if (dishEditing_) typedName_ = t;
                                             },
                                             DBGrid1));
    left->addWidget(DBGrid1, 1);
    auto* dishButtons = new QHBoxLayout;
    FlatButton1_Add = NewPushButton(this, QStringLiteral("添加菜肴"), "FlatButton1_Add");
    FlatButton1_XG = NewPushButton(this, QStringLiteral("修 改"), "FlatButton1_XG");
    FlatButton1_Del = NewPushButton(this, QStringLiteral("删 除"), "FlatButton1_Del");
    for (QPushButton* b : {FlatButton1_Add, FlatButton1_XG, FlatButton1_Del}) dishButtons->addWidget(b);
    left->addLayout(dishButtons);
    return left;
}

QVBoxLayout* TForm_CYBase::buildDishHeader() {
    auto* right = new QVBoxLayout;
    auto* nameRow = new QHBoxLayout;
    DBEdit_Name = named(new QLineEdit(this), "DBEdit_Name");
    DBEdit_Name->setReadOnly(true);
    Label1_LB = named(new QLabel(this), "Label1_LB");
    nameRow->addWidget(new QLabel(QStringLiteral("菜肴名称"), this));
    nameRow->addWidget(DBEdit_Name, 1);
    nameRow->addWidget(Label1_LB);
    right->addLayout(nameRow);
    right->addWidget(buildNutrientPanel());

    return right;
}

QVBoxLayout* TForm_CYBase::buildIngredients() {
    auto* ingredients = new QVBoxLayout;
    DBGrid2 = named(new GridView(this), "DBGrid2");
    dm_.DataSource_S.setColumns({Field::Ingredient, Field::Amount, Field::UnitPrice});
    dm_.DataSource_S.setHeaderData(0, Qt::Horizontal, QStringLiteral("主料名称"));
    dm_.DataSource_S.setHeaderData(1, Qt::Horizontal, QStringLiteral("用量(克)"));
    dm_.DataSource_S.setHeaderData(2, Qt::Horizontal, QStringLiteral("净料单价(元/千克)"));
    DBGrid2->setModel(&dm_.DataSource_S);
    DBGrid2->verticalHeader()->hide();
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->setColumnWidth(0, 180);
    DBGrid2->setToolTip(QStringLiteral("双击鼠标录入原料"));
    // The ingredient grid opens an editor on double click, F2 or any key typed; setEditingEnabled
    // switches the same set on and off for the append page.
    DBGrid2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    DBGrid2->setItemDelegateForColumn(
        0, new NameSearchDelegate(
               [this](const QString& t) {
                   // Queued, so the search runs after the editor has closed and the view has
                   // finished committing, not inside setModelData.
                   QMetaObject::invokeMethod(
                       this, [this, t] { runCommand([&] { SearchIngredientName(t); }); },
                       Qt::QueuedConnection);
               },
               [this] { OpenQuickEntryForRow(); }, DBGrid2));
    DBGrid2->setItemDelegateForColumn(
        1, new NumberDelegate([this] { OpenAmountCalculator(); }, DBGrid2));
    DBGrid2->setItemDelegateForColumn(2, new NumberDelegate({}, DBGrid2));
    ingredients->addWidget(DBGrid2, 2);
    auto* ingButtons = new QHBoxLayout;
    FlatButton2_Add1 = NewPushButton(this, QStringLiteral("录入主料"), "FlatButton2_Add1");
    FlatButton2_Add2 = NewPushButton(this, QStringLiteral("速录主料"), "FlatButton2_Add2");
    FlatButton2_XG = NewPushButton(this, QStringLiteral("修 改"), "FlatButton2_XG");
    FlatButton2_Del = NewPushButton(this, QStringLiteral("删 除"), "FlatButton2_Del");
    for (QPushButton* b : {FlatButton2_Add1, FlatButton2_Add2, FlatButton2_XG, FlatButton2_Del})
        ingButtons->addWidget(b);
    ingredients->addLayout(ingButtons);
    Panel_SWIN = named(new QWidget(this), "Panel_SWIN");
    auto* pickerLayout = new QVBoxLayout(Panel_SWIN);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    // The docked picker panel stays hidden until showDockedPicker puts a picker in it.
    Panel_SWIN->hide();
    ingredients->addWidget(Panel_SWIN, 3);
    ingredients->addWidget(new QLabel(QStringLiteral("录入辅料"), this));
    DBRichEdit4 = named(new QPlainTextEdit(this), "DBRichEdit4");
    DBRichEdit4->setMaximumHeight(60);
    ingredients->addWidget(DBRichEdit4);
    ingredients->addWidget(new QLabel(QStringLiteral("以上辅料不参与营养成分计算"), this));
    return ingredients;
}

QVBoxLayout* TForm_CYBase::buildCostAndTexts() {
    auto* costAndTexts = new QVBoxLayout;
    auto* cost = new QGridLayout;
    cost->addWidget(new QLabel(QStringLiteral("成本核算"), this), 0, 0, 1, 3);
    Label_CostName = named(new QLabel(this), "Label_CostName");
    cost->addWidget(Label_CostName, 1, 0, 1, 3);
    DBEdit_mlv = named(new QLineEdit(this), "DBEdit_mlv");
    DBEdit_mlv->setToolTip(QStringLiteral("内扣毛利率"));
    DBEdit_mlv->setInputMethodHints(Qt::ImhDigitsOnly);
    cost->addWidget(new QLabel(QStringLiteral("毛利率"), this), 2, 0);
    cost->addWidget(DBEdit_mlv, 2, 1);
    cost->addWidget(new QLabel(QStringLiteral("%"), this), 2, 2);
    Label_SJ = named(new QLabel(this), "Label_SJ");
    Label_SJ->setToolTip(QStringLiteral("菜肴售价（元）＝总成本÷(1－毛利率)"));
    cost->addWidget(new QLabel(QStringLiteral("售价"), this), 3, 0);
    cost->addWidget(Label_SJ, 3, 1);
    cost->addWidget(new QLabel(QStringLiteral("元"), this), 3, 2);
    costAndTexts->addLayout(cost);
    costAndTexts->addWidget(buildTextPages(), 1);
    return costAndTexts;
}

void TForm_CYBase::buildBusyAndStatus(QVBoxLayout* main) {
    // The busy panel, with its progress bar and counters, is hidden except while ShowBusyPanel
    // shows it during a whole-library recompute.
    xpPanel1 = named(new QWidget(this), "xpPanel1");
    auto* busy = new QHBoxLayout(xpPanel1);
    auto* busyText = named(new QLabel(QStringLiteral("正在更新数据结构，请稍候..."), xpPanel1), "Label_Busy");
    ProgressBar1 = named(new QProgressBar(xpPanel1), "ProgressBar1");
    Label_Parent = named(new QLabel(xpPanel1), "parent");
    Label_Sub = named(new QLabel(xpPanel1), "sub");
    busy->addWidget(busyText);
    busy->addWidget(ProgressBar1, 1);
    busy->addWidget(Label_Parent);
    busy->addWidget(Label_Sub);
    xpPanel1->hide();
    main->addWidget(xpPanel1);

    auto* status = new QHBoxLayout;
    StatusPanel0 = named(new QLabel(this), "StatusPanel0");
    StatusPanel1 = named(new QLabel(this), "StatusPanel1");
    StatusPanel2 = named(new QLabel(this), "StatusPanel2");
    status->addWidget(StatusPanel0, 2);
    status->addWidget(StatusPanel1, 2);
    status->addWidget(StatusPanel2, 1);
    main->addLayout(status);
}

void TForm_CYBase::connectCommands() {
    connectCommand(FlatButton1_Add, &QPushButton::clicked, this, [this] {
        // While a name is being edited the "添加菜肴" button reads "确定" and confirms the name instead
        // of starting another dish.
        if (dishEditing_)
            ConfirmDishName();
        else
            FlatButton1_AddClick();
    });
    connectCommand(FlatButton1_XG, &QPushButton::clicked, this, [this] { FlatButton1_XGClick(); });
    connectCommand(FlatButton1_Del, &QPushButton::clicked, this, [this] { DeleteDish(true); });
    connectCommand(FlatButton2_Add1, &QPushButton::clicked, this, [this] { FlatButton2_Add1Click(); });
    connectCommand(FlatButton2_Add2, &QPushButton::clicked, this, [this] { FlatButton2_Add2Click(); });
    connectCommand(FlatButton2_XG, &QPushButton::clicked, this, [this] { FlatButton2_XGClick(); });
    connectCommand(FlatButton2_Del, &QPushButton::clicked, this, [this] { DeleteIngredient(true); });
    connectCommand(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    // Enter in the standard weight box acts like the second click of "设定总量" and stores the value.
    connectCommand(CalcEdit1, &QLineEdit::returnPressed, this, [this] { SpeedButton1Click(); });
    connectCommand(DBEdit_mlv, &QLineEdit::textEdited, this, [this] { DBEdit_mlvChange(); });
    connectCommand(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& cur, const QModelIndex&) { dishRowChanged(cur.row()); });
    // A double click on the dish grid starts a new dish in the shown category, as "添加菜肴" does.
    connectCommand(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { FlatButton1_AddClick(); });
    // The dish name editor closes: Enter confirms the name.
    connectCommand(DBGrid1->itemDelegateForColumn(0), &QAbstractItemDelegate::closeEditor, this, [this] {
        // Queued, so ConfirmDishName runs after the editor has gone and setModelData has stored
        // typedName_; if "确定" already confirmed the name, dishEditing_ is false and nothing
        // happens.
        if (dishEditing_)
            QMetaObject::invokeMethod(
                this, [this] { runCommand([&] { ConfirmDishName(); }); }, Qt::QueuedConnection);
    });
    connectCommand(DBGrid2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& cur, const QModelIndex& prev) {
                       DbTable& s = dm_.DBTable_CyBaseS;
                       // A move with no table, an invalid index or the same row does nothing.
                       if (!cur.isValid() || cur.row() == prev.row() || !s.Active()) return;
                       // Leaving a pending row: it is posted, or dropped without a food.
                       if (s.State() != DbState::Browse && prev.isValid() && prev.row() != cur.row()) {
                           // The view has moved but the table stays on its pending row until it is
                           // posted or dropped; the return skips the record move for this change.
                           PostOrCancelPendingRows(dm_);
                           return;
                       }
                       // View rows count from 0 and RecNo from 1, so view row 2 is record 3; rows
                       // past RecordCount, such as a view row not yet in the table, are not
                       // followed.
                       if (cur.row() < s.RecordCount() && s.currentRow() != cur.row())
                           s.setRecNo(cur.row() + 1);
                   });
    for (QAbstractItemDelegate* d : {DBGrid2->itemDelegateForColumn(0), DBGrid2->itemDelegateForColumn(1),
                                     DBGrid2->itemDelegateForColumn(2)}) {
        connectCommand(d, &QAbstractItemDelegate::closeEditor, this, [this] {
            // The column is read when the editor closes, before the queued call runs and the
            // current index moves on.
            const int column = DBGrid2->currentIndex().column();
            QMetaObject::invokeMethod(
                this, [this, column] { runCommand([&] { ingredientEditorClosed(column); }); },
                Qt::QueuedConnection);
        });
    }
}

// Right clicks open the menus of the grids, the category buttons and the text fields.
void TForm_CYBase::connectMenusAndFilters() {
    // before runs on every right click, just ahead of the popup, so it can set up the menu for the
    // widget that asked.
    auto menuOn = [this](QWidget* w, QMenu* menu, std::function<void()> before = {}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [w, menu, before](const QPoint& at) {
            if (before) before();
            menu->popup(w->mapToGlobal(at));
        });
    };
    menuOn(DBGrid1, PopupMenu1, [this] {
        // The AppendLibrary's dish grid has no menu.
        if (appendShown_)
            PopupMenu1->setEnabled(false);
        else
            PopupMenu1->setEnabled(true);
    });
    menuOn(DBGrid2, PopupMenu2);
    // All 16 category buttons share one menu; which button was clicked is not passed to it.
    for (QPushButton* b : FlatSpeedButton_L) menuOn(b, PopupMenu_LB);
    const std::pair<QPlainTextEdit*, int> rich[] = {
        {DBRichEdit1, 1}, {DBRichEdit2, 2}, {DBRichEdit3, 3}, {DBRichEdit4, 4}, {DBRichEdit5, 5}};
    for (const auto& [edit, number] : rich) {
        const int n = number;
        // Records which text field asked, so "大窗口显示" opens the large window on that field's text.
        menuOn(edit, PopupMenu_Txt, [this, n] { textMenuField_ = n; });
    }
    // The grid viewports get wheel and double-click handling; each rich edit is watched both on
    // itself and on its viewport, so double clicks reach the filter wherever they land.
    DBGrid2->viewport()->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    for (const auto& [edit, number] : rich) edit->viewport()->installEventFilter(this);
    // Text controls are watched for focus (commit, and which field to restore the caret in) and
    // for pointer enter and leave (colour).
    for (const auto& control : textControls()) control.first->installEventFilter(this);
    // The current row of both grids stands out whole; text fields rest in their own colour.
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    paintGridRows(DBGrid1, bgr(15202546));
    paintGridRows(DBGrid2, Qt::white);
    // Every text field starts in the resting colour until the pointer enters it.
    for (const auto& control : textControls()) setTextFieldColour(control.first, false);

}

TForm_CYBase::~TForm_CYBase() {
    // A picker still alive when the window goes is deleted with it; the panel is not folded here.
    if (picker_) delete picker_.data();
}

void TForm_CYBase::buildMenus(QWidget* bar) {
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(0, 0, 0, 0);
    auto tool = [this, l](const char* name, const QString& caption, QMenu* menu) {
        auto* b = named(new QToolButton(this), name);
        b->setText(caption);
        if (menu) {
            b->setMenu(menu);
            b->setPopupMode(QToolButton::InstantPopup);
        }
        l->addWidget(b);
        return b;
    };
    // Any action named in ItemsAwaitingUnbuiltParts starts disabled and is kept in awaiting_, so
    // updateMenuStates can turn it off again after enabling the rest.
    auto item = [this](QMenu* m, const char* name, const QString& caption, auto f) {
        QAction* a = AddMenuAction(m, caption, name);
        connectCommand(a, &QAction::triggered, this, f);
        if (ItemsAwaitingUnbuiltParts().contains(QLatin1String(name))) {
            a->setEnabled(false);
            awaiting_ << a;
        }
        return a;
    };
    PopupMenu_File = named(new QMenu(this), "PopupMenu_File");
    item(PopupMenu_File, "N_New", QStringLiteral("新建"), [this] { N_NewClick(); });
    item(PopupMenu_File, "N_Open", QStringLiteral("打开"), [this] { N_OpenClick(); });
    item(PopupMenu_File, "N_Open2", QStringLiteral("追加打开"), [this] { N_Open2Click(); });
    PopupMenu_File->addSeparator();
    item(PopupMenu_File, "N_Save", QStringLiteral("保存"), [this] { N_SaveClick(); });
    item(PopupMenu_File, "N_LSave", QStringLiteral("另存为..."), [this] { N_LSaveClick(); });
    item(PopupMenu_File, "N_MLSave", QStringLiteral("当前类别菜肴另存为...."), [this] { N_MLSaveClick(); });
    PopupMenu_File->addSeparator();
    item(PopupMenu_File, "N_Excel1", QStringLiteral("菜肴导出至Excel"), [this] { N_Excel1Click(); });
    PopupMenu_File->addSeparator();
    item(PopupMenu_File, "N_Exit", QStringLiteral("退出"), [this] { close(); });
    // Each tool button pops its menu at once on click (InstantPopup); buttons made with a null
    // menu are plain buttons and carry their own commands.
    tool("TooButton_N1", QStringLiteral("文件"), PopupMenu_File);

    PopupMenu_Edit = named(new QMenu(this), "PopupMenu_Edit");
    item(PopupMenu_Edit, "N2_CYAdd", QStringLiteral("添加菜肴"), [this] { FlatButton1_AddClick(); });
    item(PopupMenu_Edit, "N_Delete", QStringLiteral("删除"), [this] { DeleteDish(true); });
    item(PopupMenu_Edit, "Menu_DelAll", QStringLiteral("清空菜肴库"), [this] { Menu_DelAllClick(); });
    PopupMenu_Edit->addSeparator();
    item(PopupMenu_Edit, "N2_CYZL", QStringLiteral("设定菜肴总量"), [this] { N2_CYZLClick(); });
    item(PopupMenu_Edit, "N2_LBEdit", QStringLiteral("编辑菜肴类别"), [this] { ImageBtn_LBEditClick(); });
    item(PopupMenu_Edit, "N2_YDD", QStringLiteral("菜肴移动到..."), [this] { N2_YDDClick(); });
    PopupMenu_Edit->addSeparator();
    item(PopupMenu_Edit, "N_Refresh", QStringLiteral("刷新全部菜肴数据"),
         [this] { RecomputeLibraryClick(); });
    tool("TooButton_N2", QStringLiteral("编辑"), PopupMenu_Edit);

    connectCommand(tool("TooButton_N3", QStringLiteral("查询"), nullptr), &QToolButton::clicked, this,
                   [this] { TooButton_N3Click(); });
    PopupMenu_Print = named(new QMenu(this), "PopupMenu_Print");
    item(PopupMenu_Print, "N21", QStringLiteral("打印当前菜肴"), [this] { PrintCurrentDish(dm_, false); });
    item(PopupMenu_Print, "N5", QStringLiteral("打印预览"), [this] { PrintCurrentDish(dm_, true); });
    // Printer setup as the main window runs it; without a printer the window stays open.
    item(PopupMenu_Print, "N26", QStringLiteral("打印设置"),
         [] { RunPrinterSetup(QString(), QStringLiteral("本电脑未安装打印机。")); });
    // Hidden, as the program has always had it.
    item(PopupMenu_Print, "N2", QStringLiteral("打印营养菜单"),
         [this] { OpenDishSheetEditor(this, dm_, host_, categories_); })
        ->setVisible(false);
    tool("TooButton_Print", QStringLiteral("打印"), PopupMenu_Print);
    connectCommand(tool("TooButton_N4", QStringLiteral("制作膳食标牌"), nullptr), &QToolButton::clicked, this,
                   [this] {
                       // The label maker reads the files: what is typed goes there first.
                       PostOrCancelPendingRows(dm_);
                       RunDishLabelMaker(this);
                   });
    PopupMenu_Help = named(new QMenu(this), "PopupMenu_Help");
    for (const char* h : {"打开菜肴库文件", "保存菜肴库数据", "导出菜肴", "添加菜肴", "编辑菜肴", "删除菜肴",
                          "编辑菜肴类别", "移动菜肴", "查询菜肴", "制作膳食营养标牌", "打印菜肴"}) {
        // All help items share the object name "d1"; what tells them apart is the caption, which
        // is also the help keyword.
        QAction* a = PopupMenu_Help->addAction(QString::fromUtf8(h));
        a->setObjectName(QStringLiteral("d1"));
        // The help file is looked up at the item's caption.
        connectCommand(a, &QAction::triggered, this, [a] { ShowHelpKeyword(a->text()); });
    }
    tool("TooButton_Help", QStringLiteral("帮助"), PopupMenu_Help);
    l->addStretch();
    // The stretch above pushes "关闭" to the right end; like "退出", it goes through close() and so
    // reaches reject() and the closing question.
    SpeedButton5 = NewPushButton(this, QStringLiteral("关闭"), "SpeedButton5");
    connectCommand(SpeedButton5, &QPushButton::clicked, this, [this] { close(); });
    l->addWidget(SpeedButton5);

    // Grid menus.
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    item(PopupMenu1, "N_AddCY", QStringLiteral("添加菜肴"), [this] { FlatButton1_AddClick(); });
    item(PopupMenu1, "N1_Save", QStringLiteral("保存"), [this] { N_SaveClick(); });
    item(PopupMenu1, "N1_XG", QStringLiteral("修改菜肴名称"), [this] { FlatButton1_XGClick(); });
    item(PopupMenu1, "N1_CX", QStringLiteral("查询菜肴"), [this] { TooButton_N3Click(); });
    item(PopupMenu1, "N1_YDD", QStringLiteral("菜肴移动到..."), [this] { N2_YDDClick(); });
    item(PopupMenu1, "N1_Delete", QStringLiteral("删除"), [this] { DeleteDish(false); });
    PopupMenu2 = named(new QMenu(this), "PopupMenu2");
    item(PopupMenu2, "N2_Save", QStringLiteral("保存"), [this] { N_SaveClick(); });
    item(PopupMenu2, "N2_XG", QStringLiteral("修改主料名称"), [this] { FlatButton2_XGClick(); });
    item(PopupMenu2, "N2_Delete", QStringLiteral("删除当前一个配料"), [this] { DeleteIngredient(false); });
    item(PopupMenu2, "N2_CloseSWLR", QStringLiteral("关闭添加主料窗口"), [this] { ClosePickerWindows(); });
    item(PopupMenu2, "N24", QStringLiteral("数值计算器"), [this] { N24Click(); });
    PopupMenu_LB = named(new QMenu(this), "PopupMenu_LB");
    item(PopupMenu_LB, "N_LBEdit", QStringLiteral("更改菜肴类别"), [this] { ImageBtn_LBEditClick(); });
    item(PopupMenu_LB, "N_LBSave", QStringLiteral("当前类别菜肴另存为..."), [this] { N_MLSaveClick(); });
    // This item is hidden, and its command does nothing.
    item(PopupMenu_LB, "N_LBDel", QStringLiteral("删除此类菜肴"), [] {})->setVisible(false);
    PopupMenu_Txt = named(new QMenu(this), "PopupMenu_Txt");
    item(PopupMenu_Txt, "N3_Out", QStringLiteral("大窗口显示"), [this] { ShowTextWindow(textMenuField_); });
    // Moves the caret to the end of whichever text field has focus, rich or single-line;
    // end(false) moves it without selecting anything.
    item(PopupMenu_Txt, "N34", QStringLiteral("光标移到最末"), [this] {
        if (auto* e = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()))
            e->moveCursor(QTextCursor::End);
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->end(false);
    });
    item(PopupMenu_Txt, "N_TxtSave", QStringLiteral("保存"), [this] { N_SaveClick(); });
    connectCommand(PopupMenu_LB, &QMenu::aboutToShow, this, [this] { updateMenuStates(); });
    connectCommand(PopupMenu_Txt, &QMenu::aboutToShow, this, [this] {
        // Typed text is stored before the states are set, so the menu's "保存" and "大窗口显示" work with
        // what the field shows.
        CommitTextEdit();
        updateMenuStates();
    });
    connectCommand(PopupMenu_Edit, &QMenu::aboutToShow, this, [this] { updateMenuStates(); });
    connectCommand(PopupMenu1, &QMenu::aboutToShow, this, [this] { updateMenuStates(); });
    connectCommand(PopupMenu2, &QMenu::aboutToShow, this, [this] { updateMenuStates(); });
}

void TForm_CYBase::buildCategoryPage(QWidget* page) {
    auto* g = new QGridLayout(page);
    for (int i = 0; i < 16; ++i) {
        auto* b = NewPushButton(page, QString(), qPrintable(QStringLiteral("FlatSpeedButton_L%1").arg(i)));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        FlatSpeedButton_L[size_t(i)] = b;
        g->addWidget(b, i / 4, i % 4);
        connectCommand(b, &QPushButton::clicked, this,
                       [this, b] { FlatSpeedButton_L0Click(CategoryIndexOf(b->text(), QString())); });
    }
    FlatSpeedButton_All = NewPushButton(page, QStringLiteral("全部菜肴"), "FlatSpeedButton_All");
    FlatSpeedButton_All->setCheckable(true);
    FlatSpeedButton_All->setAutoExclusive(true);
    // Tag 16 stands for the whole library: PressCategoryButton(16) checks this button, and
    // ShowDishCategory(dm_, 16) shows every dish.
    FlatSpeedButton_All->setProperty("Tag", 16);
    g->addWidget(FlatSpeedButton_All, 4, 0);
    connectCommand(FlatSpeedButton_All, &QPushButton::clicked, this, [this] { FlatSpeedButton_L0Click(16); });
    ImageBtn_LBEdit = NewPushButton(page, QStringLiteral("编辑菜肴类别"), "ImageBtn_LBEdit");
    g->addWidget(ImageBtn_LBEdit, 4, 3);
    connectCommand(ImageBtn_LBEdit, &QPushButton::clicked, this, [this] { ImageBtn_LBEditClick(); });
}

// Builds the panel grid: row 0 holds the titles, row 1 the totals stored in the dish row, and row
// 2 the values per standard weight; column 0 holds 实际总量 and the standard weight editor.
QWidget* TForm_CYBase::buildNutrientPanel() {
    auto* area = named(new QScrollArea(this), "ScrollBox_YY");
    auto* inner = new QWidget;
    auto* g = new QGridLayout(inner);
    g->setHorizontalSpacing(10);
    g->addWidget(new QLabel(QStringLiteral("实际总量"), inner), 0, 0);
    DBText_ZL = named(new QLabel(inner), "DBText_ZL");
    g->addWidget(DBText_ZL, 1, 0);
    auto* back = new QHBoxLayout;
    SpeedButton1 = NewPushButton(inner, QStringLiteral("设定总量"), "SpeedButton1");
    Label_CYZL = named(new QLabel(inner), "Label_CYZL");
    CalcEdit1 = named(new QLineEdit(inner), "CalcEdit1");
    CalcEdit1->setInputMethodHints(Qt::ImhDigitsOnly);
    CalcEdit1->hide();
    back->addWidget(SpeedButton1);
    back->addWidget(Label_CYZL);
    back->addWidget(CalcEdit1);
    g->addLayout(back, 2, 0);
    // The nutrient columns start at 1, after the weight column, so Y02 sits in column 1 and Y01 in
    // column 29.
    int col = 1;
    for (int n : panelNutrients()) {
        const QString y = QStringLiteral("Y%1").arg(n, 2, 10, QLatin1Char('0'));
        auto* title =
            named(new QLabel(nutrientTitle(n, QStringLiteral("Kcal")), inner), QStringLiteral("Title_") + y);
        auto* total = named(new QLabel(inner), QStringLiteral("DBText_") + y);
        auto* per = named(new QLabel(inner), QStringLiteral("Label_") + y);
        g->addWidget(title, 0, col);
        g->addWidget(total, 1, col);
        g->addWidget(per, 2, col);
        // The three lists run parallel to panelNutrients(): entry i of each belongs to the same
        // nutrient, and ShowDishPerStandardWeight indexes them that way.
        nutrientTitles << title;
        nutrientTotals << total;
        nutrientPerWeight << per;
        ++col;
    }
    area->setWidget(inner);
    area->setWidgetResizable(true);
    // The height is fixed at the content plus room for the horizontal scroll bar, so the panel
    // never scrolls up and down.
    area->setFixedHeight(inner->sizeHint().height() + 24);
    return area;
}

QWidget* TForm_CYBase::buildTextPages() {
    PageControl_Text = named(new QTabWidget(this), "PageControl_Text");
    // The rich texts are plain-text edits; their tabs are 做法 and 特色 alone, while 性味 and 功效 share
    // one tab.
    auto rich = [this](const char* name) { return named(new QPlainTextEdit(this), name); };
    DBRichEdit1 = rich("DBRichEdit1");
    PageControl_Text->addTab(DBRichEdit1, QStringLiteral("做法"));
    DBRichEdit2 = rich("DBRichEdit2");
    PageControl_Text->addTab(DBRichEdit2, QStringLiteral("特色"));
    auto* taste = new QWidget;
    auto* tl = new QHBoxLayout(taste);
    DBEdit2 = named(new QLineEdit(taste), "DBEdit2");
    tl->addWidget(new QLabel(QStringLiteral("口感、口味："), taste));
    tl->addWidget(DBEdit2, 1);
    PageControl_Text->addTab(taste, QStringLiteral("口味"));
    auto* props = new QWidget;
    auto* pl = new QGridLayout(props);
    DBRichEdit3 = rich("DBRichEdit3");
    DBRichEdit5 = rich("DBRichEdit5");
    pl->addWidget(new QLabel(QStringLiteral("性味"), props), 0, 0);
    pl->addWidget(DBRichEdit3, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("功效"), props), 1, 0);
    pl->addWidget(DBRichEdit5, 1, 1);
    PageControl_Text->addTab(props, QStringLiteral("食物属性"));
    auto* yj = new QWidget;
    auto* yl = new QGridLayout(yj);
    DBEdit_Y = named(new QLineEdit(yj), "DBEdit_Y");
    DBEdit_J = named(new QLineEdit(yj), "DBEdit_J");
    yl->addWidget(new QLabel(QStringLiteral("宜"), yj), 0, 0);
    yl->addWidget(DBEdit_Y, 0, 1);
    yl->addWidget(new QLabel(QStringLiteral("忌"), yj), 1, 0);
    yl->addWidget(DBEdit_J, 1, 1);
    PageControl_Text->addTab(yj, QStringLiteral("宜忌"));
    return PageControl_Text;
}

// --- The text fields ------------------------------------------------------------------

namespace {

// Any other kind of widget gives an empty text.
QString controlText(QWidget* w) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
    return {};
}

}  // namespace

QList<std::pair<QWidget*, QString>> TForm_CYBase::textControls() const {
    // Eight widget and field pairs in a fixed order; limitTexts, loadTexts, CommitTextEdit and the
    // event filter all walk this list, and DBRichEdit4 is the auxiliary ingredients box.
    return {{DBRichEdit1, Field::Method},
            {DBRichEdit2, Field::FeaturesLine},
            {DBEdit2, Field::Taste},
            {DBRichEdit3, Field::Nature},
            {DBRichEdit5, Field::EffectLine},
            {DBEdit_Y, Field::Suits},
            {DBEdit_J, Field::Avoid},
            {DBRichEdit4, Field::AuxiliaryLine}};
}

void TForm_CYBase::limitTexts() {
    for (const auto& [w, field] : textControls()) {
        // The capacity is read from the open dish tables each call, so a library opened later with
        // other field sizes gets its own limit.
        const int bytes = DishTextCapacity(dm_, field);
        GbkTextLimit* limit = GbkTextLimit::of(w);
        // A GbkTextLimit is attached once per widget; later calls only reset its byte count.
        if (!limit)
            limit = new GbkTextLimit(w, bytes, [this](int capacity) {
                // Said once the edit is over, not inside the box's own change.
                QMetaObject::invokeMethod(
                    this,
                    [capacity] {
                        runCommand([&] { prompter().warn(QString(), DishTextCutText(capacity)); });
                    },
                    Qt::QueuedConnection);
            });
        limit->setBytes(bytes);
        // The auxiliary ingredients have no hint of their own.
        if (w != DBRichEdit4) w->setToolTip(DishTextCapacityHint(bytes));
    }
}

void TForm_CYBase::loadTexts() {
    DbTable& t = dm_.DBTable_CyBaseT;
    // Only a row with a link value counts as a dish; without one every text field is disabled and
    // shows the text table's value, or nothing.
    const bool dish = !fieldText(dm_.DBTable_CyBaseM, Field::Link).isEmpty();
    // The limits are reset before the texts go in, so each text is held to the capacity of the
    // table now open.
    limitTexts();
    for (const auto& [w, field] : textControls()) {
        GbkTextLimit::of(w)->setText(t.Active() && t.FindField(field) ? fieldText(t, field) : QString());
        // A field missing from the text table, or a closed table, also disables the widget, and it
        // shows empty.
        w->setEnabled(dish && t.Active() && t.FindField(field));
    }
    restoreCaret();
}

void TForm_CYBase::restoreCaret() {
    // The rich edit last committed gets its caret back where the user left it.
    if (!caret_.edit) return;
    QTextCursor c(caret_.edit->document());
    const QTextBlock line = caret_.edit->document()->findBlockByNumber(
        qMin(caret_.line, caret_.edit->document()->blockCount() - 1));
    c.setPosition(line.position() + qMin(caret_.column, line.length() - 1));
    caret_.edit->setTextCursor(c);
    caret_.edit->ensureCursorVisible();
}

void TForm_CYBase::setTextFieldColour(QWidget* field, bool underPointer) {
    setColour(field, QPalette::Base,
              underPointer ? QApplication::palette(field).color(QPalette::Base) : bgr(15006450));
}

void TForm_CYBase::CommitTextEdit() {
    DishTextValues texts;
    // All eight fields are gathered on every call, not just the one that changed; StoreDishTexts
    // decides what to write.
    for (const auto& [w, field] : textControls()) texts.append({field, controlText(w)});
    // When the store reports false, the caret is not recorded either, and restoreCaret keeps the
    // earlier place.
    if (!StoreDishTexts(dm_, texts)) return;
    // Only a rich edit gives a caret to restore; when the last field was a line edit, caret_ keeps
    // its earlier value.
    if (auto* e = qobject_cast<QPlainTextEdit*>(lastTextField_)) {
        const QTextCursor c = e->textCursor();
        caret_ = {e, c.blockNumber(), c.positionInBlock()};
    }
}

// --- Start and closing -----------------------------------------------------------------

void TForm_CYBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs on the first show only; showing the window again reloads nothing.
    if (shown_) return;
    shown_ = true;
    runCommand([this] { FormShow(); });
}

void TForm_CYBase::FormShow() {
    RunState& rs = runState();
    // The standard weight and energy unit are read once here; SpeedButton1Click and N2_CYZLClick
    // refresh the weight later.
    standardWeight_ = ReadStandardWeight();
    Label_CYZL->setText(QString::number(standardWeight_));
    energyUnit_ = DishLibraryEnergyUnit();
    nutrientTitles[0]->setText(nutrientTitle(2, energyUnit_));
    // When CYLib/CyButton.lbs is missing from the program folder, the category captions are reset
    // under CYLib/ before the buttons are read.
    if (FindPathNoCase(rs.config.programFolder, QStringLiteral("CYLib/CyButton.lbs")).isEmpty())
        ResetCategoryCaptions(QStringLiteral("CYLib/"));
    // The shared dish and temporary tables are closed before the library tables are opened and the
    // working copy refreshed.
    for (DbTable* t : {&dm_.DBTable_CYName, &dm_.DBTable_TempM, &dm_.DBTable_TempS}) t->Close();
    OpenCyBaseT(QStringLiteral("CYLib/"));
    dm_.DBTable_CyBaseT.Close();
    RefreshCyWorkCopy();
    LoadCategoryButtons();
    // The status bar shows the library file the window starts on, and libraryFile_ keeps it for
    // "保存".
    showLibraryFile(InitialDishLibraryFile());
    // The category shown last is pressed and filtered again, so the window reopens where it was.
    PressCategoryButton(rs.shown.currentDishCategory);
    ShowDishCategory(dm_, rs.shown.currentDishCategory);
    RefreshDishView();
    ShowCategoryStatus();
    DBGrid1->setFocus();
}

void TForm_CYBase::LoadCategoryButtons() {
    const CategoryButtons b =
        ReadCategoryButtons(FindPathNoCase(programConfig().programFolder, QStringLiteral("Working/CyButton.lbs")));
    categories_ = b.captions;
    for (QPushButton* btn : FlatSpeedButton_L) {
        // All 16 buttons are cleared and hidden first, so a shorter list leaves no old captions
        // behind.
        btn->setText(QString());
        btn->setProperty("Tag", -1);
        btn->hide();
    }
    for (int i = 0; i < b.shown.size(); ++i) {
        QPushButton* btn = FlatSpeedButton_L[size_t(i)];
        // The Tag holds the caption's index, not the button's place: with shown {0, 3}, button 0
        // gets caption 0 and tag 0, and button 1 gets caption 3 and tag 3.
        btn->setText(b.captions[b.shown[i]]);
        btn->setProperty("Tag", b.shown[i]);
        btn->show();
    }
    // A missing file is reported after the buttons are set from whatever was read.
    if (b.missing) prompter().warn(QString(), QStringLiteral(".lbs 文件丢失.[Error 005]"));
}

void TForm_CYBase::PressCategoryButton(int n) {
    if (n == 16) {
        FlatSpeedButton_All->setChecked(true);
        return;
    }
    // The button is found by its tag; when no tag matches, nothing new is checked.
    for (QPushButton* b : FlatSpeedButton_L)
        if (b->property("Tag").toInt() == n) b->setChecked(true);
}

void TForm_CYBase::ShowCategoryStatus() {
    DbTable& m = dm_.DBTable_CyBaseM;
    const int count = m.Active() ? m.RecordCount() : 0;
    // Search hits come from any category: the count alone, no category's caption.
    StatusPanel1->setText(ShowsSearchHits(m)
                              ? SearchStatusText(count)
                              : CategoryStatusText(shownDay().currentDishCategory, categories_, count));
}

void TForm_CYBase::reject() {
    // Esc, "关闭", "退出" and the title bar all end here (QDialog's close
    // event rejects): the closing question may keep the window open.
    if (!closing_) {
        // closing_ makes the question run once: after FormClose has agreed, a later reject closes
        // without asking again.
        bool close = true;
        runCommand([&] { close = FormClose(); });
        // FormClose returning false, when the user cancels or a save fails, keeps the window open.
        if (!close) return;
        closing_ = true;
    }
    QDialog::reject();
}

bool TForm_CYBase::FormClose() {
    RunState& rs = runState();
    // Pending rows and texts are posted before anything is decided.
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    ClosePickerWindows();
    bool savedOrDiscarded = false;
    // A new library that was never saved to a file is offered a file name; whether the user saves
    // or not, the state is set to unchanged and the window closes.
    if (DishLibraryChangeState() == DishLibNewWithoutFile) {
        // A new library nobody edited: offered a file, closed either way.
        ProgressBarSink bar(ProgressBar1);
        savedOrDiscarded = !SaveDishLibraryAs(false, &bar).isEmpty();
        SetDishLibraryChangeState(DishLibUnchanged);
    }
    bool done = DishLibraryChangeState() == DishLibUnchanged;
    if (DishLibraryChangeState() == DishLibChanged) {
        const int answer = prompter().choose(
            QStringLiteral("退出提示"), QStringLiteral("  记录有更改，要保存后退出吗？"), MsgIcon::Question,
            {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}, 0);
        // Answer 2 is "取消" and a negative answer means the box was closed without a choice; either
        // keeps the window open.
        if (answer == 2 || answer < 0) return false;
        if (answer == 0) {
            N_SaveClick();
            done = DishLibraryChangeState() == DishLibUnchanged;
            if (!done) {
                // The save failed and said why: the edits stay in the window.
                return false;
            }
        } else {
            done = true;
        }
        savedOrDiscarded = done;
    }
    // The main window's next week save asks for its file again.
    if (savedOrDiscarded) rs.shown.currentDataFile.clear();
    if (done) {
        SetDishLibraryChangeState(DishLibUnchanged);
        // The temporary and print tables are closed only when nothing unsaved is left.
        for (DbTable* t : {&dm_.DBTable_TempM, &dm_.DBTable_TempS, &dm_.DBTable_TempT, &dm_.DBTable_PrintBJ})
            t->Close();
    }
    return true;
}

// --- Categories and the dish view ----------------------------------------------------------

void TForm_CYBase::FlatSpeedButton_L0Click(int category) {
    // A button without a category (a negative index) changes nothing, not even the texts or
    // pending rows.
    if (category < 0) return;
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    RunState& rs = runState();
    rs.shown.currentDishCategory = category;
    ShowDishCategory(dm_, category);
    RefreshDishView();
    ShowCategoryStatus();
    DBGrid1->setFocus();
}

void TForm_CYBase::dishRowChanged(int row) {
    DbTable& m = dm_.DBTable_CyBaseM;
    // The call is skipped while RefreshDishView or AppendDishRow sets the current index itself
    // (showingDish_), and while a new dish row is being inserted.
    if (showingDish_ || row < 0 || !m.Active() || m.State() == DbState::Insert) return;
    // A row past the table's end, or the row the table is already on, needs no move.
    if (row >= m.RecordCount() || m.currentRow() == row) {
        return;
    }
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    // View row 0 is record 1.
    m.setRecNo(row + 1);
    RefreshDishView();
}

void TForm_CYBase::RefreshDishView() {
    DbTable& m = dm_.DBTable_CyBaseM;
    // showingDish_ is set while the view is redrawn, so the grid's currentRowChanged does not
    // start a second move.
    showingDish_ = true;
    FilterDishDetails(dm_);
    const QString name = fieldText(m, Field::Name);
    if (!name.isEmpty()) {
        DbField* total = m.FindField(Field::Total);
        // A named dish whose 总量 is 0 or null has its ingredients recalculated before it is shown;
        // a dish with 总量 350 is shown as stored.
        if (total && total->optFloat().value_or(0) == 0) {
            RecalcDishIngredients(dm_);
        }
    }
    DBEdit_Name->setText(name);
    const QString cat = fieldText(m, Field::Category);
    bool ok = false;
    const int c = cat.toInt(&ok);
    // The category field is read as an index into the captions: "3" with five captions shows
    // categories_[3], while a non-number or an index out of range shows no caption.
    Label1_LB->setText(ok && c >= 0 && c < categories_.size() ? categories_[c] : QString());
    Label_CostName->setText(name.isEmpty() ? QString() : QStringLiteral(" ") + name);
    ShowDishPerStandardWeight();
    showCost();
    loadTexts();
    const int row = m.currentRow();
    // The grid's current row is moved only when it differs, which avoids a selection change that
    // does nothing.
    if (row >= 0 && DBGrid1->currentIndex().row() != row)
        DBGrid1->setCurrentIndex(dm_.DataSource_M.index(row, 0));
    showingDish_ = false;
}

void TForm_CYBase::ShowDishPerStandardWeight() {
    DbTable& m = dm_.DBTable_CyBaseM;
    DBText_ZL->setText(fieldText(m, Field::Total));
    const QList<int> nutrients = panelNutrients();
    const bool any = m.Active() && !m.IsEmpty();
    // Without a row, every entry is an empty optional, so each per-weight label is cleared.
    const auto values = any ? DishPerStandardWeight(m, standardWeight_, energyUnit_)
                            : std::array<std::optional<QString>, 38>{};
    for (int i = 0; i < nutrients.size(); ++i) {
        const int n = nutrients[i];
        const QString y = QStringLiteral("Y%1").arg(n, 2, 10, QLatin1Char('0'));
        const QString stored = fieldText(m, y);
        // Stored totals are shown as text, except energy (Y02), which is converted to the window's
        // energy unit through StoredValueText.
        nutrientTotals[i]->setText(n != 2 || stored.isEmpty()
                                       ? stored
                                       : StoredValueText(n, m.FieldByName(y).asFloat(), energyUnit_));
        // A dish without 总量 (a new one) or a column without a value shows nothing,
        // never what the dish shown before had.
        const auto& v = values[size_t(n - 1)];
        nutrientPerWeight[i]->setText(v ? *v : QString());
    }
}

void TForm_CYBase::showCost() {
    DbTable& m = dm_.DBTable_CyBaseM;
    // The edit's signals are blocked while the stored margin goes back in.
    const QSignalBlocker block(DBEdit_mlv);
    DBEdit_mlv->setText(fieldText(m, Field::Margin));
    Label_SJ->setText(fieldText(m, Field::SalePrice));
}

// --- Dishes ------------------------------------------------------------------------------

void TForm_CYBase::FlatButton1_AddClick() {
    const int category = runState().shown.currentDishCategory;
    // A non-empty refusal text means no dish may be added to this category; the text tells why.
    if (const QString refusal = NewDishRefusal(category); !refusal.isEmpty()) {
        prompter().warn(QString(), refusal);
        return;
    }
    CommitTextEdit();
    StartNewDish(dm_, category);
    AppendDishRow();
    // This tells ConfirmDishName that the row is new, not a rename.
    newDishPending_ = true;
}

void TForm_CYBase::AppendDishRow() {
    // The grid gets focus first, so the editor opened below belongs to it.
    DBGrid1->setFocus();
    ::AppendDishRow(dm_);
    dishEditing_ = true;
    FlatButton1_Add->setText(QStringLiteral("确定"));
    DBEdit_Name->clear();
    const QModelIndex at = dm_.DataSource_M.index(dm_.DataSource_M.rowCount() - 1, 0);
    showingDish_ = true;
    // Guarded by showingDish_, so dishRowChanged does not treat the new row as a move to another
    // dish.
    DBGrid1->setCurrentIndex(at);
    showingDish_ = false;
    DBGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DBGrid1->edit(at);
    // The panels are redrawn for the new, empty row, so nothing of the dish shown before stays
    // visible.
    ShowDishPerStandardWeight();
    showCost();
    loadTexts();
}

void TForm_CYBase::ConfirmDishName() {
    if (!dishEditing_) return;
    // "确定" while the editor is still open: closing it hands over the text.
    if (QWidget* f = QApplication::focusWidget(); f && f->parentWidget() == DBGrid1->viewport())
        DBGrid1->setFocus();
    dishEditing_ = false;
    const QString typed = typedName_;
    typedName_.clear();
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FlatButton1_Add->setText(QStringLiteral("添加菜肴"));
    const bool isNew = newDishPending_;
    newDishPending_ = false;
    // The library command checks the name and applies it, renaming the dish or naming the new row;
    // the outcome chooses what the window shows next.
    const DishNameResult r = ::ConfirmDishName(dm_, typed, isNew);
    switch (r.outcome) {
    case DishNameOutcome::Unfit:
        prompter().warn(QString(), r.message);
        // An unfit name is reported, then handled as a duplicate: only the view and status are
        // redrawn.
        [[fallthrough]];
    case DishNameOutcome::Duplicate:
        RefreshDishView();
        ShowCategoryStatus();
        return;
    case DishNameOutcome::Empty:
        prompter().info(QString(), r.message);
        DBGrid1->setFocus();
        RefreshDishView();
        return;
    case DishNameOutcome::Named:
        break;
    }
    RefreshDishView();
    ShowCategoryStatus();
    // After a name is accepted, the ingredient grid's first row is made current, ready for the
    // first ingredient.
    DBGrid2->setFocus();
    DBGrid2->setCurrentIndex(dm_.DataSource_S.index(0, 0));
}

void TForm_CYBase::FlatButton1_XGClick() {
    DbTable& m = dm_.DBTable_CyBaseM;
    if (!m.Active() || m.IsEmpty()) return;
    dishEditing_ = true;
    // Renaming an existing dish: ConfirmDishName gets isNew false.
    newDishPending_ = false;
    FlatButton1_Add->setText(QStringLiteral("确定"));
    DBGrid1->setFocus();
    DBGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DBGrid1->edit(dm_.DataSource_M.index(m.currentRow(), 0));
}

void TForm_CYBase::DeleteDish(bool ask) {
    if (!dm_.DBTable_CyBaseM.Active()) return;
    const QString name = CurrentDishName(dm_);
    // The question is asked only when asked for and the dish has a name; the grid menu's "删除"
    // passes false and deletes without asking.
    if (!name.isEmpty() && ask &&
        !prompter().askYesNo(QString(), QStringLiteral("将要删除“") + name + QStringLiteral("”及其全部配料，") +
                                            QStringLiteral("\r") + QStringLiteral("确定删除吗？") +
                                            QStringLiteral("\r")))
        return;
    DeleteCurrentDish(dm_);
    // A name edit under way ends with the delete, and the button goes back to "添加菜肴".
    dishEditing_ = false;
    FlatButton1_Add->setText(QStringLiteral("添加菜肴"));
    RefreshDishView();
    ShowCategoryStatus();
}

bool TForm_CYBase::ClearDishLibrary(const QString& text) {
    // The question is asked only when ShowWholeDishLibrary reports true; answering no leaves the
    // library and the picker untouched.
    if (ShowWholeDishLibrary(dm_) &&
        !prompter().askYesNo(
            QString(), QStringLiteral("  ") + text + QStringLiteral("，继续吗？") + QStringLiteral("\r")))
        return false;
    ClosePickerWindows();
    ClearWorkingDishLibrary(dm_);
    return true;
}

void TForm_CYBase::Menu_DelAllClick() {
    if (!ClearDishLibrary(QStringLiteral("将要删除全部食物，清空菜肴库"))) return;
    // Emptying the library counts as an unsaved change, so closing asks about saving.
    MarkDishLibraryChanged();
    RefreshDishView();
    ShowCategoryStatus();
}

// --- Standard weight and price ------------------------------------------------------------

void TForm_CYBase::SpeedButton1Click() {
    // In label mode the standard weight cannot be set here.
    if (programConfig().labelMode()) return;
    // The first click opens the box with the stored weight selected; the second click stores it.
    if (!CalcEdit1->isVisible()) {
        CalcEdit1->setText(QString::number(ReadStandardWeight()));
        CalcEdit1->show();
        Label_CYZL->hide();
        SpeedButton1->setText(QStringLiteral("确定更改"));
        CalcEdit1->setFocus();
        CalcEdit1->selectAll();
        return;
    }
    // Only whole grams of 1 or more: anything else is said and stays in the box to be corrected.
    if (!StoreStandardWeightText(CalcEdit1->text())) {
        CalcEdit1->setFocus();
        CalcEdit1->selectAll();
        return;
    }
    CalcEdit1->hide();
    Label_CYZL->show();
    SpeedButton1->setText(QStringLiteral("设定总量"));
    // The weight is read back after the store, so the label shows the stored value, not the typed
    // text.
    standardWeight_ = ReadStandardWeight();
    Label_CYZL->setText(QString::number(standardWeight_));
    ShowDishPerStandardWeight();
}

void TForm_CYBase::DBEdit_mlvChange() {
    // SetDishMargin gives the new sale price when it took the margin; otherwise the old price
    // label stays.
    if (const auto price = SetDishMargin(dm_, DBEdit_mlv->text())) Label_SJ->setText(*price);
}

// --- Ingredients -------------------------------------------------------------------------

void TForm_CYBase::FlatButton2_Add1Click() {
    showDockedPicker(false);
}

void TForm_CYBase::FlatButton2_Add2Click() {
    showDockedPicker(true);
}

void TForm_CYBase::showDockedPicker(bool quick) {
    // A picker needs a named dish to add ingredients to.
    if (fieldText(dm_.DBTable_CyBaseM, Field::Name).isEmpty()) {
        prompter().warn(QString(), QStringLiteral("菜肴名称不能为空\r先要在左框中添加菜肴名称。"));
        return;
    }
    // With no picker, isQuick is false, so a normal picker is kept and a quick one is made.
    const bool isQuick = qobject_cast<TForm_CYQSwlr*>(picker_.data()) != nullptr;
    // A picker of the other kind is closed and deleted, so that the wanted kind is made in its
    // place.
    if (picker_ && isQuick != quick) {
        picker_->close();
        delete picker_.data();
    }
    if (!picker_) {
        QWidget* w = nullptr;
        if (quick) {
            w = new TForm_CYQSwlr(dm_, host_, Panel_SWIN);
        } else {
            auto* p = new TForm_CYswIn(dm_, host_, Panel_SWIN);
            // Qt::Widget makes the picker a child widget, so it sits inside the panel instead of
            // opening its own window.
            p->setWindowFlags(Qt::Widget);
            w = p;
        }
        Panel_SWIN->layout()->addWidget(w);
        picker_ = w;
        connectPicker(w);
    }
    // Each new or reused picker starts by adding rows, not replacing the current one.
    setPickerReplacesRow(false);
    Panel_SWIN->show();
    picker_->show();
    DBGrid2->setFocus();
}

void TForm_CYBase::ClosePickerWindows() {
    if (picker_) {
        picker_->close();
        delete picker_.data();
    }
    foldPickerPanel();
}

void TForm_CYBase::connectPicker(QWidget* picker) {
    // Queued: the picker finishes its own click (and may close) first.
    const auto fold = [this] { foldPickerPanelIfShown(); };
    const auto entered = [this] { afterIngredientEntered(); };
    const auto queued = Qt::QueuedConnection;
    // The two picker kinds have separate signals; a widget of neither kind gets no connections.
    if (auto* p = qobject_cast<FoodPickerWindow*>(picker)) {
        connectCommand(p, &FoodPickerWindow::foldRequested, this, fold, queued);
        connectCommand(p, &FoodPickerWindow::ingredientEntered, this, entered, queued);
    } else if (auto* q = qobject_cast<TForm_CYQSwlr*>(picker)) {
        connectCommand(q, &TForm_CYQSwlr::foldRequested, this, fold, queued);
        connectCommand(q, &TForm_CYQSwlr::ingredientEntered, this, entered, queued);
    }
}

void TForm_CYBase::foldPickerPanelIfShown() {
    if (Panel_SWIN->isVisible()) foldPickerPanel();
}

void TForm_CYBase::setPickerReplacesRow(bool on) {
    if (auto* p = qobject_cast<FoodPickerWindow*>(picker_.data()))
        p->picker().setReplaceRow(on);
    else if (auto* q = qobject_cast<TForm_CYQSwlr*>(picker_.data()))
        q->setReplaceRow(on);
}

// Redraws the panel totals and the cost, then opens the amount of the row the picker filled.
void TForm_CYBase::afterIngredientEntered() {
    ShowDishPerStandardWeight();
    showCost();
    focusAmountColumn();
}

void TForm_CYBase::foldPickerPanel() {
    // A picker that closed itself goes with the panel.
    if (picker_) {
        QWidget* p = picker_;
        // picker_ is cleared before close(), so anything that reaches foldPickerPanel again finds
        // no picker; deleteLater lets a picker folding on its own signal finish first.
        picker_ = nullptr;
        p->close();
        p->deleteLater();
    }
    // The picker went: a row it left open is posted or dropped.
    PostOrCancelPendingRows(dm_);
    Panel_SWIN->hide();
}

void TForm_CYBase::focusAmountColumn() {
    DbTable& s = dm_.DBTable_CyBaseS;
    const int row = s.currentRow();
    // Without a current row in the ingredient table nothing is opened.
    if (row < 0) return;
    // Column 1 is the amount; its editor is opened at once, so typing goes straight in.
    const QModelIndex at = dm_.DataSource_S.index(row, 1);
    DBGrid2->setFocus();
    DBGrid2->setCurrentIndex(at);
    DBGrid2->edit(at);
}

void TForm_CYBase::SearchIngredientName(const QString& text) {
    // SearchIngredient reports whether the typed text found a food for the view's current row;
    // only then does the amount come next.
    if (SearchIngredient(dm_, DBGrid2->currentIndex().row(), text)) focusAmountColumn();
}

void TForm_CYBase::ingredientEditorClosed(int column) {
    DbTable& s = dm_.DBTable_CyBaseS;
    if (!s.Active() || s.IsEmpty()) return;
    const int row = DBGrid2->currentIndex().row();
    // Amount (column 1): the row is recalculated with the grid's redraw held off, the picker goes
    // back to adding rows, and the price of the same row comes next.
    if (column == 1) {
        DBGrid2->setUpdatesEnabled(false);
        RecalcIngredientRow(dm_);
        DBGrid2->setUpdatesEnabled(true);
        setPickerReplacesRow(false);
        DBGrid2->setCurrentIndex(dm_.DataSource_S.index(row, 2));
        ShowDishPerStandardWeight();
        showCost();
    } else if (column == 2) {
        // IngredientPriceEntered reports whether a new row was appended: when it was not, the
        // amount of the next row comes next.
        const bool appended = IngredientPriceEntered(dm_, row);
        showCost();
        if (!appended) {
            DBGrid2->setCurrentIndex(dm_.DataSource_S.index(row + 1, 1));
        } else {
            // A new row was appended: the picker fills that row instead of appending another, and
            // its food cell is made current.
            setPickerReplacesRow(true);
            DBGrid2->setCurrentIndex(dm_.DataSource_S.index(dm_.DataSource_S.rowCount() - 1, 0));
        }
    }
}

void TForm_CYBase::OpenQuickEntryForRow() {
    // The quick-entry window puts its food into this row; the amount comes next.
    TForm_QSwlr* q = OpenQuickEntryDialog(this, host_, QuickEntryPlace::LibraryRow);
    connectCommand(q, &TForm_QSwlr::foldRequested, this, [this] { foldPickerPanelIfShown(); },
                   Qt::QueuedConnection);
    connectCommand(q, &QDialog::finished, this, [this] {
        ShowDishPerStandardWeight();
        showCost();
        focusAmountColumn();
    });
}

void TForm_CYBase::OpenAmountCalculator() {
    DbTable& s = dm_.DBTable_CyBaseS;
    const int row = s.currentRow();
    // A row without a food has no amount to compute; the warning moves the cursor to the row's
    // food cell.
    if (row < 0 || fieldText(s, Field::Ingredient).isEmpty()) {
        prompter().warn(QString(), QStringLiteral(" 请先录入食物名称！"));
        if (row >= 0) DBGrid2->setCurrentIndex(dm_.DataSource_S.index(row, 0));
        return;
    }
    // The calculator starts from the stored amount, with a null amount as 0.
    auto* calc = new RxCalculator(s.FieldByName(Field::Amount).optFloat().value_or(0), this);
    calc->setAttribute(Qt::WA_DeleteOnClose);
    calc->setWindowModality(Qt::ApplicationModal);
    // The row is the one current when the calculator opened; a refused amount leaves the panel and
    // the cursor as they were.
    connectCommand(calc, &QDialog::accepted, this, [this, calc, row] {
        if (!SetIngredientAmount(dm_, row, calc->value())) return;
        ShowDishPerStandardWeight();
        showCost();
        DBGrid2->setCurrentIndex(dm_.DataSource_S.index(row, 2));
    });
    // open() returns at once; the application-modal calculator deletes itself when closed.
    calc->open();
}

void TForm_CYBase::N24Click() {
    // The calculator for free use: its result goes nowhere.
    auto* calc = new RxCalculator(0, this);
    calc->setAttribute(Qt::WA_DeleteOnClose);
    calc->setWindowModality(Qt::ApplicationModal);
    calc->open();
}

void TForm_CYBase::FlatButton2_XGClick() {
    const int row = dm_.DBTable_CyBaseS.currentRow();
    if (row < 0) return;
    const QModelIndex at = dm_.DataSource_S.index(row, 0);
    DBGrid2->setFocus();
    DBGrid2->setCurrentIndex(at);
    // Renaming an ingredient opens its food cell, whose text goes to the search, not straight into
    // the row.
    DBGrid2->edit(at);
}

void TForm_CYBase::DeleteIngredient(bool ask) {
    if (!dm_.DBTable_CyBaseS.Active()) return;
    const QString food = CurrentIngredientFood(dm_);
    // Asks only when asked for and the row has a food; the grid menu's item passes false.
    if (!food.isEmpty() && ask &&
        !prompter().askYesNo(QString(), QStringLiteral("将要删除“") + food + QStringLiteral("”") +
                                            QStringLiteral("\r") + QStringLiteral("\r") +
                                            QStringLiteral("继续吗？") + QStringLiteral("\r")))
        return;
    DeleteCurrentIngredient(dm_);
    ShowDishPerStandardWeight();
    showCost();
}

// --- Whole library -----------------------------------------------------------------------

void TForm_CYBase::ShowBusyPanel(bool visible, const QString& text, const QString& title) {
    xpPanel1->setVisible(visible);
    xpPanel1->setWindowTitle(title);
    // The text label is found by the object name "Label_Busy" set in buildBusyAndStatus.
    if (auto* l = xpPanel1->findChild<QLabel*>(QStringLiteral("Label_Busy"))) l->setText(text);
}

void TForm_CYBase::RecomputeLibraryClick() {
    if (!prompter().askYesNo(
            QString(), QStringLiteral("点击\"Yes\"按钮，将刷新全部菜肴数据，查找和修正食材数据的错误。")))
        return;
    CommitTextEdit();
    // The start gives the dish count and starting position for the progress bar.
    const RecomputeStart start = StartLibraryRecompute(dm_);
    // The recompute covers every dish, so "全部菜肴" is pressed.
    PressCategoryButton(16);
    ProgressBar1->setMaximum(start.dishes);
    ProgressBar1->setValue(start.position);
    ShowBusyPanel(true, QStringLiteral("正在重新计算菜肴数据，请稍后...."), QStringLiteral(" 刷新菜肴库"));
    RecomputeRun run;
    {
        // The hold lasts only for this block, so the models are released before the dish view and
        // status are redrawn below.
        DbModelHold hold{&dm_.DataSource_M, &dm_.DataSource_S, &dm_.DataSource_T};
        ProgressBarSink bar(ProgressBar1);
        FrameGate labels;
        const bool ran = runCommand([&] {
            // The bar moves on each callback, while the parent and sub counters are redrawn only
            // when the FrameGate says a frame is due.
            run = RecomputeWholeLibrary(dm_, [&](int parent, int sub) {
                bar.setPosition(parent);
                if (!labels.due()) return;
                Label_Parent->setText(QString::number(parent));
                Label_Sub->setText(QString::number(sub));
            });
        });
        // When the command did not run through, run is reset to its defaults, and the completion
        // message below is skipped.
        if (!ran) run = {};
    }
    ShowBusyPanel(false, QString(), QString());
    // The whole library is shown afterwards, matching the pressed "全部菜肴" button.
    ShowDishCategory(dm_, 16);
    RefreshDishView();
    ShowCategoryStatus();
    if (run.completed)
        prompter().info(
            QString(),
            QStringLiteral(
                "全部数据刷新修正完毕。\r若中途有“食物名称有误”等提示而修改过数据者，则需再次刷新。"));
    ProgressBar1->setValue(0);
    // The library is marked changed even when the run stopped early.
    MarkDishLibraryChanged();
}

// --- Menu states ---------------------------------------------------------------------------

void TForm_CYBase::updateMenuStates() {
    const QString name = fieldText(dm_.DBTable_CyBaseM, Field::Name);
    const QString food = fieldText(dm_.DBTable_CyBaseS, Field::Ingredient);
    auto action = [this](const char* n) { return findChild<QAction*>(QLatin1String(n)); };
    static const char* const editing[] = {"N_LBEdit",    "N_LBSave", "N_TxtSave", "N3_Out",       "N_AddCY",
                                          "N1_Save",     "N1_XG",    "N1_CX",     "N1_YDD",       "N1_Delete",
                                          "N2_Save",     "N2_XG",    "N2_Delete", "N2_CloseSWLR", "N_Delete",
                                          "Menu_DelAll", "N2_CYZL",  "N2_LBEdit", "N2_YDD"};
    // Every editing item is enabled first; the steps below then narrow this by dish, by ingredient
    // and by page, and a later step overrides an earlier one.
    for (const char* n : editing)
        if (QAction* a = action(n)) a->setEnabled(true);
    if (QAction* a = action("N1_Delete"))
        a->setText(name.isEmpty() ? QStringLiteral("删除当前菜肴")
                                  : QStringLiteral("删除 “") + name + QStringLiteral("”"));
    for (const char* n : {"N1_YDD", "N2_YDD"}) {
        if (QAction* a = action(n)) {
            // Without a dish name the move items are disabled and keep the caption they had
            // before.
            a->setEnabled(!name.isEmpty());
            if (!name.isEmpty()) a->setText(QStringLiteral("“") + name + QStringLiteral("”移动到..."));
        }
    }
    if (QAction* a = action("N_Delete")) {
        a->setEnabled(!name.isEmpty());
        if (!name.isEmpty()) a->setText(QStringLiteral("删除“") + name + QStringLiteral("”"));
    }
    if (QAction* a = action("N2_Delete"))
        a->setText(food.isEmpty() ? QStringLiteral("删除当前配料")
                                  : QStringLiteral("删除 “") + food + QStringLiteral("”"));
    // "关闭添加主料窗口" shows only while a picker exists.
    if (QAction* a = action("N2_CloseSWLR")) a->setVisible(picker_ != nullptr);
    // "设定菜肴总量" is hidden in label mode, as SpeedButton1Click refuses there too.
    if (QAction* a = action("N2_CYZL")) a->setVisible(!programConfig().labelMode());
    // The AppendLibrary is only read: nothing edits it.
    if (appendShown_)
        for (const char* n : editing)
            if (QAction* a = action(n)) a->setEnabled(false);
    // Items waiting for parts stay disabled whatever came before.
    for (QAction* a : awaiting_) a->setEnabled(false);
}

// --- Events of the grids and text fields -----------------------------------------------------

bool TForm_CYBase::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel &&
        (watched == DBGrid1->viewport() || watched == DBGrid2->viewport())) {
        auto* grid = watched == DBGrid1->viewport() ? DBGrid1 : DBGrid2;
        // Only a grid with focus takes the wheel this way; without focus the wheel scrolls the
        // view as usual.
        if (grid->hasFocus()) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            const QModelIndex cur = grid->currentIndex();
            // Each wheel event moves one row, whatever its size (a delta of 0 or less moves down),
            // clamped to the rows: on row 0, wheel up stays on row 0.
            const int row = qBound(0, cur.row() + (delta <= 0 ? 1 : -1), grid->model()->rowCount() - 1);
            // With no current index the column is -1; qMax makes it column 0.
            grid->setCurrentIndex(grid->model()->index(row, qMax(0, cur.column())));
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBGrid2->viewport()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        // A double click below the last ingredient row adds a row, but only for a named dish; the
        // event is taken either way.
        if (!DBGrid2->indexAt(at).isValid()) {
            // Below the rows: a new ingredient row, its food cell open.
            runCommand([&] {
                if (fieldText(dm_.DBTable_CyBaseM, Field::Name).isEmpty()) return;
                AppendIngredientRow(dm_);
                const QModelIndex i = dm_.DataSource_S.index(dm_.DataSource_S.rowCount() - 1, 0);
                DBGrid2->setCurrentIndex(i);
                DBGrid2->edit(i);
            });
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        const std::pair<QWidget*, int> rich[] = {
            {DBRichEdit1, 1}, {DBRichEdit2, 2}, {DBRichEdit3, 3}, {DBRichEdit4, 4}, {DBRichEdit5, 5}};
        // A double click in a rich text field opens that field's large window, queued so the click
        // finishes first.
        for (const auto& [w, number] : rich)
            if (watched == w || watched == static_cast<QPlainTextEdit*>(w)->viewport()) {
                const int n = number;
                QMetaObject::invokeMethod(
                    this, [this, n] { runCommand([&] { ShowTextWindow(n); }); }, Qt::QueuedConnection);
                return true;
            }
    }
    if (event->type() == QEvent::FocusOut) {
        for (const auto& control : textControls())
            if (watched == control.first) runCommand([&] { CommitTextEdit(); });
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::Enter ||
        event->type() == QEvent::Leave) {
        for (const auto& control : textControls()) {
            if (watched != control.first) continue;
            if (event->type() == QEvent::FocusIn) {
                // The rich edit focused last is the one whose caret CommitTextEdit records.
                lastTextField_ = control.first;
            } else {
                // The field under the pointer in the window colour, the others at rest.
                setTextFieldColour(control.first, event->type() == QEvent::Enter);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Commands of the library files and dialogs ---------------------------------------------

void TForm_CYBase::showLibraryFile(const QString& file) {
    libraryFile_ = file;
    // The status shows only the file name; libraryFile_ keeps the whole path for "保存".
    StatusPanel0->setText(QStringLiteral(" 菜肴库名: ") + QFileInfo(file).fileName());
    setWindowTitle(QStringLiteral("成品菜肴库管理窗口"));
}

void TForm_CYBase::showWorkingLibrary(int category) {
    RunState& rs = runState();
    rs.shown.currentDishCategory = category;
    // The category buttons are read again, since opening or switching libraries may bring other
    // categories.
    LoadCategoryButtons();
    PressCategoryButton(category);
    ShowDishCategory(dm_, category);
    RefreshDishView();
    ShowCategoryStatus();
}

void TForm_CYBase::N_NewClick() {
    // A new library starts from an empty working library; declining the question keeps everything
    // as it was.
    if (!ClearDishLibrary(QStringLiteral("在新建菜肴库前，先要删除现有的全部食物"))) return;
    newLibrary_ = true;
    SetDishLibraryChangeState(DishLibNewWithoutFile);
    showLibraryFile(StartNewDishLibrary());
    RunState& rs = runState();
    // "全部菜肴" (16) is not a category a dish can belong to, so the new library starts in category 0.
    showWorkingLibrary(rs.shown.currentDishCategory == 16 ? 0 : rs.shown.currentDishCategory);
    // The new library opens with a new dish row waiting for its name.
    AppendDishRow();
    newDishPending_ = true;
}

bool TForm_CYBase::askToSaveFirst() {
    const int answer = prompter().choose(
        QStringLiteral("退出提示"), QStringLiteral("  记录有更改，要保存后退出吗？"), MsgIcon::Question,
        {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}, 0);
    if (answer == 2 || answer < 0) return false;
    if (answer == 0) {
        N_SaveClick();
        // Saving counts as done only when the state is unchanged afterwards; a failed save returns
        // false like "取消", while "不保存" returns true.
        return DishLibraryChangeState() == DishLibUnchanged;
    }
    return true;
}

void TForm_CYBase::N_OpenClick() {
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    // OpenNeedsSaveQuestion decides from the change state whether unsaved edits must be asked
    // about before another library replaces them.
    if (OpenNeedsSaveQuestion(DishLibraryChangeState(), kOpenLibraryMode) && !askToSaveFirst()) return;
    ClosePickerWindows();
    ProgressBarSink bar(ProgressBar1);
    const OpenDishLibraryResult r = OpenDishLibrary(kOpenLibraryMode, &bar);
    if (!r.opened) {
        // The tables are open on the working copy again, as they were.
        showWorkingLibrary(shownDay().currentDishCategory);
        return;
    }
    showLibraryFile(r.file);
    newLibrary_ = false;
    // An opened library is marked changed, so closing or opening another asks about saving.
    SetDishLibraryChangeState(DishLibChanged);
    PageControl1->setCurrentIndex(0);
    // An opened library starts on its first category and on the category tab.
    showWorkingLibrary(0);
}

void TForm_CYBase::N_Open2Click() {
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    ClosePickerWindows();
    ProgressBarSink bar(ProgressBar1);
    // Appending asks no save question: the working library stays open, and only the tables move to
    // the appended one.
    const OpenDishLibraryResult r = OpenDishLibrary(kAppendLibraryMode, &bar);
    if (!r.opened) {
        showWorkingLibrary(shownDay().currentDishCategory);
        return;
    }
    appendFile_ = r.file;
    PageControl1->setTabVisible(1, true);
    {
        // Signals are blocked while the tab changes, so PageControl1Change does not open the
        // append tables a second time; showAppendPage follows directly.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(1);
    }
    showAppendPage();
}

void TForm_CYBase::showAppendPage() {
    // The tables are open on the AppendLibrary: nothing here edits it.
    setEditingEnabled(false);
    const QString path = ResolvePath(programConfig().programFolder, QStringLiteral("Working/TempCyButton.lbs"));
    // A missing TempCyButton.lbs gives ReadCategoryButtons an empty path.
    const CategoryButtons b = ReadCategoryButtons(QFileInfo::exists(path) ? path : QString());
    appendCategories_ = b.captions;
    for (QPushButton* btn : SpeedButton_ZJ) {
        btn->setText(QString());
        btn->setProperty("Tag", -1);
        btn->hide();
    }
    for (int i = 0; i < b.shown.size(); ++i) {
        QPushButton* btn = SpeedButton_ZJ[size_t(i)];
        btn->setText(b.captions[b.shown[i]]);
        btn->setProperty("Tag", b.shown[i]);
        btn->show();
    }
    // The first category of the appended library is shown at once, or category 0 when it lists
    // none.
    appendCategory_ = b.shown.isEmpty() ? 0 : b.shown.first();
    if (!b.shown.isEmpty()) SpeedButton_ZJ[0]->setChecked(true);
    filterAppendCategory();
}

void TForm_CYBase::filterAppendCategory() {
    ShowDishCategory(dm_, appendCategory_);
    RefreshDishView();
    // An append category outside the captions shows an empty caption in the status line.
    const QString caption = appendCategory_ >= 0 && appendCategory_ < appendCategories_.size()
                                ? appendCategories_[appendCategory_]
                                : QString();
    StatusPanel1->setText(QStringLiteral(" 追加打开: ") + caption + QStringLiteral(" ") +
                          QString::number(dm_.DBTable_CyBaseM.RecordCount()) + QStringLiteral(" 种菜肴"));
}

void TForm_CYBase::SpeedButton_ZJ0Click(QPushButton* button) {
    const int n = button->property("Tag").toInt();
    // A hidden button with tag -1 does nothing.
    if (n < 0) return;
    appendCategory_ = n;
    filterAppendCategory();
    // The working library's categories are the targets.
    PopupMenu_DQLB->clear();
    const QString path = ResolvePath(programConfig().programFolder, QStringLiteral("Working/CyButton.lbs"));
    // The append category has already been filtered when the missing file is reported; no menu
    // pops up.
    if (!QFileInfo::exists(path)) {
        prompter().warn(QString(), QStringLiteral("CyButton.lbs 文件丢失.[Error 007]"));
        return;
    }
    const CategoryButtons targets = ReadCategoryButtons(path);
    for (int i = 0; i < targets.shown.size(); ++i) {
        const QString caption = targets.captions[targets.shown[i]];
        QAction* a = PopupMenu_DQLB->addAction(caption);
        a->setObjectName(QStringLiteral("N_LB%1").arg(i));
        // The target is passed by its caption, and MergeAppendCategory finds it there.
        connectCommand(a, &QAction::triggered, this, [this, caption] { N_LB0Click(caption); });
    }
    PopupMenu_DQLB->popup(button->mapToGlobal(QPoint(0, button->height())));
}

void TForm_CYBase::N_LB0Click(const QString& targetCaption) {
    ProgressBarSink bar(ProgressBar1);
    // Merges the dishes of the shown append category into the target; the working library is
    // marked changed only when something was added.
    const MergeAppendResult r = MergeAppendCategory(appendCategory_, targetCaption, &bar);
    if (r.appended > 0) MarkDishLibraryChanged();
    // The tables show the AppendLibrary again.
    if (OpenAppendLibraryTables()) filterAppendCategory();
}

void TForm_CYBase::PageControl1Change(int page) {
    if (page == 1) {
        // When the append tables cannot be opened, the tab changes but its buttons and view stay
        // as they were.
        if (!OpenAppendLibraryTables()) return;
        showAppendPage();
        return;
    }
    // The category tab reopens the working tables and turns editing back on.
    OpenCyWorkTables();
    setEditingEnabled(true);
    showWorkingLibrary(shownDay().currentDishCategory);
}

void TForm_CYBase::ImageBtn_DelClick() {
    {
        // Signals are blocked so PageControl1Change does not run; the same steps follow here, and
        // the append tab is hidden again.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(0);
        PageControl1->setTabVisible(1, false);
    }
    OpenCyWorkTables();
    setEditingEnabled(true);
    showWorkingLibrary(shownDay().currentDishCategory);
}

void TForm_CYBase::setEditingEnabled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{FlatButton1_Add, FlatButton1_XG, FlatButton1_Del,
                                                      FlatButton2_Add1, FlatButton2_Add2, FlatButton2_XG,
                                                      FlatButton2_Del, DBEdit_mlv, ImageBtn_LBEdit})
        w->setEnabled(on);
    // "编辑菜肴类别" and "删除此标签" swap places: the first shows on the working library, the second on the
    // append page.
    ImageBtn_LBEdit->setVisible(on);
    ImageBtn_Del->setVisible(!on);
    DBGrid2->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    // appendShown_ disables the dish grid's menu and, through updateMenuStates, every editing
    // item.
    appendShown_ = !on;
}

void TForm_CYBase::afterSave(bool saved) {
    // The save reopened the tables on the working copy: the same view again.
    const int row = dm_.DBTable_CyBaseM.currentRow();
    RunState& rs = runState();
    FilterDishCategory(rs.shown.currentDishCategory);
    PressCategoryButton(rs.shown.currentDishCategory);
    if (row >= 0) dm_.DBTable_CyBaseM.setRecNo(row + 1);
    RefreshDishView();
    ShowCategoryStatus();
    // An unsaved or export-only save keeps the change state and the new-library flag as they were.
    if (!saved) return;
    SetDishLibraryChangeState(DishLibUnchanged);
    newLibrary_ = false;
}

void TForm_CYBase::N_SaveClick() {
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    ClosePickerWindows();
    // A library that has no file yet goes through "另存为".
    if (newLibrary_ || DishLibraryChangeState() == DishLibNewWithoutFile) {
        N_LSaveClick();
        return;
    }
    // The cook may go back to dishes the save would not keep.
    if (!ConfirmDishesWithoutIngredients()) return;
    ProgressBarSink bar(ProgressBar1);
    afterSave(SaveDishLibrary(libraryFile_, false, &bar));
}

void TForm_CYBase::N_LSaveClick() { saveAs(false); }

void TForm_CYBase::N_MLSaveClick() { saveAs(true); }

void TForm_CYBase::N_Excel1Click() {
    // Exporting with "全部菜肴" pressed asks first; anything but Yes stops.
    if (FlatSpeedButton_All->isChecked() &&
        prompter().message(
            QString(),
            QStringLiteral("    不建议在当前菜肴分类为“全部”时导出Excel，这除了要花费  \r很长时间外，"
                           "也不利于对其进行分类整理。\r    建议点击菜肴分类按钮，按分类导出菜肴。\r\r"
                           "    要继续导出全部菜肴吗？  （按 Yes按钮导出，No放弃）"),
            MsgIcon::Information, MbYes | MbNo, MbYes) != MbYes)
        return;
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    QStringList titles;
    // The first 28 titles are Y02..Y29; water (Y01, panel index 28) is left out of the export.
    for (int k = 0; k < 28; ++k) titles << nutrientTitles[k]->text();  // Y02..Y29
    const int category = runState().shown.currentDishCategory;
    ExportWorkbook(this, QStringLiteral("成品菜肴库菜品导出.xlsx"),
                   [&] { return BuildDishExcelWorkbook(dm_, titles, category, energyUnit_); });
}

void TForm_CYBase::saveAs(bool currentViewOnly) {
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    ClosePickerWindows();
    // Either save keeps only dishes with ingredients in the library.
    if (!ConfirmDishesWithoutIngredients()) return;
    ProgressBarSink bar(ProgressBar1);
    const QString f = SaveDishLibraryAs(currentViewOnly, &bar);
    // The shown category's file is an export: the library keeps its own file
    // and whether it has unsaved edits.
    if (currentViewOnly) return afterSave(false);
    // An empty name means the save was cancelled or failed: the file shown and the change state
    // stay.
    if (!f.isEmpty()) showLibraryFile(f);
    afterSave(!f.isEmpty());
}
void TForm_CYBase::N2_YDDClick() {
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    // A cancelled move changes nothing; a move marks the library changed.
    if (!RunMoveDishDialog(this)) return;
    MarkDishLibraryChanged();
    // The dish left the shown category.
    FilterDishCategory(shownDay().currentDishCategory);
    RefreshDishView();
    ShowCategoryStatus();
}

void TForm_CYBase::ImageBtn_LBEditClick() {
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    // The category editor's result decides: only a change marks the library and reloads the
    // buttons.
    if (!RunCategoryEditor(this)) return;
    MarkDishLibraryChanged();
    LoadCategoryButtons();
    PressCategoryButton(shownDay().currentDishCategory);
    RefreshDishView();
    ShowCategoryStatus();
}

void TForm_CYBase::N2_CYZLClick() {
    // The dialog's result is not checked: the weight is read back whatever happened.
    RunStandardWeightDialog(this);
    standardWeight_ = ReadStandardWeight();
    Label_CYZL->setText(QString::number(standardWeight_));
    ShowDishPerStandardWeight();
}
void TForm_CYBase::TooButton_N3Click() {
    CommitTextEdit();
    PostOrCancelPendingRows(dm_);
    DBGrid1->setFocus();
    if (RunDishSearchDialog(this)) {
        // The search view: no category button stands pressed until one is clicked.
        QList<QPushButton*> buttons(FlatSpeedButton_L.begin(), FlatSpeedButton_L.end());
        buttons << FlatSpeedButton_All;
        for (QPushButton* b : buttons) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
    // The first dish becomes current whether the search ran or was cancelled.
    dm_.DBTable_CyBaseM.First();
    RefreshDishView();
    ShowCategoryStatus();
}

void TForm_CYBase::ShowTextWindow(int number) {
    // The text window reads the posted row: this window's own edit goes first.
    CommitTextEdit();
    // Only a named dish has texts to show.
    if (fieldText(dm_.DBTable_CyBaseM, Field::Name).isEmpty()) return;
    // A text changed in the large window marks the library changed, and the fields reload from the
    // table either way.
    if (RunTextWindow(number, this)) MarkDishLibraryChanged();
    loadTexts();
}

TForm_CYBase* OpenDishLibraryWindow(QWidget* parent, FoodEntryHost& host, std::function<void()> afterClose) {
    TDataModule1* dm = DataModule1();
    // Without a data module no window is made, and the caller gets null.
    if (!dm) return nullptr;
    auto* w = new TForm_CYBase(*dm, host, parent);
    w->setWindowModality(Qt::ApplicationModal);
    // afterClose runs when the window finishes by any path, including reject() once FormClose has
    // agreed.
    if (afterClose) connectCommand(w, &QDialog::finished, w, afterClose);
    // open() returns at once; the window is application-modal and deletes itself on close
    // (WA_DeleteOnClose).
    w->open();
    return w;
}
