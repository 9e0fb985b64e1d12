/*
 * Edits the sixteen dish category captions in a modal dialog. The boxes are filled once, on the
 * first show, from the captions ReadOpeningCaptions returns; those captions are also kept as
 * opening_, so that ApplyCategoryBoxes can compare the boxes against them on "确定". "恢复默认类别" only
 * fills the boxes and sets a flag, and nothing is written before "确定". A refused box gets the
 * focus back, with its old text restored when the result asks for that.
 */
#include "library/ui/TForm_EditCyLB.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "library/DishLibraryDialogs.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

TForm_EditCyLB::TForm_EditCyLB(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_EditCyLB"));
    setWindowTitle(QStringLiteral("编辑菜肴类别"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Boxes are laid out in two columns of eight: for example k = 9 gives row 9 % 8 = 1 and column
    // (9 / 8) * 2 = 2, with its "×" button in column 3.
    for (int k = 0; k < 16; ++k) {
        FlatEdit[size_t(k)] = named(new QLineEdit(this), QStringLiteral("FlatEdit%1").arg(k));
        ClearButton[size_t(k)] =
            NewPushButton(this, QStringLiteral("×"), QStringLiteral("Button%1").arg(k).toLatin1().constData());
        ClearButton[size_t(k)]->setFixedWidth(24);
        // Two columns of eight, as the boxes are numbered.
        const int row = k % 8, col = (k / 8) * 2;
        grid->addWidget(FlatEdit[size_t(k)], row, col);
        grid->addWidget(ClearButton[size_t(k)], row, col + 1);
        // The lambdas capture k by value, so each button clears and each Enter moves on from its
        // own box.
        connectCommand(ClearButton[size_t(k)], &QPushButton::clicked, this, [this, k] { Button14Click(k); });
        connectCommand(FlatEdit[size_t(k)], &QLineEdit::returnPressed, this, [this, k] { FlatEdit0KeyPress(k); });
    }
    layout->addLayout(grid);
    SpeedButton1 = NewPushButton(this, QStringLiteral("恢复默认类别"), "SpeedButton1");
    QHBoxLayout* buttons = NewOkCancelRow(this, fcImageBtn1, fcImageBtn_Del);
    buttons->insertWidget(0, SpeedButton1);
    layout->addLayout(buttons);

    connectCommand(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { reject(); });
}

void TForm_EditCyLB::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormActivate runs on the first show only, so the user's edits are not overwritten when the
    // dialog is shown again.
    if (!activated_) FormActivate();
}

void TForm_EditCyLB::FormActivate() {
    activated_ = true;
    // When ReadOpeningCaptions returns no list, opening_ stays empty and every box starts blank.
    opening_.clear();
    defaultsRestored_ = false;
    for (QLineEdit* e : FlatEdit) e->clear();
    if (const std::optional<QStringList> captions = ReadOpeningCaptions()) opening_ = *captions;
    // Captions beyond the sixteenth are kept in opening_ but shown in no box.
    for (int k = 0; k < opening_.size() && k < 16; ++k) FlatEdit[size_t(k)]->setText(opening_[k]);
}

void TForm_EditCyLB::SpeedButton1Click() {
    // The defaults are written with the other captions at "确定", after the
    // same checks; "放弃" leaves the file as it was.
    const CategoryBoxes defaults = DefaultCategoryBoxes();
    for (int k = 0; k < 16; ++k) FlatEdit[size_t(k)]->setText(defaults[size_t(k)]);
    // The flag goes to ApplyCategoryBoxes together with the boxes, so the restored defaults go
    // through the same checks as typed captions.
    defaultsRestored_ = true;
}

void TForm_EditCyLB::fcImageBtn1Click() {
    CategoryBoxes boxes;
    for (int k = 0; k < 16; ++k) boxes[size_t(k)] = FlatEdit[size_t(k)]->text();
    // The dialog closes only on Written; any other status leaves it open for corrections.
    const CategoryEditResult r = ApplyCategoryBoxes(opening_, boxes, defaultsRestored_);
    if (r.status == CategoryEditResult::Written) {
        accept();
        return;
    }
    // r.box is checked against the sixteen boxes before indexing, so an out-of-range box index
    // from the result is ignored.
    if (r.status == CategoryEditResult::BoxRefused && r.box >= 0 && r.box < 16) {
        QLineEdit* e = FlatEdit[size_t(r.box)];
        if (r.restoreBox) e->setText(r.restoreText);
        e->setFocus();
    }
}

void TForm_EditCyLB::Button14Click(int box) {
    if (box >= 0 && box < 16) FlatEdit[size_t(box)]->clear();
}

void TForm_EditCyLB::FlatEdit0KeyPress(int box) {
    // Enter moves the focus to the next box and wraps around: box 15 goes back to box 0.
    FlatEdit[size_t((box + 1) % 16)]->setFocus();
}

bool RunCategoryEditor(QWidget* parent) {
    // The dialog lives on the stack for the length of exec() and is destroyed when this function
    // returns.
    TForm_EditCyLB form(parent);
    return form.exec() == QDialog::Accepted;
}
