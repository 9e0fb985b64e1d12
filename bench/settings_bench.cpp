// Settings reads as start-up does them: about 90 reads of Options.ini keys,
// once on the shipped file and once on a file that carries a 1 MB line (a
// damaged or hostile file must not make the start slow). "settled" reads a
// file written long ago; "just written" reads right after a write, while the
// file's times cannot yet be trusted and its bytes are compared instead.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "core/RunState.h"
#include "core/Unit_Pub_settings.h"
#include "platform/IniFile.h"

namespace {

constexpr int kStartupReads = 90;

struct Folder {
    QTemporaryDir dir;
    explicit Folder(qsizetype longLine) {
        setProgramFolder(dir.path() + u'/');
        QByteArray bytes = "[Option]\r\nSaveDefault=0\r\nReset=\r\nUpData=0\r\nWindow=0\r\n";
        if (longLine > 0) bytes += "[Junk]\r\nLine=" + QByteArray(longLine, 'x') + "\r\n";
        bytes += "[SotraOption]\r\n";
        for (int n = 0; n <= 10; ++n) bytes += "SaveAlter" + QByteArray::number(n) + "=0\r\n";
        QFile f(OptionsIniPath());
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
};

void reads() {
    for (int i = 0; i < kStartupReads / 3; ++i) {
        benchmark::DoNotOptimize(
            ReadOptionInteger(QStringLiteral("Option"), QStringLiteral("SaveDefault"), 0));
        benchmark::DoNotOptimize(ReadOptionString(QStringLiteral("Option"), QStringLiteral("Reset")));
        benchmark::DoNotOptimize(ReadSaveAlter(i % 8));
    }
}

void BM_StartupReadsSettled(benchmark::State& state) {
    Folder f(state.range(0));
    // Past the margin within which a file's times are not trusted.
    QThread::msleep(2200);
    reads();
    for (auto _ : state) reads();
}
BENCHMARK(BM_StartupReadsSettled)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_StartupReadsJustWritten(benchmark::State& state) {
    Folder f(state.range(0));
    for (auto _ : state) {
        WriteOptionInteger(QStringLiteral("Option"), QStringLiteral("UpData"), 0);
        reads();
    }
}
BENCHMARK(BM_StartupReadsJustWritten)->Arg(0)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
