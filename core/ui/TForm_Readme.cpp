/*
 * Builds the modal About dialog and keeps its logo and signature in step with two stored values:
 * the customer logo text in the DBTable_SWLBLast table and the signature kept encoded under the
 * WordDot/Footer option. FormShow runs on every show and picks the logo page and the signature row
 * from these values. A double click on the logo area toggles the customer logo and rewrites the
 * option. The event filter also opens the web site and reveals a hidden line.
 */
#include "core/ui/TForm_Readme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/Unit_Pub_files.h"
#include "core/Unit_Pub_scramble.h"
#include "core/Unit_Pub_settings.h"
#include "core/Unit_Pub_tables.h"
#include "core/ui/HelpWindow.h"
#include "platform/DbTable.h"
#include "platform/Opener.h"

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Opens the table and looks the value up on each call, so every show and every toggle sees the
// current customer logo.
QString customLogo() {
    DbTable t(QStringLiteral("DBTable_SWLBLast"));
    return LookupSwlbLast(t, QStringLiteral("Logo定制1"));
}

}  // namespace

TForm_Readme::TForm_Readme(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_Readme"));
    setWindowTitle(QStringLiteral("关于..."));
    setModal(true);
    auto* v = new QVBoxLayout(this);

    Panel4 = new QStackedWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* standard = label(Panel4, "Image_Logo", QStringLiteral("Sotra"));
    standard->setAlignment(Qt::AlignCenter);
    standard->setStyleSheet(QStringLiteral("font-size: 28pt; font-weight: bold;"));
    customerLogo_ = label(Panel4, "Image_Logo2", QString());
    customerLogo_->setAlignment(Qt::AlignCenter);
    customerLogo_->setStyleSheet(QStringLiteral("font-size: 20pt;"));
    Panel4->addWidget(standard);
    Panel4->addWidget(customerLogo_);
    // The filter goes on the stack and on both pages, because a double click reaches the page
    // under the mouse rather than the stack.
    Panel4->installEventFilter(this);
    standard->installEventFilter(this);
    customerLogo_->installEventFilter(this);
    v->addWidget(Panel4);

    Label11 = label(this, "Label11", QStringLiteral("Sotra 膳食营养计算"));
    Label11->installEventFilter(this);
    v->addWidget(Label11);
    QString dotted, eight;
    // Fills both strings; only the dotted form is shown.
    GetFileVersionText(dotted, eight);
    Label_ver = label(this, "Label_ver", QStringLiteral("v") + dotted);
    v->addWidget(Label_ver);
    v->addWidget(label(this, "Label1", QStringLiteral("膳食计划与营养计算")));
    v->addWidget(label(this, "Label2", QStringLiteral("Sotra 开发组")));

    const QString site = WebAddress(QStringLiteral("Website"));
    Label7 = label(this, "Label7", site);
    Label7->setCursor(Qt::PointingHandCursor);
    // The link's text is the address itself; with no address the line stays hidden.
    Label7->setVisible(!site.isEmpty());
    Label7->installEventFilter(this);
    v->addWidget(Label7);

    Label_Soft = label(this, "Label_Soft", QString());
    Label_Soft->hide();
    Label_Soft->installEventFilter(this);
    v->addWidget(Label_Soft);

    auto* sig = new QHBoxLayout;
    Label10 = label(this, "Label10", QStringLiteral("软件签名："));
    Panel5 = label(this, "Panel5", QString());
    Panel5->setFrameShape(QFrame::StyledPanel);
    sig->addWidget(Label10);
    sig->addWidget(Panel5, 1);
    v->addLayout(sig);

    auto* back = new QPushButton(QStringLiteral("返 回"), this);
    back->setObjectName(QStringLiteral("Button_Back"));
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(back, 0, Qt::AlignRight);
}

void TForm_Readme::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TForm_Readme::FormShow() {
    const QString logo = customLogo();
    const QString s = DecodeSignature(ReadOptionString(QStringLiteral("WordDot"), QStringLiteral("Footer")));
    customerLogo_->setText(logo);
    if (!s.isEmpty()) {
        Panel5->show();
        Label10->show();
        // A signature equal to a non-empty customer logo means the logo was switched on, so page 1
        // shows it and Panel5 keeps its current text. Any other signature shows the standard logo,
        // with the signature's text in Panel5.
        if (!logo.isEmpty() && logo == s) {
            Panel4->setCurrentIndex(1);
        } else {
            Panel4->setCurrentIndex(0);
            Panel5->setText(s);
        }
    } else {
        Panel4->setCurrentIndex(0);
        Panel5->hide();
        Label10->hide();
    }
}

void TForm_Readme::Panel4DblClick() {
    const QString logo = customLogo();
    customerLogo_->setText(logo);
    // On page 1 the logo switches off and an empty signature is stored. On page 0 it switches on
    // only when a customer logo exists, and the logo is stored encoded so that FormShow's
    // comparison matches on later shows. With no logo on page 0 the double click changes nothing.
    if (Panel4->currentIndex() == 1) {
        Panel4->setCurrentIndex(0);
        Panel5->hide();
        Label10->hide();
        WriteOptionString(QStringLiteral("WordDot"), QStringLiteral("Footer"), QString());
    } else if (!logo.isEmpty()) {
        Panel4->setCurrentIndex(1);
        Panel5->show();
        Label10->show();
        WriteOptionString(QStringLiteral("WordDot"), QStringLiteral("Footer"), EncodeSignature(logo));
    }
}

void TForm_Readme::mouseDoubleClickEvent(QMouseEvent* e) {
    QDialog::mouseDoubleClickEvent(e);
    // The event filter consumes double clicks on the logo area, so only double clicks elsewhere
    // close the dialog.
    accept();
}

bool TForm_Readme::eventFilter(QObject* watched, QEvent* e) {
    // A direct child of Panel4 is one of its two pages.
    const bool inLogo = watched == Panel4 || (watched->parent() == Panel4);
    if (inLogo && e->type() == QEvent::MouseButtonDblClick) {
        Panel4DblClick();
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        if (watched == Label7) {
            const QString site = WebAddress(QStringLiteral("Website"));
            // Re-reads the address at click time and opens nothing when it is empty.
            if (!site.isEmpty()) opener().open(site);
        } else if (watched == Label11) {
            Label_Soft->show();
        }
    }
    if (watched == Label_Soft && e->type() == QEvent::MouseButtonPress)
        Label_Soft->setText(QStringLiteral("Sotra 由它的开发者编写和维护。"));
    return QDialog::eventFilter(watched, e);
}
