// Saving a dish library of 500 dishes with 8 ingredients each to a .Cys and
// opening it again (target: each under 1 s), and how both grow with the
// library (100 to 1000 dishes).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_meals.h"
#include "library/DishLibraryFiles.h"
#include "platform/DbTable.h"

namespace {

// Builds a temporary program folder holding a three-table dish library in Working/ and opens the
// work tables on it. Saving writes to UserFile/lib.Cys.
struct LibraryFixture {
    QTemporaryDir dir;
    TDataModule1 dm;
    QString file;

    explicit LibraryFixture(int dishes) {
        const QString root = dir.path() + u'/';
        SetWaitScale(0);
        SetDesktopToolsRun(false);
        qputenv("SOTRA_HOME", root.toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + ".config").toUtf8());
        // Defaults are restored so that state from a previous fixture in the same process does not
        // reach this one.
        runState() = RunState{};
        setProgramFolder(root);
        for (const char* sub : {"Working", "Temp_", "UserFile", "CYLib", "SdbFile", ".config"})
            QDir().mkpath(root + sub);
        file = root + "UserFile/lib.Cys";
        fill(root + "Working/", dishes);
        ResetCategoryCaptions(QStringLiteral("Working/"));
        OpenCyWorkTables();
    }

    // Each dish writes 8 ingredient rows, one dish row and one row of extra text. All of them
    // share one link value, category plus name, for example "3菜肴23" for dish 23.
    static void fill(const QString& folder, int dishes) {
        DbTable m, s, t;
        applyLayout(m, CYBaseMTable());
        applyLayout(s, CYBaseSTable());
        applyLayout(t, CYBaseTTable());
        const std::pair<DbTable*, const char*> files[] = {
            {&m, "CYBaseM.Dat"}, {&s, "CYBaseS.Dat"}, {&t, "CYBaseT.Dat"}};
        for (const auto& [table, name] : files) {
            table->setFolder(folder);
            table->setTableName(QLatin1String(name));
            table->CreateTable();
            table->Open();
        }
        DbBulkWrite bm(m), bs(s), bt(t);
        for (int d = 0; d < dishes; ++d) {
            const QString name = QStringLiteral("菜肴%1").arg(d);
            const QString category = QString::number(d % 10);
            const QString link = category + name;
            for (int f = 0; f < 8; ++f) {
                s.Append();
                // Every ingredient carries the same BH value, so this field does not vary with the
                // library's size.
                s.FieldByName(QStringLiteral("BH")).setAsString(QStringLiteral("0101"));
                s.FieldByName(QStringLiteral("原料名称")).setAsString(QStringLiteral("食物%1").arg(f));
                s.FieldByName(QStringLiteral("用量")).setAsFloat(20 + f);
                for (int y = 1; y <= 38; ++y) s.FieldByName(nutrientFieldName(y)).setAsFloat(y * 0.5 + f);
                s.FieldByName(QStringLiteral("单价")).setAsFloat(12);
                s.FieldByName(QStringLiteral("关联")).setAsString(link);
                s.FieldByName(QStringLiteral("类别")).setAsString(category);
                s.Post();
            }
            m.Append();
            m.FieldByName(QStringLiteral("Name")).setAsString(name);
            m.FieldByName(QStringLiteral("类别")).setAsString(category);
            m.FieldByName(QStringLiteral("关联")).setAsString(link);
            // The dish's nutrients are fixed values, y*4.0, and are not derived from its
            // ingredient rows.
            for (int y = 1; y <= 38; ++y) m.FieldByName(nutrientFieldName(y)).setAsFloat(y * 4.0);
            m.FieldByName(QStringLiteral("总量")).setAsFloat(188);
            m.Post();
            // The T table holds one row per dish with its side ingredients and method text. This
            // gives the saved file a third table to carry.
            t.Append();
            t.FieldByName(QStringLiteral("关联")).setAsString(link);
            t.FieldByName(QStringLiteral("Field_辅料")).setAsString(QStringLiteral("葱、姜"));
            t.FieldByName(QStringLiteral("做法")).setAsString(QStringLiteral("洗净切块，大火快炒。"));
            t.Post();
        }
        // All three bulk writes are committed only after every dish has been appended.
        bm.commit();
        bs.commit();
        bt.commit();
    }
};

// Each iteration saves the whole library again to the same file, replacing the previous save.
void BM_SaveDishLibrary(benchmark::State& state) {
    LibraryFixture fx(int(state.range(0)));
    for (auto _ : state)
        if (!SaveDishLibrary(fx.file, false, nullptr)) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveDishLibrary)->ArgName("dishes")->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_OpenDishLibrary(benchmark::State& state) {
    LibraryFixture fx(int(state.range(0)));
    // One untimed save gives the open something to read. If it fails, the benchmark is marked
    // skipped and its loop does not run.
    if (!SaveDishLibrary(fx.file, false, nullptr)) state.SkipWithError("save failed");
    for (auto _ : state)
        if (!OpenDishLibraryFile(fx.file, kOpenLibraryMode, nullptr).opened) state.SkipWithError("open failed");
}
// Three library sizes, so the open times can be compared as the library grows.
BENCHMARK(BM_OpenDishLibrary)->ArgName("dishes")->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
