/*
 * Reads a compiled HTML help file through chmlib, which is loaded at runtime from libchm.so.1, and
 * builds a keyword index from its root-level .hhk sitemap. The constructor opens the file,
 * enumerates its objects to find that sitemap, reads it with readObject and parses it with
 * ParseSitemap. findKeyword then looks up the page path for a keyword in the parsed list. Object
 * counts, object sizes and path lengths are bounded, and text is decoded as UTF-8, falling back to
 * GB18030.
 */
#include "core/HelpCHM.h"

#include <chm_lib.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include "core/RunState.h"
#include "platform/LoadedLibrary.h"

// Returns the UTF-8 decoding when it had no errors; otherwise returns the GB18030 decoding if that
// codec exists, else the flawed UTF-8 result.
QString DecodeHelpText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError()) return s;
    // Sitemaps and pages written by other tools are often in the Chinese code page.
    QStringDecoder gb("GB18030");
    return gb.isValid() ? QString(gb.decode(bytes)) : s;
}

namespace {

// chmlib is opened when help is first read, not linked: the program's start
// need not load it.
struct ChmApi {
    bool ok = false;
    decltype(&::chm_open) open = nullptr;
    decltype(&::chm_close) close = nullptr;
    decltype(&::chm_enumerate) enumerate = nullptr;
    decltype(&::chm_resolve_object) resolve_object = nullptr;
    decltype(&::chm_retrieve_object) retrieve_object = nullptr;
};

const ChmApi& chm() {
    // Built once on first use. ok takes lib.ok() after all five lookups, and the constructor
    // checks it before calling any pointer.
    static const ChmApi api = [] {
        ChmApi a;
        LoadedLibrary lib("libchm.so.1");
        lib.get(a.open, "chm_open");
        lib.get(a.close, "chm_close");
        lib.get(a.enumerate, "chm_enumerate");
        lib.get(a.resolve_object, "chm_resolve_object");
        lib.get(a.retrieve_object, "chm_retrieve_object");
        a.ok = lib.ok();
        return a;
    }();
    return api;
}

// The entities a sitemap value may hold: the named four and numeric ones.
QString unescape(const QString& s) {
    // Text without '&' cannot hold an entity and is returned unchanged.
    if (!s.contains(u'&')) return s;
    static const QRegularExpression entity(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|amp|lt|gt|quot|apos);"));
    QString out;
    qsizetype last = 0;
    for (auto it = entity.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        // Copies the plain text between the previous match and this one before appending the
        // decoded entity.
        out += s.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString e = m.captured(1);
        if (e == QLatin1String("amp"))
            out += u'&';
        else if (e == QLatin1String("lt"))
            out += u'<';
        else if (e == QLatin1String("gt"))
            out += u'>';
        else if (e == QLatin1String("quot"))
            out += u'"';
        else if (e == QLatin1String("apos"))
            out += u'\'';
        else {
            bool ok = false;
            const bool hex = e.size() > 1 && (e[1] == u'x' || e[1] == u'X');
            const uint code = hex ? e.mid(2).toUInt(&ok, 16) : e.mid(1).toUInt(&ok, 10);
            // Zero, values above U+10FFFF and surrogates are kept literally. For example,
            // "&#x4E2D;" gives e = "#x4E2D", hex is true, and 0x4E2D becomes one character;
            // "&#55296;" (0xD800) stays as written.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
            } else {
                out += m.captured(0);
            }
        }
    }
    out += s.mid(last);
    return out;
}

// Drops any fragment, turns backslashes into slashes and adds a leading slash. For example,
// "html\a.htm#top" becomes "/html/a.htm".
QString objectPath(QString local) {
    const int hash = local.indexOf(u'#');
    if (hash >= 0) local.truncate(hash);
    local.replace(u'\\', u'/');
    if (!local.startsWith(u'/')) local.prepend(u'/');
    return local;
}

struct Enum {
    QString hhk;
    int seen = 0;
};

int findIndexFile(chmFile*, chmUnitInfo* ui, void* context) {
    auto* e = static_cast<Enum*>(context);
    if (++e->seen > HelpCHM::kMaxObjects) return CHM_ENUMERATOR_FAILURE;
    const QString path = QString::fromUtf8(ui->path, int(qstrnlen(ui->path, CHM_MAX_PATHLEN)));
    if (path.endsWith(QLatin1String(".hhk"), Qt::CaseInsensitive) && path.count(u'/') == 1) {
        e->hhk = path;
        return CHM_ENUMERATOR_SUCCESS;
    }
    return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

QList<HelpIndexEntry> ParseSitemap(const QByteArray& html, int limit) {
    static const QRegularExpression param(
        QStringLiteral("<param\\s+name\\s*=\\s*\"([^\"]*)\"\\s+value\\s*=\\s*\"([^\"]*)\"[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    QList<HelpIndexEntry> out;
    const QString text = DecodeHelpText(html);
    // Objects are cut out with plain searches: an unclosed OBJECT ends the
    // scan instead of making every later one search to the end again.
    qsizetype at = 0;
    // limit caps the number of entries kept; at moves past the 9 characters of "</object>" so the
    // next search starts after this object.
    while (out.size() < limit) {
        const qsizetype open = text.indexOf(QLatin1String("<object"), at, Qt::CaseInsensitive);
        if (open < 0) break;
        const qsizetype close = text.indexOf(QLatin1String("</object>"), open, Qt::CaseInsensitive);
        if (close < 0) break;
        at = close + 9;
        const QString body = text.mid(open, close - open);
        HelpIndexEntry e;
        for (auto p = param.globalMatch(body); p.hasNext();) {
            const auto m = p.next();
            const QString name = m.captured(1).trimmed();
            // Only the first Name and the first non-blank Local of an object count; later params
            // are ignored.
            if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && e.keyword.isEmpty())
                e.keyword = unescape(m.captured(2));
            else if (name.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0 && e.local.isEmpty() &&
                     !m.captured(2).trimmed().isEmpty())
                e.local = objectPath(unescape(m.captured(2).trimmed()));
        }
        // Objects lacking a non-blank keyword or a page are dropped.
        if (!e.keyword.trimmed().isEmpty() && !e.local.isEmpty()) out.append(e);
    }
    return out;
}

HelpCHM::HelpCHM(const QString& path) {
    // A missing file or an unloadable chmlib leaves h_ null and index_ empty, so every lookup
    // fails.
    if (!QFile::exists(path) || !chm().ok) return;
    h_ = chm().open(QFile::encodeName(path).constData());
    if (!h_) return;
    Enum e;
    chm().enumerate(h_, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, findIndexFile, &e);
    if (e.hhk.isEmpty()) return;
    if (const std::optional<QByteArray> hhk = readObject(e.hhk)) index_ = ParseSitemap(*hhk);
}

HelpCHM::~HelpCHM() {
    if (h_) chm().close(h_);
}

std::optional<QByteArray> HelpCHM::readObject(const QString& path) const {
    if (!h_) return std::nullopt;
    const QByteArray name = objectPath(path).toUtf8();
    // Names longer than chmlib's path limit are refused before resolving.
    if (name.size() > CHM_MAX_PATHLEN) return std::nullopt;
    chmUnitInfo ui{};
    if (chm().resolve_object(h_, name.constData(), &ui) != CHM_RESOLVE_SUCCESS) return std::nullopt;
    // Oversized objects are refused before the buffer is allocated.
    if (ui.length > LONGUINT64(kMaxObjectBytes)) return std::nullopt;
    QByteArray bytes(qsizetype(ui.length), Qt::Uninitialized);
    if (ui.length == 0) return bytes;
    const LONGINT64 got =
        chm().retrieve_object(h_, &ui, reinterpret_cast<unsigned char*>(bytes.data()), 0, LONGINT64(ui.length));
    // A short read yields no data rather than a partial buffer.
    if (got != LONGINT64(ui.length)) return std::nullopt;
    return bytes;
}

std::optional<QString> HelpCHM::findKeyword(const QString& keyword) const {
    const QString k = keyword.trimmed();
    if (k.isEmpty()) return std::nullopt;
    // Keywords are compared trimmed and case-insensitively; the first entry in sitemap order wins.
    for (const HelpIndexEntry& e : index_)
        if (e.keyword.trimmed().compare(k, Qt::CaseInsensitive) == 0) return e.local;
    return std::nullopt;
}

QString HelpFilePath() {
    return programConfig().path(QStringLiteral("help.chm"));
}
