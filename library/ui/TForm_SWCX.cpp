/*
 * Asks for a part of a dish name and runs SearchDishes on it, reporting progress through a
 * ProgressBarSink over the initially hidden bar; only a Found outcome sets found_ and accepts.
 * However the dialog ends, done first calls FilterDishDetailsToCurrent through runCommand and then
 * lets QDialog close it. RunDishSearchDialog runs it modally and returns found().
 */
#include "library/ui/TForm_SWCX.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "core/ui/ProgressBarSink.h"
#include "library/DishLibraryDialogs.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

TForm_SWCX::TForm_SWCX(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_SWCX"));
    setWindowTitle(QStringLiteral("菜肴查询"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Label1 = named(new QLabel(QStringLiteral("菜肴名称"), this), "Label1");
    Edit1 = named(new QLineEdit(this), "Edit1");
    row->addWidget(Label1);
    row->addWidget(Edit1, 1);
    layout->addLayout(row);
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setVisible(false);
    layout->addWidget(ProgressBar1);
    layout->addLayout(NewOkCancelRow(this, fcImageBtn1, fcImageBtn_Del));
    resize(300, 120);

    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(Edit1, &QLineEdit::returnPressed, this, [this] { fcImageBtn1Click(); });
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { reject(); });
}

void TForm_SWCX::fcImageBtn1Click() {
    ProgressBarSink bar(ProgressBar1);
    // Return in Edit1 and 确定 both land here; any outcome other than Found leaves the dialog open
    // with the caret back in the name box, so another part can be tried.
    if (SearchDishes(Edit1->text(), &bar) == DishSearchOutcome::Found) {
        found_ = true;
        accept();
        return;
    }
    Edit1->setFocus();
}

void TForm_SWCX::done(int result) {
    // However the search ends, the detail views show the dish that is current now.
    runCommand([] { FilterDishDetailsToCurrent(); });
    QDialog::done(result);
}

bool RunDishSearchDialog(QWidget* parent) {
    TForm_SWCX form(parent);
    form.exec();
    return form.found();
}
