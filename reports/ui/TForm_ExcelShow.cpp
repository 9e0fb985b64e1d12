/*
 * Builds the modal notice: an information icon beside an enlarged "操作完毕！" label, and a centred
 * default 确定 button that accepts the dialog. ShowExcelNotice runs one notice on the stack for the
 * duration of its exec.
 */
#include "reports/ui/TForm_ExcelShow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

TForm_ExcelShow::TForm_ExcelShow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_ExcelShow"));
    setWindowTitle(QStringLiteral("操作提示"));
    setModal(true);

    auto* main = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Image1 = named(new QLabel(this), "Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Label1 = named(new QLabel(QStringLiteral("操作完毕！"), this), "Label1");
    QFont big = Label1->font();
    // 1.3 times the inherited size, so 9 pt becomes 11.7 pt.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    Label1->setFont(big);
    row->addWidget(Image1);
    row->addSpacing(12);
    row->addWidget(Label1, 1);
    main->addLayout(row);
    auto* buttons = new QHBoxLayout;
    BitBtn_OK = named(new QPushButton(QStringLiteral("确定"), this), "BitBtn_OK");
    BitBtn_OK->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_OK);
    buttons->addStretch(1);
    main->addLayout(buttons);
    connectCommand(BitBtn_OK, &QPushButton::clicked, this, [this] { accept(); });
    // Fixed at no less than 260×120, larger if the contents need it, and not resizable.
    setFixedSize(sizeHint().expandedTo(QSize(260, 120)));
}

void ShowExcelNotice(QWidget* parent) {
    TForm_ExcelShow form(parent);
    form.exec();
}
