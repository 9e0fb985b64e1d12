/*
 * Dialog for making dish labels. Its three columns (category buttons, dish lists, settings and
 * commands) are built in code and connected to commands, and FormCreate then loads the categories,
 * the signature and the saved label settings. Choosing a category or running a search fills the
 * check list. Ticking an item sets that dish's print mark, and the chosen list is filled only from
 * MarkedDishNames, so it also shows dishes marked in other categories. Each setting is written to
 * the options as soon as it changes. PrintLabels turns the marked dishes into cards, with a
 * cancellable progress box for large selections, and prints or previews them in the chosen style.
 */
#include "reports/ui/TForm_CYBQ.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Sotra30Frame.h"
#include "core/Unit_Pub_settings.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"
#include "reports/LabelReports.h"
#include "reports/ReportPrinter.h"

namespace {

// Title of every prompt this dialog shows.
const QString kTitle = QStringLiteral("提示");

// A sheet of more dishes than this shows its progress and can be cancelled.
constexpr int kProgressFrom = 20;

}  // namespace

TForm_CYBQ::TForm_CYBQ(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_CYBQ"));
    setWindowTitle(QStringLiteral("制作膳食标签"));
    // The dialog frees itself when it closes, so RunDishLabelMaker never deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 520);
    auto* main = new QHBoxLayout(this);
    main->addWidget(buildCategoryButtons());
    main->addLayout(buildDishLists(), 1);
    main->addLayout(buildSettingsAndCommands());
    connectCommands();
    // FormCreate runs only after every widget exists and is connected.
    runCommand([this] { FormCreate(); });
}

// Left: the category buttons.
QScrollArea* TForm_CYBQ::buildCategoryButtons() {
    ScrollBox1 = named(new QScrollArea(this), "ScrollBox1");
    auto* box = new QWidget;
    auto* bl = new QVBoxLayout(box);
    // The 16 buttons match the size of SButton. Auto-exclusive buttons share one parent, so they
    // behave like radio buttons. The Tag set here is only the index; LoadCategoryButtons replaces
    // it with a category number or -1.
    for (int i = 0; i < 16; ++i) {
        auto* b = NewPushButton(box, QString(), qPrintable(QStringLiteral("SButton_%1").arg(i)));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setProperty("Tag", i);
        SButton[size_t(i)] = b;
        bl->addWidget(b);
    }
    // Auto-exclusive buttons cannot all be unchecked with setChecked(false). FindDishes instead
    // checks this hidden button, which releases every visible category button.
    SButton_99 = NewPushButton(box, QString(), "SButton_99");
    SButton_99->setCheckable(true);
    SButton_99->setAutoExclusive(true);
    SButton_99->hide();
    bl->addWidget(SButton_99);
    bl->addStretch();
    ScrollBox1->setWidget(box);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFixedWidth(140);
    return ScrollBox1;
}

// Middle: the dishes of the category and the chosen dishes.
QGridLayout* TForm_CYBQ::buildDishLists() {
    auto* mid = new QGridLayout;
    mid->addWidget(new QLabel(QStringLiteral("菜肴列表")), 0, 0);
    mid->addWidget(new QLabel(QStringLiteral("已选菜肴")), 0, 1);
    // CheckListBox1 lists the dishes of the shown category or of a search, each with a check box.
    // ListBox1 lists the marked dishes.
    CheckListBox1 = named(new QListWidget(this), "CheckListBox1");
    ListBox1 = named(new QListWidget(this), "ListBox1");
    mid->addWidget(CheckListBox1, 1, 0);
    mid->addWidget(ListBox1, 1, 1);
    FlatButton1 = NewPushButton(this, QStringLiteral("全部选择"), "FlatButton1");
    FlatButton2 = NewPushButton(this, QStringLiteral("重新选择"), "FlatButton2");
    mid->addWidget(FlatButton1, 2, 0);
    mid->addWidget(FlatButton2, 2, 1);
    auto* search = new QHBoxLayout;
    Edit1 = named(new QLineEdit(this), "Edit1");
    SpeedButton_CZ = NewPushButton(this, QStringLiteral("查找"), "SpeedButton_CZ");
    search->addWidget(Edit1);
    search->addWidget(SpeedButton_CZ);
    mid->addLayout(search, 3, 0);
    Label_CName = named(new QLabel(this), "Label_CName");
    Label_LB = named(new QLabel(this), "Label_LB");
    auto* chosen = new QHBoxLayout;
    chosen->addWidget(Label_CName);
    chosen->addWidget(Label_LB);
    mid->addLayout(chosen, 3, 1);
    return mid;
}

// Right: the settings and the commands.
QVBoxLayout* TForm_CYBQ::buildSettingsAndCommands() {
    auto* right = new QVBoxLayout;
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    auto* page = new QWidget;
    auto* pl = new QVBoxLayout(page);
    ComboBox_Style = named(new QComboBox(page), "ComboBox_Style");
    ComboBox_Style->addItems({QStringLiteral("样式一"), QStringLiteral("样式二")});
    pl->addWidget(ComboBox_Style);
    pl->addWidget(buildBottomLineBox(page));
    pl->addWidget(buildTotalsBox(page));
    pl->addWidget(buildFontsBox(page));
    pl->addStretch();
    PageControl1->addTab(page, QStringLiteral("标签设置"));
    right->addWidget(PageControl1);
    ImageBtn_Preview = NewPushButton(this, QStringLiteral("预览"), "ImageBtn_Preview");
    ImageBtn_Print = NewPushButton(this, QStringLiteral("打印"), "ImageBtn_Print");
    ImageBtn_Canel = NewPushButton(this, QStringLiteral("关闭"), "ImageBtn_Canel");
    right->addWidget(ImageBtn_Preview);
    right->addWidget(ImageBtn_Print);
    right->addWidget(ImageBtn_Canel);
    return right;
}

QGroupBox* TForm_CYBQ::buildBottomLineBox(QWidget* page) {
    auto* bottom = new QGroupBox(QStringLiteral("底行显示"), page);
    auto* bg = new QVBoxLayout(bottom);
    RadioButton1 = named(new QRadioButton(QStringLiteral("显示菜肴特色"), bottom), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("显示软件签名"), bottom), "RadioButton2");
    Edit_QM = named(new QLineEdit(bottom), "Edit_QM");
    Edit_QM->setReadOnly(true);
    Edit_QM->setToolTip(QStringLiteral("修改软件签名，可在主窗口点击顶行[设置]->“软件签名”"));
    bg->addWidget(RadioButton1);
    bg->addWidget(RadioButton2);
    bg->addWidget(Edit_QM);
    return bottom;
}

QGroupBox* TForm_CYBQ::buildTotalsBox(QWidget* page) {
    auto* totals = new QGroupBox(QStringLiteral("营养成分"), page);
    auto* tg = new QVBoxLayout(totals);
    CheckBox1 = named(new QCheckBox(QStringLiteral("实际总量"), totals), "CheckBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("设定总量"), totals), "CheckBox2");
    tg->addWidget(CheckBox1);
    tg->addWidget(CheckBox2);
    return totals;
}

QGroupBox* TForm_CYBQ::buildFontsBox(QWidget* page) {
    auto* fonts = new QGroupBox(QStringLiteral("字体"), page);
    auto* fg = new QGridLayout(fonts);
    BitBtn1 = NewPushButton(fonts, QStringLiteral("菜名"), "BitBtn1");
    BitBtn2 = NewPushButton(fonts, QStringLiteral("其它"), "BitBtn2");
    Edit_Font1 = named(new QLineEdit(fonts), "Edit_Font1");
    Edit_Font2 = named(new QLineEdit(fonts), "Edit_Font2");
    Edit_Font1->setReadOnly(true);
    Edit_Font2->setReadOnly(true);
    fg->addWidget(BitBtn1, 0, 0);
    fg->addWidget(Edit_Font1, 0, 1);
    fg->addWidget(BitBtn2, 1, 0);
    fg->addWidget(Edit_Font2, 1, 1);
    return fonts;
}

void TForm_CYBQ::connectCommands() {
    for (int i = 0; i < 16; ++i)
        connectCommand(SButton[size_t(i)], &QPushButton::clicked, this, [this, i] { SButtonClick(i); });
    // itemChanged also fires when a check state changes. That is how ticking reaches ToggleDish,
    // and why every programmatic refill blocks this list's signals.
    connectCommand(CheckListBox1, &QListWidget::itemChanged, this,
                   [this](QListWidgetItem* item) { ToggleDish(item); });
    connectCommand(ListBox1, &QListWidget::itemClicked, this,
                   [this](QListWidgetItem* item) { ListBox1Click(item); });
    connectCommand(FlatButton1, &QPushButton::clicked, this, [this] { FlatButton1Click(); });
    connectCommand(FlatButton2, &QPushButton::clicked, this, [this] { FlatButton2Click(); });
    connectCommand(SpeedButton_CZ, &QPushButton::clicked, this, [this] { SpeedButton_CZClick(); });
    // Return in the search field does the same as the 查找 button.
    connectCommand(Edit1, &QLineEdit::returnPressed, this, [this] { SpeedButton_CZClick(); });
    // The mode numbers 1 and 2 are the values stored in the options.
    connectCommand(RadioButton1, &QRadioButton::clicked, this, [this] { setBottomMode(1); });
    connectCommand(RadioButton2, &QRadioButton::clicked, this, [this] { setBottomMode(2); });
    connectCommand(CheckBox1, &QCheckBox::clicked, this, [this] { setTotalMode(1); });
    connectCommand(CheckBox2, &QCheckBox::clicked, this, [this] { setTotalMode(2); });
    connectCommand(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connectCommand(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connectCommand(ImageBtn_Print, &QPushButton::clicked, this, [this] { PrintLabels(1); });
    connectCommand(ImageBtn_Preview, &QPushButton::clicked, this, [this] { PrintLabels(2); });
    connectCommand(ImageBtn_Canel, &QPushButton::clicked, this, [this] { close(); });
}

void TForm_CYBQ::FormCreate() {
    PageControl1->setCurrentIndex(0);
    LoadCategoryButtons();
    // Button 0 is checked, and the first shown category is listed. Category 0 is used when no
    // category has a caption.
    SButton[0]->setChecked(true);
    ShowCategoryDishes(categories_.shown.isEmpty() ? 0 : categories_.shown.first());
    Edit_QM->setText(ReadSignature());
    const LabelSettings s = LoadLabelSettings();
    RadioButton1->setChecked(s.bottomMode == 1);
    // Any stored value other than 1 counts as mode 2. For example, a stored 0 checks RadioButton2
    // and enables Edit_QM. totalMode below is read the same way.
    RadioButton2->setChecked(s.bottomMode != 1);
    Edit_QM->setEnabled(s.bottomMode != 1);
    CheckBox1->setChecked(s.totalMode == 1);
    CheckBox2->setChecked(s.totalMode != 1);
    Edit_Font1->setText(NameFontText(s));
    Edit_Font2->setText(s.otherFont);
}

void TForm_CYBQ::LoadCategoryButtons() {
    const LabelCategories c = ReadLabelCategories();
    // The categories_ member also keeps its previous value, so button Tags and Label_LB captions
    // stay consistent with each other.
    if (c.missing) {
        // The buttons keep the captions they showed.
        prompter().warn(kTitle, QStringLiteral("文件 CyButton.lbs 丢失 (Error: 0202)"));
        return;
    }
    categories_ = c;
    // Button k shows the k-th category that has a caption and lists that
    // category's dishes, so a gap in the category file shifts no button.
    for (int i = 0; i < 16; ++i) {
        QPushButton* b = SButton[size_t(i)];
        // Example: with 5 shown categories, buttons 0 to 4 get captions and the Tags c.shown[0] to
        // c.shown[4], while buttons 5 to 15 are hidden and get Tag -1.
        const bool shown = i < c.shown.size();
        b->setText(shown ? c.captions[c.shown[i]] : QString());
        b->setProperty("Tag", shown ? c.shown[i] : -1);
        b->setVisible(shown);
    }
    // The scroll content's minimum height follows the number of shown buttons, as computed by
    // CategoryScrollRange.
    ScrollBox1->widget()->setMinimumHeight(CategoryScrollRange(int(c.shown.size())));
}

void TForm_CYBQ::SButtonClick(int index) {
    const int category = SButton[size_t(index)]->property("Tag").toInt();
    // A Tag of -1 means the button has no category, so the lists stay as they are.
    if (category < 0) return;
    ShowCategoryDishes(category);
}

void TForm_CYBQ::fillCheckList(const QList<LabelDish>& dishes) {
    // Without the blocker, each new item's setCheckState would emit itemChanged, and ToggleDish
    // would rewrite print marks while the list is being built.
    const QSignalBlocker quiet(CheckListBox1);
    CheckListBox1->clear();
    for (const LabelDish& d : dishes) {
        auto* item = new QListWidgetItem(d.name, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(d.marked ? Qt::Checked : Qt::Unchecked);
    }
}

void TForm_CYBQ::fillChosenList() {
    ListBox1->clear();
    ListBox1->addItems(MarkedDishNames());
}

void TForm_CYBQ::ShowCategoryDishes(int category) {
    // The selected-dish labels are cleared because no chosen dish is selected after a category
    // change.
    shownCategory_ = category;
    Label_CName->clear();
    Label_LB->clear();
    ListBox1->clear();
    fillCheckList(CategoryDishes(category));
    fillChosenList();
}

void TForm_CYBQ::ToggleDish(QListWidgetItem* item) {
    if (!item) return;
    // The mark is set by the dish's name, the item's text.
    SetPrintMark(item->text(), item->checkState() == Qt::Checked);
    fillChosenList();
}

void TForm_CYBQ::FlatButton1Click() {
    QStringList names;
    {
        // The blocker prevents one ToggleDish call per item. All listed names are then marked with
        // a single MarkDishesNamed call and the chosen list is refilled once. Only the dishes
        // listed at the time are marked.
        const QSignalBlocker quiet(CheckListBox1);
        for (int i = 0; i < CheckListBox1->count(); ++i) {
            CheckListBox1->item(i)->setCheckState(Qt::Checked);
            names << CheckListBox1->item(i)->text();
        }
    }
    MarkDishesNamed(names);
    fillChosenList();
}

void TForm_CYBQ::FlatButton2Click() {
    // Clears the marks of every dish, not only those listed, and then returns to the first
    // category as FormCreate does.
    ClearPrintMarks();
    ListBox1->clear();
    SButton[0]->setChecked(true);
    ShowCategoryDishes(categories_.shown.isEmpty() ? 0 : categories_.shown.first());
}

void TForm_CYBQ::SpeedButton_CZClick() {
    // Only an empty field is refused; spaces are searched as typed.
    if (Edit1->text().isEmpty()) {
        prompter().warn(kTitle, QStringLiteral("请输入要查找的食物名"));
        return;
    }
    FindDishes(Edit1->text());
}

void TForm_CYBQ::FindDishes(const QString& text) {
    CheckListBox1->clear();
    // Checking the hidden SButton_99 releases the category buttons. A shownCategory_ of -1 marks
    // the list as search results.
    SButton_99->setChecked(true);
    shownCategory_ = -1;
    const QList<LabelDish> found = FindLabelDishes(text);
    fillCheckList(found);
    // The empty list stays on screen together with the notice.
    if (found.isEmpty()) prompter().info(kTitle, QStringLiteral(" 没有此菜肴"));
}

void TForm_CYBQ::ListBox1Click(QListWidgetItem* item) {
    if (!item) return;
    // A name without a category leaves both labels unchanged. A category outside the caption list
    // shows the name with an empty Label_LB.
    const std::optional<int> category = DishCategory(item->text());
    if (!category) return;
    Label_CName->setText(item->text());
    Label_LB->setText(*category >= 0 && *category < categories_.captions.size()
                          ? categories_.captions[*category]
                          : QString());
}

void TForm_CYBQ::setBottomMode(int mode) {
    // The two radio buttons are set by hand so that the stored mode and the widgets agree,
    // including when FormCreate has set them.
    RadioButton1->setChecked(mode == 1);
    RadioButton2->setChecked(mode != 1);
    Edit_QM->setEnabled(mode != 1);
    // Written immediately to section WordDot, key bottomMode. There is no separate save step.
    WriteOptionInteger(QStringLiteral("WordDot"), QStringLiteral("bottomMode"), mode);
}

void TForm_CYBQ::setTotalMode(int mode) {
    // The check boxes are not exclusive, so clicking a checked CheckBox1 first unchecks it.
    // setTotalMode(1) then checks it again and unchecks CheckBox2.
    CheckBox1->setChecked(mode == 1);
    CheckBox2->setChecked(mode != 1);
    WriteOptionInteger(QStringLiteral("CYBase"), QStringLiteral("XZZL"), mode);
}

void TForm_CYBQ::BitBtn1Click() {
    // The dialog always opens at 楷体, 36, bold, not at the stored font.
    QFontDialog dialog(QFont(QStringLiteral("楷体"), 36, QFont::Bold), this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const QFont f = dialog.selectedFont();
    // The family and point size are stored, and Edit_Font1 shows them as "size,family". Example:
    // 36 and 楷体 give "36,楷体".
    WriteOptionString(QStringLiteral("PrintCYBQ"), QStringLiteral("FontName1"), f.family());
    WriteOptionInteger(QStringLiteral("PrintCYBQ"), QStringLiteral("Size1"), f.pointSize());
    Edit_Font1->setText(QString::number(f.pointSize()) + QLatin1Char(',') + f.family());
}

void TForm_CYBQ::BitBtn2Click() {
    QFontDialog dialog(QFont(QStringLiteral("宋体"), 14, QFont::Bold), this);
    dialog.setObjectName(QStringLiteral("FontDialog2"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) return;
    const QFont f = dialog.selectedFont();
    // Only the face is kept: the other texts have sizes of their own.
    WriteOptionString(QStringLiteral("PrintCYBQ"), QStringLiteral("FontName2"), f.family());
    Edit_Font2->setText(QStringLiteral("14,") + f.family());
}

void TForm_CYBQ::PrintLabels(int mode) {
    const QStringList marked = MarkedDishNames();
    if (marked.isEmpty()) {
        prompter().info(kTitle, QStringLiteral("首先在“菜肴列表”中选择要打印的菜名"));
        return;
    }
    // The settings are read fresh at each run instead of taken from the widgets. Each change has
    // already been written to the options.
    const LabelSettings s = ReadLabelSettings();
    std::optional<std::vector<LabelCard>> cards;
    if (marked.size() > kProgressFrom) {
        QProgressDialog progress(QStringLiteral("正在准备膳食标签，请稍候..."), QStringLiteral("取消"), 0,
                                 int(marked.size()), this);
        progress.setObjectName(QStringLiteral("LabelProgress"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        // The callback moves the bar to done out of count and returns false once 取消 has been
        // pressed. A nullopt result then means the run was cancelled.
        cards = MarkedLabelCards(s, [&progress](int done, int count) {
            progress.setMaximum(count);
            progress.setValue(done);
            return !progress.wasCanceled();
        });
    } else {
        cards = MarkedLabelCards(s);
    }
    if (!cards) return;  // cancelled
    // Index 1 chooses style Two. Any other index, including -1, chooses style One.
    const LabelStyle style = ComboBox_Style->currentIndex() == 1 ? LabelStyle::Two : LabelStyle::One;
    // The signature is read again here instead of taken from Edit_QM.
    const Report report = BuildLabelReport(style, *cards, s, ReadSignature());
    if (mode == 1)
        reportPrinter().print(report);
    else
        reportPrinter().preview(report);
}

void RunDishLabelMaker(QWidget* parent) {
    auto* f = new TForm_CYBQ(parent);
    f->exec();
}
