// The dish label sheet and the recipe printout written to PDF, from a working
// dish library whose dishes are all marked: the cards read from the library
// files, the report built and painted. Sheets of 25, 100 and 200 dishes show
// the growth; target for 100 dishes: under 2 s.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include "core/DataModule.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_meals.h"
#include "platform/DbTable.h"
#include "reports/LabelReports.h"
#include "support/TestFolder.h"
#include "platform/Bootstrap.h"

namespace {

constexpr int kIngredients = 8;

// A working library of `dishes` marked dishes, each with its ingredient and text rows.
struct MarkedLibrary {
    TestFolder tf;
    TDataModule1 dm;

    explicit MarkedLibrary(int dishes) {
        DbTable& m = dm.DBTable_CyBaseM;
        DbTable& s = dm.DBTable_CyBaseS;
        DbTable& t = dm.DBTable_CyBaseT;
        tf.mkdir(QStringLiteral("Working"));
        for (auto [table, layout, file] : {std::tuple{&m, &CYBaseMTable(), "CYBaseM.dat"},
                                           std::tuple{&s, &CYBaseSTable(), "CYBaseS.dat"},
                                           std::tuple{&t, &CYBaseTTable(), "CYBaseT.dat"}}) {
            applyLayout(*table, *layout);
            table->setFolder(QStringLiteral("Working/"));
            table->setTableName(QLatin1String(file));
            table->CreateTable();
        }
        OpenCyWorkTables();
        DbBulkWrite txm(m), txs(s), txt(t);
        for (int d = 0; d < dishes; ++d) {
            const QString cat = QString::number(d % 10);
            const QString name = QStringLiteral("菜肴%1").arg(d);
            m.Append();
            m.FieldByName(QStringLiteral("Name")).setAsString(name);
            m.FieldByName(QStringLiteral("类别")).setAsString(cat);
            m.FieldByName(QStringLiteral("关联")).setAsString(cat + name);
            m.FieldByName(QStringLiteral("毛利率")).setAsInteger(45);
            m.FieldByName(QStringLiteral("售价")).setAsString(QStringLiteral("18.5"));
            m.FieldByName(QStringLiteral("总量")).setAsFloat(450 + d);
            m.FieldByName(QStringLiteral("PrintBJ")).setAsString(QStringLiteral("*"));
            for (int y = 1; y <= 38; ++y)
                m.FieldByName(QStringLiteral("Y%1").arg(y, 2, 10, QLatin1Char('0'))).setAsFloat(12.345 * y + d);
            m.Post();
            for (int i = 0; i < kIngredients; ++i) {
                s.Append();
                s.FieldByName(QStringLiteral("原料名称")).setAsString(QStringLiteral("原料%1").arg(i));
                s.FieldByName(QStringLiteral("用量")).setAsFloat(50 + i);
                s.FieldByName(QStringLiteral("单价")).setAsFloat(12);
                s.FieldByName(QStringLiteral("关联")).setAsString(cat + name);
                s.Post();
            }
            t.Append();
            t.FieldByName(QStringLiteral("关联")).setAsString(cat + name);
            t.FieldByName(QStringLiteral("口味")).setAsString(QStringLiteral("咸鲜"));
            t.FieldByName(QStringLiteral("Field_辅料")).setAsString(QStringLiteral("葱、姜、蒜"));
            t.FieldByName(QStringLiteral("Field_特点")).setAsString(QStringLiteral("色泽红亮，咸鲜适口"));
            t.Post();
        }
        txm.commit();
        txs.commit();
        txt.commit();
        m.First();
    }
};

void BM_LabelSheetToPdf(benchmark::State& state) {
    MarkedLibrary lib(int(state.range(0)));
    const QString path = lib.tf.path(QStringLiteral("labels.pdf"));
    LabelSettings s;
    for (auto _ : state) {
        const auto cards = MarkedLabelCards(s);
        if (!cards || int(cards->size()) != state.range(0)) {
            state.SkipWithError("cards missing");
            break;
        }
        const ReportWriteResult w = writeReportPdf(BuildLabelReport(LabelStyle::One, *cards, s, {}), path);
        if (!w.ok) {
            state.SkipWithError(qPrintable(w.error));
            break;
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LabelSheetToPdf)->Arg(25)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RecipeToPdf(benchmark::State& state) {
    MarkedLibrary lib(10);
    const QString path = lib.tf.path(QStringLiteral("recipe.pdf"));
    for (auto _ : state) {
        const auto recipe = CurrentRecipe(lib.dm);
        if (!recipe) {
            state.SkipWithError("no recipe");
            break;
        }
        const ReportWriteResult w = writeReportPdf(BuildRecipeReport(*recipe), path);
        if (!w.ok) {
            state.SkipWithError(qPrintable(w.error));
            break;
        }
    }
}
BENCHMARK(BM_RecipeToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    BootstrapProcess();
    // Report fonts need the GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
