// The batch transfer into a menu database: 25, 50 and 100 one-day files of 6
// dishes with 8 foods each, into a database whose food name list holds 2,000
// foods. Target: 100 files under 10 s, growing linearly.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/DataModule.h"
#include "core/RunState.h"
#include "core/Unit_Pub_files.h"
#include "core/Workspaces.h"
#include "platform/Prompter.h"
#include "reports/MenuTransfer.h"
#include "tests/reports/MenuDayFiles.h"

namespace {

// Answers every box with its default, as a user who reads nothing.
class QuietPrompter final : public Prompter {
public:
    int message(const QString&, const QString&, MsgIcon, int, int d) override { return d; }
    int choose(const QString&, const QString&, MsgIcon, const QStringList&, int d) override { return d; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString folderName(const QString&, const QString&) override { return {}; }
    bool textInput(const QString&, const QString&, QString&) override { return false; }
};

struct BatchFixture {
    QTemporaryDir dir;
    QString root, source, target, blank;
    std::unique_ptr<TDataModule1> dm;

    explicit BatchFixture(int files) {
        root = dir.path() + u'/';
        SetWaitScale(0);
        SetDesktopToolsRun(false);
        qputenv("SOTRA_HOME", root.toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + ".config").toUtf8());
        runState() = RunState{};
        setProgramFolder(root);
        for (const char* sub : {"Working", "Temp_", "UserFile/Days", ".config"}) QDir().mkpath(root + sub);
        dm = std::make_unique<TDataModule1>();
        source = root + QStringLiteral("UserFile/Days/");
        target = root + QStringLiteral("UserFile/MenuTransfer/");
        blank = root + QStringLiteral("blank/");
        QList<QStringList> names;
        for (int i = 0; i < 2000; ++i)
            names << QStringList{QStringLiteral("食物%1").arg(i), QStringLiteral("简%1").arg(i),
                                 i % 2 ? QStringLiteral("蔬菜类") : QStringLiteral("谷类")};
        menu_fixture::makeMenuDatabase(blank, names);
        const QStringList meals{QStringLiteral("早餐"), QStringLiteral("午餐"), QStringLiteral("晚餐")};
        for (int n = 0; n < files; ++n) {
            QList<menu_fixture::Dish> dishes;
            for (int d = 0; d < 6; ++d) {
                menu_fixture::Dish dish{meals[d % 3], QStringLiteral("菜%1").arg(d), {}};
                for (int f = 0; f < 8; ++f)
                    dish.foods << menu_fixture::Food{QStringLiteral("食物%1").arg((n * 7 + d * 8 + f) % 2000), 50.0 + f,
                                                     {{2, 100.0 + n + f}, {3, 3.5}, {4, 2.25}, {24, 10.5}}};
                dishes << dish;
            }
            menu_fixture::writeDayFile(source + QStringLiteral("day%1.Dtx").arg(n, 3, 10, QLatin1Char('0')), dishes);
        }
    }

    void freshTarget() {
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        for (const QString& name : QDir(blank).entryList(QDir::Files)) QFile::copy(blank + name, target + name);
    }
};

void BM_MenuBatch(benchmark::State& state) {
    QuietPrompter quiet;
    setPrompter(&quiet);
    BatchFixture fx(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fx.freshTarget();
        state.ResumeTiming();
        if (!RunMenuBatch(fx.source, fx.target, false)) state.SkipWithError("the batch failed");
        CloseWorkTables();
    }
    state.SetComplexityN(state.range(0));
    setPrompter(nullptr);
}
BENCHMARK(BM_MenuBatch)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
