#pragma once
// The pick list "选择食物" / "选择菜肴": the matches of a typed name stand in
// DBTable_CX and the chosen one is entered where the search asked. The rules
// are in plan/PickLists.h.
#include <QDialog>
#include <optional>

#include "core/BusyMarks.h"
#include "plan/PickLists.h"

class DbTable;
class DbTableModel;
class PlanUi;
class QPushButton;
class QTableView;

class TForm_SwList : public QDialog {
    Q_OBJECT
public:
    // `list`: DBTable_CX, open.
    TForm_SwList(DbTable& list, const PickListRequest& request, QWidget* parent = nullptr);
    ~TForm_SwList() override;

    QTableView* DBGrid1 = nullptr;
    QPushButton* fcImageBtn1 = nullptr;     // "录入"
    QPushButton* fcImageBtn_Del = nullptr;  // "放弃"

    // Whether a row was entered before the window closed.
    bool entered() const { return entered_; }

public slots:
    void fcImageBtn1Click();
    void fcImageBtn_DelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DbTable& list_;
    PickListRequest request_;
    DbTableModel* model_ = nullptr;
    bool entered_ = false;
    // Begun when no other window's hold is on; closed without a pick, the
    // handler is as it was before.
    std::optional<EntrySession> session_;
};

// Shows the pick list over DBTable_CX, modal; true when a row was entered.
bool ShowPickListWindow(QWidget* parent, const PickListRequest& request);
// Sets the plan part's showPickList.
void InstallPickListWindow(PlanUi& plan);
