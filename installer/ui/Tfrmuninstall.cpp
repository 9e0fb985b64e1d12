/*
 * Runs the uninstaller's three-page window for an installed folder P: a confirmation page, a
 * progress page and a result page. The caption comes from the setup settings file in P. One Next
 * click from the confirmation page moves to the progress page and runs Un_install within the same
 * click. Un_install requires the install script, waits for a running program to close, removes
 * files through UninstallRun and lists what stayed. Only when it returns true does the result page
 * appear; otherwise the window closes.
 */
#include "installer/ui/Tfrmuninstall.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "installer/SetupFiles.h"
#include "installer/SetupGuards.h"
#include "installer/Uninstallation.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

Tfrmuninstall::Tfrmuninstall(const QString& folder, QWidget* parent)
    : QWidget(parent), P(folder.endsWith(u'/') ? folder : folder + u'/') {
    setObjectName(QStringLiteral("Tfrmuninstall"));
    setWindowTitle(QStringLiteral("软件卸载"));
    setStyleSheet(QStringLiteral("Tfrmuninstall { background: white; }"));
    setAttribute(Qt::WA_StyledBackground);
    resize(560, 380);
    const IniFile ini(P + QLatin1String(kSetupIniName));
    // The caption is read once here and used in every text built below.
    c = ini.readString(QStringLiteral("Form"), QStringLiteral("Caption"));

    Image1 = named(new QLabel(this), "Image1");
    Image1->setFixedWidth(156);
    Image1->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1c3fd0, stop:1 #000030);"));
    Panel1 = named(new QWidget(this), "Panel1");
    Label1 = named(new QLabel(QStringLiteral("正在卸载") + c, Panel1), "Label1");
    (new QVBoxLayout(Panel1))->addWidget(Label1);

    Notebook1 = named(new QStackedWidget(this), "Notebook1");
    auto* p1 = named(new QWidget, "p1");
    Label6 = named(new QLabel(QStringLiteral("即将从您的电脑中卸载 ") + c, p1), "Label6");
    auto* l1 = new QVBoxLayout(p1);
    l1->addWidget(Label6);
    auto* hint1 = new QLabel(QStringLiteral("请确认后点击“下一步”按钮继续。如果您不要卸载，请点击“取消”按钮。"), p1);
    hint1->setWordWrap(true);
    l1->addWidget(hint1);
    l1->addStretch();
    auto* p2 = named(new QWidget, "p2");
    lblinfo = named(new QLabel(p2), "lblinfo");
    pgb1 = named(new QProgressBar(p2), "pgb1");
    pgb1->setRange(0, 100);
    auto* l2 = new QVBoxLayout(p2);
    l2->addWidget(lblinfo);
    l2->addWidget(pgb1);
    l2->addStretch();
    auto* p3 = named(new QWidget, "p3");
    Label4 = named(new QLabel(c + QStringLiteral(" 卸载完毕."), p3), "Label4");
    memoKept = named(new QPlainTextEdit(p3), "memoKept");
    memoKept->setReadOnly(true);
    memoKept->hide();
    auto* l3 = new QVBoxLayout(p3);
    l3->addWidget(Label4);
    l3->addWidget(memoKept, 1);
    l3->addWidget(new QLabel(QStringLiteral("请点击“完成”按钮退出本程序"), p3));
    for (QWidget* p : {p1, p2, p3}) Notebook1->addWidget(p);

    btnpri = NewPushButton(this, QStringLiteral("< 返回"), "btnpri");
    btnpri->setEnabled(false);
    BtnNext = NewPushButton(this, QStringLiteral("下一步 >"), "BtnNext");
    Button1 = NewPushButton(this, QStringLiteral("取消"), "Button1");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnpri);
    buttons->addWidget(BtnNext);
    buttons->addWidget(Button1);
    auto* right = new QVBoxLayout;
    right->addWidget(Panel1);
    right->addWidget(Notebook1, 1);
    right->addLayout(buttons);
    auto* lay = new QHBoxLayout(this);
    lay->addWidget(Image1);
    lay->addLayout(right, 1);
    Panel1->hide();

    connectCommand(BtnNext, &QPushButton::clicked, this, [this] { BtnNextClick(); });
    connectCommand(Button1, &QPushButton::clicked, this, [this] {
        // While waiting for the program, 取消 only ends the wait.
        if (waiting_) waitCancelled_ = true;
        else close();
    });
}

Tfrmuninstall::~Tfrmuninstall() = default;

// One click walks the pages in sequence. Page 0 switches to 1 and falls into the next test, so the
// uninstall starts in the same click. The result page reached through Un_install then turns Next
// into 完成, and a later click closes the window. A false Un_install closes the window without
// showing page 2.
void Tfrmuninstall::BtnNextClick() {
    if (BtnNext->text() == QStringLiteral("完成")) {
        close();
        return;
    }
    if (Notebook1->currentIndex() == 0) {
        Image1->hide();
        Panel1->show();
        Notebook1->setCurrentIndex(1);
    }
    if (Notebook1->currentIndex() == 1) {
        // Next and 取消 are disabled for the run; Un_install re-enables 取消 only while it waits for
        // the program.
        BtnNext->setEnabled(false);
        Button1->setEnabled(false);
        if (!Un_install()) {
            close();
            return;
        }
    }
    if (Notebook1->currentIndex() == 2) {
        Image1->show();
        Panel1->hide();
        BtnNext->setEnabled(true);
        BtnNext->setText(QStringLiteral("完成"));
    }
}

bool Tfrmuninstall::Un_install() {
    const QString title = QStringLiteral("软件卸载");
    const auto noScript = [&] {
        prompter().error(title, QStringLiteral("找不到安装脚本 ") + P + QLatin1String(kScriptName) +
                                    QStringLiteral("，没有删除任何文件。"));
        return false;
    };
    // This check comes first, so a missing script removes nothing and asks nothing of the running
    // program.
    if (!QFileInfo(P + QLatin1String(kScriptName)).isFile()) return noScript();
    // A running program is asked to close as the user would close it (its
    // own save question); nothing is removed until it has ended.
    guards_ = std::make_unique<SetupGuards>();
    SetupGuards::Start start = guards_->check();
    if (start == SetupGuards::Start::ProgramRuns) {
        lblinfo->setText(QStringLiteral("正在等待Sotra退出..."));
        waiting_ = true;
        Button1->setEnabled(true);
        // closeProgram is given closeWaitMs and a predicate that reports 取消, so the button stays
        // usable during the wait.
        const bool closed = guards_->closeProgram(closeWaitMs, [this] { return waitCancelled_; });
        waiting_ = false;
        Button1->setEnabled(false);
        if (waitCancelled_) return false;  // the user's choice: nothing to say
        if (closed) start = SetupGuards::Start::Go;
    }
    // Any start other than Go, such as another installer or a program that did not close, gets the
    // same error and removes nothing.
    if (start != SetupGuards::Start::Go) {
        prompter().error(title, QStringLiteral("卸载程序出错!可能是正在使用要删除的文件"));
        return false;
    }
    UninstallRun run;
    run.OnProgress = [this](const QString& status, int percent) {
        if (!status.isEmpty()) lblinfo->setText(status);
        pgb1->setValue(percent);
    };
    const UninstallResult r = run.run(P);
    // A result with ran false is reported with the missing-script message, the same as when the
    // check above fails.
    if (!r.ran) return noScript();
    // What stays, each kind with why.
    QStringList parts;
    // Each non-empty list becomes a heading line followed by one item per line. Parts are
    // separated by a blank line, and the text box stays hidden when all four lists are empty.
    const auto part = [&](const QStringList& items, const QString& head) {
        if (!items.isEmpty()) parts << head + u'\n' + items.join(u'\n');
    };
    part(r.failed, QStringLiteral("以下文件无法删除，请关闭使用它们的程序后再次卸载："));
    part(r.kept, QStringLiteral("以下文件已保留在 ") + P + QStringLiteral(" 中："));
    part(r.links, QStringLiteral("以下链接未跟随，已保留在 ") + P + QStringLiteral(" 中："));
    part(r.keptOutside, QStringLiteral("以下桌面和菜单文件已保留："));
    if (!parts.isEmpty()) {
        memoKept->setPlainText(parts.join(QStringLiteral("\n\n")));
        memoKept->show();
    }
    // Files that could not be deleted change the final message; exitCode is set to 0 only when
    // nothing failed.
    if (!r.failed.isEmpty()) Label4->setText(c + QStringLiteral(" 卸载未完成."));
    else exitCode = 0;
    // Moving to page 2 here is what lets BtnNextClick switch Next to 完成 in the same click.
    Notebook1->setCurrentIndex(2);
    return true;
}
