#include "plan/ui/RxCalculator.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "platform/ui/Command.h"

namespace {

QString text(double v) {
    // Shortest form, as the grid shows numbers.
    return QLocale::c().toString(v, 'g', 15);
}

}  // namespace

RxCalculator::RxCalculator(double value, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RxCalculator1"));
    setWindowTitle(QStringLiteral("计算器"));
    auto* v = new QVBoxLayout(this);
    display_ = new QLineEdit(this);
    display_->setObjectName(QStringLiteral("Display"));
    display_->setReadOnly(true);
    display_->setAlignment(Qt::AlignRight);
    v->addWidget(display_);

    auto* grid = new QGridLayout;
    // Caption and key of each button, four to a row.
    const std::pair<const char*, char> keys[] = {{"C", 'C'}, {"←", 'B'}, {"÷", '/'}, {"×", '*'}, {"7", '7'},
                                                 {"8", '8'}, {"9", '9'}, {"−", '-'}, {"4", '4'}, {"5", '5'},
                                                 {"6", '6'}, {"+", '+'}, {"1", '1'}, {"2", '2'}, {"3", '3'},
                                                 {"=", '='}, {"0", '0'}, {".", '.'}};
    int i = 0;
    for (const auto& [caption, key] : keys) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QStringLiteral("Key_%1").arg(QChar::fromLatin1(key)));
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        connectCommand(b, &QPushButton::clicked, this, [this, key] { press(QChar::fromLatin1(key)); });
        grid->addWidget(b, i / 4, i % 4);
        ++i;
    }
    v->addLayout(grid);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connectCommand(box, &QDialogButtonBox::accepted, this, [this] {
        // A pending operation is finished first, as "=" would.
        press(QLatin1Char('='));
        if (!error_) accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(box);
    show(value);
}

double RxCalculator::value() const {
    return error_ ? 0 : QLocale::c().toDouble(display_->text());
}

void RxCalculator::show(double v) {
    display_->setText(text(v));
}

void RxCalculator::applyPending() {
    const double b = value();
    double r = b;
    if (pending_ == QLatin1Char('+'))
        r = accumulator_ + b;
    else if (pending_ == QLatin1Char('-'))
        r = accumulator_ - b;
    else if (pending_ == QLatin1Char('*'))
        r = accumulator_ * b;
    else if (pending_ == QLatin1Char('/')) {
        if (b == 0) {
            error_ = true;
            display_->setText(QStringLiteral("错误"));
            pending_ = QChar();
            return;
        }
        r = accumulator_ / b;
    }
    pending_ = QChar();
    show(r);
}

void RxCalculator::press(QChar key) {
    const char k = key.toLatin1();
    if (k == 'C') {
        error_ = false;
        accumulator_ = 0;
        pending_ = QChar();
        fresh_ = true;
        show(0);
        return;
    }
    if (error_) return;  // only C leaves the error
    if ((k >= '0' && k <= '9') || k == '.') {
        QString t = fresh_ ? QString() : display_->text();
        if (k == '.' && t.contains(QLatin1Char('.'))) return;
        if (t == QLatin1String("0") && k != '.') t.clear();
        if (t.isEmpty() && k == '.') t = QStringLiteral("0");
        display_->setText(t + key);
        fresh_ = false;
        return;
    }
    if (k == 'B') {
        if (fresh_) return;
        QString t = display_->text();
        t.chop(1);
        display_->setText(t.isEmpty() || t == QLatin1String("-") ? QStringLiteral("0") : t);
        return;
    }
    if (k == '+' || k == '-' || k == '*' || k == '/' || k == '=') {
        // A second operator in a row only replaces the first.
        if (!(fresh_ && !pending_.isNull())) applyPending();
        if (error_) return;
        accumulator_ = value();
        pending_ = k == '=' ? QChar() : key;
        fresh_ = true;
    }
}

void RxCalculator::keyPressEvent(QKeyEvent* event) {
    const QString t = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        press(QLatin1Char('='));
        if (!error_) accept();
        return;
    }
    if (event->key() == Qt::Key_Backspace) return press(QLatin1Char('B'));
    if (event->key() == Qt::Key_Delete) return press(QLatin1Char('C'));
    if (t.size() == 1 && QStringLiteral("0123456789.+-*/=").contains(t[0])) return press(t[0]);
    QDialog::keyPressEvent(event);
}
