#include "plan/ui/PlanUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QDoubleValidator>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "core/BusyMarks.h"
#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "core/ui/TSotra30.h"
#include "plan/AmountEntry.h"
#include "plan/FoodTableLoad.h"
#include "plan/ui/PlanMenus.h"
#include "plan/ui/RxCalculator.h"
#include "plan/ui/WeeklySummaryUi.h"
#include "platform/CommandGuard.h"
#include "platform/DbTableModel.h"
#include "platform/LookupHold.h"
#include "platform/Prompter.h"
#include "platform/ui/BarChart.h"
#include "platform/ui/Command.h"
#include "platform/ui/GridView.h"
#include "platform/ui/PlainCell.h"

namespace {

PlanUi* g_planUi = nullptr;


// Food grid: name, amount, energy and the macronutrients, meal. Dish grid:
// name and meal. Only name and amount are typed into.
const QStringList& foodColumns() {
    static const QStringList c = {Field::Name, Field::Amount,          QStringLiteral("Y02"),
                                  QStringLiteral("Y03"),  QStringLiteral("Y04"), QStringLiteral("Y05"),
                                  Field::Meal};
    return c;
}
const QStringList& foodTitles() {
    static const QStringList t = {QStringLiteral("菜肴配料"),   QStringLiteral("用量(g)"),
                                  QStringLiteral("能量(Kcal)"), QStringLiteral("蛋白质(g)"),
                                  QStringLiteral("脂肪(g)"),    QStringLiteral("碳水化合物(g)"),
                                  QStringLiteral("餐别")};
    return t;
}
constexpr int kFoodMealColumn = 6;
constexpr int kDishMealColumn = 1;

// Row colours by meal: any row, selected row (RGB).
struct MealColours {
    QColor row, selected, selectedDishMode;
};
MealColours coloursOf(const QString& meal) {
    if (meal == QLatin1String("早餐"))
        return {QColor(0xBC, 0xFE, 0xBE), QColor(0xA0, 0xE1, 0x8C), QColor(0xA0, 0xE1, 0x8C)};
    if (meal == QLatin1String("午餐"))
        return {QColor(0xFE, 0xD8, 0xCF), QColor(0xE5, 0xAE, 0x9B), QColor(0xF5, 0xBE, 0xAB)};
    if (meal == QLatin1String("晚餐"))
        return {QColor(0xCA, 0xDF, 0xFF), QColor(0xA4, 0xBE, 0xEE), QColor(0xA7, 0xC9, 0xFC)};
    if (meal.contains(QLatin1String("加餐")))
        return {QColor(0xF7, 0xF7, 0xA6), QColor(0xE7, 0xEB, 0x52), QColor(0xE7, 0xEB, 0x52)};
    return {QColor(), QColor(0x8D, 0xBC, 0x6B), QColor(0x8D, 0xBC, 0x6B)};
}

// "…" drawn for the cell's edit button.
QIcon ellipsisIcon() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    for (int x : {3, 7, 11}) painter.drawEllipse(QPointF(x + 0.5, 11.5), 1.2, 1.2);
    return QIcon(p);
}

template <class T>
T* child(QObject* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

// Line editors for both grids (digits only in the amount column), the row
// colours by meal, and the Enter that committed an amount.
class PlanGridDelegate : public QStyledItemDelegate {
public:
    PlanGridDelegate(PlanUi& ui, bool foodGrid, QObject* parent)
        : QStyledItemDelegate(parent), ui_(ui), food_(foodGrid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* e = new GridCellEdit(parent);
        e->setFrame(false);
        if (food_ && index.column() == 1) {
            // Signs and large numbers get through, so that a refusal can say why.
            auto* v = new QDoubleValidator(-1e12, 1e12, 3, e);
            v->setLocale(QLocale::c());
            v->setNotation(QDoubleValidator::StandardNotation);
            e->setValidator(v);
        }
        // The cell's edit button: calculator (amount) or quick entry (name,
        // while no entry window is docked).
        const QVariant col0 = ui_.w_.DBGrid1->property("ellipsisColumn0");
        if (food_ && (index.column() == 1 || (index.column() == 0 && (!col0.isValid() || col0.toBool())))) {
            QAction* button = e->addAction(QIcon(), QLineEdit::TrailingPosition);
            button->setObjectName(QStringLiteral("EditButton"));
            button->setText(QStringLiteral("…"));
            button->setIcon(ellipsis());
            const int column = index.column();
            const QPersistentModelIndex cell(index);
            connectCommand(button, &QAction::triggered, e, [this, e, column, cell] {
                // Copies: the editor (the context of this call) may go while the dialog runs.
                PlanUi& ui = ui_;
                const int col = column;
                const QPersistentModelIndex at = cell;
                if (col == 1) {
                    // The calculator takes the focus: a typed amount is kept
                    // first and the editor closes (it is not touched again).
                    auto* self = const_cast<PlanGridDelegate*>(this);
                    if (!e->text().isEmpty() && e->hasAcceptableInput()) emit self->commitData(e);
                    emit self->closeEditor(e, QAbstractItemDelegate::NoHint);
                }
                const std::optional<double> amount = ui.DBGrid1EditButtonClick(col);
                QAbstractItemModel* m = ui.w_.DBGrid1->model();
                if (amount && at.isValid() && m == at.model()) ui.storeCell(at, *amount);
            });
        }
        if (!food_ && index.column() == 0) {
            const QVariant on = ui_.w_.DBGrid_M->property("ellipsisColumn0");
            if (!on.isValid() || on.toBool()) {
                PlanUi* ui = &ui_;
                AddCellEditButton(e, ui, [ui] { ui->DBGrid_MEditButtonClick(); }, ellipsis());
            }
        }
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QLineEdit*>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    // The window sees the editor's keys before the delegate commits them.
    bool eventFilter(QObject* editor, QEvent* event) override {
        return ui_.eventFilter(editor, event) || QStyledItemDelegate::eventFilter(editor, event);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString t = static_cast<QLineEdit*>(editor)->text().trimmed();
        // An empty cell stays null: an editor left empty must not turn the
        // blank row waiting for the next food into a posted row.
        QVariant v = t.isEmpty() ? QVariant() : QVariant(t);
        if (food_ && index.column() == 1) {
            bool ok = false;
            const double d = QLocale::c().toDouble(t, &ok);
            v = ok ? QVariant(d) : QVariant();
        }
        const int enterColumn = food_ ? ui_.pendingEnterColumn_ : -1;
        const bool dishEnter = !food_ && ui_.pendingDishEnter_;
        if (food_)
            ui_.pendingEnterColumn_ = -1;
        else
            ui_.pendingDishEnter_ = false;
        // Written once the view has let go of the editor: the write
        // recomputes the row, resets the grid and opens the editor of the
        // next entry, none of which may happen while the view still holds
        // this one. The delegate's closeEditor follows at once; a commit the
        // view makes itself (the current cell moved) is written from the
        // event loop.
        const QPersistentModelIndex at(index);
        PlanUi* ui = &ui_;
        const bool food = food_;
        auto pending = std::make_shared<bool>(true);
        auto write = [ui, model, at, v, enterColumn, food, dishEnter, pending] {
            if (!*pending) return;
            *pending = false;
            if (!at.isValid() || at.model() != model) return;
            runCommand([&] {
                const LookupHold lookups;
                // An unchanged value is not written again (no second recomputation).
                if (at.data(Qt::EditRole) != v) ui->storeCell(at, v);
                if (food && enterColumn >= 0) ui->committedAmount(enterColumn);
                if (dishEnter) ui->DBGrid_MKeyPress();
            });
        };
        auto* self = const_cast<PlanGridDelegate*>(this);
        connect(self, &QAbstractItemDelegate::closeEditor, &ui_, write, Qt::SingleShotConnection);
        QMetaObject::invokeMethod(&ui_, write, Qt::QueuedConnection);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        if (!PaintPlainCell(painter, o)) QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const int mealColumn = food_ ? kFoodMealColumn : kDishMealColumn;
        const QString meal = index.sibling(index.row(), mealColumn).data().toString();
        const MealColours c = coloursOf(meal);
        const bool dishMode = shownDay().entryMode == DishMode;
        const bool selected = option->state & QStyle::State_Selected;
        QColor bg;
        if (selected)
            bg = food_ && dishMode ? c.selectedDishMode : c.selected;
        else if (!food_ || !dishMode)
            bg = c.row;
        if (bg.isValid()) {
            option->backgroundBrush = bg;
            // The brush shows through a plain selection.
            option->state &= ~QStyle::State_Selected;
        }
        option->palette.setColor(QPalette::Text, Qt::black);
    }

private:
    // Drawn once per grid rather than once per opened editor.
    const QIcon& ellipsis() const {
        if (ellipsis_.isNull()) ellipsis_ = ellipsisIcon();
        return ellipsis_;
    }

    PlanUi& ui_;
    bool food_;
    mutable QIcon ellipsis_;
};

// --- Construction ---------------------------------------------------------------------

PlanUi::PlanUi(TSotra30& w, PlanResultPages& results) : QObject(&w), w_(w), results_(results) {
    setObjectName(QStringLiteral("PlanUi"));
    buildMealButtons();
    buildGrids();

    for (auto [button, kind] :
         {std::pair{w.Btn_LRsw, 1}, std::pair{w.Btn_SLsw, 2}, std::pair{w.Btn_LRcy, 3}}) {
        button->setProperty("Tag", 0);
        connectCommand(button, &QPushButton::clicked, this, [this, kind] { EntryButtonClick(kind); });
    }
    if (!w.Panel_SWLR->layout()) {
        auto* l = new QVBoxLayout(w.Panel_SWLR);
        l->setContentsMargins(0, 0, 0, 0);
    }
    if (TDataModule1* dm = DataModule1())
        connectCommand(dm, &TDataModule1::amountEntered, this, [this] { amountEnterPending_ = true; });
    // The grids' keys, double clicks and focus; their editors' keys come through the delegate.
    for (QTableView* grid : {w.DBGrid1, w.DBGrid_M}) {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }
}

PlanUi::~PlanUi() {
    if (g_planUi == this) {
        g_planUi = nullptr;
        setPlanGridsView(nullptr);
        setFoodNutrientsView(nullptr);
        setRecalcView(nullptr);
    }
}

void PlanUi::buildMealButtons() {
    auto* panel = w_.CirclePanel1;
    // The meal buttons' clicks go to the meal handlers below, not to the plain SelectMeal.
    const char* names[] = {"FlatButton_0",   "FlatButton_BF",  "FlatButton_LC", "FlatButton_SP",
                           "FlatButton_JC1", "FlatButton_JC2", "FlatButton_JC3"};
    for (const char* n : names) {
        auto* b = child<QAbstractButton>(panel, n);
        if (!b) continue;
        QObject::disconnect(b, SIGNAL(clicked()), &w_, nullptr);
        QObject::disconnect(b, SIGNAL(clicked(bool)), &w_, nullptr);
        connectCommand(b, &QAbstractButton::clicked, this, [this, b] { MealButtonClick(b); });
    }
    // "＋"/"－" beside breakfast, lunch and supper.
    auto* layout = qobject_cast<QBoxLayout*>(panel->layout());
    const char* mains[] = {"FlatButton_BF", "FlatButton_LC", "FlatButton_SP"};
    for (int i = 0; i < 3; ++i) {
        auto* jc = new QToolButton(panel);
        jc->setObjectName(QStringLiteral("JcButton%1").arg(i + 1));
        jc->setAutoRaise(true);
        jc->setFixedWidth(22);
        connectCommand(jc, &QToolButton::clicked, this, [this, i] { JcButtonClick(i); });
        jcButtons_[size_t(i)] = jc;
        auto* main = child<QWidget>(panel, mains[i]);
        const int at = layout && main ? layout->indexOf(main) : -1;
        if (at < 0) continue;
        layout->removeWidget(main);
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(main, 1);
        row->addWidget(jc);
        layout->insertLayout(at, row);
    }
    // 全日 closes the column, 8 pixels below the last meal button.
    if (auto* allDay = child<QWidget>(panel, "FlatButton_0");
        allDay && layout && layout->indexOf(allDay) >= 0) {
        layout->removeWidget(allDay);
        layout->addSpacing(8);
        layout->addWidget(allDay);
    }
    // Buttons 30 pixels apart and the meal box above them, so that the
    // column is exactly the height ArrangeMealButtons gives it.
    constexpr int kMealButtonHeight = 29;
    const int spacing = layout ? layout->spacing() : 0;
    for (const char* n : names)
        if (auto* b = child<QWidget>(panel, n)) b->setFixedHeight(kMealButtonHeight);
    for (QToolButton* jc : jcButtons_) jc->setFixedHeight(kMealButtonHeight);
    w_.Panel_CB->setFixedHeight(::ArrangeMealButtons({}).circleHeight - 8 - 4 * kMealButtonHeight -
                                4 * spacing);
    // The frame around the shown snack buttons, drawn behind them.
    jcBox_ = new QFrame(panel);
    jcBox_->setObjectName(QStringLiteral("RectShape_JCBox"));
    jcBox_->setFrameShape(QFrame::Box);
    jcBox_->setAttribute(Qt::WA_TransparentForMouseEvents);
    jcBox_->hide();
    applyExtraMeals(false);
}

void PlanUi::buildGrids() {
    TDataModule1* dm = DataModule1();
    if (!dm) return;
    for (DbTableModel* m : {&dm->DataSource_CY0, &dm->DataSource_CY7}) {
        m->setColumns(foodColumns());
        for (int c = 0; c < foodColumns().size(); ++c) {
            m->setHeaderData(c, Qt::Horizontal, foodTitles()[c]);
            if (c >= 2) m->setColumnReadOnly(c, true);
        }
    }
    // The summary's foods are sums of the days: no cell of them takes an
    // entry, whatever the grid is bound to first.
    dm->DataSource_CY7.setReadOnly(true);
    for (DbTableModel* m : {&dm->DataSource_MCY0, &dm->DataSource_MCY7}) {
        m->setColumns({Field::DishName, Field::Meal});
        m->setHeaderData(0, Qt::Horizontal, QStringLiteral("菜肴名称"));
        m->setHeaderData(1, Qt::Horizontal, QStringLiteral("餐别"));
        m->setColumnReadOnly(1, true);
    }
    w_.DBGrid1->setItemDelegate(new PlanGridDelegate(*this, true, w_.DBGrid1));
    w_.DBGrid_M->setItemDelegate(new PlanGridDelegate(*this, false, w_.DBGrid_M));
    for (QTableView* g : {w_.DBGrid1, w_.DBGrid_M})
        g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    w_.DBGrid1->setToolTip(QStringLiteral(
        "点击下方 [录入食物] 或 [速录食物] 按钮，输入食材名称。\r或在菜肴配料栏下方光标处，录入食材名称"
        "后，按回车键。"));
    w_.DBGrid_M->setToolTip(QStringLiteral("双击鼠标，创建新菜肴。"));
}

// --- Meals -----------------------------------------------------------------------------

void PlanUi::SelectMeal(const QString& meal) {
    ::SelectMeal(meal);
}

void PlanUi::MealButtonClick(QAbstractButton* button) {
    if (button->objectName() == QLatin1String("FlatButton_0"))
        ChooseAllDay();
    else
        ChooseMeal(button->text());
}

void PlanUi::applyExtraMeals(bool startUp) {
    const char* buttons[] = {"FlatButton_JC1", "FlatButton_JC2", "FlatButton_JC3"};
    const char* panels[] = {"Panel_ShowBF", "Panel_ShowLC", "Panel_ShowSP"};
    for (int i = 0; i < 3; ++i) {
        const bool shown = extraMeals_[size_t(i)];
        if (auto* b = child<QWidget>(w_.CirclePanel1, buttons[i])) b->setVisible(shown);
        const ExtraMealButtonTexts t = ExtraMealButton(i, shown, startUp);
        if (QToolButton* jc = jcButtons_[size_t(i)]) {
            jc->setText(t.caption);
            jc->setToolTip(t.hint);
        }
        if (auto* p = child<QWidget>(&w_, panels[i])) p->setFixedWidth(t.panelWidth);
    }
    shownDay().snackButtonsShown = extraMeals_;
}

void PlanUi::LoadExtraMealButtons() {
    extraMeals_ = ReadStartupExtraMeals();
    applyExtraMeals(true);
}

void PlanUi::ApplyWorkspaceExtraMeals() {
    extraMeals_ = ReadWorkspaceExtraMeals();
    applyExtraMeals(false);
    ArrangeMealButtons();
    // Read from Options.ini while the day is empty: the day's own file then
    // gives the same snacks once it holds foods. A file that cannot be
    // written leaves the buttons as shown.
    KeepShownSnacks(shownDay().currentTab);
}

void PlanUi::ArrangeMealButtons() {
    // The column lays the buttons out; the numbers size the frame around them.
    const MealButtonsLayout l = ::ArrangeMealButtons(extraMeals_);
    w_.CirclePanel1->setFixedHeight(l.circleHeight);
    // The box spans the shown snacks, from the first one down by its
    // height; placed once the column has laid the buttons out.
    if (jcBox_) {
        jcBox_->setVisible(l.boxVisible);
        jcBox_->resize(w_.CirclePanel1->width(), l.boxHeight);
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (const char* n : {"FlatButton_JC1", "FlatButton_JC2", "FlatButton_JC3"})
                    if (auto* b = child<QWidget>(w_.CirclePanel1, n); b && !b->isHidden()) {
                        jcBox_->setGeometry(0, b->y() - 4, w_.CirclePanel1->width(), jcBox_->height());
                        jcBox_->lower();
                        return;
                    }
            },
            Qt::QueuedConnection);
    }
    results_.SizeMealEnergyPage(extraMeals_);
}

void PlanUi::JcButtonClick(int i) {
    ExtraMealFlags shown = extraMeals_;
    shown[size_t(i)] = !shown[size_t(i)];
    // Stored first: a button the day's settings do not keep is not shown.
    if (!SaveWorkspaceExtraMeals(shown)) {
        prompter().message(QStringLiteral("运行提示"), QStringLiteral("设置保存失败：") + WorkspaceExtraMealsFile(),
                           MsgIcon::Critical, MbOk, MbOk);
        return;
    }
    extraMeals_ = shown;
    applyExtraMeals(false);
    ArrangeMealButtons();
}

void PlanUi::RefreshResultPages() {
    results_.RefreshResultPages(ResultDays(), 0);
}

// --- PlanGridsView ---------------------------------------------------------------------------

void PlanUi::ShowMealCaption(const QString& meal) {
    w_.Panel_CB->setText(meal);
    if (const QString b = MealButtonName(meal); !b.isEmpty()) w_.PressButton(b);
}

void PlanUi::EnableControl(const QString& objectName, bool on) {
    // A widget found is kept by its name: a name that is no menu item walks
    // the whole window twice, for each of some ten controls a meal sets.
    QPointer<QWidget>& control = controls_[objectName];
    if (!control || control->objectName() != objectName) {
        if (QAction* a = w_.menuItem(objectName)) {
            a->setEnabled(on);
            return;
        }
        control = w_.findChild<QWidget*>(objectName);
    }
    if (control) control->setEnabled(on);
}

// --- FoodNutrientsView / RecalcView / FoodEntryHost --------------------------------------------

void PlanUi::ShowPickList(const PickListRequest& request) {
    if (showPickList) {
        // Given up: a typed name waits in its row to be refined.
        if (!showPickList(request)) pickListMissing_ = true;
        return;
    }
    // Until the pick list is part of the program, say why nothing was entered.
    pickListMissing_ = true;
    prompter().message(QStringLiteral("运行提示"),
                       QStringLiteral("有多个食物与输入的名称相符，本次没有录入。\r请输入更完整的食物名称，"
                                      "或用[录入食物]从列表中选择。"),
                       MsgIcon::Information, MbOk, MbOk);
}

void PlanUi::AddListedFood(int target) {
    if (TDataModule1* dm = DataModule1()) dm->Page_AddCY(target);
}

void PlanUi::OpenOptionsDialog() {
    if (w_.hooks.OpenOptionsDialog) w_.hooks.OpenOptionsDialog(1);
}

void PlanUi::ApplyDefaultSettings() {
    if (w_.hooks.ApplyDefaultSettings) w_.hooks.ApplyDefaultSettings();
}

bool PlanUi::CheckMealForEntry() {
    return ::CheckMealForEntry();
}

void PlanUi::ResetDishGridOptions() {
    w_.DBGrid_M->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
}

void PlanUi::FocusFoodAmount() {
    w_.DBGrid1->setFocus();
    w_.SelectFoodGridColumn(1);
    w_.DBGrid1->edit(w_.DBGrid1->currentIndex());
}

// --- Docked entry windows ---------------------------------------------------------------------

void PlanUi::EntryButtonClick(int kind) {
    RunState& rs = runState();
    if (rs.shown.onSummary()) {
        prompter().message(QStringLiteral("运行提示"), QStringLiteral("在“汇总”工作区中不能录入数据"),
                           MsgIcon::Warning, MbOk, MbOk);
        return;
    }
    if (rs.shown.currentMeal == kAllDay && !rs.config.labelMode()) {
        prompter().message(QStringLiteral("操作提示"), QStringLiteral("请点击左边餐别按钮，选择餐别。"),
                           MsgIcon::Warning, MbOk, MbOk);
        return;
    }
    QPushButton* buttons[] = {w_.Btn_LRsw, w_.Btn_SLsw, w_.Btn_LRcy};
    QPushButton* own = buttons[kind - 1];
    std::optional<BusyScope> amountOff(std::in_place, BusyMark::AmountRecalcOff);
    if (own->property("Tag").toInt() == 1) {
        CloseEntryWindows();
    } else {
        openEntryWindow(kind);
        if (kind == DishEntryKind) {
            if (TDataModule1* dm = DataModule1()) dm->GridsReady();
            if (TDataModule1* dm = DataModule1(); dm && rs.shown.currentDishRecNo >= 1)
                dm->DBTable_MCY0.setRecNo(rs.shown.currentDishRecNo);
            w_.DBGrid_M->setFocus();
        } else {
            w_.DBGrid1->setFocus();
        }
        if (EntryWindowOpen() && dockedKind_ == kind) {
            for (QPushButton* b : buttons) b->setProperty("Tag", b == own ? 1 : 0);
            if (kind != DishEntryKind) {
                appendFoodRow();
                w_.EnableMenuItem(QStringLiteral("N2_AddSW"), kind != FoodEntryKind);
                w_.EnableMenuItem(QStringLiteral("N2_AddQSW"), kind != QuickEntryKind);
            }
        }
    }
    amountOff.reset();
    if (TDataModule1* dm = DataModule1()) dm->UserMovedOn();
}

void PlanUi::openEntryWindow(int kind) {
    RunState& rs = runState();
    TDataModule1* dm = DataModule1();
    if (!dm) return;
    rs.shown.currentDishRecNo = dm->DBTable_MCY0.RecNo();
    DbTable& source = rs.shown.entryMode == DishMode ? dm->DBTable_MCY0 : dm->DBTable_CY0;
    const QString rowMeal = source.Active() && !source.IsEmpty() && source.FindField(Field::Meal)
                                ? source.FieldByName(Field::Meal).asString()
                                : QString();
    if (!rowMeal.isEmpty()) {
        rs.shown.currentMeal = rowMeal;
        w_.Panel_CB->setText(rowMeal);
    }
    if (rs.shown.entryMode == DishMode && !::CheckMealForEntry()) return;
    if (rs.shown.currentMeal != kAllDay && !rs.config.labelMode()) {
        const QString b = MealButtonName(rs.shown.currentMeal);
        if (!b.isEmpty()) w_.PressButton(b);
        ChooseMeal(rs.shown.currentMeal);
    }
    dockEntryWindow(kind);
}

void PlanUi::dockEntryWindow(int kind) {
    RunState& rs = runState();
    TDataModule1* dm = DataModule1();
    if (rs.shown.onSummary() || !dm) return;
    if (rs.config.labelMode()) {
        if (rs.shown.currentMeal != kAllDay) {
            w_.PressButton(QStringLiteral("FlatButton_0"));
            ::SelectMeal(kAllDay);
        }
    } else if (rs.shown.currentMeal == kAllDay && dm->DBTable_MCY0.IsEmpty()) {
        w_.PressButton(QStringLiteral("FlatButton_BF"));
        ::SelectMeal(QStringLiteral("早餐"));
    }
    DbTable& table = rs.shown.entryMode == DishMode ? dm->DBTable_MCY0 : dm->DBTable_CY0;
    const int rec = table.Active() ? table.RecNo() : 0;

    const std::function<QWidget*(QWidget*)>* factory = kind == FoodEntryKind    ? &createFoodEntryWindow
                                                       : kind == QuickEntryKind ? &createQuickEntryWindow
                                                                                : &createDishEntryWindow;
    if (!docked_.isNull() && dockedKind_ == kind) {
        // Still open after the panel was folded away (编辑): show it again.
        prepareEntryPanel();
        docked_->show();
    } else {
        // The new window first: when it cannot be built the docked one stays.
        QWidget* win = *factory ? (*factory)(w_.Panel_SWLR) : nullptr;
        if (!win) return;
        releaseDocked();
        prepareEntryPanel();
        win->setParent(w_.Panel_SWLR);
        win->setWindowFlags(Qt::Widget);
        w_.Panel_SWLR->layout()->addWidget(win);
        docked_ = win;
        dockedKind_ = kind;
        win->show();
    }
    if (kind == DishEntryKind) {
        if (table.Active()) table.Last();
    }
    if (table.Active() && rec >= 1 && table.State() == DbState::Browse) table.setRecNo(rec);
}

void PlanUi::prepareEntryPanel() {
    foldPending_ = false;
    w_.Panel15->hide();
    w_.tTabSet_Show->hide();
    w_.ToolbarButton->hide();
    w_.StatusBarPro1->hide();
    w_.ShowEntryPanel();
    w_.SetFoodGridButton(false);
    if (shownDay().entryMode == DishMode) w_.DBGrid_M->setProperty("ellipsisColumn0", false);
}

void PlanUi::appendFoodRow() {
    TDataModule1* dm = DataModule1();
    if (!dm || !dm->DBTable_CY0.Active()) return;
    dm->DBTable_CY0.Append();
    w_.StartNewFoodRowEntry();
}

void PlanUi::releaseDocked() {
    if (docked_.isNull()) return;
    QWidget* win = docked_;
    docked_ = nullptr;
    dockedKind_ = 0;
    win->close();
    // Out of the panel at once; freed when control is back in the event loop
    // (this may run from one of the window's own buttons).
    win->hide();
    win->setParent(nullptr);
    win->deleteLater();
}

void PlanUi::CloseEntryWindows() {
    foldPending_ = false;
    releaseDocked();
    w_.SetFoodGridButton(true);
    w_.DBGrid_M->setProperty("ellipsisColumn0", true);
    w_.FoldEntryPanel();
}

void PlanUi::RequestFoldEntryPanel() {
    if (std::exchange(foldPending_, true)) return;
    QTimer::singleShot(0, this, [this] {
        if (std::exchange(foldPending_, false)) runCommand([this] { w_.FoldEntryPanel(); });
    });
}

// --- Grids -------------------------------------------------------------------------------------

void PlanUi::DeleteDishClick() {
    ::DeleteCurrentDish();
}

void PlanUi::DeleteFoodClick(bool ask) {
    TDataModule1* dm = DataModule1();
    const QString name = dm && dm->DBTable_CY0.Active() && !dm->DBTable_CY0.IsEmpty()
                             ? dm->DBTable_CY0.FieldByName(Field::Name).asString()
                             : QString();
    ::DeleteCurrentFood(ask, name);
}

void PlanUi::MoveDishClick(const QString& meal) {
    ::MoveCurrentDishToMeal(meal);
}

void PlanUi::ClearWorkspaceClick() {
    ::ClearWorkspace();
}

void PlanUi::FoodGridDoubleClick() {
    RunState& rs = runState();
    if (rs.shown.leftPage == 1) {
        foodGridEnter(0, {});  // the category-view warning
        return;
    }
    if (rs.shown.onSummary()) return;
    appendFoodRow();
}

void PlanUi::DishGridDoubleClick() {
    RunState& rs = runState();
    TDataModule1* dm = DataModule1();
    if (!dm) return;
    if (rs.shown.leftPage == 1) {
        foodGridEnter(0, {});
        return;
    }
    if (rs.shown.onSummary()) {
        dm->DBTable_MCY7.Append();
        return;
    }
    dm->currentDishName.clear();
    dm->DBTable_MCY0.Append();
    w_.SetDishGridEditOptions();
    // The editor opens on the new row, not on the row the grid showed as current.
    editTableRow(w_.DBGrid_M, dm->DBTable_MCY0, 0);
}

void PlanUi::editTableRow(QTableView* grid, DbTable& table, int column) {
    QAbstractItemModel* m = grid->model();
    grid->setFocus();
    if (!m || !table.Active()) return;
    const int row = table.currentRow();
    if (row < 0 || row >= m->rowCount()) return;
    grid->setCurrentIndex(m->index(row, column));
    grid->edit(grid->currentIndex());
}

// --- Dish grid and the grid commands ----------------------------------------------------------

void PlanUi::DBGrid_MKeyPress() {
    if (::CheckMealForEntry()) DishNameEntered();
}

void PlanUi::DishNameEntered() {
    RunState& rs = runState();
    TDataModule1* dm = DataModule1();
    if (!dm || rs.shown.onSummary()) return;
    DbTable& dishes = dm->DBTable_MCY0;
    if (!dishes.Active()) return;
    const bool hasRow = !dishes.IsEmpty() || dishes.State() == DbState::Insert;
    const QString name = hasRow ? dishes.FieldByName(Field::DishName).asString() : QString();
    dm->currentDishName = name;
    // The data module's events rewrite the links or drop an unnamed row.
    if (dishes.State() == DbState::Edit || dishes.State() == DbState::Insert) dishes.Post();
    int dishRec = 0, foodRec = 0;
    ::SaveRecordPositions(dishRec, foodRec);
    rs.shown.currentDishRecNo = dishRec;
    rs.shown.currentFoodRecNo = foodRec;
    if (!name.isEmpty()) {
        // 搜索录入: the dish library is asked first.
        if (!rs.config.dishEntryNormal && findLibraryDish) findLibraryDish(name);
        ::FilterFoodsByDish();
        w_.EnableSaveMenus(true);
        ::RestoreRecordPositions(rs.shown.currentDishRecNo, rs.shown.currentFoodRecNo);
    }
    // The foods of the dish are typed next.
    w_.DBGrid1->setFocus();
    w_.SelectFoodGridColumn(0);
    if (w_.DBGrid1->model() && w_.DBGrid1->model()->rowCount() > 0)
        w_.DBGrid1->edit(w_.DBGrid1->currentIndex());
}

void PlanUi::DBGrid_MEditButtonClick() {
    if (shownDay().currentMeal == kAllDay) {
        prompter().message(QStringLiteral("操作提示"), QStringLiteral("请点击左边餐别按钮，选择餐别。"),
                           MsgIcon::Warning, MbOk, MbOk);
        return;
    }
    if (showDishNameEntry) showDishNameEntry();
}

void PlanUi::N63Click() {
    RunState& rs = runState();
    if (!rs.config.labelMode() && RefuseInCategoryView()) return;
    if (TDataModule1* dm = DataModule1()) editTableRow(w_.DBGrid_M, dm->DBTable_MCY0, 0);
}

void PlanUi::N52Click() {
    RunState& rs = runState();
    if (!rs.config.labelMode() && RefuseInCategoryView()) return;
    const int column = w_.DBGrid1->currentIndex().column() == 1 ? 1 : 0;
    if (TDataModule1* dm = DataModule1()) editTableRow(w_.DBGrid1, dm->DBTable_CY0, column);
}

void PlanUi::fcImageBtn7Click() {
    TDataModule1* dm = DataModule1();
    const bool named = dm && dm->DBTable_CY0.Active() && !dm->DBTable_CY0.IsEmpty() &&
                       !dm->DBTable_CY0.FieldByName(Field::Name).asString().isEmpty();
    // A row without a name goes without a question.
    DeleteFoodClick(named);
}

void PlanUi::fcImageBtn_DelClick() {
    TDataModule1* dm = DataModule1();
    if (dm && dm->DBTable_MCY0.Active() && !dm->DBTable_MCY0.IsEmpty()) DeleteDishClick();
}

void PlanUi::N2_ToScClick() {
    if (showMoveFood) showMoveFood();
}

std::optional<double> PlanUi::DBGrid1EditButtonClick(int column) {
    RunState& rs = runState();
    const QString title = QStringLiteral("运行提示");
    if (rs.shown.onSummary()) {
        prompter().message(title, QStringLiteral("在“汇总”工作区中不能录入数据"), MsgIcon::Warning, MbOk,
                           MbOk);
        return std::nullopt;
    }
    if (rs.shown.currentMeal == kAllDay) {
        prompter().message(title, QStringLiteral("先点击左边餐别按钮，选择餐别。"), MsgIcon::Warning, MbOk,
                           MbOk);
        return std::nullopt;
    }
    std::optional<double> result;
    if (column == 0) {
        if (TDataModule1* dm = DataModule1()) dm->GridsReady();
        if (showQuickEntry) showQuickEntry();
        quickEntryUsed_ = true;
    } else if (column == 1) {
        TDataModule1* dm = DataModule1();
        const QString name = dm && dm->DBTable_CY0.Active() && !dm->DBTable_CY0.IsEmpty()
                                 ? dm->DBTable_CY0.FieldByName(Field::Name).asString()
                                 : QString();
        if (name.isEmpty()) {
            prompter().message(title, QStringLiteral(" 要先录入食物名称！"), MsgIcon::Warning, MbOk, MbOk);
            QMetaObject::invokeMethod(
                this, [this] { w_.SelectFoodGridColumn(0); }, Qt::QueuedConnection);
        } else if (!quickEntryUsed_) {
            const QVariant amount = dm->DBTable_CY0.FieldByName(Field::Amount).value();
            const double start = amount.isValid() && !amount.isNull() ? amount.toDouble() : 0;
            std::optional<double> v;
            if (runCalculator) {
                v = runCalculator(start);
            } else {
                RxCalculator calc(start, &w_);
                if (calc.exec() == QDialog::Accepted) v = calc.value();
            }
            if (v) {
                result = CalculatorAmount(*v);
                if (result) dm->UserMovedOn();  // the change recomputes
            }
        }
    }
    quickEntryUsed_ = false;
    return result;
}

void PlanUi::RxCalculator1Change(double value) {
    const std::optional<double> amount = CalculatorAmount(value);
    TDataModule1* dm = DataModule1();
    if (!amount || !dm || !dm->DBTable_CY0.Active() || dm->DBTable_CY0.IsEmpty()) return;
    dm->UserMovedOn();
    QAbstractItemModel* m = w_.DBGrid1->model();
    const int row = dm->DBTable_CY0.currentRow();
    if (m && row >= 0) storeCell(m->index(row, 1), *amount);
}

bool PlanUi::storeCell(const QModelIndex& cell, const QVariant& value) {
    QAbstractItemModel* m = const_cast<QAbstractItemModel*>(cell.model());
    if (!m) return false;
    if (m == w_.DBGrid1->model() && cell.column() == 1 && value.isValid() && !value.isNull()) {
        if (const std::optional<QString> why = AmountRefusal(value.toDouble())) {
            // The row keeps its amount and the values computed from it.
            prompter().message(QStringLiteral("运行提示"), *why, MsgIcon::Warning, MbOk, MbOk);
            return false;
        }
    }
    TDataModule1* dm = DataModule1();
    if (dm && m == &dm->DataSource_CY0 && cell.column() == 1)
        return enterAmount(cell.row(), value);
    return m->setData(cell, value);
}

bool PlanUi::enterAmount(int row, const QVariant& amount) {
    // The entry and the pages read the same settings files many times over.
    const LookupHold lookups;
    TDataModule1& dm = *DataModule1();
    // The page and days as they were when the amount was typed.
    const int page = results_.CurrentResultPage();
    const int days = ResultDays();
    const AmountEntry e = EnterAmount(dm, row, amount, {results_.PlanPageShown()});
    if (e.computed) {
        // The pages from the kept sums; a full refresh while they are not current.
        if (!e.keptPages || !results_.ShowKeptPages(page, days)) RefreshResultPages();
    }
    if (e.moveOn) dm.Append_CYs(e.recNo);
    return e.written;
}

void PlanUi::watchFoodSelection() {
    QItemSelectionModel* s = w_.DBGrid1->selectionModel();
    if (!s || s == watchedSelection_) return;
    watchedSelection_ = s;
    // A new cell of the food grid takes amounts again (the column-enter step).
    connect(s, &QItemSelectionModel::currentChanged, this, [] {
        if (TDataModule1* dm = DataModule1()) dm->UserMovedOn();
    });
}

void PlanUi::typedNameEntered(const QString& typed) {
    pickListMissing_ = false;
    foodGridEnter(0, typed);
    if (!pickListMissing_) return;
    pickListMissing_ = false;
    // Nothing was entered: the typed name stays in its row for the user to refine.
    TDataModule1* dm = DataModule1();
    if (!dm || !dm->DBTable_CY0.Active()) return;
    DbTable& foods = dm->DBTable_CY0;
    if (foods.State() == DbState::Browse) {
        foods.Last();
        if (foods.IsEmpty() || !foods.FieldByName(Field::Name).asString().isEmpty())
            foods.Append();
    }
    editTableRow(w_.DBGrid1, foods, 0);
    // The editor just opened; after a modal pick list the window may take
    // the focus back only later, so it is found in the grid.
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : w_.DBGrid1->viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        if (e->isVisible()) editor = e;
    if (editor) editor->setText(typed);
}

bool PlanUi::foodGridEnter(int column, const QString& typed) {
    return ::FoodGridEnter(column, typed, std::exchange(amountEnterPending_, false));
}

void PlanUi::committedAmount(int column) {
    foodGridEnter(column, {});
}

// An empty grid has no cell for a key to act on: Down, Insert or a typed
// character start its first row as a double click does, the character
// being the first of the new name.
bool PlanUi::startRowByKey(QTableView* grid, const QKeyEvent& key) {
    if (!grid->model() || grid->model()->rowCount() > 0) return false;
    const QString text = key.text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!typed && key.key() != Qt::Key_Down && key.key() != Qt::Key_Insert) return false;
    runCommand([&] {
        if (grid == w_.DBGrid1)
            FoodGridDoubleClick();
        else
            DishGridDoubleClick();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (typed && editor && editor->parentWidget() == grid->viewport()) editor->setText(text);
    });
    return true;
}

bool PlanUi::inFoodGrid(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == w_.DBGrid1 || widget->parentWidget() == w_.DBGrid1->viewport());
}

bool PlanUi::eventFilter(QObject* watched, QEvent* event) {
    QTableView* food = w_.DBGrid1;
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only the Enter right after a computed amount is used up by it: a
            // character typed into the food grid first (a calculator's amount
            // leaves the flag for the next key) makes the next Enter the user's.
            if (amountEnterPending_ && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter &&
                !key->text().isEmpty() && inFoodGrid(watched))
                amountEnterPending_ = false;
            if ((watched == food || watched == w_.DBGrid_M) &&
                startRowByKey(static_cast<QTableView*>(watched), *key))
                return true;
            if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) break;
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget) break;
            const int column = food->currentIndex().column();
            auto* editor = qobject_cast<QLineEdit*>(widget);
            if (editor && editor->parentWidget() == food->viewport()) {
                if (column == 0) {
                    // The typed name is searched, not stored as it was typed.
                    const QString typed = editor->text().trimmed();
                    QMetaObject::invokeMethod(
                        food, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
                    QMetaObject::invokeMethod(
                        this, [this, typed] { runCommand([&] { typedNameEntered(typed); }); },
                        Qt::QueuedConnection);
                    return true;
                }
                // The delegate commits first; the Enter is taken after it.
                pendingEnterColumn_ = column;
                break;
            }
            if (editor && editor->parentWidget() == w_.DBGrid_M->viewport()) {
                // The delegate stores the name first; the Enter is taken after it.
                if (w_.DBGrid_M->currentIndex().column() == 0) pendingDishEnter_ = true;
                break;
            }
            // An editor's Enter travels on to its grid; the commit handles it there.
            if (widget == w_.DBGrid_M && !pendingDishEnter_) {
                if (w_.DBGrid_M->currentIndex().column() == 0) {
                    runCommand([this] { DBGrid_MKeyPress(); });
                    return true;
                }
                break;
            }
            if (widget == food && pendingEnterColumn_ < 0) {
                QString typed;
                if (column == 0) typed = food->currentIndex().data().toString();
                runCommand([&] { foodGridEnter(column, typed); });
                return true;
            }
            break;
        }
        case QEvent::InputMethod:
            // Characters composed by an input method are typed keys too.
            if (amountEnterPending_ && inFoodGrid(watched) &&
                !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
                amountEnterPending_ = false;
            break;
        case QEvent::MouseButtonDblClick:
            // A double click anywhere in a grid starts a new row; it never
            // opens the editor of the row under the mouse.
            if (watched == food->viewport()) {
                runCommand([this] { FoodGridDoubleClick(); });
                return true;
            }
            if (watched == w_.DBGrid_M->viewport()) {
                runCommand([this] { DishGridDoubleClick(); });
                return true;
            }
            break;
        case QEvent::FocusIn:
            if (watched == food) {
                if (TDataModule1* dm = DataModule1()) {
                    dm->GridsReady();
                    dm->UserMovedOn();
                }
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

// --- Installation ------------------------------------------------------------------------------

PlanUi& InstallPlanUi(TSotra30& w, PlanResultPages& pages) {
    PlanResultPages* results = &pages;
    auto* ui = new PlanUi(w, pages);
    new PlanMenus(w, *ui);
    g_planUi = ui;
    setPlanGridsView(ui);
    setFoodNutrientsView(ui);
    setRecalcView(ui);
    if (TDataModule1* dm = DataModule1()) InstallRecalcHooks(*dm);

    ui->watchFoodSelection();
    // A row pressed in a grid (either button) becomes the table's current
    // row, so the commands that act on "the current" food or dish act on it.
    for (QTableView* grid : {w.DBGrid1, w.DBGrid_M}) {
        connectCommand(grid, &QAbstractItemView::pressed, grid, [grid](const QModelIndex& index) {
            auto* model = qobject_cast<DbTableModel*>(grid->model());
            DbTable* t = model ? model->table() : nullptr;
            if (!index.isValid() || !t || !t->Active() || t->currentRow() == index.row()) return;
            // The empty row waiting for the next entry goes, as a grid
            // leaving an untouched new row does; a row being typed stays.
            if (t->State() != DbState::Browse && !t->Modified()) t->Cancel();
            if (t->State() == DbState::Browse && index.row() < t->RecordCount()) t->setRecNo(index.row() + 1);
        });
    }
    InstallWeeklySummary(w);

    Sotra30Hooks& h = w.hooks;
    h.SelectMeal = [ui](const QString& meal) { ui->SelectMeal(meal); };
    h.LoadExtraMealButtons = [ui] { ui->LoadExtraMealButtons(); };
    h.ArrangeMealButtons = [ui] { ui->ArrangeMealButtons(); };
    h.ApplyWorkspaceExtraMeals = [ui] { ui->ApplyWorkspaceExtraMeals(); };
    h.PostWorkspaceEdits = [] { ::PostWorkspaceEdits(); };
    h.FlatSpeedButton_Mov1Click = [] { WriteButtonMov(programConfig().dishEntryNormal); };
    h.EntryWindowOpen = [ui] { return ui->EntryWindowOpen(); };
    h.CloseEntryWindows = [ui] { ui->CloseEntryWindows(); };
    h.ClearResultPanels = [results] { results->ClearResultPanels(); };
    h.ClearResultCharts = [results] { results->ClearResultCharts(); };
    h.RefreshResultPages = [ui, results](int days, int flag) {
        // Binding the grids anew gives them a new selection model.
        ui->watchFoodSelection();
        results->RefreshResultPages(days, flag);
    };
    h.UpdateResultPageTitles = [results] { results->UpdateResultPageTitles(); };
    h.UnpackBaseData = [] { return ::UnpackBaseData(); };
    h.OpenUserFoodFile = [] { ::OpenUserFoodFile(); };
    h.LoadFoodNames = [] { LoadWorkingFoodNames(); };
    h.LoadDishNames = [] { ::LoadDishNames(); };
    return *ui;
}

PlanUi* planUi() {
    return g_planUi;
}

FoodEntryHost* planFoodEntryHost() {
    return g_planUi;
}
