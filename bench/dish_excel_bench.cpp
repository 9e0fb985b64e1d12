// The dish library's Excel export: building the workbook of a library of
// 100, 500 and 1000 dishes with 8 ingredients each and writing the .xlsx
// (target: 500 dishes under 2 s, growing linearly).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_meals.h"
#include "library/DishExcelExport.h"
#include "platform/DbTable.h"
#include "reports/XlsxWriter.h"

namespace {

// Writes a dish library into Working/ under a temporary root, then opens the program's work tables
// on it. The titles passed to the workbook are Y2 to Y29, which is 28 columns.
struct LibraryFixture {
    QTemporaryDir dir;
    TDataModule1 dm;
    QString file;
    QStringList titles;

    explicit LibraryFixture(int dishes) {
        const QString root = dir.path() + u'/';
        SetWaitScale(0);
        SetDesktopToolsRun(false);
        qputenv("SOTRA_HOME", root.toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + ".config").toUtf8());
        // The run state is reset so that no earlier fixture in the process leaks settings into
        // this library.
        runState() = RunState{};
        setProgramFolder(root);
        // mkpath also makes any missing parents. CYLib and SdbFile exist only so that the program
        // finds its usual folders.
        for (const char* sub : {"Working", "Temp_", "UserFile", "CYLib", "SdbFile", ".config"})
            QDir().mkpath(root + sub);
        file = root + "UserFile/dishes.xlsx";
        fill(root + "Working/", dishes);
        ResetCategoryCaptions(QStringLiteral("Working/"));
        OpenCyWorkTables();
        for (int n = 2; n <= 29; ++n) titles << QStringLiteral("Y%1").arg(n);
    }

    // Only the M and S tables are written. Each dish gets 8 ingredient rows followed by its own
    // dish row.
    static void fill(const QString& folder, int dishes) {
        DbTable m, s;
        applyLayout(m, CYBaseMTable());
        applyLayout(s, CYBaseSTable());
        const std::pair<DbTable*, const char*> files[] = {{&m, "CYBaseM.Dat"}, {&s, "CYBaseS.Dat"}};
        for (const auto& [table, name] : files) {
            table->setFolder(folder);
            table->setTableName(QLatin1String(name));
            table->CreateTable();
            table->Open();
        }
        DbBulkWrite bm(m), bs(s);
        for (int d = 0; d < dishes; ++d) {
            const QString name = QStringLiteral("菜肴%1").arg(d);
            // With d%10, the dishes spread evenly over ten categories, so 100 dishes give 10 per
            // category.
            const QString category = QString::number(d % 10);
            // The link joins the category and the name. For dish 23 it is "3菜肴23", which ties its
            // eight S rows to its M row.
            const QString link = category + name;
            for (int f = 0; f < 8; ++f) {
                s.Append();
                s.FieldByName(QStringLiteral("原料名称")).setAsString(QStringLiteral("食物%1").arg(f));
                s.FieldByName(QStringLiteral("用量")).setAsFloat(20 + f);
                for (int y = 1; y <= 38; ++y) s.FieldByName(nutrientFieldName(y)).setAsFloat(y * 0.5 + f);
                s.FieldByName(QStringLiteral("关联")).setAsString(link);
                s.FieldByName(QStringLiteral("类别")).setAsString(category);
                s.Post();
            }
            m.Append();
            m.FieldByName(QStringLiteral("Name")).setAsString(name);
            m.FieldByName(QStringLiteral("类别")).setAsString(category);
            m.FieldByName(QStringLiteral("关联")).setAsString(link);
            // Dish totals are fixed at y*4.1 per nutrient rather than summed from the ingredients,
            // since only the export is measured.
            for (int y = 1; y <= 38; ++y) m.FieldByName(nutrientFieldName(y)).setAsFloat(y * 4.1);
            m.FieldByName(QStringLiteral("总量")).setAsFloat(188);
            m.Post();
        }
        bm.commit();
        bs.commit();
    }
};

// All dishes shown, as after "全部菜肴": the workbook built and written.
void BM_DishExcelExport(benchmark::State& state) {
    LibraryFixture fx(int(state.range(0)));
    for (auto _ : state) {
        // writeXlsx returns an empty string on success and a reason otherwise. That reason becomes
        // the skip message.
        const QString why =
            writeXlsx(BuildDishExcelWorkbook(fx.dm, fx.titles, 16, QStringLiteral("Kcal")), fx.file);
        if (!why.isEmpty()) state.SkipWithError(why.toUtf8().constData());
    }
    // This is the size of the file as the last iteration left it.
    state.counters["bytes"] = double(QFile(fx.file).size());
}
BENCHMARK(BM_DishExcelExport)
    ->ArgName("dishes")
    ->Arg(100)
    ->Arg(500)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

// The workbook alone, to tell reading the library from writing the file.
void BM_DishExcelWorkbook(benchmark::State& state) {
    LibraryFixture fx(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildDishExcelWorkbook(fx.dm, fx.titles, 16, QStringLiteral("Kcal")));
}
BENCHMARK(BM_DishExcelWorkbook)->ArgName("dishes")->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
