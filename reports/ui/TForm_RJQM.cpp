/*
 * Builds the modal editor for the signature printed on reports and stores what the user enters.
 * The constructor lays out two pages in a stacked widget, wires the buttons, then calls
 * FormCreate, which reads the stored signature and picks the page: QM1 (a single box) when none is
 * stored, QM2 (the stored text read-only beside a new box) otherwise. OK goes through
 * SaveSignatureFromPage to SaveSignature with the box of the visible page. SaveSignature checks
 * the length, asks before storing a blank, stores the text and accepts only on success, so
 * RunSignatureEditor's result means "stored".
 */
#include "reports/ui/TForm_RJQM.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "core/Unit_Pub_settings.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"
#include "reports/Signature.h"

TForm_RJQM::TForm_RJQM(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form_RJQM"));
    setWindowTitle(QStringLiteral(" 修改软件签名"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(named(new QLabel(QStringLiteral("说明："), this), "Label1"));
    layout->addWidget(named(new QLabel(QStringLiteral("可将软件所有者的标志性信息（如单位名称等）载入软件签名，"), this), "Label2"));
    layout->addWidget(named(new QLabel(QStringLiteral("载入签名后，即可在打印输出时显示此签名。"), this), "Label3"));

    Notebook_QM = named(new QStackedWidget(this), "Notebook_QM");
    QM1 = named(new QWidget(Notebook_QM), "QM1");
    auto* g1 = new QGridLayout(QM1);
    g1->addWidget(named(new QLabel(QStringLiteral("软件签名"), QM1), "Label_QM0"), 0, 0);
    Edit_QM0 = named(new QLineEdit(QM1), "Edit_QM0");
    g1->addWidget(Edit_QM0, 0, 1);
    g1->addWidget(named(new QLabel(QStringLiteral("（最多22个汉字或44个字符）"), QM1), "Label_QM0Max"), 1, 1);
    QM2 = named(new QWidget(Notebook_QM), "QM2");
    auto* g2 = new QGridLayout(QM2);
    g2->addWidget(named(new QLabel(QStringLiteral("原签名"), QM2), "Label_QM1"), 0, 0);
    Edit_QM1 = named(new QLineEdit(QM2), "Edit_QM1");
    Edit_QM1->setReadOnly(true);
    g2->addWidget(Edit_QM1, 0, 1);
    g2->addWidget(named(new QLabel(QStringLiteral("新签名"), QM2), "Label_QM2"), 1, 0);
    Edit_QM2 = named(new QLineEdit(QM2), "Edit_QM2");
    g2->addWidget(Edit_QM2, 1, 1);
    g2->addWidget(named(new QLabel(QStringLiteral("（最多22个汉字或44个字符）"), QM2), "Label_QM2Max"), 2, 1);
    Notebook_QM->addWidget(QM1);
    Notebook_QM->addWidget(QM2);
    layout->addWidget(Notebook_QM);

    layout->addLayout(NewOkCancelRow(this, fcImageBtn1, fcImageBtn_Del));

    // OK never saves directly: SaveSignatureFromPage decides which box to read, because the page
    // is only chosen later, in FormCreate.
    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { SaveSignatureFromPage(); });
    // Cancel rejects, so RunSignatureEditor returns false and nothing is stored.
    connectCommand(fcImageBtn_Del, &QPushButton::clicked, this, [this] { reject(); });
    // Only QM2's new box is checked while typing; QM1's box is checked only at save, in
    // SaveSignature.
    connectCommand(Edit_QM2, &QLineEdit::textChanged, this, [this] { Edit_QM2Change(); });
    // Runs last because it reads Edit_QM1 and sets focus on widgets made above.
    FormCreate();
}

void TForm_RJQM::FormCreate() {
    Edit_QM1->setText(StoredSignature());
    // An empty stored text selects QM1; any stored text selects QM2, where it appears read-only as
    // the old signature.
    Notebook_QM->setCurrentWidget(Edit_QM1->text().isEmpty() ? QM1 : QM2);
    (Notebook_QM->currentWidget() == QM2 ? Edit_QM2 : Edit_QM0)->setFocus();
}

void TForm_RJQM::Edit_QM2Change() {
    // Fires on every textChanged, so each further edit that leaves the text too long warns again;
    // the text itself is kept.
    if (!SignatureFits(Edit_QM2->text())) prompter().warn(QString(), kSignatureTooLong);
}

void TForm_RJQM::SaveSignatureFromPage() {
    // The visible page is fixed at FormCreate, so this reads Edit_QM2 when a signature was stored
    // and Edit_QM0 otherwise.
    SaveSignature(Notebook_QM->currentWidget() == QM2 ? Edit_QM2 : Edit_QM0);
}

void TForm_RJQM::SaveSignature(QLineEdit* box) {
    const QString text = box->text();
    // The length rule applies only to non-empty text; an empty box goes on to the blank-signature
    // question instead.
    if (!text.isEmpty() && !SignatureFits(text)) {
        prompter().warn(QString(), kSignatureTooLong);
        return;
    }
    if (text.isEmpty()) {
        // Index 0 is "继续"; any other answer returns without storing and leaves the dialog open.
        const int answer = prompter().choose(QStringLiteral("签名修改确认"),
                                             QStringLiteral("\n未输入新签名，这将使签名为空白，要继续吗？"),
                                             MsgIcon::Question, {QStringLiteral("继续"), QStringLiteral("放弃")}, 0);
        if (answer != 0) return;
    }
    if (!StoreSignature(text)) {
        // The editor stays open with the text, so the user can try again.
        prompter().message(QString(), QStringLiteral("设置保存失败：") + OptionsIniPath(), MsgIcon::Critical, MbOk,
                           MbOk);
        return;
    }
    // accept() is reached only after StoreSignature succeeded, which is what makes
    // RunSignatureEditor's true mean a signature was stored.
    prompter().info(QString(), kSignatureSaved);
    accept();
}

bool RunSignatureEditor(QWidget* parent) {
    // The dialog lives on the stack: exec blocks until it closes, and it is destroyed on return.
    TForm_RJQM form(parent);
    return form.exec() == QDialog::Accepted;
}
