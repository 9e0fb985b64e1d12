#pragma once
// The help file help.chm: opened with chmlib, its keyword index read from
// the .hhk inside, topics read as bytes. Every size taken from the file is
// bounded before anything is allocated.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct chmFile;

// A text of the help file: UTF-8, else the Chinese code page (GB18030).
QString DecodeHelpText(const QByteArray& bytes);

struct HelpIndexEntry {
    QString keyword;
    QString local;  // object path inside the file, "/t01.html"
};

class HelpCHM {
public:
    // Larger objects are refused: the file is damaged or not ours.
    static constexpr qint64 kMaxObjectBytes = 4 * 1024 * 1024;
    static constexpr int kMaxIndexEntries = 20000;
    static constexpr int kMaxObjects = 100000;

    explicit HelpCHM(const QString& path);
    ~HelpCHM();
    HelpCHM(const HelpCHM&) = delete;
    HelpCHM& operator=(const HelpCHM&) = delete;

    bool isOpen() const { return h_ != nullptr; }
    // The object's bytes; nullopt when missing, too large or unreadable.
    std::optional<QByteArray> readObject(const QString& path) const;
    // The keyword index in file order (empty without a readable .hhk).
    const QList<HelpIndexEntry>& index() const { return index_; }
    // The topic of a keyword; the match ignores surrounding blanks and letter case.
    std::optional<QString> findKeyword(const QString& keyword) const;

private:
    chmFile* h_ = nullptr;
    QList<HelpIndexEntry> index_;
};

// Reads the entries of a sitemap (.hhk/.hhc): each OBJECT's "Name" and
// "Local" parameters, at most `limit` entries.
QList<HelpIndexEntry> ParseSitemap(const QByteArray& html, int limit = HelpCHM::kMaxIndexEntries);

// The help file of the program folder.
QString HelpFilePath();
