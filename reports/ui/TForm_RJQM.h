#pragma once
// The signature editor behind the settings menu's "软件签名": page QM1 when
// no signature is stored yet, QM2 with the stored one beside the new one.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class TForm_RJQM : public QDialog {
    Q_OBJECT

public:
    explicit TForm_RJQM(QWidget* parent = nullptr);

    QStackedWidget* Notebook_QM = nullptr;
    QWidget* QM1 = nullptr;
    QWidget* QM2 = nullptr;
    QLineEdit* Edit_QM0 = nullptr;
    QLineEdit* Edit_QM1 = nullptr;
    QLineEdit* Edit_QM2 = nullptr;
    QPushButton* fcImageBtn1 = nullptr;
    QPushButton* fcImageBtn_Del = nullptr;

    void FormCreate();
    void SaveSignatureFromPage();
    void SaveSignature(QLineEdit* box);
    void Edit_QM2Change();
};

// Opens the editor modally; true when a signature was stored.
bool RunSignatureEditor(QWidget* parent);
