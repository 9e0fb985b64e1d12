#pragma once
// The food entry window: docked into the main window's entry panel, it lists
// the foods of a category node or of a name search (recently entered foods
// first) and enters the chosen one into the current meal. The rules live in
// plan/FoodEntry.h; the handlers here gather input and call them.
#include <QWidget>
#include <functional>
#include <memory>

#include "plan/FoodEntry.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TDataModule1;
class PlanUi;

class TForm_YYSWIn : public QWidget {
    Q_OBJECT
public:
    // objectName "Form_YYswIn": the main window finds the docked window by it.
    TForm_YYSWIn(FoodEntryHost& host, TDataModule1& dm, QWidget* parent = nullptr);
    ~TForm_YYSWIn() override;

    FoodEntry& entry() { return *entry_; }

    // Opens the food library editor modally; set by the library part. Unset: nothing opens.
    std::function<void()> openFoodLibrary;

    // Controls, named as their objectName.
    QTreeWidget* fcTreeView1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // "类别展开"
    QRadioButton* RadioButton2 = nullptr;  // "类别折叠"
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton_CZ = nullptr;  // "查找"
    QTableWidget* StringGrid1 = nullptr;
    QWidget* Panel_Btn = nullptr;        // the button panel kept at the right edge
    QPushButton* fcImageBtn1 = nullptr;  // "录入"
    QPushButton* Btn_SWBase = nullptr;   // "编辑"
    QPushButton* fcImageBtn2 = nullptr;  // "关闭"

    // The tree node of an item (nullopt for none).
    static std::optional<FoodTreeNode> nodeOf(const QTreeWidgetItem* item);

public slots:
    void FormShow();
    void fcTreeView1Click();
    void SpeedButton_CZClick();
    void fcImageBtn1Click();
    void StringGrid1KeyPress();
    void OpenSWBase();
    void fcImageBtn2Click();
    void RadioButton1Click();
    void RadioButton2Click();

signals:
    // Done with the panel it is docked in (关闭, 编辑): the host folds it.
    void foldRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRows();

    std::unique_ptr<FoodEntry> entry_;
    bool shown_ = false;
    bool closed_ = false;
};

// Creates the window (it frees itself when closed) as a child of the docked
// panel `parent`; `host` must outlive it. The caller places and shows it.
QWidget* CreateFoodEntryWindow(QWidget* parent, FoodEntryHost& host);
// Lets the plan part's food entry command dock this window, with the plan
// part as its host.
void InstallFoodEntryWindow(PlanUi& ui);
