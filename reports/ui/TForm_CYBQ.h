#pragma once
// The dish label maker "制作膳食标签": dishes of the library are ticked for
// labels (the print marks of the working library), the style, fonts, total
// mode and footer are chosen, and the labels are printed or previewed. The
// rules are in reports/DishLabels.h, the two layouts in reports/LabelReports.h.
#include <QDialog>
#include <array>

#include "reports/DishLabels.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

class TForm_CYBQ : public QDialog {
    Q_OBJECT
public:
    // objectName "Form_CYBQ".
    explicit TForm_CYBQ(QWidget* parent = nullptr);

    std::array<QPushButton*, 16> SButton{};
    QPushButton* SButton_99 = nullptr;  // hidden: pressed when no category button stays down
    QScrollArea* ScrollBox1 = nullptr;  // the category buttons
    QListWidget* CheckListBox1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* Label_CName = nullptr;
    QLabel* Label_LB = nullptr;
    QPushButton* FlatButton1 = nullptr;  // "全部选择"
    QPushButton* FlatButton2 = nullptr;  // "重新选择"
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton_CZ = nullptr;
    QTabWidget* PageControl1 = nullptr;  // settings
    QComboBox* ComboBox_Style = nullptr;  // "样式一", "样式二"
    QRadioButton* RadioButton1 = nullptr;  // "显示菜肴特色"
    QRadioButton* RadioButton2 = nullptr;  // "显示软件签名"
    QLineEdit* Edit_QM = nullptr;
    QCheckBox* CheckBox1 = nullptr;  // "实际总量"
    QCheckBox* CheckBox2 = nullptr;  // "设定总量"
    QLineEdit* Edit_Font1 = nullptr;
    QLineEdit* Edit_Font2 = nullptr;
    QPushButton* BitBtn1 = nullptr;  // "菜名"
    QPushButton* BitBtn2 = nullptr;  // "其它"
    QPushButton* ImageBtn_Print = nullptr;
    QPushButton* ImageBtn_Preview = nullptr;
    QPushButton* ImageBtn_Canel = nullptr;  // "关闭"

    // The category the check list shows (-1 after a search).
    int shownCategory() const { return shownCategory_; }
    const LabelCategories& categories() const { return categories_; }

    void LoadCategoryButtons();
    void ShowCategoryDishes(int category);
    void FindDishes(const QString& text);
    // mode 1 print, 2 preview.
    void PrintLabels(int mode);

private:
    QScrollArea* buildCategoryButtons();
    QGridLayout* buildDishLists();
    QVBoxLayout* buildSettingsAndCommands();
    QGroupBox* buildBottomLineBox(QWidget* page);
    QGroupBox* buildTotalsBox(QWidget* page);
    QGroupBox* buildFontsBox(QWidget* page);
    void connectCommands();
    void FormCreate();
    void SButtonClick(int index);
    void ToggleDish(QListWidgetItem* item);
    void FlatButton1Click();
    void FlatButton2Click();
    void SpeedButton_CZClick();
    void ListBox1Click(QListWidgetItem* item);
    void setBottomMode(int mode);
    void setTotalMode(int mode);
    void BitBtn1Click();
    void BitBtn2Click();
    void fillChosenList();
    void fillCheckList(const QList<LabelDish>& dishes);

    LabelCategories categories_;
    int shownCategory_ = 0;
};

// Opens the label maker modally; it is freed when it closes.
void RunDishLabelMaker(QWidget* parent);
