#include "core/ui/TForm_SHwf.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/HelpWindow.h"
#include "platform/Opener.h"

namespace {
const char kAddr1[] = "AfterSales";
const char kAddr2[] = "Feedback";
}  // namespace

TForm_SHwf::TForm_SHwf(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_SHwf"));
    setWindowTitle(QStringLiteral("售后服务"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("使用中遇到问题时，请先查看“帮助”中的说明。\n"
                                           "反馈问题时请写明程序版本（“帮助”▸“关于...”）和操作步骤。"),
                            this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setWordWrap(true);
    v->addWidget(text);
    auto link = [this, v](const char* name, const char* key) {
        const QString url = WebAddress(QString::fromLatin1(key));
        auto* l = new QLabel(url, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setCursor(Qt::PointingHandCursor);
        l->setProperty("addressKey", QString::fromLatin1(key));
        l->setVisible(!url.isEmpty());
        l->installEventFilter(this);
        v->addWidget(l);
        return l;
    };
    Label7 = link("Label7", kAddr1);
    Label3 = link("Label3", kAddr2);
    auto* back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("Button_Back"));
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(back, 0, Qt::AlignRight);
}

bool TForm_SHwf::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == Label7 || watched == Label3) && e->type() == QEvent::MouseButtonRelease) {
        const QString url = WebAddress(watched->property("addressKey").toString());
        if (!url.isEmpty()) opener().open(url);
    }
    return QDialog::eventFilter(watched, e);
}
