#include "plan/ui/TForm_SwList.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QWheelEvent>

#include "core/DataModule.h"
#include "core/FieldKeys.h"
#include "core/RunState.h"
#include "core/ui/TSotra30.h"
#include "plan/PickLists.h"
#include "plan/ui/PlanUi.h"
#include "platform/ui/Command.h"
#include "platform/DbTableModel.h"
#include "platform/ui/Widgets.h"

TForm_SwList::TForm_SwList(DbTable& list, const PickListRequest& request, QWidget* parent)
    : QDialog(parent), list_(list), request_(request) {
    setObjectName(QStringLiteral("Form_SwList"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new DbTableModel(&list_, this);
    model_->setColumns({Field::Name});
    model_->setReadOnly(true);
    model_->setHeaderData(0, Qt::Horizontal, QStringLiteral("食物名称"));
    DBGrid1->setModel(model_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);

    layout->addLayout(NewOkCancelRow(this, fcImageBtn1, fcImageBtn_Del, QStringLiteral("录入")));
    resize(320, 360);

    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { fcImageBtn_DelClick(); });
    connectCommand(DBGrid1, &QTableView::doubleClicked, this, [this] { fcImageBtn1Click(); });

    // FormCreate: the first row; the dish-rename handler stays off while a
    // pick is entered (the entry routines switch it on again).
    if (list_.Active() && !list_.IsEmpty()) {
        list_.First();
        DBGrid1->setCurrentIndex(model_->index(0, 0));
    }
    if (!dishRenameHeld()) session_.emplace();
}

TForm_SwList::~TForm_SwList() = default;

void TForm_SwList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setWindowTitle(PickListCaption(request_.kind));
    DBGrid1->setFocus();
}

void TForm_SwList::fcImageBtn1Click() {
    const int row = DBGrid1->currentIndex().row();
    if (row < 0) return;
    // The window goes whatever the entry did, so the boundary sits inside:
    // a failed write is said and the window still closes.
    runCommand([&] { entered_ = EnterPickedRow(list_, row + 1, request_.target); });
    if (entered_ && session_) session_->leaveHoldToEntry();
    accept();
}

void TForm_SwList::fcImageBtn_DelClick() {
    reject();
}

bool TForm_SwList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            fcImageBtn1Click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            fcImageBtn_DelClick();
            return true;
        }
    }
    // The wheel over the list steps the current row, as the arrow keys do.
    if (watched == DBGrid1->viewport() && event->type() == QEvent::Wheel) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        QKeyEvent key(QEvent::KeyPress, delta <= 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(DBGrid1, &key);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool ShowPickListWindow(QWidget* parent, const PickListRequest& request) {
    TDataModule1* d = DataModule1();
    if (!d || !d->DBTable_CX.Active()) return false;
    // The grid the name was typed into takes the amount next.
    QPointer<QWidget> before = QApplication::focusWidget();
    TForm_SwList form(d->DBTable_CX, request, parent);
    form.exec();
    if (before) {
        before->window()->activateWindow();
        before->setFocus();
    }
    return form.entered();
}

void InstallPickListWindow(PlanUi& plan) {
    TSotra30* w = &plan.window();
    plan.showPickList = [w](const PickListRequest& request) { return ShowPickListWindow(w, request); };
}
