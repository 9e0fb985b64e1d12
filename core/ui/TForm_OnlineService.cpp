/*
 * Builds a modal dialog with three parts: a wrapped text about the online service page, a
 * WebLinkLabel for the address kept under the key "OnlineService", and a back button on the right
 * that accepts the dialog.
 */
#include "core/ui/TForm_OnlineService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/HelpWindow.h"

TForm_OnlineService::TForm_OnlineService(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_OnlineService"));
    setWindowTitle(QStringLiteral("在线服务"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("Sotra 的在线服务页面提供新版本说明、食谱范例和常见问题解答，\n"
                                           "也可以在那里留言反馈使用中遇到的问题。"),
                            this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    v->addWidget(text);
    // The second argument is the address key, the same kind of key the other dialogs pass for the
    // web site.
    Label2 = new WebLinkLabel(QStringLiteral("Label2"), QStringLiteral("OnlineService"), this);
    v->addWidget(Label2);
    auto* back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("Button_Back"));
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back);
    v->addLayout(buttons);
}
