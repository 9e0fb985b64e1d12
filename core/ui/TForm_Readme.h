#pragma once
// "关于...": product name, version, the maker's lines, the logo area (page 0
// the standard logo, page 1 the customer's) and the signature panel.
#include <QDialog>

class QLabel;
class QStackedWidget;

class TForm_Readme : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Readme(QWidget* parent = nullptr);

    void FormShow();
    // Switches the customer logo on or off, storing the signature with it.
    void Panel4DblClick();

    QLabel* Label_ver = nullptr;
    QLabel* Label7 = nullptr;   // link to the product web site
    QLabel* Label10 = nullptr;  // caption of the signature
    QLabel* Panel5 = nullptr;   // the signature
    QLabel* Label_Soft = nullptr;
    QStackedWidget* Panel4 = nullptr;  // logo pages

protected:
    void showEvent(QShowEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel* Label11 = nullptr;
    QLabel* customerLogo_ = nullptr;
};
