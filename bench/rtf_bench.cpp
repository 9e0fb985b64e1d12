// A guideline text from reading to a laid-out view, as the query window shows
// it: texts at the reader's 4 MB cap, plain and hostile (nested groups, style
// toggles with and without groups, empty paragraphs, tabs, mixed scripts,
// private-use characters), each under a second; and the styled runs from
// 16 KB up, whose time should grow with the size, not with its square.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBrowser>
#include <QTextDocument>

#include "library/RtfReader.h"
#include "platform/Bootstrap.h"

namespace {

// `unit` repeated up to `bytes` inside one document group.
QByteArray repeated(const QByteArray& unit, qsizetype bytes) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936 ";
    rtf.reserve(bytes);
    while (rtf.size() + unit.size() < bytes) rtf += unit;
    return rtf + "}";
}

QByteArray styledRuns(qsizetype bytes) { return repeated("{\\b x}{\\i y}", bytes); }

// Groups nested as deep as the reader allows, a letter at every level.
QByteArray nestedGroups(qsizetype bytes) {
    const int depth = kMaxRtfDepth - 1;
    QByteArray unit;
    for (int d = 0; d < depth; ++d) unit += d % 2 ? "{\\i a" : "{\\b b";
    return repeated(unit + QByteArray(depth, '}'), bytes);
}

QByteArray styleToggles(qsizetype bytes) { return repeated("\\b x\\b0 \\i y\\i0 \\ul z\\ulnone ", bytes); }

QByteArray emptyParagraphs(qsizetype bytes) { return repeated("\\par ", bytes); }

QByteArray chineseText(qsizetype bytes) {
    // GBK "膳食指南" (8 bytes) as \'hh escapes, a paragraph every 40 words.
    const QByteArray word = "\\'c9\\'c5\\'ca\\'b3\\'d6\\'b8\\'c4\\'cf";
    QByteArray line;
    for (int n = 0; n < 40; ++n) line += word;
    return repeated(line + "\\par ", bytes);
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
BENCHMARK(BM_StyledRuns)->Arg(16 << 10)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// Texts at the cap, each the worst of its kind for the reader or the view.
struct AtTheCap {
    const char* name;
    QByteArray rtf;
};
QList<AtTheCap> atTheCap() {
    return {
        {"StyledRuns", styledRuns(kMaxRtfBytes)},
        {"NestedGroups", nestedGroups(kMaxRtfBytes)},
        {"StyleToggles", styleToggles(kMaxRtfBytes)},
        {"EmptyParagraphs", emptyParagraphs(kMaxRtfBytes)},
        {"PlainText", chineseText(kMaxRtfBytes)},
        {"RawGbkText", repeated("\xd6\xd0\xce\xc4", kMaxRtfBytes)},
        {"OneLetter", repeated("a", kMaxRtfBytes)},
        {"TabsBetweenLetters", repeated("\\tab a", kMaxRtfBytes)},
        {"MixedScripts", repeated("a\\u1488?", kMaxRtfBytes)},
        {"PrivateUse", repeated("\xaa\xa1", kMaxRtfBytes)},
        {"CombiningMarks", repeated("a\\u769?", kMaxRtfBytes)},
        {"SpacedWords", repeated("ab ", kMaxRtfBytes)},
    };
}

}  // namespace

int main(int argc, char** argv) {
    BootstrapProcess();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const AtTheCap& c : atTheCap())
        benchmark::RegisterBenchmark((std::string("BM_AtTheCap/") + c.name).c_str(), show, c.rtf)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
