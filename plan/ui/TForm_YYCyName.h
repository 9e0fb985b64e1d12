#pragma once
// The finished-dish entry windows "成品菜肴库录入窗口": TForm_YYCyName docks
// into the main window's entry panel and stays for many entries;
// TForm_CYName is modal and closes after an entry unless "连续录入" is
// ticked. Both list the library's dishes by category or by a name fragment
// and enter one scaled to its actual or a set total (plan/DishEntry.h).
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>

#include "plan/DishEntry.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class PlanUi;
class ProgressBarSink;

// The controls and handlers both windows share.
class DishEntryPanel : public QWidget {
    Q_OBJECT
public:
    DishEntryPanel(DishEntry::Kind kind, TDataModule1& dm, QWidget* parent);
    ~DishEntryPanel() override;

    DishEntry& entry() { return *entry_; }

    QPushButton* FSButton[17] = {};  // 0..15 categories, 16 "全部"
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton_CZ = nullptr;  // "查找"
    QTableWidget* StringGrid1 = nullptr;
    QCheckBox* xpCheckBox1 = nullptr;  // "实际总量"
    QCheckBox* xpCheckBox2 = nullptr;  // "设定总量"
    QLabel* Panel_SJZL = nullptr;      // the actual total
    QLineEdit* CalcEdit1 = nullptr;    // the set total
    QLabel* Label_Count = nullptr;     // caption: count 种
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Btn_Enter = nullptr;  // "录入" / "选定"
    QPushButton* Btn_CYBase = nullptr;  // "编辑"
    QPushButton* Btn_Close = nullptr;   // "关闭"
    QCheckBox* CheckBox_LX = nullptr;   // "连续录入" (modal only)
    // Modal only: energy, protein, fat, carbohydrate of the whole dish and for CYZL.
    QLabel* DBText_Y[4] = {};
    QLabel* Lab[4] = {};  // Lab1..Lab4

    // Runs the show steps; false when the dish list could not be opened.
    bool FormShow();
    void CategoryClick(int button);
    void SpeedButton_CZClick();
    void SelectCurrent();
    void xpCheckBox1Click();
    void xpCheckBox2Click();
    // The entry; true when a dish was entered.
    bool EnterDish();

signals:
    void entered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildButtons();
    void showNames(const QStringList& names);
    // The count text under `caption` (a category, or the searched text).
    void showCount(const QString& caption);
    void showSelected();
    void applyTotalChoice(bool setTotal);

    DishEntry::Kind kind_;
    std::unique_ptr<DishEntry> entry_;
    std::unique_ptr<ProgressBarSink> bar_;
    QList<DishCategoryButton> buttons_;
    QString categoryCaption_;
};

class TForm_YYCyName : public QWidget {
    Q_OBJECT
public:
    // objectName "Form_YYCyName".
    TForm_YYCyName(TDataModule1& dm, QWidget* parent = nullptr);
    ~TForm_YYCyName() override;

    DishEntryPanel* panel = nullptr;
    // Opens the dish library window; set by the library part. Unset: nothing opens.
    std::function<void()> openDishLibrary;

signals:
    // Done with the panel it is docked in (关闭, 编辑): the host folds it.
    void foldRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void editClick();
    bool shown_ = false;
};

class TForm_CYName : public QDialog {
    Q_OBJECT
public:
    // objectName "Form_CYName".
    TForm_CYName(TDataModule1& dm, QWidget* parent = nullptr);
    ~TForm_CYName() override;

    DishEntryPanel* panel = nullptr;
    QLabel* Label_Done = nullptr;  // "录入完成"
    std::function<void()> openDishLibrary;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void afterEntry();
    void editClick();
    bool shown_ = false;
};

// The docked window as a child of the entry panel `parent` (it frees itself
// when closed); nullptr without a data module.
QWidget* CreateDishEntryWindow(QWidget* parent, PlanUi& ui);
// Runs the modal window (the dish grid's edit button).
void ShowDishNameEntry(PlanUi& ui);
// Lets the plan part's dish entry command dock the window and the dish grid
// open the modal one.
void InstallDishEntryWindow(PlanUi& ui);
