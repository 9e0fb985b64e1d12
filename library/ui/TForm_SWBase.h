#pragma once
// The food composition library editor window "食物成分库管理窗口": the
// category tree and search at the left, the grid of every food, and the edit
// panel with the name, the three category lists and one value box per
// field. The rules are in library/FoodLibraryEditor.h.
#include <QDialog>
#include <QList>
#include <functional>
#include <memory>

#include "library/FoodLibraryEditor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class TDataModule1;
class FoodGridModel;

class TForm_SWBase : public QDialog {
    Q_OBJECT
public:
    // objectName "Form_SWBase".
    explicit TForm_SWBase(TDataModule1& dm, QWidget* parent = nullptr);
    ~TForm_SWBase() override;

    FoodLibraryEditor& editor() { return *editor_; }

    QTreeWidget* fcTreeView1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // "全部打开"
    QRadioButton* RadioButton2 = nullptr;  // "全部折叠"
    QLineEdit* Edit_CZ = nullptr;
    QPushButton* SpeedButton_CZ = nullptr;
    QTableView* DBGrid1 = nullptr;
    QWidget* Panel_Edit = nullptr;
    QLabel* Label_EditPanel = nullptr;  // the panel's title
    QLabel* Label_Title = nullptr;  // "食物名称：" + name
    QLabel* Label_Rec = nullptr;    // "食物分类：" + n/count
    QLineEdit* DBEdit_Name = nullptr;
    QComboBox* DBComboBox1 = nullptr;  // 主类别
    QComboBox* DBComboBox2 = nullptr;  // 子类别
    QComboBox* DBComboBox3 = nullptr;  // 宝塔分类
    QList<QLineEdit*> valueBoxes;      // DBEdit28 (SBS), DBEdit29..DBEdit66
    QList<QCheckBox*> columnBoxes;     // xpCheckBox28..xpCheckBox66
    QPushButton* Button_Edit = nullptr;  // "修改" / "保存"
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QMenu* PopupMenu_File = nullptr;
    QMenu* PopupMenu_Add = nullptr;
    QMenu* PopupMenu_Grid = nullptr;
    QMenu* PopupMenu_FH = nullptr;  // markers
    QMenu* PopupMenu_Help = nullptr;

public slots:
    void FormActivate();
    void fcTreeView1Click();
    void SpeedButton_CZClick();
    void Button_EditClick();
    void SButton_PostClick();
    void SButton_DelClick();
    void N2_DeleteClick();
    void SButton_CancelClick();
    void SButton_AddClick();
    void MenuItem1Click();
    void MenuItem2Click();
    void DBComboBox1Change();
    void N_GridSwMCClick();
    // Esc, "关闭" and the close button: the closing question may keep the window.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFoodFinder(QWidget* body);
    QWidget* buildLegend(QWidget* parent);
    QWidget* buildGridAndEditPanel(QWidget* body);
    QTableView* buildFoodGrid(QWidget* parent);
    void buildEditPanel(QWidget* parent);
    void buildStatus(QVBoxLayout* main);
    void buildMenus(QWidget* bar);
    void connectCommands();
    void AfterScroll();
    void showRow();
    void syncGridRow();
    void setPanelOpen(bool open);
    void markEdited();
    void valueEdited(int index);
    void saveCommand();
    void setNameColumnFixed(bool fixed);

    std::unique_ptr<FoodLibraryEditor> editor_;
    FoodGridModel* model_ = nullptr;
    bool loaded_ = false;
    bool showing_ = false;  // filling the boxes: their change events do nothing
    QString markerField_;   // the value box the marker menu was opened on
    QWidget* legendEntries_ = nullptr;  // the legend's symbols, folded by a click
};

// Opens the editor over `parent` (window-modal, freed when it closes);
// `afterClose` runs once it has closed.
TForm_SWBase* OpenFoodLibraryEditor(QWidget* parent, std::function<void()> afterClose = {});
