// A guideline text from reading to a laid-out view, as the query window shows
// it: hostile texts of many tiny styled runs (`{\b x}{\i y}` repeated) and a
// plain Chinese text, from 16 KB up to the reader's 4 MB cap. The time should
// grow with the size, not with its square.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBrowser>
#include <QTextDocument>

#include "library/RtfReader.h"

namespace {

QByteArray styledRuns(qsizetype bytes) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936 ";
    while (rtf.size() < bytes - 16) rtf += "{\\b x}{\\i y}";
    return rtf + "}";
}

QByteArray chineseText(qsizetype bytes) {
    // GBK "膳食指南" (8 bytes) as \'hh escapes, a paragraph every 40 words.
    const QByteArray word = "\\'c9\\'c5\\'ca\\'b3\\'d6\\'b8\\'c4\\'cf";
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936 ";
    for (int n = 0; rtf.size() < bytes - 64; ++n) rtf += (n % 40 == 39) ? word + "\\par " : word;
    return rtf + "}";
}

void show(benchmark::State& state, const QByteArray& rtf) {
    QTextBrowser view;
    view.resize(760, 520);
    for (auto _ : state) {
        auto* doc = new QTextDocument(&view);
        ReadRtf(rtf, doc);
        view.setDocument(doc);
        // What the window waits for before it paints: the whole layout.
        benchmark::DoNotOptimize(doc->documentLayout()->documentSize());
        view.setDocument(nullptr);
        delete doc;
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}

void BM_StyledRuns(benchmark::State& state) { show(state, styledRuns(state.range(0))); }
void BM_ChineseText(benchmark::State& state) { show(state, chineseText(state.range(0))); }

BENCHMARK(BM_StyledRuns)->Arg(16 << 10)->Arg(64 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChineseText)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
