// The main window's controls: built once, each named as the program knows it.
#include "core/ui/TSotra30.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/RunState.h"
#include "platform/ui/Command.h"
#include "platform/ui/GridView.h"
#include "platform/ui/WidgetTreeWatch.h"
#include "platform/ui/Widgets.h"

namespace {

// Makes a named, flat, text-only tool button. The checkable ones are the meal and category
// buttons, which are put in QButtonGroups, and those groups are exclusive by default.
QToolButton* flatButton(QWidget* parent, const char* name, const QString& caption, bool checkable = false) {
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Makes a named label with a styled frame and an optional caption.
QLabel* panel(QWidget* parent, const char* name, const QString& caption = {}) {
    auto* l = named(new QLabel(caption, parent), name);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}
}  // namespace

// --- Status bar ---------------------------------------------------------------------

StatusBarPro::StatusBarPro(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBarPro1"));
    // Minimum widths of panels 0 to 3; panel 4 has none and takes the spare width through its
    // stretch of 1.
    static const int widths[5] = {150, 130, 150, 150, 0};
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        if (widths[i]) panels_[i]->setMinimumWidth(widths[i]);
        // The bar filters each panel itself, so a click on a panel can be turned into
        // panelClicked.
        panels_[i]->installEventFilter(this);
        addWidget(panels_[i], i == 4 ? 1 : 0);
    }
}

QString StatusBarPro::panelText(int i) const {
    // An out-of-range index gives an empty string instead of touching the array; setPanelText
    // ignores one the same way.
    return i >= 0 && i < 5 ? panels_[i]->text() : QString();
}

void StatusBarPro::setPanelText(int i, const QString& text) {
    if (i >= 0 && i < 5 && panels_[i]->text() != text) panels_[i]->setText(text);  // a same text repaints nothing
}

bool StatusBarPro::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release counts as a click. The index of the matching panel is emitted,
    // and the event still goes on to the base filter.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 5; ++i)
            if (watched == panels_[i]) emit panelClicked(i);
    }
    return QStatusBar::eventFilter(watched, event);
}

// --- Window --------------------------------------------------------------------------

TSotra30::TSotra30(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Sotra30"));
    setMinimumSize(680, 600);
    setWindowTitle(QStringLiteral("Sotra"));

    // Menus are built first, ahead of the areas whose context menus and buttons use them.
    buildActions();
    auto* central = named(new QWidget(this), "Panel_Main");
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    FlatSplitter1 = named(new QSplitter(Qt::Vertical, central), "FlatSplitter1");
    FlatSplitter1->setChildrenCollapsible(false);
    v->addWidget(FlatSplitter1);
    setCentralWidget(central);
    // Order matters: each area adds itself to FlatSplitter1, so the result area becomes pane 0 and
    // the work area pane 1, which the stretch factors set in buildWorkArea rely on.
    buildResultArea();
    buildWorkArea();
    buildStatusBar();

    // Timer_Logo ticks every 6000 ms into Timer_LogoTimer; it is set up here but not started.
    Timer_Logo = named(new QTimer(this), "Timer_Logo");
    Timer_Logo->setInterval(6000);
    connect(Timer_Logo, &QTimer::timeout, this, &TSotra30::Timer_LogoTimer);
    Timer_FTP = named(new QTimer(this), "Timer_FTP");
    Timer_FTP->setInterval(2000);
    // Timer_FTP fires once, 2000 ms after it is started; no handler is connected to it here.
    Timer_FTP->setSingleShot(true);

    // Every splitter drag goes through connectCommand to FlatSplitter1Moved.
    connectCommand(FlatSplitter1, &QSplitter::splitterMoved, this, [this] { FlatSplitter1Moved(); });
    // Parts that lay the result pages out for each size wrap this.
    hooks.SetResultAreaSize = [this](const QString& inOut) { ApplyResultAreaSize(inOut); };
    // Runs once both panes are in the splitter.
    setTopPanelHeight(290);
    // The form previews its keys and sees the first input after start.
    WatchWidgetTree(this, this);
    // Registers the window as the workspace and data-file view; the destructor clears both
    // registrations.
    setWorkspaceView(this);
    setDataFileView(this);
    connectFileMenu();
}

TSotra30::~TSotra30() {
    setWorkspaceView(nullptr);
    setDataFileView(nullptr);
}

QAction* TSotra30::addMenuItem(QMenu* menu, const QString& objectName, const QString& caption) {
    // The action is owned by its menu, so it lives as long as that menu does.
    auto* a = new QAction(caption, menu);
    a->setObjectName(objectName);
    menu->addAction(a);
    // try_emplace leaves an existing entry in place, so when two items share a name, the first one
    // stays known by that name.
    menuItems_.try_emplace(objectName, a);
    return a;
}

QAction* TSotra30::menuItem(const QString& objectName) const {
    // A search by name walks the whole window (the parts look up about a hundred
    // items while they are set up): an item found is kept by its name while it lives.
    QPointer<QAction>& known = menuItems_[objectName];
    // operator[] creates an empty entry for a new name. The tree is searched again when the entry
    // is empty, when its action is gone, or when the action has been renamed. The result, which is
    // null if nothing matches, is kept in the entry.
    if (!known || known->objectName() != objectName) known = findChild<QAction*>(objectName);
    return known;
}

void TSotra30::buildActions() {
    auto* bar = named(new QToolBar(this), "ToolBar1");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, bar);
    // Helper that turns the Latin-1 object name and UTF-8 caption into a registered menu item.
    auto item = [this](QMenu* m, const char* name, const char* caption) {
        return addMenuItem(m, QString::fromLatin1(name), QString::fromUtf8(caption));
    };

    // File menu.
    PopupMenu_File = named(new QMenu(this), "PopupMenu_File");
    item(PopupMenu_File, "N_New", "新建（清空）");
    item(PopupMenu_File, "N_Open2", "打开");
    item(PopupMenu_File, "N_Open3", "打开（数据追加）");
    N_ReOpenMenu = named(new QMenu(QStringLiteral("重新打开"), PopupMenu_File), "N_ReOpenMenu");
    // The submenu's action (N_ReOpen) is named apart from the menu itself (N_ReOpenMenu), so both
    // can be found by name; every submenu below follows the same pattern.
    N_ReOpenMenu->menuAction()->setObjectName(QStringLiteral("N_ReOpen"));
    PopupMenu_File->addMenu(N_ReOpenMenu);
    PopupMenu_File->addSeparator();
    item(PopupMenu_File, "N_Save1", "保存");
    QMenu* other = named(new QMenu(QStringLiteral("保存其他..."), PopupMenu_File), "N_LSaveMenu");
    other->menuAction()->setObjectName(QStringLiteral("N_LSave"));
    PopupMenu_File->addMenu(other);
    item(other, "N_LSave1", "当日数据另存为...");
    item(other, "N_LSave2", "保存三餐记录");
    item(PopupMenu_File, "N0_LSave", "另存为...");
    PopupMenu_File->addSeparator();
    item(PopupMenu_File, "Excel1", "数据导出至 Excel ");
    item(PopupMenu_File, "Excel2", "从 Excel 中返回数据");
    // The database-import item exists but starts hidden.
    item(PopupMenu_File, "N_MenuDb", "数据导入[菜单]数据库")->setVisible(false);
    PopupMenu_File->addSeparator();
    item(PopupMenu_File, "N_Reset", "还原文件初始路径");
    PopupMenu_File->addSeparator();
    connectCommand(item(PopupMenu_File, "N28", "退出"), &QAction::triggered, this,
                   [this] { ToolbarButton_QuitClick(); });

    // Settings menu.
    PopupMenu_sz = named(new QMenu(this), "PopupMenu_sz");
    const char* szItems[] = {"计算设置", "人员状况", "参考摄入量", "数值修正", "系统设置"};
    for (int i = 0; i < 5; ++i) {
        QAction* a =
            addMenuItem(PopupMenu_sz, QStringLiteral("N_RYSZ%1").arg(i + 1), QString::fromUtf8(szItems[i]));
        // Items N_RYSZ1 to N_RYSZ5 carry their 1-based index as data. A click stores that index in
        // the menu's Tag property, then asks hooks.OpenOptionsDialog for that page if the hook is
        // set. For example, the third item, 参考摄入量, sets Tag 3 and calls OpenOptionsDialog(3).
        a->setData(i + 1);
        connectCommand(a, &QAction::triggered, this, [this, i] {
            PopupMenu_sz->setProperty("Tag", i + 1);
            if (hooks.OpenOptionsDialog) hooks.OpenOptionsDialog(i + 1);
        });
    }
    PopupMenu_sz->addSeparator()->setObjectName(QStringLiteral("N_SZSep1"));
    QMenu* mode = named(new QMenu(QStringLiteral("工作模式"), PopupMenu_sz), "N_ModeMenu");
    mode->menuAction()->setObjectName(QStringLiteral("N_Mode"));
    PopupMenu_sz->addMenu(mode);
    QAction* m1 = item(mode, "N_Mode1", "带量食谱");
    QAction* m2 = item(mode, "N_Mode2", "食材列表");
    m1->setCheckable(true);
    m2->setCheckable(true);
    // Mode switches filter and refresh the workspace tables.
    connectCommand(m1, &QAction::triggered, this, [this] { N_Mode1Click(); });
    connectCommand(m2, &QAction::triggered, this, [this] { N_Mode2Click(); });
    QMenu* mov = named(new QMenu(QStringLiteral("菜肴录入方式"), PopupMenu_sz), "N_MovMenu");
    mov->menuAction()->setObjectName(QStringLiteral("N_Mov1"));
    PopupMenu_sz->addMenu(mov);
    QAction* mov2 = item(mov, "N_Mov1_2", "搜索录入（从菜肴库搜索录入）");
    QAction* mov1 = item(mov, "N_Mov1_1", "即刻录入（不搜索菜肴库）");
    // Data 2 marks search entry and 1 marks instant entry; the search item is listed first.
    mov2->setData(2);
    mov1->setData(1);
    mov1->setCheckable(true);
    mov2->setCheckable(true);
    PopupMenu_sz->addSeparator()->setObjectName(QStringLiteral("N_SZSep2"));
    item(PopupMenu_sz, "N_QM", "软件签名");

    // Print menu.
    PopupMenu_Print = named(new QMenu(this), "PopupMenu_Print");
    item(PopupMenu_Print, "N_Pring1", "打印");
    item(PopupMenu_Print, "N_Pring2", "打印预览");
    PopupMenu_Print->addSeparator();
    item(PopupMenu_Print, "N_PrintSet", "打印设置");

    // Help menu.
    PopupMenu_Hehp = named(new QMenu(this), "PopupMenu_Hehp");
    connectCommand(item(PopupMenu_Hehp, "N41", "关于..."), &QAction::triggered, this, [this] {
        if (hooks.ShowReadme) hooks.ShowReadme();
    });
    connectCommand(item(PopupMenu_Hehp, "N55", "数据版本"), &QAction::triggered, this, [this] { N55Click(); });

    // Grid pop-up menus: dishes (grid_M) and foods (grid_S).
    grid_M = named(new QMenu(this), "grid_M");
    item(grid_M, "N43", "添加菜肴");
    QMenu* movM = named(new QMenu(QStringLiteral("菜肴录入方式"), grid_M), "N_Mov2Menu");
    movM->menuAction()->setObjectName(QStringLiteral("N_Mov2"));
    grid_M->addMenu(movM);
    // The dish grid's menu repeats the entry-mode choice under its own names, and the save items
    // get the N1_ and N2_ prefixes, which keeps every object name unique for menuItem.
    item(movM, "N_Mov2_2", "搜索录入（从菜肴库搜索录入）")->setCheckable(true);
    item(movM, "N_Mov2_1", "即刻录入（不搜索菜肴库）")->setCheckable(true);
    grid_M->addSeparator();
    item(grid_M, "N1_Save", "保存");
    QMenu* otherM = named(new QMenu(QStringLiteral("保存其他..."), grid_M), "N1_LSaveMenu");
    otherM->menuAction()->setObjectName(QStringLiteral("N1_LSave"));
    grid_M->addMenu(otherM);
    item(otherM, "N1_LSave1", "当日数据另存为...");
    item(otherM, "N1_LSave2", "保存三餐记录");
    item(grid_M, "N1_DelAll", "清除当日全部记录");

    grid_S = named(new QMenu(this), "grid_S");
    item(grid_S, "N2_AddSW", "录入食物");
    item(grid_S, "N2_AddQSW", "速录食物");
    item(grid_S, "N2_CYAdd", "添加菜肴");
    grid_S->addSeparator();
    item(grid_S, "N2_Save", "保存");
    QMenu* otherS = named(new QMenu(QStringLiteral("保存其他..."), grid_S), "N2_LSaveMenu");
    otherS->menuAction()->setObjectName(QStringLiteral("N2_LSave"));
    grid_S->addMenu(otherS);
    item(otherS, "N2_LSave1", "当日数据另存为...");
    item(otherS, "N2_LSave2", "保存三餐记录");
    item(grid_S, "N2_AllDelete", "删除当前全部食物");

    // Tool bar.
    auto tool = [bar](const char* name, const QString& caption, QMenu* menu) {
        return AddToolButton(bar, bar, name, caption, menu);
    };
    tool("ToolButton_File", QStringLiteral("文件"), PopupMenu_File);
    tool("ToolButton_SZ", QStringLiteral("设置"), PopupMenu_sz)->setToolTip(QStringLiteral("计算设置"));
    tool("ToolButton_Print", QStringLiteral("打印"), PopupMenu_Print);
    ToolbarButton977 = tool("ToolbarButton977", QStringLiteral("带量食谱"), nullptr);
    // The mode button starts on the dish-mode image.
    ToolbarButton977->setProperty("imageIndex", int(DishMode));
    connectCommand(ToolbarButton977, &QToolButton::clicked, this, [this] { ToggleEntryMode(); });
    tool("ToolButton_Help", QStringLiteral("帮助"), PopupMenu_Hehp);
    ToolButton_UpData = tool("ToolButton_UpData", QStringLiteral("升级"), nullptr);
    // Runs after ToolButton_UpData exists and shows the image held in updateButtonImage_.
    ShowUpdateButtonImage(updateButtonImage_);
    ToolbarButton_Quit = tool("ToolbarButton_Quit", QStringLiteral("退出"), nullptr);
    connectCommand(ToolbarButton_Quit, &QToolButton::clicked, this, [this] { ToolbarButton_QuitClick(); });
}

void TSotra30::buildResultArea() {
    Panel_Top = named(new QWidget(FlatSplitter1), "Panel_Top");
    // The pages scroll inside the area, so their size never holds the splitter.
    Panel_Top->setMinimumHeight(kMinTopHeight);
    FlatSplitter1->addWidget(Panel_Top);
    auto* v = new QVBoxLayout(Panel_Top);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(0);
    RoundRectShape1 = named(new QFrame(Panel_Top), "RoundRectShape1");
    RoundRectShape1->setFrameShape(QFrame::StyledPanel);
    v->addWidget(RoundRectShape1, 1);
    auto* rv = new QVBoxLayout(RoundRectShape1);
    rv->setContentsMargins(2, 2, 2, 2);

    // The pages; their contents are laid into the scroll boxes by the result pages.
    Notebook_SHow = named(new QStackedWidget(RoundRectShape1), "Notebook_SHow");
    rv->addWidget(Notebook_SHow, 1);
    // Creates a resizable scroll area with an empty content widget and records it in ScrollBox[n];
    // the result pages fill in the content widgets.
    auto scrollBox = [this](int n, QWidget* parent) {
        auto* s = new QScrollArea(parent);
        s->setObjectName(QStringLiteral("ScrollBox%1").arg(n));
        s->setWidgetResizable(true);
        auto* inner = new QWidget(s);
        inner->setObjectName(QStringLiteral("ScrollBox%1_Content").arg(n));
        s->setWidget(inner);
        ScrollBox[n] = s;
        return s;
    };
    // This order must match the tab captions below: the tab bar's currentChanged sets the stack
    // index directly, so tab i always shows page i.
    const char* pageNames[] = {"Page_Intake", "Page_Percent", "Page_Meals",
                               "Page_Energy", "Page_Sources", "Page_Pagoda"};
    QWidget* pages[6];
    for (int i = 0; i < 6; ++i) {
        pages[i] = named(new QWidget(Notebook_SHow), pageNames[i]);
        auto* l = new QVBoxLayout(pages[i]);
        l->setContentsMargins(0, 0, 0, 0);
        Notebook_SHow->addWidget(pages[i]);
    }
    // ScrollBox numbers do not follow page order. Page 0 uses 0; the percent page's stack uses 6
    // and 2, around a chart page; page 2 uses 1; page 3 uses 7; page 4 uses 3; and the pagoda
    // stack uses 4 and 5.
    pages[0]->layout()->addWidget(scrollBox(0, pages[0]));
    ScrollBox[0]->setFrameShape(QFrame::NoFrame);  // every pixel of width for page 0's columns
    Notebook_Show2 = named(new QStackedWidget(pages[1]), "Notebook_Show2");
    pages[1]->layout()->addWidget(Notebook_Show2);
    Notebook_Show2->addWidget(scrollBox(6, Notebook_Show2));                           // 数值
    Notebook_Show2->addWidget(named(new QWidget(Notebook_Show2), "Page_Show2Chart"));  // 图示
    Notebook_Show2->addWidget(scrollBox(2, Notebook_Show2));                           // 详细
    pages[2]->layout()->addWidget(scrollBox(1, pages[2]));
    pages[3]->layout()->addWidget(scrollBox(7, pages[3]));
    pages[4]->layout()->addWidget(scrollBox(3, pages[4]));
    Notebook_SCBT = named(new QStackedWidget(pages[5]), "Notebook_SCBT");
    pages[5]->layout()->addWidget(Notebook_SCBT);
    Notebook_SCBT->addWidget(scrollBox(4, Notebook_SCBT));  // 数值
    Notebook_SCBT->addWidget(scrollBox(5, Notebook_SCBT));  // 图示

    // The strip below: result tabs, size button, signature.
    Panel15 = named(new QWidget(RoundRectShape1), "Panel15");
    rv->addWidget(Panel15);
    auto* h = new QHBoxLayout(Panel15);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    tTabSet_Show = named(new QTabBar(Panel15), "tTabSet_Show");
    tTabSet_Show->setShape(QTabBar::RoundedSouth);
    tTabSet_Show->setDrawBase(false);
    for (const char* t :
         {"营养素摄入量", "摄入量占参考值%", "三餐能量比", "三大营养素供能比", "营养素食物来源", "膳食宝塔"})
        tTabSet_Show->addTab(QString::fromUtf8(t));
    connect(tTabSet_Show, &QTabBar::currentChanged, Notebook_SHow, &QStackedWidget::setCurrentIndex);
    h->addWidget(tTabSet_Show);
    ToolbarButton = flatButton(Panel15, "ToolbarButton", QStringLiteral("□"));
    // The size button starts with image index 1 and Tag 0.
    ToolbarButton->setProperty("imageIndex", 1);
    ToolbarButton->setProperty("Tag", 0);
    connectCommand(ToolbarButton, &QToolButton::clicked, this, [this] { ToolbarButtonClick(); });
    h->addWidget(ToolbarButton);
    h->addStretch(1);
    Panel_XSSQ = panel(Panel15, "Panel_XSSQ");
    // panel() gives it a frame, which is then removed.
    Panel_XSSQ->setFrameShape(QFrame::NoFrame);
    h->addWidget(Panel_XSSQ);
}

void TSotra30::buildWorkArea() {
    auto* lower = named(new QWidget(FlatSplitter1), "Panel_Bottom");
    FlatSplitter1->addWidget(lower);
    // When the window is resized, the result pane keeps its height and the work area takes the
    // change.
    FlatSplitter1->setStretchFactor(0, 0);
    FlatSplitter1->setStretchFactor(1, 1);
    auto* h = new QHBoxLayout(lower);
    h->setContentsMargins(2, 2, 2, 2);

    // Left: meal buttons (选项) and food categories (分类).
    PageControl1 = named(new QTabWidget(lower), "PageControl1");
    PageControl1->setFixedWidth(120);
    xpTabSheet1 = named(new QWidget(PageControl1), "xpTabSheet1");
    xpTabSheet2 = named(new QWidget(PageControl1), "xpTabSheet2");
    PageControl1->addTab(xpTabSheet1, QStringLiteral("选项"));
    PageControl1->addTab(xpTabSheet2, QStringLiteral("分类"));
    connectCommand(PageControl1, &QTabWidget::currentChanged, this, [this](int i) { PageControl1Change(i); });
    h->addWidget(PageControl1);

    // Panel1 has no layout: Panel1Resize places the meal box and the buttons
    // below it at the heights LayoutModeButtons gives.
    auto* sheet1 = new QVBoxLayout(xpTabSheet1);
    sheet1->setContentsMargins(2, 2, 2, 2);
    Panel1 = named(new QWidget(xpTabSheet1), "Panel1");
    QWidget* panel1 = Panel1;
    sheet1->addWidget(panel1, 1);
    CirclePanel1 = named(new QWidget(panel1), "CirclePanel1");
    auto* meals = new QVBoxLayout(CirclePanel1);
    meals->setContentsMargins(0, 0, 0, 0);
    meals->setSpacing(1);
    Panel_CB = panel(CirclePanel1, "Panel_CB", QStringLiteral("早餐"));
    Panel_CB->setAlignment(Qt::AlignCenter);
    meals->addWidget(Panel_CB);
    // One meal button is checked at a time. A click passes the button's caption, such as 午餐, to
    // hooks.SelectMeal when that hook is set.
    auto* mealGroup = named(new QButtonGroup(this), "MealButtons");
    const std::pair<const char*, const char*> mealButtons[] = {
        {"FlatButton_0", "全日"},    {"FlatButton_BF", "早餐"},    {"FlatButton_LC", "午餐"},
        {"FlatButton_SP", "晚餐"},   {"FlatButton_JC1", "早加餐"}, {"FlatButton_JC2", "午加餐"},
        {"FlatButton_JC3", "晚加餐"}};
    for (const auto& [name, caption] : mealButtons) {
        QToolButton* b = flatButton(CirclePanel1, name, QString::fromUtf8(caption), true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        mealGroup->addButton(b);
        meals->addWidget(b);
        connectCommand(b, &QToolButton::clicked, this, [this, b] {
            if (hooks.SelectMeal) hooks.SelectMeal(b->text());
        });
    }
    Panel_Box = named(new QWidget(panel1), "Panel_Box");
    // Starts with no size until Panel1Resize places it.
    Panel_Box->resize(0, 0);
    SpeedButton_HZ = flatButton(panel1, "SpeedButton_HZ", QStringLiteral("汇总"));
    connectCommand(SpeedButton_HZ, &QToolButton::clicked, this, [] { RunSummaryCommand(); });
    SpeedButton_Move = flatButton(panel1, "SpeedButton_Move", QStringLiteral("⇄"));
    connectCommand(SpeedButton_Move, &QToolButton::clicked, this, [this] { SpeedButton_MoveClick(); });
    // This button sits on the tab sheet rather than on Panel1 and starts hidden; its click calls
    // the global fcImageBtn1Click, not a member.
    fcImageBtn1 = flatButton(xpTabSheet1, "fcImageBtn1", QStringLiteral("关闭汇总"));
    fcImageBtn1->hide();
    connectCommand(fcImageBtn1, &QToolButton::clicked, this, [] { ::fcImageBtn1Click(); });

    auto* sheet2 = new QVBoxLayout(xpTabSheet2);
    sheet2->addWidget(panel(xpTabSheet2, "Label_SWZL"));
    sheet2->addWidget(panel(xpTabSheet2, "Label_FLZL"));
    auto* catGroup = named(new QButtonGroup(this), "CategoryButtons");
    // Seventeen category buttons, FlatButton0 to FlatButton16. Only FlatButton0, captioned 全部食物,
    // starts visible; the others start empty and hidden. The empty name passed to flatButton is
    // replaced on the next line.
    for (int i = 0; i <= 16; ++i) {
        QToolButton* b = flatButton(xpTabSheet2, "", i == 0 ? QStringLiteral("全部食物") : QString(), true);
        b->setObjectName(QStringLiteral("FlatButton%1").arg(i));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setVisible(i == 0);
        catGroup->addButton(b);
        sheet2->addWidget(b);
    }
    sheet2->addStretch(1);

    // Mode button between the left pages and the grids.
    ToolbarButton_Mode = flatButton(lower, "ToolbarButton_Mode", QStringLiteral("<\n<\n<"));
    ToolbarButton_Mode->setFixedWidth(16);
    ToolbarButton_Mode->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    SetTextColor(ToolbarButton_Mode, QColor(209, 250, 116));
    // The window filters this button's events. Its click runs the same SpeedButton_MoveClick as
    // the arrow button on Panel1.
    ToolbarButton_Mode->installEventFilter(this);
    connectCommand(ToolbarButton_Mode, &QToolButton::clicked, this, [this] { SpeedButton_MoveClick(); });
    h->addWidget(ToolbarButton_Mode);

    // Right: day tabs, entry buttons, the grids and the docking panel.
    auto* right = named(new QWidget(lower), "Panel_Work");
    Panel_Work = right;
    h->addWidget(right, 1);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* tabs = new QHBoxLayout;
    TabControl1 = named(new SizedTabBar(70, 24, right), "TabControl1");
    TabControl1->setExpanding(false);
    const char* days[] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int i = 0; i < 7; ++i) {
        // Tab 0 is Sunday: captions run from 周日 to 周六, each with a leading space.
        TabControl1->addTab(QStringLiteral(" 周") + QString::fromUtf8(days[i]));
        TabControl1->setTabToolTip(
            i, QStringLiteral("周") + QString::fromUtf8(days[i]) + QStringLiteral("工作区"));
    }
    connectCommand(TabControl1, &QTabBar::currentChanged, this, [this](int i) { TabControl1Change(i); });
    TabControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TabControl1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right click on the day tabs pops up the food menu when the shown day is in list mode,
        // and the dish menu otherwise.
        QMenu* m = shownDay().entryMode == ListMode ? grid_S : grid_M;
        m->popup(TabControl1->mapToGlobal(p));
    });
    tabs->addWidget(TabControl1);
    tabs->addStretch(1);
    Btn_LRsw = named(new QPushButton(QStringLiteral("录入配料"), right), "Btn_LRsw");
    Btn_SLsw = named(new QPushButton(QStringLiteral("速录配料"), right), "Btn_SLsw");
    Btn_LRcy = named(new QPushButton(QStringLiteral("录入菜肴"), right), "Btn_LRcy");
    Btn_LRsw->setToolTip(QStringLiteral("从食物成分库录入配料"));
    Btn_SLsw->setToolTip(QStringLiteral("从快速窗口录入配料"));
    Btn_LRcy->setToolTip(QStringLiteral("从成品菜肴库录入菜肴"));
    // Added in the order dishes, ingredients, quick ingredients, which differs from the order the
    // buttons were created in.
    tabs->addWidget(Btn_LRcy);
    tabs->addWidget(Btn_LRsw);
    tabs->addWidget(Btn_SLsw);
    rv->addLayout(tabs);

    auto* grids = named(new QSplitter(Qt::Horizontal, right), "Splitter_Grids");
    Splitter_Grids = grids;
    Panel_GL = named(new QWidget(grids), "Panel_GL");
    auto* gl = new QVBoxLayout(Panel_GL);
    gl->setContentsMargins(0, 0, 0, 0);
    DBGrid_M = named(new GridView(Panel_GL), "DBGrid_M");
    gl->addWidget(DBGrid_M);
    DBGrid1 = named(new GridView(grids), "DBGrid1");
    for (QTableView* g : {DBGrid_M, DBGrid1}) {
        g->setSelectionBehavior(QAbstractItemView::SelectItems);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        g->verticalHeader()->hide();
        // One text line per row, so that a docked entry window leaves room for rows.
        g->verticalHeader()->setMinimumSectionSize(12);
        // Row height is one text line plus 6 px; with a 16 px line, rows are 22 px.
        g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    connect(DBGrid_M, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { grid_M->popup(DBGrid_M->viewport()->mapToGlobal(p)); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { grid_S->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    // Events on the food grid's viewport also go to the window's own filter.
    DBGrid1->viewport()->installEventFilter(this);
    grids->addWidget(Panel_GL);
    grids->addWidget(DBGrid1);
    // Extra width is split 2:3 between the dish panel and the food grid: of 500 px, 200 go to the
    // dish panel and 300 to the food grid.
    grids->setStretchFactor(0, 2);
    grids->setStretchFactor(1, 3);
    rv->addWidget(grids, 1);

    Panel_SWLR = named(new QWidget(right), "Panel_SWLR");
    // The docking panel starts hidden at a fixed height of 10 px.
    Panel_SWLR->setFixedHeight(10);
    Panel_SWLR->hide();
    rv->addWidget(Panel_SWLR);
}

void TSotra30::buildStatusBar() {
    StatusBarPro1 = new StatusBarPro(this);
    setStatusBar(StatusBarPro1);
    ShowStartStatusTexts();
    // Written after ShowStartStatusTexts, so this is what panel 3 shows, whatever that call put
    // there.
    StatusBarPro1->setPanelText(3, QStringLiteral(" 自动升级: "));
    // Panel clicks reach StatusBarPro1Click with the panel index, 0 to 4.
    connectCommand(StatusBarPro1, &StatusBarPro::panelClicked, this, [this](int i) { StatusBarPro1Click(i); });
}
