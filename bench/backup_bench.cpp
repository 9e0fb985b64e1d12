// Packing and restoring 20 MB of table files against plain zlib on the same
// bytes in 16384-byte chunks at the same level (fastest): the archive's own
// cost (file I/O, framing, volume checks) should stay within 1.25x of zlib.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstring>
#include <vector>

#include "core/backup.h"
#include "platform/TextCodec.h"

namespace {

constexpr int kFiles = 10;
constexpr int kFileSize = 2 * 1024 * 1024;
constexpr int kChunk = 16384;

// Table-file-like bytes: 4 KB pages of records with row ids, repeated food
// names, numbers as text and doubles, and free space as zeros.
QByteArray tableFile(quint32 seed) {
    static const char* names[] = {"米饭", "馒头", "鸡蛋", "牛奶",   "豆腐",
                                  "白菜", "猪肉", "苹果", "花生油", "食盐"};
    QRandomGenerator g(seed);
    QByteArray out;
    out.reserve(kFileSize);
    int row = 0;
    while (out.size() < kFileSize) {
        QByteArray page(4096, '\0');
        int pos = 8;
        page[0] = 0x0D;
        while (pos < 3000) {
            QByteArray rec;
            rec += char(row & 0x7F);
            rec += char((row >> 7) & 0x7F);
            rec += toGbk(QString::fromUtf8(names[g.bounded(10)]));
            rec += QByteArray::number(g.bounded(1000) / 10.0, 'f', 1);
            const double v = g.bounded(500) * 0.25;
            rec += QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
            rec += "早餐";
            std::memcpy(page.data() + pos, rec.constData(), size_t(rec.size()));
            pos += int(rec.size());
            ++row;
        }
        out += page;
    }
    out.resize(kFileSize);
    return out;
}

struct Fixture {
    QTemporaryDir dir;
    QStringList files;
    QByteArray all;
    QString archive;
    Fixture() {
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray d = tableFile(quint32(i + 1));
            const QString p = dir.path() + QStringLiteral("/Sotra%1_M.Dat").arg(i);
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write(d);
            files << p;
            all += d;
        }
        archive = dir.path() + QStringLiteral("/bench.dtx");
        TBackupFile bf;
        bf.BackupFiles(files, archive);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ArchivePack(benchmark::State& state) {
    Fixture& fx = fixture();
    const QString out = fx.dir.path() + QStringLiteral("/pack.dtx");
    TBackupFile bf;
    for (auto _ : state) {
        if (!bf.BackupFiles(fx.files, out)) state.SkipWithError("pack failed");
    }
    state.SetBytesProcessed(state.iterations() * fx.all.size());
}

void BM_ArchiveRestore(benchmark::State& state) {
    Fixture& fx = fixture();
    const QString target = fx.dir.path() + QStringLiteral("/restore");
    TBackupFile bf;
    for (auto _ : state) {
        if (!bf.RestoreArchive(fx.archive, target)) state.SkipWithError("restore failed");
    }
    state.SetBytesProcessed(state.iterations() * fx.all.size());
}

// Plain zlib: one stream per 16384-byte chunk at level 1, into a 16384-byte
// buffer, as the archive does, without files or framing.
void BM_ZlibDeflateChunks(benchmark::State& state) {
    const QByteArray& all = fixture().all;
    std::vector<char> out(kChunk);
    z_stream z{};
    deflateInit(&z, 1);
    qint64 packed = 0;
    for (auto _ : state) {
        packed = 0;
        for (qsizetype pos = 0; pos < all.size(); pos += kChunk) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(all.constData() + pos));
            z.avail_in = uInt(qMin<qsizetype>(kChunk, all.size() - pos));
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = kChunk;
            deflate(&z, Z_FINISH);
            packed += kChunk - z.avail_out;
            deflateReset(&z);
        }
        benchmark::DoNotOptimize(packed);
    }
    deflateEnd(&z);
    state.counters["ratio"] = double(packed) / double(all.size());
    state.SetBytesProcessed(state.iterations() * all.size());
}

void BM_ZlibInflateChunks(benchmark::State& state) {
    const QByteArray& all = fixture().all;
    // Compress once, then time inflating every chunk.
    std::vector<QByteArray> chunks;
    for (qsizetype pos = 0; pos < all.size(); pos += kChunk) {
        uLongf n = compressBound(kChunk);
        QByteArray z(int(n), '\0');
        compress2(reinterpret_cast<Bytef*>(z.data()), &n,
                  reinterpret_cast<const Bytef*>(all.constData() + pos),
                  uLong(qMin<qsizetype>(kChunk, all.size() - pos)), 1);
        z.resize(int(n));
        chunks.push_back(z);
    }
    std::vector<char> out(kChunk);
    z_stream z{};
    inflateInit(&z);
    for (auto _ : state) {
        qint64 total = 0;
        for (const QByteArray& c : chunks) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(c.constData()));
            z.avail_in = uInt(c.size());
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = kChunk;
            inflate(&z, Z_FINISH);
            total += kChunk - z.avail_out;
            inflateReset(&z);
        }
        benchmark::DoNotOptimize(total);
    }
    inflateEnd(&z);
    state.SetBytesProcessed(state.iterations() * all.size());
}

// The same inflating with the output written to ten files: the part of a
// restore that no container format can avoid.
void BM_ZlibInflateChunksToFiles(benchmark::State& state) {
    Fixture& fx = fixture();
    const QByteArray& all = fx.all;
    std::vector<QByteArray> chunks;
    for (qsizetype pos = 0; pos < all.size(); pos += kChunk) {
        uLongf n = compressBound(kChunk);
        QByteArray z(int(n), '\0');
        compress2(reinterpret_cast<Bytef*>(z.data()), &n,
                  reinterpret_cast<const Bytef*>(all.constData() + pos),
                  uLong(qMin<qsizetype>(kChunk, all.size() - pos)), 1);
        z.resize(int(n));
        chunks.push_back(z);
    }
    const size_t perFile = chunks.size() / kFiles;
    QDir().mkpath(fx.dir.path() + QStringLiteral("/plain"));
    std::vector<char> out(kChunk);
    z_stream z{};
    inflateInit(&z);
    for (auto _ : state) {
        for (int f = 0; f < kFiles; ++f) {
            QFile file(fx.dir.path() + QStringLiteral("/plain/f%1.dat").arg(f));
            file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
            for (size_t i = size_t(f) * perFile; i < size_t(f + 1) * perFile; ++i) {
                const QByteArray& c = chunks[i];
                z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(c.constData()));
                z.avail_in = uInt(c.size());
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = kChunk;
                inflate(&z, Z_FINISH);
                file.write(out.data(), kChunk - z.avail_out);
                inflateReset(&z);
            }
        }
    }
    inflateEnd(&z);
    state.SetBytesProcessed(state.iterations() * all.size());
}

}  // namespace

BENCHMARK(BM_ArchivePack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflateChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveRestore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateChunksToFiles)->Unit(benchmark::kMillisecond);
