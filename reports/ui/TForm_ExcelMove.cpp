/*
 * Moves saved one-day diet files into a menu database folder, either the shown day at once or all
 * the files of a source folder as a batch. The constructor builds the widgets, a browser of the
 * target's day table bound to DBIs_ID through a DbTableModel, and a single-shot timer.
 * fcShapeBtn1Click starts the work, step runs one MenuBatch::Step per timer shot, and endBatch
 * finishes the batch, reports the result and gives the workspace back. Two flags are shared across
 * these methods. cancelled_ is the only thing that 放弃, Escape or the close box change during a
 * run, and step reads it before the next file. controlsOff_ records that the workspace controls
 * are disabled so that the destructor can re-enable them. While batch_ exists, running() is true,
 * and import and browse requests are ignored.
 */
#include "reports/ui/TForm_ExcelMove.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include "core/DataModule.h"
#include "core/DietDataFiles.h"
#include "core/RunState.h"
#include "core/ui/ProgressBarSink.h"
#include "core/ui/TSotra30.h"
#include "platform/DbTable.h"
#include "platform/DbTableModel.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"
#include "reports/MenuTransfer.h"

namespace {

// The window's height without the browse panel; fcShapeBtn4Click switches between this and
// kLargeHeight.
constexpr int kSmallHeight = 236;
constexpr int kLargeHeight = 511;

// A folder box: the text and a button that asks for a folder.
QLineEdit* folderBox(QWidget* parent, QHBoxLayout* row, const char* name, QToolButton** button) {
    auto* edit = named(new QLineEdit(parent), name);
    auto* b = named(new QToolButton(parent), QString::fromLatin1(name) + QStringLiteral("_Button"));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("点击选择文件夹"));
    row->addWidget(edit, 1);
    row->addWidget(b);
    *button = b;
    return edit;
}

// Columns in order: BH, 性别, 主食1..主食5, 副食1..副食30 (37 fixed columns), then one column for each field
// of MenuNutrientMap in its order.
QStringList gridColumns() {
    QStringList c{QStringLiteral("BH"), QStringLiteral("性别")};
    for (int i = 1; i <= 5; ++i) c << QStringLiteral("主食%1").arg(i);
    for (int i = 1; i <= 30; ++i) c << QStringLiteral("副食%1").arg(i);
    for (const MenuNutrientField& f : MenuNutrientMap()) c << QString::fromUtf16(f.field);
    return c;
}

}  // namespace

TForm_ExcelMove::TForm_ExcelMove(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_ExcelMove"));
    setWindowTitle(QStringLiteral("选择数据导出窗口"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    GroupBox1 = named(new QGroupBox(QStringLiteral("导入方式"), this), "GroupBox1");
    auto* radios = new QHBoxLayout(GroupBox1);
    RadioButton2 = named(new QRadioButton(QStringLiteral("批量导入"), GroupBox1), "RadioButton2");
    RadioButton1 = named(new QRadioButton(QStringLiteral("导入当前数据"), GroupBox1), "RadioButton1");
    RadioButton2->setChecked(true);
    radios->addWidget(RadioButton2);
    radios->addWidget(RadioButton1);
    layout->addWidget(GroupBox1);

    QToolButton* pick1 = nullptr;
    QToolButton* pick2 = nullptr;
    Label1 = named(new QLabel(QStringLiteral("源数据库路径"), this), "Label1");
    layout->addWidget(Label1);
    auto* row1 = new QHBoxLayout;
    DirectoryEdit1 = folderBox(this, row1, "DirectoryEdit1", &pick1);
    layout->addLayout(row1);
    Label2 = named(new QLabel(QStringLiteral("目标数据库路径"), this), "Label2");
    layout->addWidget(Label2);
    auto* row2 = new QHBoxLayout;
    DirectoryEdit2 = folderBox(this, row2, "DirectoryEdit2", &pick2);
    layout->addLayout(row2);

    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setVisible(false);
    ProgressBar2 = named(new QProgressBar(this), "ProgressBar2");
    layout->addWidget(ProgressBar1);
    layout->addWidget(ProgressBar2);

    auto* buttons = new QHBoxLayout;
    fcShapeBtn1 = NewPushButton(this, QStringLiteral("导入"), "fcShapeBtn1");
    fcShapeBtn2 = NewPushButton(this, QStringLiteral("放弃"), "fcShapeBtn2");
    fcShapeBtn4 = NewPushButton(this, QStringLiteral("浏览目标库"), "fcShapeBtn4");
    buttons->addWidget(fcShapeBtn1);
    buttons->addWidget(fcShapeBtn2);
    buttons->addStretch(1);
    buttons->addWidget(fcShapeBtn4);
    layout->addLayout(buttons);

    Panel_Browse = named(new QWidget(this), "Panel_Browse");
    auto* browse = new QVBoxLayout(Panel_Browse);
    browse->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = named(new QTableView(Panel_Browse), "DBGrid1");
    browse->addWidget(DBGrid1, 1);
    auto* nav = new QHBoxLayout;
    DBNavigator1 = named(new QWidget(Panel_Browse), "DBNavigator1");
    auto* navButtons = new QHBoxLayout(DBNavigator1);
    navButtons->setContentsMargins(0, 0, 0, 0);
    Label4 = named(new QLabel(QStringLiteral("记录数："), Panel_Browse), "Label4");
    Panel1 = named(new QLabel(Panel_Browse), "Panel1");
    Label3 = named(new QLabel(QStringLiteral("/"), Panel_Browse), "Label3");
    Panel2 = named(new QLabel(Panel_Browse), "Panel2");
    nav->addWidget(DBNavigator1);
    nav->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(Label4), static_cast<QWidget*>(Panel1), static_cast<QWidget*>(Label3),
                       static_cast<QWidget*>(Panel2)})
        nav->addWidget(w);
    browse->addLayout(nav);
    layout->addWidget(Panel_Browse, 1);
    Panel_Browse->setVisible(false);

    // The browse table takes the menu day table's layout but is opened only by fcShapeBtn4Click.
    // AfterScroll keeps the record-number label in step with the current record.
    DBIs_ID = std::make_unique<DbTable>(QStringLiteral("DBIs_ID"));
    applyLayout(*DBIs_ID, MenuDayTable());
    DBIs_ID->AfterScroll = [this](DbTable&) { DBIs_IDAfterScroll(); };
    model_ = new DbTableModel(DBIs_ID.get(), this);
    model_->setColumns(gridColumns());
    DBGrid1->setModel(model_);
    struct NavButton {
        const char* name;
        const char* text;
        void (DbTable::*move)();
    };
    // Each navigator button calls its DbTable move through a member pointer, so one lambda serves
    // all five buttons.
    const NavButton navs[] = {{"DBNavigator1_First", "|<", &DbTable::First},
                              {"DBNavigator1_Prior", "<", &DbTable::Prior},
                              {"DBNavigator1_Next", ">", &DbTable::Next},
                              {"DBNavigator1_Last", ">|", &DbTable::Last},
                              {"DBNavigator1_Post", "✓", &DbTable::Post}};
    for (const NavButton& n : navs) {
        auto* b = named(new QToolButton(DBNavigator1), n.name);
        b->setText(QString::fromUtf8(n.text));
        navButtons->addWidget(b);
        const auto move = n.move;
        connectCommand(b, &QToolButton::clicked, this, [this, move] {
            // The buttons do nothing on a closed table, and Post is skipped while the table is
            // only browsing. After a move, the grid selection follows the table's current row.
            if (!DBIs_ID->Active()) return;
            if (move == &DbTable::Post && DBIs_ID->State() == DbState::Browse) return;
            (DBIs_ID.get()->*move)();
            DBGrid1->selectRow(DBIs_ID->currentRow());
        });
    }
    connectCommand(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex& current, const QModelIndex&) {
                       // Grid rows count from 0 and record numbers from 1, so selecting row 0
                       // makes record 1 current.
                       if (DBIs_ID->Active() && current.isValid()) DBIs_ID->setRecNo(current.row() + 1);
                   });

    // Zero interval and single shot: each start() queues exactly one step(), which must restart
    // the timer itself. Events that arrived meanwhile are handled first.
    stepTimer_ = new QTimer(this);
    stepTimer_->setSingleShot(true);
    stepTimer_->setInterval(0);
    connectCommand(stepTimer_, &QTimer::timeout, this, [this] { step(); });

    // dishes_ wraps ProgressBar2 and is handed to the transfer in both modes for its per-dish
    // progress.
    files_ = std::make_unique<ProgressBarSink>(ProgressBar1);
    dishes_ = std::make_unique<ProgressBarSink>(ProgressBar2);

    // FormCreate: both folders start at the program's transfer folder.
    DirectoryEdit1->setText(MenuTransferFolder());
    DirectoryEdit2->setText(MenuTransferFolder());

    // Only RadioButton1 is connected. The two radios share a group box, so switching either one
    // toggles RadioButton1 and RadioButton2Click runs on every switch.
    connectCommand(RadioButton1, &QRadioButton::toggled, this, [this] { RadioButton2Click(); });
    connectCommand(pick1, &QToolButton::clicked, this, [this] { chooseFolder(DirectoryEdit1); });
    connectCommand(pick2, &QToolButton::clicked, this, [this] { chooseFolder(DirectoryEdit2); });
    connectCommand(fcShapeBtn1, &QPushButton::clicked, this, [this] { fcShapeBtn1Click(); });
    connectCommand(fcShapeBtn2, &QPushButton::clicked, this, [this] { fcShapeBtn2Click(); });
    connectCommand(fcShapeBtn4, &QPushButton::clicked, this, [this] { fcShapeBtn4Click(); });
    resize(520, kSmallHeight);
}

// batch_ is reset before the controls are re-enabled.
TForm_ExcelMove::~TForm_ExcelMove() {
    batch_.reset();  // an unfinished batch leaves the menu database as it was
    // controlsOff_ is true only between DisableWorkspaceControls and its matching enable, so the
    // controls are re-enabled here only when no other path has already done it.
    if (controlsOff_) dataModuleView().EnableWorkspaceControls();
}

void TForm_ExcelMove::chooseFolder(QLineEdit* edit) {
    const QString folder = prompter().folderName(QString(), edit->text());
    // An empty answer, such as a cancelled folder prompt, leaves the box's text unchanged.
    if (!folder.isEmpty()) edit->setText(folder);
}

// In current-day mode both folder rows are disabled, yet the export still writes to whatever text
// DirectoryEdit2 holds.
void TForm_ExcelMove::RadioButton2Click() {
    const bool batch = RadioButton2->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(DirectoryEdit1),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(DirectoryEdit2)})
        w->setEnabled(batch);
}

void TForm_ExcelMove::fcShapeBtn1Click() {
    if (running()) return;
    const bool batch = RadioButton2->isChecked();
    // The batch loads every file into workspace 0: its unsaved day is offered
    // for saving first.
    if (batch && Workspace0HasUnsavedFoods() &&
        prompter().message(QStringLiteral("操作提示"), QStringLiteral("数据已更改，是否保存？"), MsgIcon::Warning,
                           MbYes | MbNo, MbYes) == MbYes) {
        // SaveDayByTab reports success through `done`. If the day was not saved, the import stops
        // before anything has been closed or disabled.
        bool done = false;
        SaveDayByTab(0, done, false);
        if (!done) return;
    }
    // The default answer is No. Yes is passed to Begin or Start as the request to clear the
    // previous import first.
    const bool empty = prompter().message(QString(), QStringLiteral(" 要将上次的导入数据全部清除吗？"),
                                          MsgIcon::Question, MbYes | MbNo, MbNo) == MbYes;
    // The browse table is closed before any writing, and the workspace controls stay off until the
    // transfer ends.
    DBIs_ID->Close();
    dataModuleView().DisableWorkspaceControls();
    controlsOff_ = true;
    const QString target = DirectoryEdit2->text();
    if (!batch) {
        // Pending workspace edits are posted through the main window's hook, but only when the
        // parent is a TSotra30 that has one installed.
        if (auto* w = qobject_cast<TSotra30*>(parentWidget()); w && w->hooks.PostWorkspaceEdits)
            w->hooks.PostWorkspaceEdits();
        MenuTransfer transfer(target);
        // The current-day export runs synchronously. Commit follows only a successful Begin, and
        // the window is accepted whether or not the export ran.
        if (transfer.Begin(empty)) {
            const int t = shownDay().currentTab;
            transfer.setDishProgress(dishes_.get());
            // The day is exported under its data file's bare name, so "a/b/day.txt" becomes
            // "day.txt".
            transfer.ExportDay(t, QFileInfo(shownDay().dataFileNames[size_t(t)]).fileName());
            transfer.Commit();
        }
        dataModuleView().EnableWorkspaceControls();
        controlsOff_ = false;
        accept();
        return;
    }
    batch_ = std::make_unique<MenuBatch>(DirectoryEdit1->text(), target);
    // A failed Start gives the controls back and leaves the window open for another try.
    if (!batch_->Start(empty)) {
        batch_.reset();
        dataModuleView().EnableWorkspaceControls();
        controlsOff_ = false;
        return;
    }
    batch_->transfer().setDishProgress(dishes_.get());
    cancelled_ = false;
    ProgressBar1->setVisible(true);
    // The bar counts files: its range is 0..fileCount and step advances it.
    ProgressBar1->setRange(0, batch_->fileCount());
    ProgressBar1->setValue(0);
    // Import stays disabled until endBatch, which enables it again.
    fcShapeBtn1->setEnabled(false);
    stepTimer_->start();
}

void TForm_ExcelMove::step() {
    if (!batch_) return;
    // The cancel check comes before Step, so a request made while the previous file ran takes
    // effect before the next file starts.
    if (cancelled_) {
        endBatch(false);
        return;
    }
    bool more = false;
    try {
        more = batch_->Step();
    } catch (...) {
        // An exception from Step ends the batch as unfinished, which restores the workspace and
        // controls, and is then rethrown to the caller.
        endBatch(false);
        throw;
    }
    if (!more) {
        endBatch(true);
        return;
    }
    // Shown as filesDone()-1: after the 3rd of 10 files the bar reads 2 of 10.
    ProgressBar1->setValue(batch_->filesDone() - 1);
    // The next file after the window had its turn: "放弃" is seen in between.
    stepTimer_->start();
}

void TForm_ExcelMove::endBatch(bool finished) {
    const bool written = finished && batch_->Finish();
    // A run that transferred no day did not do its job, whatever it wrote.
    const bool transferred = written && batch_->transfer().daysTransferred() > 0;
    // batch_ is reset before any message is shown, so running() is already false and 放弃 or the
    // close box act normally again.
    batch_.reset();
    if (transferred)
        prompter().message(QString(), QStringLiteral("导出完毕"), MsgIcon::Information, MbYes, MbYes);
    else if (written)
        prompter().warn(QString(), QStringLiteral("没有一天的数据导出到菜单数据库。\r\r异常情况见 %1")
                                       .arg(QDir::toNativeSeparators(MenuErrorFilePath())));
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    // Workspace 0 holds the last day loaded, whether the run finished or not.
    ReopenWorkspace0();
    dataFileView().ResetResultPages();
    dataModuleView().EnableWorkspaceControls();
    controlsOff_ = false;
    fcShapeBtn1->setEnabled(true);
    if (transferred) accept();
    else QDialog::reject();
}

// During a run this only sets the flag; the next step() sees it and endBatch closes the window
// with reject.
void TForm_ExcelMove::fcShapeBtn2Click() {
    if (running())
        cancelled_ = true;
    else
        QDialog::reject();
}

void TForm_ExcelMove::reject() {
    // Escape and the close box cancel a running batch instead of leaving it.
    if (running())
        cancelled_ = true;
    else
        QDialog::reject();
}

void TForm_ExcelMove::closeEvent(QCloseEvent* event) {
    // A close during a run is refused and turned into a cancel request; the window closes once the
    // batch has ended.
    if (running()) {
        cancelled_ = true;
        event->ignore();
        return;
    }
    DBIs_ID->Close();
    QDialog::closeEvent(event);
}

// Toggles the browse panel. Hiding it shrinks the window and closes the table. Showing it reopens
// the day table from the target folder as typed now.
void TForm_ExcelMove::fcShapeBtn4Click() {
    if (running()) return;
    if (Panel_Browse->isVisible()) {
        Panel_Browse->setVisible(false);
        resize(width(), kSmallHeight);
        fcShapeBtn4->setText(QStringLiteral("浏览"));
        DBIs_ID->Close();
        return;
    }
    DBIs_ID->Close();
    DBIs_ID->setFolder(DirectoryEdit2->text());
    DBIs_ID->setTableName(kMenuDayFile);
    try {
        DBIs_ID->Open();
    } catch (const DbError& e) {
        qWarning("%s", e.what());
        DBIs_ID->Close();
    }
    // Panel2 shows the record total and Panel1 the current record number, filled in by
    // DBIs_IDAfterScroll.
    Panel2->setText(DBIs_ID->Active() ? QString::number(DBIs_ID->RecordCount()) : QString());
    DBIs_IDAfterScroll();
    Panel_Browse->setVisible(true);
    resize(width(), kLargeHeight);
    fcShapeBtn4->setText(QStringLiteral("还原"));
    DBGrid1->setFocus();
}

void TForm_ExcelMove::DBIs_IDAfterScroll() {
    // Empty while the table is closed.
    Panel1->setText(DBIs_ID->Active() ? QString::number(DBIs_ID->RecNo()) : QString());
}

void InstallMenuTransferUi(TSotra30& window) {
    // If the menu has no N_MenuDb item, nothing is connected.
    if (QAction* item = window.menuItem(QStringLiteral("N_MenuDb")))
        connectCommand(item, &QAction::triggered, &window, [&window] {
            // Each trigger builds a fresh modal window on the stack; it is destroyed when exec
            // returns, so its destructor always runs.
            TForm_ExcelMove form(&window);
            form.exec();
        });
}
