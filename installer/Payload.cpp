/*
 * Builds the one-file installer and unpacks its archive again. AppendPayload streams the
 * executable, then the archive, then a 16-byte trailer (the executable's size as a little-endian
 * int64, then the 8 magic bytes) into one target, which is committed only after every write
 * succeeds. ExtractPayload reads that trailer from the carrier's end, checks the magic and copies
 * the bytes between offset and trailer. Both move their bytes through copyRange.
 */
#include "installer/Payload.h"

#include "platform/DurableFile.h"

#include <QFile>
#include <QtEndian>

namespace {
constexpr char kMagic[] = "SOTRAPK1";
constexpr qint64 kTrailer = 16;

// Seeks to `from` and copies `size` bytes in 64 KiB chunks; a read of zero or less (the file ended
// early) or a short write gives false.
bool copyRange(QFile& in, qint64 from, qint64 size, QIODevice& out) {
    if (!in.seek(from)) return false;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    while (size > 0) {
        const qint64 n = in.read(buf.data(), qMin<qint64>(size, buf.size()));
        if (n <= 0 || out.write(buf.constData(), n) != n) return false;
        size -= n;
    }
    return true;
}
}  // namespace

bool AppendPayload(const QString& executable, const QString& archive, const QString& out) {
    QFile exe(executable), pak(archive);
    DurableFile target(out, {.mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther});
    if (!exe.open(QIODevice::ReadOnly) || !pak.open(QIODevice::ReadOnly) || !target.open()) return false;
    const qint64 offset = exe.size();
    char trailer[kTrailer];
    qToLittleEndian<qint64>(offset, trailer);
    memcpy(trailer + 8, kMagic, 8);
    if (!copyRange(exe, 0, exe.size(), target) || !copyRange(pak, 0, pak.size(), target) ||
        target.write(trailer, kTrailer) != kTrailer)
        return false;
    return target.commit();
}

bool ExtractPayload(const QString& carrier, const QString& target) {
    QFile in(carrier);
    if (!in.open(QIODevice::ReadOnly) || in.size() < kTrailer || !in.seek(in.size() - kTrailer)) return false;
    const QByteArray trailer = in.read(kTrailer);
    if (trailer.size() != kTrailer || trailer.mid(8) != QByteArray(kMagic, 8)) return false;
    const qint64 offset = qFromLittleEndian<qint64>(trailer.constData());
    // The archive is everything between the offset and the trailer: for a 1000-byte executable and
    // a 500-byte archive the file is 1516 bytes, so the size is 1516 - 16 - 1000 = 500.
    const qint64 size = in.size() - kTrailer - offset;
    if (offset < 0 || size <= 0) return false;
    DurableFile out(target);
    return out.open() && copyRange(in, offset, size, out) && out.commit();
}
