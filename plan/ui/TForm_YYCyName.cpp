/*
 * Builds the finished-dish entry panel and the two windows that host it. DishEntryPanel lays out
 * seventeen category buttons, a name search, a one-column dish list and the total controls, and
 * hands every action to the DishEntry it owns, which keeps the chosen dish and its totals; the
 * panel then redraws from it in showSelected. The docked TForm_YYCyName and the modal TForm_CYName
 * each run panel->FormShow on their first show only, and call entry().FormClose in their
 * destructor only if that show happened. The factory functions at the end connect each window to
 * PlanUi: the dish library opener, the save menus and folding of the entry panel.
 */
#include "plan/ui/TForm_YYCyName.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_numbers.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/ProgressBarSink.h"
#include "core/ui/TSotra30.h"
#include "plan/PlanGrids.h"
#include "plan/ui/PlanUi.h"
#include "platform/ui/Command.h"
#include "platform/DbTable.h"
#include "platform/Prompter.h"
#include "platform/ui/Widgets.h"

// The kind decides the button object names, the caption of Btn_Enter and whether the modal-only
// controls (连续录入 and the four nutrient rows) exist at all.
DishEntryPanel::DishEntryPanel(DishEntry::Kind kind, TDataModule1& dm, QWidget* parent)
    : QWidget(parent), kind_(kind), entry_(std::make_unique<DishEntry>(dm, kind)) {
    setObjectName(QStringLiteral("DishEntryPanel"));
    const bool docked = kind == DishEntry::Kind::Docked;
    auto* main = new QHBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);

    auto* buttonBox = new QGridLayout;
    // Buttons 0..16 are laid out two per row (i = 5 lands at row 2, column 1); docked names run
    // FSButton_0..FSButton_16 and modal names SButton_1..SButton_17, so i = 3 is FSButton_3 or
    // SButton_4. Only button 16 gets its caption here; buildButtons gives the others theirs.
    for (int i = 0; i <= 16; ++i) {
        const QString name = docked ? QStringLiteral("FSButton_%1").arg(i) : QStringLiteral("SButton_%1").arg(i + 1);
        FSButton[i] = named(new QPushButton(i == 16 ? QStringLiteral("全部") : QString(), this), name);
        FSButton[i]->setCheckable(true);
        // Not auto-exclusive: CategoryClick and FormShow set the checked state of all seventeen
        // buttons themselves, and the docked search clears all of them.
        FSButton[i]->setAutoExclusive(false);
        buttonBox->addWidget(FSButton[i], i / 2, i % 2);
        connectCommand(FSButton[i], &QPushButton::clicked, this, [this, i] { CategoryClick(i); });
    }
    main->addLayout(buttonBox, 2);

    auto* listBox = new QVBoxLayout;
    auto* search = new QHBoxLayout;
    Edit1 = named(new QLineEdit(this), QStringLiteral("Edit1"));
    SpeedButton_CZ = named(new QPushButton(QStringLiteral("查找"), this), QStringLiteral("SpeedButton_CZ"));
    search->addWidget(Edit1, 1);
    search->addWidget(SpeedButton_CZ);
    listBox->addLayout(search);
    Label_Count = named(new QLabel(this), QStringLiteral("Label_Count"));
    listBox->addWidget(Label_Count);
    StringGrid1 = named(new QTableWidget(0, 1, this), QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter sees Enter on the list before the table does, so eventFilter can enter or move
    // focus instead.
    StringGrid1->installEventFilter(this);
    listBox->addWidget(StringGrid1, 1);
    main->addLayout(listBox, 3);

    auto* right = new QVBoxLayout;
    xpCheckBox1 = named(new QCheckBox(QStringLiteral("实际总量"), this), QStringLiteral("xpCheckBox1"));
    Panel_SJZL = named(new QLabel(this), QStringLiteral("Panel_SJZL"));
    xpCheckBox2 = named(new QCheckBox(QStringLiteral("设定总量"), this), QStringLiteral("xpCheckBox2"));
    CalcEdit1 = named(new QLineEdit(this), QStringLiteral("CalcEdit1"));
    CalcEdit1->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Watched for the modal window's double click, which enters the dish.
    CalcEdit1->installEventFilter(this);
    right->addWidget(xpCheckBox1);
    right->addWidget(Panel_SJZL);
    right->addWidget(xpCheckBox2);
    right->addWidget(CalcEdit1);
    ProgressBar1 = named(new QProgressBar(this), QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    right->addWidget(ProgressBar1);
    // In the docked window CheckBox_LX, DBText_Y and Lab stay nullptr, so any code that touches
    // them must first check the kind, as showSelected does.
    if (!docked) {
        CheckBox_LX = named(new QCheckBox(QStringLiteral("连续录入"), this), QStringLiteral("CheckBox_LX"));
        right->addWidget(CheckBox_LX);
        auto* values = new QGridLayout;
        const char* heads[] = {"能量(Kcal)", "蛋白质(g)", "脂肪(g)", "碳水化合物(g)"};
        for (int i = 0; i < 4; ++i) {
            values->addWidget(new QLabel(QString::fromUtf8(heads[i]), this), i, 0);
            // Names follow the index: i = 0 gives DBText_Y02 and Lab1, i = 3 gives DBText_Y05 and
            // Lab4.
            DBText_Y[i] = named(new QLabel(this), QStringLiteral("DBText_Y0%1").arg(i + 2));
            Lab[i] = named(new QLabel(this), QStringLiteral("Lab%1").arg(i + 1));
            values->addWidget(DBText_Y[i], i, 1);
            values->addWidget(Lab[i], i, 2);
        }
        right->addLayout(values);
    }
    Btn_Enter = named(new QPushButton(docked ? QStringLiteral("录入") : QStringLiteral("选定"), this),
                      QStringLiteral("Btn_Enter"));
    Btn_CYBase = named(new QPushButton(QStringLiteral("编辑"), this), QStringLiteral("Btn_CYBase"));
    Btn_Close = named(new QPushButton(QStringLiteral("关闭"), this), QStringLiteral("Btn_Close"));
    right->addWidget(Btn_Enter);
    right->addWidget(Btn_CYBase);
    right->addStretch();
    right->addWidget(Btn_Close);
    main->addLayout(right, 1);
    // The sink drives ProgressBar1 during EnterDish; EnterDish hides the bar again whatever the
    // outcome.
    bar_ = std::make_unique<ProgressBarSink>(ProgressBar1);
    // Enter belongs to the box or list that has the focus; in the modal
    // window a default button would take it a second time.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    connectCommand(SpeedButton_CZ, &QPushButton::clicked, this, [this] { SpeedButton_CZClick(); });
    connectCommand(Edit1, &QLineEdit::returnPressed, this, [this] { SpeedButton_CZClick(); });
    // In the docked window, with the set total ticked, a click moves focus straight to the total
    // box so a number can be typed; the modal window does this on Enter in eventFilter instead.
    connectCommand(StringGrid1, &QTableWidget::cellClicked, this, [this] {
        SelectCurrent();
        if (kind_ == DishEntry::Kind::Docked && xpCheckBox2->isChecked()) CalcEdit1->setFocus();
    });
    connectCommand(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { EnterDish(); });
    connectCommand(xpCheckBox1, &QCheckBox::clicked, this, [this] { xpCheckBox1Click(); });
    connectCommand(xpCheckBox2, &QCheckBox::clicked, this, [this] { xpCheckBox2Click(); });
    connectCommand(CalcEdit1, &QLineEdit::returnPressed, this, [this] { EnterDish(); });
    // textEdited fires only on typing, not on the setText in showSelected; text that ParseSetTotal
    // rejects leaves the entry's set total as it was.
    connect(CalcEdit1, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (const auto v = ParseSetTotal(t)) entry_->setSetTotal(*v);
    });
    connectCommand(Btn_Enter, &QPushButton::clicked, this, [this] { EnterDish(); });
}

DishEntryPanel::~DishEntryPanel() = default;

bool DishEntryPanel::FormShow() {
    RunState& rs = runState();
    const bool docked = kind_ == DishEntry::Kind::Docked;
    // 16 stands for 全部. The docked window turns any negative category into 16, the modal one only
    // -1; any other value outside 0..15 still ends up as 全部 in the check step below.
    if (docked ? rs.shown.currentDishCategory < 0 : rs.shown.currentDishCategory == -1) rs.shown.currentDishCategory = 16;
    // Called from the show event, outside any command: the boundary sits here,
    // and the window is set up whatever the tables did.
    bool ok = false;
    // A failing entry_->FormShow leaves ok false: the buttons, checks, count and total choice are
    // still set up, but the list is not filled.
    runCommand([&] { ok = entry_->FormShow(); });
    buildButtons();
    if (ok) {
        runCommand([&] {
            showNames(entry_->ButtonDBAppend(rs.shown.currentDishCategory));
            SelectCurrent();
        });
    }
    for (int i = 0; i <= 16; ++i) FSButton[i]->setChecked(false);
    categoryCaption_ = QStringLiteral("全部");
    // The button is found by matching category in buttons_, since a button index and its category
    // number can differ; if none matches, no button is checked and the caption stays 全部.
    if (rs.shown.currentDishCategory >= 0 && rs.shown.currentDishCategory < 16) {
        for (const DishCategoryButton& b : buttons_)
            if (b.category == rs.shown.currentDishCategory) {
                FSButton[b.button]->setChecked(true);
                categoryCaption_ = b.caption;
            }
    } else {
        FSButton[16]->setChecked(true);
    }
    showCount(categoryCaption_);
    // The stored XZZL value 1, also the default, means the actual total; any other value means the
    // set total.
    applyTotalChoice(ReadOptionInteger(QStringLiteral("CYBase"), QStringLiteral("XZZL"), 1) != 1);
    if (!docked) Edit1->setFocus();
    return ok;
}

// Buttons 0..15 are blanked and hidden before the captions are read; button 16 is never hidden. On
// a failed read the warning carries Error 010 (docked) or 011 (modal), and an empty buttons_ makes
// every click show 全部.
void DishEntryPanel::buildButtons() {
    for (int i = 0; i < 16; ++i) {
        FSButton[i]->setText(QString());
        FSButton[i]->hide();
    }
    QStringList captions;
    if (!ReadDishCategoryCaptions(captions)) {
        prompter().warn(QString(), kind_ == DishEntry::Kind::Docked ? QStringLiteral(".lbs 文件丢失.[Error 010]")
                                                                   : QStringLiteral(".lbs 文件丢失.[Error 011]"));
        buttons_.clear();
        return;
    }
    buttons_ = kind_ == DishEntry::Kind::Docked ? DockedCategoryButtons(captions) : ModalCategoryButtons(captions);
    for (const DishCategoryButton& b : buttons_) {
        FSButton[b.button]->setText(b.caption);
        FSButton[b.button]->show();
    }
}

// Maps the clicked button to its category through buttons_; a button with no entry, such as 16,
// keeps category 16 and caption 全部. The choice is also written to the shown day.
void DishEntryPanel::CategoryClick(int button) {
    int category = 16;
    QString caption = QStringLiteral("全部");
    for (const DishCategoryButton& b : buttons_)
        if (b.button == button) {
            category = b.category;
            caption = b.caption;
        }
    // Exactly the clicked button stays checked.
    for (int i = 0; i <= 16; ++i) FSButton[i]->setChecked(i == button);
    shownDay().currentDishCategory = category;
    categoryCaption_ = caption;
    showNames(entry_->ButtonDBAppend(category));
    SelectCurrent();
    // With 12 rows listed, the button's tooltip reads " 此类菜肴数量：12 ".
    FSButton[button]->setToolTip(QStringLiteral(" 此类菜肴数量：") + QString::number(StringGrid1->rowCount()) + u' ');
    showCount(caption);
}

void DishEntryPanel::showCount(const QString& caption) {
    const QString count = QString::number(StringGrid1->rowCount());
    // With caption 全部 and 30 rows: docked "全部: 30 种", modal "  全部:  30 种菜肴".
    Label_Count->setText(kind_ == DishEntry::Kind::Docked
                             ? caption + QStringLiteral(": ") + count + QStringLiteral(" 种")
                             : QStringLiteral("  ") + caption + QStringLiteral(":  ") + count + QStringLiteral(" 种菜肴"));
}

// Only the docked window clears the category checks. FindDish runs even for empty text, but then
// the return comes before the list or count change.
void DishEntryPanel::SpeedButton_CZClick() {
    if (kind_ == DishEntry::Kind::Docked)
        for (int i = 0; i <= 16; ++i) FSButton[i]->setChecked(false);
    const QString text = Edit1->text();
    const QStringList hits = entry_->FindDish(text);
    if (text.isEmpty()) return;
    showNames(hits);
    // The count follows the list: no category is chosen now, the text is.
    showCount(QStringLiteral("“") + text + QStringLiteral("”"));
    if (!hits.isEmpty() && kind_ == DishEntry::Kind::Docked) StringGrid1->setFocus();
}

void DishEntryPanel::showNames(const QStringList& names) {
    // Making row 0 current does not tell the entry; FormShow and CategoryClick follow with
    // SelectCurrent.
    StringGrid1->clearContents();
    StringGrid1->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i) StringGrid1->setItem(i, 0, new QTableWidgetItem(names[i]));
    if (!names.isEmpty()) StringGrid1->setCurrentCell(0, 0);
}

// With no current row the entry is told an empty name.
void DishEntryPanel::SelectCurrent() {
    const QTableWidgetItem* item = StringGrid1->currentItem();
    entry_->SelectDish(item ? item->text() : QString());
    showSelected();
}

// Both totals are redrawn from the entry. In the modal window a missing stored value blanks its
// label, while a missing scaled value leaves the Lab text it had.
void DishEntryPanel::showSelected() {
    Panel_SJZL->setText(FloatToText(entry_->actualTotal()));
    CalcEdit1->setText(FloatToText(entry_->setTotal()));
    if (kind_ != DishEntry::Kind::Modal) return;
    const std::array<std::optional<QString>, 4> stored = entry_->StoredDishNutrients();
    const std::array<std::optional<QString>, 4> scaled = entry_->ShowDishNutrients();
    for (int i = 0; i < 4; ++i) {
        DBText_Y[i]->setText(stored[size_t(i)].value_or(QString()));
        if (scaled[size_t(i)]) Lab[i]->setText(*scaled[size_t(i)]);
    }
}

// Exactly one of the two boxes ends up ticked, and the total box is editable only under the set
// total.
void DishEntryPanel::applyTotalChoice(bool setTotal) {
    xpCheckBox1->setChecked(!setTotal);
    xpCheckBox2->setChecked(setTotal);
    CalcEdit1->setReadOnly(!setTotal);
    // Inactive-looking under the actual total, white under the set total.
    CalcEdit1->setStyleSheet(setTotal ? QStringLiteral("background: white;") : QString());
}

// The stored choice follows the box that ends up ticked, so the next show
// ticks the same one.
void DishEntryPanel::xpCheckBox1Click() {
    // The two boxes act as one switch: unticking 实际总量 chooses the set total. The value written, 2
    // for set and 1 for actual, is the one FormShow reads back.
    const bool setTotal = !xpCheckBox1->isChecked();
    applyTotalChoice(setTotal);
    WriteOptionInteger(QStringLiteral("CYBase"), QStringLiteral("XZZL"), setTotal ? 2 : 1);
}

void DishEntryPanel::xpCheckBox2Click() {
    const bool setTotal = xpCheckBox2->isChecked();
    applyTotalChoice(setTotal);
    WriteOptionInteger(QStringLiteral("CYBase"), QStringLiteral("XZZL"), setTotal ? 2 : 1);
}

// The name comes from the current row, or is empty without one. outcome starts as NoDish, so when
// the call does not reach the assignment the entry counts as not done.
bool DishEntryPanel::EnterDish() {
    const QTableWidgetItem* item = StringGrid1->currentItem();
    const QString name = item ? item->text() : QString();
    // The bar hides and the panel shows the dish whatever the entry did; only
    // an entry that went through tells the window.
    DishEntry::Outcome outcome = DishEntry::Outcome::NoDish;
    runCommand([&] { outcome = entry_->EnterDish(name, xpCheckBox2->isChecked(), CalcEdit1->text(), bar_.get()); });
    ProgressBar1->hide();
    showSelected();
    const bool done = outcome == DishEntry::Outcome::Entered;
    // Only an entry that went through emits entered, which the modal window answers in afterEntry.
    if (done) emit entered();
    return done;
}

bool DishEntryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter on the list is always consumed. In the modal window under the set total it selects
        // the row and moves focus to the total box, but only when the command succeeds; otherwise
        // it enters the dish at once.
        if (watched == StringGrid1 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (kind_ == DishEntry::Kind::Modal && xpCheckBox2->isChecked()) {
                if (runCommand([this] { SelectCurrent(); })) CalcEdit1->setFocus();
            } else {
                runCommand([this] { EnterDish(); });
            }
            return true;
        }
    }
    // The double click is acted on but not consumed, so the box still receives it.
    if (watched == CalcEdit1 && kind_ == DishEntry::Kind::Modal && event->type() == QEvent::MouseButtonDblClick)
        runCommand([this] { EnterDish(); });
    return QWidget::eventFilter(watched, event);
}

// --- Docked window -------------------------------------------------------------------

TForm_YYCyName::TForm_YYCyName(TDataModule1& dm, QWidget* parent) : QWidget(parent) {
    // WA_DeleteOnClose frees the window on close, and its destructor then runs FormClose when the
    // window had been shown.
    setObjectName(QStringLiteral("Form_YYCyName"));
    setWindowTitle(QStringLiteral("成品菜肴库录入窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    panel = new DishEntryPanel(DishEntry::Kind::Docked, dm, this);
    l->addWidget(panel);
    // Only the docked window sets checkMeal.
    panel->entry().checkMeal = [] { return CheckMealForEntry(); };
    // The fold request goes out before the close, while the window still exists.
    connectCommand(panel->Btn_Close, &QPushButton::clicked, this, [this] {
        emit foldRequested();
        close();
    });
    connectCommand(panel->Btn_CYBase, &QPushButton::clicked, this, [this] { editClick(); });
}

TForm_YYCyName::~TForm_YYCyName() {
    if (shown_) panel->entry().FormClose();
}

void TForm_YYCyName::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // shown_ keeps FormShow to the first show, so showing the window again after a hide does not
    // reload it; only the docked window clears currentDishName.
    if (shown_) return;
    shown_ = true;
    if (TDataModule1* dm = DataModule1()) dm->currentDishName.clear();
    panel->FormShow();
}

// After a yes, openDishLibrary is called before the close; with the opener from openLibraryAfter
// the library waits until this window has been destroyed.
void TForm_YYCyName::editClick() {
    if (!prompter().askYesNo(QString(), QStringLiteral("在编辑成品菜肴库前，需关闭菜肴录入窗口\r\r继续吗？"))) return;
    if (openDishLibrary) openDishLibrary();
    emit foldRequested();
    close();
}

// --- Modal window --------------------------------------------------------------------

TForm_CYName::TForm_CYName(TDataModule1& dm, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_CYName"));
    setWindowTitle(QStringLiteral("成品菜肴库录入窗口"));
    // Kept above the main window while open.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* l = new QVBoxLayout(this);
    panel = new DishEntryPanel(DishEntry::Kind::Modal, dm, this);
    l->addWidget(panel);
    Label_Done = named(new QLabel(QStringLiteral("录入完成"), this), QStringLiteral("Label_Done"));
    Label_Done->hide();
    l->addWidget(Label_Done);
    connect(panel, &DishEntryPanel::entered, this, &TForm_CYName::afterEntry);
    // 关闭 rejects, so exec returns without an entry.
    connectCommand(panel->Btn_Close, &QPushButton::clicked, this, [this] { reject(); });
    connectCommand(panel->Btn_CYBase, &QPushButton::clicked, this, [this] { editClick(); });
}

TForm_CYName::~TForm_CYName() {
    if (shown_) panel->entry().FormClose();
}

void TForm_CYName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    panel->FormShow();
}

// Without 连续录入 the first entry accepts and closes the dialog; with it the dialog stays and shows
// 录入完成 for 1000 ms. The timer is bound to the label, so it is dropped if the label is gone first.
void TForm_CYName::afterEntry() {
    if (!panel->CheckBox_LX->isChecked()) {
        accept();
        return;
    }
    Label_Done->show();
    QTimer::singleShot(1000, Label_Done, &QLabel::hide);
}

// reject only ends exec; the dialog still exists, so an opener from openLibraryAfter opens the
// library when ShowDishNameEntry's dialog goes out of scope.
void TForm_CYName::editClick() {
    if (!prompter().askYesNo(QString(), QStringLiteral("在打开成品菜肴库前，将要关闭本窗口\r\r继续吗？"))) return;
    reject();
    if (openDishLibrary) openDishLibrary();
}

// --- Factory -------------------------------------------------------------------------

namespace {

// "编辑" asks for the dish library once the asking window is gone: its own
// closing closes the dish tables the library window opens.
std::function<void()> openLibraryAfter(QObject* asking, PlanUi& ui) {
    // Calling the returned function only connects to the asking window's destroyed signal; the
    // library opens when that window is destroyed.
    return [asking, &ui] {
        // PlanUi as the context: a program that ends meanwhile opens nothing.
        QObject::connect(asking, &QObject::destroyed, &ui, [&ui] {
            if (ui.openDishLibrary) ui.openDishLibrary();
        });
    };
}

}  // namespace

// Returns nullptr without a data module; otherwise the window gets the deferred library opener,
// save-menu enabling on the main window and folding of the entry panel.
QWidget* CreateDishEntryWindow(QWidget* parent, PlanUi& ui) {
    TDataModule1* dm = DataModule1();
    if (!dm) return nullptr;
    auto* f = new TForm_YYCyName(*dm, parent);
    f->openDishLibrary = openLibraryAfter(f, ui);
    TSotra30& w = ui.window();
    f->panel->entry().enableSaveMenus = [&w] { w.EnableSaveMenus(true); };
    connectCommand(f, &TForm_YYCyName::foldRequested, &ui, [&ui] { ui.RequestFoldEntryPanel(); });
    return f;
}

void ShowDishNameEntry(PlanUi& ui) {
    TDataModule1* dm = DataModule1();
    // Nothing opens without a data module or while the shown meal is kAllDay.
    if (!dm || shownDay().currentMeal == kAllDay) return;
    TSotra30& w = ui.window();
    // The dialog lives on the stack, so its destruction at the end of this function is what lets a
    // pending library request open.
    TForm_CYName f(*dm, &w);
    f.openDishLibrary = openLibraryAfter(&f, ui);
    f.panel->entry().enableSaveMenus = [&w] { w.EnableSaveMenus(true); };
    f.exec();
}

void InstallDishEntryWindow(PlanUi& ui) {
    ui.createDishEntryWindow = [&ui](QWidget* parent) { return CreateDishEntryWindow(parent, ui); };
    // createDishEntryWindow is always replaced, while showDishNameEntry is set only when empty, so
    // a handler already there is kept.
    if (!ui.showDishNameEntry) ui.showDishNameEntry = [&ui] { ShowDishNameEntry(ui); };
}
