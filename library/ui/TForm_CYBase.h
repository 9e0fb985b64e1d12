#pragma once
// The dish library window "成品菜肴库管理窗口": category buttons, the dish
// grid, the ingredient grid with the docked pickers ("录入主料" the
// ingredient picker, "速录主料" the quick ingredient entry), the nutrient
// panel with the values per standard weight, price and margin, the text
// pages and the window's menus. It works on the working copy in Working/;
// the rules are in library/DishLibrary.h, the table work in
// library/DishLibraryCommands.h.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <array>

class GridView;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QVBoxLayout;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDataModule1;
class FoodEntryHost;

class TForm_CYBase : public QDialog {
    Q_OBJECT
public:
    // objectName "Form_CYBase"; `host` serves the pickers.
    TForm_CYBase(TDataModule1& dm, FoodEntryHost& host, QWidget* parent = nullptr);
    ~TForm_CYBase() override;

    // Menu items whose part is not built yet: disabled, by objectName.
    static const QStringList& ItemsAwaitingUnbuiltParts();

    // Category page.
    QTabWidget* PageControl1 = nullptr;
    std::array<QPushButton*, 16> FlatSpeedButton_L{};
    QPushButton* FlatSpeedButton_All = nullptr;
    QPushButton* ImageBtn_LBEdit = nullptr;
    // Append page.
    std::array<QPushButton*, 16> SpeedButton_ZJ{};
    QPushButton* ImageBtn_Del = nullptr;
    QMenu* PopupMenu_DQLB = nullptr;  // the targets of a merge
    // Dishes.
    GridView* DBGrid1 = nullptr;
    QPushButton* FlatButton1_Add = nullptr;
    QPushButton* FlatButton1_XG = nullptr;
    QPushButton* FlatButton1_Del = nullptr;
    QLineEdit* DBEdit_Name = nullptr;
    QLabel* Label1_LB = nullptr;
    // Nutrient panel: per column (Y02..Y29, Y01) title, stored total, value per standard weight.
    QList<QLabel*> nutrientTitles, nutrientTotals, nutrientPerWeight;
    QLabel* DBText_ZL = nullptr;          // 总量
    QPushButton* SpeedButton1 = nullptr;  // "设定总量" / "确定更改"
    QLabel* Label_CYZL = nullptr;         // the standard weight
    QLineEdit* CalcEdit1 = nullptr;       // its edit box (back page)
    // Ingredients.
    GridView* DBGrid2 = nullptr;
    QPushButton* FlatButton2_Add1 = nullptr;  // "录入主料"
    QPushButton* FlatButton2_Add2 = nullptr;  // "速录主料"
    QPushButton* FlatButton2_XG = nullptr;
    QPushButton* FlatButton2_Del = nullptr;
    QWidget* Panel_SWIN = nullptr;
    // Cost.
    QLineEdit* DBEdit_mlv = nullptr;
    QLabel* Label_SJ = nullptr;  // 售价
    QLabel* Label_CostName = nullptr;
    // Texts.
    QTabWidget* PageControl_Text = nullptr;
    QPlainTextEdit* DBRichEdit1 = nullptr;  // 做法
    QPlainTextEdit* DBRichEdit2 = nullptr;  // 特色
    QLineEdit* DBEdit2 = nullptr;           // 口味
    QPlainTextEdit* DBRichEdit3 = nullptr;  // 性味
    QPlainTextEdit* DBRichEdit5 = nullptr;  // 功效
    QLineEdit* DBEdit_Y = nullptr;          // 宜
    QLineEdit* DBEdit_J = nullptr;          // 忌
    QPlainTextEdit* DBRichEdit4 = nullptr;  // 辅料
    // Frame.
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLabel* StatusPanel2 = nullptr;
    QWidget* xpPanel1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label_Parent = nullptr;
    QLabel* Label_Sub = nullptr;
    QMenu* PopupMenu_File = nullptr;
    QMenu* PopupMenu_Edit = nullptr;
    QMenu* PopupMenu_Print = nullptr;
    QMenu* PopupMenu_Help = nullptr;
    QMenu* PopupMenu1 = nullptr;          // dish grid
    QMenu* PopupMenu2 = nullptr;          // ingredient grid
    QMenu* PopupMenu_LB = nullptr;        // category buttons
    QMenu* PopupMenu_Txt = nullptr;       // the rich text fields
    QPushButton* SpeedButton5 = nullptr;  // "关闭"

    // The docked picker, when one is open.
    QWidget* dockedPicker() const { return picker_; }
    int standardWeight() const { return standardWeight_; }
    QString libraryFile() const { return libraryFile_; }
    QStringList categoryList() const { return categories_; }

    // Routines other commands use.
    void LoadCategoryButtons();
    void PressCategoryButton(int n);
    void ShowCategoryStatus();
    void ShowDishPerStandardWeight();
    void ClosePickerWindows();
    bool ClearDishLibrary(const QString& text);
    void RefreshDishView();

public slots:
    void FlatSpeedButton_L0Click(int category);
    void FlatButton1_AddClick();
    void ConfirmDishName();
    void FlatButton1_XGClick();
    void DeleteDish(bool ask);
    void Menu_DelAllClick();
    void SpeedButton1Click();
    void FlatButton2_Add1Click();
    void FlatButton2_Add2Click();
    void FlatButton2_XGClick();
    void DeleteIngredient(bool ask);
    void DBEdit_mlvChange();
    void RecomputeLibraryClick();
    void CommitTextEdit();
    // File menu and the append page, through library/DishLibraryFiles.h.
    void N_NewClick();
    void N_OpenClick();
    void N_Open2Click();
    void N_SaveClick();
    void N_LSaveClick();
    void N_MLSaveClick();
    // "另存为..." of the whole library or of the shown category.
    void saveAs(bool currentViewOnly);
    // "菜肴导出至Excel": the dishes shown into a workbook the user names.
    void N_Excel1Click();
    void SpeedButton_ZJ0Click(QPushButton* button);
    void N_LB0Click(const QString& targetCaption);
    void PageControl1Change(int page);
    void ImageBtn_DelClick();
    // Dialogs of the edit menu.
    void N2_YDDClick();
    void ImageBtn_LBEditClick();
    void N2_CYZLClick();
    void TooButton_N3Click();
    // Double click on a text field: the text window for its number (1..5).
    void ShowTextWindow(int number);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCategoryPage(QWidget* page);
    QWidget* buildNutrientPanel();
    QWidget* buildTextPages();
    void buildMenus(QWidget* bar);
    QVBoxLayout* buildDishList();
    QVBoxLayout* buildDishHeader();
    QVBoxLayout* buildIngredients();
    QVBoxLayout* buildCostAndTexts();
    void buildBusyAndStatus(QVBoxLayout* main);
    void connectCommands();
    void connectMenusAndFilters();
    void FormShow();
    bool FormClose();
    void showDockedPicker(bool quick);
    void foldPickerPanel();
    void foldPickerPanelIfShown();
    // The docked picker's signals: its 关闭 folds the panel, an entered
    // ingredient moves on to its amount.
    void connectPicker(QWidget* picker);
    // The next picked food replaces the current ingredient row.
    void setPickerReplacesRow(bool on);
    void afterIngredientEntered();
    void focusAmountColumn();
    void ingredientEditorClosed(int column);
    void SearchIngredientName(const QString& text);
    void OpenQuickEntryForRow();
    void OpenAmountCalculator();
    void N24Click();
    void AppendDishRow();
    void dishRowChanged(int row);
    // The text fields with the field of the text table each shows.
    QList<std::pair<QWidget*, QString>> textControls() const;
    // Each text box takes no more than its field keeps; its hint says how much.
    void limitTexts();
    void loadTexts();
    void restoreCaret();
    void setTextFieldColour(QWidget* field, bool underPointer);
    void showCost();
    void updateMenuStates();
    void ShowBusyPanel(bool visible, const QString& text, const QString& title);
    void showLibraryFile(const QString& file);
    void showWorkingLibrary(int category);
    bool askToSaveFirst();
    void showAppendPage();
    void filterAppendCategory();
    void setEditingEnabled(bool on);
    void afterSave(bool saved);

    TDataModule1& dm_;
    FoodEntryHost& host_;
    QPointer<QWidget> picker_;
    QStringList categories_;
    int standardWeight_ = 100;
    QString energyUnit_ = QStringLiteral("Kcal");  // of the energy title; the library keeps kcal
    bool shown_ = false;
    bool closing_ = false;
    bool newDishPending_ = false;
    bool dishEditing_ = false;
    bool showingDish_ = false;
    QString libraryFile_;
    QString typedName_;
    int textMenuField_ = 1;    // the rich edit whose menu is open (1..5)
    bool newLibrary_ = false;  // "新建" since the last save: "保存" asks for a file
    bool appendShown_ = false;
    QString appendFile_;
    QStringList appendCategories_;
    int appendCategory_ = 0;  // the dish name editor's text, written by ConfirmDishName
    QList<QAction*> awaiting_;
    QWidget* lastTextField_ = nullptr;  // the text field last entered
    // The caret of the rich edit whose edit was committed last.
    struct {
        QPlainTextEdit* edit = nullptr;
        int line = 0, column = 0;
    } caret_;
};

// Opens the dish library window application-modal, freed when it closes;
// `afterClose` runs then (the main window rebuilds its dish names).
TForm_CYBase* OpenDishLibraryWindow(QWidget* parent, FoodEntryHost& host,
                                    std::function<void()> afterClose = {});
