/*
 * Lets the user pick a target category for the current dish of DBTable_CyBaseM and moves the dish
 * there. The radio buttons are rebuilt once, on the first show, from MoveTargetCaptions and shown
 * in two columns, with the first one checked. "确定" passes the checked caption to MoveCurrentDish
 * and closes the dialog only when the result is Moved.
 */
#include "library/ui/TForm_RenCYLB.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "library/DishLibraryDialogs.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

TForm_RenCYLB::TForm_RenCYLB(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_RenCYLB"));
    setWindowTitle(QStringLiteral("菜肴移动至..."));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    Label_LBName = named(new QLabel(this), "Label_LBName");
    Label1 = named(new QLabel(this), "Label1");
    head->addWidget(Label_LBName);
    head->addWidget(Label1);
    head->addStretch(1);
    layout->addLayout(head);
    RadioGroup1 = named(new QGroupBox(this), "RadioGroup1");
    // The grid layout is installed on the group box, so the radio buttons built later appear
    // inside the frame.
    grid_ = new QGridLayout(RadioGroup1);
    group_ = new QButtonGroup(this);
    layout->addWidget(RadioGroup1, 1);
    layout->addLayout(NewOkCancelRow(this, fcImageBtn1, fcImageBtn_Del));
    resize(320, 300);

    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { reject(); });
}

void TForm_RenCYLB::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The choices are built on the first show only, so the user's pick survives any later show.
    if (!activated_) FormActivate();
}

void TForm_RenCYLB::FormActivate() {
    activated_ = true;
    // Any buttons left from an earlier fill are removed from the group and deleted before the list
    // is rebuilt.
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    Label_LBName->clear();
    Label1->clear();
    TDataModule1* d = DataModule1();
    // With no data module, or an inactive or empty dish table, name stays empty: the dialog then
    // shows no choices and "确定" does nothing.
    DbTable* m = d ? &d->DBTable_CyBaseM : nullptr;
    const QString name =
        m && m->Active() && !m->IsEmpty() ? m->FieldByName(Field::Name).asString() : QString();
    if (name.isEmpty()) return;
    Label_LBName->setText(name);
    Label1->setText(QStringLiteral("移动至下面类别中："));
    const std::optional<QStringList> captions = MoveTargetCaptions();
    // When no caption list comes back, only the dish name and the prompt are shown.
    if (!captions) return;
    // Two buttons to a row: caption 3 goes to row 3 / 2 = 1 and column 3 % 2 = 1; the button id
    // matches the caption's index.
    for (int i = 0; i < captions->size(); ++i) {
        auto* b = new QRadioButton(captions->at(i), RadioGroup1);
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i));
        group_->addButton(b, i);
        grid_->addWidget(b, i / 2, i % 2);
        if (i == 0) b->setChecked(true);
    }
}

QString TForm_RenCYLB::chosenCaption() const {
    QAbstractButton* b = group_->checkedButton();
    return b ? b->text() : QString();
}

void TForm_RenCYLB::fcImageBtn1Click() {
    // Without a chosen caption CategoryIndexOf("") would find an empty section.
    const QString caption = chosenCaption();
    if (caption.isEmpty()) return;
    // Any result other than Moved keeps the dialog open.
    if (MoveCurrentDish(caption) == MoveDishOutcome::Moved) accept();
}

bool RunMoveDishDialog(QWidget* parent) {
    TForm_RenCYLB form(parent);
    return form.exec() == QDialog::Accepted;
}
