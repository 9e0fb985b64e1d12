#pragma once
// The food pickers "食物选定录入": TForm_SWIn, the general picker whose
// opener sets the pick target, and TForm_CYswIn, the ingredient picker the
// dish library window docks. Both show the category tree, the name search
// and the food list (recent foods first); the rules are in library/FoodPicker.h.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "core/BusyMarks.h"
#include "library/FoodPicker.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimer;
class QTreeWidget;

class FoodPickerWindow : public QDialog {
    Q_OBJECT
public:
    FoodPickerWindow(FoodPicker::Kind kind, TDataModule1& dm, FoodEntryHost& host, QWidget* parent);
    ~FoodPickerWindow() override;

    FoodPicker& picker() { return *picker_; }
    // Opens the food library editor (modal); the window sets it itself.
    std::function<void()> openFoodLibrary;

    QTreeWidget* fcTreeView1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* SpeedButton_CZ = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QPushButton* Btn_Pick = nullptr;     // "选定" / "录入"
    QPushButton* Btn_SWBase = nullptr;   // "编辑"
    QPushButton* Btn_Close = nullptr;    // "关闭"
    QCheckBox* CheckBox_LX = nullptr;    // "连续录入" (general picker)
    QLabel* Panel_Done = nullptr;        // "“name”录入完成"
    QTimer* Timer1 = nullptr;

public slots:
    void fcTreeView1Click();
    void SpeedButton_CZClick();
    void StringGrid1DblClick();
    void OpenSWBase();
    void CloseClick();

signals:
    // 关闭, or the ingredient picker's 编辑: the host folds its picker panel.
    void foldRequested();
    // A picked food became an ingredient of the current library dish.
    void ingredientEntered();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    FoodPicker::Kind kind_;
    std::unique_ptr<FoodPicker> picker_;
    bool closed_ = false;
    // From the opening until the window goes (last, so it goes first).
    std::optional<EntrySession> session_;
};

// The general picker; its opener sets the target (picker().setTarget).
class TForm_SWIn : public FoodPickerWindow {
    Q_OBJECT
public:
    TForm_SWIn(TDataModule1& dm, FoodEntryHost& host, QWidget* parent = nullptr);
};

// The ingredient picker (target 2), docked into the dish library window.
class TForm_CYswIn : public FoodPickerWindow {
    Q_OBJECT
public:
    TForm_CYswIn(TDataModule1& dm, FoodEntryHost& host, QWidget* parent = nullptr);
};

// Sets the pick target and opens the general picker (application-modal,
// freed when it closes), its "编辑" wired to the food library editor.
TForm_SWIn* OpenGeneralFoodPicker(QWidget* parent, FoodEntryHost& host, PickTarget target);
