#pragma once
// The dish nutrition sheet's editor "菜肴营养标签编辑窗口": dishes chosen by
// category (their print marks), the right column's nutrient, the extra foods
// and the note below the list, titles and page margins; previews and prints
// the sheet. Opened without waiting, owned by the dish library window. The
// rules are in reports/DishSheet.h.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

#include "reports/DishSheet.h"

class FoodEntryHost;
class GridView;
class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TDataModule1;

class TForm_CYKXPrint : public QDialog {
    Q_OBJECT
public:
    // `captions`: the working library's category captions (index = number).
    TForm_CYKXPrint(TDataModule1& dm, FoodEntryHost& host, const QStringList& captions, QWidget* parent);
    ~TForm_CYKXPrint() override;

    DishSheetEditor& editor() { return *editor_; }
    // The editor's choices as the report takes them.
    DishSheetSettings sheetSettings() const;

    QTabWidget* PageControl1 = nullptr;
    // "选择菜肴名称"
    std::array<QPushButton*, 8> FlatSpeedButton_L{};  // FlatSpeedButton_L1.._L8, Tags 1..8
    QListWidget* CheckListBox1 = nullptr;             // "选择菜肴名称："
    QListWidget* ListBox1 = nullptr;                  // "已选菜肴："
    QPushButton* SpeedButton1 = nullptr;              // "选项还原"
    QComboBox* ComboBox1 = nullptr;                   // the right column's nutrient
    // "编辑辅助内容"
    QCheckBox* FJSWBox1 = nullptr;  // extra-food block
    QLineEdit* Edit2 = nullptr;     // its title
    GridView* DBGrid_CYM = nullptr;
    QCheckBox* FJSWBox2 = nullptr;  // note block
    QLineEdit* Edit3 = nullptr;     // its title
    QPlainTextEdit* Memo1 = nullptr;
    // "页面设置"
    QSpinBox* TopPrint = nullptr;
    QSpinBox* BottomPrint = nullptr;
    QSpinBox* LeftPrint = nullptr;
    QSpinBox* RightPrint = nullptr;
    // "打印标题："
    QLineEdit* Edit1 = nullptr;
    QPushButton* fcShapeBtn3 = nullptr;  // "打 印"
    QPushButton* fcShapeBtn1 = nullptr;  // "预 览"
    QPushButton* fcShapeBtn2 = nullptr;  // "放 弃" / "返 回"
    QPushButton* fcShapeBtn4 = nullptr;  // "保 存"

public slots:
    void FlatSpeedButton_L1Click(int tag);
    void CheckListBox1ClickCheck(QListWidgetItem* item);
    void SpeedButton1Click();
    void DBGrid_CYMEditButtonClick();
    void DBGrid_CYMKeyPress();
    void fcShapeBtn3Click(bool preview);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildChoosePage();
    QWidget* buildExtraPage();
    QWidget* buildPagePage();
    void fillChosenList();
    void FormCreate();

    TDataModule1& dm_;
    FoodEntryHost& host_;
    QStringList captions_;
    std::unique_ptr<DishSheetEditor> editor_;
    int category_ = -1;  // of the pressed button
    bool closed_ = false;
    QPointer<QWidget> picker_;
};

// "打印营养菜单": the editor, owned by `owner`, shown without waiting.
TForm_CYKXPrint* OpenDishSheetEditor(QWidget* owner, TDataModule1& dm, FoodEntryHost& host,
                                     const QStringList& captions);
