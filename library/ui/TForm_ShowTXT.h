#pragma once
// One text field of the current library dish in a large window: 1 做法,
// 2 Field_特点, 3 性味, 4 Field_辅料, 5 Field_功效. Edits, clipboard, a
// text file's content, saved into the dish's text row.
#include <QDialog>

class QLabel;
class QPushButton;
class QTextEdit;

class TForm_ShowTXT : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ShowTXT(int fieldNumber, QWidget* parent = nullptr);

    QLabel* Panel_Title = nullptr;
    QTextEdit* RichEdit1 = nullptr;
    QPushButton* fcImageBtn1 = nullptr;          // "返回"
    QPushButton* SpeedButton1 = nullptr;         // "打开外部文本"
    QPushButton* SpeedButton2 = nullptr;         // "复制"
    QPushButton* SpeedButton3 = nullptr;         // "剪切"
    QPushButton* SpeedButton_Paste = nullptr;    // "粘贴"
    QPushButton* SpeedButton_Save = nullptr;     // "保存"

    // Whether a text was written into the dish's text row.
    bool saved() const { return saved_; }

public slots:
    void FormActivate();
    void fcImageBtn1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton_PasteClick();
    void SpeedButton_SaveClick();
    void ClipNote1ClipboardChange();
    void RichEdit1Change();
    // Escape and the title bar's close ask as "返回" does.
    void reject() override;

    // Replaces the selection by text, caret after it, nothing selected.
    void InsertText(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int number_;
    bool loading_ = true;  // the field's own text is being put in
    bool saved_ = false;
    bool activated_ = false;
};

// Shows the text window for the field number modally. True when the text
// was saved: the window marks the library changed and shows the text row
// again.
bool RunTextWindow(int fieldNumber, QWidget* parent);
