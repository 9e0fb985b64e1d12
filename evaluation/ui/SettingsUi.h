#pragma once
// The settings part of the main window: the "设置" menu, the status-panel
// pop-ups (diners, weight basis, save mode), the reference column of result
// page 0 and the start-up selection of the DRIs row. InstallSettingsUi sets
// the window's hooks.
#include <QDialog>
#include <vector>

#include "core/ui/SlidingPopup.h"

class QButtonGroup;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class SettingsChange;
class TSotra30;

class TForm_Option_JcRs : public SlidingPopup {
    Q_OBJECT
public:
    explicit TForm_Option_JcRs(TSotra30& main);
    QSpinBox* RxSpinEdit1 = nullptr;

protected:
    void ok() override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString meal_;
};

class TForm_Option_Zlsx : public SlidingPopup {
    Q_OBJECT
public:
    explicit TForm_Option_Zlsx(TSotra30& main);
    QButtonGroup* RadioGroup2_3 = nullptr;  // 0 净重, 1 毛重

protected:
    void ok() override;

private:
    QString meal_;
};

class TForm_Option_SaveMode : public SlidingPopup {
    Q_OBJECT
public:
    explicit TForm_Option_SaveMode(TSotra30& main);
    QButtonGroup* RadioGroup2 = nullptr;  // 0 当日, 1 一周

protected:
    void ok() override;
};

// RecalcDaysOrUndo with `bar` shown while it runs; false when a write failed,
// after the user was told the change is not complete ("设置保存失败：" and the file).
bool RecomputeChangedDays(const std::vector<int>& days, SettingsChange& change, QProgressBar* bar);

// SelectResultPage and CenterResultPanels of the main window.
void SelectResultPage(TSotra30& w, int n);
void CenterResultPanels(TSotra30& w);
// Also sets hooks.ShowIntakeVsReference: the reference and upper-level columns
// of page 0 and the carbohydrate target of page 3, computed again only when
// the person record, the DRIs row, the mode or the person file changed.
void InstallSettingsUi(TSotra30& w);
