/*
 * Builds and runs the calculation settings dialog of the main window. The constructor lays out
 * five tabs once: calculation, person, reference intakes, carbohydrate correction and system. Each
 * exec runs FormShow, which fills them from stored settings. person() and state() read the widgets
 * back as PersonState and OptionState; each tab change hands that state to pending_. OK
 * (fcImageBtn1Click, then applyOk) writes every workspace, recomputes the changed days and saves
 * the system settings; any other close restores the snapshot taken at construction, except the
 * entry mode. The shown_ and loading_ flags keep the handlers quiet while the dialog fills itself.
 */
#include "evaluation/ui/TForm_Option.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "core/Workspaces.h"
#include "core/ui/ProgressBarSink.h"
#include "core/ui/TSotra30.h"
#include "evaluation/IntakePages.h"
#include "evaluation/SettingsChange.h"
#include "evaluation/SettingsRecalc.h"
#include "evaluation/ui/SettingsUi.h"
#include "platform/ui/Command.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"

// Each help menu item calls this with its own caption as the keyword. While it is empty, the help
// items do nothing.
std::function<void(const QString& keyword)> OptionHelpLookup;

namespace {

// Names the widget and returns the same pointer, so a widget can be created and named in one
// expression. The object names matter: the constructor finds Panel_Buttons by name, and the main
// window's actions are looked up by name.
template <class T>
T* named(T* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The range is set before the value because a QSpinBox starts at 0..99 and clamps. Setting 170
// first would leave SpinEdit_SG at 99.
QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int value) {
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

// Each button's id is its item index, and state(), setCalc and setPerson rely on this through
// checkedId() and button(id). The grid fills column by column. For example, 10 items in 4 columns
// give 3 rows, and item 7 lands at row 7 % 3 = 1, column 7 / 3 = 2. The group is a child of the
// box, and `into` may be null.
QButtonGroup* radioGroup(QWidget* parent, QBoxLayout* into, const char* name, const QString& title,
                         const QStringList& items, int columns = 1) {
    auto* box = named(new QGroupBox(title, parent), name);
    auto* grid = new QGridLayout(box);
    auto* g = new QButtonGroup(box);
    g->setObjectName(QString::fromLatin1(name) + QStringLiteral("Group"));
    const int rows = int((items.size() + columns - 1) / columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        g->addButton(b, i);
        grid->addWidget(b, i % rows, i / rows);
    }
    if (into) into->addWidget(box);
    return g;
}

// Enter in box n moves to the box of tag + 1 (from tag 27 back to the first).
const int kBoxTags[kReferenceBoxes] = {1,  2,  3,  4,  5,  6,  7,  8,  16, 16, 9,  10, 11,
                                       12, 15, 13, 13, 14, 17, 18, 19, 20, 21, 21, 22, 27,
                                       23, 24, 25, 25, 25, 26, 26, 14, 14, 14, 26};

// Caption of the message boxes raised from the dialog's methods.
const QString kTitle = QStringLiteral("运行提示");

// Tooltip of CheckBox_Auto, chosen by whether it is ticked.
QString autoOpenHint(bool on) {
    return on ? QStringLiteral("选择自动打开后，在启动软件或变更\n工作区时，会自动打开本设置窗口。")
              : QStringLiteral("启动软件或变更工作区，不自动打开本窗口");
}

}  // namespace

// --- Creation ------------------------------------------------------------------------------------

TForm_Option::TForm_Option(TSotra30& main, int page, QWidget* parent)
    : QDialog(parent ? parent : &main), w_(main), page_(page) {
    // The parent defaults to the main window.
    setObjectName(QStringLiteral("Form_Option"));
    setWindowTitle(QStringLiteral(" 计算设置"));
    auto* v = new QVBoxLayout(this);
    Page95Control1 = named(new QTabWidget(this), "Page95Control1");
    v->addWidget(Page95Control1);
    // Tab indices 0 to 4 follow the order of these calls, which the switch in Page95Control1Change
    // and the setCurrentIndex calls in FormShow depend on. The system page comes after the
    // calculation page, so RadioButton1's toggled handler must test RadioButton_CYLRMode1 for
    // null.
    buildCalcPage();
    buildPersonPage();
    buildReferencePage();
    buildCorrectionPage();
    buildSystemPage();
    buildButtons();
    // The button panel is a child of the dialog, not of a tab. It is found by its object name and
    // placed below the tab widget.
    v->addWidget(findChild<QWidget*>(QStringLiteral("Panel_Buttons")));

    // FormCreate.
    CheckBox_AutoJS->setChecked(true);
    Button_JSBZTZ->setEnabled(false);
    // The reference tables are loaded once per dialog and passed to every computation of boxes,
    // evaluations and comparisons.
    tables_ = LoadReferenceTables();
    // When opened at page 0 the dialog cannot be cancelled: reject() and keyPressEvent both test
    // this button, so Esc and the close box do nothing either.
    if (page_ == 0) fcImageBtn_Del->setEnabled(false);
    // The meal that FormClose selects again on the way out.
    mealAtShow_ = shownDay().currentMeal;
    // Taken before any write from this dialog, so cancelling can go back to it. It is retaken
    // after a successful OK and after a recompute that stopped part way.
    snapshot_ = TakeSettingsSnapshot();

    // Tab changes are ignored until FormShow has finished (Page95Control1Change tests shown_).
    connectCommand(Page95Control1, &QTabWidget::currentChanged, this, [this](int page) { Page95Control1Change(page); });
}

TForm_Option::~TForm_Option() = default;

void TForm_Option::buildCalcPage() {
    auto* page = named(new QWidget, "TabSheet1");
    Page95Control1->addTab(page, QStringLiteral("计算设置"));
    auto* v = new QVBoxLayout(page);
    auto* row1 = new QHBoxLayout;
    v->addLayout(row1);
    auto* mode = named(new QGroupBox(QStringLiteral("工作模式"), page), "GroupBox_Mode");
    auto* mv = new QVBoxLayout(mode);
    RadioButton1 = named(new QRadioButton(QStringLiteral("带量食谱"), mode), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("食材列表"), mode), "RadioButton2");
    RadioButton1->setToolTip(QStringLiteral("在“带量食谱”模式下，可做三餐食谱，有“菜肴名称”\n与“菜肴配料”两个录入框。"));
    RadioButton2->setToolTip(
        QStringLiteral("在“食材列表”模式下，仅可录入菜肴配料，没有\n“菜肴名称”栏，用于快速进行营养分析。"));
    mv->addWidget(RadioButton1);
    mv->addWidget(RadioButton2);
    row1->addWidget(mode);
    // Id 0 is net weight and id 1 gross; state() stores `gross` as id == 1.
    RadioGroup2_3 = radioGroup(page, row1, "RadioGroup2_3", QStringLiteral("重量属性"),
                               {QStringLiteral("净重(可食部重量)"), QStringLiteral("毛重(市品重量)")});
    // The three energy units have ids 0, 1 and 2. These ids are passed straight to
    // ShowEnergyCaption and stored as CalcSettings::energyUnit.
    RadioGroup2_2 =
        radioGroup(page, row1, "RadioGroup2_2", QStringLiteral("能量单位"),
                   {QStringLiteral("千卡(Kcal)"), QStringLiteral("千焦(Kj)"), QStringLiteral("兆焦(Mj)")});
    RadioGroup2_1 = radioGroup(page, row1, "RadioGroup2_1", QStringLiteral("重量单位"),
                               {QStringLiteral("克(g)"), QStringLiteral("公斤(kg)"),
                                QStringLiteral("市两(两)"), QStringLiteral("市斤(斤)")});
    auto* row2 = new QHBoxLayout;
    v->addLayout(row2);
    auto* jc = named(new QGroupBox(QStringLiteral("加餐设置"), page), "GroupBox_JC");
    auto* jv = new QVBoxLayout(jc);
    const char* jcNames[] = {"早加餐", "午加餐", "晚加餐"};
    for (int k = 0; k < 3; ++k) {
        CheckBox_JC[k] = new QCheckBox(QString::fromUtf8(jcNames[k]), jc);
        CheckBox_JC[k]->setObjectName(QStringLiteral("CheckBox_JC%1").arg(k + 1));
        jv->addWidget(CheckBox_JC[k]);
        // Only a user's click after showing counts as changing the extra meals. The flag reaches
        // OptionState::extraMealsChanged, and a programmatic setChecked emits no clicked signal.
        connect(CheckBox_JC[k], &QCheckBox::clicked, this, [this] {
            if (shown_) extraMealsChanged_ = true;
        });
    }
    row2->addWidget(jc);
    auto* share = named(new QGroupBox(QStringLiteral("三餐能量比"), page), "GroupBox_SCNLB");
    auto* sg = new QGridLayout(share);
    Edit_BF = named(new QLineEdit(share), "Edit_BF");
    Edit_LC = named(new QLineEdit(share), "Edit_LC");
    Edit_SP = named(new QLineEdit(share), "Edit_SP");
    // The three meal shares are free text, copied as written by state(). The default values below
    // are ranges, not numbers.
    const std::pair<const char*, QLineEdit*> shares[] = {
        {"早餐", Edit_BF}, {"午餐", Edit_LC}, {"晚餐", Edit_SP}};
    for (int i = 0; i < 3; ++i) {
        sg->addWidget(new QLabel(QString::fromUtf8(shares[i].first), share), i, 0);
        sg->addWidget(shares[i].second, i, 1);
        sg->addWidget(new QLabel(QStringLiteral("％"), share), i, 2);
    }
    SpeedButton1 = named(new QPushButton(QStringLiteral("默认值"), share), "SpeedButton1");
    sg->addWidget(SpeedButton1, 3, 1);
    connectCommand(SpeedButton1, &QPushButton::clicked, this, [this] {
        Edit_BF->setText(QStringLiteral("25～30"));
        Edit_LC->setText(QStringLiteral("40"));
        Edit_SP->setText(QStringLiteral("30～35 "));
    });
    row2->addWidget(share);
    auto* ck = named(new QGroupBox(QStringLiteral("参考摄入量"), page), "GroupBox_CK");
    auto* cv = new QVBoxLayout(ck);
    const char* methods[] = {"按身高体重计算(参考)", "营养学会推荐(DRIs)", "学生营养餐（6-17岁）",
                             "营养标签(NRV)"};
    // Method numbers are index + 1, so the buttons stand for methods 1 to 4. RButton_CK1Click
    // ignores clicks before the dialog is shown.
    for (int i = 0; i < 4; ++i) {
        RButton_CK[i] = new QRadioButton(QString::fromUtf8(methods[i]), ck);
        RButton_CK[i]->setObjectName(QStringLiteral("RButton_CK%1").arg(i + 1));
        cv->addWidget(RButton_CK[i]);
        connectCommand(RButton_CK[i], &QRadioButton::clicked, this, [this, i] { RButton_CK1Click(i + 1); });
    }
    // Method 4 can be shown as the checked method (FormShow checks it and then disables it again)
    // but cannot be chosen by a click.
    RButton_CK[3]->setEnabled(false);
    row2->addWidget(ck);
    Label_Sm1 = named(new QLabel(page), "Label_Sm1");
    Label_Sm1->setWordWrap(true);
    v->addWidget(Label_Sm1);

    // toggled fires on both checking and unchecking, so choosing RadioButton2 also runs this.
    // Dish-entry choices are enabled only in dish mode. The main window is switched only when its
    // mode differs from the wanted one, so checking a button that already matches changes nothing.
    // entryModeFollows_ stays false until FormShow sets it, so building the dialog never switches
    // the window.
    connectCommand(RadioButton1, &QRadioButton::toggled, this, [this] {
        if (RadioButton_CYLRMode1) {
            RadioButton_CYLRMode1->setEnabled(RadioButton1->isChecked());
            RadioButton_CYLRMode2->setEnabled(RadioButton1->isChecked());
        }
        // From showing on, the main window's entry mode follows at once.
        const int wanted = RadioButton1->isChecked() ? DishMode : ListMode;
        if (entryModeFollows_ && shownDay().entryMode != wanted) w_.ToggleEntryMode();
    });
    // idClicked fires only on a user click. setCalc and ShowMethodNotes call ShowEnergyCaption
    // themselves.
    connect(RadioGroup2_2, &QButtonGroup::idClicked, this, [this](int id) { ShowEnergyCaption(id); });
}

// Notebook2 pages: 0 height and weight, 1 DRIs, 2 student meals, 3 an empty page, 4 label items.
// showPersonPageOfMethod maps method 1 to 0, 3 to 2, 4 to 4 and any other to 1.
void TForm_Option::buildPersonPage() {
    auto* page = named(new QWidget, "TabSheet2");
    Page95Control1->addTab(page, QStringLiteral("人员状况"));
    auto* v = new QVBoxLayout(page);
    Notebook2 = named(new QStackedWidget(page), "Notebook2");
    v->addWidget(Notebook2);
    buildSizePage();
    buildIntakesPage();
    buildStudentPage();
    buildLabelItemsPage();
}

// Page 0: height and weight.
void TForm_Option::buildSizePage() {
    auto* p0 = named(new QWidget, "Notebook2_Page0");
    auto* g0 = new QGridLayout(p0);
    // Page 0 holds the person of method 1: diners, age, sex, height and weight. Standard weight,
    // BMI and the evaluation are read-only results.
    SpinEdit_RS = spin(p0, "SpinEdit_RS", 1, 10000, 1);
    SpinEdit_Age = spin(p0, "SpinEdit_Age", 0, 120, 18);
    ComboBox_XB = named(new QComboBox(p0), "ComboBox_XB");
    ComboBox_XB->addItems({QStringLiteral("男"), QStringLiteral("女")});
    SpinEdit_SG = spin(p0, "SpinEdit_SG", 1, 250, 170);
    SpinEdit_TZ = named(new QDoubleSpinBox(p0), "SpinEdit_TZ");
    SpinEdit_TZ->setDecimals(1);
    SpinEdit_TZ->setRange(1, 500);
    SpinEdit_TZ->setValue(60);
    Edit_BZTZ = named(new QLineEdit(p0), "Edit_BZTZ");
    Edit_BMI = named(new QLineEdit(p0), "Edit_BMI");
    Edit_PJ = named(new QLineEdit(p0), "Edit_PJ");
    for (QLineEdit* e : {Edit_BZTZ, Edit_BMI, Edit_PJ}) e->setReadOnly(true);
    Button_JSBZTZ = named(new QPushButton(QStringLiteral("计算标准体重"), p0), "Button_JSBZTZ");
    const std::pair<const char*, QWidget*> rows0[] = {
        {"就餐人数", SpinEdit_RS}, {"年龄", SpinEdit_Age},  {"性别", ComboBox_XB}, {"身高(cm)", SpinEdit_SG},
        {"体重(kg)", SpinEdit_TZ}, {"标准体重", Edit_BZTZ}, {"BMI", Edit_BMI},     {"评价", Edit_PJ}};
    int r = 0;
    for (const auto& [caption, w] : rows0) {
        g0->addWidget(new QLabel(QString::fromUtf8(caption), p0), r, 0);
        g0->addWidget(w, r++, 1);
    }
    g0->addWidget(Button_JSBZTZ, r++, 1);
    // These five fields form the Enter ring handled in eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(SpinEdit_RS), static_cast<QWidget*>(SpinEdit_Age),
                       static_cast<QWidget*>(ComboBox_XB), static_cast<QWidget*>(SpinEdit_SG),
                       static_cast<QWidget*>(SpinEdit_TZ)})
        w->installEventFilter(this);
    auto* act = named(new QGroupBox(QStringLiteral("劳动强度"), p0), "GroupBox5");
    auto* av = new QVBoxLayout(act);
    // Method 1 offers all four activity levels, starting at index 1. The DRIs page below offers
    // only levels 1 to 3.
    for (int i = 0; i < 4; ++i) {
        RadButt_LDQD[i] = new QRadioButton(ActivityNames()[i], act);
        RadButt_LDQD[i]->setObjectName(QStringLiteral("RadButt_LDQD%1").arg(i + 1));
        av->addWidget(RadButt_LDQD[i]);
        connectCommand(RadButt_LDQD[i], &QRadioButton::clicked, this, [this] { personChanged(); });
    }
    RadButt_LDQD[1]->setChecked(true);
    g0->addWidget(act, 0, 2, r, 1);
    Notebook2->addWidget(p0);
    // Age changes go through SpinEdit_AgeChange, which first applies the age rules of method 1.
    // The other fields call personChanged directly.
    connectCommand(SpinEdit_Age, &QSpinBox::valueChanged, this, [this] { SpinEdit_AgeChange(); });
    connectCommand(ComboBox_XB, &QComboBox::currentIndexChanged, this, [this] { personChanged(); });
    connectCommand(SpinEdit_SG, &QSpinBox::valueChanged, this, [this] { personChanged(); });
    connectCommand(SpinEdit_TZ, &QDoubleSpinBox::valueChanged, this, [this] { personChanged(); });
    connectCommand(SpinEdit_RS, &QSpinBox::valueChanged, this, [this] { personChanged(); });
    // Computes and shows the boxes whatever the auto flag says. It is enabled only while auto
    // calculation is off.
    connectCommand(Button_JSBZTZ, &QPushButton::clicked, this, [this] {
        const ReferenceBoxes b = ::ComputeReferenceIntakes(person(), tables_);
        showBoxes(b);
    });
}

// Page 1: DRIs.
void TForm_Option::buildIntakesPage() {
    auto* p1 = named(new QWidget, "Notebook2_Page1");
    auto* v1 = new QVBoxLayout(p1);
    auto* top1 = new QHBoxLayout;
    v1->addLayout(top1);
    top1->addWidget(new QLabel(QStringLiteral("就餐人数"), p1));
    RxSpinEdit1 = spin(p1, "RxSpinEdit1", 1, 10000, 1);
    top1->addWidget(RxSpinEdit1);
    auto* l = named(new QGroupBox(QStringLiteral("劳动强度"), p1), "GroupBox1");
    auto* lv = new QHBoxLayout(l);
    // Button i shows activity name i + 1, so person().activity2 counts from 0 where the same level
    // in activity1 is one higher.
    for (int i = 0; i < 3; ++i) {
        RadioButton_L[i] = new QRadioButton(ActivityNames()[i + 1], l);
        RadioButton_L[i]->setObjectName(QStringLiteral("RadioButton_L%1").arg(i + 1));
        lv->addWidget(RadioButton_L[i]);
        connectCommand(RadioButton_L[i], &QRadioButton::clicked, this, [this] { personChanged(); });
    }
    RadioButton_L[0]->setChecked(true);
    top1->addWidget(l);
    // Age groups in six columns, starting at id 14. Ids 0 and 1 switch Notebook1 to the
    // infant-weight page. Ids 13 and 14 are the only groups that keep the pregnancy box
    // (RadioGroup1Click).
    RadioGroup1 = radioGroup(p1, v1, "RadioGroup1", QStringLiteral("年龄段"), AgeGroupCaptions(), 6);
    RadioGroup1->button(14)->setChecked(true);
    connectCommand(RadioGroup1, &QButtonGroup::idClicked, this, [this](int id) { RadioGroup1Click(id); });
    auto* low1 = new QHBoxLayout;
    v1->addLayout(low1);
    // Notebook1 page 0 asks for sex and page 1 for infant weight; ageGroupRules and
    // showPersonPageOfMethod pick the page.
    Notebook1 = named(new QStackedWidget(p1), "Notebook1");
    auto* sexPage = new QWidget;
    auto* sh = new QHBoxLayout(sexPage);
    RadButton_XB1 = named(new QRadioButton(QStringLiteral("男"), sexPage), "RadButton_XB1");
    RadButton_XB0 = named(new QRadioButton(QStringLiteral("女"), sexPage), "RadButton_XB0");
    RadButton_XB1->setChecked(true);
    sh->addWidget(RadButton_XB1);
    sh->addWidget(RadButton_XB0);
    Notebook1->addWidget(sexPage);
    auto* infantPage = new QWidget;
    auto* ih = new QHBoxLayout(infantPage);
    ih->addWidget(new QLabel(QStringLiteral("体重(kg)"), infantPage));
    SpinEdit_TZ0 = named(new QDoubleSpinBox(infantPage), "SpinEdit_TZ0");
    SpinEdit_TZ0->setDecimals(1);
    SpinEdit_TZ0->setRange(0, 30);
    SpinEdit_TZ0->setValue(1);
    ih->addWidget(SpinEdit_TZ0);
    Notebook1->addWidget(infantPage);
    low1->addWidget(Notebook1);
    for (QRadioButton* b : {RadButton_XB1, RadButton_XB0})
        connectCommand(b, &QRadioButton::clicked, this, [this] { personChanged(); });
    connectCommand(SpinEdit_TZ0, &QDoubleSpinBox::valueChanged, this, [this] { personChanged(); });
    connectCommand(RxSpinEdit1, &QSpinBox::valueChanged, this, [this] { personChanged(); });
    // The pregnant (CheckBox2) and lactating (CheckBox1) boxes are kept mutually exclusive by
    // their click handlers. Stage buttons are enabled only when the pregnancy box is ticked and
    // lactating is not. Everything below the main box starts disabled.
    auto* preg = named(new QGroupBox(p1), "GroupBox_YFRM");
    auto* pv = new QGridLayout(preg);
    CheckBox_YFRM = named(new QCheckBox(QStringLiteral("孕妇、乳母 "), preg), "CheckBox_YFRM");
    CheckBox2 = named(new QCheckBox(QStringLiteral("孕妇"), preg), "CheckBox2");
    CheckBox1 = named(new QCheckBox(QStringLiteral("乳母"), preg), "CheckBox1");
    Label5 = named(new QLabel(QStringLiteral("孕期"), preg), "Label5");
    const char* stages[] = {"备孕期、孕早期", "中期", "晚期"};
    pv->addWidget(CheckBox_YFRM, 0, 0);
    pv->addWidget(CheckBox2, 1, 0);
    pv->addWidget(CheckBox1, 1, 1);
    pv->addWidget(Label5, 2, 0);
    for (int i = 0; i < 3; ++i) {
        StageButtons[i] = new QRadioButton(QString::fromUtf8(stages[i]), preg);
        StageButtons[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 4));
        pv->addWidget(StageButtons[i], 3, i);
        connectCommand(StageButtons[i], &QRadioButton::clicked, this, [this] { personChanged(); });
    }
    StageButtons[0]->setChecked(true);
    CheckBox2->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(CheckBox1),
                       static_cast<QWidget*>(Label5), static_cast<QWidget*>(StageButtons[0]),
                       static_cast<QWidget*>(StageButtons[1]), static_cast<QWidget*>(StageButtons[2])})
        w->setEnabled(false);
    low1->addWidget(preg);
    // Connected without connectCommand and called directly from RadioGroup1Click as well. Its own
    // body does not trigger a recompute.
    connect(CheckBox_YFRM, &QCheckBox::clicked, this, &TForm_Option::CheckBox_YFRMClick);
    connectCommand(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connectCommand(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
    Notebook2->addWidget(p1);
}

// Page 2: student meals.
void TForm_Option::buildStudentPage() {
    auto* p2 = named(new QWidget, "Notebook2_Page2");
    auto* v2 = new QVBoxLayout(p2);
    auto* top2 = new QHBoxLayout;
    v2->addLayout(top2);
    top2->addWidget(new QLabel(QStringLiteral("就餐人数"), p2));
    SpinEdit_RS3 = spin(p2, "SpinEdit_RS3", 1, 10000, 1);
    top2->addWidget(SpinEdit_RS3);
    // Student age bands in four columns. setPerson clamps the band to 0..3.
    RadioGroup_XSAge =
        radioGroup(p2, v2, "RadioGroup_XSAge", QStringLiteral("年龄段"), StudentBandCaptions(), 4);
    RadioGroup_XSAge->button(0)->setChecked(true);
    connectCommand(RadioGroup_XSAge, &QButtonGroup::idClicked, this, [this] { personChanged(); });
    auto* xs = new QHBoxLayout;
    v2->addLayout(xs);
    RadioButton_XS1 = named(new QRadioButton(QStringLiteral("男"), p2), "RadioButton_XS1");
    RadioButton_XS0 = named(new QRadioButton(QStringLiteral("女"), p2), "RadioButton_XS0");
    RadioButton_XS1->setChecked(true);
    xs->addWidget(RadioButton_XS1);
    xs->addWidget(RadioButton_XS0);
    for (QRadioButton* b : {RadioButton_XS1, RadioButton_XS0})
        connectCommand(b, &QRadioButton::clicked, this, [this] { personChanged(); });
    Notebook2->addWidget(p2);
    // The empty page keeps the label-items page at index 4.
    Notebook2->addWidget(named(new QWidget, "Notebook2_Page3"));
}

// Page 4: label items.
void TForm_Option::buildLabelItemsPage() {
    auto* p4 = named(new QWidget, "Notebook2_Page4");
    auto* h4 = new QHBoxLayout(p4);
    // The left list offers the grid's nutrient columns to tick; the right list shows the ticked
    // ones.
    SWMC_CheckListBox = named(new QListWidget(p4), "SWMC_CheckListBox");
    YYXM_ListBox = named(new QListWidget(p4), "YYXM_ListBox");
    BitBtn1 = named(new QPushButton(QStringLiteral("还原"), p4), "BitBtn1");
    // Energy is on every label: shown ticked, in the unit of the calculation page.
    auto* items = new QVBoxLayout;
    // The caption's unit is rewritten by ShowEnergyCaption. The box cannot be unticked.
    CKLabel1 = named(new QCheckBox(QStringLiteral("能量(Kcal)"), p4), "CKLabel1");
    CKLabel1->setChecked(true);
    CKLabel1->setEnabled(false);
    items->addWidget(CKLabel1);
    items->addWidget(SWMC_CheckListBox);
    h4->addLayout(items);
    h4->addWidget(YYXM_ListBox);
    h4->addWidget(BitBtn1);
    connectCommand(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Every change of a tick rebuilds the right list from scratch, in left-list order.
    // FillNrvItems and BitBtn1Click block this signal while they set ticks and fill the right list
    // themselves.
    connect(SWMC_CheckListBox, &QListWidget::itemChanged, this, [this] {
        YYXM_ListBox->clear();
        for (int i = 0; i < SWMC_CheckListBox->count(); ++i)
            if (SWMC_CheckListBox->item(i)->checkState() == Qt::Checked)
                YYXM_ListBox->addItem(SWMC_CheckListBox->item(i)->text());
    });
    Notebook2->addWidget(p4);
}

void TForm_Option::buildReferencePage() {
    auto* page = named(new QWidget, "TabSheet3");
    Page95Control1->addTab(page, QStringLiteral("参考摄入量"));
    auto* v = new QVBoxLayout(page);
    auto* scroll = named(new QScrollArea(page), "ScrollBox_RN");
    scroll->setWidgetResizable(true);
    Panel_XGRNI = named(new QWidget, "Panel_XGRNI");
    Panel_XGRNI->setAutoFillBackground(true);
    auto* g = new QGridLayout(Panel_XGRNI);
    // Three boxes per grid row, each using three columns: caption, edit, and an optional unit
    // label. For n = 5: row (5 - 1) / 3 = 1, column ((5 - 1) % 3) * 3 = 3, with the edit at column
    // 4.
    for (int n = 1; n <= kReferenceBoxes; ++n) {
        const int row = (n - 1) / 3, col = ((n - 1) % 3) * 3;
        auto* caption = new QLabel(ReferenceBoxCaption(n), Panel_XGRNI);
        if (n == 1) {
            // The energy caption names the dialog's unit (ShowEnergyCaption).
            caption->setObjectName(QStringLiteral("Label_RNName1"));
            Label_RNName1 = caption;
        }
        g->addWidget(caption, row, col);
        auto* e = new QLineEdit(Panel_XGRNI);
        // Wide enough for a kilojoule energy and for megajoules with their decimals.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000.00")) + 12);
        e->setObjectName(QStringLiteral("Edit_RN%1").arg(n));
        // The Tag property drives Enter navigation in eventFilter: Enter goes to the first box
        // whose tag is one higher. Boxes can share a tag, such as boxes 9 and 10, which are both
        // 16.
        e->setProperty("Tag", kBoxTags[n - 1]);
        // Boxes stay read-only until BeginEditIntakes.
        e->setReadOnly(true);
        e->installEventFilter(this);
        Edit_RN[n - 1] = e;
        g->addWidget(e, row, col + 1);
        // Only boxes 1, 3 and 4 get a trailing label, which showBoxes fills when the result
        // carries text for it.
        if (n == 1 || n == 3 || n == 4) {
            auto* l = new QLabel(Panel_XGRNI);
            l->setObjectName(QStringLiteral("Label_RN%1").arg(n));
            (n == 1 ? Label_RN1 : n == 3 ? Label_RN3 : Label_RN4) = l;
            g->addWidget(l, row, col + 2);
        }
    }
    scroll->setWidget(Panel_XGRNI);
    // Every column in view: the boxes scroll up and down only, and the
    // dialog widens to the width they need at the font in use.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum width is the panel's width hint, plus the frame on both sides, plus a vertical
    // scroll bar. With the horizontal bar turned off, no column is cut.
    scroll->setMinimumWidth(Panel_XGRNI->minimumSizeHint().width() + 2 * scroll->frameWidth() +
                            scroll->verticalScrollBar()->sizeHint().width());
    v->addWidget(scroll);
    auto* h = new QHBoxLayout;
    v->addLayout(h);
    FlatPanel55 = named(new QLabel(page), "FlatPanel55");
    CheckBox_AutoJS = named(new QCheckBox(QStringLiteral("自动计算"), page), "CheckBox_AutoJS");
    SpeButton1 = named(new QPushButton(QStringLiteral("修 改"), page), "SpeButton1");
    // Tag 0 means not editing. editMode() reads this property, so it must exist before anything
    // asks.
    setEditTag(0);
    SpeButton2 = named(new QPushButton(QStringLiteral("重新获取"), page), "SpeButton2");
    Label13 = named(new QLabel(page), "Label13");
    // Shown or hidden later by showHeightWeight through label13Visible.
    Label13->hide();
    for (QWidget* w : {static_cast<QWidget*>(FlatPanel55), static_cast<QWidget*>(CheckBox_AutoJS),
                       static_cast<QWidget*>(SpeButton1), static_cast<QWidget*>(SpeButton2)})
        h->addWidget(w);
    v->addWidget(Label13);
    connectCommand(SpeButton1, &QPushButton::clicked, this, [this] { SpeButton1Click(); });
    connectCommand(SpeButton2, &QPushButton::clicked, this, [this] { SpeButton2Click(); });
    connectCommand(CheckBox_AutoJS, &QCheckBox::clicked, this, [this] { CheckBox_AutoJSClick(); });
}

void TForm_Option::buildCorrectionPage() {
    auto* page = named(new QWidget, "TabSheet4");
    Page95Control1->addTab(page, QStringLiteral("数值修正"));
    auto* v = new QVBoxLayout(page);
    // In state(), "修正" is stored as carbCorrection 1 and "不修正" as 2.
    RButton_XZ1 = named(new QRadioButton(QStringLiteral("修正"), page), "RButton_XZ1");
    RButton_XZ2 = named(new QRadioButton(QStringLiteral("不修正"), page), "RButton_XZ2");
    RButton_XZ1->setChecked(true);
    Label_Sm2 = named(new QLabel(page), "Label_Sm2");
    Label_Sm2->setWordWrap(true);
    v->addWidget(RButton_XZ1);
    v->addWidget(RButton_XZ2);
    v->addWidget(Label_Sm2);
    v->addStretch(1);
    for (QRadioButton* b : {RButton_XZ1, RButton_XZ2})
        connect(b, &QRadioButton::clicked, this, &TForm_Option::ShowCarbCorrectionNotes);
}

void TForm_Option::buildSystemPage() {
    auto* page = named(new QWidget, "TabSheet5");
    Page95Control1->addTab(page, QStringLiteral("系统设置"));
    auto* v = new QVBoxLayout(page);
    // systemTouched_ records that the system page was used. Page95Control1Change reloads the
    // system settings on the first visit only, so later visits keep what the user set.
    const auto touched = [this] { systemTouched_ = true; };
    auto* save = named(new QGroupBox(QStringLiteral("数据保存模式"), page), "GroupBox_Save");
    auto* sv = new QVBoxLayout(save);
    RadioButton_Mode1 = named(new QRadioButton(QStringLiteral("保存当日数据"), save), "RadioButton_Mode1");
    RadioButton_Mode2 = named(new QRadioButton(QStringLiteral("保存一周数据"), save), "RadioButton_Mode2");
    Label7 = named(new QLabel(save), "Label7");
    sv->addWidget(RadioButton_Mode1);
    sv->addWidget(RadioButton_Mode2);
    sv->addWidget(Label7);
    v->addWidget(save);
    // Label7 is set only by a click; setSystem's programmatic check leaves it as it was.
    connect(RadioButton_Mode1, &QRadioButton::clicked, this, [this, touched] {
        touched();
        Label7->setText(QStringLiteral("  在保存数据时，仅保存当前工作区内一天的数据。"));
    });
    connect(RadioButton_Mode2, &QRadioButton::clicked, this, [this, touched] {
        touched();
        Label7->setText(QStringLiteral("  同时保存七个工作区内的全部数据。"));
    });
    auto* open = named(new QGroupBox(QStringLiteral("设置窗口"), page), "GroupBox_SzCK");
    auto* ov = new QVBoxLayout(open);
    RadioButton_SzCK1 = named(new QRadioButton(QStringLiteral("自动打开"), open), "RadioButton_SzCK1");
    RadioButton_SzCK2 =
        named(new QRadioButton(QStringLiteral("不打开，采用上次设置"), open), "RadioButton_SzCK2");
    ov->addWidget(RadioButton_SzCK1);
    ov->addWidget(RadioButton_SzCK2);
    v->addWidget(open);
    CheckBox_Window = named(new QCheckBox(QStringLiteral("记忆窗口位置及大小"), page), "CheckBox_Window");
    v->addWidget(CheckBox_Window);
    auto* up = named(new QGroupBox(page), "GroupBox_UP");
    auto* uv = new QHBoxLayout(up);
    CheckBox_UPData = named(new QCheckBox(QStringLiteral("自动升级"), up), "CheckBox_UPData");
    uv->addWidget(CheckBox_UPData);
    // Server buttons start disabled. setSystem and CheckBox_UPDataClick enable buttons 1 and 2
    // while updating is on; button 0 stays disabled throughout.
    for (int i = 0; i < 3; ++i) {
        RadioButton_FWQ[i] = new QRadioButton(QStringLiteral("服务器%1").arg(i + 1), up);
        RadioButton_FWQ[i]->setObjectName(QStringLiteral("RadioButton_FWQ%1").arg(i + 1));
        RadioButton_FWQ[i]->setEnabled(false);
        uv->addWidget(RadioButton_FWQ[i]);
        connect(RadioButton_FWQ[i], &QRadioButton::clicked, this, touched);
    }
    v->addWidget(up);
    // These three are hidden, yet still mark the system page as touched. setSystem disables
    // CheckBox4 under method 4.
    CheckBox3 = named(new QCheckBox(page), "CheckBox3");
    CheckBox4 = named(new QCheckBox(page), "CheckBox4");
    CheckBox4->setToolTip(QStringLiteral("在录入食物时，若发现餐别\n设置有误，则提示之。"));
    CheckBox3->hide();
    CheckBox4->hide();
    ComboBox_Ime = named(new QComboBox(page), "ComboBox_Ime");
    ComboBox_Ime->hide();
    auto* cy = named(new QGroupBox(QStringLiteral("菜肴录入方式"), page), "GroupBox_CYLR");
    auto* cv = new QVBoxLayout(cy);
    RadioButton_CYLRMode1 =
        named(new QRadioButton(QStringLiteral("从菜肴库搜索录入"), cy), "RadioButton_CYLRMode1");
    RadioButton_CYLRMode2 =
        named(new QRadioButton(QStringLiteral("不搜索菜肴库"), cy), "RadioButton_CYLRMode2");
    cv->addWidget(RadioButton_CYLRMode1);
    cv->addWidget(RadioButton_CYLRMode2);
    v->addWidget(cy);
    // The main window's dish entry way, changed through its own menu items.
    connectCommand(RadioButton_CYLRMode1, &QRadioButton::clicked, this, [this] {
        // Each radio triggers a main-window action found by object name; when no such action
        // exists nothing happens. restoreIfCancelled keeps this setting on cancel.
        if (QAction* a = w_.menuItem(QStringLiteral("N_Mov1_2"))) a->trigger();
    });
    connectCommand(RadioButton_CYLRMode2, &QRadioButton::clicked, this, [this] {
        if (QAction* a = w_.menuItem(QStringLiteral("N_Mov1_1"))) a->trigger();
    });
    v->addStretch(1);
    connect(CheckBox_UPData, &QCheckBox::clicked, this, &TForm_Option::CheckBox_UPDataClick);
    connect(CheckBox_Window, &QCheckBox::clicked, this, touched);
    for (QCheckBox* c : {CheckBox3, CheckBox4}) connect(c, &QCheckBox::clicked, this, touched);
    connect(ComboBox_Ime, &QComboBox::activated, this, touched);
}

void TForm_Option::buildButtons() {
    auto* panel = named(new QWidget(this), "Panel_Buttons");
    auto* h = new QHBoxLayout(panel);
    CheckBox_Auto = named(new QCheckBox(QStringLiteral("自动打开设置窗口"), panel), "CheckBox_Auto");
    CheckBox_Auto->setToolTip(autoOpenHint(false));
    connect(CheckBox_Auto, &QCheckBox::toggled, this,
            [this](bool on) { CheckBox_Auto->setToolTip(autoOpenHint(on)); });
    ProgressBar1 = named(new QProgressBar(panel), "ProgressBar1");
    ProgressBar1->hide();
    ToolbarButton971 = named(new QToolButton(panel), "ToolbarButton971");
    ToolbarButton971->setText(QStringLiteral("帮助"));
    PopupMenu_Help = named(new QMenu(ToolbarButton971), "PopupMenu_Help");
    // Each action passes its own caption to OptionHelpLookup.
    for (const char* k : {"计算设置", "人员状况", "设置参考摄入量", "修正碳水化合物数值", "设定数据保存模式",
                          "其它系统设置"}) {
        QAction* a = PopupMenu_Help->addAction(QString::fromUtf8(k));
        connectCommand(a, &QAction::triggered, this, [a] {
            if (OptionHelpLookup) OptionHelpLookup(a->text());
        });
    }
    ToolbarButton971->setMenu(PopupMenu_Help);
    ToolbarButton971->setPopupMode(QToolButton::InstantPopup);
    fcImageBtn1 = named(new QPushButton(QStringLiteral("确定"), panel), "fcImageBtn1");
    fcImageBtn_Del = named(new QPushButton(QStringLiteral("放弃"), panel), "fcImageBtn_Del");
    // With autoDefault off, Enter pressed in a field does not press OK. keyPressEvent also
    // swallows Enter.
    fcImageBtn1->setAutoDefault(false);
    fcImageBtn_Del->setAutoDefault(false);
    h->addWidget(CheckBox_Auto);
    h->addWidget(ProgressBar1, 1);
    h->addWidget(ToolbarButton971);
    h->addWidget(fcImageBtn1);
    h->addWidget(fcImageBtn_Del);
    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { fcImageBtn_DelClick(); });
    // The two ways of saying "open automatically" stay in step.
    connect(CheckBox_Auto, &QCheckBox::clicked, this, [this](bool on) {
        systemTouched_ = true;
        (on ? RadioButton_SzCK1 : RadioButton_SzCK2)->setChecked(true);
    });
    for (QRadioButton* b : {RadioButton_SzCK1, RadioButton_SzCK2})
        connect(b, &QRadioButton::clicked, this, [this] {
            systemTouched_ = true;
            CheckBox_Auto->setChecked(RadioButton_SzCK1->isChecked());
        });
}

// --- State ----------------------------------------------------------------------------------------

PersonState TForm_Option::person() const {
    // Every page's fields are read whatever the method, so a PersonState carries all three person
    // variants. Method 0 is treated as 2. qMax turns a checkedId of -1 (nothing checked) into 0.
    // The sexes default to male unless the female button is checked, and stage is -1 when no stage
    // button is checked.
    PersonState p;
    p.method = calcMethod_ == 0 ? 2 : calcMethod_;
    p.energyUnit = qMax(0, RadioGroup2_2->checkedId());
    p.diners1 = SpinEdit_RS->value();
    p.sex1 = ComboBox_XB->currentText();
    p.age = SpinEdit_Age->value();
    p.height = SpinEdit_SG->value();
    p.weight = SpinEdit_TZ->value();
    for (int i = 0; i < 4; ++i)
        if (RadButt_LDQD[i]->isChecked()) p.activity1 = i;
    p.diners2 = RxSpinEdit1->value();
    p.ageGroup = qMax(0, RadioGroup1->checkedId());
    p.sex2 = RadButton_XB0->isChecked() ? QStringLiteral("女") : QStringLiteral("男");
    p.activity2 = 0;
    for (int i = 0; i < 3; ++i)
        if (RadioButton_L[i]->isChecked()) p.activity2 = i;
    p.infantWeight = SpinEdit_TZ0->value();
    p.pregnancyBox = CheckBox_YFRM->isChecked();
    p.lactating = CheckBox1->isChecked();
    p.stage = -1;
    for (int i = 0; i < 3; ++i)
        if (StageButtons[i]->isChecked()) p.stage = i;
    p.diners3 = SpinEdit_RS3->value();
    p.studentBand = qMax(0, RadioGroup_XSAge->checkedId());
    p.studentSex = RadioButton_XS0->isChecked() ? QStringLiteral("女") : QStringLiteral("男");
    return p;
}

OptionState TForm_Option::state() const {
    // The weight, energy and carbohydrate choices are recorded the same way as in person().
    // windowsOnOff is true unless SzCK2 is checked, so neither button checked counts as on. The
    // server is 1 or 2 from the checked button, otherwise 0.
    OptionState s;
    CalcSettings& c = s.calc;
    c.method = calcMethod_ == 0 ? 2 : calcMethod_;
    c.weightUnit = qMax(0, RadioGroup2_1->checkedId());
    c.energyUnit = qMax(0, RadioGroup2_2->checkedId());
    c.gross = RadioGroup2_3->checkedId() == 1;
    c.editBF = Edit_BF->text();
    c.editLC = Edit_LC->text();
    c.editSP = Edit_SP->text();
    for (int k = 0; k < 3; ++k) c.extraMeals[k] = CheckBox_JC[k]->isChecked();
    c.carbCorrection = RButton_XZ2->isChecked() ? 2 : 1;
    c.autoRni = CheckBox_AutoJS->isChecked();
    s.person = person();
    s.evaluation1 = Edit_PJ->text();
    SystemSettings& y = s.system;
    y.window = CheckBox_Window->isChecked();
    y.saveDefault = RadioButton_Mode2->isChecked() ? 1 : 0;
    y.windowsOnOff = !RadioButton_SzCK2->isChecked();
    y.upData = CheckBox_UPData->isChecked();
    y.server = RadioButton_FWQ[1]->isChecked() ? 1 : RadioButton_FWQ[2]->isChecked() ? 2 : 0;
    s.extraMealsChanged = extraMealsChanged_;
    return s;
}

std::array<QString, kReferenceBoxes> TForm_Option::boxes() const {
    // The shown texts of all boxes in box order, unchecked. SavePersonIntakes and EvaluateOptionOk
    // report a bad one by its 1-based number.
    std::array<QString, kReferenceBoxes> b;
    for (int n = 0; n < kReferenceBoxes; ++n) b[n] = Edit_RN[n]->text();
    return b;
}

void TForm_Option::setCalc(const CalcSettings& c) {
    // button(id) assumes the stored units lie within each group's ids. Extra meals are only ever
    // ticked here: a false entry leaves the box as it was.
    calcMethod_ = c.method;
    RadioGroup2_1->button(c.weightUnit)->setChecked(true);
    RadioGroup2_2->button(c.energyUnit)->setChecked(true);
    RadioGroup2_3->button(c.gross ? 1 : 0)->setChecked(true);
    Edit_BF->setText(c.editBF);
    Edit_LC->setText(c.editLC);
    Edit_SP->setText(c.editSP);
    for (int k = 0; k < 3; ++k)
        if (c.extraMeals[k]) CheckBox_JC[k]->setChecked(true);
    (c.carbCorrection == 2 ? RButton_XZ2 : RButton_XZ1)->setChecked(true);
    CheckBox_AutoJS->setChecked(c.autoRni);
    // The manual standard-weight button is usable only while auto calculation is off.
    Button_JSBZTZ->setEnabled(!c.autoRni);
    ShowEnergyCaption(c.energyUnit);
}

void TForm_Option::setPerson(const PersonState& p) {
    // A missing height, weight or infant weight keeps the widget's current value. Indices are
    // clamped; for example, activity1 = 7 checks RadButt_LDQD[3].
    SpinEdit_RS->setValue(p.diners1);
    ComboBox_XB->setCurrentText(p.sex1);
    SpinEdit_Age->setValue(p.age);
    if (p.height) SpinEdit_SG->setValue(*p.height);
    if (p.weight) SpinEdit_TZ->setValue(*p.weight);
    RadButt_LDQD[qBound(0, p.activity1, 3)]->setChecked(true);
    RxSpinEdit1->setValue(p.diners2);
    RadioGroup1->button(qBound(0, p.ageGroup, 17))->setChecked(true);
    (p.sex2 == QStringLiteral("女") ? RadButton_XB0 : RadButton_XB1)->setChecked(true);
    RadioButton_L[qBound(0, p.activity2, 2)]->setChecked(true);
    if (p.infantWeight) SpinEdit_TZ0->setValue(*p.infantWeight);
    CheckBox_YFRM->setChecked(p.pregnancyBox);
    if (p.stage >= 0) StageButtons[qBound(0, p.stage, 2)]->setChecked(true);
    // Lactating wins: CheckBox1 is ticked only when the pregnancy box and lactating are both set,
    // and CheckBox2 otherwise, so exactly one of the two ends ticked.
    CheckBox1->setChecked(p.pregnancyBox && p.lactating);
    CheckBox2->setChecked(!(p.pregnancyBox && p.lactating));
    const bool stageOn = p.pregnancyBox && !p.lactating;
    for (QWidget* w : {static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(CheckBox1)})
        w->setEnabled(p.pregnancyBox);
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(StageButtons[0]),
                       static_cast<QWidget*>(StageButtons[1]), static_cast<QWidget*>(StageButtons[2])})
        w->setEnabled(stageOn);
    SpinEdit_RS3->setValue(p.diners3);
    RadioGroup_XSAge->button(qBound(0, p.studentBand, 3))->setChecked(true);
    (p.studentSex == QStringLiteral("女") ? RadioButton_XS0 : RadioButton_XS1)->setChecked(true);
}

void TForm_Option::setSystem(const SystemSettings& s) {
    // Reads calcMethod_, so it must run after LoadCalcSettings. The label method (4) cannot save a
    // week.
    const bool label = calcMethod_ == 4;
    RadioButton_Mode2->setEnabled(!label);
    CheckBox4->setEnabled(!label);
    CheckBox_Window->setChecked(s.window);
    (s.saveDefault == 1 ? RadioButton_Mode2 : RadioButton_Mode1)->setChecked(true);
    (s.windowsOnOff ? RadioButton_SzCK1 : RadioButton_SzCK2)->setChecked(true);
    CheckBox_Auto->setChecked(s.windowsOnOff);
    CheckBox_UPData->setChecked(s.upData);
    // A stored server of 0 leaves the server buttons as they were.
    if (s.server == 1 || s.server == 2) RadioButton_FWQ[s.server]->setChecked(true);
    RadioButton_FWQ[0]->setEnabled(false);
    for (int i : {1, 2}) RadioButton_FWQ[i]->setEnabled(s.upData);
}

void TForm_Option::showBoxes(const ReferenceBoxes& b) {
    // The missing-file notice comes first; the boxes are filled anyway. Empty label texts keep the
    // previous captions.
    if (b.drisMissing)
        prompter().message(kTitle, QStringLiteral("文件 003_ 丢失"), MsgIcon::Information, MbOk, MbOk);
    for (int n = 0; n < kReferenceBoxes; ++n) Edit_RN[n]->setText(b.box[n]);
    if (!b.labelRN1.isEmpty()) Label_RN1->setText(b.labelRN1);
    if (!b.labelRN3.isEmpty()) Label_RN3->setText(b.labelRN3);
    if (!b.labelRN4.isEmpty()) Label_RN4->setText(b.labelRN4);
    if (!b.flatPanel55.isEmpty()) FlatPanel55->setText(b.flatPanel55);
    if (b.heightWeight) showHeightWeight(*b.heightWeight);
}

// lastHw_ is what savePerson stores with the person. personOk_ is what applyOk later checks before
// asking about the person.
void TForm_Option::showHeightWeight(const HeightWeightResult& hw) {
    lastHw_ = hw;
    personOk_ = hw.personOk;
    Edit_BZTZ->setText(hw.standardWeightText);
    if (hw.bmi) Edit_BMI->setText(*hw.bmi);
    if (hw.evaluation) Edit_PJ->setText(*hw.evaluation);
    Label13->setVisible(hw.label13Visible);
}

// Recomputes only the three result fields; personOk_ and Label13 keep their values.
void TForm_Option::showEvaluationOfPerson() {
    // A stored standard weight may belong to another age or height; the
    // boxes show what the person as shown gives.
    const HeightWeightResult hw = EvaluateHeightWeight(person(), tables_.standards);
    lastHw_ = hw;
    Edit_BZTZ->setText(hw.standardWeightText);
    if (hw.bmi) Edit_BMI->setText(*hw.bmi);
    if (hw.evaluation) Edit_PJ->setText(*hw.evaluation);
}

void TForm_Option::ComputeReferenceIntakes() {
    showBoxes(::ComputeReferenceIntakes(person(), tables_));
}

void TForm_Option::LoadStoredIntakes() {
    TDataModule1* dm = DataModule1();
    // Without a data module or a stored record, the user is told and the boxes keep their texts.
    const auto b = dm ? ::LoadStoredIntakes(dm->DBTable_Ry) : std::nullopt;
    if (!b) {
        prompter().message(kTitle, QStringLiteral("指定用户名没找到"), MsgIcon::Information, MbOk, MbOk);
        return;
    }
    std::array<QString, kReferenceBoxes> boxes = *b;
    // The record's energy in the unit the dialog shows.
    if (const std::optional<double> e = BoxValue(boxes[0]); e && *e > 0) {
        ReferenceSet ref;
        ref.values[0] = *e;
        ref = ReferenceInEnergyUnit(ref, StoredReferenceEnergyUnit(),
                                    EnergyUnitName(qMax(0, RadioGroup2_2->checkedId())));
        boxes[0] = FloatToText(*ref.values[0]);
    }
    for (int n = 0; n < kReferenceBoxes; ++n) Edit_RN[n]->setText(boxes[n]);
}

void TForm_Option::personChanged() {
    // A recompute needs three things: the dialog shown, no load in progress, and auto calculation
    // on.
    if (!shown_ || loading_ || !CheckBox_AutoJS->isChecked()) return;
    ComputeReferenceIntakes();
}

// --- Showing ----------------------------------------------------------------------------------------

bool TForm_Option::dayEmpty() {
    // With no data module the day counts as empty, and an inactive dish table counts as empty too.
    // The filters are cleared first, so the count covers the whole day; workspace controls are
    // disabled while that runs.
    TDataModule1* dm = DataModule1();
    if (!dm) return true;
    w_.DisableWorkspaceControls();
    ClearDayFilters();
    const bool empty = !dm->DBTable_CY0.Active() || dm->DBTable_CY0.RecordCount() == 0;
    w_.EnableWorkspaceControls();
    return empty;
}

void TForm_Option::LoadCalcSettings() {
    CalcSettings c;
    // The rule file depends on whether the day is empty. If loading fails, the dialog's own state
    // is applied again, so setCalc still runs its caption and button updates.
    if (::LoadCalcSettings(DayRuleFile(dayEmpty()), c))
        setCalc(c);
    else
        setCalc(state().calc);
}

void TForm_Option::LoadPersonStatus() {
    // Starts from the widgets, so fields the sources do not give keep their values. An empty day
    // takes the person record, with the infant weight from the options file seen through pending_
    // (1.0 when unreadable). Otherwise the current day's file is used if it exists. The age-group
    // and method-1 rules then run on what was loaded.
    PersonState p = person();
    if (dayEmpty()) {
        if (TDataModule1* dm = DataModule1()) {
            bool ok = false;
            const double iw = TextToFloat(pending_.file(OptionsIniPath())
                                              .readString(QStringLiteral("小于1岁体重"), QStringLiteral("Float"),
                                                          QStringLiteral("1.0")),
                                          &ok);
            ShowPersonRecord(dm->DBTable_Ry, p, ok ? iw : 1.0);
        }
    } else if (pending_.exists(CurrentDayIniPath())) {
        ::LoadPersonStatus(pending_.file(CurrentDayIniPath()), calcMethod_, p);
    }
    setPerson(p);
    showEvaluationOfPerson();
    ageGroupRules(p.ageGroup);
    method1AgeRules();
}

void TForm_Option::FormShow() {
    // loading_ silences personChanged and SpinEdit_AgeChange while the widgets are filled.
    loading_ = true;
    SelectResultPage(w_, 0);
    CenterResultPanels(w_);
    // The mode the grids are in; from here on the buttons switch it at once
    // (also when method 4 below forces 带量食谱).
    entryModeAtShow_ = shownDay().entryMode == DishMode ? 1 : 0;
    (entryModeAtShow_ == 1 ? RadioButton1 : RadioButton2)->setChecked(true);
    entryModeFollows_ = true;
    (programConfig().dishEntryNormal ? RadioButton_CYLRMode2 : RadioButton_CYLRMode1)->setChecked(true);
    RadioButton_CYLRMode1->setEnabled(RadioButton1->isChecked());
    RadioButton_CYLRMode2->setEnabled(RadioButton1->isChecked());
    LoadCalcSettings();
    // calcMethod_ was just set by LoadCalcSettings; it is clamped to 1..4 to pick a button.
    RButton_CK[qBound(1, calcMethod_, 4) - 1]->setChecked(true);
    RButton_CK[3]->setEnabled(false);
    // Signals are blocked so that the setCurrentIndex calls below do not run Page95Control1Change
    // during the fill.
    Page95Control1->blockSignals(true);
    Page95Control1->setCurrentIndex(0);
    // Reads calcMethod_ back from the checked button and, for method 4, imposes the label layout
    // before the person is loaded.
    ShowMethodNotes();
    showPersonPageOfMethod(false);
    // page_ picks the tab opened: 2 the person tab, 3 the reference tab with focus in box 1, 4
    // correction, 5 system. Each switch comes after that tab's content is loaded.
    if (page_ == 2) Page95Control1->setCurrentIndex(1);
    LoadPersonStatus();
    SpeButton2->setEnabled(!CheckBox_AutoJS->isChecked());
    // Auto on computes the boxes from the person; otherwise the stored record's values are shown.
    if (CheckBox_AutoJS->isChecked())
        ComputeReferenceIntakes();
    else
        LoadStoredIntakes();
    EndEditIntakes();
    if (page_ == 3) {
        Page95Control1->setCurrentIndex(2);
        Edit_RN[0]->setFocus();
    }
    ShowCarbCorrectionNotes();
    if (page_ == 4) Page95Control1->setCurrentIndex(3);
    setSystem(LoadSystemSettings());
    if (page_ == 5) Page95Control1->setCurrentIndex(4);
    Page95Control1->blockSignals(false);
    loading_ = false;
    // Only from here on do user clicks change state, tab changes keep pending writes, and person
    // changes recompute.
    shown_ = true;
}

int TForm_Option::exec() {
    // FormShow runs on every exec, so each opening reloads from the stored settings.
    FormShow();
    return QDialog::exec();
}

void TForm_Option::showPersonPageOfMethod(bool rereadInfantWeight) {
    // Method 3 selects the student band whose caption matches the name in the options file; an
    // unknown name leaves the current band. The default branch serves method 2 and any other
    // value. It shows the infant-weight page for age ids 0 and 1, and rereads the infant weight
    // only when asked, as on an age-group click or a visit to the person tab.
    switch (calcMethod_) {
        case 1:
            Notebook2->setCurrentIndex(0);
            break;
        case 3: {
            Notebook2->setCurrentIndex(2);
            const int band = StudentBandCaptions().indexOf(
                pending_.file(OptionsIniPath()).readString(QStringLiteral("年龄段"), QStringLiteral("Name")));
            if (band >= 0) RadioGroup_XSAge->button(band)->setChecked(true);
            break;
        }
        case 4:
            Notebook2->setCurrentIndex(4);
            FillNrvItems();
            break;
        default: {
            Notebook2->setCurrentIndex(1);
            const bool infant = RadioGroup1->checkedId() <= 1;
            Notebook1->setCurrentIndex(infant ? 1 : 0);
            if (infant && rereadInfantWeight) {
                bool ok = false;
                const double v = TextToFloat(pending_.file(DayRuleFile(dayEmpty()))
                                                 .readString(QStringLiteral("小于1岁体重"),
                                                             QStringLiteral("Float"), QStringLiteral("1.0")),
                                             &ok);
                if (ok) SpinEdit_TZ0->setValue(v);
            }
            break;
        }
    }
}

void TForm_Option::ShowMethodNotes() {
    // Resets the tabs to the non-label layout first, then takes calcMethod_ from the checked
    // method button. If none is checked, calcMethod_ is kept.
    Page95Control1->setTabVisible(3, true);
    Page95Control1->setTabText(3, QStringLiteral("数值修正"));
    Page95Control1->setTabText(1, QStringLiteral("人员状况"));
    RadioButton2->setEnabled(true);
    for (int i = 0; i < 4; ++i)
        if (RButton_CK[i]->isChecked()) calcMethod_ = i + 1;
    static const char* const notes[] = {
        "  按照身高体重计算每日营养素参考摄入量。非官方推荐，仅供参考。",
        "  按照中国营养学会2013版《中国居民膳食营养素参考摄入量》DRIs",
        "  学生营养餐营养素供给量，符合中华人民共和国卫生行业标准 WS/T 554-2017",
        "  用于制作营养标签，营养素参考值符合国标 GB 28050-2011 NRV标准。"};
    Label_Sm1->setText(QString::fromUtf8(notes[qBound(1, calcMethod_, 4) - 1]));
    // Method 4 forces dish mode, grams and kJ, hides the correction tab and shows the label items.
    // Checking RadioButton1 switches the main window too once entryModeFollows_ is set;
    // fcImageBtn_DelClick undoes that switch on cancel.
    if (calcMethod_ == 4) {
        FillNrvItems();
        RadioButton1->setChecked(true);
        Page95Control1->setTabVisible(3, false);
        Page95Control1->setTabText(1, QStringLiteral("项目设置"));
        Notebook2->setCurrentIndex(4);
        RadioGroup2_1->button(0)->setChecked(true);
        RadioGroup2_2->button(1)->setChecked(true);
        ShowEnergyCaption(1);
        RadioButton2->setEnabled(false);
    }
}

void TForm_Option::ShowCarbCorrectionNotes() {
    Label_Sm2->setText(RButton_XZ2->isChecked()
                           ? QStringLiteral("  不修正碳水化合物值，仍然采用食物成分表中原有的数值。")
                           : QStringLiteral("  "
                                            "修正因膳食纤维含量对碳水化合物数值造成的计算误差，使三大供能营养"
                                            "素所提供的能量值与食物总能量值相匹配。"));
}

void TForm_Option::ShowEnergyCaption(int unit) {
    // CKLabel1 uses EnergyUnitName; the reference caption uses its own list, indexed by the unit
    // clamped to 0..2. Label_RNName1 is tested because the reference page is built after the
    // calculation page.
    CKLabel1->setText(QStringLiteral("能量(") + EnergyUnitName(unit) + u')');
    static const char* const units[] = {"kcal", "kJ", "Mj"};
    if (Label_RNName1) Label_RNName1->setText(QStringLiteral("能量(") + QString::fromLatin1(units[qBound(0, unit, 2)]) + u')');
}

void TForm_Option::FillNrvItems() {
    // Signals are blocked so itemChanged does not rebuild the right list while this fills it.
    SWMC_CheckListBox->blockSignals(true);
    SWMC_CheckListBox->clear();
    YYXM_ListBox->clear();
    // Left-list items are DBGrid1's column titles from column 2 on, all unticked at first. With no
    // model the list stays empty.
    if (QAbstractItemModel* m = w_.DBGrid1->model())
        for (int c = 2; c < m->columnCount(); ++c) {
            auto* it = new QListWidgetItem(m->headerData(c, Qt::Horizontal).toString(), SWMC_CheckListBox);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
    DbTable nrv;
    // Each NRV row marked XZBJ = "1" is added to the right list as "name(unit)" in table order,
    // and ticks a left item with exactly that text if there is one. If the table does not open,
    // nothing is ticked and the right list stays empty.
    if (OpenTableAt(nrv, QStringLiteral("SdbFile/"), QStringLiteral("YYBQNIV.DAT"), false)) {
        for (nrv.First(); !nrv.Eof(); nrv.Next()) {
            if (nrv.FieldByName(QStringLiteral("XZBJ")).asString().trimmed() != QLatin1String("1")) continue;
            const QString text = nrv.FieldByName(QStringLiteral("XMName")).asString().trimmed() + u'(' +
                                 nrv.FieldByName(QStringLiteral("DW2")).asString().trimmed() + u')';
            for (int i = 0; i < SWMC_CheckListBox->count(); ++i)
                if (SWMC_CheckListBox->item(i)->text() == text)
                    SWMC_CheckListBox->item(i)->setCheckState(Qt::Checked);
            YYXM_ListBox->addItem(text);
        }
        nrv.Close();
    }
    SWMC_CheckListBox->blockSignals(false);
}

void TForm_Option::BitBtn1Click() {
    // The ticks are cleared with signals blocked, and the right list is emptied directly.
    SWMC_CheckListBox->blockSignals(true);
    for (int i = 0; i < SWMC_CheckListBox->count(); ++i)
        SWMC_CheckListBox->item(i)->setCheckState(Qt::Unchecked);
    SWMC_CheckListBox->blockSignals(false);
    YYXM_ListBox->clear();
}

// --- Handlers ---------------------------------------------------------------------------------------

void TForm_Option::RButton_CK1Click(int method) {
    // Before showing, setChecked calls from FormShow must not change the method.
    if (!shown_) return;
    calcMethod_ = method;
    ShowMethodNotes();
}

void TForm_Option::ageGroupRules(int index) {
    // The pregnancy box enables all activity levels. Without it, age ids below 7 allow only the
    // middle level and check it; ids 7 to 15 allow all; ids above 15 disable the third. For
    // example, id 16 with the third level checked moves the check to the second.
    const bool preg = CheckBox_YFRM->isChecked();
    if (preg) {
        for (QRadioButton* b : RadioButton_L) b->setEnabled(true);
    } else if (index < 7) {
        RadioButton_L[0]->setEnabled(false);
        RadioButton_L[1]->setEnabled(true);
        RadioButton_L[2]->setEnabled(false);
        RadioButton_L[1]->setChecked(true);
    } else if (index <= 15) {
        for (QRadioButton* b : RadioButton_L) b->setEnabled(true);
    } else {
        RadioButton_L[0]->setEnabled(true);
        RadioButton_L[1]->setEnabled(true);
        if (RadioButton_L[2]->isChecked()) RadioButton_L[1]->setChecked(true);
        RadioButton_L[2]->setEnabled(false);
    }
    Notebook1->setCurrentIndex(index > 1 ? 0 : 1);
}

void TForm_Option::RadioGroup1Click(int index) {
    // Any group other than 13 and 14 unticks the pregnancy box, runs its handler and makes male
    // selectable again. Infant groups reread the infant weight before the recompute.
    if (index != 13 && index != 14) {
        CheckBox_YFRM->setChecked(false);
        CheckBox_YFRMClick();
        RadButton_XB1->setEnabled(true);
    }
    ageGroupRules(index);
    if (index <= 1) showPersonPageOfMethod(true);
    personChanged();
}

void TForm_Option::CheckBox_YFRMClick() {
    // The stage buttons follow the same rule as in setPerson. Ticking also selects female and
    // enables every activity level; unticking changes neither.
    const bool on = CheckBox_YFRM->isChecked();
    CheckBox2->setEnabled(on);
    CheckBox1->setEnabled(on);
    const bool stageOn = on && !CheckBox1->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(StageButtons[0]),
                       static_cast<QWidget*>(StageButtons[1]), static_cast<QWidget*>(StageButtons[2])})
        w->setEnabled(stageOn);
    if (on) {
        RadButton_XB0->setChecked(true);
        for (QRadioButton* b : RadioButton_L) b->setEnabled(true);
    }
}

void TForm_Option::CheckBox1Click() {
    // Unticking lactating ticks pregnant and runs CheckBox2Click, which recomputes. The early
    // return keeps the recompute to one.
    if (CheckBox1->isChecked()) {
        CheckBox2->setChecked(false);
        for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(StageButtons[0]),
                           static_cast<QWidget*>(StageButtons[1]), static_cast<QWidget*>(StageButtons[2])})
            w->setEnabled(false);
    } else {
        CheckBox2->setChecked(true);
        CheckBox2Click();
        return;
    }
    personChanged();
}

void TForm_Option::CheckBox2Click() {
    // Mirror of CheckBox1Click: ticking pregnant unticks lactating and enables the stages, while
    // unticking it hands over to lactating.
    if (CheckBox2->isChecked()) {
        CheckBox1->setChecked(false);
        for (QWidget* w : {static_cast<QWidget*>(Label5), static_cast<QWidget*>(StageButtons[0]),
                           static_cast<QWidget*>(StageButtons[1]), static_cast<QWidget*>(StageButtons[2])})
            w->setEnabled(true);
    } else {
        CheckBox1->setChecked(true);
        CheckBox1Click();
        return;
    }
    personChanged();
}

void TForm_Option::method1AgeRules() {
    // Height, weight, BMI and evaluation are enabled only above age 11. Ages 12 to 17 also clear
    // and disable BMI and evaluation. For example, age 11 disables all four, age 15 leaves only
    // height and weight usable, and age 18 enables all four.
    const int a = SpinEdit_Age->value();
    for (QWidget* w : {static_cast<QWidget*>(SpinEdit_SG), static_cast<QWidget*>(SpinEdit_TZ),
                       static_cast<QWidget*>(Edit_BMI), static_cast<QWidget*>(Edit_PJ)})
        w->setEnabled(a > 11);
    if (a >= 12 && a <= 17) {
        Edit_BMI->clear();
        Edit_PJ->clear();
        Edit_BMI->setEnabled(false);
        Edit_PJ->setEnabled(false);
    }
}

void TForm_Option::SpinEdit_AgeChange() {
    if (!shown_ || loading_) return;
    method1AgeRules();
    personChanged();
}

void TForm_Option::setEditTag(int tag) {
    // The Tag property is the only record of edit mode; the tooltip follows it.
    SpeButton1->setProperty("Tag", tag);
    SpeButton1->setToolTip(tag == 1 ? QStringLiteral("点击完成修改，回到不可修改状态，点击右边[确定]按钮方可保存。")
                                    : QStringLiteral("点击进入修改参考摄入量状态"));
}

bool TForm_Option::editMode() const {
    return SpeButton1->property("Tag").toInt() == 1;
}

void TForm_Option::BeginEditIntakes() {
    // Edit mode is marked by a red panel and white, writable boxes. EndEditIntakes drops both
    // styles and makes the boxes read-only again.
    SpeButton1->setText(QStringLiteral("保存修改"));
    setEditTag(1);
    Panel_XGRNI->setStyleSheet(QStringLiteral("#Panel_XGRNI { background: #FF4F4F; }"));
    for (QLineEdit* e : Edit_RN) {
        e->setReadOnly(false);
        e->setStyleSheet(QStringLiteral("background: white;"));
    }
}

void TForm_Option::EndEditIntakes() {
    SpeButton1->setText(QStringLiteral("修 改"));
    setEditTag(0);
    Panel_XGRNI->setStyleSheet(QString());
    for (QLineEdit* e : Edit_RN) {
        e->setReadOnly(true);
        e->setStyleSheet(QString());
    }
}

void TForm_Option::SpeButton1Click() {
    // Any click turns auto calculation off and enables the manual buttons. The first click starts
    // editing. The next click saves, and leaves editing only if the save passed; otherwise
    // savePerson has put the focus in the bad box.
    CheckBox_AutoJS->setChecked(false);
    Button_JSBZTZ->setEnabled(true);
    SpeButton2->setEnabled(true);
    if (!editMode()) {
        BeginEditIntakes();
        return;
    }
    if (savePerson()) EndEditIntakes();
}

void TForm_Option::SpeButton2Click() {
    // The user is asked only when auto calculation is off and the boxes differ from what the
    // person gives. Answer 0 goes ahead; anything else keeps the boxes.
    if (!CheckBox_AutoJS->isChecked() && ReferenceValuesChanged(person(), tables_, boxes())) {
        const int answer =
            UserDlg3(QStringLiteral("\r    选择“重新获取”，将会改变以前曾对参考摄入量所做的手动设定。  \r\r  "
                                    "  确定要重新获取吗？"),
                     {QStringLiteral("重新获取"), QStringLiteral("取消")});
        if (answer != 0) return;
    }
    ComputeReferenceIntakes();
    if (editMode()) EndEditIntakes();
}

void TForm_Option::CheckBox_AutoJSClick() {
    // Leaving edit mode comes first. Turning auto on asks only when the boxes differ from the
    // computed values, and declining unticks it again. SpeButton2 then follows the final state.
    if (editMode()) EndEditIntakes();
    if (CheckBox_AutoJS->isChecked()) {
        Button_JSBZTZ->setEnabled(false);
        if (ReferenceValuesChanged(person(), tables_, boxes())) {
            const int answer =
                UserDlg3(QStringLiteral("\r    选择“自动计算”，将会改变以前对参考摄入量所做的手动设定。  "
                                        "\r\r    确定选择自动计算吗？"),
                         {QStringLiteral("确定"), QStringLiteral("放弃")});
            if (answer == 0) {
                ComputeReferenceIntakes();
            } else {
                CheckBox_AutoJS->setChecked(false);
                Button_JSBZTZ->setEnabled(true);
            }
        }
    } else {
        Button_JSBZTZ->setEnabled(true);
    }
    SpeButton2->setEnabled(!CheckBox_AutoJS->isChecked());
}

void TForm_Option::CheckBox_UPDataClick() {
    // Turning updates on selects the third server button. Turning them off leaves the selection
    // and disables buttons 1 and 2.
    systemTouched_ = true;
    const bool on = CheckBox_UPData->isChecked();
    RadioButton_FWQ[1]->setEnabled(on);
    RadioButton_FWQ[2]->setEnabled(on);
    if (on) RadioButton_FWQ[2]->setChecked(true);
    RadioButton_FWQ[0]->setEnabled(false);
}

bool TForm_Option::eventFilter(QObject* watched, QEvent* event) {
    // Enter in a watched field is consumed, so it never reaches the dialog's default handling.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The method-1 person: diners → age → sex → height → weight → diners.
            QWidget* const ring[] = {SpinEdit_RS, SpinEdit_Age, ComboBox_XB, SpinEdit_SG, SpinEdit_TZ};
            for (int i = 0; i < 5; ++i)
                if (watched == ring[i]) {
                    // (i + 1) % 5 wraps weight back to diners.
                    ring[(i + 1) % 5]->setFocus();
                    return true;
                }
            for (int n = 0; n < kReferenceBoxes; ++n) {
                if (watched != Edit_RN[n]) continue;
                const int t = Edit_RN[n]->property("Tag").toInt();
                // A tag of 27 or more wraps to 1. Boxes sharing a tag all lead to the same next
                // box. If no box has the next tag, the focus stays put.
                const int next = t >= 27 ? 1 : t + 1;
                // The box whose tag is the next one (the first of that tag).
                for (QLineEdit* e : Edit_RN)
                    if (e->property("Tag").toInt() == next) {
                        e->setFocus();
                        break;
                    }
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_Option::keyPressEvent(QKeyEvent* e) {
    // Esc runs the cancel handler only when that button is enabled, and never falls through to the
    // dialog's own handling.
    if (e->key() == Qt::Key_Escape) {
        if (fcImageBtn_Del->isEnabled()) runCommand([this] { fcImageBtn_DelClick(); });
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    QDialog::keyPressEvent(e);
}

// --- Page change ------------------------------------------------------------------------------------

bool TForm_Option::saveAll() {
    // Writes every workspace under the save mode. A zero infant weight only raises a notice. The
    // day status is refreshed even when a write fails, and the failing file is named to the user.
    const SaveResult r = SaveAllWorkspaceSettings(state(), programConfig().saveMode);
    if (r.infantWeightMissing)
        prompter().message(kTitle, QStringLiteral("小于1岁体重设置不能为零"), MsgIcon::Information, MbOk,
                           MbOk);
    w_.ApplyDayStatus(r.status);
    if (!r.ok) {
        prompter().message(kTitle, QStringLiteral("设置保存失败：") + r.failedFile, MsgIcon::Critical, MbOk,
                           MbOk);
        return false;
    }
    return true;
}

void TForm_Option::keepPending() {
    // Hands the current state to pending_, so later reads through pending_.file in this dialog see
    // it, and refreshes the day status.
    const WorkspaceWrites r = pending_.keep(state(), programConfig().saveMode);
    if (r.infantWeightMissing)
        prompter().message(kTitle, QStringLiteral("小于1岁体重设置不能为零"), MsgIcon::Information, MbOk,
                           MbOk);
    w_.ApplyDayStatus(r.status);
}

void TForm_Option::Page95Control1Change(int page) {
    // Every tab change after showing first hands the state to pending_, whichever tab is entered.
    if (!shown_) return;
    keepPending();
    switch (page) {
        case 0:
            ShowMethodNotes();
            ShowCarbCorrectionNotes();
            // Edit mode is left without saving: only the tag and caption change, and the boxes
            // keep the edited texts.
            if (editMode()) {
                SpeButton1->setText(QStringLiteral("修改参考摄入量"));
                setEditTag(0);
            }
            break;
        case 1:
            showPersonPageOfMethod(true);
            // The person is loaded once per dialog, with loading_ set so the fill does not
            // recompute. The label method has no person to load.
            if (calcMethod_ == 4) personLoaded_ = true;
            if (!personLoaded_) {
                loading_ = true;
                LoadPersonStatus();
                loading_ = false;
                personLoaded_ = true;
            }
            break;
        case 2:
            Edit_RN[0]->setFocus();
            SpeButton2->setEnabled(!CheckBox_AutoJS->isChecked());
            // The boxes are refreshed on each visit, which replaces unsaved edits, and become
            // read-only.
            if (CheckBox_AutoJS->isChecked())
                ComputeReferenceIntakes();
            else
                LoadStoredIntakes();
            for (QLineEdit* e : Edit_RN) e->setReadOnly(true);
            if (calcMethod_ == 1)
                Label13->setText(QStringLiteral("11岁以上能量数值采用非官方推荐之算法，仅供参考。"));
            else if (calcMethod_ == 2)
                Label13->setText(QStringLiteral("以上数据来自中国营养学会最新发布的 2013版DRIs"));
            else if (calcMethod_ == 3)
                Label13->setText(QStringLiteral("以上数据符合卫生行业标准 WS/T 554-2017"));
            else
                Label13->setText(QStringLiteral("以上营养素参考值符合国标 GB 28050-2011 NRV标准"));
            break;
        case 3:
            ShowCarbCorrectionNotes();
            break;
        case 4:
            // On the first visit the saved system settings are loaded; later visits keep the
            // user's changes.
            if (!systemTouched_) {
                systemTouched_ = true;
                const bool up = CheckBox_UPData->isChecked();
                RadioButton_FWQ[0]->setChecked(up);
                RadioButton_FWQ[1]->setEnabled(up);
                RadioButton_FWQ[2]->setEnabled(up);
                setSystem(LoadSystemSettings());
            }
            break;
        default:
            break;
    }
}

// --- OK and cancel ------------------------------------------------------------------------------------

bool TForm_Option::savePerson() {
    TDataModule1* dm = DataModule1();
    // Without a data module there is nothing to write, so the save counts as passed.
    if (!dm) return true;
    const PersonSaveResult r = SavePersonIntakes(dm->DBTable_Ry, person(), Edit_PJ->text(), lastHw_, boxes());
    // badBox is a 1-based box number. The reference tab is opened with the focus in that box.
    if (r.badBox != 0) {
        prompter().message(kTitle, QStringLiteral("参考摄入量数值错误：") + ReferenceBoxCaption(r.badBox),
                           MsgIcon::Warning, MbOk, MbOk);
        Page95Control1->setCurrentIndex(2);
        Edit_RN[r.badBox - 1]->setFocus();
        return false;
    }
    if (!r.error.isEmpty()) {
        showTableError(qPrintable(r.error));
        return false;
    }
    // Main-window labels are updated only when they exist and the result has text for them.
    for (const auto& [name, text] : {std::pair{"FPanel_SB9", r.sb9}, std::pair{"FPanel_YSB9", r.ysb9}})
        if (auto* l = w_.findChild<QLabel*>(QString::fromLatin1(name)); l && !text.isEmpty())
            l->setText(text);
    return true;
}

OptionOkInput TForm_Option::okInput() const {
    // Collects what EvaluateOptionOk needs to decide what OK must do.
    OptionOkInput in;
    in.method = calcMethod_;
    in.autoRni = CheckBox_AutoJS->isChecked();
    in.editMode = editMode();
    in.weekChosen = RadioButton_Mode2->isChecked();
    in.saveMode = programConfig().saveMode;
    in.dayTabs = w_.TabCount();
    in.boxes = boxes();
    return in;
}

void TForm_Option::fcImageBtn1Click() {
    // A bad box refuses OK before anything is written.
    const OptionOkPlan plan = EvaluateOptionOk(okInput());
    if (plan.badBox != 0) {
        prompter().message(kTitle, plan.refusal, MsgIcon::Warning, MbOk, MbOk);
        Page95Control1->setCurrentIndex(2);
        Edit_RN[plan.badBox - 1]->setFocus();
        return;
    }
    // A failed write leaves by the boundary: the dialog stays open.
    if (!applyOk(plan)) return;
    // Retaken after a successful OK, before accept().
    snapshot_ = TakeSettingsSnapshot();
    accept();
}

bool TForm_Option::applyOk(const OptionOkPlan& plan) {
    RunState& rs = runState();
    // In the label branch the mode is set before the layout changes. In the diet branch the person
    // record is found before the mode is set.
    if (plan.labelLayout) {
        // The mode first: the day reopened below is then the label workspace.
        rs.config.referenceMode = plan.referenceMode;
        ApplyLabelLayout(w_);
        ComputeReferenceIntakes();
        FindOkPersonRecord(plan);
        savePerson();
        SelectOkIntakeRow(person());
        w_.ShowIntakeVsReference();
    } else {
        FindOkPersonRecord(plan);
        rs.config.referenceMode = plan.referenceMode;
        if (plan.dietLayout) ApplyDietLayout(w_);
    }
    // Controls stay disabled from reopening the day until the writes end, on every path.
    w_.DisableWorkspaceControls();
    ReopenDayForOk();
    // From the first write until the days are recomputed, a failure or a
    // kill leaves each day with the settings its stored values were computed in.
    SettingsChange change;
    // If the change cannot be recorded, nothing has been written yet, so the dialog stays open
    // with the stored settings unchanged.
    if (!change.recorded()) {
        w_.EnableWorkspaceControls();
        prompter().message(kTitle, QStringLiteral("设置保存失败：") + SettingsChange::recordPath(),
                           MsgIcon::Critical, MbOk, MbOk);
        return false;
    }
    const bool saved = saveAll();
    w_.EnableWorkspaceControls();
    // Set again because saveAll and the reopen may have read or changed it.
    rs.config.referenceMode = plan.referenceMode;
    if (!saved) return false;
    if (!plan.labelLayout) {
        // When leaving edit mode, the edited boxes are saved before they are replaced.
        if (plan.endEdit) {
            EndEditIntakes();
            if (!savePerson()) return false;
        }
        if (plan.computeIntakes)
            ComputeReferenceIntakes();
        else
            LoadStoredIntakes();
        if (!savePerson()) return false;
        // The second computation refreshes personOk_ from the saved person.
        if (plan.computeIntakes) ComputeReferenceIntakes();  // it sets personOk_ from the person
        // Either the person always counts as fine, or the user is asked when it does not. Answer 0
        // confirms.
        if (plan.personAlwaysOk)
            personOk_ = true;
        else if (plan.askPersonWhenNotOk && !personOk_ &&
                 UserDlg1(plan.personQuestion, {QStringLiteral("确定"), QStringLiteral("返回")}) == 0)
            personOk_ = true;
        SelectOkIntakeRow(person());
        w_.ShowIntakeVsReference();
    }
    // Only days whose computation settings changed, as the plan and personOk_ allow, are
    // recomputed. An empty list skips the recompute.
    const std::vector<int> days = OptionOkDays(plan, personOk_, DaysWithChangedComputation(change.before()));
    if (!days.empty() && !recalcDays(days, change)) return false;
    // Marked done only after every day was recomputed.
    change.done();
    // The main window takes the entry mode from the stored box: 1 means dish mode.
    w_.EntryModeChanged(ReadMDbBox() == 1 ? DishMode : ListMode);
    const SystemSaveResult y = SaveSystemSettings(state());
    const OptionOkSystem sys = EvaluateSystemSave(y, QFileInfo::exists(OptionsIniPath()), OptionsIniPath());
    // A refusal keeps the dialog open, although the workspaces and days are already written.
    if (!sys.refusal.isEmpty()) {
        prompter().message(kTitle, sys.refusal, MsgIcon::Critical, MbOk, MbOk);
        return false;
    }
    if (sys.apply) applySystemSave(y);
    return true;
}

bool TForm_Option::recalcDays(const std::vector<int>& days, SettingsChange& change) {
    RunState& rs = runState();
    // Controls are disabled for the whole recompute and re-enabled on success, failure and
    // exception alike.
    w_.DisableWorkspaceControls();
    bool ok = false;
    try {
        ok = RecomputeChangedDays(days, change, ProgressBar1);
    } catch (...) {
        // The days not recomputed have their files back; cancelling
        // now must not undo the days that were.
        w_.EnableWorkspaceControls();
        // Retaken so that a later cancel keeps the days already recomputed. The exception is
        // passed on.
        snapshot_ = TakeSettingsSnapshot();
        throw;
    }
    w_.EnableWorkspaceControls();
    if (!ok) {
        snapshot_ = TakeSettingsSnapshot();
        return false;
    }
    // Only a shown day with data is reselected. It is marked changed only if some day in the save
    // mode's range had its settings changed: the week's days under mode 1, otherwise the current
    // one.
    if (DayHasData(rs.shown.currentTab)) {
        w_.SelectAllDay(1);
        // Recomputing under the same settings changes nothing worth saving.
        bool changed = false;
        for (int n : DaysOfSaveMode(programConfig().saveMode == 1))
            changed = changed || DaySettingsChangedSince(change.before(), n);
        if (changed) MarkDayChanged();
    }
    return true;
}

void TForm_Option::applySystemSave(const SystemSaveResult& y) {
    // Applies a system save the evaluation accepted. Hooks are called only when set.
    programConfig().saveMode = y.saveMode;
    for (const char* n : {"N_LSave1", "N1_LSave1", "N2_LSave1"})
        if (QAction* a = w_.menuItem(QString::fromLatin1(n))) a->setText(y.nLSave1Caption);
    w_.SetStatusPanel(2, y.statusPanel2);
    w_.SetStatusPanel(3, y.statusPanel3);
    // Updates on restart the check timer; off shows update image 13 and stops any check in
    // progress.
    if (y.updateOn) {
        w_.Timer_FTP->start();
    } else {
        w_.ShowUpdateButtonImage(13);
        if (w_.hooks.AbortUpdateCheck) w_.hooks.AbortUpdateCheck();
    }
    if (y.extraMealsWritten) {
        if (w_.hooks.LoadExtraMealButtons) w_.hooks.LoadExtraMealButtons();
        if (w_.hooks.ArrangeMealButtons) w_.hooks.ArrangeMealButtons();
    }
}

void TForm_Option::fcImageBtn_DelClick() {
    // Method 4 forced dish mode, so the entry mode at showing is put back. Under other methods the
    // user's entry-mode change stays.
    if (calcMethod_ == 4 && shownDay().entryMode != (entryModeAtShow_ == 1 ? DishMode : ListMode))
        w_.ToggleEntryMode();
    reject();
}

void TForm_Option::reject() {
    // Refuses to close while cancel is disabled; this also catches the close box.
    if (!fcImageBtn_Del->isEnabled()) return;
    QDialog::reject();
}

void TForm_Option::done(int r) {
    // Reached from Esc and the close box as well: the boundary sits here, and
    // the dialog closes whatever putting the settings back did.
    runCommand([&] { restoreIfCancelled(r); });
    runCommand([this] { FormClose(); });
    QDialog::done(r);
}

void TForm_Option::restoreIfCancelled(int r) {
    // Anything other than Accepted counts as cancelled. The entry mode and dish-entry way are read
    // before the restore and written back after it.
    if (r != QDialog::Accepted) {
        // The pages wrote nothing; whatever else was written while the
        // dialog was up goes back, but the entry mode, which changed at once
        // and stays.
        const int entryMode = ReadMDbBox();
        const bool dishEntry = ReadButtonMov();
        RestoreSettingsSnapshot(snapshot_);
        WriteMDbBox(entryMode);
        WriteButtonMov(dishEntry);
        w_.ApplyDayStatus(ShowDayStatus());
        // The DRIs row follows the stored person again, whatever the pages moved.
        if (TDataModule1* dm = DataModule1(); dm && dm->DBTable_Ry.Active()) {
            // Unposted edits of the person record are dropped. The label mode looks for "Yybq",
            // the others for "Names".
            if (dm->DBTable_Ry.State() != DbState::Browse) dm->DBTable_Ry.Cancel();
            if (dm->FindPersonByName(programConfig().labelMode() ? QStringLiteral("Yybq") : QStringLiteral("Names")))
                SelectRniRecordOfPerson(dm->DBTable_RNI, dm->DBTable_Ry);
            w_.ShowIntakeVsReference();
        }
    }
}

void TForm_Option::FormClose() {
    // Runs once, however many times done is reached.
    if (closed_) return;
    closed_ = true;
    // Except when opened at page 0, the meal shown at opening is pressed and selected again. The
    // pop-up menu's Tag goes back to 0.
    if (page_ != 0 && !mealAtShow_.isEmpty()) {
        const QString b = MealButtonName(mealAtShow_);
        if (!b.isEmpty()) w_.PressButton(b);
        w_.SelectMeal(mealAtShow_);
    }
    w_.PopupMenu_sz->setProperty("Tag", 0);
}

// --- Opening ------------------------------------------------------------------------------------------

int OpenOptionsDialog(TSotra30& main, int page) {
    // Refused on the summary view, returning -1. Otherwise the result of exec is returned.
    if (shownDay().onSummary()) {
        prompter().message(QStringLiteral("运行提示"), QStringLiteral("在汇总时不能进行计算设置"),
                           MsgIcon::Warning, MbOk, MbOk);
        return -1;
    }
    TForm_Option dialog(main, page);
    return dialog.exec();
}

// --- Label layout ---------------------------------------------------------------------------------------

namespace {

// Sets the first column's title on the grid's model when there is one, and always keeps it in the
// title0 property.
void setFirstColumnTitles(TSotra30& w, const QString& dish, const QString& food) {
    for (const auto& [grid, title] : {std::pair{w.DBGrid_M, dish}, std::pair{w.DBGrid1, food}}) {
        if (QAbstractItemModel* m = grid->model()) m->setHeaderData(0, Qt::Horizontal, title);
        grid->setProperty("title0", title);
    }
}

// Signals are blocked so that rebuilding the tabs does not run the tab handlers. The result
// notebook goes back to page 0.
void resetResultTabs(TSotra30& w, const QStringList& tabs) {
    QTabBar* t = w.tTabSet_Show;
    t->blockSignals(true);
    while (t->count() > 0) t->removeTab(0);
    for (const QString& s : tabs) t->addTab(s);
    t->setCurrentIndex(0);
    t->blockSignals(false);
    w.Notebook_SHow->setCurrentIndex(0);
}

}  // namespace

// The label workspace: one product tab at index 0, label titles, no PageControl1, and a single
// result tab.
void ApplyLabelLayout(TSotra30& w) {
    QTabBar* days = w.TabControl1;
    days->blockSignals(true);
    while (days->count() > 0) days->removeTab(0);
    days->addTab(QStringLiteral("产品名称"));
    days->setCurrentIndex(0);
    days->blockSignals(false);
    shownDay().currentTab = 0;
    setFirstColumnTitles(w, QStringLiteral("名称列表"), QStringLiteral("辅料名称"));
    w.PageControl1->hide();
    resetResultTabs(w, {QStringLiteral("营养素摄入量")});
}

// The diet workspace: seven day tabs from Sunday, each with a tooltip, the dish titles,
// PageControl1 shown and six result tabs.
void ApplyDietLayout(TSotra30& w) {
    QTabBar* days = w.TabControl1;
    days->blockSignals(true);
    while (days->count() > 0) days->removeTab(0);
    const char* names[] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int i = 0; i < 7; ++i) {
        days->addTab(QStringLiteral(" 周") + QString::fromUtf8(names[i]));
        days->setTabToolTip(i, QStringLiteral("周") + QString::fromUtf8(names[i]) + QStringLiteral("工作区"));
    }
    days->setCurrentIndex(0);
    days->blockSignals(false);
    shownDay().currentTab = 0;
    setFirstColumnTitles(w, QStringLiteral("菜肴名称"), QStringLiteral("菜肴配料"));
    w.PageControl1->show();
    resetResultTabs(w, {QStringLiteral("营养素摄入量"), QStringLiteral("摄入量占参考值%"),
                        QStringLiteral("三餐能量比"), QStringLiteral("三大营养素供能比"),
                        QStringLiteral("营养素食物来源"), QStringLiteral("膳食宝塔")});
}
