#pragma once
// The quick ingredient entry "快速录入窗口" ("快速添加主料"): the grid of the
// eight quick lists, docked into the dish library window's picker panel;
// "录入" enters the picked food as an ingredient of the current dish.
#include <QWidget>

#include "plan/ui/TForm_YYQSwlr.h"

class QLabel;
class TDataModule1;

class TForm_CYQSwlr : public QWidget {
    Q_OBJECT
public:
    // objectName "Form_CYQSwlr".
    TForm_CYQSwlr(TDataModule1& dm, FoodEntryHost& host, QWidget* parent = nullptr);
    ~TForm_CYQSwlr() override;

    QuickListGrid& lists() { return lists_; }

    QLabel* Label_Head = nullptr;  // "快速添加主料"
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* fcImageBtn1 = nullptr;     // "录入"
    QPushButton* fcImageBtn_Del = nullptr;  // "编辑": opens PopupMenu1
    QPushButton* fcImageBtn2 = nullptr;     // "关闭"
    QMenu* PopupMenu1 = nullptr;

public slots:
    void fcImageBtn1Click();
    void fcImageBtn_DelClick();
    void fcImageBtn2Click();
    void N5Click();  // 从食物库添加食物
    void N2Click();  // 删除食物

    // The next entry replaces the dish's current row; used up by that entry.
    void setReplaceRow(bool on) { replaceRow_ = on; }

signals:
    // 关闭, or the 关闭 of the picker 从食物库添加食物 opened: the host folds the panel.
    void foldRequested();
    // The picked food became an ingredient of the current dish.
    void ingredientEntered();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDataModule1& dm_;
    QuickListGrid lists_;
    bool shown_ = false;
    bool replaceRow_ = false;
};
