// The band engine writing a report to PDF: N detail bands of a text row with
// a dashed line, a column header and a signature footer on every page, and
// one chart picture; grows linearly with the bands.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "reports/Report.h"
#include "platform/Bootstrap.h"

namespace {

// Each detail band has a 60 mm name cell followed by twelve 17 mm value cells, so the last cell
// ends at 60 + 12 x 17 = 264 mm.
Report makeReport(int bands) {
    Report r;
    r.page.landscape = true;
    const double w = r.page.usableWidthMm();
    ReportBand header;
    header.heightMm = 8;
    header.items.push_back(ReportItem::textAt({0, 0, w, 8}, QStringLiteral("食物名称  用量(g)  能量(kcal)  蛋白质(g)"),
                                              reportFont("宋体", 10, true)));
    r.columnHeader.push_back(header);
    // An 800 x 400 white picture with one dark bar. It sits in the 60 mm title band, inset 20 mm
    // on each side.
    QImage chart(800, 400, QImage::Format_RGB32);
    chart.fill(Qt::white);
    QPainter(&chart).fillRect(100, 100, 50, 250, Qt::darkBlue);
    ReportBand title;
    title.heightMm = 60;
    title.items.push_back(ReportItem::picture({20, 0, w - 40, 60}, chart));
    r.titleBands.push_back(title);
    for (int i = 0; i < bands; ++i) {
        ReportBand d;
        d.heightMm = 6;
        d.items.push_back(ReportItem::textAt({0, 0, 60, 6}, QStringLiteral("米饭（蒸）%1").arg(i), reportFont("宋体", 9)));
        for (int c = 0; c < 12; ++c)
            d.items.push_back(ReportItem::textAt({60.0 + c * 17, 0, 17, 6}, QString::number(12.5 + c + i % 7, 'f', 1),
                                                 reportFont("宋体", 9), Qt::AlignRight | Qt::AlignVCenter));
        // Every tenth band (0, 10, 20 and so on) adds a line across the band's top, giving ten
        // lines for 100 bands.
        if (i % 10 == 0) d.items.push_back(ReportItem::line({0, 0}, {w, 0}, 0.2, true));
        r.details.push_back(d);
    }
    ReportBand footer;
    footer.heightMm = 8;
    footer.items.push_back(ReportItem::textAt({0, 0, w, 8}, QStringLiteral("阳光幼儿园营养室"), reportFont("", 9),
                                              Qt::AlignCenter));
    r.pageFooter.push_back(footer);
    return r;
}

void BM_ReportToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    const Report r = makeReport(int(state.range(0)));
    for (auto _ : state) {
        // Each iteration rewrites the same file in the temporary directory. A failed write ends
        // the run with an error instead of a timing.
        const ReportWriteResult res = writeReportPdf(r, dir.filePath(QStringLiteral("r.pdf")));
        if (!res.ok) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(res.pages);
    }
    // The band count is N for the linear complexity fit over 100, 400 and 1600 bands.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReportToPdf)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    BootstrapProcess();
    // Offscreen is set only when the variable is empty, so a platform the caller chose is kept.
    // The GUI application exists before any report is built or painted.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
