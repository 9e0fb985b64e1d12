/*
 * Keeps a QLineEdit, QPlainTextEdit or QTextEdit within a GBK byte limit by checking each
 * textChanged against last_, the text as it stood after the previous change. An edit that grows
 * the text past the limit has its inserted part cut back to what still fits, and then cut is told.
 * setting_ marks changes this object makes itself, so they pass unchecked, and last_ is refreshed
 * after every change.
 */
#include "platform/ui/GbkTextLimit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/TextCodec.h"

namespace {

// Any other widget kind gives an empty text.
QString textOf(QWidget* box) {
    if (auto* e = qobject_cast<QLineEdit*>(box)) return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(box)) return e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(box)) return e->toPlainText();
    return {};
}

// Removes the characters [from, to) of the box's text and leaves the caret at `from`.
void removeRange(QWidget* box, int from, int to) {
    // A line edit has no document, so its text is rebuilt from the parts around the range.
    if (auto* e = qobject_cast<QLineEdit*>(box)) {
        const QString t = e->text();
        e->setText(t.left(from) + t.mid(to));
        e->setCursorPosition(from);
        return;
    }
    QTextDocument* doc = nullptr;
    if (auto* e = qobject_cast<QPlainTextEdit*>(box)) doc = e->document();
    if (auto* e = qobject_cast<QTextEdit*>(box)) doc = e->document();
    if (!doc) return;
    QTextCursor c(doc);
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    // The cursor is set back on the box so the caret lands at `from`.
    if (auto* e = qobject_cast<QPlainTextEdit*>(box)) e->setTextCursor(c);
    if (auto* e = qobject_cast<QTextEdit*>(box)) e->setTextCursor(c);
}

}  // namespace

GbkTextLimit::GbkTextLimit(QWidget* box, int bytes, std::function<void(int)> cut)
    : QObject(box), box_(box), bytes_(bytes), cut_(std::move(cut)), last_(textOf(box)) {
    setObjectName(QStringLiteral("GbkTextLimit"));
    if (auto* e = qobject_cast<QLineEdit*>(box))
        connect(e, &QLineEdit::textChanged, this, [this] { changed(); });
    if (auto* e = qobject_cast<QPlainTextEdit*>(box))
        connect(e, &QPlainTextEdit::textChanged, this, [this] { changed(); });
    if (auto* e = qobject_cast<QTextEdit*>(box))
        connect(e, &QTextEdit::textChanged, this, [this] { changed(); });
}

GbkTextLimit* GbkTextLimit::of(QWidget* box) {
    return box ? box->findChild<GbkTextLimit*>(QStringLiteral("GbkTextLimit"), Qt::FindDirectChildrenOnly)
               : nullptr;
}

void GbkTextLimit::setText(const QString& text) {
    setting_ = true;
    if (auto* e = qobject_cast<QLineEdit*>(box_)) e->setText(text);
    if (auto* e = qobject_cast<QPlainTextEdit*>(box_)) e->setPlainText(text);
    if (auto* e = qobject_cast<QTextEdit*>(box_)) e->setPlainText(text);
    setting_ = false;
    last_ = textOf(box_);
}

void GbkTextLimit::changed() {
    const QString now = textOf(box_);
    // Changes made through setText or removeRange, or with no limit, are only recorded.
    if (setting_ || bytes_ <= 0) {
        last_ = now;
        return;
    }
    const qsizetype nowBytes = toGbk(now).size();
    // Within the size, or no longer than before (a text that was longer
    // already may still shrink or have a part replaced).
    if (nowBytes <= bytes_ || nowBytes <= toGbk(last_).size()) {
        last_ = now;
        return;
    }
    // What the edit put in: the part between what stayed before and after it.
    qsizetype head = 0;
    while (head < now.size() && head < last_.size() && now[head] == last_[head]) ++head;
    // The common suffix stops where the common prefix begins, so the two never overlap; for
    // example, last "abc" and now "abXYc" give head 2, tail 1 and typed "XY".
    qsizetype tail = 0;
    while (tail < now.size() - head && tail < last_.size() - head &&
           now[now.size() - 1 - tail] == last_[last_.size() - 1 - tail])
        ++tail;
    const QString typed = now.mid(head, now.size() - head - tail);
    // The bytes left for the typed part once the unchanged head and tail are counted; this can be
    // negative, so it is clamped to 0 below.
    const qsizetype room = bytes_ - toGbk(now.left(head)).size() - toGbk(now.right(tail)).size();
    const QString kept = fitGbk(typed, int(qMax<qsizetype>(0, room)));
    // setting_ lets the removal's own textChanged pass through changed without being checked
    // again.
    setting_ = true;
    removeRange(box_, int(head + kept.size()), int(head + typed.size()));
    setting_ = false;
    last_ = textOf(box_);
    if (cut_) cut_(bytes_);
}
