/*
 * Edits one numbered text field of the current library dish in a modal window. FormActivate loads
 * the title and the stored text; the buttons copy, cut or paste, or replace everything with an
 * external text file; SpeedButton_SaveClick writes the text with SaveDishText. The enabled state
 * of the Save button doubles as the dirty flag: a user change enables it, a successful save
 * disables it, and 返回, Escape and the title bar's close all ask to save while it is enabled. A
 * GbkTextLimit caps the editor at the field's byte capacity.
 */
#include "library/ui/TForm_ShowTXT.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTextEdit>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "library/DishLibrary.h"
#include "library/DishLibraryDialogs.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "platform/ui/GbkTextLimit.h"
#include "platform/ui/Widgets.h"

TForm_ShowTXT::TForm_ShowTXT(int fieldNumber, QWidget* parent) : QDialog(parent), number_(fieldNumber) {
    setObjectName(QStringLiteral("Form_ShowTXT"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    Panel_Title = named(new QLabel(this), "Panel_Title");
    Panel_Title->setAlignment(Qt::AlignCenter);
    layout->addWidget(Panel_Title);
    RichEdit1 = named(new QTextEdit(this), "RichEdit1");
    RichEdit1->setAcceptRichText(false);
    RichEdit1->document()->setDocumentMargin(5);
    layout->addWidget(RichEdit1, 1);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = NewPushButton(this, QStringLiteral("打开外部文本"), "SpeedButton1");
    SpeedButton2 = NewPushButton(this, QStringLiteral("复制"), "SpeedButton2");
    SpeedButton3 = NewPushButton(this, QStringLiteral("剪切"), "SpeedButton3");
    SpeedButton_Paste = NewPushButton(this, QStringLiteral("粘贴"), "SpeedButton_Paste");
    SpeedButton_Save = NewPushButton(this, QStringLiteral("保存"), "SpeedButton_Save");
    fcImageBtn1 = NewPushButton(this, QStringLiteral("返回"), "fcImageBtn1");
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton_Paste, SpeedButton_Save})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(fcImageBtn1);
    layout->addLayout(buttons);
    resize(560, 420);

    // Nothing has changed yet, so there is nothing to save.
    SpeedButton_Save->setEnabled(false);
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    // Paste starts enabled only when the clipboard holds text now; afterwards
    // ClipNote1ClipboardChange enables it on any clipboard change.
    SpeedButton_Paste->setEnabled(clip && clip->hasText());

    connectCommand(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
    connectCommand(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connectCommand(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connectCommand(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
    connectCommand(SpeedButton_Paste, &QPushButton::clicked, this, [this] { SpeedButton_PasteClick(); });
    connectCommand(SpeedButton_Save, &QPushButton::clicked, this, [this] { SpeedButton_SaveClick(); });
    connectCommand(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
                   [this] { ClipNote1ClipboardChange(); });
    connectCommand(RichEdit1, &QTextEdit::textChanged, this, [this] { RichEdit1Change(); });
    // FormActivate runs here, before the GbkTextLimit below is attached to the editor, so the
    // stored text is put in first.
    FormActivate();
    // The field keeps no more than this: what is typed, pasted or read beyond it is refused and said so.
    TDataModule1* dm = DataModule1();
    // With no data module the limit gets a capacity of 0.
    const int bytes = dm ? DishTextCapacity(*dm, DishTextField(number_)) : 0;
    new GbkTextLimit(RichEdit1, bytes, [this](int capacity) {
        // The warning is posted with a queued call, so it appears after the refused edit has
        // finished instead of inside the text change; capacity is captured by value for that later
        // call.
        QMetaObject::invokeMethod(
            this, [capacity] { runCommand([&] { prompter().warn(QString(), DishTextCutText(capacity)); }); },
            Qt::QueuedConnection);
    });
}

void TForm_ShowTXT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The caret starts at the top of the text, which shows from its start.
    QTextCursor c = RichEdit1->textCursor();
    c.movePosition(QTextCursor::Start);
    RichEdit1->setTextCursor(c);
    RichEdit1->ensureCursorVisible();
    RichEdit1->setFocus();
}

void TForm_ShowTXT::FormActivate() {
    // activated_ limits the load to one run; a second run would clear the editor and reload the
    // stored text over the user's edits.
    if (activated_) return;
    activated_ = true;
    loading_ = true;
    const QString title = DishTextTitle(number_);
    Panel_Title->setText(title);
    setWindowTitle(title);
    RichEdit1->clear();
    // InsertText marks the document modified and fires textChanged, but loading_ is still true, so
    // RichEdit1Change leaves Save disabled.
    InsertText(ReadDishText(number_));
    // The field's own text is in: from here on a change is the user's.
    loading_ = false;
}

void TForm_ShowTXT::InsertText(const QString& text) {
    // The text goes in at the current cursor, replacing any selection; in a freshly cleared editor
    // that is simply the whole text.
    QTextCursor c = RichEdit1->textCursor();
    c.insertText(text);
    c.clearSelection();
    RichEdit1->setTextCursor(c);
    RichEdit1->document()->setModified(true);
}

void TForm_ShowTXT::RichEdit1Change() {
    if (!loading_) SpeedButton_Save->setEnabled(true);
}

void TForm_ShowTXT::SpeedButton1Click() {
    const QString file = prompter().openFileName(QStringLiteral("打开文本文件"),
                                                 programConfig().path(QStringLiteral("UserFile/")),
                                                 QStringLiteral("文本文件(*.txt)"));
    if (file.isEmpty()) return;
    const std::optional<QString> text = ReadExternalText(file);
    // An empty optional from ReadExternalText is reported as a file that does not exist, and the
    // editor keeps its text.
    if (!text) {
        prompter().message(QStringLiteral("提示"), QStringLiteral("文件不存在"), MsgIcon::Critical, MbOk, MbOk);
        return;
    }
    // Unlike InsertText this replaces the whole text, not just the selection.
    RichEdit1->setPlainText(*text);
    SpeedButton_Save->setEnabled(true);
}

// Copying changes no text, so Save is left as it is.
void TForm_ShowTXT::SpeedButton2Click() { RichEdit1->copy(); }

void TForm_ShowTXT::SpeedButton3Click() {
    RichEdit1->cut();
    SpeedButton_Save->setEnabled(true);
}

void TForm_ShowTXT::SpeedButton_PasteClick() {
    RichEdit1->paste();
    SpeedButton_Save->setEnabled(true);
}

void TForm_ShowTXT::ClipNote1ClipboardChange() { SpeedButton_Paste->setEnabled(true); }

void TForm_ShowTXT::SpeedButton_SaveClick() {
    // A failed save changes nothing here: Save stays enabled and closing will ask again.
    if (!SaveDishText(number_, RichEdit1->toPlainText())) return;
    saved_ = true;
    // Paste is disabled as well and comes back on the next clipboard change.
    SpeedButton_Paste->setEnabled(false);
    SpeedButton_Save->setEnabled(false);
}

void TForm_ShowTXT::fcImageBtn1Click() {
    if (SpeedButton_Save->isEnabled() &&
        prompter().message(QStringLiteral("提示"), QStringLiteral("记录有变动，要保存吗？"), MsgIcon::Question,
                           MbYes | MbNo, MbYes) == MbYes)
        // A save that fails is reported; the window still closes as asked,
        // else every close would ask and fail again.
        runCommand([this] { SpeedButton_SaveClick(); });
    // The result is Accepted whenever some save in this window succeeded, even one followed by
    // edits that were then discarded; declining the prompt drops the edits.
    done(saved_ ? QDialog::Accepted : QDialog::Rejected);
}

void TForm_ShowTXT::reject() {
    // Going through fcImageBtn1Click gives Escape and the close button the same save prompt; the
    // dialog then ends by done() instead of QDialog::reject.
    runCommand([this] { fcImageBtn1Click(); });
}

bool RunTextWindow(int fieldNumber, QWidget* parent) {
    TForm_ShowTXT form(fieldNumber, parent);
    form.exec();
    return form.saved();
}
