#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray toGbk(QStringView text) {
    QStringEncoder enc("GB18030");
    return enc.encode(text);
}

QString fromGbk(QByteArrayView bytes) {
    QStringDecoder dec("GB18030");
    return dec.decode(bytes);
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
