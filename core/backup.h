#pragma once
// TBackupFile: packs a set of files into one archive (optionally split into
// volumes) and restores them. The container is the program's bundle format
// for diet data files, dish libraries, user food files and base data:
//
//   header  int32 title length, title (GBK), int32 total size, int32 file count
//   entry   int32 name length (> 0), name (GBK), int32 DOS date-time, segment
//   segment "EC2\0", chunks, int32 0
//   chunk   int32 n: n > 0 one zlib stream of n bytes (inflates to <= 16384 bytes),
//           n < 0 -n raw bytes
//   end     int32 0
//
// All integers are 32-bit little-endian signed. A volume ends with the entry
// name "NEXT:DISK" + three digits; the continuation file carries that number
// as its extension and begins with the continuing segment.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>

class QIODevice;

enum TBackupMode { bmAll, bmIncremental };
enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };

class TBackupFile {
public:
    // Error codes (ReportError).
    enum {
        errNone = 0,
        errReadFile = 1,
        errOverwrite = 2,
        errReadArchive = 3,
        errWriteArchive = 4,
        errArchiveType = 5,
        errCompression = 6,
        errTempFile = 7,
    };
    static constexpr int kChunkSize = 16384;
    // Upper bound for title and name lengths read from an archive.
    static constexpr int kMaxTextBytes = 4096;

    TBackupFile();
    ~TBackupFile();
    TBackupFile(const TBackupFile&) = delete;
    TBackupFile& operator=(const TBackupFile&) = delete;

    // Properties.
    QString Version() const { return QStringLiteral("5.10"); }
    void setVersion(const QString&) {}  // read-only; assignments are ignored
    QString BackupTitle() const { return title_; }
    void setBackupTitle(const QString& t) { title_ = t; }
    TBackupMode BackupMode() const { return backupMode_; }
    // Incremental packing implies clearing the archive flag afterwards.
    void setBackupMode(TBackupMode m);
    TCompressionLevel CompressionLevel() const { return level_; }
    void setCompressionLevel(TCompressionLevel l) { level_ = l; }
    TRestoreMode RestoreMode() const { return restoreMode_; }
    void setRestoreMode(TRestoreMode m) { restoreMode_ = m; }
    int MaxSize() const { return maxSize_; }
    void setMaxSize(int bytes) { maxSize_ = bytes; }
    bool SetArchiveFlag() const { return setArchiveFlag_; }
    void setSetArchiveFlag(bool on) { setArchiveFlag_ = on; }
    bool RestoreFullPath() const { return restoreFullPath_; }
    void setRestoreFullPath(bool on) { restoreFullPath_ = on; }
    bool SaveFileID() const { return saveFileId_; }
    void setSaveFileID(bool on) { saveFileId_ = on; }
    // Bounds of a restore: bytes one entry and all entries together may
    // inflate to (-1: none). A restore that would pass one stops with
    // errArchiveType. Received files set them; the program's own archives do not.
    qint64 MaxEntryBytes() const { return maxEntryBytes_; }
    qint64 MaxRestoreBytes() const { return maxRestoreBytes_; }
    void setRestoreLimits(qint64 perEntry, qint64 total) {
        maxEntryBytes_ = perEntry;
        maxRestoreBytes_ = total;
    }
    // Whether the last restore stopped at one of those bounds.
    bool LimitReached() const { return limitReached_; }
    // Restores into `entries` (the name below the target folder -> the
    // bytes) in place of files, while set (nullptr: files again). The names
    // are taken and checked as for files; nothing is written to the disk.
    void setRestoreIntoMemory(QHash<QString, QByteArray>* entries) { memory_ = entries; }

    // Events. Unset events are skipped (OnNeedDisk and OnError fall back to prompter()).
    std::function<void(TBackupFile& sender, const QString& fileName, int percent, bool& cont)> OnProgress;
    std::function<void(TBackupFile& sender, quint16 diskId, bool& cont)> OnNeedDisk;
    // fileName is the full target path; fileAge the stored DOS date-time.
    std::function<void(TBackupFile& sender, QString& fileName, int fileAge, bool& doRestore)> OnRestoreFile;
    std::function<void(TBackupFile& sender, QString& fileName, QIODevice& stream)> OnFileRestored;
    std::function<void(TBackupFile& sender, int error, const QString& errString)> OnError;

    // Packs the files named by `specs` (a path or wildcard pattern, optionally
    // followed by " /s" for sub-folders) into archiveFile. True on success.
    bool BackupFiles(const QStringList& specs, const QString& archiveFile);
    // Restores every entry into targetFolder (file-name part only, or the
    // stored sub-folders with RestoreFullPath). An empty target folder is refused.
    bool RestoreArchive(const QString& archiveFile, const QString& targetFolder);
    // Reads the header and the "FILE:LIST" lines without restoring anything.
    // False when the archive is missing or unreadable.
    bool ReadArchiveInfo(const QString& archiveFile, QStringList& fileList, QString& title);
    // Error text by code; through OnError when set, else an error box.
    void ReportError(int code);
    static QString ErrorText(int code);

    // State of the last operation.
    int ErrorCode() const { return error_; }
    qint64 TotalSize() const { return totalSize_; }
    qint64 ProcessedSize() const { return processed_; }
    qint64 WrittenSize() const { return written_; }
    int FileCount() const { return fileCount_; }
    int RestoredCount() const { return restoredCount_; }
    QString CurrentFile() const { return currentFile_; }
    int CurrentVolume() const { return volume_; }

    // DOS date-time (date in the high 16 bits) of a local time and back.
    static qint32 toDosDateTime(const QDateTime& t);
    static QDateTime fromDosDateTime(qint32 dos);  // invalid for a malformed value

private:
    struct Entry;
    struct Buffers;
    class Packer;

    void resetState();
    void progress(const QString& name);
    void progressAt(int percent);
    bool readHeader(QIODevice& in, QString& title);
    bool copyChunkStream(QIODevice& in, QIODevice* target, qint64 limit);
    bool openTarget(Entry& e, const QString& root, const QString& stored, qint32 dos);
    void finishEntry(Entry& e);
    bool askForDisk(int number);
    int zlibLevel() const;

    QString title_;
    TBackupMode backupMode_ = bmAll;
    TCompressionLevel level_ = clFastest;
    TRestoreMode restoreMode_ = rmAll;
    int maxSize_ = 0;
    bool setArchiveFlag_ = true;
    bool restoreFullPath_ = false;
    bool saveFileId_ = false;
    qint64 maxEntryBytes_ = -1;
    QHash<QString, QByteArray>* memory_ = nullptr;
    qint64 maxRestoreBytes_ = -1;
    bool limitReached_ = false;

    int error_ = 0;
    bool continue_ = true;
    qint64 totalSize_ = 0;
    qint64 processed_ = 0;
    qint64 written_ = 0;
    int fileCount_ = 0;
    int restoredCount_ = 0;
    QString currentFile_;
    int volume_ = 1;
    std::unique_ptr<Buffers> buf_;
};

// While alive, the archive's error box stays shut and the last error's code
// is kept: for callers that say what went wrong in their own words.
class QuietArchiveErrors {
public:
    explicit QuietArchiveErrors(TBackupFile& archive) : archive_(archive), saved_(archive.OnError) {
        archive_.OnError = [this](TBackupFile&, int code, const QString&) { code_ = code; };
    }
    ~QuietArchiveErrors() { archive_.OnError = saved_; }
    QuietArchiveErrors(const QuietArchiveErrors&) = delete;
    QuietArchiveErrors& operator=(const QuietArchiveErrors&) = delete;
    int code() const { return code_; }

private:
    TBackupFile& archive_;
    std::function<void(TBackupFile&, int, const QString&)> saved_;
    int code_ = TBackupFile::errNone;
};


// Removes what a killed save of an archive to folder/name left beside it: the
// saver's own temporary file (OwnTemporaryTemplate), the archive writer's
// temporary file after that and volumes (".002"); this user's files only.
void RemoveArchiveSaveLeftovers(const QString& folder, const QString& name);
