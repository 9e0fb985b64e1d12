#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

// ASCII is the same in GB18030, and most keys, field names and numbers are
// ASCII: they skip the converter. Each thread opens the converter once (an
// opening costs a lookup in the conversion library) and resets it before
// each text, so a text never starts in the state the last one left.
namespace {
QStringEncoder& gbkEncoder() {
    thread_local QStringEncoder enc("GB18030");
    enc.resetState();
    return enc;
}

QStringDecoder& gbkDecoder() {
    thread_local QStringDecoder dec("GB18030");
    dec.resetState();
    return dec;
}

bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool isAscii(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}
}  // namespace

QByteArray toGbk(QStringView text) {
    if (isAscii(text)) return text.toLatin1();
    return gbkEncoder().encode(text);
}

QString fromGbk(QByteArrayView bytes) {
    if (isAscii(bytes)) return QString::fromLatin1(bytes);
    return gbkDecoder().decode(bytes);
}

QByteArray cutGbk(const QByteArray& bytes, int maxBytes) {
    if (maxBytes <= 0) return {};
    if (bytes.size() <= maxBytes) return bytes;
    // Walk characters: single byte < 0x80; two-byte lead 0x81..0xFE with a
    // trail that is not a digit; four-byte sequences have a digit second byte.
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        qsizetype len = 1;
        if (b >= 0x81 && b <= 0xFE && i + 1 < n) {
            const auto t = static_cast<unsigned char>(bytes[i + 1]);
            len = (t >= 0x30 && t <= 0x39) ? 4 : 2;
        }
        if (i + len > maxBytes) break;
        i += len;
    }
    return bytes.left(i);
}

QByteArray toGbkCut(QStringView text, int maxBytes) { return cutGbk(toGbk(text), maxBytes); }

QString fitGbk(QStringView text, int maxBytes) { return fromGbk(toGbkCut(text, maxBytes)); }
