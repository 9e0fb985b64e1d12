/*
 * Builds the main window's grid menus and keeps them current. It adds items to the dish and food
 * grids' context menus, creates the "操作" tool button with its menu, and places the two delete
 * buttons, wiring each one to a PlanUi handler through connectCommand. The constructor runs
 * buildMenus once and records the instance, which planMenus() returns until the destructor. Just
 * before a menu drops down, dishPopup, foodPopup or PopupMenu_jsPopup reads the current dish or
 * food row and rewrites captions, enabled state and visibility. Items created here are found again
 * by object name through the window's menuItem, so these names are what the popup handlers look
 * up.
 */
#include "plan/ui/PlanMenus.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "core/ui/TSotra30.h"
#include "plan/PlanGrids.h"
#include "plan/ui/PlanUi.h"
#include "platform/ui/Command.h"

namespace {

// The one installed instance. The constructor sets it and only that same instance's destructor
// clears it.
PlanMenus* g_planMenus = nullptr;

// The box layout below `root` that holds `w` directly.
QBoxLayout* findBoxLayoutOf(QLayout* root, QWidget* w) {
    // This is a depth-first search. It returns root when root is a box layout that holds w
    // directly, and otherwise recurses into nested layouts only, not into child widgets' layouts.
    // A null root or no match gives nullptr.
    if (!root) return nullptr;
    auto* box = qobject_cast<QBoxLayout*>(root);
    if (box && box->indexOf(w) >= 0) return box;
    for (int i = 0; i < root->count(); ++i)
        if (QLayout* sub = root->itemAt(i)->layout())
            if (QBoxLayout* found = findBoxLayoutOf(sub, w)) return found;
    return nullptr;
}

}  // namespace

// Parented to the window, so it is deleted along with the window.
PlanMenus::PlanMenus(TSotra30& w, PlanUi& ui) : QObject(&w), w_(w), ui_(ui) {
    setObjectName(QStringLiteral("PlanMenus"));
    // A later PlanMenus replaces the global pointer.
    g_planMenus = this;
    buildMenus();
}

PlanMenus::~PlanMenus() {
    // The pointer is cleared only while it still names this instance, so destroying an older
    // instance leaves a newer one installed.
    if (g_planMenus == this) g_planMenus = nullptr;
}

PlanMenus* planMenus() {
    return g_planMenus;
}

void PlanMenus::buildMenus() {
    QMenu* dish = w_.grid_M;
    // 修改菜名 after 添加菜肴.
    QAction* rename = new QAction(QStringLiteral("修改菜名"), dish);
    rename->setObjectName(QStringLiteral("N63"));
    const QList<QAction*> dishItems = dish->actions();
    // Inserts before the second existing action, which places it after the first. With fewer than
    // two actions, nullptr makes insertAction append.
    dish->insertAction(dishItems.size() > 1 ? dishItems[1] : nullptr, rename);
    connectCommand(rename, &QAction::triggered, this, [this] { ui_.N63Click(); });
    dish->addSeparator();
    connectCommand(w_.addMenuItem(dish, QStringLiteral("N1_Del"), QStringLiteral("删除")), &QAction::triggered,
                   this, [this] { ui_.DeleteDishClick(); });
    auto* move = new QMenu(QStringLiteral("当前菜肴移动到其它餐别..."), dish);
    move->setObjectName(QStringLiteral("N_CBMoveMenu"));
    move->menuAction()->setObjectName(QStringLiteral("N1_ToSc"));
    dish->addMenu(move);
    const std::pair<const char*, const char*> meals[] = {{"MenuCb_BF", "早餐"},    {"MenuCb_LC", "午餐"},
                                                         {"MenuCb_SP", "晚餐"},    {"MenuCb_JC1", "早加餐"},
                                                         {"MenuCb_JC2", "午加餐"}, {"MenuCb_JC3", "晚加餐"}};
    QList<QAction*> moveItems;
    for (const auto& [name, caption] : meals) {
        QAction* a = w_.addMenuItem(move, QString::fromLatin1(name), QString::fromUtf8(caption));
        // The lambda reads the action's caption when triggered and passes it as the meal name. The
        // caption is therefore both the label and the argument.
        connectCommand(a, &QAction::triggered, this, [this, a] { ui_.MoveDishClick(a->text()); });
        // These same QAction objects are also added to the 操作 menu's move submenu by
        // buildOperationMenu, so both menus share their enabled state.
        moveItems << a;
    }
    // Storing the dish in the library, one item per dish category (the
    // library part connects the items).
    auto* toLibrary = new QMenu(QStringLiteral("存入菜肴库"), dish);
    toLibrary->setObjectName(QStringLiteral("N1_ToCYMenu"));
    toLibrary->menuAction()->setObjectName(QStringLiteral("N1_ToCY"));
    dish->addMenu(toLibrary);
    // Sixteen hidden placeholders, N1_CY1 to N1_CY16. FillCategoryMenu shows and captions as many
    // of them as there are category captions.
    for (int i = 1; i <= 16; ++i)
        w_.addMenuItem(toLibrary, QStringLiteral("N1_CY%1").arg(i), {})->setVisible(false);
    connectCommand(w_.addMenuItem(dish, QStringLiteral("N1_CloseLRBox"), QStringLiteral("关闭录入框")),
                   &QAction::triggered, this, [this] { ui_.CloseEntryWindows(); });
    // Runs on every aboutToShow, so captions follow the row that is current at that moment.
    connectCommand(dish, &QMenu::aboutToShow, this, [this] { dishPopup(); });

    QMenu* food = w_.grid_S;
    QAction* change = new QAction(QStringLiteral("修改"), food);
    change->setObjectName(QStringLiteral("N52"));
    const QList<QAction*> foodItems = food->actions();
    // Inserted before the fourth existing action (after the third), or appended when there are
    // three or fewer.
    food->insertAction(foodItems.size() > 3 ? foodItems[3] : nullptr, change);
    connectCommand(change, &QAction::triggered, this, [this] { ui_.N52Click(); });
    food->addSeparator();
    // A generic lambda that accepts any callable, so each triggered connection below stays one
    // line.
    const auto command = [this](QAction* a, auto f) { connectCommand(a, &QAction::triggered, this, f); };
    command(w_.addMenuItem(food, QStringLiteral("N2_Del"), QStringLiteral("删除当前一条记录")),
            [this] { ui_.DeleteFoodClick(false); });
    command(w_.addMenuItem(food, QStringLiteral("N2_DelAll"), QStringLiteral("删除全部食物")),
            [this] { ui_.ClearWorkspaceClick(); });
    command(w_.addMenuItem(food, QStringLiteral("N2_ToSc"), QStringLiteral("食物移到...")),
            [this] { ui_.N2_ToScClick(); });
    command(w_.addMenuItem(food, QStringLiteral("N2_CloseLRBox"), QStringLiteral("关闭录入框")),
            [this] { ui_.CloseEntryWindows(); });
    connectCommand(food, &QMenu::aboutToShow, this, [this] { foodPopup(); });

    // These items are looked up by name; a name with no action is skipped without error.
    for (const char* n : {"N1_DelAll", "N2_AllDelete"})
        if (QAction* a = w_.menuItem(QString::fromLatin1(n))) command(a, [this] { ui_.ClearWorkspaceClick(); });
    for (const char* n : {"N43", "N2_CYAdd"})
        if (QAction* a = w_.menuItem(QString::fromLatin1(n))) command(a, [this] { ui_.DishGridDoubleClick(); });
    for (const char* n : {"N_Mov1_1", "N_Mov2_1", "N_Mov1_2", "N_Mov2_2"})
        if (QAction* a = w_.menuItem(QString::fromLatin1(n))) {
            // n[7] is the last digit of the name. So N_Mov1_1 and N_Mov2_1 give tag 1, and
            // N_Mov1_2 and N_Mov2_2 give tag 2, pairing items across the two menus.
            const int tag = n[7] == '1' ? 1 : 2;
            command(a, [this, tag] { N_Mov1_1Click(tag); });
        }
    // moveItems must already be filled. This call also moves N2_CYAdd and N2_AllDelete out of the
    // food menu, and the connections made just above travel with those actions.
    buildOperationMenu(moveItems);
    if (QAction* a = w_.menuItem(QStringLiteral("N2_AddSW")))
        command(a, [this] { ui_.EntryButtonClick(FoodEntryKind); });
    if (QAction* a = w_.menuItem(QStringLiteral("N2_AddQSW")))
        command(a, [this] { ui_.EntryButtonClick(QuickEntryKind); });

    // The two delete buttons: the dish one under the dish grid, the food one
    // beside the entry buttons.
    fcImageBtn_Del = new QPushButton(QStringLiteral("删除菜肴"), w_.Panel_GL);
    fcImageBtn_Del->setObjectName(QStringLiteral("fcImageBtn_Del"));
    fcImageBtn_Del->setToolTip(QStringLiteral("删除当前光标处的菜肴"));
    // If Panel_GL has no layout, the button stays a child of the panel without a layout slot.
    if (QLayout* l = w_.Panel_GL->layout()) l->addWidget(fcImageBtn_Del);
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { ui_.fcImageBtn_DelClick(); });
    fcImageBtn7 = new QPushButton(QStringLiteral("删除食物"), w_.Btn_SLsw->parentWidget());
    fcImageBtn7->setObjectName(QStringLiteral("fcImageBtn7"));
    fcImageBtn7->setToolTip(QStringLiteral("删除当前光标处的食物"));
    // Placed right after Btn_SLsw in whichever nested box layout holds it. If none is found, the
    // button is left unplaced.
    if (auto* row = findBoxLayoutOf(w_.Btn_SLsw->parentWidget()->layout(), w_.Btn_SLsw))
        row->insertWidget(row->indexOf(w_.Btn_SLsw) + 1, fcImageBtn7);
    connectCommand(fcImageBtn7, &QPushButton::clicked, this, [this] { ui_.fcImageBtn7Click(); });
}

void PlanMenus::dishPopup() {
    RunState& rs = runState();
    TDataModule1* dm = DataModule1();
    // Called before the data-module check, so it runs even when there is no data module.
    w_.Checked_SaveMunu();
    if (!dm) return;
    // On the summary, every dish item is disabled and the captions keep their previous text.
    if (rs.shown.onSummary()) {
        EnableDishMenuItems(false);
        return;
    }
    DbTable& dishes = dm->DBTable_MCY0;
    // An inactive table counts as empty, just as a table with no rows does.
    const bool empty = !dishes.Active() || dishes.IsEmpty();
    EnableDishMenuItems(!empty);
    const QString name = empty ? QString() : dishes.FieldByName(Field::DishName).asString();
    const QString dishMeal = empty ? QString() : dishes.FieldByName(Field::Meal).asString();
    // Captions change only when the current dish has a name. An unnamed row keeps the text from
    // the last popup.
    if (!name.isEmpty()) {
        if (QAction* a = w_.menuItem(QStringLiteral("N1_Del")))
            a->setText(QStringLiteral("删除“") + name + QStringLiteral("”"));
        if (QAction* a = w_.menuItem(QStringLiteral("N1_DelAll")))
            a->setText(rs.config.labelMode() ? QStringLiteral("清空产品名称列表")
                                      : QStringLiteral("清除“周") + WeekdayChar(true, 0) +
                                            QStringLiteral("”工作区全部食物"));
    }
    if (!name.isEmpty()) {
        if (QAction* a = w_.menuItem(QStringLiteral("N1_ToSc")))
            a->setText(QStringLiteral("“") + name + QStringLiteral("” 移到..."));
        if (QAction* a = w_.menuItem(QStringLiteral("N1_ToCY")))
            a->setText(QStringLiteral("“") + name + QStringLiteral("” 存入菜肴库"));
        FillCategoryMenu(QStringLiteral("N1_CY"));
    }
    // pressed is the button of the meal now shown. own is filled only in the all-day view, with
    // the button of the current dish's meal.
    const QString pressed = MealButtonName(rs.shown.currentMeal);
    const QString own = rs.shown.currentMeal == kAllDay ? MealButtonName(dishMeal) : QString();
    for (const char* n : {"MenuCb_BF", "MenuCb_LC", "MenuCb_SP", "MenuCb_JC1", "MenuCb_JC2", "MenuCb_JC3"}) {
        QAction* a = w_.menuItem(QString::fromLatin1(n));
        if (!a) continue;
        // "MenuCb_BF".mid(7) is "BF", which gives "FlatButton_BF". That item is then disabled when
        // breakfast is the shown meal, or the dish's own meal in the all-day view.
        const QString button = QStringLiteral("FlatButton_") + QString::fromLatin1(n).mid(7);
        a->setEnabled(!empty && button != pressed && button != own);
    }
    // Enabled only while an entry window is open.
    w_.EnableMenuItem(QStringLiteral("N1_CloseLRBox"), ui_.EntryWindowOpen());
}

void PlanMenus::foodPopup() {
    RunState& rs = runState();
    TDataModule1* dm = DataModule1();
    w_.Checked_SaveMunu();
    if (!dm) return;
    if (rs.shown.onSummary()) {
        EnableFoodMenuItems(false);
        return;
    }
    DbTable& foods = dm->DBTable_CY0;
    const bool empty = !foods.Active() || foods.IsEmpty();
    const QString name = empty ? QString() : foods.FieldByName(Field::Name).asString();
    // Falls back to the generic caption when the current food has no name.
    if (QAction* a = w_.menuItem(QStringLiteral("N2_Del")))
        a->setText(name.isEmpty() ? QStringLiteral("删除当前一条记录")
                                  : QStringLiteral("删除 \"") + name + QStringLiteral("\""));
    if (QAction* a = w_.menuItem(QStringLiteral("N2_DelAll")))
        a->setText(QStringLiteral("删除“周") + WeekdayChar(true, 0) + QStringLiteral("”全部食物"));
    // Both delete items are disabled when there is no food row.
    for (const char* n : {"N2_Del", "N2_DelAll"}) w_.EnableMenuItem(QString::fromLatin1(n), !empty);
    if (QAction* a = w_.menuItem(QStringLiteral("N2_ToSc"))) {
        const QString where =
            rs.shown.entryMode == DishMode ? QStringLiteral("移到其它菜肴中") : QStringLiteral("移到其它餐别中");
        a->setText(name.isEmpty() ? where : QStringLiteral("“") + name + QStringLiteral("” ") + where);
        // Without a move window the item waits for one.
        a->setEnabled(!empty && bool(ui_.showMoveFood));
    }
    // When ReadMDbBox returns 1, the entry items use the 配料 wording instead of 食物.
    const bool dishInput = ReadMDbBox() == 1;
    if (QAction* a = w_.menuItem(QStringLiteral("N2_AddSW")))
        a->setText(dishInput ? QStringLiteral("录入配料（从食物成分库录入）")
                             : QStringLiteral("录入食物（从食物成分库录入）"));
    if (QAction* a = w_.menuItem(QStringLiteral("N2_AddQSW")))
        a->setText(dishInput ? QStringLiteral("速录配料（从快速录入窗口录入）")
                             : QStringLiteral("速录食物（从快速录入窗口录入）"));
    w_.EnableMenuItem(QStringLiteral("N2_CloseLRBox"), ui_.EntryWindowOpen());
}

void PlanMenus::buildOperationMenu(const QList<QAction*>& moveItems) {
    // Parented to the window; the tool button below is the only thing that shows it.
    auto* menu = new QMenu(&w_);
    menu->setObjectName(QStringLiteral("PopupMenu_js"));
    auto item = [this, menu](const char* name, const char* caption) {
        return w_.addMenuItem(menu, QString::fromLatin1(name), QString::fromUtf8(caption));
    };
    const auto command = [this](QAction* a, auto f) { connectCommand(a, &QAction::triggered, this, f); };
    command(item("N2_SwLoad", "录入食物（从食物成分库录入）"), [this] { ui_.EntryButtonClick(FoodEntryKind); });
    command(item("N2_QSwLoad", "速录食物（从快速录入窗口录入）"), [this] { ui_.EntryButtonClick(QuickEntryKind); });
    command(item("N2_CYLoad", "录入菜肴"), [this] { ui_.EntryButtonClick(DishEntryKind); });
    // Adding a dish and clearing the day belong to this menu, not to the food grid's.
    for (const char* n : {"N2_CYAdd", "N2_AllDelete"}) {
        QAction* a = w_.menuItem(QString::fromLatin1(n));
        if (!a) continue;
        // The action moves out of the food grid's menu into this one and keeps its existing
        // connections.
        w_.grid_S->removeAction(a);
        menu->addAction(a);
    }
    menu->addSeparator();
    auto* move = new QMenu(QStringLiteral("当前菜肴移到其它餐别中..."), menu);
    move->setObjectName(QStringLiteral("N_ToScMenu"));
    move->menuAction()->setObjectName(QStringLiteral("N_ToSc"));
    // These are the same actions as in the dish menu's move submenu, not copies.
    move->addActions(moveItems);
    menu->addMenu(move);
    auto* copy = new QMenu(QStringLiteral("当前菜肴复制到菜肴库"), menu);
    copy->setObjectName(QStringLiteral("N2_SaveCyMenu"));
    copy->menuAction()->setObjectName(QStringLiteral("N2_SaveCy"));
    // Placeholders N_CY1 to N_CY16, filled by FillCategoryMenu("N_CY") in PopupMenu_jsPopup.
    for (int i = 1; i <= 16; ++i)
        w_.addMenuItem(copy, QStringLiteral("N_CY%1").arg(i), {})->setVisible(false);
    menu->addMenu(copy);
    menu->addSeparator();
    command(item("N47", "排序整理数据"), [this] { w_.N47Click(); });
    // Works by clicking the speed button, so the item does exactly what that button does.
    command(item("N2_HZ", "一周汇总"), [this] { w_.SpeedButton_HZ->click(); });
    connectCommand(menu, &QMenu::aboutToShow, this, [this] { PopupMenu_jsPopup(); });

    auto* button = new QToolButton(&w_);
    button->setObjectName(QStringLiteral("ToolButton_js"));
    button->setText(QStringLiteral("操作"));
    button->setMenu(menu);
    // InstantPopup makes a press open the menu directly; the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    if (auto* bar = w_.findChild<QToolBar*>(QStringLiteral("ToolBar1"))) {
        // Beside the entry-mode button.
        QAction* before = nullptr;
        const QList<QAction*> actions = bar->actions();
        // Finds the action just after ToolbarButton977. If that button is last or absent, the
        // button is appended. If ToolBar1 is missing, the button is never placed.
        for (int i = 0; i < actions.size(); ++i)
            if (bar->widgetForAction(actions[i]) == w_.ToolbarButton977 && i + 1 < actions.size())
                before = actions[i + 1];
        before ? bar->insertWidget(before, button) : bar->addWidget(button);
    }
}

void PlanMenus::PopupMenu_jsPopup() {
    RunState& rs = runState();
    TDataModule1* dm = DataModule1();
    if (!dm) return;
    auto setText = [this](const char* n, const QString& t) {
        if (QAction* a = w_.menuItem(QString::fromLatin1(n))) a->setText(t);
    };
    auto show = [this](const char* n, bool on) {
        if (QAction* a = w_.menuItem(QString::fromLatin1(n))) a->setVisible(on);
    };
    auto enable = [this](const char* n, bool on) { w_.EnableMenuItem(QString::fromLatin1(n), on); };
    // The result refresh stays marked busy until this function returns.
    const BusyScope refreshOff(BusyMark::ResultRefresh);
    // On the summary, both the dish and food checks read the summary tables instead of the day's
    // tables.
    DbTable& dishes = rs.shown.onSummary() ? dm->DBTable_MCY7 : dm->DBTable_MCY0;
    DbTable& foods = rs.shown.onSummary() ? dm->DBTable_CY7 : dm->DBTable_CY0;
    const bool noDishes = !dishes.Active() || dishes.IsEmpty();
    const bool noFoods = !foods.Active() || foods.IsEmpty();
    const QString name = noDishes ? QString() : dishes.FieldByName(Field::DishName).asString();
    if (!name.isEmpty()) {
        setText("N2_AllDelete", rs.shown.onSummary() ? QStringLiteral("删除 “汇总” 全部食物")
                                               : QStringLiteral("删除 “周") + WeekdayChar(true, 0) +
                                                     QStringLiteral("” 全部食物"));
    }
    // Always set. With no dish, the quotes enclose an empty name.
    setText("N_ToSc", QStringLiteral("“") + name + QStringLiteral("” 移到其它餐别中..."));
    // Dish items are shown only when ReadMDbBox returns 1; otherwise they are all hidden,
    // including the move submenu.
    if (ReadMDbBox() == 1) {
        show("N2_CYLoad", true);
        show("N2_CYAdd", true);
        show("N2_SaveCy", true);
        setText("N2_SwLoad", QStringLiteral("录入配料（从食物成分库录入）"));
        setText("N2_QSwLoad", QStringLiteral("速录配料（从快速录入窗口录入）"));
        setText("N2_SaveCy", QStringLiteral("“") + name + QStringLiteral("” 复制到菜肴库"));
        FillCategoryMenu(QStringLiteral("N_CY"));
        if (noDishes) {
            for (const char* n : {"N2_AllDelete", "N2_SaveCy", "N_ToSc"}) enable(n, false);
        } else {
            enable("N2_AllDelete", true);
            // Copying and moving a dish need it for one diner.
            const bool oneDiner = ReadDayDiners(rs.shown.currentTab) <= 1;
            enable("N2_SaveCy", oneDiner);
            enable("N_ToSc", oneDiner);
        }
        // Label mode hides the move submenu, the weekly summary and the sort items.
        for (const char* n : {"N_ToSc", "N2_HZ", "N47"}) show(n, !rs.config.labelMode());
    } else {
        for (const char* n : {"N2_CYLoad", "N2_CYAdd", "N2_SaveCy", "N_ToSc"}) show(n, false);
        setText("N2_SwLoad", QStringLiteral("录入食物（从食物成分库录入）"));
        setText("N2_QSwLoad", QStringLiteral("速录食物（从快速录入窗口录入）"));
        enable("N2_AllDelete", !noFoods);
    }
    // The weekly summary needs foods in whichever table was chosen above, in both branches.
    enable("N2_HZ", !noFoods);
}

void PlanMenus::FillCategoryMenu(const QString& prefix) {
    // All sixteen are hidden first, so items left over from a longer caption list do not stay
    // visible.
    for (int i = 1; i <= 16; ++i)
        if (QAction* a = w_.menuItem(prefix + QString::number(i))) a->setVisible(false);
    const std::optional<QStringList> captions = ReadDishCategoryCaptions();
    // With no captions, every item stays hidden.
    if (!captions) return;
    // At most sixteen are shown. For example, 5 captions show items 1 to 5, and 20 captions show
    // only the first 16.
    for (int k = 0; k < captions->size() && k < 16; ++k)
        if (QAction* a = w_.menuItem(prefix + QString::number(k + 1))) {
            a->setText(captions->at(k));
            a->setVisible(true);
        }
}

void PlanMenus::N_Mov1_1Click(int tag) {
    // Both mirrored pairs are checked together, so the two menus always agree on the choice.
    const bool plain = tag == 1;
    for (const char* n : {"N_Mov1_1", "N_Mov2_1"})
        if (QAction* a = w_.menuItem(QString::fromLatin1(n))) a->setChecked(plain);
    for (const char* n : {"N_Mov1_2", "N_Mov2_2"})
        if (QAction* a = w_.menuItem(QString::fromLatin1(n))) a->setChecked(!plain);
    // The choice is stored in the program configuration and then passed to WriteButtonMov.
    programConfig().dishEntryNormal = plain;
    WriteButtonMov(plain);
}
