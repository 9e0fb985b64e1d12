#pragma once
// The quick-entry windows show the eight quick lists side by side; picking a
// name enters that food. TForm_YYQSwlr is docked into the main window's entry
// panel ("速录食物"); TForm_QSwlr (TForm_QSwlr.h) is the modal one. The list
// files and the entry are in plan/QuickLists.h.
#include <QWidget>

#include "plan/QuickLists.h"

class FoodEntryHost;
class FoodPickerWindow;
class PlanUi;
class QMenu;
class QPushButton;
class QTableWidget;

// The grid of the eight lists and what both windows do with it.
class QuickListGrid {
public:
    QuickListGrid(QWidget* owner, FoodEntryHost& host, int columnWidth);

    QTableWidget* grid = nullptr;  // StringGrid1
    FoodEntryHost& host() const { return host_; }

    // The text of the current cell.
    QString pickedName() const;
    // Rows and columns from the list files; a missing file is reported and its column stays empty.
    void FillQuickGrid();
    // Enters the picked name (Add_Sw1). Returns whether a row was written.
    bool Add_Sw1(QuickEntryPlace place);
    // Deletes the picked name from its list, asking first when `ask`.
    void SwDel(bool ask);
    // Deletes the name of grid cell (row, column) from list column + 1 and reloads that column.
    void SWList_Del(int row, int column);
    // The general food picker with the quick lists as target; the grid is refilled when it closes.
    FoodPickerWindow* AddNames();

private:
    void fillColumn(int column, const QStringList& lines);
    QWidget* owner_;
    FoodEntryHost& host_;
};

class TForm_YYQSwlr : public QWidget {
    Q_OBJECT
public:
    // objectName "Form_YYQSwlr": the main window finds the docked window by it.
    TForm_YYQSwlr(FoodEntryHost& host, QWidget* parent = nullptr);
    ~TForm_YYQSwlr() override;

    QuickListGrid& lists() { return lists_; }

    QTableWidget* StringGrid1 = nullptr;
    QPushButton* fcImageBtn1 = nullptr;     // "录入"
    QPushButton* fcImageBtn_Del = nullptr;  // "编辑": opens PopupMenu1
    QPushButton* fcImageBtn2 = nullptr;     // "关闭"
    QMenu* PopupMenu1 = nullptr;

public slots:
    void fcImageBtn1Click();
    void fcImageBtn_DelClick();
    void fcImageBtn2Click();
    void N_AddSWClick();
    void N6Click();  // 删除食物…: asks first
    void N2Click();  // 删除: does not ask

signals:
    // Done with the panel it is docked in (关闭, 编辑): the host folds it.
    void foldRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formClose();
    QuickListGrid lists_;
    bool shown_ = false;
    bool closed_ = false;
};

// Lets the plan part dock TForm_YYQSwlr ("速录食物") and open TForm_QSwlr
// from the food grid's name button; the data module adds every food picked
// from the search list to its quick lists.
void InstallQuickEntryWindows(PlanUi& ui);
