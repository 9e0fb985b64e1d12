/*
 * Drives the installer's wizard window through a six-page stack: welcome (0), agreement (1),
 * folder with a volume table (2), confirmation (3), an empty page 4 that stands for the
 * installation, and finish (5). Every choice is written straight into the shared state of the
 * TFormain it is built with: the install folder D, the desktopLink and runProgram flags, and
 * wizardDone. closeEvent and the other windows read wizardDone to decide whether quitting still
 * needs a question. Leaving page 3 hides the wizard and hands over to the installation window,
 * which later calls ShowFinishPage to bring the wizard back on page 5.
 */
#include "installer/ui/TFormSchedule.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "installer/Installation.h"
#include "installer/SetupGuards.h"
#include "installer/ui/TFormain.h"
#include "platform/BoundedFile.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

// Built as a dialog-type child of the backdrop and made application-modal, so while it is shown
// the other windows take no input.
TFormSchedule::TFormSchedule(TFormain& main) : QWidget(&main, Qt::Dialog), main_(main) {
    setObjectName(QStringLiteral("TFormSchedule"));
    setWindowModality(Qt::ApplicationModal);
    resize(620, 430);

    Image1 = named(new QLabel(this), "Image1");
    Image1->setFixedWidth(156);
    Image1->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1c3fd0, stop:1 #000030);"));
    Panel2 = named(new QWidget(this), "Panel2");
    Label4 = named(new QLabel(Panel2), "Label4");
    Label4->setStyleSheet(QStringLiteral("font-weight: bold;"));
    Label5 = named(new QLabel(Panel2), "Label5");
    auto* top = new QVBoxLayout(Panel2);
    top->addWidget(Label4);
    top->addWidget(Label5);

    Notebook1 = named(new QStackedWidget(this), "Notebook1");
    // 0 welcome
    auto* p0 = new QWidget;
    Label6 = named(new QLabel(p0), "Label6");
    Label6->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    Label7 = named(new QLabel(p0), "Label7");
    Label7->setWordWrap(true);
    auto* l0 = new QVBoxLayout(p0);
    l0->addWidget(Label6);
    l0->addWidget(Label7);
    l0->addStretch();
    // 1 agreement
    auto* p1 = new QWidget;
    Memo1 = named(new QPlainTextEdit(p1), "Memo1");
    Memo1->setReadOnly(true);
    RadioButton1 = named(new QRadioButton(QStringLiteral("我同意以上条款"), p1), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("我不同意以上条款"), p1), "RadioButton2");
    auto* l1 = new QVBoxLayout(p1);
    l1->addWidget(Memo1);
    l1->addWidget(RadioButton1);
    l1->addWidget(RadioButton2);
    // 2 folder
    auto* p2 = new QWidget;
    Edit_Path = named(new QLineEdit(p2), "Edit_Path");
    Button1 = NewPushButton(p2, QStringLiteral("浏览"), "Button1");
    chbdesktop = named(new QCheckBox(QStringLiteral("创建桌面快捷方式"), p2), "chbdesktop");
    // The five columns match the five strings FillDiskGrid puts in each row; cells are read-only
    // and a click selects a whole row.
    DiskGrid = named(new QTableWidget(0, 5, p2), "DiskGrid");
    DiskGrid->setHorizontalHeaderLabels(
        {QStringLiteral("卷标"), QStringLiteral("磁盘大小"), QStringLiteral("可用空间"), QStringLiteral("使用"),
         QStringLiteral(" 剩余空间")});
    DiskGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DiskGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DiskGrid->verticalHeader()->hide();
    DiskGrid->horizontalHeader()->setStretchLastSection(true);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(Edit_Path);
    pathRow->addWidget(Button1);
    auto* l2 = new QVBoxLayout(p2);
    l2->addLayout(pathRow);
    l2->addWidget(chbdesktop);
    l2->addWidget(DiskGrid);
    // 3 confirm
    auto* p3 = new QWidget;
    Label2 = named(new QLabel(p3), "Label2");
    Label2->setWordWrap(true);
    auto* l3 = new QVBoxLayout(p3);
    l3->addWidget(Label2);
    l3->addStretch();
    // 4 (the installation, never shown) and 5 finish
    auto* p4 = new QWidget;
    auto* p5 = new QWidget;
    Label8 = named(new QLabel(p5), "Label8");
    chbrun = named(new QCheckBox(QStringLiteral("运行软件"), p5), "chbrun");
    auto* l5 = new QVBoxLayout(p5);
    l5->addWidget(Label8);
    l5->addWidget(chbrun);
    l5->addStretch();
    for (QWidget* p : {p0, p1, p2, p3, p4, p5}) Notebook1->addWidget(p);

    btnpri = NewPushButton(this, QStringLiteral("< 返回"), "btnpri");
    BtnNext = NewPushButton(this, QStringLiteral("下一步 >"), "BtnNext");
    btnexit = NewPushButton(this, QStringLiteral("退出"), "btnexit");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnpri);
    buttons->addWidget(BtnNext);
    buttons->addWidget(btnexit);
    auto* right = new QVBoxLayout;
    right->addWidget(Panel2);
    right->addWidget(Notebook1, 1);
    right->addLayout(buttons);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(Image1);
    lay->addLayout(right, 1);

    // FormCreate
    Panel2->hide();
    setPage(0);
    btnpri->setEnabled(false);
    // Both boxes are ticked before the connections below exist, so this sets no flag in main_,
    // whose desktopLink and runProgram also start true.
    chbdesktop->setChecked(true);
    chbrun->setChecked(true);

    connectCommand(BtnNext, &QPushButton::clicked, this, [this] { BtnNextClick(); });
    connectCommand(btnpri, &QPushButton::clicked, this, [this] { btnpriClick(); });
    connectCommand(btnexit, &QPushButton::clicked, this, [this] { btnexitClick(); });
    connectCommand(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // The agreement gates Next: choosing 我不同意 disables it until 我同意 is clicked again, and
    // btnpriClick restores this state from RadioButton1.
    connectCommand(RadioButton1, &QRadioButton::clicked, this, [this] { BtnNext->setEnabled(true); });
    connectCommand(RadioButton2, &QRadioButton::clicked, this, [this] { BtnNext->setEnabled(false); });
    connectCommand(chbdesktop, &QCheckBox::toggled, this, [this](bool on) { main_.desktopLink = on; });
    connectCommand(chbrun, &QCheckBox::toggled, this, [this](bool on) { main_.runProgram = on; });
    // Each keystroke re-reads the folder, but main_.D only follows text that has no warning, so an
    // unusable entry leaves the last good folder in D and the volume table is redrawn for that
    // folder.
    connectCommand(Edit_Path, &QLineEdit::textEdited, this, [this](const QString& t) {
        // Checked again, with its warning, when the page is left.
        const FolderChoice c = TypedInstallFolder(t, main_.setup.dirName);
        if (c.warning.isEmpty()) main_.D = c.folder;
        FillDiskGrid();
    });
}

int TFormSchedule::page() const {
    return Notebook1->currentIndex();
}

void TFormSchedule::setPage(int page) {
    Notebook1->setCurrentIndex(page);
}

// Centres the window on the backdrop's screen before each showing; FormActivate runs only on the
// first showing, because activated_ is never reset.
void TFormSchedule::showWizard() {
    if (const QScreen* s = main_.screen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

// Sets the caption texts, then, unless the wizard has already finished, asks the
// earlier-installation question. An empty question means there is nothing to ask. Any answer but
// Yes clears backdropOk, so ShowChedule shows nothing again, and ends the installer before a
// folder is chosen. Otherwise the folder field starts at the setup's default folder.
void TFormSchedule::FormActivate() {
    const QString caption = main_.setup.caption;
    setWindowTitle(caption);
    Label6->setText(QStringLiteral("欢迎使用 ") + caption);
    Label7->setText(QStringLiteral("即将在您的电脑上安装“") + caption + QStringLiteral("” 请点击“下一步”按钮继续。"));
    if (main_.wizardDone) return;
    const EarlierInstall earlier = FindEarlierInstallation(main_.setup);
    const QString question = EarlierInstallQuestion(earlier, caption);
    if (!question.isEmpty() &&
        prompter().message(caption, question, MsgIcon::Question, MbYes | MbNo, MbYes) != MbYes) {
        main_.backdropOk = false;
        hide();
        main_.closeInstaller();
        return;
    }
    main_.D = DefaultInstallFolder(main_.setup);
    Edit_Path->setText(main_.D);
}

// Advances one page per click and sets up the page being entered. Pages 5 and 3 return early, and
// page 2 returns early when the folder is refused, so the visibility update at the end runs only
// after entering pages 1, 2 or 3.
void TFormSchedule::BtnNextClick() {
    const QString caption = main_.setup.caption;
    switch (page()) {
        case 5:
            // 完毕: the first start, then the installer ends.
            if (main_.runProgram && main_.wizardDone) {
                main_.guards().releaseProgram();
                if (!StartInstalledProgram(main_.D, main_.setup.fileName))
                    prompter().error(caption, QStringLiteral("无法启动 ") + main_.D + main_.setup.fileName);
            }
            hide();
            main_.closeInstaller();
            return;
        case 0:
            setPage(1);
            Label4->setText(main_.setup.agreement);
            Label5->setText(QStringLiteral("请仔细阅读下面的协议条款"));
            // The agreement is read as UTF-8 from the unpacked SQXY.txt with a bound of 1 << 20
            // (1,048,576) bytes. RadioButton1 is ticked again on every entry, so Next starts
            // enabled.
            Memo1->setPlainText(QString::fromUtf8(ReadFileBounded(main_.T + QStringLiteral("SQXY.txt"), 1 << 20).bytes));
            RadioButton1->setChecked(true);
            BtnNext->setEnabled(true);
            break;
        case 1:
            setPage(2);
            Label4->setText(QStringLiteral("选择安装文件夹"));
            Label5->hide();
            FillDiskGrid();
            break;
        case 2: {
            // The folder as typed: made absolute and held to 浏览's rules.
            const FolderChoice c = TypedInstallFolder(Edit_Path->text(), main_.setup.dirName);
            // D and the field take the normalised folder even when a warning follows; the warning
            // keeps the wizard on page 2 and redraws the table for that folder.
            main_.D = c.folder;
            Edit_Path->setText(c.folder);
            if (!c.warning.isEmpty()) {
                prompter().warn(caption, c.warning);
                FillDiskGrid();
                return;
            }
            setPage(3);
            Label4->setText(QStringLiteral("安装确认"));
            Label5->show();
            Label2->setText(QStringLiteral("安装程序已经准备好在您的计算机上安装") + caption);
            Label5->setText(QStringLiteral("点击“下一步”开始安装") + caption);
            break;
        }
        case 3:
            // Marks the wizard done and moves to page 5 before hiding, so the page index already
            // names the finish page while the installation window, opened by showsec, runs.
            main_.wizardDone = true;
            setPage(5);
            hide();
            main_.showsec();
            return;
    }
    // Image1, the gradient strip, shows only on the welcome page and Panel2, the heading, on every
    // other page; Back is usable from page 1 on.
    Image1->setVisible(page() == 0);
    Panel2->setVisible(page() != 0);
    btnpri->setEnabled(page() >= 1);
}

void TFormSchedule::btnpriClick() {
    // Steps back one page, never below 0. Each case restores what BtnNextClick changed on the way
    // forward; for example, going from page 2 back to 1 brings back the agreement heading and the
    // Next state.
    setPage(qMax(0, page() - 1));
    switch (page()) {
        case 0:
            Panel2->hide();
            Image1->show();
            BtnNext->setEnabled(true);
            btnpri->setEnabled(false);
            break;
        case 2:
            btnexit->setText(QStringLiteral("退出"));
            BtnNext->setEnabled(true);
            Label4->setText(QStringLiteral("选择安装文件夹"));
            Label5->hide();
            break;
        case 3:
            BtnNext->setText(QStringLiteral("下一步 >"));
            btnexit->setEnabled(true);
            break;
        case 1:
            Label4->setText(main_.setup.agreement);
            Label5->setText(QStringLiteral("请仔细阅读下面的协议条款"));
            Label5->show();
            // Next mirrors the radio buttons, so an agreement that was refused stays refused after
            // going back.
            BtnNext->setEnabled(RadioButton1->isChecked());
            break;
    }
}

// Acts only while the button reads 退出. wizardDone is cleared before the question; on Yes it is set
// again, so a later closeEvent on this window does not ask a second time, and the installer
// closes.
void TFormSchedule::btnexitClick() {
    if (btnexit->text() != QStringLiteral("退出")) return;
    main_.wizardDone = false;
    if (prompter().message(main_.setup.caption, QStringLiteral("确定要退出安装程序吗?"), MsgIcon::Question, MbYes | MbNo,
                           MbNo) == MbYes) {
        main_.wizardDone = true;  // asked already
        hide();
        main_.closeInstaller();
    }
}

// Handles the window's own close. It asks only while the wizard is not done, and the close goes
// ahead only if OK is chosen (Cancel is the default). An accepted close ends the whole installer
// when the wizard was abandoned or stands on the finish page; any other accepted close only closes
// this window.
void TFormSchedule::closeEvent(QCloseEvent* event) {
    if (!main_.wizardDone &&
        prompter().message(QStringLiteral("退出安装"), QStringLiteral("确定要退出安装程序吗?"), MsgIcon::Question,
                           MbOk | MbCancel, MbCancel) != MbOk) {
        event->ignore();
        return;
    }
    event->accept();
    if (!main_.wizardDone || page() == 5) main_.closeInstaller();
}

void TFormSchedule::Button1Click() {
    // Opens the folder dialog at the current folder; a cancelled dialog gives an empty result and
    // changes nothing. Unlike Next on page 2, a warning here does not reject the folder: it is
    // shown and the folder is still taken.
    const QString chosen = prompter().folderName(QStringLiteral("选择安装路径"), main_.D);
    if (chosen.isEmpty()) return;
    const FolderChoice c = ChooseInstallFolder(chosen, main_.setup.dirName);
    if (!c.warning.isEmpty()) prompter().warn(main_.setup.caption, c.warning);
    main_.D = c.folder;
    Edit_Path->setText(c.folder);
    FillDiskGrid();
}

// Rebuilds the volume table for main_.D and the setup's required size. The row count follows
// VolumeRows, every cell gets a new item on each call, and any row VolumeRows marks as selected is
// highlighted.
void TFormSchedule::FillDiskGrid() {
    DiskGrid->setColumnWidth(0, 120);
    DiskGrid->setColumnWidth(1, 80);
    DiskGrid->setColumnWidth(2, 80);
    const QList<VolumeRow> rows = VolumeRows(main_.D, main_.setup.requiredMb);
    DiskGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const VolumeRow& v = rows[r];
        const QStringList cells = {v.root, v.size, v.free, v.need, v.left};
        for (int c = 0; c < 5; ++c) DiskGrid->setItem(r, c, new QTableWidgetItem(cells[c]));
        if (v.selected) DiskGrid->selectRow(r);
    }
}

// Called by the installation window after a successful run. It shows page 5 with the caption's
// success text and relabels Next as 完毕, whose page-5 case in BtnNextClick ends the installer. Back
// and Exit are disabled, and showWizard brings the window back without repeating FormActivate.
void TFormSchedule::ShowFinishPage() {
    const QString caption = main_.setup.caption;
    setPage(5);
    Image1->hide();
    Panel2->show();
    Label5->setIndent(16);
    Label5->setText(caption + QStringLiteral(" 已经成功安装在您的电脑中"));
    Label5->show();
    Label4->hide();
    Label8->setText(caption + QStringLiteral(" 安装完毕."));
    BtnNext->setText(QStringLiteral("完毕"));
    BtnNext->setEnabled(true);
    btnpri->setEnabled(false);
    btnexit->setEnabled(false);
    showWizard();
}
