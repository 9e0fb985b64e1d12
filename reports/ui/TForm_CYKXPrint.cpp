/*
 * Dialog that edits and prints the dish nutrition sheet, with tabs for choosing dishes by
 * category, for extra foods and a note, and for page margins. A DishSheetEditor owned by the
 * dialog does the data work: FormCreate opens it, it holds the print marks and lists, and it is
 * closed exactly once, from closeEvent or from the destructor, as guarded by closed_. The
 * extra-food grid edits the data module's DataSou_CYPE model directly. Its name cells open the
 * food picker, and Enter on an amount calls EnterExtraFoodAmount. Preview and print read every
 * setting from the widgets and build a new report each time.
 */
#include "reports/ui/TForm_CYKXPrint.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "library/ui/TForm_SWIn.h"
#include "platform/CommandGuard.h"
#include "platform/DbTableModel.h"
#include "platform/ui/Command.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumberDelegate.h"
#include "platform/ui/Widgets.h"
#include "reports/DishSheetReport.h"
#include "reports/ReportPrinter.h"

namespace {


// The name column's editor with its ellipsis: the food picker for this row.
class SheetNameDelegate : public QStyledItemDelegate {
public:
    // The callback is stored once and shared by every editor this delegate creates, as the action
    // of their ellipsis button.
    SheetNameDelegate(std::function<void()> button, QObject* parent)
        : QStyledItemDelegate(parent), button_(std::move(button)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The base delegate still moves the text between this line edit and the model, because
        // only the editor's look is changed here.
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        AddCellEditButton(e, parent, button_);
        return e;
    }

private:
    std::function<void()> button_;
};

QSpinBox* marginBox(QWidget* parent, const char* name) {
    auto* b = named(new QSpinBox(parent), name);
    // QSpinBox clamps setValue to this range, so a stored margin outside it is shown at the
    // nearest limit.
    b->setRange(kSheetMarginMin, kSheetMarginMax);
    return b;
}

}  // namespace

TForm_CYKXPrint::TForm_CYKXPrint(TDataModule1& dm, FoodEntryHost& host, const QStringList& captions,
                                 QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      host_(host),
      captions_(captions),
      editor_(std::make_unique<DishSheetEditor>(dm)) {
    setObjectName(QStringLiteral("Form_CYKXPrint"));
    setWindowTitle(QStringLiteral("菜肴营养标签编辑窗口"));
    // Freed on close. closeEvent and the destructor can both run, and closed_ keeps editor_->Close
    // to one call.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* main = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("打印标题："), this));
    Edit1 = named(new QLineEdit(this), "Edit1");
    titleRow->addWidget(Edit1, 1);
    main->addLayout(titleRow);

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(buildChoosePage(), QStringLiteral("选择菜肴名称"));
    PageControl1->addTab(buildExtraPage(), QStringLiteral("编辑辅助内容"));
    PageControl1->addTab(buildPagePage(), QStringLiteral("页面设置"));
    main->addWidget(PageControl1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    fcShapeBtn4 = NewPushButton(this, QStringLiteral("保 存"), "fcShapeBtn4");
    fcShapeBtn1 = NewPushButton(this, QStringLiteral("预 览"), "fcShapeBtn1");
    fcShapeBtn3 = NewPushButton(this, QStringLiteral("打 印"), "fcShapeBtn3");
    fcShapeBtn2 = NewPushButton(this, QStringLiteral("放 弃"), "fcShapeBtn2");
    for (QPushButton* b : {fcShapeBtn4, fcShapeBtn1, fcShapeBtn3, fcShapeBtn2}) buttons->addWidget(b);
    main->addLayout(buttons);

    // "保 存" has no effect: the sheet's settings are only ever read.
    connectCommand(fcShapeBtn1, &QPushButton::clicked, this, [this] { fcShapeBtn3Click(true); });
    connectCommand(fcShapeBtn3, &QPushButton::clicked, this, [this] { fcShapeBtn3Click(false); });
    connectCommand(fcShapeBtn2, &QPushButton::clicked, this, [this] { close(); });
    resize(760, 560);
    runCommand([this] { FormCreate(); });
}

TForm_CYKXPrint::~TForm_CYKXPrint() {
    // An open food picker is deleted together with the dialog.
    if (picker_) delete picker_.data();
    // Covers a destruction that has no closeEvent before it, for example when the owner is
    // deleted, so the editor is still closed.
    if (!closed_) {
        closed_ = true;
        runCommand([this] { editor_->Close(); });
    }
}

QWidget* TForm_CYKXPrint::buildChoosePage() {
    auto* page = new QWidget(this);
    auto* l = new QGridLayout(page);
    auto* group = new QButtonGroup(page);
    group->setExclusive(true);
    auto* column = new QVBoxLayout;
    const QStringList captions = SheetButtonCaptions();
    // SheetButtonCaptions must supply at least 8 captions. Each button has id i + 1 in the
    // exclusive group, and its click passes the same 1-based tag.
    for (int i = 0; i < 8; ++i) {
        auto* b = NewPushButton(page, captions[i], QStringLiteral("FlatSpeedButton_L%1").arg(i + 1).toLatin1().constData());
        b->setCheckable(true);
        b->setToolTip(QStringLiteral("点击选择菜肴类别"));
        group->addButton(b, i + 1);
        FlatSpeedButton_L[size_t(i)] = b;
        column->addWidget(b);
        connectCommand(b, &QPushButton::clicked, this, [this, i] { FlatSpeedButton_L1Click(i + 1); });
    }
    column->addStretch();
    l->addLayout(column, 0, 0, 3, 1);

    l->addWidget(new QLabel(QStringLiteral("选择菜肴名称："), page), 0, 1);
    CheckListBox1 = named(new QListWidget(page), "CheckListBox1");
    l->addWidget(CheckListBox1, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("已选菜肴："), page), 0, 2);
    ListBox1 = named(new QListWidget(page), "ListBox1");
    l->addWidget(ListBox1, 1, 2);

    auto* bottom = new QHBoxLayout;
    SpeedButton1 = NewPushButton(page, QStringLiteral("选项还原"), "SpeedButton1");
    bottom->addWidget(SpeedButton1);
    bottom->addStretch();
    auto* selectorLabel = new QLabel(QStringLiteral("改变报表右端营养素名称"), page);
    bottom->addWidget(selectorLabel);
    ComboBox1 = named(new QComboBox(page), "ComboBox1");
    // The choices come from RightColumnNames, and FormCreate selects the stored one by its
    // position in this list.
    ComboBox1->addItems(RightColumnNames());
    const QString hint = QStringLiteral("报表右端的一项营养素名称，可随用户需要而改变。");
    ComboBox1->setToolTip(hint);
    selectorLabel->setToolTip(hint);
    bottom->addWidget(ComboBox1);
    l->addLayout(bottom, 2, 1, 1, 2);

    connectCommand(CheckListBox1, &QListWidget::itemChanged, this,
                   [this](QListWidgetItem* item) { CheckListBox1ClickCheck(item); });
    connectCommand(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    return page;
}

QWidget* TForm_CYKXPrint::buildExtraPage() {
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    auto* extra = new QHBoxLayout;
    FJSWBox1 = named(new QCheckBox(QStringLiteral("报表底行附加食物："), page), "FJSWBox1");
    Edit2 = named(new QLineEdit(page), "Edit2");
    extra->addWidget(FJSWBox1);
    extra->addWidget(Edit2, 1);
    l->addLayout(extra);

    DBGrid_CYM = named(new GridView(page), "DBGrid_CYM");
    DbTableModel& model = dm_.DataSou_CYPE;
    // The model is the data module's shared DataSou_CYPE. Its columns and headers are set here, on
    // the shared model itself.
    model.setColumns({Field::Name, Field::Amount});
    model.setHeaderData(0, Qt::Horizontal, QStringLiteral("附加食物名称"));
    model.setHeaderData(1, Qt::Horizontal, QStringLiteral("用量(g)"));
    DBGrid_CYM->setModel(&model);
    DBGrid_CYM->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid_CYM->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid_CYM->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    DBGrid_CYM->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid_CYM->setItemDelegateForColumn(
        0, new SheetNameDelegate([this] { DBGrid_CYMEditButtonClick(); }, DBGrid_CYM));
    // Formats and edits the amount column. The delegate is owned by the grid.
    auto* amount = new NumberDelegate({}, DBGrid_CYM);
    DBGrid_CYM->setItemDelegateForColumn(1, amount);
    DBGrid_CYM->installEventFilter(this);
    l->addWidget(DBGrid_CYM, 1);
    // Enter in the amount editor closes it with SubmitModelCache.
    connectCommand(amount, &QAbstractItemDelegate::closeEditor, this,
                   [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                       // Only an editor closed by Enter enters the amount. An editor closed in any
                       // other way, such as by losing focus, does not.
                       if (hint == QAbstractItemDelegate::SubmitModelCache) DBGrid_CYMKeyPress();
                   });
    connectCommand(DBGrid_CYM->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& current, const QModelIndex&) {
                       // Keeps the table's current record on the grid row, but only while
                       // browsing, so an edit in progress is never moved. RecNo is 1-based, so row
                       // 0 becomes RecNo 1.
                       DbTable& t = dm_.DBTable_CYPE;
                       if (current.isValid() && t.Active() && t.State() == DbState::Browse &&
                           current.row() < t.RecordCount())
                           t.setRecNo(current.row() + 1);
                   });

    auto* note = new QHBoxLayout;
    FJSWBox2 = named(new QCheckBox(QStringLiteral("报表底行附加说明："), page), "FJSWBox2");
    Edit3 = named(new QLineEdit(page), "Edit3");
    note->addWidget(FJSWBox2);
    note->addWidget(Edit3, 1);
    l->addLayout(note);
    Memo1 = named(new QPlainTextEdit(page), "Memo1");
    l->addWidget(Memo1, 1);
    return page;
}

QWidget* TForm_CYKXPrint::buildPagePage() {
    auto* page = new QWidget(this);
    auto* l = new QGridLayout(page);
    TopPrint = marginBox(page, "TopPrint");
    BottomPrint = marginBox(page, "BottomPrint");
    LeftPrint = marginBox(page, "LeftPrint");
    RightPrint = marginBox(page, "RightPrint");
    // The rows are laid out in this order, 0 to 3, and the next row takes the spare height. The
    // captions are UTF-8 char arrays, hence fromUtf8.
    const std::pair<const char*, QSpinBox*> rows[] = {
        {"上边距", TopPrint}, {"下边距", BottomPrint}, {"左边距", LeftPrint}, {"右边距", RightPrint}};
    int r = 0;
    for (const auto& [caption, box] : rows) {
        l->addWidget(new QLabel(QString::fromUtf8(caption), page), r, 0);
        l->addWidget(box, r, 1);
        l->addWidget(new QLabel(QStringLiteral("（mm）"), page), r, 2);
        ++r;
    }
    l->setRowStretch(r, 1);
    l->setColumnStretch(3, 1);
    return page;
}

void TForm_CYKXPrint::FormCreate() {
    // The working library is not refreshed from CYLib/: the library window's
    // unsaved edits stay what the sheet shows.
    editor_->Open();
    const DishSheetSettings s = ReadDishSheetSettings();
    // indexOf gives -1 when the stored name is not in the list. That leaves the combo box with no
    // item selected, and sheetSettings then reads an empty selector.
    ComboBox1->setCurrentIndex(int(RightColumnNames().indexOf(s.selector)));
    FJSWBox1->setChecked(s.extraFoods);
    FJSWBox2->setChecked(s.note);
    Edit1->setText(s.title);
    Edit2->setText(s.extraTitle);
    Edit3->setText(s.noteTitle);
    TopPrint->setValue(s.top);
    BottomPrint->setValue(s.bottom);
    LeftPrint->setValue(s.left);
    RightPrint->setValue(s.right);
    // The chosen list stays empty until a category button is clicked, even if dishes are already
    // marked.
    ListBox1->clear();
}

// Takes a snapshot of the current widgets in the form the report builder reads.
DishSheetSettings TForm_CYKXPrint::sheetSettings() const {
    DishSheetSettings s;
    s.selector = ComboBox1->currentText();
    s.extraFoods = FJSWBox1->isChecked();
    s.note = FJSWBox2->isChecked();
    s.title = Edit1->text();
    s.extraTitle = Edit2->text();
    s.noteTitle = Edit3->text();
    s.top = TopPrint->value();
    s.bottom = BottomPrint->value();
    s.left = LeftPrint->value();
    s.right = RightPrint->value();
    return s;
}

void TForm_CYKXPrint::fillChosenList() {
    ListBox1->clear();
    ListBox1->addItems(editor_->MarkedDishNames());
}

void TForm_CYKXPrint::FlatSpeedButton_L1Click(int tag) {
    // The button's 1-based tag and the captions give the category. category_ keeps it.
    category_ = SheetButtonCategory(tag, captions_);
    const QList<ListedDish> dishes = editor_->DishesOfCategory(category_);
    // Blocks itemChanged so that setting each item's check state does not re-mark the dish.
    const QSignalBlocker quiet(CheckListBox1);
    CheckListBox1->clear();
    for (const ListedDish& d : dishes) {
        auto* item = new QListWidgetItem(d.name, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(d.marked ? Qt::Checked : Qt::Unchecked);
    }
    fillChosenList();
}

void TForm_CYKXPrint::CheckListBox1ClickCheck(QListWidgetItem* item) {
    if (!item) return;
    // Makes the clicked row the current one before the mark changes.
    CheckListBox1->setCurrentItem(item);
    editor_->UpdatePrintMarks(item->text(), item->checkState() == Qt::Checked);
    // The same name in this category is another row of the list.
    const QSignalBlocker quiet(CheckListBox1);
    // Every row with the same text gets the new state. The blocker keeps these changes from
    // re-entering this handler.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->text() == item->text()) CheckListBox1->item(i)->setCheckState(item->checkState());
    fillChosenList();
}

void TForm_CYKXPrint::SpeedButton1Click() {
    editor_->ClearPrintMarks();
    // An exclusive group refuses to uncheck its checked button, so exclusivity is dropped while
    // the button is unchecked and then restored.
    for (QPushButton* b : FlatSpeedButton_L)
        if (b->group()) {
            b->group()->setExclusive(false);
            b->setChecked(false);
            b->group()->setExclusive(true);
        }
    // -1 means no category is shown, so the dish list stays empty until a button is clicked.
    category_ = -1;
    const QSignalBlocker quiet(CheckListBox1);
    CheckListBox1->clear();
    fillChosenList();
}

void TForm_CYKXPrint::DBGrid_CYMEditButtonClick() {
    // Only one picker exists at a time: a second click brings the open one to the front.
    if (picker_) {
        picker_->raise();
        return;
    }
    auto* w = new TForm_SWIn(dm_, host_, this);
    w->picker().setTarget(PickTarget::DishSheet);
    picker_ = w;
    w->show();
}

void TForm_CYKXPrint::DBGrid_CYMKeyPress() {
    editor_->EnterExtraFoodAmount();
}

void TForm_CYKXPrint::fcShapeBtn3Click(bool preview) {
    const DishSheetContent content = editor_->Content(sheetSettings(), Memo1->toPlainText());
    // Built fresh for each run: the marks, the foods and the date may have changed.
    const Report report = BuildDishSheetReport(content);
    if (preview)
        reportPrinter().preview(report);
    else
        reportPrinter().print(report);
    // After the first preview or print, 放弃 reads 返回, but it still only closes the dialog.
    fcShapeBtn2->setText(QStringLiteral("返 回"));
}

void TForm_CYKXPrint::closeEvent(QCloseEvent* event) {
    if (!closed_) {
        closed_ = true;
        // An open food picker is closed together with the sheet.
        if (picker_) picker_->close();
        runCommand([this] { editor_->Close(); });
    }
    QDialog::closeEvent(event);
}

bool TForm_CYKXPrint::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the amount cell without its editor open. An open editor's
    // Enter reaches the grid too, passed up unhandled, before the editor's
    // text is committed: the delegate's closeEditor handles that one.
    if (watched == DBGrid_CYM && event->type() == QEvent::KeyPress && QApplication::focusWidget() == DBGrid_CYM &&
        DBGrid_CYM->currentIndex().column() == 1) {
        // Return and Enter are consumed here; every other key goes on to the grid.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runCommand([this] { DBGrid_CYMKeyPress(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the editor without a modal loop. The returned window frees itself when it is closed.
TForm_CYKXPrint* OpenDishSheetEditor(QWidget* owner, TDataModule1& dm, FoodEntryHost& host,
                                     const QStringList& captions) {
    auto* w = new TForm_CYKXPrint(dm, host, captions, owner);
    w->show();
    return w;
}
