#include "platform/RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"

namespace {

// Registry names and values may hold text an INI line cannot carry ('=' in a
// value name, ']' in a key, blanks at the ends, line breaks). Such characters
// are stored as %XX; '%' itself too, so the mapping is reversible.
bool needsEscape(QChar c, qsizetype pos, qsizetype size, QStringView specials) {
    const char16_t u = c.unicode();
    if (u == u'%' || u < 0x20 || u == 0x7F || specials.contains(c)) return true;
    const bool edge = pos == 0 || pos == size - 1;
    return edge && (u == u' ' || u == u';' || u == u'[');
}

QString escape(QStringView text, QStringView specials) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (needsEscape(c, i, text.size(), specials))
            out += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
        else
            out += c;
    }
    return out;
}

QString unescape(QStringView text) {
    const auto hex = [](QChar c) { return QStringView(u"0123456789ABCDEFabcdef").contains(c); };
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size() && hex(text[i + 1]) && hex(text[i + 2])) {
            out += QChar(text.sliced(i + 1, 2).toUShort(nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "\Software\\MELVO\" and "Software\MELVO" name the same key.
QString normalKey(const QString& key) {
    const QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

QString sectionOf(const QString& key) {
    return escape(normalKey(key), u"]");
}
QString keyOf(const QString& name) {
    return escape(name, u"=");
}
QString valueOf(const QString& value) {
    return escape(value, u"");
}

}  // namespace

RegistryStore::RegistryStore() : path_(defaultPath()) {}

RegistryStore::RegistryStore(const QString& filePath) : path_(filePath) {}

QString RegistryStore::defaultPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(base).absoluteFilePath(QStringLiteral("Sotra/Registry.ini"));
}

bool RegistryStore::keyExists(const QString& key) const {
    if (normalKey(key).isEmpty()) return false;
    return IniFile(path_).hasSection(sectionOf(key));
}

bool RegistryStore::createKey(const QString& key) {
    if (normalKey(key).isEmpty()) return false;
    MakeOwnerWritableFolders(QFileInfo(path_).absolutePath());
    return IniFile(path_).addSection(sectionOf(key));
}

bool RegistryStore::deleteKey(const QString& key) {
    const QString k = normalKey(key);
    if (k.isEmpty()) return false;
    IniFile ini(path_);
    const QString below = sectionOf(k) + u'\\';
    for (const QString& s : ini.sections()) {
        if (s.compare(sectionOf(k), Qt::CaseInsensitive) == 0 || s.startsWith(below, Qt::CaseInsensitive))
            if (!ini.eraseSection(s)) return false;
    }
    return true;
}

bool RegistryStore::valueExists(const QString& key, const QString& name) const {
    return readString(key, name).has_value();
}

std::optional<QString> RegistryStore::readString(const QString& key, const QString& name) const {
    if (normalKey(key).isEmpty() || name.isEmpty()) return std::nullopt;
    const IniFile ini(path_);
    if (!ini.hasKey(sectionOf(key), keyOf(name))) return std::nullopt;
    return unescape(ini.readString(sectionOf(key), keyOf(name)));
}

bool RegistryStore::writeString(const QString& key, const QString& name, const QString& value) {
    if (normalKey(key).isEmpty() || name.isEmpty()) return false;
    MakeOwnerWritableFolders(QFileInfo(path_).absolutePath());
    return IniFile(path_).writeString(sectionOf(key), keyOf(name), valueOf(value));
}

bool RegistryStore::deleteValue(const QString& key, const QString& name) {
    if (normalKey(key).isEmpty() || name.isEmpty()) return false;
    return IniFile(path_).eraseKey(sectionOf(key), keyOf(name));
}

bool RegistryStore::replaceValues(const QString& key, const QList<std::pair<QString, QString>>& values) {
    if (normalKey(key).isEmpty()) return false;
    for (const auto& v : values)
        if (v.first.isEmpty()) return false;
    MakeOwnerWritableFolders(QFileInfo(path_).absolutePath());
    IniFile ini(path_);
    if (!ini.beginChanges()) return false;
    const QString section = sectionOf(key);
    // The same steps as one change after another, so the text comes out the same.
    bool ok = ini.addSection(section);
    for (const QString& k : ini.keys(section)) ok = ok && ini.eraseKey(section, k);
    for (const auto& [name, value] : values) ok = ok && ini.writeString(section, keyOf(name), valueOf(value));
    return ini.saveChanges() && ok;
}

QStringList RegistryStore::valueNames(const QString& key) const {
    QStringList out;
    if (normalKey(key).isEmpty()) return out;
    for (const QString& k : IniFile(path_).keys(sectionOf(key))) out.append(unescape(k));
    return out;
}
