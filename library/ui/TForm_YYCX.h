#pragma once
// The food and nutrient query window "食物营养查询": the values of a food
// (page 0), foods ranked by a nutrient (1), the reference intakes of a
// population group (2), similar foods (3) and the guideline texts and the
// pagoda (4 to 7). It changes no data. The computations are in
// library/FoodQuery.h.
#include <QDialog>
#include <QList>
#include <QStringList>

#include "library/FoodQuery.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QToolButton;
class TDataModule1;

class TForm_YYCX : public QDialog {
    Q_OBJECT
public:
    // objectName "Form_YYCX"; opens on `page` (0..7).
    TForm_YYCX(TDataModule1& dm, int page, QWidget* parent = nullptr);

    QStackedWidget* Notebook1 = nullptr;
    // Page 0.
    QComboBox* ComboBox_SWName = nullptr;
    QListWidget* ListBox_YYList = nullptr;
    QList<QLabel*> Panel_Y;  // Panel_Y0 .. Panel_Y38
    // Page 1.
    QComboBox* ComboBox3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QTableWidget* StringGrid2 = nullptr;
    // Page 2.
    QRadioButton* RadioButton1 = nullptr;  // 男
    QRadioButton* RadioButton2 = nullptr;  // 女
    QRadioButton* RadioButton3 = nullptr;  // 轻体力
    QRadioButton* RadioButton4 = nullptr;  // 中体力
    QRadioButton* RadioButton5 = nullptr;  // 重体力
    QList<QPushButton*> NLButton;          // NLButton0 .. NLButton17
    QCheckBox* CheckBox_YFRM = nullptr;
    QCheckBox* CheckBox2 = nullptr;  // 孕妇
    QCheckBox* CheckBox1 = nullptr;  // 乳母
    QRadioButton* RadioButton6 = nullptr;
    QRadioButton* RadioButton7 = nullptr;
    QRadioButton* RadioButton8 = nullptr;
    QList<QLabel*> Panel_RN;  // Panel_RN1 .. Panel_RN52 (index 0..51)
    // Page 3.
    QLineEdit* Edit_SWMC = nullptr;
    QListWidget* ListBox1 = nullptr;
    QSpinBox* RxSpinEdit1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QList<QCheckBox*> CheckBox_Xs;  // CheckBox_Xs1 .. CheckBox_Xs23
    QTableWidget* StrGrid_Xs1 = nullptr;
    QTableWidget* StrGrid_Xs2 = nullptr;
    QTabWidget* PageXSSW = nullptr;
    QLabel* Label_Xs1 = nullptr;
    QLabel* Label40 = nullptr;
    // Pages 4 to 7.
    QTextBrowser* RxRichEdit1 = nullptr;
    QLabel* Image1 = nullptr;
    QTextBrowser* RxRichEdit2 = nullptr;
    QTextBrowser* RxRichEdit3 = nullptr;
    QList<QPushButton*> TransparentButton;  // 0 .. 7

public slots:
    void ShowPage(int page);
    void SpeedButton1Click();
    void ListAllFoods();
    void ListBox_YYListClick();
    void RankFoods();
    void SelectAgeGroup(int button);
    void ShowReferenceIntakes();
    void SearchQueryFood();
    void FindSimilar();
    void ListBox2Click();
    void LoadGuidelineTexts();
    void ShowChapter(int chapter);

private:
    void buildPage0();
    void buildPage1();
    void buildPage2();
    void buildPage3();
    void buildGuidePages();
    bool loadRtf(QTextBrowser* view, const QString& file);
    QList<int> checkedFields() const;

    TDataModule1& dm_;
    int rankField_ = 0;
    double age_ = 18;
    QString activity_ = QStringLiteral("轻体力");
    QString queryFood_, queryCategory_;
    QStringList hitCategories_;
    QList<double> queryValues_;
};

// Opens the query window modally (application-modal, freed when it closes).
TForm_YYCX* OpenFoodQueryWindow(QWidget* parent, int page);
