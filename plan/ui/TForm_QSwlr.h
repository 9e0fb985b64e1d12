#pragma once
// The modal quick-entry window "快速录入窗口": the eight quick lists, "选定"
// enters the picked food; with "连续录入" it stays open for the next one.
#include <QDialog>

#include "plan/ui/TForm_YYQSwlr.h"

class QCheckBox;
class QLabel;
class QTimer;

class TForm_QSwlr : public QDialog {
    Q_OBJECT
public:
    // `place`: Modal enters into the current meal, LibraryRow into the
    // library dish row it was opened for.
    TForm_QSwlr(FoodEntryHost& host, QWidget* parent = nullptr, QuickEntryPlace place = QuickEntryPlace::Modal);
    ~TForm_QSwlr() override;

    QuickListGrid& lists() { return lists_; }

    QTableWidget* StringGrid1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;  // "选定"
    QPushButton* SpeedButton2 = nullptr;  // "添加"
    QPushButton* SpeedButton3 = nullptr;  // "删除": asks first
    QPushButton* SpeedButton4 = nullptr;  // "关闭"
    QCheckBox* CheckBox1 = nullptr;       // "连续录入"
    QLabel* Panel2 = nullptr;             // the picked name beside "当前选择："
    QLabel* CirclePanel1 = nullptr;       // "“name”录入完成"
    QTimer* Timer1 = nullptr;             // hides CirclePanel1
    QMenu* PopupMenu1 = nullptr;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void N2Click();  // popup 删除: does not ask
    void StringGrid1Click();
    void Timer1Timer();

    void done(int result) override;

signals:
    // The general picker opened by "添加" was closed by its 关闭: the
    // window's opener folds its entry panel.
    void foldRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QuickListGrid lists_;
    QuickEntryPlace place_;
    bool shown_ = false;
    bool closed_ = false;
};

// Opens the modal window (freed when it closes) over `parent`.
TForm_QSwlr* OpenQuickEntryDialog(QWidget* parent, FoodEntryHost& host,
                                  QuickEntryPlace place = QuickEntryPlace::Modal);
