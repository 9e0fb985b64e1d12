#pragma once
// The amount calculator: a plain four-operation calculator in a small
// dialog. Accepting it hands its value back (the food grid's amount).
#include <QDialog>

class QLineEdit;

class RxCalculator : public QDialog {
    Q_OBJECT
public:
    // objectName "RxCalculator1"; starts showing `value`.
    explicit RxCalculator(double value = 0, QWidget* parent = nullptr);

    // The value shown (after "=" the result).
    double value() const;
    QLineEdit* display() const { return display_; }

    // One key: digits, ".", "+", "-", "*", "/", "=", "C" (clear), "B" (back).
    void press(QChar key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void show(double v);
    void applyPending();

    QLineEdit* display_ = nullptr;
    double accumulator_ = 0;
    QChar pending_;       // operation waiting for its second operand
    bool fresh_ = true;   // the next digit starts a new number
    bool error_ = false;  // division by zero shown until cleared
};
