#pragma once
// The grid menus of the main window: the dish and food grids' context menus,
// the "操作" button's menu, the dish entry way items and the two delete
// buttons. InstallPlanUi creates it after the plan part, whose handlers the
// items run.
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QPushButton;
class PlanUi;
class TSotra30;

class PlanMenus : public QObject {
    Q_OBJECT
public:
    PlanMenus(TSotra30& w, PlanUi& ui);
    ~PlanMenus() override;

    // Dish entry way: tag 1 即刻录入, 2 搜索录入 (N_Mov1_1 … N_Mov2_2).
    void N_Mov1_1Click(int tag);
    // Hides the 16 items prefix1..prefix16 and shows one per category caption.
    void FillCategoryMenu(const QString& prefix);
    // The "操作" button's menu before it drops down.
    void PopupMenu_jsPopup();

private:
    void buildMenus();
    void buildOperationMenu(const QList<QAction*>& moveItems);
    void dishPopup();
    void foodPopup();

    TSotra30& w_;
    PlanUi& ui_;
    QPushButton* fcImageBtn7 = nullptr;
    QPushButton* fcImageBtn_Del = nullptr;
};

// The installed grid menus (nullptr before InstallPlanUi).
PlanMenus* planMenus();
