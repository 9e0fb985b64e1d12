#pragma once
// The transfer window ("选择数据导出窗口"): saved one-day diet files of a
// folder, or the shown day, into a menu database folder (reports/MenuTransfer).
// A batch runs a file per queued step, so its progress shows and "放弃"
// cancels it between two files; a cancelled batch leaves the menu database
// as it was. Enlarged, the window shows the target's day table.
#include <QDialog>
#include <memory>

class DbTable;
class DbTableModel;
class MenuBatch;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;
class QToolButton;
class QWidget;

class TForm_ExcelMove : public QDialog {
    Q_OBJECT
public:
    explicit TForm_ExcelMove(QWidget* parent = nullptr);
    ~TForm_ExcelMove() override;

    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;  // 导入当前数据
    QRadioButton* RadioButton2 = nullptr;  // 批量导入
    QLabel* Label1 = nullptr;
    QLineEdit* DirectoryEdit1 = nullptr;  // source folder
    QLabel* Label2 = nullptr;
    QLineEdit* DirectoryEdit2 = nullptr;  // target folder
    QPushButton* fcShapeBtn1 = nullptr;   // 导入
    QPushButton* fcShapeBtn2 = nullptr;   // 放弃
    QPushButton* fcShapeBtn4 = nullptr;   // 浏览目标库
    QProgressBar* ProgressBar1 = nullptr;  // files
    QProgressBar* ProgressBar2 = nullptr;  // dishes of one file
    QWidget* Panel_Browse = nullptr;       // what the enlarged window shows
    QTableView* DBGrid1 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Panel1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Panel2 = nullptr;

    void fcShapeBtn1Click();
    void fcShapeBtn2Click();
    void fcShapeBtn4Click();
    void RadioButton2Click();
    // Whether a batch is running.
    bool running() const { return bool(batch_); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void chooseFolder(QLineEdit* edit);
    void step();
    void endBatch(bool finished);
    void DBIs_IDAfterScroll();

    std::unique_ptr<DbTable> DBIs_ID;
    DbTableModel* model_ = nullptr;
    std::unique_ptr<MenuBatch> batch_;
    std::unique_ptr<class ProgressBarSink> files_, dishes_;
    QTimer* stepTimer_ = nullptr;  // one file per turn of the event loop
    bool cancelled_ = false;
    bool controlsOff_ = false;
};

class TSotra30;
// Wires "数据导入[菜单]数据库" (N_MenuDb) to the window.
void InstallMenuTransferUi(TSotra30& window);
