/*
 * Packs files into a chunked, zlib-compressed archive that can span numbered volumes, reads back
 * its stored file list, and restores its entries to a folder or into memory. BackupFiles drives a
 * Packer through collect, measure, the optional file list, the header, one entry per file and
 * finish. Each entry is a name, a DOS timestamp and segments of chunks; a full volume ends with a
 * NEXT:DISK entry, and the next volume resumes the same entry. RestoreArchive reads that layout
 * back, closing each Entry with finishEntry before openTarget opens the next, while
 * copyChunkStream inflates every chunk on its own. All runs share the owner's counters, error code
 * and continue flag, which resetState clears at the start of each public call.
 */
#include "core/backup.h"

#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/DurableFile.h"
#include "platform/Prompter.h"
#include "platform/TextCodec.h"
#include "platform/WriteFailure.h"

namespace {

constexpr int kChunk = TBackupFile::kChunkSize;
// The writer leaves this much room before MaxSize for one more chunk, the
// segment end and the "NEXT:DISK" entry.
constexpr int kVolumeReserve = 16484;
// Opens every segment; the reader rejects a segment whose first four bytes differ.
const char kSegmentTag[4] = {'E', 'C', '2', '\0'};
// Stored name of the entry that holds the file list; restoring reads over it and ReadArchiveInfo
// reads it.
const QByteArray kFileList = QByteArrayLiteral("FILE:LIST");
// Prefix of the entry that ends a volume; three digits follow, giving the next volume's number.
const QByteArray kNextDisk = QByteArrayLiteral("NEXT:DISK");
// The file list is read into memory; real lists are a few hundred bytes.
constexpr qint64 kMaxFileListBytes = 4 * 1024 * 1024;
// A user pressing OK without inserting the disk is asked again, but not forever.
constexpr int kMaxDiskPrompts = 20;

// Continuation volume: the archive's name with the extension "." + three digits.
QString volumeName(const QString& archive, int number) {
    const int slash = archive.lastIndexOf(u'/');
    const int dot = archive.lastIndexOf(u'.');
    // The dot counts only after the last slash, so "/b/a.bak" with number 2 becomes "/b/a.002",
    // while "/x.d/arch" has no extension and becomes "/x.d/arch.002".
    const QString base = dot > slash ? archive.left(dot) : archive;
    return base + QStringLiteral(".%1").arg(number, 3, 10, QChar(u'0'));
}

// Windows-style wildcard match ('*' and '?'), without case.
bool wildcardMatch(QStringView pattern, QStringView name) {
    // starP and starN remember the last '*' and where in the name it started; on a mismatch the
    // star takes one more character. "*.txt" against "a.b.txt" first tries the star as empty, then
    // as "a", "a." and so on until "a.b" lets ".txt" match.
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// "*.*" and "x.*" also match names without an extension, as on Windows.
bool fileSpecMatch(const QString& pattern, const QString& name) {
    if (wildcardMatch(pattern, name)) return true;
    // Retrying with a trailing dot lets "*.*" match "README" as "README.", since the pattern's '.'
    // needs a character to match.
    return pattern.endsWith(QLatin1String(".*")) && !name.contains(u'.') &&
           wildcardMatch(pattern, QString(name + u'.'));
}

// Owns one deflate stream; ready records whether init succeeded, and only an initialised stream is
// ended. The packer checks ready after writing the header.
struct Deflater {
    z_stream z{};
    bool ready = false;
    explicit Deflater(int level) { ready = deflateInit(&z, level) == Z_OK; }
    ~Deflater() {
        if (ready) deflateEnd(&z);
    }
};

// Inflate counterpart; copyChunkStream checks ready before each compressed chunk.
struct Inflater {
    z_stream z{};
    bool ready = false;
    Inflater() { ready = inflateInit(&z) == Z_OK; }
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
};

// Every integer in the archive is 32-bit little-endian.
void putInt(char* p, qint32 v) {
    qToLittleEndian<qint32>(v, p);
}

// Splits a stored name at both separators.
QStringList nameParts(const QString& name) {
    QString s = name;
    s.replace(u'\\', u'/');
    return s.split(u'/');
}

// Refuses empty, "." and ".." components and any that hold a NUL, so a kept path cannot climb out
// of the target folder.
bool safeComponent(const QString& c) {
    return !c.isEmpty() && c != u"." && c != u".." && !c.contains(QChar(0));
}

// The path below the target folder for a stored name, '/' separated; empty
// when the name cannot be restored safely.
QString relativeTarget(const QString& stored, bool fullPath) {
    QStringList parts = nameParts(stored);
    // Without full paths only the last component is kept; a name ending in a separator leaves an
    // empty last part and is refused.
    if (!fullPath) {
        const QString last = parts.isEmpty() ? QString() : parts.last();
        return safeComponent(last) ? last : QString();
    }
    // Drop the drive ("c:") and the leading separators of an absolute path.
    if (!parts.isEmpty() && parts.first().size() >= 2 && parts.first()[1] == u':' &&
        parts.first()[0].isLetter())
        parts.first().remove(0, 2);
    // With full paths, "C:\docs\a.txt" splits into "", "docs" and "a.txt" and yields "docs/a.txt".
    // Empty and "." parts fall away, but a ".." anywhere rejects the whole name.
    QStringList kept;
    for (const QString& c : parts) {
        if (c.isEmpty() || c == u".") continue;
        if (!safeComponent(c)) return {};
        kept << c;
    }
    return kept.join(u'/');
}

}  // namespace

// ---------------------------------------------------------------------------

TBackupFile::TBackupFile() = default;
TBackupFile::~TBackupFile() = default;

// Incremental mode always turns the archive-flag setting on; other modes leave it as it was.
void TBackupFile::setBackupMode(TBackupMode m) {
    backupMode_ = m;
    if (m == bmIncremental) setArchiveFlag_ = true;
}

// Codes not listed here give an empty text.
QString TBackupFile::ErrorText(int code) {
    switch (code) {
        case errReadFile:
            return QStringLiteral("Cannot read file");
        case errOverwrite:
            return QStringLiteral("Overwriting file failed");
        case errReadArchive:
            return QStringLiteral("Cannot read archive");
        case errWriteArchive:
            return QStringLiteral("Cannot write to archive");
        case errArchiveType:
            return QStringLiteral("Invalid archive type");
        case errCompression:
            return QStringLiteral("Compression error");
        case errTempFile:
            return QStringLiteral("Cannot create temporary file to save the file IDs");
        default:
            return {};
    }
}

// An OnError handler replaces the default critical message box.
void TBackupFile::ReportError(int code) {
    const QString text = ErrorText(code);
    if (OnError)
        OnError(*this, code, text);
    else
        prompter().message(QString(), text, MsgIcon::Critical, MbOk, MbOk);
}

// Packs local time into the DOS layout. The high word holds year minus 1980 in bits 9-15, the
// month in bits 5-8 and the day in bits 0-4. The low word holds the hour in bits 11-15, the minute
// in bits 5-10 and half the seconds in bits 0-4; 13:45:30 gives 13*2048 + 45*32 + 15 = 28079.
qint32 TBackupFile::toDosDateTime(const QDateTime& t) {
    QDateTime l = t.toLocalTime();
    QDate d = l.date();
    QTime tm = l.time();
    // Seven bits of year offset only reach 1980 to 2107. Invalid or earlier dates clamp to the
    // first representable moment, later ones to the last, whose seconds must be even.
    if (!d.isValid() || d.year() < 1980) {
        d = QDate(1980, 1, 1);
        tm = QTime(0, 0);
    } else if (d.year() > 2107) {
        d = QDate(2107, 12, 31);
        tm = QTime(23, 59, 58);
    }
    const quint32 date = (quint32(d.year() - 1980) << 9) | (quint32(d.month()) << 5) | quint32(d.day());
    const quint32 time = (quint32(tm.hour()) << 11) | (quint32(tm.minute()) << 5) | quint32(tm.second() / 2);
    return qint32((date << 16) | time);
}

// Invalid fields, such as month 0 or an hour of 24 or more, give a null QDateTime; finishEntry
// then sets no time.
QDateTime TBackupFile::fromDosDateTime(qint32 dos) {
    const quint32 v = quint32(dos);
    const quint32 date = v >> 16, time = v & 0xFFFF;
    const QDate d(int(date >> 9) + 1980, int((date >> 5) & 15), int(date & 31));
    const int h = int(time >> 11), m = int((time >> 5) & 63), s = int(time & 31) * 2;
    if (!d.isValid() || h > 23 || m > 59 || s > 59) return {};
    return QDateTime(d, QTime(h, m, s), Qt::LocalTime);
}

// Each public run calls this first, so counters, the error and the stop flag never carry over from
// an earlier call.
void TBackupFile::resetState() {
    error_ = errNone;
    continue_ = true;
    totalSize_ = processed_ = written_ = 0;
    limitReached_ = false;
    fileCount_ = restoredCount_ = 0;
    currentFile_.clear();
    volume_ = 1;
}

void TBackupFile::progress(const QString& name) {
    if (!OnProgress) return;
    int pct = 0;
    if (totalSize_ > 0)
        pct = int(std::clamp<qint64>((processed_ * 100 + totalSize_ / 2) / totalSize_, 0, 100));
    bool cont = true;
    OnProgress(*this, name, pct, cont);
    // A handler that clears cont stops the run, because the packing and restoring loops test
    // continue_.
    if (!cont) continue_ = false;
}

// Used for the fixed 0 and 100 marks; a stop request from the handler is ignored here.
void TBackupFile::progressAt(int percent) {
    if (!OnProgress) return;
    bool cont = true;
    OnProgress(*this, QString(), percent, cont);
}

// True means go on; without an OnNeedDisk handler, an OK/Cancel box decides.
bool TBackupFile::askForDisk(int number) {
    if (OnNeedDisk) {
        bool cont = true;
        OnNeedDisk(*this, quint16(number), cont);
        return cont;
    }
    const QString text = QStringLiteral("Please insert disk %1 and click OK to continue.").arg(number);
    return prompter().message(QString(), text, MsgIcon::Information, MbOk | MbCancel, MbOk) == MbOk;
}

// Maps the level setting to a zlib level; a value outside the listed cases falls back to level 1.
int TBackupFile::zlibLevel() const {
    switch (level_) {
        case clFastest:
            return 1;
        case clNone:
            return 0;
        case clDefault:
            return Z_DEFAULT_COMPRESSION;
        case clMax:
            return 9;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Packing

namespace {

// One archive volume after the other; each is written to a temporary file
// and only replaces the named file when it is complete.
class VolumeWriter {
public:
    // Starts a fresh volume; the byte position and the chunk marker restart, because the MaxSize
    // check in packChunks works per volume.
    bool open(const QString& path) {
        file_ = std::make_unique<DurableFile>(path);
        pos_ = 0;
        chunkInVolume = false;
        return file_->open();
    }
    // pos_ advances only on a complete write, so it equals the bytes written to the current
    // volume.
    bool write(const char* p, qint64 n) {
        if (!file_ || file_->write(p, n) != n) return false;
        pos_ += n;
        return true;
    }
    bool writeInt(qint32 v) {
        char b[4];
        putInt(b, v);
        return write(b, 4);
    }
    // After commit or discard, write fails until the next open, because file_ is null.
    bool commit() {
        const bool ok = file_ && file_->commit();
        file_.reset();
        return ok;
    }
    void discard() { file_.reset(); }
    qint64 pos() const { return pos_; }
    // Set by the packer once a chunk lands in this volume; the size check waits for it, so every
    // volume carries at least one chunk.
    bool chunkInVolume = false;

private:
    std::unique_ptr<DurableFile> file_;
    qint64 pos_ = 0;
};

struct PackItem {
    QString path;       // real path on disk
    QByteArray stored;  // name written into the archive
};

void collectFiles(QString request, const QString& archivePath, QList<PackItem>& items, QSet<QString>& seen) {
    request = request.trimmed();
    bool recurse = false;
    // The size check guarantees a character before "/s", and it must be whitespace, so a pattern
    // like "a/s" is not taken for the switch.
    if (request.endsWith(QLatin1String("/s"), Qt::CaseInsensitive) && request.size() > 2 &&
        request[request.size() - 3].isSpace()) {
        recurse = true;
        request = request.chopped(2).trimmed();
    }
    if (request.isEmpty()) return;
    const QFileInfo specInfo(request);
    const QString folder = specInfo.absolutePath();
    const QString pattern = specInfo.fileName();
    if (pattern.isEmpty()) return;
    const QDir dir(folder);
    if (recurse) {
        const QStringList subs =
            dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                          QDir::Name | QDir::IgnoreCase);
        // Each subfolder request carries " /s" again, so the recursion reaches every level.
        for (const QString& s : subs)
            collectFiles(folder + u'/' + s + u'/' + pattern + QLatin1String(" /s"), archivePath, items, seen);
    }
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : files) {
        if (!fi.isFile() || !fileSpecMatch(pattern, fi.fileName())) continue;
        const QString path = QDir::cleanPath(fi.absoluteFilePath());
        if (path == archivePath || seen.contains(path)) continue;
        // Linux has no archive attribute: every file counts as changed, so
        // incremental packing packs all matching files.
        seen.insert(path);
        // The stored name is the lowercased absolute path in GBK, and packItem writes these bytes
        // as the entry name.
        items.append({path, toGbk(path.toLower())});
    }
}

}  // namespace

// One packing run: the archive being written and the buffers it is written
// through. The steps set the owner's error and stop flags as they go.
class TBackupFile::Packer {
public:
    // The two buffers hold one chunk each: raw input and deflated output.
    Packer(TBackupFile& owner, const QString& archiveFile)
        : b_(owner),
          archivePath_(QDir::cleanPath(QFileInfo(archiveFile).absoluteFilePath())),
          inBuf_(kChunk),
          outBuf_(kChunk),
          deflater_(owner.zlibLevel()) {}

    QList<PackItem> collect(const QStringList& specs) const {
        QList<PackItem> listed;
        QSet<QString> seen;
        for (const QString& pattern : specs) collectFiles(pattern, archivePath_, listed, seen);
        return listed;
    }

    // The files still there, with their sizes counted and, with SaveFileID,
    // their lines of the file list.
    QList<PackItem> measure(const QList<PackItem>& listed) {
        QList<PackItem> items;
        for (const auto& it : listed) {
            const QFileInfo fi(it.path);
            // A file gone since listing is dropped here and its size never counted. Each list line
            // reads "name\tDOS=size\r\n".
            if (!fi.isFile()) continue;
            b_.totalSize_ += fi.size();
            if (b_.saveFileId_)
                listText_ += it.stored + '\t' + QByteArray::number(toDosDateTime(fi.lastModified())) + '=' +
                             QByteArray::number(fi.size()) + "\r\n";
            items.append(it);
        }
        return items;
    }

    // The file list goes first into the archive, packed from a file in `scratch`.
    void addFileList(const QTemporaryDir& scratch, QList<PackItem>& items) {
        const QString listFile = scratch.filePath(QStringLiteral("FID"));
        // On failure the header is never written, because fail clears continue_; finish then drops
        // the volume and reports errTempFile.
        if (!scratch.isValid() || !WriteFileDurably(listFile, listText_, {.scratch = true})) {
            fail(errTempFile);
            return;
        }
        // Prepended so the list becomes the first entry, where ReadArchiveInfo looks for it. Its
        // size joins the total because its bytes are also counted as processed.
        items.prepend({listFile, kFileList});
        b_.totalSize_ += listText_.size();
    }

    // Header layout: title length, GBK title, total byte count capped at INT32_MAX, then
    // packedCount.
    void writeHeader(int packedCount) {
        if (b_.continue_) {
            const QByteArray title = toGbk(b_.title_);
            char head[4];
            putInt(head, qint32(qMin<qint64>(b_.totalSize_, INT32_MAX)));
            if (title.size() > kMaxTextBytes || !out_.open(archivePath_) || !out_.writeInt(qint32(title.size())) ||
                !out_.write(title.constData(), title.size()) || !out_.write(head, 4) ||
                !out_.writeInt(packedCount))
                fail(errWriteArchive);
        }
        // Checked after the header, so a failed deflateInit is reported as errCompression; it is
        // skipped when the run has already stopped.
        if (b_.continue_ && !deflater_.ready) fail(errCompression);
    }

    // False when the run stops here.
    bool packItem(const PackItem& it) {
        QFile f(it.path);
        if (!f.exists()) return true;  // vanished since listing
        b_.currentFile_ = it.path;
        if (it.stored.size() > kMaxTextBytes || !f.open(QIODevice::ReadOnly)) {
            b_.error_ = errReadFile;
            return false;
        }
        // Entry layout: name length, name bytes, DOS modification time, then one or more segments.
        const qint32 dos = toDosDateTime(f.fileTime(QFileDevice::FileModificationTime));
        if (!out_.writeInt(qint32(it.stored.size())) || !out_.write(it.stored.constData(), it.stored.size()) ||
            !out_.writeInt(dos)) {
            b_.error_ = errWriteArchive;
            return false;
        }
        if (!packSegments(f)) return false;
        // The list entry is not counted, matching the header's packedCount.
        if (it.stored != kFileList) ++b_.fileCount_;
        // The archive attribute does not exist here; SetArchiveFlag has nothing to clear.
        return true;
    }

    bool finish() {
        bool ok = false;
        if (b_.continue_ && b_.error_ == errNone) {
            // A zero name length ends the archive. The last volume is committed only after it;
            // otherwise its temporary file is dropped.
            ok = out_.writeInt(0) && out_.commit();
            if (!ok) b_.error_ = errWriteArchive;
        }
        if (!ok) out_.discard();
        b_.progressAt(100);
        if (b_.error_ != errNone) b_.ReportError(b_.error_);
        return ok;
    }

private:
    // Records the error and stops the run. Some steps set error_ alone and return false, and the
    // callers above then stop.
    void fail(int code) {
        b_.error_ = code;
        b_.continue_ = false;
    }

    // Segments until the file is written; a full volume ends one and the
    // next volume continues it.
    bool packSegments(QFile& f) {
        // pending survives a volume switch. A chunk read but not yet written when the volume
        // filled becomes the first chunk of the next volume's segment.
        qint64 pending = 0;
        for (;;) {
            if (!out_.write(kSegmentTag, 4)) {
                b_.error_ = errWriteArchive;
                return false;
            }
            const bool volumeFull = packChunks(f, pending);
            // Every segment ends with a zero chunk length, even when the volume is full, so the
            // NEXT:DISK entry follows a closed segment.
            if (b_.error_ || !out_.writeInt(0)) {
                if (!b_.error_) b_.error_ = errWriteArchive;
                b_.continue_ = false;
                return false;
            }
            // Returns to packItem when the file has ended; a stop request also ends here, with
            // continue_ false.
            if (!volumeFull || !b_.continue_) return b_.continue_;
            if (!startNextVolume()) return false;
        }
    }

    // Chunks until the file ends (false) or the volume is full (true); a
    // chunk read but not written yet stays in `pending`.
    bool packChunks(QFile& f, qint64& pending) {
        // The volume check runs before each chunk. With MaxSize 100000, the volume ends once it
        // holds 83516 bytes (100000 - 16484).
        while (b_.continue_) {
            if (pending == 0) {
                pending = f.read(inBuf_.data(), kChunk);
                if (pending < 0) {
                    fail(errReadFile);
                    return false;
                }
                if (pending == 0) return false;
                b_.processed_ += pending;
            }
            // At least one chunk per volume, so a tiny MaxSize still progresses.
            if (b_.maxSize_ > 0 && out_.chunkInVolume && out_.pos() >= qint64(b_.maxSize_) - kVolumeReserve)
                return true;
            if (!writeChunk(pending)) return false;
            b_.written_ += pending;
            out_.chunkInVolume = true;
            pending = 0;
            b_.progress(b_.currentFile_);
        }
        return false;
    }

    // One chunk, deflated when it fits one pass, else raw.
    bool writeChunk(qint64 pending) {
        // Each chunk is deflated as one complete stream into a buffer of chunk size, and the
        // stream is reset afterwards. The reader can therefore inflate any chunk on its own,
        // including the first chunk of a new volume.
        deflater_.z.next_in = reinterpret_cast<Bytef*>(inBuf_.data());
        deflater_.z.avail_in = uInt(pending);
        deflater_.z.next_out = reinterpret_cast<Bytef*>(outBuf_.data());
        deflater_.z.avail_out = uInt(kChunk);
        const int rc = deflate(&deflater_.z, Z_FINISH);
        const qint64 packed = kChunk - qint64(deflater_.z.avail_out);
        if ((rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) || deflateReset(&deflater_.z) != Z_OK) {
            fail(errCompression);
            return false;
        }
        // A positive length means deflated bytes follow. When the compressed form did not fit the
        // buffer, the chunk is stored raw under its negated length, e.g. -1000 followed by 1000
        // plain bytes.
        const bool ok = rc == Z_STREAM_END ? out_.writeInt(qint32(packed)) && out_.write(outBuf_.data(), packed)
                                           : out_.writeInt(qint32(-pending)) && out_.write(inBuf_.data(), pending);
        if (!ok) {
            fail(errWriteArchive);
            return false;
        }
        return true;
    }

    // Ends the volume with the "NEXT:DISK" entry and opens the next one once
    // the user has the disk in.
    bool startNextVolume() {
        ++b_.volume_;
        // The marker for volume 2 reads "NEXT:DISK002"; with three digits, an archive has at most
        // 999 volumes.
        const QByteArray marker = kNextDisk + QByteArray::number(b_.volume_).rightJustified(3, '0');
        if (b_.volume_ > 999 || !out_.writeInt(qint32(marker.size())) ||
            !out_.write(marker.constData(), marker.size()) || !out_.commit()) {
            fail(errWriteArchive);
            return false;
        }
        // The full volume was committed above, before the user is asked, so it stays complete even
        // if the user then cancels.
        if (!b_.askForDisk(b_.volume_)) {
            b_.continue_ = false;
            return false;
        }
        // A new volume has no header; it starts straight with the segment tag that packSegments
        // writes next.
        if (!out_.open(volumeName(archivePath_, b_.volume_))) {
            fail(errWriteArchive);
            return false;
        }
        return true;
    }

    TBackupFile& b_;
    const QString archivePath_;
    // File list text built by measure and written to the scratch file by addFileList.
    QByteArray listText_;
    VolumeWriter out_;
    std::vector<char> inBuf_, outBuf_;
    Deflater deflater_;
};

bool TBackupFile::BackupFiles(const QStringList& specs, const QString& archiveFile) {
    resetState();
    Packer packer(*this, archiveFile);
    const QList<PackItem> listed = packer.collect(specs);
    progressAt(0);
    QList<PackItem> items = packer.measure(listed);
    // Taken before the list is prepended, so the header's count leaves the list entry out.
    const int packedCount = int(items.size());
    // Open until the run ends: the list is packed from it.
    std::optional<QTemporaryDir> listDir;
    if (saveFileId_) packer.addFileList(listDir.emplace(QDir::tempPath() + QLatin1String("/FIDXXXXXX")), items);
    packer.writeHeader(packedCount);
    // Stops at the first failed item or a stop request; finish then decides whether the last
    // volume is kept.
    for (const auto& it : items)
        if (!continue_ || !packer.packItem(it)) break;
    return packer.finish();
}

// ---------------------------------------------------------------------------
// Restoring

struct TBackupFile::Entry {
    bool active = false;  // a segment of this entry may continue on the next volume
    // Written to a temporary file beside the target and renamed over it when
    // complete, so a failed restore never leaves a half file. (No fsync: the
    // restored copies are working data, re-read at once.)
    std::unique_ptr<DurableFile> out;  // null while reading over an entry
    std::unique_ptr<QBuffer> memory;   // in place of out, restoring into memory
    QString target;
    // Both are null when the entry is skipped or is the file list, and copyChunkStream then reads
    // over its chunks.
    QIODevice* sink() const { return out ? static_cast<QIODevice*>(out.get()) : memory.get(); }
    // Stored modification time, which finishEntry sets on the restored file.
    qint32 dos = 0;
};

// Created on first use by copyChunkStream and kept for the object's later segments.
struct TBackupFile::Buffers {
    std::vector<char> in = std::vector<char>(kChunk);
    std::vector<char> out = std::vector<char>(kChunk);
    Inflater inflater;
};

namespace {

// A short read counts as failure, so a truncated archive is caught at the next field.
bool readExact(QIODevice& in, char* p, qint64 n) {
    return in.read(p, n) == n;
}

bool readInt(QIODevice& in, qint32& v) {
    char b[4];
    if (!readExact(in, b, 4)) return false;
    v = qFromLittleEndian<qint32>(b);
    return true;
}

// The path of `target` below `root`, checked component by component; empty
// when it leaves the root.
QString relativeInside(const QString& root, const QString& target) {
    // The trailing '/' keeps a sibling such as "/rx/a" from passing as inside root "/r". cleanPath
    // resolves "..", so "/r/../etc/x" becomes "/etc/x" and is refused.
    QString rootClean = QDir::cleanPath(root);
    if (!rootClean.endsWith(u'/')) rootClean += u'/';
    const QString clean = QDir::cleanPath(target);
    if (!clean.startsWith(rootClean)) return {};
    const QString rel = clean.mid(rootClean.size());
    for (const QString& c : rel.split(u'/'))
        if (!safeComponent(c)) return {};
    return rel;
}

}  // namespace

bool TBackupFile::readHeader(QIODevice& in, QString& title) {
    qint32 len = 0, total = 0, count = 0;
    if (!readInt(in, len) || len < 0 || len > kMaxTextBytes) return false;
    QByteArray t(len, '\0');
    if (!readExact(in, t.data(), len) || !readInt(in, total) || !readInt(in, count)) return false;
    title = fromGbk(t);
    // A negative stored total becomes 0, and progress then reports 0 percent.
    totalSize_ = qMax<qint32>(total, 0);
    fileCount_ = count;
    return true;
}

// One segment: "EC2\0", chunks, 0. With a target the chunks are written to it
// (at most `limit` bytes in all when limit >= 0), else read over.
bool TBackupFile::copyChunkStream(QIODevice& in, QIODevice* target, qint64 limit) {
    if (!buf_) buf_ = std::make_unique<Buffers>();
    char tag[4];
    if (!readExact(in, tag, 4) || std::memcmp(tag, kSegmentTag, 4) != 0) {
        error_ = errArchiveType;
        return false;
    }
    while (continue_) {
        qint32 n = 0;
        // Lengths beyond one chunk in either direction cannot come from the writer and are refused
        // before any buffer is used.
        if (!readInt(in, n) || n > kChunk || n < -kChunk) {
            error_ = errArchiveType;
            return false;
        }
        // Zero ends the segment; the caller then reads the next entry name or a NEXT:DISK marker.
        if (n == 0) return true;
        const qint64 size = n > 0 ? n : -qint64(n);
        // With no sink, the chunk is skipped without being read into a buffer or inflated.
        if (!target) {
            if (in.skip(size) != size) {
                error_ = errArchiveType;
                return false;
            }
            continue;
        }
        if (!readExact(in, buf_->in.data(), size)) {
            error_ = errArchiveType;
            return false;
        }
        const char* data = buf_->in.data();
        qint64 produced = size;
        // Positive lengths are inflated from a freshly reset stream, matching the writer's reset
        // after each chunk; negative lengths are copied as they are.
        if (n > 0) {
            z_stream& z = buf_->inflater.z;
            if (!buf_->inflater.ready || inflateReset(&z) != Z_OK) {
                error_ = errCompression;
                return false;
            }
            z.next_in = reinterpret_cast<Bytef*>(buf_->in.data());
            z.avail_in = uInt(size);
            z.next_out = reinterpret_cast<Bytef*>(buf_->out.data());
            z.avail_out = uInt(kChunk);
            // A chunk never inflates past one buffer; anything else is damaged or hostile.
            if (inflate(&z, Z_FINISH) != Z_STREAM_END) {
                error_ = errCompression;
                return false;
            }
            data = buf_->out.data();
            produced = kChunk - qint64(z.avail_out);
        }
        // limit >= 0 is the listing mode of ReadArchiveInfo. The target must stay within limit,
        // and counters, owner bounds and progress are left alone.
        if (limit >= 0 && target->size() + produced > limit) {
            error_ = errArchiveType;
            return false;
        }
        // Restoring: the bounds the owner set for one entry and for the whole archive.
        if (limit < 0 && ((maxEntryBytes_ >= 0 && target->size() + produced > maxEntryBytes_) ||
                          (maxRestoreBytes_ >= 0 && written_ + produced > maxRestoreBytes_))) {
            // limitReached_ marks that an owner bound, not a malformed chunk, ended the restore;
            // the error code is errArchiveType in both cases.
            limitReached_ = true;
            error_ = errArchiveType;
            return false;
        }
        if (target->write(data, produced) != produced) {
            // A failed write to the target is reported as errReadFile.
            error_ = errReadFile;
            return false;
        }
        if (limit < 0) {
            processed_ += produced;
            written_ += produced;
            progress(currentFile_);
        }
    }
    // Also reached when a stop request clears continue_; callers test continue_ themselves.
    return true;
}

bool TBackupFile::openTarget(Entry& e, const QString& root, const QString& stored, qint32 dos) {
    QString rel = relativeTarget(stored, restoreFullPath_);
    if (rel.isEmpty()) {
        error_ = errArchiveType;
        return false;
    }
    // Without a callback, the target is root plus a path that relativeTarget has already checked.
    QString target = root + rel;
    // Only the modes that weigh the file already there look at it.
    bool exists = false;
    quint32 age = 0;
    if (restoreMode_ != rmAll) {
        const QFileInfo ti(target);
        exists = ti.exists() || ti.isSymLink();
        age = exists ? quint32(toDosDateTime(ti.lastModified())) : 0;
    }
    // DOS values keep the date above the time bits, so comparing them as unsigned numbers orders
    // times, at two-second resolution.
    const quint32 storedAge = quint32(dos);
    bool doRestore = false;
    switch (restoreMode_) {
        case rmAll:
            doRestore = true;
            break;
        case rmNoOverwrite:
            doRestore = !exists;
            break;
        // rmNewer restores a file that is absent or older on disk than the stored copy;
        // rmExistingNewer also needs the file to exist.
        case rmNewer:
            doRestore = !exists || age < storedAge;
            break;
        case rmExisting:
            doRestore = exists;
            break;
        case rmExistingNewer:
            doRestore = exists && age < storedAge;
            break;
    }
    if (OnRestoreFile) {
        // The handler may change the target and overturn the decision. A target it changes must
        // still lie inside root, or the whole restore fails.
        OnRestoreFile(*this, target, dos, doRestore);
        if (doRestore) {
            rel = relativeInside(root, target);
            if (rel.isEmpty()) {
                error_ = errReadFile;
                return false;
            }
        }
    }
    // A skipped entry keeps no sink, so its data is read over.
    if (!doRestore) return true;
    // Restoring into memory keys the buffer by the relative path and creates nothing on disk.
    if (memory_) {
        e.memory = std::make_unique<QBuffer>();
        e.memory->open(QBuffer::WriteOnly);
        e.target = rel;
        return true;
    }

    // Create the folders one by one below the root, following no links.
    const QStringList parts = rel.split(u'/');
    QString dir = QDir::cleanPath(root);
    // A folder that cannot be created, or is not a folder, skips the entry instead of failing the
    // run.
    if (!QDir().mkpath(dir)) return true;  // no folder: the entry is skipped
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        dir += u'/' + parts[i];
        const QFileInfo d(dir);
        // A link among the folders could lead outside root, so it fails the restore.
        if (d.isSymLink()) {
            error_ = errReadFile;
            return false;
        }
        if (!d.exists() && !QDir().mkdir(dir)) return true;
        if (!QFileInfo(dir).isDir()) return true;
    }
    target = dir + u'/' + parts.last();
    const QFileInfo tf(target);
    // A link or a folder at the target name also fails the restore.
    if (tf.isSymLink() || tf.isDir()) {
        error_ = errReadFile;
        return false;
    }
    if (writeFailsAt(target)) {  // the full-disk seam: nothing can be written here
        error_ = errReadFile;
        return false;
    }
    // New files get owner read/write and read access for group and others.
    e.out = std::make_unique<DurableFile>(target, DurableOptions{.mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ReadGroup | QFileDevice::ReadOther,
                                                        .scratch = true});
    if (!e.out->open()) {
        e.out.reset();
        error_ = errReadFile;
        return false;
    }
    e.target = target;
    return true;
}

// Closes the current entry. The OnFileRestored handler sees the data first; then memory copies
// join memory_, and file copies are committed and get their stored time back. Skipped entries are
// only reset.
void TBackupFile::finishEntry(Entry& e) {
    if (e.memory) {
        QString name = e.target;
        if (OnFileRestored) OnFileRestored(*this, name, *e.memory);
        memory_->insert(e.target, e.memory->data());
        ++restoredCount_;
    }
    if (e.out) {
        QString name = e.target;
        if (OnFileRestored) OnFileRestored(*this, name, *e.out);
        // A failed commit sets errReadFile, which ends the restore loop.
        if (!e.out->commit()) {
            error_ = errReadFile;
        } else {
            ++restoredCount_;
            const QDateTime when = fromDosDateTime(e.dos);
            QFile f(e.target);
            // The file is opened only to set its time; a time that does not decode leaves the time
            // the commit gave it.
            if (when.isValid() && f.open(QIODevice::ReadOnly))
                f.setFileTime(when, QFileDevice::FileModificationTime);
        }
    }
    // The reset also clears active, so a NEXT:DISK marker is refused until a new entry starts.
    e = Entry{};
}

bool TBackupFile::RestoreArchive(const QString& archiveFile, const QString& targetFolder) {
    resetState();
    const QString archivePath = QFileInfo(archiveFile).absoluteFilePath();
    // An archive path that is not a file returns false without any report.
    if (!QFileInfo(archivePath).isFile()) return false;
    if (targetFolder.isEmpty()) {
        // The stored names are absolute paths of the packing machine; writing
        // them back would let an archive place files anywhere.
        error_ = errReadFile;
        ReportError(error_);
        return false;
    }
    const QString root = targetFolder.endsWith(u'/') ? targetFolder : targetFolder + u'/';
    auto in = std::make_unique<QFile>(archivePath);
    QString title;
    if (!in->open(QIODevice::ReadOnly) || !readHeader(*in, title)) {
        error_ = errReadArchive;
        ReportError(error_);
        return false;
    }

    Entry cur;
    while (continue_ && error_ == errNone) {
        qint32 len = 0;
        // Each step reads a name length; zero ends the archive, as finish writes it.
        if (!readInt(*in, len) || len < 0 || len > kMaxTextBytes) {
            error_ = errArchiveType;
            break;
        }
        if (len == 0) break;
        QByteArray name(len, '\0');
        if (!readExact(*in, name.data(), len)) {
            error_ = errArchiveType;
            break;
        }
        if (name.startsWith(kNextDisk)) {
            const QByteArray digits = name.mid(kNextDisk.size());
            bool numeric = digits.size() == 3 && std::all_of(digits.begin(), digits.end(),
                                                             [](char c) { return c >= '0' && c <= '9'; });
            const int number = numeric ? digits.toInt() : 0;
            // Volumes follow each other in order, and only inside an entry.
            if (!numeric || number != volume_ + 1 || !cur.active) {
                error_ = errArchiveType;
                break;
            }
            // The old volume is closed and volume_ advances, so the next marker must name the
            // number after this one.
            in->close();
            volume_ = number;
            const QString next = volumeName(archivePath, number);
            bool found = false;
            // The user is asked until the volume file exists, at most kMaxDiskPrompts times;
            // Cancel stops the run without an error.
            for (int tries = 0; tries < kMaxDiskPrompts && !found; ++tries) {
                if (!askForDisk(number)) {
                    continue_ = false;
                    break;
                }
                found = QFileInfo(next).isFile();
            }
            if (!continue_) break;
            in = std::make_unique<QFile>(next);
            if (!found || !in->open(QIODevice::ReadOnly)) {
                error_ = errReadArchive;
                break;
            }
            // The new volume continues the open entry's segment. Errors land in error_, which the
            // loop condition tests.
            copyChunkStream(*in, cur.sink(), -1);
            continue;
        }
        // Each new entry name closes the previous entry before the new one starts.
        finishEntry(cur);
        if (error_ != errNone) break;
        qint32 dos = 0;
        if (!readInt(*in, dos)) {
            error_ = errArchiveType;
            break;
        }
        currentFile_ = fromGbk(name);
        cur.active = true;
        cur.dos = dos;
        // The file list entry gets no target, so its chunks are read over; openTarget may also
        // leave no sink for a skipped file.
        if (name != kFileList && !openTarget(cur, root, currentFile_, dos)) break;
        copyChunkStream(*in, cur.sink(), -1);
    }
    const bool ok = continue_ && error_ == errNone;
    // The last entry is finished only after a clean run; after an error or a stop, its temporary
    // file is dropped below.
    if (ok) finishEntry(cur);
    cur.out.reset();  // an unfinished entry's temporary file goes
    in->close();
    progressAt(100);
    if (error_ != errNone) ReportError(error_);
    return ok && error_ == errNone;
}

bool TBackupFile::ReadArchiveInfo(const QString& archiveFile, QStringList& fileList, QString& title) {
    resetState();
    title.clear();
    fileList.clear();
    if (!QFileInfo(archiveFile).isFile()) return false;
    QFile in(archiveFile);
    if (!in.open(QIODevice::ReadOnly)) {
        error_ = errReadArchive;
        ReportError(error_);
        return false;
    }
    qint32 len = 0, dos = 0;
    QByteArray name;
    // Only the header and the first entry are read, and the list is there only when the archive
    // was packed with SaveFileID.
    if (!readHeader(in, title) || !readInt(in, len) || len < 0 || len > kMaxTextBytes) {
        error_ = errArchiveType;
    } else if (len > 0) {
        name.resize(len);
        if (!readExact(in, name.data(), len)) error_ = errArchiveType;
    }
    // When the first entry is a real file, or the archive is empty, the call returns true with an
    // empty list.
    if (error_ == errNone && name == kFileList) {
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        if (!readInt(in, dos))
            error_ = errArchiveType;
        else if (copyChunkStream(in, &text, kMaxFileListBytes)) {
            QString s = fromGbk(text.data());
            s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            s.replace(u'\r', u'\n');
            // Each line has the form "name\tDOS=size" that measure wrote. CR-LF and lone CR both
            // split lines, and the empty piece after the final line ending is dropped.
            fileList = s.split(u'\n');
            if (!fileList.isEmpty() && fileList.last().isEmpty()) fileList.removeLast();
        }
    }
    if (error_ != errNone) {
        fileList.clear();
        ReportError(error_);
        return false;
    }
    return true;
}

void RemoveArchiveSaveLeftovers(const QString& folder, const QString& name) {
    RemoveLeftoverTemporaries(folder + u'/' + name);
}
