/*
 * Builds a renamed copy of each installed CJK source face that fontconfig lists, with a character
 * map that drops look-alike code points sharing a glyph with a commonly typed one, and registers
 * that copy with Qt as an application font. registerFamily asks copyFace for the regular and then
 * the bold face. copyFace locates the file, reads the face's tables, and rewrites cmap (readCmap,
 * withoutLookalikes, buildCmap) and name (buildName). It then reassembles the font file with fresh
 * checksums. Until copyFace has appended them to the new font, the tables are byte views into the
 * mapped source file.
 */
#include "reports/ReportFonts.h"

#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <vector>

#include <fontconfig/fontconfig.h>

namespace {

using CharMap = std::map<char32_t, quint32>;

// --- Big-endian bytes ----------------------------------------------------------------

quint32 u16(const QByteArray& b, qsizetype at) {
    // Reads past either end give 0 instead of failing, so a malformed offset reads as an empty
    // field; for example, at = size − 1 yields 0.
    if (at < 0 || at + 2 > b.size()) return 0;
    return quint32(quint8(b[at])) << 8 | quint8(b[at + 1]);
}
// Built from two u16 reads, so a partly out-of-range read yields zeros in the missing half.
quint32 u32(const QByteArray& b, qsizetype at) { return u16(b, at) << 16 | u16(b, at + 2); }
void put16(QByteArray& b, quint32 v) {
    b.append(char(v >> 8 & 0xFF));
    b.append(char(v & 0xFF));
}
void put32(QByteArray& b, quint32 v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
// Overwrites in place, high byte first, with no bounds check; callers must keep at + 4 within b.
void set32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i) & 0xFF);
}
// The first character lands in the high byte, so a std::map keyed by these values iterates tables
// in byte-wise tag order, which is the order the font's table directory needs.
quint32 tag(const char* t) {
    return quint32(quint8(t[0])) << 24 | quint32(quint8(t[1])) << 16 | quint32(quint8(t[2])) << 8 | quint8(t[3]);
}

// --- The character map ---------------------------------------------------------------

// Code points a user seldom types that the CJK faces draw with the glyph of
// one that is typed (the ideograph, the full-width form, the ideographic space).
bool lookalike(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FDF)       // CJK radicals supplement, Kangxi radicals
           || (c >= 0x3400 && c <= 0x4DBF)    // Extension A forms sharing a common ideograph's glyph
           || c == 0x2003 || c == 0x2035 || c == 0x2215 || c == 0x2329 || c == 0x232A || c == 0x301C;
}

// Drops a look-alike when a code point that is no look-alike reaches its glyph
// too. Only the basic plane counts: Qt looks no further when it maps back.
CharMap withoutLookalikes(const CharMap& map) {
    // Marks glyphs reached by at least one basic-plane code point that is no look-alike. If U+2F00
    // and U+4E00 shared a glyph, U+2F00 would be dropped; a look-alike whose glyph nothing typed
    // reaches stays.
    std::map<quint32, bool> typedGlyph;
    for (const auto& [c, g] : map)
        if (c <= 0xFFFF && !lookalike(c)) typedGlyph[g] = true;
    CharMap out;
    for (const auto& [c, g] : map)
        if (!lookalike(c) || !typedGlyph.count(g)) out.emplace(c, g);
    return out;
}

// The best Unicode subtable: format 12 (every plane) before format 4.
CharMap readCmap(const QByteArray& t) {
    // The header holds the record count at offset 2, with 8-byte encoding records from offset 4.
    // Only platform 0 (any encoding) and Windows encodings 1 and 10 count. Among equal ranks the
    // first record wins.
    CharMap map;
    const quint32 n = u16(t, 2);
    qsizetype best = -1;
    int bestRank = 0;
    for (quint32 i = 0; i < n; ++i) {
        const qsizetype rec = 4 + 8 * qsizetype(i);
        const quint32 platform = u16(t, rec), encoding = u16(t, rec + 2), offset = u32(t, rec + 4);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode) continue;
        const quint32 format = u16(t, offset);
        const int rank = format == 12 ? 2 : format == 4 ? 1 : 0;
        if (rank > bestRank) {
            bestRank = rank;
            best = offset;
        }
    }
    // No format 4 or 12 Unicode subtable gives an empty map, and copyFace then gives up.
    if (best < 0) return map;
    if (bestRank == 2) {
        // Format 12 keeps its group count at +12 and 12-byte groups from +16. A group array
        // running past the table, or a reversed or out-of-range group, empties the whole map.
        const quint32 groups = u32(t, best + 12);
        if (best + 16 + qsizetype(groups) * 12 > t.size()) return {};
        for (quint32 i = 0; i < groups; ++i) {
            const qsizetype gr = best + 16 + 12 * qsizetype(i);
            const quint32 first = u32(t, gr), last = u32(t, gr + 4), glyph = u32(t, gr + 8);
            if (last < first || last > 0x10FFFF) return {};
            // Glyphs rise with the code point: a group 0x41–0x43 starting at glyph 36 gives 36, 37
            // and 38.
            for (quint32 c = first; c <= last; ++c) map[c] = glyph + (c - first);
        }
        return map;
    }
    // Format 4 stores four parallel word arrays of segX2 bytes each (ends, then a 2-byte pad,
    // starts, deltas, range offsets), and all four must fit in the table.
    const quint32 segX2 = u16(t, best + 6);
    const qsizetype ends = best + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
    if (ranges + segX2 > t.size()) return {};
    for (quint32 s = 0; s < segX2; s += 2) {
        const quint32 end = u16(t, ends + s), start = u16(t, starts + s);
        const quint32 delta = u16(t, deltas + s), range = u16(t, ranges + s);
        // Stopping below 0xFFFF skips the closing sentinel segment.
        for (quint32 c = start; c <= end && c < 0xFFFF; ++c) {
            quint32 g;
            if (range == 0) {
                // The addition wraps at 65536. For example, start 0x20 with delta 0xFFE3 maps 0x20
                // to glyph 3.
                g = (c + delta) & 0xFFFF;
            } else {
                // The range offset counts bytes from its own word in the range-offset array. A
                // stored 0 means the code point has no glyph, so it is not entered.
                g = u16(t, ranges + s + range + 2 * (c - start));
                if (g != 0) g = (g + delta) & 0xFFFF;
            }
            if (g != 0) map[c] = g;
        }
    }
    return map;
}

QByteArray format4(const CharMap& map) {
    struct Segment {
        quint32 start, end;
        bool delta;
        std::vector<quint32> glyphs;
    };
    std::vector<Segment> segs;
    std::vector<std::pair<quint32, quint32>> bmp;
    for (const auto& [c, g] : map)
        if (c < 0xFFFF && g <= 0xFFFF) bmp.emplace_back(c, g);
    // Runs of consecutive code points; inside a run, stretches whose glyphs
    // follow the code points become delta segments when long enough to pay
    // for their own segment, the rest go into the glyph array.
    for (size_t i = 0; i < bmp.size();) {
        // Segments never span a gap in code points, so each run of consecutive code points is cut
        // up on its own.
        size_t runEnd = i + 1;
        while (runEnd < bmp.size() && bmp[runEnd].first == bmp[runEnd - 1].first + 1) ++runEnd;
        Segment array{0, 0, false, {}};
        auto flush = [&] {
            if (!array.glyphs.empty()) segs.push_back(array);
            array.glyphs.clear();
        };
        for (size_t j = i; j < runEnd;) {
            size_t k = j + 1;
            while (k < runEnd && bmp[k].second - bmp[k].first == bmp[j].second - bmp[j].first) ++k;
            // A stretch becomes a delta segment at five or more entries, or when it is the whole
            // run. For example, 0x41–0x47 with glyphs 3,4,5,6,7,20,9 gives a delta segment
            // 0x41–0x45 and an array segment 0x46–0x47 holding 20 and 9.
            if (k - j >= 5 || (j == i && k == runEnd)) {
                flush();
                segs.push_back({bmp[j].first, bmp[k - 1].first, true, {bmp[j].second}});
            } else {
                if (array.glyphs.empty()) array.start = bmp[j].first;
                for (size_t m = j; m < k; ++m) array.glyphs.push_back(bmp[m].second);
                array.end = bmp[k - 1].first;
            }
            j = k;
        }
        flush();
        i = runEnd;
    }
    // Format 4 must end with a 0xFFFF segment; its delta (0 − 0xFFFF) & 0xFFFF = 1 maps it to
    // glyph 0.
    segs.push_back({0xFFFF, 0xFFFF, true, {0}});
    const quint32 n = quint32(segs.size());
    size_t arrayWords = 0;
    for (const Segment& s : segs)
        if (!s.delta) arrayWords += s.glyphs.size();
    // The 16 bytes are the 14-byte header plus the pad word; each segment takes 8 bytes across the
    // four arrays, and each array-segment glyph takes 2.
    const size_t length = 16 + 8 * size_t(n) + 2 * arrayWords;
    if (length > 0xFFFF) return {};  // too big for its 16-bit length: format 12 alone serves
    // pow is the largest power of two not above n. For n = 5 this gives searchRange 8,
    // entrySelector 2 and rangeShift 2.
    quint32 pow = 1, log = 0;
    while (pow * 2 <= n) {
        pow *= 2;
        ++log;
    }
    QByteArray b;
    put16(b, 4);
    put16(b, quint32(length));
    put16(b, 0);
    put16(b, 2 * n);
    put16(b, 2 * pow);
    put16(b, log);
    put16(b, 2 * n - 2 * pow);
    for (const Segment& s : segs) put16(b, s.end);
    put16(b, 0);
    for (const Segment& s : segs) put16(b, s.start);
    for (const Segment& s : segs) put16(b, s.delta ? (s.glyphs[0] - s.start) & 0xFFFF : 0);
    size_t at = 0;
    for (quint32 i = 0; i < n; ++i) {
        if (segs[i].delta) {
            put16(b, 0);
        } else {
            // This is the byte distance from this word to the segment's first glyph: the n − i
            // offset words still ahead plus the glyphs already placed. With n = 3, i = 0 and at =
            // 0, the 6 bytes land on the array's first entry, matching how readCmap reads it back.
            put16(b, quint32(2 * (n - i) + 2 * at));
            at += segs[i].glyphs.size();
        }
    }
    for (const Segment& s : segs)
        if (!s.delta)
            for (quint32 g : s.glyphs) put16(b, g);
    return b;
}

QByteArray format12(const CharMap& map) {
    std::vector<std::array<quint32, 3>> groups;
    for (const auto& [c, g] : map) {
        // Extends a group while both the code point and the glyph go up by one. 0x41→3, 0x42→4,
        // 0x44→5 gives the groups {0x41,0x42,3} and {0x44,0x44,5}.
        if (!groups.empty() && groups.back()[1] + 1 == c && groups.back()[2] + (c - groups.back()[0]) == g)
            groups.back()[1] = c;
        else
            groups.push_back({quint32(c), quint32(c), g});
    }
    QByteArray b;
    put16(b, 12);
    put16(b, 0);
    put32(b, quint32(16 + 12 * groups.size()));
    put32(b, 0);
    put32(b, quint32(groups.size()));
    for (const auto& gr : groups)
        for (quint32 v : gr) put32(b, v);
    return b;
}

// The variation-sequence subtable (format 14), as the font has it.
QByteArray variations(const QByteArray& t) {
    // Copies the first platform 0, encoding 5 subtable that is format 14, if its declared length
    // fits. Its glyph ids stay valid because copyFace keeps the glyph tables unchanged.
    const quint32 n = u16(t, 2);
    for (quint32 i = 0; i < n; ++i) {
        const qsizetype rec = 4 + 8 * qsizetype(i);
        const quint32 offset = u32(t, rec + 4);
        if (u16(t, rec) == 0 && u16(t, rec + 2) == 5 && u16(t, offset) == 14) {
            const quint32 length = u32(t, offset + 2);
            if (offset + qsizetype(length) <= t.size()) return t.mid(offset, length);
        }
    }
    return {};
}

QByteArray buildCmap(const CharMap& map, const QByteArray& original) {
    const QByteArray f4 = format4(map), f12 = format12(map), f14 = variations(original);
    struct Rec {
        quint32 platform, encoding;
        const QByteArray* table;
    };
    std::vector<Rec> recs;
    // Records stay sorted by platform and then encoding, as cmap requires. When format 4 is too
    // large, only the format 12 and format 14 subtables remain.
    if (!f4.isEmpty()) recs.push_back({0, 3, &f4});
    recs.push_back({0, 4, &f12});
    if (!f14.isEmpty()) recs.push_back({0, 5, &f14});
    if (!f4.isEmpty()) recs.push_back({3, 1, &f4});
    recs.push_back({3, 10, &f12});
    QByteArray b;
    put16(b, 0);
    put16(b, quint32(recs.size()));
    // Each subtable once, both platforms pointing at it.
    quint32 next = 4 + 8 * quint32(recs.size());
    std::map<const QByteArray*, quint32> at;
    for (const Rec& r : recs)
        if (!at.count(r.table)) {
            at[r.table] = next;
            next += quint32(r.table->size());
        }
    for (const Rec& r : recs) {
        put16(b, r.platform);
        put16(b, r.encoding);
        put32(b, at[r.table]);
    }
    for (const QByteArray* t : {&f4, &f12, &f14})
        if (!t->isEmpty()) b += *t;
    return b;
}

// --- The name table ------------------------------------------------------------------

// The original's names (copyright, licence, designers) with the family's
// names replaced: the copy must not pass for the installed face.
QByteArray buildName(const QByteArray& t, const QString& family, bool bold) {
    const QString style = bold ? QStringLiteral("Bold") : QStringLiteral("Regular");
    // For example, family "A B SC" with bold becomes "ABsc-Bold".
    QString ps = family;
    ps.remove(u' ');
    ps.replace(QLatin1String("SC"), QLatin1String("sc"));
    ps += u'-' + style;
    struct Rec {
        quint32 platform, encoding, language, id;
        QByteArray text;
    };
    std::vector<Rec> recs;
    const quint32 count = u16(t, 2), storage = u16(t, 4);
    // These IDs name or identify the face: family and subfamily, unique ID, full and PostScript
    // names, trademark, and the typographic, compatible-full and WWS names. Only IDs 1–4 and 6 are
    // written back below.
    static const quint32 replaced[] = {1, 2, 3, 4, 6, 7, 16, 17, 18, 21, 22, 25};
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype r = 6 + 12 * qsizetype(i);
        const quint32 id = u16(t, r + 6);
        if (std::find(std::begin(replaced), std::end(replaced), id) != std::end(replaced)) continue;
        const quint32 length = u16(t, r + 8), offset = u16(t, r + 10);
        // String offsets count from the storage area; a record whose string would run past the
        // table is dropped.
        if (storage + offset + length > quint32(t.size())) continue;
        recs.push_back({u16(t, r), u16(t, r + 2), u16(t, r + 4), id, t.mid(storage + offset, length)});
    }
    auto utf16be = [](const QString& s) {
        QByteArray b;
        for (QChar c : s) put16(b, c.unicode());
        return b;
    };
    const std::pair<quint32, QString> own[] = {
        {1, family}, {2, style}, {3, QStringLiteral("Sotra:") + ps}, {4, family + u' ' + style}, {6, ps}};
    // The new names are Windows Unicode records with language 0x409, so their strings are UTF-16
    // big-endian.
    for (const auto& [id, text] : own) recs.push_back({3, 1, 0x409, id, utf16be(text)});
    // The name table requires records sorted by platform, encoding, language and ID.
    std::sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) {
        return std::tie(a.platform, a.encoding, a.language, a.id) < std::tie(b.platform, b.encoding, b.language, b.id);
    });
    QByteArray head, strings;
    put16(head, 0);
    put16(head, quint32(recs.size()));
    // Strings start after the 6-byte header and the 12-byte records. Each record gets its own
    // copy, with its offset relative to that start.
    put16(head, quint32(6 + 12 * recs.size()));
    for (const Rec& r : recs) {
        put16(head, r.platform);
        put16(head, r.encoding);
        put16(head, r.language);
        put16(head, r.id);
        put16(head, quint32(r.text.size()));
        put16(head, quint32(strings.size()));
        strings += r.text;
    }
    return head + strings;
}

// --- The font file -------------------------------------------------------------------

quint32 checksum(const QByteArray& b) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    const qsizetype whole = b.size() & ~qsizetype(3);
    quint32 sum = 0;
    // The checksum is the sum, modulo 2³², of the big-endian 32-bit words.
    for (qsizetype i = 0; i < whole; i += 4) sum += quint32(p[i]) << 24 | quint32(p[i + 1]) << 16 | quint32(p[i + 2]) << 8 | p[i + 3];
    quint32 last = 0;
    // A trailing partial word is padded with zeros: 5 bytes 00 00 00 01 02 sum to 1 + 0x02000000.
    for (qsizetype i = whole; i < whole + 4; ++i) last = last << 8 | (i < b.size() ? p[i] : 0);
    return whole < b.size() ? sum + last : sum;
}

// The file and face number fontconfig has for `family` in the wanted weight.
bool locateFace(const QString& family, bool bold, QString& file, int& index) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    // The list matches the pattern rather than substituting a nearest face, so an absent family or
    // weight yields no entry and false. The first listed entry is used.
    FcFontSet* found = FcFontList(nullptr, pattern, objects);
    bool ok = false;
    if (found && found->nfont > 0) {
        FcChar8* path = nullptr;
        int face = 0;
        if (FcPatternGetString(found->fonts[0], FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetInteger(found->fonts[0], FC_INDEX, 0, &face) == FcResultMatch) {
            file = QString::fromUtf8(reinterpret_cast<const char*>(path));
            index = face;
            ok = true;
        }
    }
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return ok;
}

// The tables of face `index` of a font file (a collection or a single face),
// the signature left out: it would not match a copy. The tables point into
// `file`'s mapping, which must stay open while they are used.
std::map<quint32, QByteArray> readTables(QFile& file, int index) {
    std::map<quint32, QByteArray> tables;
    if (!file.open(QIODevice::ReadOnly)) return tables;
    // The tables read below are views into this mapping, not copies, so they are valid only while
    // `file` stays open.
    const uchar* mapped = file.map(0, file.size());
    if (!mapped) return tables;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), file.size());
    qsizetype dir = 0;
    // A collection starts with a face count at 8 and per-face directory offsets from 12. A face
    // number out of range gives no tables.
    if (u32(bytes, 0) == tag("ttcf")) {
        if (index < 0 || quint32(index) >= u32(bytes, 8)) return tables;
        dir = u32(bytes, 12 + 4 * qsizetype(index));
    }
    // The directory keeps its table count at 4 and 16-byte records (tag, checksum, offset, length)
    // from 12.
    const quint32 n = u16(bytes, dir + 4);
    for (quint32 i = 0; i < n; ++i) {
        const qsizetype rec = dir + 12 + 16 * qsizetype(i);
        const quint32 t = u32(bytes, rec), offset = u32(bytes, rec + 8), length = u32(bytes, rec + 12);
        // A single record or table outside the file discards every table.
        if (rec + 16 > bytes.size() || qsizetype(offset) + length > bytes.size()) return {};
        if (t != tag("DSIG")) tables[t] = QByteArray::fromRawData(bytes.constData() + offset, length);
    }
    return tables;
}

// The installed face of `source` (bold or not) as a font file under `family`,
// its map without look-alikes; empty when that face is not installed.
QByteArray copyFace(const QString& source, const QString& family, bool bold) {
    QString path;
    int index = 0;
    if (!locateFace(source, bold, path, index)) return {};
    QFile file(path);
    std::map<quint32, QByteArray> tables = readTables(file, index);
    if (!tables.count(tag("head")) || !tables.count(tag("maxp")) || !tables.count(tag("cmap"))) return {};
    // A regular face passed off as bold would register a second regular one.
    if ((u16(tables[tag("OS/2")], 4) >= 600) != bold) return {};
    const QByteArray cmap = tables[tag("cmap")];
    const CharMap map = readCmap(cmap);
    if (map.empty()) return {};
    tables[tag("cmap")] = buildCmap(withoutLookalikes(map), cmap);
    tables[tag("name")] = buildName(tables[tag("name")], family, bold);
    QByteArray head = tables[tag("head")];
    if (head.size() < 12) return {};
    // checksumAdjustment (head offset 8) must be zero while the checksums are summed; it is set
    // last, at the end.
    set32(head, 8, 0);
    tables[tag("head")] = head;

    // With 12 tables: pow 8, entrySelector 3, searchRange 128, rangeShift 64.
    const quint32 n = quint32(tables.size());
    quint32 pow = 1, log = 0;
    while (pow * 2 <= n) {
        pow *= 2;
        ++log;
    }
    QByteArray font;
    // The version is 'OTTO' for CFF outlines and 0x00010000 for TrueType outlines.
    put32(font, tables.count(tag("CFF ")) || tables.count(tag("CFF2")) ? tag("OTTO") : 0x00010000);
    put16(font, n);
    put16(font, 16 * pow);
    put16(font, log);
    put16(font, 16 * n - 16 * pow);
    // Table data starts after the 12-byte header and the 16-byte records. The map's tag order
    // gives the sorted directory the format needs.
    quint32 offset = 12 + 16 * n, total = 0;
    qsizetype headAt = 0;
    for (const auto& [t, data] : tables) {
        const quint32 sum = checksum(data);
        total += sum;
        put32(font, t);
        put32(font, sum);
        put32(font, offset);
        put32(font, quint32(data.size()));
        if (t == tag("head")) headAt = offset;
        // Each table starts on a 4-byte boundary: 13 bytes of data take 16.
        offset += quint32((data.size() + 3) & ~qsizetype(3));
    }
    // The file's sum is the table sums plus the header's; zero padding adds nothing.
    total += checksum(font);
    font.reserve(offset);
    for (const auto& [t, data] : tables) {
        font += data;
        // Pads with (4 − size % 4) % 4 zeros, for example 3 after 13 bytes.
        font.append((4 - data.size() % 4) % 4, '\0');
    }
    // The adjustment makes the whole file sum to 0xB1B0AFBA. The head checksum in the directory
    // stays the one computed with the field at zero.
    set32(font, headAt + 8, 0xB1B0AFBAu - total);
    return font;
}

bool registerFamily(const QString& source, const QString& family) {
    bool any = false;
    for (bool bold : {false, true}) {
        const QByteArray font = copyFace(source, family, bold);
        if (font.isEmpty()) continue;
        const int id = QFontDatabase::addApplicationFontFromData(font);
        // A face counts only if Qt reports the copy under the expected family name.
        any |= id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family);
    }
    return any;
}

}  // namespace

bool ensureReportCjkFamily(bool serif) {
    // Fonts can be added only once the GUI application runs; before that the
    // question stays open.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    // Each variant has its own static, so each is attempted once, on the first call made after the
    // GUI application exists. An earlier call returns false without caching anything.
    if (serif) {
        static const bool ok = registerFamily(QStringLiteral("Noto Serif CJK SC"), QString::fromUtf8(kReportSerifFamily));
        return ok;
    }
    static const bool ok = registerFamily(QStringLiteral("Noto Sans CJK SC"), QString::fromUtf8(kReportSansFamily));
    return ok;
}
