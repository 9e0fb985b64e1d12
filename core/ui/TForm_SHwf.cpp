/*
 * Builds the modal after-sales dialog: a wrapped text on where to find help, two WebLinkLabels for
 * the AfterSales and Feedback address keys, and a button row. The help button sits on the left and
 * the back button, which accepts the dialog, on the right.
 */
#include "core/ui/TForm_SHwf.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/HelpWindow.h"
#include "platform/ui/Command.h"

namespace {
// Address keys of the two links, converted with fromLatin1 when the links are made.
const char kAddr1[] = "AfterSales";
const char kAddr2[] = "Feedback";
}  // namespace

TForm_SHwf::TForm_SHwf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_SHwf"));
    setWindowTitle(QStringLiteral("售后服务"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("使用中遇到问题时，请点击下面的“查看帮助”（或工具栏的“帮助”▸“帮助”），\n"
                                           "那里有各窗口的用途、操作步骤和提示信息的含义。\n"
                                           "反馈问题时请写明程序版本（“帮助”▸“关于...”）和操作步骤。"),
                            this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    v->addWidget(text);
    Label7 = new WebLinkLabel(QStringLiteral("Label7"), QString::fromLatin1(kAddr1), this);
    v->addWidget(Label7);
    Label3 = new WebLinkLabel(QStringLiteral("Label3"), QString::fromLatin1(kAddr2), this);
    v->addWidget(Label3);
    auto* help = new QPushButton(QStringLiteral("查看帮助"), this);
    help->setObjectName(QStringLiteral("Button_Help"));
    // The help command goes through connectCommand and passes an empty keyword to ShowHelpKeyword.
    connectCommand(help, &QPushButton::clicked, this, [] { ShowHelpKeyword(QString()); });
    auto* back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("Button_Back"));
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(back);
    v->addLayout(buttons);
}
