#pragma once
// The per-user registry of the program: keys such as
// "Software\MELVO\Shell\OpenFileList1" holding named string values, kept in
// one INI file under the user's config folder ($XDG_CONFIG_HOME/Sotra/).
//
// Key paths use backslashes and match without regard to case, as do value
// names. Values are listed in the order they were first written; rewriting a
// value keeps its place, deleting and writing it again moves it to the end.
// Every change is written at once and atomically; a change that cannot be
// written returns false and leaves the store as it was.
#include <QString>
#include <QList>
#include <QStringList>
#include <utility>
#include <optional>

class RegistryStore {
public:
    // The store of the current user (defaultPath()).
    RegistryStore();
    explicit RegistryStore(const QString& filePath);

    // $XDG_CONFIG_HOME/Sotra/Registry.ini, read from the environment on each call.
    static QString defaultPath();
    const QString& filePath() const { return path_; }

    bool keyExists(const QString& key) const;
    // Opens the key, creating it (with its folder and file) when missing.
    bool createKey(const QString& key);
    // Deletes the key with its values and all keys below it.
    bool deleteKey(const QString& key);

    bool valueExists(const QString& key, const QString& name) const;
    // The value; nullopt when the key or value is missing.
    std::optional<QString> readString(const QString& key, const QString& name) const;
    // Creates the key when needed. Value names may hold any text but must not
    // be empty; values may hold any text.
    bool writeString(const QString& key, const QString& name, const QString& value);
    // True also when there was no such value.
    bool deleteValue(const QString& key, const QString& name);
    // Every value of the key replaced by `values`, in their order, in one
    // atomic write; the key is created when missing, the lines around its
    // values stay.
    bool replaceValues(const QString& key, const QList<std::pair<QString, QString>>& values);
    // Value names of the key in listing order; empty for a missing key.
    QStringList valueNames(const QString& key) const;

private:
    QString path_;
};
