/*
 * Wires the main window's Excel1 menu command to an export of the shown day. The command first
 * clears the active control and shows a message, and stops, when the shown workspace has no foods.
 * Otherwise it gives ExportWorkbook a proposed file name and a builder callback. When
 * ExportWorkbook calls the callback, it switches the window to the whole-day view and then builds
 * the workbook from the gathered day, the grid's column titles and the tab caption.
 */
#include "reports/ui/DayExcelUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileInfo>
#include <QTabBar>
#include <QTableView>

#include "core/RunState.h"
#include "core/Unit_Pub_meals.h"
#include "core/Unit_Pub_settings.h"
#include "core/ui/TSotra30.h"
#include "plan/ui/PlanUi.h"
#include "platform/Prompter.h"
#include "platform/ui/Command.h"
#include "reports/DayExcel.h"
#include "reports/ui/WorkbookExport.h"

namespace {

// Returns the caption of TabControl1's current tab, or an empty string when currentIndex is -1
// because no tab is current.
QString tabCaption(TSotra30& w) {
    const int tab = w.TabControl1->currentIndex();
    return tab >= 0 ? w.TabControl1->tabText(tab) : QString();
}

// Titles of the food grid's columns as the window shows them now; the
// nutrient columns the grid leaves out get their own titles.
QStringList foodColumnTitles(TSotra30& w) {
    QAbstractItemModel* m = w.DBGrid1->model();
    // Without a model every title is empty. Only columns 0 to 2 are read from the grid.
    auto title = [m](int c) { return m ? m->headerData(c, Qt::Horizontal).toString() : QString(); };
    return ExportFoodColumnTitles(title(0), title(1), title(2));
}

// The whole-day view, as the export leaves the window.
void showWholeDay(TSotra30& w) {
    // When the whole day is already shown there is nothing to do. Otherwise the switch goes
    // through the plan UI's own meal-button handler, as a click on FlatButton_0 would, and only
    // when that button exists and is visible.
    if (shownDay().currentMeal == kAllDay) return;
    if (auto* b = w.findChild<QAbstractButton*>(QStringLiteral("FlatButton_0")); b && b->isVisible()) {
        if (PlanUi* ui = planUi()) ui->MealButtonClick(b);
    }
}

}  // namespace

QString DayExcelFileName(const QString& dataFile, const QString& tabCaption) {
    // completeBaseName keeps everything before the last dot, so "week.2.dat" gives "week.2". An
    // empty path gives an empty base, which falls through to the tab caption.
    QString base = QFileInfo(dataFile).completeBaseName();
    if (base.isEmpty()) base = tabCaption.trimmed();
    if (base.isEmpty()) base = QStringLiteral("全日营养及评价");
    return base + QStringLiteral(".xlsx");
}

void ExportDayToExcel(TSotra30& w) {
    w.ClearActiveControl();
    // The mode only chooses the title of the no-data message.
    const bool summary = shownDay().onSummary();
    if (!ShownWorkspaceHasFoods()) {
        prompter().message(summary ? QStringLiteral("提示") : QStringLiteral("操作提示"),
                           QStringLiteral("没有数据可导出。"), MsgIcon::Information, MbOk, MbOk);
        return;
    }
    // The name is computed now, but the callback runs inside ExportWorkbook, so the tab caption is
    // read a second time there, after showWholeDay.
    ExportWorkbook(&w, DayExcelFileName(shownDay().currentDataFile, tabCaption(w)), [&w] {
        showWholeDay(w);
        return BuildDayWorkbook(GatherDayExport(foodColumnTitles(w), tabCaption(w)));
    });
}

void InstallDayExcel(TSotra30& w) {
    if (QAction* a = w.menuItem(QStringLiteral("Excel1")))
        connectCommand(a, &QAction::triggered, &w, [&w] { ExportDayToExcel(w); });
}
