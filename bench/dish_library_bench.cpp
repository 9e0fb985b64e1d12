// The dish library window over a library of 500 dishes × 8 ingredients of
// real foods, in the program's window as the user opens it: opening the
// window (its working copy made, the first dish shown), switching the
// category, one ingredient amount typed (the row, the dish totals and the
// per-standard-weight panel), and "刷新全部菜肴数据". Targets: a category
// switch and an amount entry under 16 ms, the whole recompute under 1 s,
// against one ordered walk over the ingredient rows timed in the same run.
// The recompute also runs at 250 to 2,000 dishes, to show that it grows
// linearly, with the same walk done without the window (its progress bar and
// labels) beside it.
//
// Needs the build's base data (build/basedata). Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/TableLayouts.h"
#include "core/Unit_Pub_meals.h"
#include "core/ui/TSotra30.h"
#include "library/DishLibrary.h"
#include "library/DishLibraryCommands.h"
#include "library/ui/TForm_CYBase.h"
#include "platform/DbTable.h"
#include "platform/ui/GridView.h"
#include "support/ProgramWindow.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"
#include "WindowBenchMain.h"

namespace {

constexpr int kDishes = 500;
constexpr int kIngredients = 8;

struct LibraryWindow {
    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    std::unique_ptr<TSotra30> w;
    bool ok = false;

    explicit LibraryWindow(int dishes = kDishes) {
        if (!tf.copyBaseData()) return;
        w = makeProgramWindow();
        if (!w) return;
        if (!showAndFinishStart(*w)) return;
        const QStringList foods = nameLists().FoodNameList;
        if (foods.isEmpty()) return;
        // The library in CYLib/, ten dishes' categories spread over the ten defaults.
        DbTable m(nullptr, &dm.DBISAMSession1), s(nullptr, &dm.DBISAMSession1),
            t(nullptr, &dm.DBISAMSession1);
        const std::tuple<DbTable*, const TableLayout*, const char*> tables[] = {
            {&m, &CYBaseMTable(), "CYBaseM.Dat"},
            {&s, &CYBaseSTable(), "CYBaseS.Dat"},
            {&t, &CYBaseTTable(), "CYBaseT.Dat"}};
        // In place of the sample library.
        QDir lib(tf.path(QStringLiteral("CYLib")));
        for (const QString& f : lib.entryList({QStringLiteral("CYBase*")}, QDir::Files)) lib.remove(f);
        for (const auto& [table, layout, file] : tables) {
            applyLayout(*table, *layout);
            table->setFolder(QStringLiteral("CYLib/"));
            table->setTableName(QLatin1String(file));
            table->CreateTable();
            table->Open();
        }
        {
            DbBulkWrite txm(m), txs(s);
            for (int d = 0; d < dishes; ++d) {
                const QString cat = QString::number(d % 10);
                const QString name = QStringLiteral("菜肴%1").arg(d);
                m.Append();
                m.FieldByName(QStringLiteral("Name")).setAsString(name);
                m.FieldByName(QStringLiteral("类别")).setAsString(cat);
                m.FieldByName(QStringLiteral("关联")).setAsString(cat + name);
                m.FieldByName(QStringLiteral("毛利率")).setAsInteger(45);
                m.FieldByName(QStringLiteral("总量")).setAsFloat(800);
                m.Post();
                for (int i = 0; i < kIngredients; ++i) {
                    s.Append();
                    s.FieldByName(QStringLiteral("BH")).setAsString(QString::number(i));
                    s.FieldByName(QStringLiteral("原料名称"))
                        .setAsString(foods[(d * 37 + i * 11) % foods.size()]);
                    s.FieldByName(QStringLiteral("用量")).setAsFloat(100);
                    s.FieldByName(QStringLiteral("单价")).setAsFloat(12);
                    s.FieldByName(QStringLiteral("关联")).setAsString(cat + name);
                    s.Post();
                }
            }
        }
        for (DbTable* table : {&m, &s, &t}) table->Close();
        ok = true;
    }
    ~LibraryWindow() {
        if (TForm_CYBase* f = library()) {
            windowMessages().dishNameState = DishLibUnchanged;
            f->close();
        }
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TForm_CYBase* library() { return w ? w->findChild<TForm_CYBase*>() : nullptr; }
    TForm_CYBase* open() {
        w->menuItem(QStringLiteral("N_CYBase"))->trigger();
        QApplication::processEvents();
        return library();
    }
    void closeLibrary() {
        if (TForm_CYBase* f = library()) {
            windowMessages().dishNameState = DishLibUnchanged;
            f->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }
};

void BM_OpenWindow(benchmark::State& state) {
    LibraryWindow lw;
    if (!lw.ok) {
        state.SkipWithError("no library (base data built?)");
        return;
    }
    for (auto _ : state) {
        if (!lw.open()) {
            state.SkipWithError("the window did not open");
            break;
        }
        state.PauseTiming();
        lw.closeLibrary();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);

void BM_CategorySwitch(benchmark::State& state) {
    LibraryWindow lw;
    TForm_CYBase* f = lw.ok ? lw.open() : nullptr;
    if (!f) {
        state.SkipWithError("the window did not open");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        QTest::mouseClick(f->FlatSpeedButton_L[size_t(i++ % 10)], Qt::LeftButton);
        QApplication::processEvents();
    }
    if (f->DBGrid1->model()->rowCount() != kDishes / 10)
        state.SkipWithError("the category shows the wrong dishes");
}
BENCHMARK(BM_CategorySwitch)->Unit(benchmark::kMillisecond);

void BM_AmountEntered(benchmark::State& state) {
    LibraryWindow lw;
    TForm_CYBase* f = lw.ok ? lw.open() : nullptr;
    if (!f) {
        state.SkipWithError("the window did not open");
        return;
    }
    QApplication::setActiveWindow(f);
    QTest::mouseClick(f->FlatSpeedButton_L[1], Qt::LeftButton);
    QApplication::processEvents();
    if (f->DBGrid2->model()->rowCount() < 3) {
        state.SkipWithError("the dish shows no ingredients");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        const QModelIndex at = f->DBGrid2->model()->index(2, 1);
        f->DBGrid2->setFocus();
        f->DBGrid2->setCurrentIndex(at);
        f->DBGrid2->edit(at);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) {
            state.SkipWithError("no amount editor");
            break;
        }
        editor->selectAll();
        QTest::keyClicks(editor, QString::number(100 + i++ % 50));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    if (f->DBText_ZL->text().isEmpty()) state.SkipWithError("no total shown");
}
BENCHMARK(BM_AmountEntered)->Unit(benchmark::kMillisecond);

// The reference, timed in the same run: one ordered walk over the library's
// ingredient rows reading what the recompute reads of each (its dish, food,
// amount and price, the 38 nutrients).
double walkIngredientRows(DbTable& rows) {
    double sum = 0;
    qsizetype links = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        links += rows.FieldByName(QStringLiteral("关联")).asString().size();
        links += rows.FieldByName(QStringLiteral("原料名称")).asString().size();
        sum += rows.FieldByName(QStringLiteral("用量")).asFloat() * rows.FieldByName(QStringLiteral("单价")).asFloat();
        for (int i = 0; i < 38; ++i) sum += rows.Fields(i + 3).asFloat();
    }
    return sum + double(links);
}

double medianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The recompute and the references alternate; the iteration time is the
// window's recompute, "reference_ms" and "ratio" are medians of the pairs
// against the walk, "logic_ms" the same recompute without the window's
// progress, "window_share" what the window adds to it.
void BM_RecomputeWholeLibrary(benchmark::State& state) {
    const int dishes = int(state.range(0));
    LibraryWindow lw(dishes);
    TForm_CYBase* f = lw.ok ? lw.open() : nullptr;
    if (!f) {
        state.SkipWithError("the window did not open");
        return;
    }
    DbTable& shown = DataModule1()->DBTable_CyBaseS;
    DbTable reference(nullptr, &DataModule1()->DBISAMSession1);
    applyLayout(reference, CYBaseSTable());
    reference.setFolder(shown.folder());
    reference.setTableName(shown.tableName());
    reference.Open();
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::vector<double> references, ratios, logic, shares, windows;
    for (auto _ : state) {
        lw.sp.shown.clear();
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(walkIngredientRows(reference));
        const auto t1 = Clock::now();
        f->RecomputeLibraryClick();
        QApplication::processEvents();
        const auto t2 = Clock::now();
        StartLibraryRecompute(*DataModule1());
        benchmark::DoNotOptimize(RecomputeWholeLibrary(*DataModule1()));
        const auto t3 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
        references.push_back(ms(t1 - t0));
        ratios.push_back(ms(t2 - t1) / ms(t1 - t0));
        windows.push_back(ms(t2 - t1));
        logic.push_back(ms(t3 - t2));
        shares.push_back((ms(t2 - t1) - ms(t3 - t2)) / ms(t2 - t1));
    }
    state.counters["reference_ms"] = medianOf(references);
    state.counters["ratio"] = medianOf(ratios);
    state.counters["logic_ms"] = medianOf(logic);
    state.counters["window_share"] = medianOf(shares);
    state.counters["per_dish_us"] = medianOf(windows) * 1000 / dishes;
    if (!lw.sp.showedText(QStringLiteral("全部数据刷新修正完毕。")))
        state.SkipWithError(qPrintable(lw.sp.texts().join(QLatin1Char('|'))));
}
BENCHMARK(BM_RecomputeWholeLibrary)
    ->Arg(250)
    ->Arg(kDishes)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
