/*
 * Holds the print-options window for the shown day's results: a report date shared with the other
 * day reports, four report choices, and a print or preview button. N_Pring1Click first checks that
 * the day has rows, then reuses or creates the one child named Form_Print and calls Open. Open
 * sets the window up for preview or print and runs FormActivate. Each choice switches the main
 * window's result area to the page its report shows and enlarges it, and closeEvent shrinks the
 * area again. RunReport gathers the data, renders a chart image through BarChart where the report
 * has one, builds the Report, and hands it to reportPrinter.
 */
#include "reports/ui/TForm_Print.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QDate>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "core/DataModule.h"
#include "reports/DishSheet.h"
#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "core/Workspaces.h"
#include "core/ui/TSotra30.h"
#include "evaluation/FoodSources.h"
#include "evaluation/IntakePages.h"
#include "evaluation/ui/PagodaView.h"
#include "evaluation/ui/ResultAreaUi.h"
#include "plan/PlanGrids.h"
#include "platform/IniFile.h"
#include "platform/Prompter.h"
#include "platform/ui/BarChart.h"
#include "platform/ui/Command.h"
#include "platform/ui/Widgets.h"
#include "reports/DayReports.h"
#include "reports/ReportPrinter.h"

TForm_Print::TForm_Print(TSotra30& main) : QDialog(&main), main_(main) {
    setObjectName(QStringLiteral("Form_Print"));
    setWindowTitle(QStringLiteral("打印选项"));
    // Shown without waiting, but the main window takes no input meanwhile.
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    auto* dateRow = new QHBoxLayout;
    Label1 = named(new QLabel(QStringLiteral("用餐日期"), this), "Label1");
    // One date for the day reports and the dish sheet, kept while the program runs.
    Edit1 = named(new QLineEdit(DayReportDateText(), this), "Edit1");
    connect(Edit1, &QLineEdit::textChanged, this,
            [](const QString& t) { SetDayReportDateText(t.isNull() ? QStringLiteral("") : t); });
    Label2 = named(new QLabel(QStringLiteral("（打印时可修改日期）"), this), "Label2");
    dateRow->addWidget(Label1);
    dateRow->addWidget(Edit1, 1);
    dateRow->addWidget(Label2);
    layout->addLayout(dateRow);

    GroupBox1 = named(new QGroupBox(QStringLiteral("打印选项"), this), "GroupBox1");
    auto* choices = new QVBoxLayout(GroupBox1);
    RadioButton1 = named(new QRadioButton(QStringLiteral("营养素摄入量"), GroupBox1), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("营养素摄入量占参考摄入量的百分比"), GroupBox1), "RadioButton2");
    RadioButton3 = named(new QRadioButton(QStringLiteral("营养素的食物来源"), GroupBox1), "RadioButton3");
    RadioButton4 = named(new QRadioButton(QStringLiteral("食物摄入量与膳食指南建议量的比较"), GroupBox1), "RadioButton4");
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) choices->addWidget(b);
    // The intake report is the default choice, and RunReport also falls back to it.
    RadioButton1->setChecked(true);
    layout->addWidget(GroupBox1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    RxSpeedButton2 = NewPushButton(this, QStringLiteral("打印"), "RxSpeedButton2");
    RxSpeedButton1 = NewPushButton(this, QStringLiteral("预览"), "RxSpeedButton1");
    RxSpeedButton3 = NewPushButton(this, QStringLiteral("退出"), "RxSpeedButton3");
    buttons->addWidget(RxSpeedButton2);
    buttons->addWidget(RxSpeedButton1);
    buttons->addWidget(RxSpeedButton3);
    layout->addLayout(buttons);

    // Both buttons pass their caption as the kind; RunReport compares the same text to choose
    // preview or print.
    connectCommand(RxSpeedButton1, &QPushButton::clicked, this, [this] { RunReport(QStringLiteral("预览")); });
    connectCommand(RxSpeedButton2, &QPushButton::clicked, this, [this] { RunReport(QStringLiteral("打印")); });
    connectCommand(RxSpeedButton3, &QPushButton::clicked, this, [this] { close(); });
    connectCommand(RadioButton1, &QRadioButton::clicked, this, [this] { ShowIntakePage(); });
    connectCommand(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    connectCommand(RadioButton3, &QRadioButton::clicked, this, [this] { RadioButton3Click(); });
    connectCommand(RadioButton4, &QRadioButton::clicked, this, [this] { RadioButton4Click(); });
}

// The installed SetResultAreaSize hook takes precedence; without it the main window's own method
// is used.
void TForm_Print::ExpandResultArea() {
    // Each report's page is shown at the large size, as the report lays it out.
    if (main_.hooks.SetResultAreaSize)
        main_.hooks.SetResultAreaSize(QStringLiteral("in"));
    else
        main_.ApplyResultAreaSize(QStringLiteral("in"));
}

void TForm_Print::RadioButton4Click() {
    // The page the report shows: the pagoda, for the day's own group as the report is.
    tTabSet_ShowClick(main_, 5);
    ShowPagodaComparison(main_, PagodaGroupOfWorkspace(), ResultDays());
    ExpandResultArea();
}

// The food-source report's page is result tab 4.
void TForm_Print::RadioButton3Click() {
    tTabSet_ShowClick(main_, 4);
    ExpandResultArea();
}

// The intake report's page is result tab 0.
void TForm_Print::ShowIntakePage() {
    tTabSet_ShowClick(main_, 0);
    ExpandResultArea();
}

void TForm_Print::RadioButton2Click() {
    // The page the report shows: page 1 with its chart.
    main_.ShowIntakeVsReference();
    tTabSet_ShowClick(main_, 1);
    FlatSpeedButton3Click(main_, 1);
    ExpandResultArea();
}

namespace {

// The charts are drawn 1800 px wide and printed about 264 mm wide (the report's
// picture band): their texts take the pixels of 8 pt on that paper.
constexpr int kChartWidthPx = 1800;
constexpr double kChartWidthMm = 264;
constexpr double kChartTextPoints = 8;

void useReportFont(BarChart& chart) {
    QFont f = reportFont(QString(), kChartTextPoints);
    // 8 pt is 8 × 25.4 / 72 ≈ 2.82 mm, and at 1800 px over 264 mm (≈ 6.82 px per mm) that gives
    // qRound(19.24) = 19 px.
    f.setPixelSize(qRound(kChartTextPoints * 25.4 / 72 * kChartWidthPx / kChartWidthMm));
    chart.setFont(f);
}

}  // namespace

// The plant and animal values are read at every index of labels, so they need at least as many
// entries. The axis reaches at least 100 even when every bar is lower.
QImage RenderFoodSourceChart(const FoodSourceReportData& d) {
    BarChart chart;
    useReportFont(chart);
    // On paper the two colours need their names.
    chart.setLegendShown(true);
    chart.setAxisTitle(QStringLiteral("占 总 摄 入 量 的 ％"));
    chart.setMinimumAxisMax(100);
    BarChartSeries plant{QStringLiteral("植物性食物"), ColorFromBgr(kPlantSourceColour), {}};
    BarChartSeries animal{QStringLiteral("动物性食物"), ColorFromBgr(kAnimalSourceColour), {}};
    for (size_t i = 0; i < d.labels.size(); ++i) {
        plant.bars.append({d.labels[i], d.plantValues[i], plant.legendColor});
        animal.bars.append({d.labels[i], d.animalValues[i], animal.legendColor});
    }
    chart.setSeries({plant, animal});
    return chart.renderImage(QSize(kChartWidthPx, 680));
}

QImage RenderPagodaChart(const PagodaPage& page) {
    BarChart chart;
    useReportFont(chart);
    chart.setTitle(QStringLiteral("各类食物摄入量与平衡膳食宝塔的比较"));
    chart.setAxisTitle(QStringLiteral("(克)"));
    chart.setLegendShown(true);
    chart.setSeries(PagodaChartSeries(page));
    return chart.renderImage(QSize(kChartWidthPx, 660));
}

// Each of the 38 percentages goes through IntakeChartBars, and every bar keeps the label and
// colour it is given there.
QImage RenderPercentChart(const std::array<double, 38>& percents) {
    BarChart chart;
    useReportFont(chart);
    chart.setMinimumAxisMax(100);
    chart.setAxisTitle(QStringLiteral("%"));
    QList<BarChartBar> bars;
    for (const IntakeChartBar& b : IntakeChartBars(percents)) bars.append({b.label, b.value, b.color});
    chart.setBars(bars);
    return chart.renderImage(QSize(kChartWidthPx, 640));
}

void TForm_Print::Open(const QString& kind) {
    const bool preview = kind == QStringLiteral("预览");
    // Only the button for the requested kind is shown; in print mode the title names the current
    // tab.
    RxSpeedButton1->setVisible(preview);
    RxSpeedButton2->setVisible(!preview);
    GroupBox1->setTitle(preview ? QStringLiteral("预览选项") : QStringLiteral("打印选项"));
    const int tab = runState().shown.currentTab;
    setWindowTitle(preview ? QStringLiteral("打印预览")
                           : QStringLiteral("打印") + main_.TabControl1->tabText(tab) + QStringLiteral("计算结果"));
    // In preview the date cannot be edited.
    Edit1->setEnabled(!preview);
    Label2->setVisible(preview);
    // The pages grow for the reports, their text stays in the fonts the user
    // reads them in.
    if (!isVisible()) main_.keepResultFonts = main_.ToolbarButton->property("Tag").toInt() != 1;
    show();
    raise();
    activateWindow();
    FormActivate();
}

void TForm_Print::FormActivate() {
    // Student meals have no food-source or food-group report.
    const QString day = CurrentDayIniPath();
    // 参考摄入量方式/Int comes from the current day's ini if that file exists, otherwise from the options
    // ini; the default is 0.
    const int mode = IniFile(QFile::exists(day) ? day : OptionsIniPath())
                         .readInteger(QStringLiteral("参考摄入量方式"), QStringLiteral("Int"), 0);
    RadioButton3->setVisible(mode != 3);
    RadioButton4->setVisible(mode != 3);
    main_.ShowIntakeVsReference();
    RadioButton1->setFocus();
    // The page is refreshed here only for the intake choice; other checked choices leave the
    // result area as it is.
    if (RadioButton1->isChecked()) ShowIntakePage();
}

QString TForm_Print::Title_Name() const {
    const ShownDay& s = runState().shown;
    // The report's file name is derived from the data file of the current tab.
    return ReportFileName(s.dataFileNames[size_t(s.currentTab)]);
}

QString TForm_Print::Title_Date() const { return Edit1->text(); }

void TForm_Print::RunReport(const QString& kind) {
    // The whole-day meal is selected first, through the hook if one is installed, so every report
    // covers the full day.
    if (main_.hooks.SelectMeal) main_.hooks.SelectMeal(QStringLiteral("全日"));
    DayReportHeader h;
    const int tab = runState().shown.currentTab;
    h.tabCaption = main_.TabControl1->tabText(tab);
    h.summary = runState().shown.onSummary();
    h.fileName = Title_Name();
    h.date = Title_Date();
    // Built now: the signature, the day and its chart as they are at this moment.
    Report report;
    if (RadioButton2->isChecked()) {
        PercentReportData d = GatherPercentReport(h);
        d.chart = RenderPercentChart(d.percents);
        report = BuildPercentReport(d);
    } else if (RadioButton3->isChecked()) {
        FoodSourceReportData d = GatherFoodSourceReport(h);
        d.chart = RenderFoodSourceChart(d);
        report = BuildFoodSourceReport(d);
    } else if (RadioButton4->isChecked()) {
        FoodGroupReportData d = GatherFoodGroupReport(h);
        d.chart = RenderPagodaChart(d.page);
        report = BuildFoodGroupReport(d);
    } else {
        // Reached when none of the other three choices is checked; only this report has no chart.
        report = BuildIntakeReport(GatherIntakeReport(h));
    }
    if (kind == QStringLiteral("预览"))
        reportPrinter().preview(report);
    else
        reportPrinter().print(report);
}

void TForm_Print::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Escape goes through close(), so closeEvent restores the result area as the 退出 button
        // does.
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TForm_Print::closeEvent(QCloseEvent* e) {
    // The main window comes back with its result area at the restored size,
    // whatever size the report choices or the user left it in.
    if (main_.hooks.SetResultAreaSize)
        main_.hooks.SetResultAreaSize(QStringLiteral("out"));
    else
        main_.ApplyResultAreaSize(QStringLiteral("out"));
    main_.keepResultFonts = false;
    QDialog::closeEvent(e);
}

void N_Pring1Click(TSotra30& w, const QString& kind) {
    // Food categories are collected and all of the day is recomputed before the emptiness check,
    // so the check sees current data.
    if (w.hooks.CollectFoodCategories) w.hooks.CollectFoodCategories();
    RefreshAllDay(0);
    TDataModule1* dm = DataModule1();
    // The summary tab's rows are in DBTable_CY7 and other days' rows in DBTable_CY0; a closed or
    // empty table stops the report with a warning.
    DbTable& rows = runState().shown.onSummary() ? dm->DBTable_CY7 : dm->DBTable_CY0;
    if (!rows.Active() || rows.IsEmpty()) {
        prompter().warn(QStringLiteral("操作提示"), kind == QStringLiteral("预览") ? QStringLiteral(" 没有数据可预览 ")
                                                                                : QStringLiteral(" 没有数据可打印 "));
        return;
    }
    // The window is looked up among the main window's children by object name and reused. It is
    // created only once and is not freed when it closes.
    auto* form = w.findChild<TForm_Print*>(QStringLiteral("Form_Print"));
    if (!form) form = new TForm_Print(w);
    form->Open(kind);
}
