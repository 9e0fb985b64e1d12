/*
 * Shows and stores the dish library's standard weight in a modal dialog. The constructor fills the
 * box from StandardWeightOfSetting; "确定" passes the box's text to StoreStandardWeightText and
 * closes only when that call accepts it, so a refused value keeps the dialog open for another try.
 */
#include "library/ui/TForm_OptionCYZL.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "library/DishLibraryDialogs.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

TForm_OptionCYZL::TForm_OptionCYZL(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_OptionCYZL"));
    setWindowTitle(QStringLiteral("设置菜肴总量"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Label1 = named(new QLabel(QStringLiteral("菜肴总量(g)"), this), "Label1");
    CalcEdit1 = named(new QLineEdit(this), "CalcEdit1");
    // Digits only: the standard weight is a whole number of grams.
    CalcEdit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), CalcEdit1));
    CalcEdit1->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(Label1);
    row->addWidget(CalcEdit1, 1);
    layout->addLayout(row);
    layout->addLayout(NewOkCancelRow(this, fcImageBtn1, fcImageBtn_Del));

    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { reject(); });
    // The box is filled here in the constructor, so it holds the stored weight before the dialog
    // is first shown.
    FormShow();
}

void TForm_OptionCYZL::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focusing and selecting all the text on every show means the first keystroke replaces the old
    // weight.
    CalcEdit1->setFocus();
    CalcEdit1->selectAll();
}

void TForm_OptionCYZL::FormShow() {
    CalcEdit1->setText(QString::number(StandardWeightOfSetting()));
}

void TForm_OptionCYZL::fcImageBtn1Click() {
    // A refused text leaves the dialog open.
    if (StoreStandardWeightText(CalcEdit1->text())) accept();
}

bool RunStandardWeightDialog(QWidget* parent) {
    TForm_OptionCYZL form(parent);
    return form.exec() == QDialog::Accepted;
}
