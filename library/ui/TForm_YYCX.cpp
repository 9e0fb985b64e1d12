/*
 * A nutrition query window over the food table DBTable_SWCF with eight stacked pages: 0 values per
 * 100 g of one food, 1 foods ranked by a nutrient, 2 reference intakes by sex, activity, age and
 * pregnancy or lactation, 3 foods similar to a chosen one, and 4 to 7 guideline texts and the
 * pagoda picture. Toolbar buttons and the guideline menu call ShowPage, which switches the page,
 * checks its toolbar button and resets or loads that page. Members carry state between handlers:
 * rankField_ for page 1, age_ and activity_ for page 2, queryFood_, queryCategory_, hitCategories_
 * and queryValues_ for page 3.
 */
#include "library/ui/TForm_YYCX.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/FieldKeys.h"
#include "core/ui/HelpWindow.h"
#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/ui/TSotra30.h"
#include "core/Unit_Pub_numbers.h"
#include "library/PagodaPicture.h"
#include "library/RtfReader.h"
#include "platform/ui/Command.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "platform/ui/Widgets.h"

namespace {

// Every caption in this file is UTF-8 source text turned into a QString here.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// One '|'-separated literal per caption table keeps the long lists on a few lines.
QStringList split(const char* utf8) { return s(utf8).split(u'|'); }

// Position n - 1 captions Panel_Y[n] on page 0, and position field - 3 captions the page 1 button
// for that field index, so field 3 gives 水分 and field 4 gives 能量.
const QStringList& nutrientNames() {
    static const QStringList n = split(
        "水分|能量|蛋白质|脂肪|碳水化合物|膳食纤维|胆固醇|维生素A|维生素D|维生素E|维生素K|维生素B1|维生素B2|"
        "维生素B6|维生素B12|维生素C|泛酸|叶酸|烟酸|钙|磷|钾|钠|镁|氯|铁|碘|锌|硒|铜|氟|铬|锰|钼|烟酰胺|胆碱|"
        "生物素|大豆异黄酮");
    return n;
}

// The nutrient buttons of page 1 by field index.
const QList<int>& rankFields() {
    // Thirty fields, ten buttons to a row on page 1 (i / 10, i % 10), which makes three rows.
    static const QList<int> f{3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                              18, 19, 20, 21, 22, 23, 24, 25, 26, 28, 29, 30, 31, 32, 35};
    return f;
}

// The similarity boxes: caption and field index; the last two are hidden.
const QList<QPair<QString, int>>& similarityBoxes() {
    // Names and fields pair by position, so the two lists must keep the same length: fields is
    // read at every index of names. The 23 pairs become CheckBox_Xs1 to CheckBox_Xs23, and
    // checkedFields maps a checked box back to its field through this list.
    static const QList<QPair<QString, int>> b = [] {
        QList<QPair<QString, int>> out;
        const QStringList names = split("能量|蛋白质|脂肪|碳水化合物|膳食纤维|维生素A|维生素D|维生素E|维生素B1|"
                                        "维生素B2|维生素B6|维生素B12|维生素C|胆固醇|钙|磷|钾|钠|镁|铁|锌|碘|硒");
        const int fields[] = {4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 16, 17, 18, 9, 22, 23, 24, 25, 26, 28, 30, 29, 31};
        for (int i = 0; i < names.size(); ++i) out.append({names[i], fields[i]});
        return out;
    }();
    return b;
}

const QStringList& referenceCaptions() {
    // 52 captions; page 2 shows 1 to 33 on its first tab and 34 to 52 on its second, and
    // Panel_RN[i] holds the value for caption i + 1.
    static const QStringList c = split(
        "能量(kcal)|蛋白质(g)|总脂肪(%E)|碳水化合物(g)|膳食纤维(g)|胆固醇(mg)|维生素A(μgRAE)|维生素D(μg)|"
        "维生素E(mg)|维生素K(μg)|维生素B1(mg)|维生素B2(mg)|维生素B6(mg)|维生素B12(μg)|维生素C(mg)|泛酸(mg)|"
        "叶酸(μgDFE)|烟酸(mgNE)|钙(mg)|磷(mg)|钾(mg)|钠(mg)|镁(mg)|氯(mg)|铁(mg)|碘(μg)|锌(mg)|硒(μg)|铜(mg)|"
        "氟(mg)|铬(μg)|锰(mg)|钼(μg)|烟酰胺(mg)|胆碱(mg)|生物素(μg)|植物甾醇(g)|植物甾醇脂(g)|番茄红素(mg)|"
        "叶黄素(mg)|原花青素(mg)|大豆异黄酮(mg)|花色苷(mg)|氨基葡萄糖(mg)|硫酸氨基葡萄糖(mg)|姜黄素(mg)|"
        "饱和脂肪酸(%E)|亚油酸(%E)|α-亚麻酸(%E)|EPA+DHA(g)|n-6多不饱和脂肪酸(%E)|n-3多不饱和脂肪酸(%E)");
    return c;
}

QTableWidget* twoColumnGrid(QWidget* parent, const QString& name) {
    // Read-only tables that select whole rows; RankFoods replaces the header labels set here.
    auto* g = named(new QTableWidget(0, 2, parent), name);
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setHorizontalHeaderLabels({s("名称"), s("含量")});
    return g;
}

void addRow(QTableWidget* g, const QString& a, const QString& b) {
    const int r = g->rowCount();
    // Each row is appended after the last, so callers empty the grid first.
    g->insertRow(r);
    g->setItem(r, 0, new QTableWidgetItem(a));
    g->setItem(r, 1, new QTableWidgetItem(b));
}

}  // namespace

TForm_YYCX::TForm_YYCX(TDataModule1& dm, int page, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("Form_YYCX"));
    setWindowTitle(s("食物营养查询"));
    // The window frees itself after closing; OpenFoodQueryWindow only hands back the pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 640);
    auto* main = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    main->addLayout(bar);
    Notebook1 = named(new QStackedWidget(this), "Notebook1");
    main->addWidget(Notebook1, 1);
    const char* buttons[] = {"食物查询", "营养素查询", "参考摄入量", "相似食物查询"};
    // Buttons 1 to 4 open pages 0 to 3; auto-exclusive checkable siblings keep one checked, which
    // ShowPage relies on when it checks ToolbarButton(page + 1).
    for (int i = 0; i < 4; ++i) {
        auto* b = named(new QToolButton(this), QStringLiteral("ToolbarButton%1").arg(i + 1));
        b->setText(s(buttons[i]));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        bar->addWidget(b);
        connectCommand(b, &QToolButton::clicked, this, [this, i] { ShowPage(i); });
    }
    auto* guide = named(new QToolButton(this), "ToolbarButton5");
    guide->setText(s("膳食指南"));
    guide->setCheckable(true);
    guide->setAutoExclusive(true);
    guide->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = named(new QMenu(guide), "PopupMenu_BT");
    const char* items[][2] = {{"CX1", "中国居民膳食指南"}, {"CX2", "平衡膳食宝塔"}, {"N1", "宝塔说明"}, {"CX3", "特定人群膳食指南"}};
    for (int i = 0; i < 4; ++i) {
        QAction* a = menu->addAction(s(items[i][1]));
        a->setObjectName(QLatin1String(items[i][0]));
        // The third entry, N1, is created but hidden, so page 6 is not offered in this menu.
        a->setVisible(i != 2);
        // Menu entry i opens page 4 + i: CX1 the chapter texts on page 4, CX2 the pagoda picture
        // on page 5, CX3 the text on page 7.
        connectCommand(a, &QAction::triggered, this, [this, i] { ShowPage(4 + i); });
    }
    guide->setMenu(menu);
    connectCommand(guide, &QToolButton::clicked, this, [this] { ShowPage(4); });
    bar->addWidget(guide);
    auto* help = named(new QToolButton(this), "ToolbarButton971");
    help->setText(s("帮助"));
    help->setPopupMode(QToolButton::MenuButtonPopup);
    auto* helpMenu = named(new QMenu(help), "PopupMenu_Help");
    for (const char* caption : {"食物查询", "营养查询", "参考摄入量查询", "相似食物查询", "查看膳食指南"}) {
        QAction* a = helpMenu->addAction(s(caption));
        // The help keyword is the action's own caption, read when it is triggered.
        connectCommand(a, &QAction::triggered, this, [a] { ShowHelpKeyword(a->text()); });
    }
    help->setMenu(helpMenu);
    // The button itself shows the guideline texts, as "膳食指南" does.
    connectCommand(help, &QToolButton::clicked, this, [this] { ShowPage(4); });
    bar->addWidget(help);
    auto* close = named(new QToolButton(this), "ToolbarButton6");
    close->setText(s("关闭"));
    // Closing goes straight to reject; finished is still emitted, so the handler below runs on
    // this path too.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    bar->addStretch();

    buildPage0();
    buildPage1();
    buildPage2();
    buildPage3();
    buildGuidePages();
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    // Queries on this window start from the unfiltered food table.
    dm_.DBTable_SWCF.clearFilter();
    // Closing forgets the file the program was started with.
    connect(this, &QDialog::finished, this, [this] {
        // qobject_cast gives null when the parent is not a TSotra30, and then nothing is cleared.
        if (auto* main = qobject_cast<TSotra30*>(parentWidget())) main->arguments.clear();
    });
    // The window opens even when its first page could not be read.
    runCommand([&] { ShowPage(qBound(0, page, 7)); });
}

void TForm_YYCX::buildPage0() {
    auto* page = new QWidget(Notebook1);
    Notebook1->addWidget(page);
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(s("类别/名称"), page));
    ComboBox_SWName = named(new QComboBox(page), "ComboBox_SWName");
    ComboBox_SWName->setEditable(true);
    ComboBox_SWName->addItem(s("全部"));
    ComboBox_SWName->addItems(FoodQueryCategories());
    // NoInsert keeps typed names out of the list, so Return only starts a search.
    ComboBox_SWName->setInsertPolicy(QComboBox::NoInsert);
    left->addWidget(ComboBox_SWName);
    auto* row = new QHBoxLayout;
    auto* search = named(new QPushButton(s("查找"), page), "SpeedButton1");
    auto* all = named(new QPushButton(s("列出全部食物"), page), "SpeedButton_B3");
    row->addWidget(search);
    row->addWidget(all);
    left->addLayout(row);
    ListBox_YYList = named(new QListWidget(page), "ListBox_YYList");
    left->addWidget(ListBox_YYList, 1);
    h->addLayout(left, 1);
    auto* values = new QGridLayout;
    values->addWidget(new QLabel(s("( 每100克含量 )"), page), 0, 0, 1, 4);
    // Panel_Y[0] holds the edible part; Panel_Y[n] for n from 1 to 38 holds the nutrient captioned
    // by nutrientNames()[n - 1].
    Panel_Y << named(new QLabel(page), "Panel_Y0");
    values->addWidget(new QLabel(s("食部"), page), 1, 0);
    values->addWidget(Panel_Y[0], 1, 1);
    for (int n = 1; n <= 38; ++n) {
        auto* caption = new QLabel(nutrientNames()[n - 1], page);
        if (n == 5) {
            caption->setObjectName(QStringLiteral("Label_TSHHW"));
            caption->setToolTip(s("这里的查询结果是纯粹的碳水化合物含量，而在实际使用中，\r\r    "
                                  "碳水化合物实际摄入量＝碳水化合物－膳食纤维。\r\r软件在实际计算中，已经按照上面公式进行了折算。"));
        }
        Panel_Y << named(new QLabel(page), QStringLiteral("Panel_Y%1").arg(n));
        // Two nutrients per grid row, starting at row 1 beside 食部: n = 1 goes to row 1 column 2, n
        // = 2 to row 2 column 0, n = 3 to row 2 column 2, and n = 38 to row 20 column 0, so the
        // legend at row 22 sits below them all.
        const int r = 1 + n / 2, c = (n % 2) * 2;
        values->addWidget(caption, r, c);
        values->addWidget(Panel_Y[n], r, c + 1);
    }
    values->addWidget(new QLabel(s(" Tr 微量   ... 未检出   — 未检测   (0) 估计零值   () 估计数值   un 不能计算"), page),
                      22, 0, 1, 4);
    h->addLayout(values, 2);
    connectCommand(search, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connectCommand(ComboBox_SWName->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { SpeedButton1Click(); });
    connectCommand(all, &QPushButton::clicked, this, [this] { ListAllFoods(); });
    connectCommand(ListBox_YYList, &QListWidget::itemClicked, this, [this] { ListBox_YYListClick(); });
}

void TForm_YYCX::buildPage1() {
    auto* page = new QWidget(Notebook1);
    Notebook1->addWidget(page);
    auto* v = new QVBoxLayout(page);
    auto* buttons = new QGridLayout;
    for (int i = 0; i < rankFields().size(); ++i) {
        const int field = rankFields()[i];
        // Captions come from nutrientNames()[field - 3], e.g. field 4 gives 能量, and the object
        // name carries the field, FlatSpeedButton4.
        auto* b = named(new QPushButton(nutrientNames()[field - 3], page), QStringLiteral("FlatSpeedButton%1").arg(field));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        buttons->addWidget(b, i / 10, i % 10);
        // A click stores the field and ranks at once; the category and count boxes rerank only
        // while rankField_ is non-zero, that is after some nutrient was chosen.
        connectCommand(b, &QPushButton::clicked, this, [this, field] {
            rankField_ = field;
            RankFoods();
        });
    }
    v->addLayout(buttons);
    auto* options = new QHBoxLayout;
    ComboBox3 = named(new QComboBox(page), "ComboBox3");
    ComboBox3->addItem(s("全部"));
    ComboBox3->addItems(FoodQueryCategories());
    // Counts are whole numbers: the boxes take digits only.
    auto count = [&](const char* name) {
        auto* c = named(new QComboBox(page), name);
        c->setEditable(true);
        c->addItems(split("20|40|60|100|200|500"));
        // The validator accepts up to five digits or an empty box; an empty count is caught by
        // RankFoods with a prompt.
        c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}")), c));
        c->setCurrentText(QStringLiteral("20"));
        connectCommand(c, &QComboBox::currentTextChanged, this, [this] {
            if (rankField_) RankFoods();
        });
        return c;
    };
    options->addWidget(new QLabel(s("类别"), page));
    options->addWidget(ComboBox3);
    options->addWidget(new QLabel(s("含量较多的食物"), page));
    ComboBox1 = count("ComboBox1");
    options->addWidget(ComboBox1);
    options->addWidget(new QLabel(s(" 含量较少的食物"), page));
    ComboBox2 = count("ComboBox2");
    options->addWidget(ComboBox2);
    options->addStretch();
    v->addLayout(options);
    auto* grids = new QHBoxLayout;
    StringGrid1 = twoColumnGrid(page, QStringLiteral("StringGrid1"));
    StringGrid2 = twoColumnGrid(page, QStringLiteral("StringGrid2"));
    grids->addWidget(StringGrid1);
    grids->addWidget(StringGrid2);
    v->addLayout(grids, 1);
    connectCommand(ComboBox3, &QComboBox::currentTextChanged, this, [this] {
        if (rankField_) RankFoods();
    });
}

void TForm_YYCX::buildPage2() {
    auto* page = new QWidget(Notebook1);
    Notebook1->addWidget(page);
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    // Separate QButtonGroups keep sex, activity and stage exclusive each on its own; all these
    // radio buttons share one parent and would otherwise form a single exclusive set.
    auto* sexes = new QButtonGroup(page);
    RadioButton1 = named(new QRadioButton(s("男"), page), "RadioButton1");
    RadioButton2 = named(new QRadioButton(s("女"), page), "RadioButton2");
    RadioButton1->setChecked(true);
    sexes->addButton(RadioButton1);
    sexes->addButton(RadioButton2);
    auto* acts = new QButtonGroup(page);
    RadioButton3 = named(new QRadioButton(s("轻体力"), page), "RadioButton3");
    RadioButton4 = named(new QRadioButton(s("中体力"), page), "RadioButton4");
    RadioButton5 = named(new QRadioButton(s("重体力"), page), "RadioButton5");
    RadioButton3->setChecked(true);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5}) top->addWidget(b);
    for (QRadioButton* b : {RadioButton3, RadioButton4, RadioButton5}) acts->addButton(b);
    CheckBox_YFRM = named(new QCheckBox(s("孕妇、乳母 "), page), "CheckBox_YFRM");
    CheckBox2 = named(new QCheckBox(s("孕妇"), page), "CheckBox2");
    CheckBox1 = named(new QCheckBox(s("乳母"), page), "CheckBox1");
    auto* stages = new QButtonGroup(page);
    RadioButton6 = named(new QRadioButton(s("备孕期、孕早期"), page), "RadioButton6");
    RadioButton7 = named(new QRadioButton(s("中期"), page), "RadioButton7");
    RadioButton8 = named(new QRadioButton(s("晚期"), page), "RadioButton8");
    RadioButton6->setChecked(true);
    // 孕妇 and the early stage start preselected, but these widgets stay disabled until
    // CheckBox_YFRM is ticked.
    CheckBox2->setChecked(true);
    for (QRadioButton* b : {RadioButton6, RadioButton7, RadioButton8}) stages->addButton(b);
    for (QWidget* w : {static_cast<QWidget*>(CheckBox_YFRM), static_cast<QWidget*>(CheckBox2),
                       static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(RadioButton6),
                       static_cast<QWidget*>(RadioButton7), static_cast<QWidget*>(RadioButton8)})
        top->addWidget(w);
    for (QWidget* w : {static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(CheckBox1),
                       static_cast<QWidget*>(RadioButton6), static_cast<QWidget*>(RadioButton7),
                       static_cast<QWidget*>(RadioButton8)})
        w->setEnabled(false);
    top->addStretch();
    v->addLayout(top);
    // Two rows of nine: one row of eighteen is wider than a 1024 screen.
    auto* ages = new QGridLayout;
    const QStringList captions = split("0～|0.5～|1～|2～|3～|4～|5～|6～|7～|8～|9～|10～|11～|14～|18～|50～|65～|80～");
    auto* ageGroup = new QButtonGroup(page);
    // NLButton index equals caption position: 13 is 14～ and 14 is 18～, the two the pregnancy box
    // keeps enabled and the one ShowPage(2) selects.
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = named(new QPushButton(captions[i], page), QStringLiteral("NLButton%1").arg(i));
        b->setCheckable(true);
        ageGroup->addButton(b);
        NLButton << b;
        ages->addWidget(b, i / 9, i % 9);
        connectCommand(b, &QPushButton::clicked, this, [this, i] { SelectAgeGroup(i); });
    }
    v->addLayout(ages);
    auto* tabs = new QTabWidget(page);
    for (int t = 0; t < 2; ++t) {
        auto* sheet = new QWidget(tabs);
        auto* g = new QGridLayout(sheet);
        // Three caption and value pairs per grid row: on the second tab n = 34 is k = 0 at row 0
        // column 0, and n = 37 is k = 3 at row 1 column 0.
        const int first = t == 0 ? 1 : 34, last = t == 0 ? 33 : 52;
        for (int n = first; n <= last; ++n) {
            const int k = n - first;
            g->addWidget(new QLabel(referenceCaptions()[n - 1], sheet), k / 3, (k % 3) * 2);
            auto* value = named(new QLabel(sheet), QStringLiteral("Panel_RN%1").arg(n));
            value->setMinimumWidth(60);
            g->addWidget(value, k / 3, (k % 3) * 2 + 1);
            Panel_RN << value;
        }
        tabs->addTab(sheet, t == 0 ? s("常用营养素") : s("其它营养素"));
    }
    v->addWidget(tabs, 1);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton6, RadioButton7, RadioButton8})
        connectCommand(b, &QRadioButton::clicked, this, [this] { ShowReferenceIntakes(); });
    for (QRadioButton* b : {RadioButton3, RadioButton4, RadioButton5})
        connectCommand(b, &QRadioButton::clicked, this, [this, b] {
            // activity_ holds the caption of the chosen activity button as it reaches
            // ReferencePanels.
            activity_ = b->text();
            ShowReferenceIntakes();
        });
    // Ticking the box fixes sex to 女, disables 男, leaves only 14～ and 18～ enabled with 18～
    // checked, and preselects 孕妇 with its stages. Unticking disables and clears both 孕妇 and 乳母 and
    // the stages and enables every age button and 男 again, while 女 and 18～ stay checked.
    connectCommand(CheckBox_YFRM, &QCheckBox::clicked, this, [this](bool on) {
        for (QWidget* w : {static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(CheckBox1)}) w->setEnabled(on);
        CheckBox2->setChecked(on);
        CheckBox1->setChecked(false);
        for (QRadioButton* b : {RadioButton6, RadioButton7, RadioButton8}) b->setEnabled(on);
        RadioButton1->setEnabled(!on);
        RadioButton2->setChecked(true);
        for (QPushButton* b : NLButton) b->setEnabled(!on);
        NLButton[13]->setEnabled(true);
        NLButton[14]->setEnabled(true);
        NLButton[14]->setChecked(true);
        for (QRadioButton* b : {RadioButton3, RadioButton4, RadioButton5}) b->setEnabled(true);
        ShowReferenceIntakes();
    });
    // 孕妇 and 乳母 act as a pair: clicking one sets the other to the opposite state, so clicking a
    // checked 孕妇 unchecks it and checks 乳母. The stage buttons follow 孕妇.
    auto exclusive = [this](QCheckBox* a, QCheckBox* b) {
        connectCommand(a, &QCheckBox::clicked, this, [this, a, b] {
            b->setChecked(!a->isChecked());
            for (QRadioButton* r : {RadioButton6, RadioButton7, RadioButton8}) r->setEnabled(CheckBox2->isChecked());
            ShowReferenceIntakes();
        });
    };
    exclusive(CheckBox1, CheckBox2);
    exclusive(CheckBox2, CheckBox1);
}

void TForm_YYCX::buildPage3() {
    auto* page = new QWidget(Notebook1);
    Notebook1->addWidget(page);
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    Edit_SWMC = named(new QLineEdit(page), "Edit_SWMC");
    auto* search = named(new QPushButton(s("查找"), page), "SpeedButton3");
    auto* clear = named(new QPushButton(s("清除"), page), "SpeedButton2");
    row->addWidget(Edit_SWMC, 1);
    row->addWidget(search);
    row->addWidget(clear);
    left->addLayout(row);
    Label_Xs1 = named(new QLabel(s("选择食物名称:"), page), "Label_Xs1");
    left->addWidget(Label_Xs1);
    ListBox1 = named(new QListWidget(page), "ListBox1");
    left->addWidget(ListBox1, 1);
    auto* q = new QHBoxLayout;
    auto* go = named(new QPushButton(s("查询"), page), "fcImageBtn1");
    RxSpinEdit1 = named(new QSpinBox(page), "RxSpinEdit1");
    // Similarity threshold in percent, from 1 to 100 with 80 at the start, passed to SimilarFoods.
    RxSpinEdit1->setRange(1, 100);
    RxSpinEdit1->setValue(80);
    RxSpinEdit1->setSuffix(QStringLiteral("%"));
    q->addWidget(go);
    q->addWidget(new QLabel(s("相似度"), page));
    q->addWidget(RxSpinEdit1);
    left->addLayout(q);
    Label40 = named(new QLabel(page), "Label40");
    left->addWidget(Label40);
    ListBox2 = named(new QListWidget(page), "ListBox2");
    left->addWidget(ListBox2, 1);
    h->addLayout(left, 1);
    PageXSSW = named(new QTabWidget(page), "PageXSSW");
    auto* boxes = new QWidget(PageXSSW);
    auto* g = new QGridLayout(boxes);
    for (int k = 0; k < similarityBoxes().size(); ++k) {
        auto* c = named(new QCheckBox(similarityBoxes()[k].first, boxes), QStringLiteral("CheckBox_Xs%1").arg(k + 1));
        // Only 能量 starts checked, so a first query compares energy alone.
        c->setChecked(k == 0);
        c->setVisible(k < 21);
        g->addWidget(c, k / 3, k % 3);
        CheckBox_Xs << c;
    }
    PageXSSW->addTab(boxes, s("营养素关联"));
    auto* compare = new QWidget(PageXSSW);
    auto* cv = new QGridLayout(compare);
    StrGrid_Xs1 = twoColumnGrid(compare, QStringLiteral("StrGrid_Xs1"));
    StrGrid_Xs2 = twoColumnGrid(compare, QStringLiteral("StrGrid_Xs2"));
    cv->addWidget(named(new QLabel(s("待查食物营养成分"), compare), "Label42"), 0, 0);
    cv->addWidget(named(new QLabel(s("相似食物营养成分"), compare), "Label43"), 0, 1);
    cv->addWidget(StrGrid_Xs1, 1, 0);
    cv->addWidget(StrGrid_Xs2, 1, 1);
    cv->addWidget(named(new QLabel(compare), "Label_LB"), 2, 0, 1, 2);
    PageXSSW->addTab(compare, s("营养素对比"));
    h->addWidget(PageXSSW, 2);

    connectCommand(search, &QPushButton::clicked, this, [this] { SearchQueryFood(); });
    connectCommand(Edit_SWMC, &QLineEdit::returnPressed, this, [this] { SearchQueryFood(); });
    connect(clear, &QPushButton::clicked, Edit_SWMC, &QLineEdit::clear);
    connectCommand(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        // clear() on ListBox1 reports row -1, which must not touch the query state.
        if (row < 0) return;
        // hitCategories_ runs parallel to ListBox1's rows; value(row) gives an empty category if
        // the lists ever differ in length.
        queryCategory_ = hitCategories_.value(row);
        queryFood_ = ListBox1->item(row)->text();
        Edit_SWMC->setText(queryFood_);
        findChild<QLabel*>(QStringLiteral("Label_LB"))->setText(queryCategory_);
        // On the comparison page another hit reruns the query for it.
        if (PageXSSW->currentIndex() == 1) {
            findChild<QLabel*>(QStringLiteral("Label43"))->setText(s("相似食物营养成分"));
            StrGrid_Xs2->setRowCount(0);
            FindSimilar();
        }
    });
    connectCommand(go, &QPushButton::clicked, this, [this] { FindSimilar(); });
    connectCommand(ListBox2, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
}

void TForm_YYCX::buildGuidePages() {
    auto* p4 = new QWidget(Notebook1);
    Notebook1->addWidget(p4);
    auto* h = new QHBoxLayout(p4);
    auto* chapters = new QVBoxLayout;
    const QStringList captions = split("返回《中国居民膳食指南》|  一.食物多样，谷类为主|  二.吃动平衡，健康体重|"
                                       "  三.多吃蔬果、奶类、大豆|  四.适量吃鱼、禽、蛋、瘦肉|  五.少盐少油，控糖限酒|"
                                       "  六.杜绝浪费，兴新食尚|  七.膳食宝塔中为何没有糖？");
    // Button 0 goes back to the main guideline text, and buttons 1 to 7 load their chapter files
    // through ShowChapter.
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = named(new QPushButton(captions[i], p4), QStringLiteral("TransparentButton%1").arg(i));
        b->setFlat(true);
        b->setStyleSheet(QStringLiteral("text-align: left"));
        chapters->addWidget(b);
        TransparentButton << b;
        connectCommand(b, &QPushButton::clicked, this, [this, i] { ShowChapter(i); });
    }
    chapters->addStretch();
    h->addLayout(chapters);
    RxRichEdit1 = named(new QTextBrowser(p4), "RxRichEdit1");
    h->addWidget(RxRichEdit1, 1);
    // Pages 5, 6 and 7 follow page 4: the pagoda picture in a scroll area, then two text views
    // filled by LoadGuidelineTexts.
    auto* scroll = new QScrollArea(Notebook1);
    Image1 = named(new QLabel(scroll), "Image1");
    Image1->setAlignment(Qt::AlignCenter);
    // The picture is drawn once, when the window is built.
    Image1->setPixmap(QPixmap::fromImage(DrawPagodaPicture()));
    scroll->setWidget(Image1);
    scroll->setWidgetResizable(true);
    Notebook1->addWidget(scroll);
    RxRichEdit2 = named(new QTextBrowser(Notebook1), "RxRichEdit2");
    Notebook1->addWidget(RxRichEdit2);
    RxRichEdit3 = named(new QTextBrowser(Notebook1), "RxRichEdit3");
    Notebook1->addWidget(RxRichEdit3);
}

void TForm_YYCX::ShowPage(int page) {
    Notebook1->setCurrentIndex(page);
    // qMin(page, 4) makes every guideline page check ToolbarButton5 (膳食指南); page 2 checks
    // ToolbarButton3.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("ToolbarButton%1").arg(qMin(page, 4) + 1)))
        b->setChecked(true);
    switch (page) {
        case 0:
            // Each visit to page 0 resets the box to 全部 and lists every food again.
            ComboBox_SWName->setCurrentText(s("全部"));
            ListAllFoods();
            break;
        case 1:
            StringGrid1->setColumnWidth(0, 263);
            StringGrid1->setColumnWidth(1, 70);
            StringGrid2->setColumnWidth(0, 263);
            StringGrid2->setColumnWidth(1, 70);
            ComboBox3->setFocus();
            break;
        case 2:
            // Each visit to page 2 starts from 轻体力 and 18～; SelectAgeGroup then sets the allowed
            // activities and fills the panels.
            activity_ = s("轻体力");
            RadioButton3->setChecked(true);
            NLButton[14]->setChecked(true);
            SelectAgeGroup(14);
            break;
        case 3:
            // Each visit to page 3 returns to the nutrient box tab.
            PageXSSW->setCurrentIndex(0);
            StrGrid_Xs1->setColumnWidth(0, 120);
            StrGrid_Xs1->setColumnWidth(1, 96);
            Edit_SWMC->setFocus();
            break;
        default:
            // Any guideline page reloads all three texts and moves the bold mark back to chapter
            // 0.
            LoadGuidelineTexts();
            break;
    }
}

void TForm_YYCX::SpeedButton1Click() {
    const QString t = ComboBox_SWName->currentText();
    if (t.isEmpty()) {
        prompter().warn(QString(), s("请输入食物名称"));
        return;
    }
    QStringList names;
    const bool found = ListFoods(dm_.DBTable_SWCF, t, names);
    ListBox_YYList->clear();
    ListBox_YYList->addItems(names);
    // No warning for 全部 or a category name, since those list groups rather than one food; a name
    // such as 牛肉 that matches nothing is warned about.
    if (!found && t != s("全部") && !FoodQueryCategories().contains(t))
        prompter().warn(QString(), s("没有“") + t + s("”这个食物。"));
}

void TForm_YYCX::ListAllFoods() {
    ComboBox_SWName->setCurrentText(s("全部"));
    QStringList names;
    ListFoods(dm_.DBTable_SWCF, s("全部"), names);
    ListBox_YYList->clear();
    ListBox_YYList->addItems(names);
}

void TForm_YYCX::ListBox_YYListClick() {
    QListWidgetItem* item = ListBox_YYList->currentItem();
    if (!item) return;
    ComboBox_SWName->setCurrentText(item->text());
    const FoodValueTexts v = FoodValues(dm_.DBTable_SWCF, item->text());
    if (!v.found) return;
    // Only values present in the result overwrite a panel; a value that is absent leaves the
    // previous food's text in place.
    if (v.ediblePart) Panel_Y[0]->setText(*v.ediblePart);
    for (int n = 0; n < 38; ++n)
        if (v.values[size_t(n)]) Panel_Y[n + 1]->setText(*v.values[size_t(n)]);
}

void TForm_YYCX::RankFoods() {
    // Headers are reset and both grids emptied before the count check, so an empty count box
    // leaves empty grids under the new header.
    const QString header = RankHeader(rankField_);
    for (QTableWidget* g : {StringGrid1, StringGrid2}) {
        g->setRowCount(0);
        g->setHorizontalHeaderLabels({s("食物名称"), header});
    }
    if (ComboBox1->currentText().isEmpty() || ComboBox2->currentText().isEmpty()) {
        prompter().info(QString(), ComboBox1->currentText().isEmpty() ? s("请输入“含量较多食物” 的选取记录数")
                                                                      : s("请输入“含量较少食物” 的选取记录数"));
        return;
    }
    QString category = ComboBox3->currentText();
    // An empty category box ranks all foods.
    if (category.isEmpty()) category = s("全部");
    const Ranking r = RankFoodsByNutrient(dm_.DBTable_SWCF, rankField_, category, ComboBox1->currentText().toInt(),
                                          ComboBox2->currentText().toInt());
    for (const RankRow& row : r.top) addRow(StringGrid1, row.name, row.value);
    for (const RankRow& row : r.bottom) addRow(StringGrid2, row.name, row.value);
}

void TForm_YYCX::SelectAgeGroup(int button) {
    const QString caption = NLButton[button]->text();
    // tags gives each age button its age in years; 0.5～ shares tag 0 with 0～ and is told apart by
    // its caption, which yields 0.5. Button 15 (50～) yields 50.
    static const int tags[] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 18, 50, 65, 80};
    age_ = caption == s("0.5～") ? 0.5 : tags[button];
    // While the pregnancy box is ticked the activity buttons stay as that box set them and
    // activity_ is not read again.
    if (!CheckBox_YFRM->isChecked()) {
        // Under 6 only 中体力 is offered and chosen; from 65 on, 重体力 is dropped and a heavy choice
        // moves to 中体力; other ages enable all three. Button 16 (65～) therefore disables 重体力.
        if (age_ < 6) {
            RadioButton3->setEnabled(false);
            RadioButton5->setEnabled(false);
            RadioButton4->setEnabled(true);
            RadioButton4->setChecked(true);
        } else if (age_ >= 65) {
            RadioButton3->setEnabled(true);
            RadioButton4->setEnabled(true);
            RadioButton5->setEnabled(false);
            if (RadioButton5->isChecked()) RadioButton4->setChecked(true);
        } else {
            for (QRadioButton* b : {RadioButton3, RadioButton4, RadioButton5}) b->setEnabled(true);
        }
        for (QRadioButton* b : {RadioButton3, RadioButton4, RadioButton5})
            if (b->isChecked()) activity_ = b->text();
    }
    ShowReferenceIntakes();
}

void TForm_YYCX::ShowReferenceIntakes() {
    DbTable& dris = dm_.DBTable_RNI;
    if (!dris.Active()) {
        // The DRIs table of the base data, when start-up left it closed.
        const QString file = FindPathNoCase(programConfig().programFolder, QStringLiteral("Temp_/dris.dat"));
        if (!file.isEmpty()) {
            dris.setFolder(QStringLiteral("Temp_/"));
            dris.setTableName(QFileInfo(file).fileName());
            try {
                // A failed open is swallowed, and ReferencePanels then receives the table as it
                // stands.
                dris.Open();
            } catch (const DbError&) {
            }
        }
    }
    ReferenceGroup g;
    g.age = age_;
    g.male = RadioButton1->isChecked();
    g.activity = activity_;
    g.pregnancyBox = CheckBox_YFRM->isChecked();
    g.lactating = CheckBox1->isChecked();
    // Stage 0 is 备孕期 or 孕早期, 1 中期, 2 晚期.
    g.stage = RadioButton7->isChecked() ? 1 : RadioButton8->isChecked() ? 2 : 0;
    const std::array<QString, 52> p = ReferencePanels(dris, g);
    // Panel_RN and p both have 52 entries in referenceCaptions order.
    for (int i = 0; i < 52; ++i) Panel_RN[i]->setText(p[size_t(i)]);
}

void TForm_YYCX::SearchQueryFood() {
    const QString t = Edit_SWMC->text();
    if (t.isEmpty()) {
        prompter().warn(QString(), s("请输入食物名称"));
        return;
    }
    findChild<QLabel*>(QStringLiteral("Label42"))->setText(s("待查食物营养成分"));
    findChild<QLabel*>(QStringLiteral("Label43"))->setText(s("相似食物营养成分"));
    StrGrid_Xs1->setRowCount(0);
    StrGrid_Xs2->setRowCount(0);
    ListBox1->clear();
    ListBox2->clear();
    hitCategories_.clear();
    queryFood_.clear();
    DbTable& foods = dm_.DBTable_SWCF;
    // The filter is cleared so every row is scanned; a hit is any non-empty name containing the
    // text, compared case-sensitively as QString::contains does by default.
    foods.clearFilter();
    QStringList hits;
    for (foods.First(); !foods.Eof(); foods.Next()) {
        const QString name = foods.FieldByName(Field::FoodName).asString();
        if (!name.isEmpty() && name.contains(t)) {
            hits << name;
            // Each hit's category is stored at the same position as its name, for the row handler
            // to read back.
            hitCategories_ << foods.FieldByName(Field::Group1).asString();
        }
    }
    // The wording names the search text only when more than one food matched.
    Label_Xs1->setText(hits.size() > 1 ? s("选择包含“") + t + s("”的食物：") : s("选择食物名称:"));
    PageXSSW->setCurrentIndex(0);
    if (hits.isEmpty()) {
        prompter().info(QString(), s("没有此食物"));
        return;
    }
    ListBox1->addItems(hits);
    // Selecting row 0 fires currentRowChanged, which sets queryFood_ and queryCategory_ from the
    // first hit and fills Edit_SWMC with its full name.
    ListBox1->setCurrentRow(0);
}

// Fields of the checked boxes in box order: with 能量 and 钙 checked the result is {4, 22}.
// FindSimilar and ListBox2Click read values back in this same order.
QList<int> TForm_YYCX::checkedFields() const {
    QList<int> out;
    for (int k = 0; k < CheckBox_Xs.size(); ++k)
        if (CheckBox_Xs[k]->isChecked()) out << similarityBoxes()[k].second;
    return out;
}

void TForm_YYCX::FindSimilar() {
    // queryFood_ is set only by choosing a row in ListBox1, so a typed name needs 查找 first.
    if (queryFood_.isEmpty()) {
        prompter().info(QString(), s("先输入“待查询食物名称”"));
        return;
    }
    const QList<int> fields = checkedFields();
    // queryValues_ keeps the query food's values for the checked fields.
    queryValues_ = QueryFoodValues(dm_.DBTable_SWCF, queryFood_, fields);
    StrGrid_Xs1->setRowCount(0);
    // k walks every box and i only the checked ones: with 能量 and 钙 checked, their rows show values
    // 0 and 1; value(i) gives 0 when fewer values came back.
    for (int k = 0, i = 0; k < CheckBox_Xs.size(); ++k)
        if (CheckBox_Xs[k]->isChecked())
            addRow(StrGrid_Xs1, CheckBox_Xs[k]->text(), FloatToText(queryValues_.value(i++)));
    const QStringList similar =
        SimilarFoods(dm_.DBTable_SWCF, queryFood_, queryCategory_, fields, queryValues_, RxSpinEdit1->value());
    ListBox2->clear();
    ListBox2->addItems(similar);
    if (QListWidgetItem* hit = ListBox1->currentItem())
        findChild<QLabel*>(QStringLiteral("Label42"))->setText(hit->text() + s("营养成分"));
    Label40->setText(similar.isEmpty() ? s("未查到相似食物") : s("相似食物查询结果:"));
}

void TForm_YYCX::ListBox2Click() {
    QListWidgetItem* item = ListBox2->currentItem();
    if (!item) return;
    // Switches to the comparison tab, whose left grid still holds the query food's values from
    // FindSimilar.
    PageXSSW->setCurrentIndex(1);
    const QList<int> fields = checkedFields();
    // The boxes are read again here, so the right grid lists whatever is checked now.
    const QList<double> values = QueryFoodValues(dm_.DBTable_SWCF, item->text(), fields);
    StrGrid_Xs2->setRowCount(0);
    for (int k = 0, i = 0; k < CheckBox_Xs.size(); ++k)
        if (CheckBox_Xs[k]->isChecked()) addRow(StrGrid_Xs2, CheckBox_Xs[k]->text(), FloatToText(values.value(i++)));
    findChild<QLabel*>(QStringLiteral("Label43"))->setText(item->text() + s("营养成分"));
}

bool TForm_YYCX::loadRtf(QTextBrowser* view, const QString& file) {
    const QString path = FindPathNoCase(programConfig().programFolder, QStringLiteral("XsznText/") + file);
    QFile f(path);
    // A path that is empty or not a file, a file above kMaxRtfBytes or one that will not open
    // returns false and leaves the view's text unchanged.
    if (path.isEmpty() || !QFileInfo(path).isFile() || f.size() > kMaxRtfBytes || !f.open(QIODevice::ReadOnly))
        return false;
    // Built apart, then shown: the view lays the whole text out once.
    auto* doc = new QTextDocument(view);
    ReadRtf(f.read(kMaxRtfBytes + 1), doc);
    // QPointer turns null if the old document is destroyed in the meantime, so the check below
    // never touches a freed object.
    const QPointer<QTextDocument> old = view->document();
    view->setDocument(doc);
    // An earlier text of ours goes; the view's own first document stays with it.
    if (old && old != doc && old->parent() == view) old->deleteLater();
    return true;
}

void TForm_YYCX::LoadGuidelineTexts() {
    for (int i = 0; i < TransparentButton.size(); ++i) {
        QFont font = TransparentButton[i]->font();
        // Only chapter 0 is shown in bold, matching the main text loaded into RxRichEdit1.
        font.setBold(i == 0);
        TransparentButton[i]->setFont(font);
    }
    loadRtf(RxRichEdit1, QStringLiteral("Sszn01.rtf"));
    loadRtf(RxRichEdit2, QStringLiteral("Sszn02.rtf"));
    loadRtf(RxRichEdit3, QStringLiteral("Sszn03.rtf"));
}

void TForm_YYCX::ShowChapter(int chapter) {
    for (int i = 0; i < TransparentButton.size(); ++i) {
        QFont font = TransparentButton[i]->font();
        font.setBold(i == chapter);
        TransparentButton[i]->setFont(font);
    }
    // A missing chapter file leaves the current text.
    loadRtf(RxRichEdit1, chapter == 0 ? QStringLiteral("Sszn01.rtf") : QStringLiteral("Sszn01_%1.rtf").arg(chapter));
}

TForm_YYCX* OpenFoodQueryWindow(QWidget* parent, int page) {
    TDataModule1* dm = DataModule1();
    // Without the data module, or while the food table is closed, no window is made and the caller
    // gets nullptr.
    if (!dm || !dm->DBTable_SWCF.Active()) return nullptr;
    auto* w = new TForm_YYCX(*dm, page, parent);
    w->setWindowModality(Qt::ApplicationModal);
    // open() returns at once; the window frees itself when it closes, so the returned pointer is
    // only good until then.
    w->open();
    return w;
}
