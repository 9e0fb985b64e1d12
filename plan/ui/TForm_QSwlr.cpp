#include "plan/ui/TForm_QSwlr.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/BusyMarks.h"
#include "library/ui/TForm_SWIn.h"
#include "core/RunState.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"

TForm_QSwlr::TForm_QSwlr(FoodEntryHost& host, QWidget* parent, QuickEntryPlace place)
    : QDialog(parent), lists_(this, host, 107), place_(place) {
    setObjectName(QStringLiteral("Form_QSwlr"));
    setWindowTitle(QStringLiteral("快速录入窗口"));
    StringGrid1 = lists_.grid;

    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("当前选择："), this);
    label->setObjectName(QStringLiteral("Label1"));
    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Sunken);
    CheckBox1 = new QCheckBox(QStringLiteral("连续录入"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    top->addWidget(label);
    top->addWidget(Panel2, 1);
    top->addWidget(CheckBox1);
    main->addLayout(top);
    main->addWidget(StringGrid1, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const QString& text, const char* name) {
        QPushButton* b = NewPushButton(this, text, name);
        buttons->addWidget(b);
        return b;
    };
    SpeedButton1 = button(QStringLiteral("选定"), "SpeedButton1");
    SpeedButton1->setToolTip(QStringLiteral("录入所选定的食物"));
    SpeedButton2 = button(QStringLiteral("添加"), "SpeedButton2");
    SpeedButton3 = button(QStringLiteral("删除"), "SpeedButton3");
    buttons->addStretch();
    SpeedButton4 = button(QStringLiteral("关闭"), "SpeedButton4");
    main->addLayout(buttons);

    // The confirmation floats over the grid until the timer hides it.
    CirclePanel1 = new QLabel(StringGrid1);
    CirclePanel1->setObjectName(QStringLiteral("CirclePanel1"));
    CirclePanel1->setAlignment(Qt::AlignCenter);
    CirclePanel1->setStyleSheet(QStringLiteral("background:#ffffe0;border:1px solid gray;border-radius:8px;padding:8px;"));
    CirclePanel1->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);

    PopupMenu1 = NewGridPopupMenu(StringGrid1, this);
    const auto item = [this](const QString& text, const char* name, auto slot) {
        connectCommand(AddMenuAction(PopupMenu1, text, name), &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    item(QStringLiteral("选定食物"), "N1", &TForm_QSwlr::SpeedButton1Click);
    item(QStringLiteral("添加"), "N3", &TForm_QSwlr::SpeedButton2Click);
    item(QStringLiteral("删除"), "N2", &TForm_QSwlr::N2Click);

    connectCommand(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connectCommand(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connectCommand(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QPushButton::clicked, this, &QDialog::reject);
    connectCommand(StringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { SpeedButton1Click(); });
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, &TForm_QSwlr::StringGrid1Click);
    connect(Timer1, &QTimer::timeout, this, &TForm_QSwlr::Timer1Timer);
    resize(107 * kQuickListCount + 40, 460);
}

TForm_QSwlr::~TForm_QSwlr() {
    // Destroyed with its owner while open: the marks must not stay set.
    if (!closed_) EntryWindowClosed();
}

void TForm_QSwlr::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        lists_.FillQuickGrid();
    }
}

void TForm_QSwlr::SpeedButton1Click() {
    const QString name = lists_.pickedName();
    if (!lists_.Add_Sw1(place_)) return;
    if (!CheckBox1->isChecked()) {
        accept();
        return;
    }
    CirclePanel1->setText(QStringLiteral("“") + name + QStringLiteral("”录入完成"));
    CirclePanel1->adjustSize();
    CirclePanel1->move((StringGrid1->width() - CirclePanel1->width()) / 2,
                       (StringGrid1->height() - CirclePanel1->height()) / 2);
    CirclePanel1->show();
    CirclePanel1->raise();
    Timer1->start();
}

void TForm_QSwlr::SpeedButton2Click() {
    if (FoodPickerWindow* picker = lists_.AddNames())
        connect(picker, &FoodPickerWindow::foldRequested, this, &TForm_QSwlr::foldRequested);
}

void TForm_QSwlr::SpeedButton3Click() {
    lists_.SwDel(true);
}

void TForm_QSwlr::N2Click() {
    lists_.SwDel(false);
}

void TForm_QSwlr::StringGrid1Click() {
    Panel2->setText(lists_.pickedName());
}

void TForm_QSwlr::Timer1Timer() {
    CirclePanel1->hide();
}

void TForm_QSwlr::done(int result) {
    if (!closed_) {
        closed_ = true;
        Timer1->stop();
        EntryWindowClosed();
        // Released once closed, as its opener does.
        if (isVisible()) deleteLater();
    }
    QDialog::done(result);
}

TForm_QSwlr* OpenQuickEntryDialog(QWidget* parent, FoodEntryHost& host, QuickEntryPlace place) {
    auto* w = new TForm_QSwlr(host, parent, place);
    w->setWindowModality(Qt::ApplicationModal);
    w->open();
    return w;
}
