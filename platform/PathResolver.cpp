#include "platform/PathResolver.h"

#include <QDir>
#include <QFileInfo>

#include "platform/LookupHold.h"

QStringList SplitStoredPath(const QString& stored) {
    QString s = stored;
    s.replace(u'\\', u'/');
    QStringList parts;
    for (const QString& p : s.split(u'/', Qt::SkipEmptyParts))
        if (p != u".") parts << p;
    return parts;
}

QString StoredFileName(const QString& stored) {
    QString s = stored;
    s.replace(u'\\', u'/');
    const QString name = s.mid(s.lastIndexOf(u'/') + 1);
    if (name == u"." || name == u"..") return {};
    return name;
}

namespace {

QString withSlash(const QString& folder) {
    QString f = folder;
    f.replace(u'\\', u'/');
    if (!f.isEmpty() && !f.endsWith(u'/')) f += u'/';
    return f;
}

bool endsWithSeparator(const QString& s) {
    return s.endsWith(u'/') || s.endsWith(u'\\');
}

// The on-disk name of `part` inside `dir` (with trailing '/'), or empty.
QString matchPart(const QString& dir, const QString& part) {
    if (QFileInfo::exists(dir + part)) return part;
    const QStringList names = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QString best;
    for (const QString& n : names) {
        if (n.compare(part, Qt::CaseInsensitive) != 0) continue;
        if (best.isNull() || n < best) best = n;
    }
    return best;
}

// Walks the parts; `found` tells how many leading parts exist on disk.
QString walk(const QString& folder, const QString& relative, int* found, int* total) {
    const QStringList parts = SplitStoredPath(relative);
    *total = static_cast<int>(parts.size());
    *found = 0;
    if (parts.contains(QStringLiteral(".."))) return {};
    QString path = withSlash(folder);
    bool existing = true;
    for (int i = 0; i < parts.size(); ++i) {
        QString name = existing ? matchPart(path, parts[i]) : QString();
        if (name.isEmpty()) {
            existing = false;
            name = parts[i];
        } else {
            ++*found;
        }
        path += name;
        if (i + 1 < parts.size()) path += u'/';
    }
    if (!parts.isEmpty() && endsWithSeparator(relative)) path += u'/';
    return path;
}

}  // namespace

QString FindPathNoCase(const QString& folder, const QString& relative) {
    int found = 0, total = 0;
    const QString path = walk(folder, relative, &found, &total);
    if (path.isEmpty() || found != total) return {};
    if (total == 0 && !QFileInfo::exists(path)) return {};
    return path;
}

QString ResolvePath(const QString& folder, const QString& relative) {
    LookupHold::Found* held = LookupHold::found();
    QString key;
    if (held) {
        key = folder + u'\n' + relative;
        const auto it = held->resolved.constFind(key);
        if (it != held->resolved.constEnd()) return *it;
    }
    int found = 0, total = 0;
    QString path = walk(folder, relative, &found, &total);
    if (held) held->resolved.insert(key, path);
    return path;
}
