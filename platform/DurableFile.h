#pragma once
// The one way the program writes a file (tools/check_writers.py keeps it so).
// The new bytes go into a temporary file beside the target, named with the
// program's mark (OwnTemporaryTemplate: ".<name>.~sotra-XXXXXX", one dot for
// a name already hidden; mode 0600 until complete); every write is checked, the file is synced, its
// mode set, and it is renamed over the target, whose folder is synced last.
// On any failure the temporary goes, the old file stays byte for byte, and
// the caller gets the reason in the program's language (WriteFailureReason).
//
// A link as the target is followed and its final file replaced, as the user
// who made the link meant. The new file keeps the old one's mode; a new file
// takes 0666 less the umask; in a private folder either is closed to others
// (MatchFolderPrivacy).
//
// The full-disk seam (setWriteFailureBelow, setWriteFailureAt) makes every
// write below its folder fail here as on a full disk.
#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <optional>

struct DurableOptions {
    // The new file's permission bits, in place of the old file's.
    std::optional<QFileDevice::Permissions> mode{};
    // Group and others never write the file, whatever the umask or the old
    // mode (settings, the registry file, desktop entries).
    bool ownerWritesOnly = false;
    // A scratch file in a private folder the program made and removes (an
    // archive entry unpacked below Temp_/): written, checked and renamed
    // into place, not synced, since a power cut takes the folder anyway.
    bool scratch = false;
    // A file that must not exist yet (a new table file): never replaces one,
    // nor follows a link, that stands at the path by the time it is renamed
    // in; the write fails as "file exists" then.
    bool newOnly = false;
};

struct DurableWrite {
    bool ok = false;
    QString reason;  // why not, when !ok
    explicit operator bool() const { return ok; }
};

// Replaces `path` with exactly `bytes`.
DurableWrite WriteFileDurably(const QString& path, QByteArrayView bytes, const DurableOptions& options = {});

// The last steps of the routine for a file a library wrote whole under a
// temporary name `written` beside `path` (a spreadsheet): synced, given its
// mode, renamed over `path`, the folder synced. On failure `written` is
// removed and the old file stays.
DurableWrite MoveFileDurably(const QString& written, const QString& path, const DurableOptions& options = {});

// Makes every file of `folder` (written by others, a library's tables) and
// their names in it survive a power cut. False, with the reason in `why`,
// when that failed.
bool SyncFilesOf(const QString& folder, QString* why = nullptr);

// Why no file `name` could be written into `folder` now (its temporary
// name would be too long, the folder is missing, closed or full), or empty
// when one can: tried with a probe file, made and removed at once.
QString WhyNoFileCanBeWritten(const QString& folder, const QString& name);

// Tests only: from now on every write passes the kill point "a file written
// aside, not yet renamed in" (platform/KillPoints). Off by default, so that
// kill tests of other changes count only their own steps.
void SetKillPointsInWrites(bool on);

// Removes what writes of `path` killed before their rename left beside it:
// files named as this routine names the temporaries of `path` (marked, so
// the user's own hidden files of a like name stay), plain files (not links)
// of this user (RemoveOwnTemporaries). For a file that a later run rewrites
// (a progress log, an archive saved again).
void RemoveLeftoverTemporaries(const QString& path);

// The same for a writer that streams its bytes: open(), write() as often as
// needed (each write is checked and fails at once with the reason kept),
// then commit(). An object destroyed or closed without a commit leaves the
// target as it was.
class DurableFile : public QIODevice {
public:
    explicit DurableFile(const QString& path, const DurableOptions& options = {});
    ~DurableFile() override;

    // Only WriteOnly; writes are not buffered.
    bool open(OpenMode mode = QIODevice::WriteOnly) override;
    bool isSequential() const override { return true; }
    // The bytes written so far.
    qint64 size() const override { return written_; }
    // Drops what was written, as cancel().
    void close() override;

    // Syncs, renames the file into place; false, with the reason, when any
    // step (or an earlier write) failed. The device is closed either way.
    bool commit();
    // Drops the temporary file.
    void cancel();

    const QString& target() const { return target_; }
    // Why the open, a write or the commit failed (empty while none did).
    const QString& reason() const { return reason_; }
    // The temporary file's descriptor while open (for fchmod and the like).
    int handle() const { return fd_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    void fail(int errorNumber);

    QString path_;    // as given
    QString target_;  // the file replaced: `path_` with its links followed
    QString temp_;
    DurableOptions options_;
    int fd_ = -1;
    qint64 written_ = 0;
    bool failed_ = false;
    bool seamFull_ = false;  // the full-disk seam: the file opens, no byte gets written
    QString reason_;
};
