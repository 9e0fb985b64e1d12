#pragma once
// The uninstaller's window "软件卸载": confirm, remove (with progress), done
// with the list of what stays.
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class Tfrmuninstall : public QWidget {
    Q_OBJECT
public:
    // `folder`: the program folder P (the uninstaller's own folder).
    explicit Tfrmuninstall(const QString& folder, QWidget* parent = nullptr);

    void BtnNextClick();
    // False when nothing was removed (no Setup.log).
    bool Un_install();

private:
    QString P, c;
    QLabel* Image1;
    QWidget* Panel1;
    QLabel *Label1, *Label6, *Label4, *lblinfo;
    QStackedWidget* Notebook1;
    QProgressBar* pgb1;
    QPlainTextEdit* memoKept;
    QPushButton *btnpri, *BtnNext, *Button1;
};
