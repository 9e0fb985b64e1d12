#pragma once
// An INI settings file with the behaviour of the Windows private-profile
// functions that the stored files were written with:
//  - section and key names match without regard to case; the first match in
//    file order wins;
//  - names and values are trimmed of blanks and tabs at both ends;
//  - lines that are not a section header or a "key=value" line (blank lines,
//    ";" comments, anything else) are kept in their place; lines the object
//    does not change are written back byte for byte;
//  - text is GBK (GB18030) through TextCodec; new lines end in CRLF;
//  - a missing file reads as empty, and the first write creates it (the
//    folder must exist);
//  - every write reads the file afresh, applies the change and replaces the
//    file atomically and durably (WriteFileDurably), so another reader sees
//    it at once. A write that fails (a full disk too) returns false with the
//    reason and leaves both the file and the object as they were;
//  - a file larger than kMaxBytes is refused unread: it reads as empty,
//    takes no writes, and errorString() says why;
//  - a file is parsed once per process and kept until it changes on disk:
//    opening it again costs a stat (and, right after a change, a read and a
//    compare of its bytes), never a parse of unchanged text;
//  - under a LookupHold a file checked once is not looked at again;
//  - a new file created in a folder closed to others is closed to them too
//    (mode 0600).
// Names and values holding CR, LF or NUL are refused, as are section names
// holding ']' and key names holding '=' or starting with '[' or ';' (they
// could not be read back).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class IniFile {
public:
    explicit IniFile(const QString& path);

    // No settings file comes near this; a bigger one is not read.
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    const QString& path() const { return path_; }

    // Reads the file again; false (and empty content) when it exists but
    // cannot be read. The constructor does this once.
    bool reload();

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    // Distinct section names in file order, as first spelt.
    QStringList sections() const;
    // Distinct key names of a section in file order (all sections of that
    // name, first spelling kept).
    QStringList keys(const QString& section) const;

    // The trimmed value; `def` when the key is missing. A key that is present
    // with an empty value reads as empty.
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // The value when it is an optional sign followed by decimal digits that fit
    // an int; `def` for anything else (missing, empty, "12abc", "abc", "1.5").
    int readInteger(const QString& section, const QString& key, int def) const;
    // readInteger(def ? 1 : 0) != 0: any non-zero number is true.
    bool readBool(const QString& section, const QString& key, bool def) const;

    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    // "1" / "0".
    bool writeBool(const QString& section, const QString& key, bool value);
    // Adds an empty section when none of that name exists.
    bool addSection(const QString& section);
    // Removes every line of the key in every section of that name.
    bool eraseKey(const QString& section, const QString& key);
    // Removes every section of that name with all its lines.
    bool eraseSection(const QString& section);

    // Several changes in one atomic write: beginChanges() reads the file
    // afresh; the writes that follow change only this object, and
    // saveChanges() replaces the file once (not at all when the text comes
    // out as it was).
    // A failed save returns false and leaves the file as it was and the
    // object as it was at beginChanges().
    bool beginChanges();
    bool saveChanges();

    // Test seam: every later write of the file at `path` fails as on a full
    // disk; reads work. An empty path ends it. (setWriteFailureAt.)
    static void setWriteFailure(const QString& path);

    // Why the last load or save failed.
    const QString& errorString() const { return error_; }

    // A value as readInteger takes it: an optional sign and decimal digits
    // that fit an int; nothing for anything else.
    static std::optional<int> parseInteger(QStringView value);

    // Whether a name or value could be stored (see above).
    static bool isStorableValue(QStringView value);
    static bool isStorableSection(QStringView section);
    static bool isStorableKey(QStringView key);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QByteArray raw;  // bytes of the line without its end
        QByteArray eol;  // "\r\n", "\n" or "" for an unterminated last line
        Kind kind = Kind::Other;
        QString name;   // section or key name, trimmed
        QString value;  // key value, trimmed
    };

    static Line parseLine(QByteArray raw, QByteArray eol);
    static Line makeLine(const QString& text);
    static QList<Line> parseAll(const QByteArray& bytes);
    // Index of the first key line, or -1.
    qsizetype findKey(const QString& section, const QString& key) const;
    qsizetype findSection(const QString& section) const;
    // One past the last line of the section that starts at `header`.
    qsizetype sectionEnd(qsizetype header) const;
    void insertLine(qsizetype at, Line line);
    bool save();
    bool refuseTooLarge();
    // Re-reads the file before a change; false when it cannot be read.
    bool prepareWrite();

    // Parsed files shared by every object of the process (IniFile.cpp).
    struct Cache;
    static Cache& cache();

    QString path_;
    QList<Line> lines_;
    bool readable_ = true;
    QString error_;
    // Between beginChanges() and saveChanges().
    bool deferred_ = false;
    bool deferredChanged_ = false;
    QList<Line> beforeChanges_;
};
