#include "platform/IniFile.h"

#include <sys/stat.h>
#include <time.h>

#include <QFile>
#include <QHash>
#include <QMutex>
#include <cstring>

#include "platform/BoundedFile.h"
#include "platform/DurableFile.h"
#include "platform/LookupHold.h"
#include "platform/TextCodec.h"
#include "platform/WriteFailure.h"

namespace {

bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\v' || u == u'\f';
}

// ASCII white space only: an ideographic space is part of the value.
QString trimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.sliced(b, e - b).toString();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreakOrNul(QStringView s) {
    for (QChar c : s)
        if (c == u'\r' || c == u'\n' || c == u'\0') return true;
    return false;
}

const QByteArray kCrLf("\r\n");

// What stat says of a file: any write changes the change time, a replace
// also the inode.
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

qint64 ns(const struct timespec& t) {
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Stamp stampOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return {true, st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

qint64 nowNs() {
    struct timespec t {};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return ns(t);
}

// File times come from a coarse clock (and some file systems keep whole
// seconds), so a change within this margin of a read may leave the stamp as
// it was: such files are compared byte for byte.
constexpr qint64 kStampMarginNs = 2'000'000'000;
// More files than a run ever uses; beyond it the cache starts afresh.
constexpr qsizetype kMaxCachedFiles = 64;

// Whether the open file holds exactly `bytes`, read piece by piece into one
// small buffer: a file read again and again while its times cannot be trusted
// (just written) is compared without a whole new copy of it each time.
bool sameBytes(QFile& f, const QByteArray& bytes) {
    if (f.size() != bytes.size()) return false;
    char buf[64 * 1024];
    qsizetype at = 0;
    while (true) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0) return false;
        if (n == 0) return at == bytes.size();
        if (at + n > bytes.size() || std::memcmp(buf, bytes.constData() + at, size_t(n)) != 0) return false;
        at += qsizetype(n);
    }
}

}  // namespace

struct IniFile::Cache {
    struct Entry {
        Stamp stamp;
        qint64 readAtNs = 0;  // when the bytes were last read or written
        QByteArray bytes;
        QList<Line> lines;
    };
    QMutex mutex;
    QHash<QString, Entry> files;

    void store(const QString& path, Entry e) {
        QMutexLocker lock(&mutex);
        if (files.size() >= kMaxCachedFiles && !files.contains(path)) files.clear();
        files.insert(path, std::move(e));
    }
};

IniFile::Cache& IniFile::cache() {
    static Cache c;
    return c;
}

void IniFile::setWriteFailure(const QString& path) {
    setWriteFailureAt(path);
}

IniFile::IniFile(const QString& path) : path_(path) {
    reload();
}

bool IniFile::isStorableValue(QStringView value) {
    return !hasLineBreakOrNul(value);
}

bool IniFile::isStorableSection(QStringView section) {
    return !hasLineBreakOrNul(section) && !section.contains(u']') && !trimBlanks(section).isEmpty();
}

bool IniFile::isStorableKey(QStringView key) {
    const QString k = trimBlanks(key);
    return !hasLineBreakOrNul(key) && !key.contains(u'=') && !k.isEmpty() && !k.startsWith(u'[') &&
           !k.startsWith(u';');
}

IniFile::Line IniFile::parseLine(QByteArray raw, QByteArray eol) {
    Line line;
    line.raw = std::move(raw);
    line.eol = std::move(eol);
    // Parse the decoded text: ']' and other ASCII bytes can be trail bytes of
    // a GBK character, so the bytes themselves are not split.
    const QString text = fromGbk(line.raw);
    const QString t = trimBlanks(text);
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = trimBlanks(QStringView(t).sliced(1, close - 1));
        }
        return line;
    }
    if (t.startsWith(u';')) return line;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0) return line;
    const QString key = trimBlanks(QStringView(t).first(eq));
    if (key.isEmpty()) return line;
    line.kind = Kind::Key;
    line.name = key;
    line.value = trimBlanks(QStringView(t).sliced(eq + 1));
    return line;
}

IniFile::Line IniFile::makeLine(const QString& text) {
    return parseLine(toGbk(text), kCrLf);
}

bool IniFile::refuseTooLarge() {
    // Settings are a few kilobytes; anything this big is not one, and is not
    // read into memory (nor written over: a refused file takes no changes).
    readable_ = false;
    lines_.clear();
    error_ = QStringLiteral("文件太大（超过 1 MB），不是设置文件，没有读取。");
    return false;
}

bool IniFile::reload() {
    lines_.clear();
    error_.clear();
    readable_ = true;
    Cache& c = cache();
    LookupHold::Found* held = LookupHold::found();
    if (held && held->checkedIni.contains(path_)) {
        QMutexLocker lock(&c.mutex);
        const auto it = c.files.constFind(path_);
        if (it != c.files.constEnd()) {
            lines_ = it->lines;
            return true;
        }
    }
    const Stamp stamp = stampOf(path_);
    if (!stamp.exists) {
        if (QFile::exists(path_)) {  // a folder or something else by that name
            readable_ = false;
            error_ = QStringLiteral("not a file");
            return false;
        }
        QMutexLocker lock(&c.mutex);
        c.files.remove(path_);
        return true;
    }
    Cache::Entry known;
    {
        QMutexLocker lock(&c.mutex);
        known = c.files.value(path_);
    }
    if (known.stamp == stamp && stamp.ctimeNs + kStampMarginNs < known.readAtNs) {
        lines_ = known.lines;
        if (held) held->checkedIni.insert(path_);
        return true;
    }

    const qint64 readAt = nowNs();
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) {
        readable_ = false;
        error_ = f.errorString();
        return false;
    }
    if (f.size() > kMaxBytes) return refuseTooLarge();
    if (known.stamp.exists && sameBytes(f, known.bytes)) {
        lines_ = known.lines;
    } else {
        f.close();
        BoundedRead r = ReadFileBounded(path_, kMaxBytes);
        if (r.status == BoundedReadStatus::TooLarge) return refuseTooLarge();
        if (r.status != BoundedReadStatus::Ok) {
            readable_ = false;
            error_ = QStringLiteral("文件无法读取。");
            return false;
        }
        lines_ = parseAll(r.bytes);
        known.bytes = std::move(r.bytes);
        known.lines = lines_;
    }
    // Stat again: a stamp taken before the read could belong to older bytes.
    known.stamp = stampOf(path_);
    known.readAtNs = readAt;
    c.store(path_, std::move(known));
    if (held) held->checkedIni.insert(path_);
    return true;
}

QList<IniFile::Line> IniFile::parseAll(const QByteArray& bytes) {
    QList<Line> lines;
    // CR and LF never occur inside a GBK or GB18030 character, so the bytes
    // can be split into lines directly.
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            lines.append(parseLine(bytes.sliced(start), {}));
            break;
        }
        qsizetype end = nl;
        QByteArray eol("\n");
        if (end > start && bytes[end - 1] == '\r') {
            --end;
            eol = kCrLf;
        }
        lines.append(parseLine(bytes.sliced(start, end - start), eol));
        start = nl + 1;
    }
    return lines;
}

qsizetype IniFile::findSection(const QString& section) const {
    const QString s = trimBlanks(section);
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && sameName(lines_[i].name, s)) return i;
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Kind::Section) ++i;
    return i;
}

qsizetype IniFile::findKey(const QString& section, const QString& key) const {
    const QString s = trimBlanks(section);
    const QString k = trimBlanks(key);
    bool inSection = false;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.kind == Kind::Section)
            inSection = sameName(l.name, s);
        else if (inSection && l.kind == Kind::Key && sameName(l.name, k))
            return i;
    }
    return -1;
}

bool IniFile::hasSection(const QString& section) const {
    return findSection(section) >= 0;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return findKey(section, key) >= 0;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Line& l : lines_)
        if (l.kind == Kind::Section && !out.contains(l.name, Qt::CaseInsensitive)) out.append(l.name);
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    const QString s = trimBlanks(section);
    QStringList out;
    bool inSection = false;
    for (const Line& l : lines_) {
        if (l.kind == Kind::Section)
            inSection = sameName(l.name, s);
        else if (inSection && l.kind == Kind::Key && !out.contains(l.name, Qt::CaseInsensitive))
            out.append(l.name);
    }
    return out;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const qsizetype i = findKey(section, key);
    return i < 0 ? def : lines_[i].value;
}

std::optional<int> IniFile::parseInteger(QStringView v) {
    // Plain decimal only; toInt alone would also accept blanks inside.
    const qsizetype p = (v.startsWith(u'-') || v.startsWith(u'+')) ? 1 : 0;
    if (p == v.size()) return std::nullopt;
    for (qsizetype j = p; j < v.size(); ++j)
        if (v[j] < u'0' || v[j] > u'9') return std::nullopt;
    bool ok = false;
    const int n = v.toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const qsizetype i = findKey(section, key);
    if (i < 0) return def;
    return parseInteger(lines_[i].value).value_or(def);
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::insertLine(qsizetype at, Line line) {
    // The line before the new one may be an unterminated last line.
    if (at > 0 && lines_[at - 1].eol.isEmpty()) lines_[at - 1].eol = kCrLf;
    lines_.insert(at, std::move(line));
}

bool IniFile::prepareWrite() {
    // Changes gathered for one save build on each other.
    if (deferred_) return readable_;
    // A write starts from the disk, held or not.
    if (LookupHold::Found* held = LookupHold::found()) held->checkedIni.remove(path_);
    reload();
    if (!readable_) return false;
    return true;
}

bool IniFile::beginChanges() {
    deferred_ = false;
    if (!prepareWrite()) return false;
    deferred_ = true;
    deferredChanged_ = false;
    beforeChanges_ = lines_;
    return true;
}

bool IniFile::saveChanges() {
    if (!deferred_) return false;
    deferred_ = false;
    if (!deferredChanged_) return true;
    // Changes that cancel out (a list written back as it was) save nothing.
    const auto same = [](const QList<Line>& a, const QList<Line>& b) {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].raw != b[i].raw || a[i].eol != b[i].eol) return false;
        return true;
    };
    if (same(lines_, beforeChanges_)) return true;
    if (save()) return true;
    lines_ = beforeChanges_;
    return false;
}

bool IniFile::save() {
    if (deferred_) {
        deferredChanged_ = true;
        return true;
    }
    QByteArray bytes;
    for (const Line& l : lines_) bytes += l.raw + l.eol;
    const qint64 writtenAt = nowNs();
    // Settings and the registry file: nobody else may rewrite them, whatever the umask.
    const DurableWrite w = WriteFileDurably(path_, bytes, {.ownerWritesOnly = true});
    if (!w) {
        error_ = w.reason;
        return false;
    }
    cache().store(path_, {stampOf(path_), writtenAt, bytes, lines_});
    return true;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (!isStorableSection(section) || !isStorableKey(key) || !isStorableValue(value)) {
        error_ = QStringLiteral("text cannot be stored in an INI file");
        return false;
    }
    if (!prepareWrite()) return false;
    const QList<Line> before = lines_;
    const QString k = trimBlanks(key);
    const qsizetype at = findKey(section, key);
    if (at >= 0) {
        // Rewriting the same value leaves the line (and its spacing) alone.
        if (lines_[at].value == trimBlanks(value)) return true;
        // Keep the spelling of the stored key name.
        Line line = makeLine(lines_[at].name + u'=' + value);
        line.eol = lines_[at].eol.isEmpty() ? kCrLf : lines_[at].eol;
        lines_[at] = std::move(line);
    } else {
        const qsizetype header = findSection(section);
        if (header >= 0) {
            // After the last key of the section, so trailing blank lines and
            // comments stay between it and the next section.
            const qsizetype end = sectionEnd(header);
            qsizetype pos = header + 1;
            for (qsizetype i = header + 1; i < end; ++i)
                if (lines_[i].kind == Kind::Key) pos = i + 1;
            insertLine(pos, makeLine(k + u'=' + value));
        } else {
            insertLine(lines_.size(), makeLine(u'[' + trimBlanks(section) + u']'));
            insertLine(lines_.size(), makeLine(k + u'=' + value));
        }
    }
    if (save()) return true;
    lines_ = before;
    return false;
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::addSection(const QString& section) {
    if (!isStorableSection(section)) {
        error_ = QStringLiteral("text cannot be stored in an INI file");
        return false;
    }
    if (!prepareWrite()) return false;
    if (findSection(section) >= 0) return true;
    const QList<Line> before = lines_;
    insertLine(lines_.size(), makeLine(u'[' + trimBlanks(section) + u']'));
    if (save()) return true;
    lines_ = before;
    return false;
}

bool IniFile::eraseKey(const QString& section, const QString& key) {
    if (!prepareWrite()) return false;
    if (findKey(section, key) < 0) return true;
    const QList<Line> before = lines_;
    while (true) {
        const qsizetype at = findKey(section, key);
        if (at < 0) break;
        lines_.removeAt(at);
    }
    if (save()) return true;
    lines_ = before;
    return false;
}

bool IniFile::eraseSection(const QString& section) {
    if (!prepareWrite()) return false;
    if (findSection(section) < 0) return true;
    const QList<Line> before = lines_;
    while (true) {
        const qsizetype header = findSection(section);
        if (header < 0) break;
        lines_.remove(header, sectionEnd(header) - header);
    }
    if (save()) return true;
    lines_ = before;
    return false;
}
