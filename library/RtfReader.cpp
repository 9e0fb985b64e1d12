#include "library/RtfReader.h"

#include <QColor>
#include <cctype>
#include <QList>
#include <QStringDecoder>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace {

struct Style {
    bool bold = false, italic = false, underline = false;
    int halfPoints = 24;
    int colour = 0;
    int uc = 1;
    bool skip = false;  // inside a destination whose text is not shown
    bool colourTable = false;
};

// What a run of text looks like, as plain values.
struct RunStyle {
    bool bold = false, italic = false, underline = false;
    int halfPoints = 24;
    bool coloured = false;  // else the view's own colour
    QRgb rgb = 0;
    bool operator==(const RunStyle&) const = default;
};

class Reader {
public:
    Reader(const QByteArray& in, QTextDocument* doc) : in_(in), doc_(doc) {
        if (doc_) {
            doc_->clear();
            cursor_ = QTextCursor(doc_);
        }
    }

    RtfResult run() {
        RtfResult r;
        if (in_.size() > kMaxRtfBytes) return fail(r, QStringLiteral("too large"));
        if (!in_.startsWith("{\\rtf")) return fail(r, QStringLiteral("not RTF"));
        // One edit for the whole text: a view of the document lays it out
        // when the edit ends, not once per run of text.
        if (doc_) cursor_.beginEditBlock();
        while (pos_ < in_.size() && error_.isEmpty()) step();
        flush();
        endRun();
        if (doc_) cursor_.endEditBlock();
        if (error_.isEmpty() && depth() != 0) error_ = QStringLiteral("truncated");
        r.ok = error_.isEmpty();
        r.error = error_;
        r.plainText = plain_;
        return r;
    }

private:
    RtfResult fail(RtfResult& r, const QString& why) {
        r.error = why;
        return r;
    }
    int depth() const { return int(stack_.size()) - 1; }
    Style& st() { return stack_.back(); }

    void step() {
        const char c = in_[pos_];
        if (c == '{') {
            ++pos_;
            flush();
            if (depth() >= kMaxRtfDepth) {
                error_ = QStringLiteral("nested too deeply");
                return;
            }
            stack_.push_back(st());
            stack_.back().colourTable = false;
            if (in_.mid(pos_, 2) == "\\*") {
                stack_.back().skip = true;
                pos_ += 2;
            }
        } else if (c == '}') {
            ++pos_;
            flush();
            if (depth() == 0) {
                error_ = QStringLiteral("unbalanced braces");
                return;
            }
            stack_.pop_back();
            // The document's group has ended: what follows is not read.
            if (depth() == 0) pos_ = in_.size();
        } else if (c == '\\') {
            control();
        } else if (c == '\r' || c == '\n') {
            ++pos_;
        } else {
            ++pos_;
            if (skipCount_ > 0) {
                --skipCount_;
                return;
            }
            if (st().colourTable) {
                if (c == ';' && colours_.size() < 256) {
                    colours_.append(QColor(red_, green_, blue_));
                    red_ = green_ = blue_ = 0;
                }
                return;
            }
            byte(c);
        }
    }

    // A control word or symbol at pos_.
    void control() {
        ++pos_;
        if (pos_ >= in_.size()) {
            error_ = QStringLiteral("truncated");
            return;
        }
        const char c = in_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            if (c == '\'') {
                if (pos_ + 2 > in_.size()) {
                    error_ = QStringLiteral("truncated");
                    return;
                }
                bool ok = false;
                const int v = in_.mid(pos_, 2).toInt(&ok, 16);
                pos_ += 2;
                if (!ok) {
                    error_ = QStringLiteral("bad hex");
                    return;
                }
                if (skipCount_ > 0) {
                    --skipCount_;
                    return;
                }
                byte(char(v));
            } else if (c == '\\' || c == '{' || c == '}') {
                if (skipCount_ > 0) --skipCount_;
                else byte(c);
            } else if (c == '~') {
                text(QString(QChar(0xA0)));
            } else if (c == '\n' || c == '\r') {
                paragraph();
            }
            return;
        }
        qsizetype start = pos_;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) && pos_ - start < 32) ++pos_;
        const QByteArray name = in_.mid(start, pos_ - start);
        bool hasParam = false;
        qint64 param = 0;
        if (pos_ < in_.size() && (in_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(in_[pos_])))) {
            const qsizetype s = pos_;
            if (in_[pos_] == '-') ++pos_;
            while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_])) && pos_ - s < 11) ++pos_;
            param = in_.mid(s, pos_ - s).toLongLong(&hasParam);
            if (!hasParam || param > INT32_MAX || param < INT32_MIN) {
                error_ = QStringLiteral("bad number");
                return;
            }
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        word(name, hasParam, int(param));
    }

    void word(const QByteArray& w, bool hasParam, int p) {
        static const QList<QByteArray> skipped{"fonttbl", "stylesheet", "info", "pict", "object", "header",
                                               "footer", "footnote", "listtable", "listoverridetable",
                                               "generator", "themedata", "xmlnstbl", "latentstyles"};
        if (w == "bin") {
            // Raw bytes: never read as text, and never past the end.
            if (!hasParam || p < 0 || p > in_.size() - pos_) {
                error_ = QStringLiteral("bad \\bin length");
                return;
            }
            pos_ += p;
            return;
        }
        if (skipped.contains(w)) {
            flush();
            st().skip = true;
            return;
        }
        if (w == "colortbl") {
            flush();
            st().skip = true;
            st().colourTable = true;
            colours_.clear();
            red_ = green_ = blue_ = 0;
            return;
        }
        if (st().colourTable) {
            if (w == "red") red_ = qBound(0, p, 255);
            else if (w == "green") green_ = qBound(0, p, 255);
            else if (w == "blue") blue_ = qBound(0, p, 255);
            return;
        }
        if (w == "u") {
            if (!hasParam) return;
            if (st().skip) {
                skipCount_ = st().uc;
                return;
            }
            text(QString(QChar(char16_t(p < 0 ? p + 65536 : p))));
            skipCount_ = st().uc;
            return;
        }
        if (w == "uc") {
            st().uc = qBound(0, p, 8);
            return;
        }
        if (w == "ansicpg") {
            codepage_ = p;
            return;
        }
        if (st().skip) return;
        if (w == "par") return paragraph();
        if (w == "line") {
            if (!anotherLine()) return;
            return text(QString(QChar(QChar::LineSeparator)), QStringLiteral("\n"));
        }
        if (w == "tab") return text(QStringLiteral("\t"));
        if (w == "emdash") return text(QString(QChar(0x2014)));
        if (w == "endash") return text(QString(QChar(0x2013)));
        if (w == "bullet") return text(QString(QChar(0x2022)));
        if (w == "lquote") return text(QString(QChar(0x2018)));
        if (w == "rquote") return text(QString(QChar(0x2019)));
        if (w == "ldblquote") return text(QString(QChar(0x201C)));
        if (w == "rdblquote") return text(QString(QChar(0x201D)));
        flush();
        const bool on = !hasParam || p != 0;
        if (w == "b") st().bold = on;
        else if (w == "i") st().italic = on;
        else if (w == "ul") st().underline = on;
        else if (w == "ulnone") st().underline = false;
        else if (w == "fs") st().halfPoints = qBound(2, hasParam ? p : 24, 400);
        else if (w == "cf") st().colour = qMax(0, p);
        else if (w == "plain") {
            Style& s = st();
            s.bold = s.italic = s.underline = false;
            s.halfPoints = 24;
            s.colour = 0;
        }
    }

    void byte(char c) {
        if (st().skip) return;
        pending_.append(c);
    }
    // The bytes collected so far, in the document's code page.
    void flush() {
        if (pending_.isEmpty()) return;
        const QString t = codepage_ == 936 || codepage_ == 54936 ? gbk_.decode(pending_) : QString::fromLatin1(pending_);
        pending_.clear();
        put(t, t);
    }
    void text(const QString& shown, const QString& plain = QString()) {
        if (st().skip) return;
        flush();
        put(shown, plain.isNull() ? shown : plain);
    }
    void put(QString shown, QString plain) {
        const qsizetype fit = fitting(shown);
        if (fit < shown.size()) {
            // The text stops inside this part (never inside a line break).
            shown.truncate(fit);
            plain.truncate(fit);
        }
        plain_ += plain;
        if (!doc_) return;
        // Text in one style goes in at once; the style is compared as plain
        // values, its format made once per run. Past the bound of style
        // runs the rest keeps the last style: each run costs the layout.
        const RunStyle style = runs_ >= kMaxRtfStyleRuns ? runStyle_ : currentRunStyle();
        if (inRun_ && style == runStyle_) {
            runText_ += shown;
            return;
        }
        endRun();
        runStyle_ = style;
        runText_ = shown;
        inRun_ = true;
        ++runs_;
    }
    // How much of `t` the view may lay out: each character costs the
    // layout, and a tab or a change of script makes a piece it shapes on
    // its own (mixed scripts cost a paragraph time square in its pieces).
    qsizetype fitting(QStringView t) {
        for (qsizetype i = 0; i < t.size(); ++i) {
            bool piece = t[i] == u'\t';
            if (!piece && !t[i].isSurrogate()) {
                const QChar::Script script = t[i].script();
                // A character of no script (private use) is looked for in
                // every font, each on its own.
                piece = script == QChar::Script_Unknown || (script > QChar::Script_Common && script != script_);
                if (script > QChar::Script_Common) script_ = script;
            }
            if (!shownFull_ && chars_ == kMaxRtfChars) stopShown(QStringLiteral("too long"));
            if (!shownFull_ && piece && pieces_ == kMaxRtfPieces)
                stopShown(QStringLiteral("too many tabs or changes of script"));
            if (shownFull_) return i;
            ++chars_;
            if (piece) ++pieces_;
        }
        return t.size();
    }
    void stopShown(const QString& why) {
        shownFull_ = true;
        if (error_.isEmpty()) error_ = why;
    }
    RunStyle currentRunStyle() {
        const Style& s = st();
        const bool coloured = s.colour > 0 && s.colour < colours_.size();
        return {s.bold, s.italic, s.underline, s.halfPoints, coloured, coloured ? colours_[s.colour].rgb() : 0};
    }
    QTextCharFormat format(const RunStyle& s) const {
        QTextCharFormat f;
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontPointSize(s.halfPoints / 2.0);
        if (s.coloured) f.setForeground(QColor::fromRgb(s.rgb));
        return f;
    }
    void endRun() {
        if (inRun_) {
            // A paragraph longer than the bound goes on in a new block: a
            // view lays out a block at once, and the blocks one by one.
            const QTextCharFormat f = format(runStyle_);
            QStringView rest(runText_);
            while (!rest.isEmpty()) {
                if (blockChars_ >= kMaxRtfBlockChars) {
                    cursor_.insertBlock();
                    blockChars_ = 0;
                }
                const QStringView part = rest.left(kMaxRtfBlockChars - blockChars_);
                cursor_.insertText(part.toString(), f);
                blockChars_ += part.size();
                rest = rest.mid(part.size());
            }
        }
        runText_.clear();
        inRun_ = false;
    }
    bool anotherLine() {
        if (++lines_ <= kMaxRtfLines) return true;
        error_ = QStringLiteral("too many lines");
        return false;
    }
    void paragraph() {
        if (st().skip || !anotherLine()) return;
        flush();
        plain_ += u'\n';
        if (!doc_) return;
        endRun();
        cursor_.insertBlock();
        blockChars_ = 0;
    }

    const QByteArray& in_;
    QTextDocument* doc_;
    QTextCursor cursor_;
    qsizetype pos_ = 0;
    std::vector<Style> stack_{Style{}};
    QList<QColor> colours_;  // the table's entries; entry 0 is "auto"
    int red_ = 0, green_ = 0, blue_ = 0;
    int codepage_ = 1252;
    int skipCount_ = 0;
    QByteArray pending_;
    QStringDecoder gbk_{"GB18030", QStringConverter::Flag::Stateless};
    QString runText_;  // text in runStyle_ not yet in the document
    RunStyle runStyle_;
    bool inRun_ = false;
    int runs_ = 0;
    qsizetype blockChars_ = 0;  // characters in the document's current block
    int lines_ = 0;
    qsizetype chars_ = 0;  // shown so far
    int pieces_ = 0;
    bool shownFull_ = false;  // nothing more is shown
    QChar::Script script_ = QChar::Script_Common;  // the last letter's
    QString plain_;
    QString error_;
};

}  // namespace

RtfResult ReadRtf(const QByteArray& rtf, QTextDocument* doc) {
    Reader r(rtf, doc);
    return r.run();
}
