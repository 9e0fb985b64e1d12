// One keystroke of the pinyin-initial search over the names of the shipped
// food table (data/food/foods.tsv): target under 2 ms.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "plan/FoodNutrients.h"

namespace {

// The 食物名称 column of the shipped food table, in table order.
const QStringList& shippedNames() {
    static const QStringList names = [] {
        QStringList out;
        const QString path = QFileInfo(QStringLiteral(__FILE__))
                                 .dir()
                                 .absoluteFilePath(QStringLiteral("../data/food/foods.tsv"));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return out;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString name = lines[i].section(u'\t', 1, 1).trimmed();
            if (!name.isEmpty()) out << name;
        }
        return out;
    }();
    return names;
}

// Patterns as they grow while typing: first letter only, three letters, a
// wildcard in the middle, and one that matches nothing after its first letter.
const char* const kPatterns[] = {"d", "hs", "xmf", "n?r", "zzzz"};

void BM_ShippedInitialsKeystroke(benchmark::State& state) {
    const QStringList& names = shippedNames();
    if (names.size() < 900) {
        state.SkipWithError("data/food/foods.tsv not found");
        return;
    }
    const QString pattern = QString::fromLatin1(kPatterns[state.range(0)]);
    qsizetype hits = 0;
    for (auto _ : state) {
        const QStringList found = MatchNamesByInitials(names, pattern);
        hits = found.size();
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(QStringLiteral("%1: %2 of %3").arg(pattern).arg(hits).arg(names.size()).toStdString());
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_ShippedInitialsKeystroke)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace
