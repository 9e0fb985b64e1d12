#pragma once
// A text box that takes no more GBK bytes than the field it shows keeps. An
// edit that would make the text longer than that keeps what still fits of
// the typed or pasted text, cut at a character boundary, and `cut` is told,
// so nothing typed is lost without a word. Text shown through setText is
// taken as it is: a stored text is never cut on its way into the box.
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

class GbkTextLimit : public QObject {
public:
    // `box`: a QLineEdit, QPlainTextEdit or QTextEdit, which owns the limit.
    // 0 bytes: no limit.
    GbkTextLimit(QWidget* box, int bytes, std::function<void(int bytes)> cut);
    void setBytes(int bytes) { bytes_ = bytes; }
    int bytes() const { return bytes_; }
    // Shows `text` in the box as it is.
    void setText(const QString& text);
    // The limit of a box, none when it has none.
    static GbkTextLimit* of(QWidget* box);

private:
    void changed();

    QWidget* box_;
    int bytes_;
    std::function<void(int)> cut_;
    QString last_;  // the text as it stood after the last change
    bool setting_ = false;
};
