#pragma once
// The settings dialog " 计算设置": entry mode, units, weight basis, extra
// meals, meal energy targets, the reference-intake method, the person, the
// 37 reference values, the carbohydrate correction and the system settings.
// The rules are in evaluation/ReferenceIntakes.h and evaluation/OptionStorage.h;
// this window gathers its controls into an OptionState and shows results.
#include <QDialog>
#include <array>
#include <functional>

#include "evaluation/OptionOk.h"
#include "evaluation/OptionStorage.h"
#include "evaluation/ReferenceIntakes.h"

class SettingsChange;

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TSotra30;

// Keyword lookup in the help file; unset: the help items do nothing.
extern std::function<void(const QString& keyword)> OptionHelpLookup;

class TForm_Option : public QDialog {
    Q_OBJECT
public:
    // page: the tag of the settings menu item (0 opened automatically, 1..5).
    TForm_Option(TSotra30& main, int page, QWidget* parent = nullptr);
    ~TForm_Option() override;

    // Showing (loads the pages); exec() runs it first.
    void FormShow();
    int exec() override;

    OptionState state() const;
    int CalcMethod() const { return calcMethod_; }
    bool personOk() const { return personOk_; }
    std::array<QString, kReferenceBoxes> boxes() const;

    // Handlers.
    void fcImageBtn1Click();     // 确定
    void fcImageBtn_DelClick();  // 放弃
    void Page95Control1Change(int page);
    void RButton_CK1Click(int method);
    void RadioGroup1Click(int index);
    void CheckBox_YFRMClick();
    void CheckBox1Click();  // 乳母
    void CheckBox2Click();  // 孕妇
    void SpinEdit_AgeChange();
    void SpeButton1Click();
    void SpeButton2Click();
    void CheckBox_AutoJSClick();
    void CheckBox_UPDataClick();
    void BitBtn1Click();

    // Controls.
    QTabWidget* Page95Control1 = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QButtonGroup *RadioGroup2_3 = nullptr, *RadioGroup2_2 = nullptr, *RadioGroup2_1 = nullptr;
    std::array<QCheckBox*, 3> CheckBox_JC{};
    QLineEdit *Edit_BF = nullptr, *Edit_LC = nullptr, *Edit_SP = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    std::array<QRadioButton*, 4> RButton_CK{};
    QLabel* Label_Sm1 = nullptr;
    QStackedWidget* Notebook2 = nullptr;
    // Method 1.
    QSpinBox *SpinEdit_RS = nullptr, *SpinEdit_Age = nullptr, *SpinEdit_SG = nullptr;
    QComboBox* ComboBox_XB = nullptr;
    QDoubleSpinBox* SpinEdit_TZ = nullptr;
    QLineEdit *Edit_BZTZ = nullptr, *Edit_BMI = nullptr, *Edit_PJ = nullptr;
    QPushButton* Button_JSBZTZ = nullptr;
    std::array<QRadioButton*, 4> RadButt_LDQD{};
    // Method 2.
    QSpinBox* RxSpinEdit1 = nullptr;
    std::array<QRadioButton*, 3> RadioButton_L{};
    QButtonGroup* RadioGroup1 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QRadioButton *RadButton_XB1 = nullptr, *RadButton_XB0 = nullptr;
    QDoubleSpinBox* SpinEdit_TZ0 = nullptr;
    QCheckBox *CheckBox_YFRM = nullptr, *CheckBox2 = nullptr, *CheckBox1 = nullptr;
    std::array<QRadioButton*, 3> StageButtons{};  // RadioButton4..6
    QLabel* Label5 = nullptr;
    // Method 3.
    QSpinBox* SpinEdit_RS3 = nullptr;
    QButtonGroup* RadioGroup_XSAge = nullptr;
    QRadioButton *RadioButton_XS1 = nullptr, *RadioButton_XS0 = nullptr;
    // Method 4.
    QListWidget *SWMC_CheckListBox = nullptr, *YYXM_ListBox = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* CKLabel1 = nullptr;  // energy, in the chosen unit
    // Reference page.
    std::array<QLineEdit*, kReferenceBoxes> Edit_RN{};
    QLabel *Label_RN1 = nullptr, *Label_RN3 = nullptr, *Label_RN4 = nullptr, *FlatPanel55 = nullptr;
    QLabel* Label_RNName1 = nullptr;  // caption of Edit_RN1, in the energy unit
    QCheckBox* CheckBox_AutoJS = nullptr;
    QPushButton *SpeButton1 = nullptr, *SpeButton2 = nullptr;
    QWidget* Panel_XGRNI = nullptr;
    QLabel* Label13 = nullptr;
    // Correction page.
    QRadioButton *RButton_XZ1 = nullptr, *RButton_XZ2 = nullptr;
    QLabel* Label_Sm2 = nullptr;
    // System page.
    QRadioButton *RadioButton_Mode1 = nullptr, *RadioButton_Mode2 = nullptr;
    QLabel* Label7 = nullptr;
    QRadioButton *RadioButton_SzCK1 = nullptr, *RadioButton_SzCK2 = nullptr;
    QCheckBox *CheckBox_Window = nullptr, *CheckBox_UPData = nullptr, *CheckBox3 = nullptr,
              *CheckBox4 = nullptr;
    std::array<QRadioButton*, 3> RadioButton_FWQ{};
    QComboBox* ComboBox_Ime = nullptr;
    QRadioButton *RadioButton_CYLRMode1 = nullptr, *RadioButton_CYLRMode2 = nullptr;
    // Outside the pages.
    QCheckBox* CheckBox_Auto = nullptr;
    QPushButton *fcImageBtn1 = nullptr, *fcImageBtn_Del = nullptr;
    QToolButton* ToolbarButton971 = nullptr;
    QMenu* PopupMenu_Help = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;
    // Closing the window cancels, except when it opened by itself ("放弃" off).
    void reject() override;

private:
    void buildCalcPage();
    void buildPersonPage();
    void buildSizePage();
    void buildReferencePage();
    void buildStudentPage();
    void buildLabelItemsPage();
    void buildIntakesPage();
    void buildCorrectionPage();
    void buildSystemPage();
    void buildButtons();

    void setCalc(const CalcSettings& c);
    void setPerson(const PersonState& p);
    void setSystem(const SystemSettings& s);
    PersonState person() const;
    void showBoxes(const ReferenceBoxes& b);
    void showHeightWeight(const HeightWeightResult& hw);
    // Standard weight, BMI and evaluation of the method-1 person as shown.
    void showEvaluationOfPerson();
    void ComputeReferenceIntakes();
    void LoadStoredIntakes();
    // Recomputes after a person change (when shown and automatic).
    void personChanged();
    void ShowMethodNotes();
    void ShowCarbCorrectionNotes();
    void ShowEnergyCaption(int unit);
    void FillNrvItems();
    void showPersonPageOfMethod(bool rereadInfantWeight);
    void BeginEditIntakes();
    void EndEditIntakes();
    bool editMode() const;
    // SpeButton1's tag (1 in edit mode) and its hint.
    void setEditTag(int tag);
    void ageGroupRules(int index);
    void method1AgeRules();
    bool dayEmpty();
    void LoadCalcSettings();
    void LoadPersonStatus();
    // Writes the settings (OK); false after a failed write (reported).
    bool saveAll();
    // A page change: the settings kept until OK, the main window's status texts set.
    void keepPending();
    // Saves the person and the boxes; false (reported) when a box is not a number.
    bool savePerson();
    // OK: the boxes' values, then the steps of the plan; false keeps the dialog up.
    OptionOkInput okInput() const;
    bool applyOk(const OptionOkPlan& plan);
    // The recompute of OK; false (reported) when a write failed.
    bool recalcDays(const std::vector<int>& days, SettingsChange& change);
    void applySystemSave(const SystemSaveResult& y);
    void FormClose();
    // Cancel: what was written while the dialog was up goes back (the entry mode aside).
    void restoreIfCancelled(int r);

    TSotra30& w_;
    int page_ = 0;
    int calcMethod_ = 0;
    bool shown_ = false;
    bool personOk_ = true;
    bool personLoaded_ = false;
    bool systemTouched_ = false;
    bool extraMealsChanged_ = false;
    int entryModeAtShow_ = 1;
    QString mealAtShow_;
    bool loading_ = false;
    bool entryModeFollows_ = false;  // the entry-mode buttons switch the main window
    ReferenceTables tables_;
    SettingsSnapshot snapshot_;
    PendingSettings pending_;
    std::optional<HeightWeightResult> lastHw_;
    bool closed_ = false;
};

// Opens the dialog as the main window does it: refused on the summary tab
// ("在汇总时不能进行计算设置"); otherwise modal. Returns the dialog's result
// (-1 when refused).
int OpenOptionsDialog(TSotra30& main, int page);

// The label layout of the main window (one tab "产品名称", one result tab)
// and back to the diet layout (seven day tabs, six result tabs).
void ApplyLabelLayout(TSotra30& w);
void ApplyDietLayout(TSotra30& w);
