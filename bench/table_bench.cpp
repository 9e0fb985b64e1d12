// Table engine speed: reading a food composition table of 5,000 rows field by
// field (open included), and appending 10,000 workspace food rows in one
// transaction.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/TableLayouts.h"
#include "platform/DbTable.h"

namespace {

void fillRow(DbTable& t, int r) {
    for (int i = 0; i < t.FieldCount(); ++i) {
        DbField& f = t.Fields(i);
        if (f.type() == DbFieldType::Float)
            f.setValue(r * 0.25 + i);
        else
            f.setValue(QStringLiteral("食物%1").arg(r));
    }
}

struct FoodTableFile {
    QTemporaryDir dir;
    FoodTableFile() {
        DbTable t;
        applyLayout(t, FoodCompositionTable());
        t.setFolder(dir.path());
        t.setTableName(QStringLiteral("Food.dat"));
        t.CreateTable();
        t.Open();
        DbBulkWrite bulk(t);
        for (int r = 0; r < 5000; ++r) {
            t.Append();
            fillRow(t, r);
            t.Post();
        }
        bulk.commit();
        t.Close();
    }
};

void BM_ReadFoodTable5000(benchmark::State& state) {
    static FoodTableFile file;
    for (auto _ : state) {
        DbTable t;
        applyLayout(t, FoodCompositionTable());
        t.setFolder(file.dir.path());
        t.setTableName(QStringLiteral("Food.dat"));
        t.Open();
        double sum = 0;
        qsizetype chars = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            for (int i = 0; i < t.FieldCount(); ++i) {
                const QVariant v = t.Fields(i).value();
                if (v.typeId() == QMetaType::Double)
                    sum += v.toDouble();
                else
                    chars += v.toString().size();
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
        t.Close();
    }
}
BENCHMARK(BM_ReadFoodTable5000)->Unit(benchmark::kMillisecond);

void BM_Append10000InOneTransaction(benchmark::State& state) {
    QTemporaryDir dir;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QStringLiteral("Sotra%1_s.dat").arg(round++);
        DbTable t;
        applyLayout(t, WorkspaceFoodTable());
        t.setFolder(dir.path());
        t.setTableName(name);
        t.CreateTable();
        t.Open();
        state.ResumeTiming();
        {
            DbBulkWrite bulk(t);
            for (int r = 0; r < 10000; ++r) {
                t.Append();
                fillRow(t, r);
                t.Post();
            }
            bulk.commit();
        }
        state.PauseTiming();
        t.Close();
        t.DeleteTable();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Append10000InOneTransaction)->Unit(benchmark::kMillisecond);

}  // namespace
