/*
 * Reads and writes the files that installer and uninstaller share. Script lines are split at their
 * first two blanks, and their paths are confined to the install folder. The manifest's tagged,
 * tab-separated records are written, parsed and merged, and an unfinished run's marker is read
 * line by line into the same form. DescribeFile records a file's size, SHA-256 and, for
 * Options.ini, a settings digest. FileMatches later compares a file on disk against such a record.
 */
#include "installer/SetupFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "platform/BoundedFile.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"

// Only the first two blanks split, so the path keeps any later ones: "a exe b c/d" gives name "a",
// type "exe", path "b c/d".
std::optional<ScriptLine> ParseScriptLine(const QString& line) {
    const qsizetype first = line.indexOf(u' ');
    if (first < 0) return std::nullopt;
    const qsizetype second = line.indexOf(u' ', first + 1);
    if (second < 0) return std::nullopt;
    return ScriptLine{line.left(first), line.mid(first + 1, second - first - 1), line.mid(second + 1)};
}

QList<ScriptLine> ReadInstallScript(const QByteArray& bytes) {
    QList<ScriptLine> out;
    // CR and LF never occur inside a GBK character.
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r')) raw.chop(1);
        if (raw.isEmpty()) continue;
        if (auto l = ParseScriptLine(fromGbk(raw))) out.append(*l);
        else out.append(ScriptLine{fromGbk(raw), {}, {}});  // kept, so it fails visibly
    }
    return out;
}

QByteArray WriteInstallScript(const QList<ScriptLine>& lines) {
    QByteArray out;
    // Each line is GBK with CR LF, which ReadInstallScript strips again.
    for (const ScriptLine& l : lines) out += toGbk(l.name + u' ' + l.type + u' ' + l.path) + "\r\n";
    return out;
}

QString PayloadEntryName(const QString& name, const QString& type) {
    return (name + u'.' + type).toLower();
}

// For example, "bin\\a.exe" becomes "bin/a.exe". "a//b" and "a/" are refused for their empty part,
// "C:x" for its ':' and "../x" for its "..".
QString ConfinedPath(const QString& path) {
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.isEmpty() || p.startsWith(u'/') || p.contains(u':')) return {};
    for (QChar c : p)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return {};
    const QStringList parts = p.split(u'/');
    for (const QString& part : parts)
        if (part.isEmpty() || part == u"." || part == u"..") return {};
    return parts.join(u'/');
}

// Anchored and case-insensitive over the whole confined path: "SdbFile/QLR3.txt" and anything
// below "cylib/" match, while "sdbfile/qlr9.txt" does not.
bool IsUserDataPath(const QString& p) {
    static const QRegularExpression user(
        QStringLiteral("^(options\\.ini|cylib/.*|userfile/.*|sdbfile/(usercyname|foodrank|ryrni)\\.[^/]*|"
                       "sdbfile/qlr[1-8]\\.txt)$"),
        QRegularExpression::CaseInsensitiveOption);
    return user.match(p).hasMatch();
}

// Only copies the nine keys; nothing is checked here.
SetupSettings SetupSettings::read(const QString& iniPath) {
    const IniFile ini(iniPath);
    auto v = [&](const char* s, const char* k) { return ini.readString(QString::fromLatin1(s), QString::fromLatin1(k)); };
    SetupSettings s;
    s.caption = v("Form", "Caption");
    s.serial = v("Form", "Serial");
    s.version = v("Form", "Version");
    s.agreement = v("Form", "SQXY");
    s.desktopLink = v("Form", "desKtopLink");
    s.dirName = v("SetupDir", "DirName");
    s.setupPath = v("SetupDir", "SetupPath");
    s.fileName = v("Run", "FileName");
    s.requiredMb = v("Run", "RJSize");
    return s;
}

QString DisplayVersionOf(const QString& serial) {
    static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
    if (!eight.match(serial).hasMatch()) return serial;
    QStringList parts;
    // toInt drops leading zeros, so the pair "00" gives "0".
    for (int i = 0; i < 8; i += 2) parts << QString::number(serial.mid(i, 2).toInt());
    return parts.join(u'.');
}

// --- Manifest ----------------------------------------------------------------------

const ManifestFile* InstallManifest::find(const QString& path) const {
    // Exact, case-sensitive comparison; the first record with the path wins.
    for (const ManifestFile& f : files)
        if (f.path == path) return &f;
    return nullptr;
}

namespace {
constexpr char kManifestHead[] = "Sotra install manifest 1\n";
}

QByteArray InstallManifest::toBytes() const {
    return kManifestHead + recordLines();
}

// On a conflict this manifest's record stays. Files match by exact path, registry values by key
// and name without regard to case, and folders and caches exactly. ownFolder holds when either
// side has it.
void InstallManifest::merge(const InstallManifest& other) {
    for (const ManifestFile& f : other.files)
        if (!find(f.path)) files.append(f);
    for (const ManifestValue& v : other.values) {
        bool known = false;
        for (const ManifestValue& w : std::as_const(values))
            known = known || (w.key.compare(v.key, Qt::CaseInsensitive) == 0 && w.name.compare(v.name, Qt::CaseInsensitive) == 0);
        if (!known) values.append(v);
    }
    for (const QString& d : other.folders)
        if (!folders.contains(d)) folders << d;
    for (const QString& c : other.madeCaches)
        if (!madeCaches.contains(c)) madeCaches << c;
    ownFolder = ownFolder || other.ownFolder;
}

QByteArray InstallManifest::recordLines() const {
    QByteArray out;
    if (ownFolder) out += "O\town\n";
    // Tabs and line ends cannot occur in the fields we write (paths are
    // confined, registry values come from our own settings).
    for (const ManifestFile& f : files) {
        // An S line directly follows the F line of the same path, which is the only place parse
        // accepts it.
        out += "F\t" + QByteArray::number(f.size) + '\t' + f.sha256 + '\t' + f.path.toUtf8() + '\n';
        if (!f.settings.isEmpty()) out += "S\t" + f.settings + '\t' + f.path.toUtf8() + '\n';
    }
    for (const ManifestValue& v : values)
        out += "R\t" + v.key.toUtf8() + '\t' + v.name.toUtf8() + '\t' + v.value.toUtf8() + '\n';
    for (const QString& d : folders) out += "D\t" + d.toUtf8() + '\n';
    for (const QString& c : madeCaches) out += "C\t" + c.toUtf8() + '\n';
    return out;
}

// The first line must equal the head exactly. Each later line is told apart by its tag and field
// count. Empty lines, such as the one after the final '\n', are passed over, and any other unknown
// line rejects the whole text. The sha256 and settings fields are checked only for 64 characters.
std::optional<InstallManifest> InstallManifest::parse(const QByteArray& bytes) {
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.first() + '\n' != kManifestHead) return std::nullopt;
    InstallManifest m;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split('\t');
        if (f.size() == 4 && f[0] == "F") {
            bool ok = false;
            const qint64 size = f[1].toLongLong(&ok);
            if (!ok || size < 0 || f[2].size() != 64 || f[3].isEmpty()) return std::nullopt;
            m.files.append({QString::fromUtf8(f[3]), size, f[2], {}});
        } else if (f.size() == 3 && f[0] == "S" && f[1].size() == 64 && !m.files.isEmpty() &&
                   m.files.last().path == QString::fromUtf8(f[2])) {
            m.files.last().settings = f[1];
        } else if (f.size() == 4 && f[0] == "R") {
            m.values.append({QString::fromUtf8(f[1]), QString::fromUtf8(f[2]), QString::fromUtf8(f[3])});
        } else if (f.size() == 2 && f[0] == "D" && !f[1].isEmpty()) {
            m.folders.append(QString::fromUtf8(f[1]));
        } else if (f.size() == 2 && f[0] == "C" && f[1].startsWith('/')) {
            m.madeCaches.append(QString::fromUtf8(f[1]));
        } else if (f.size() == 2 && f[0] == "O" && f[1] == "own") {
            m.ownFolder = true;
        } else if (!lines[i].isEmpty()) {
            return std::nullopt;
        }
    }
    return m;
}

InstallManifest ReadPartialMark(const QString& mark) {
    const BoundedRead r = ReadFileBounded(mark, 16 << 20);
    // A mark larger than 16 MiB, unreadable, or without the head gives an empty manifest.
    if (r.status != BoundedReadStatus::Ok || !r.bytes.startsWith(kPartialMarkHead)) return {};
    // A line cut short by a full disk or a kill is dropped, not the rest.
    QByteArray lines = r.bytes.mid(qsizetype(sizeof kPartialMarkHead) - 1);
    // For example, with "installing\nF\t...\nR\t..." and no final '\n', the R line is dropped and
    // the F line kept.
    if (const qsizetype end = lines.lastIndexOf('\n'); end >= 0) lines.truncate(end + 1);
    else lines.clear();
    InstallManifest landed;
    // Each line is parsed alone behind the head, so a bad line drops only itself.
    for (const QByteArray& line : lines.split('\n'))
        if (auto m = InstallManifest::parse(kManifestHead + line)) {
            // Only the installation's own places: its folder, or absolute
            // paths the uninstall checks against the fixed names.
            m->files.removeIf([](const ManifestFile& f) { return !f.path.startsWith(u'/') && ConfinedPath(f.path).isEmpty(); });
            landed.merge(*m);
        }
    return landed;
}

InstallManifest ReadInstalledRecords(const QString& folder) {
    // cleanPath strips any trailing '/', so P ends in exactly one.
    const QString P = QDir::cleanPath(folder) + u'/';
    // An unfinished run's records are the newer ones.
    InstallManifest m = ReadPartialMark(P + QLatin1String(kPartialMarkName));
    if (const BoundedRead r = ReadFileBounded(P + QLatin1String(kManifestName), 16 << 20); r.status == BoundedReadStatus::Ok)
        m.merge(InstallManifest::parse(r.bytes).value_or(InstallManifest{}));
    return m;
}

namespace {
bool isSettingsFile(const QString& recordedPath) {
    return recordedPath.compare(QStringLiteral("Options.ini"), Qt::CaseInsensitive) == 0;
}

// Keys the program writes of its own accord.
bool isProgramState(const QString& section, const QString& key) {
    // Section and key compare in lower case.
    const QString s = section.toLower(), k = key.toLower();
    if (s == u"option") return k == u"reset";
    // The settings dialog's own bookkeeping: its last page and workspace count.
    if (s == u"sotraoption")
        return k.startsWith(QStringLiteral("savealter")) || k.startsWith(QStringLiteral("dialog")) || k == u"fielpath" ||
               k == u"page" || k == u"alter" || k == u"works";
    return s == u"windows" || s == u"swly";
}

// A key at the value the program reads when it is missing changes nothing.
bool isDefaultValue(const QString& section, const QString& key, const QString& value) {
    // The section name must match exactly, the key without regard to case and the value exactly.
    return section == u"参考摄入量" && key.compare(QStringLiteral("EnergyUnit"), Qt::CaseInsensitive) == 0 &&
           value == u"Kcal";
}
}  // namespace

// Sections and keys are lowercased, values kept as they are. Sorting makes the order of sections
// and keys irrelevant, and identical lines count once. The hex digest has the 64 characters parse
// requires of an S field.
QByteArray SettingsDigest(const QString& iniPath) {
    const IniFile ini(iniPath);
    QStringList lines;
    for (const QString& section : ini.sections())
        for (const QString& key : ini.keys(section))
            if (const QString value = ini.readString(section, key);
                !isProgramState(section, key) && !isDefaultValue(section, key, value))
                lines << section.toLower() + u'\t' + key.toLower() + u'\t' + value;
    lines.sort();
    lines.removeDuplicates();
    return QCryptographicHash::hash(lines.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex();
}

std::optional<ManifestFile> DescribeOpenFile(int fd, const QString& absolutePath, const QString& recordedPath) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    QFile f;
    // A dup is handed to QFile, so closing it leaves the caller's fd open.
    if (!f.open(::dup(fd), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return std::nullopt;
    ManifestFile out{recordedPath, f.size(), hash.result().toHex(), {}};
    // The settings digest reads the file again by its path.
    if (isSettingsFile(recordedPath)) out.settings = SettingsDigest(absolutePath);
    return out;
}

std::optional<ManifestFile> DescribeFile(const QString& absolutePath, const QString& recordedPath) {
    // Opened without following a link, then checked on the open file.
    const int fd = ::open(QFile::encodeName(absolutePath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    auto out = DescribeOpenFile(fd, absolutePath, recordedPath);
    ::close(fd);
    return out;
}

bool DescriptionMatches(const ManifestFile& now, const ManifestFile& recorded) {
    if (now.size == recorded.size && now.sha256 == recorded.sha256) return true;
    // The settings digest counts only when one was recorded; any other file must match by size and
    // hash.
    return !recorded.settings.isEmpty() && now.settings == recorded.settings;
}

bool FileMatches(const QString& absolutePath, const ManifestFile& recorded) {
    // A missing file, a link or anything but a plain file never matches.
    const auto now = DescribeFile(absolutePath, recorded.path);
    return now && DescriptionMatches(*now, recorded);
}
