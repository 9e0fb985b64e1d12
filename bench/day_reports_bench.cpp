// The four day reports of the print form on a real day: 60 foods of the food
// table over the six meals, each row computed from its amount as an entry
// computes it, in the real main window. Each report is gathered from the
// day, built and written to PDF (BM_DayReportToPdf, by report), and the
// intake report is shown in a print preview as the form's preview button
// shows it, its pages painted (BM_DayReportPreview).
//
// Needs the build's base data (build/basedata). Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "DayWindow.h"
#include "core/Unit_Pub_files.h"
#include "plan/FoodNutrients.h"
#include "reports/DayReports.h"
#include "reports/Report.h"
#include "WindowBenchMain.h"

namespace {

struct ReportDay : DayWindow {
    bool ok = false;
    QTemporaryDir out;

    ReportDay() : DayWindow(60, [](int i) { return 50 + i % 100; }) {
        if (!dayBuilt) return;
        // Every row of the day computed, whatever meal the grid shows.
        DbTable all;
        all.setFolder(dm.DBTable_CY0.folder());
        all.setTableName(dm.DBTable_CY0.tableName());
        all.Open();
        const NutrientSettings settings = ReadNutrientSettings();
        int computed = 0;
        for (all.First(); !all.Eof(); all.Next())
            if (RecalcFoodRow(all, 1, settings)) ++computed;
        QApplication::processEvents();
        ok = computed == 60 && out.isValid();
        if (!ok) qWarning("%d of 60 rows computed", computed);
    }
};

std::unique_ptr<ReportDay> g_day;

ReportDay* day() {
    if (!g_day) g_day = std::make_unique<ReportDay>();
    return g_day->ok ? g_day.get() : nullptr;
}

DayReportHeader header() {
    DayReportHeader h;
    h.tabCaption = QStringLiteral("周日");
    h.date = QStringLiteral("2026年1月5日");
    return h;
}

Report buildReport(int kind) {
    switch (kind) {
        case 0: return BuildIntakeReport(GatherIntakeReport(header()));
        case 1: return BuildPercentReport(GatherPercentReport(header()));
        case 2: return BuildFoodSourceReport(GatherFoodSourceReport(header()));
        default: return BuildFoodGroupReport(GatherFoodGroupReport(header()));
    }
}

void BM_DayReportToPdf(benchmark::State& state) {
    ReportDay* d = day();
    if (!d) {
        state.SkipWithError("the day could not be set up (base data built?)");
        return;
    }
    const QString file = d->out.filePath(QStringLiteral("day.pdf"));
    int pages = 0;
    for (auto _ : state) {
        const ReportWriteResult r = writeReportPdf(buildReport(int(state.range(0))), file);
        if (!r.ok) {
            state.SkipWithError("the report was not written");
            break;
        }
        pages = r.pages;
    }
    state.counters["pages"] = pages;
}
// 0 intake, 1 percentages, 2 food sources, 3 food groups.
BENCHMARK(BM_DayReportToPdf)->ArgName("report")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_DayReportPreview(benchmark::State& state) {
    ReportDay* d = day();
    if (!d) {
        state.SkipWithError("the day could not be set up (base data built?)");
        return;
    }
    QPrinter printer;
    int pages = 0;
    for (auto _ : state) {
        const Report report = buildReport(0);
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview, [&report](QPrinter* p) {
            p->setFullPage(true);
            p->setDocName(report.title);
            renderReport(report, *p);
        });
        preview.resize(1000, 800);
        preview.show();
        preview.updatePreview();
        QApplication::processEvents();
        pages = preview.pageCount();
        if (pages <= 0) {
            state.SkipWithError("the preview shows no page");
            break;
        }
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_DayReportPreview)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv, [] { g_day.reset(); });
}
