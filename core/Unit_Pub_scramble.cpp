#include "core/Unit_Pub_scramble.h"

#include "platform/TextCodec.h"

quint32 ScrambleKeyOf(const QByteArray& keyText) {
    quint32 k = kScrambleBase;
    for (qsizetype i = 0; i < keyText.size(); ++i) {
        const quint32 b = static_cast<unsigned char>(keyText[i]);
        k += b << ((i + 1) % 32);
    }
    return k;
}

void UnscrambleText(QByteArray& text, quint32 key) {
    char* p = text.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int pos = static_cast<int>((i + 1) % 4);
        p[i] = static_cast<char>(p[i] ^ static_cast<char>((key >> (8 * pos)) & 0xFFu));
    }
}

QByteArray TextToHex(const QByteArray& text) {
    return text.toHex().toUpper();
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

char xorOfKey(const QByteArray& keyText) {
    char x = 0;
    for (char c : keyText) x = static_cast<char>(x ^ c);
    return x;
}
}  // namespace

QByteArray HexToText(const QByteArray& hexText, bool* ok) {
    QByteArray h = hexText;
    if (h.size() % 2) h.append('0');
    QByteArray out(h.size() / 2, '\0');
    for (qsizetype i = 0; i < out.size(); ++i) {
        const int hi = hexDigit(h[2 * i]);
        const int lo = hexDigit(h[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            if (ok) *ok = false;
            return {};
        }
        out[i] = static_cast<char>(hi * 16 + lo);
    }
    if (ok) *ok = true;
    return out;
}

// Each round XORs every byte with one key byte, so the rounds together XOR
// every byte with the XOR of all key bytes.
QByteArray HexScramble(const QByteArray& text, const QByteArray& keyText) {
    if (keyText.isEmpty()) return {};
    const char x = xorOfKey(keyText);
    QByteArray b = text;
    for (char& c : b) c = static_cast<char>(c ^ x);
    return TextToHex(b);
}

QByteArray HexUnscramble(const QByteArray& hexText, const QByteArray& keyText) {
    if (hexText.size() % 2) return {};
    bool ok = false;
    QByteArray b = HexToText(hexText, &ok);
    if (!ok) return {};
    const char x = xorOfKey(keyText);
    for (char& c : b) c = static_cast<char>(c ^ x);
    return b;
}

QString EncodeSignature(const QString& signature) {
    return QString::fromLatin1(HexScramble(toGbk(signature), QByteArray(kSignatureKey)));
}

QString DecodeSignature(const QString& stored) {
    return fromGbk(HexUnscramble(stored.toLatin1(), QByteArray(kSignatureKey)));
}
