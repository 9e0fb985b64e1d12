#pragma once
// Two small keyed scramblers on byte strings (GBK text). They only keep
// constants and the report signature out of plain sight; nothing secret
// relies on them.
#include <QByteArray>
#include <QString>

// The program's keys, all in one place. Changing one makes values scrambled
// with the old key unreadable (the signature in Options.ini among them).
inline constexpr quint32 kScrambleBase = 0x6D2B79F5u;
inline constexpr char kSignatureKey[] = "Q7mK";

// 32-bit key of a key text: the base plus each byte shifted left by
// (position + 1) mod 32, wrapping.
quint32 ScrambleKeyOf(const QByteArray& keyText);

// XOR of byte p (1-based) with key byte p mod 4, in place; its own inverse.
void UnscrambleText(QByteArray& text, quint32 key);

// Two upper-case hex digits per byte.
QByteArray TextToHex(const QByteArray& text);
// Pairs of hex digits back to bytes; an odd length gets a "0" appended. A pair
// that is not hexadecimal gives an empty result and false in *ok.
QByteArray HexToText(const QByteArray& hexText, bool* ok = nullptr);

// Hex text of `text` with every byte XORed with each key byte in turn; an
// empty key gives an empty result.
QByteArray HexScramble(const QByteArray& text, const QByteArray& keyText);
// The inverse; empty for an odd length or a bad digit. Never fails otherwise.
QByteArray HexUnscramble(const QByteArray& hexText, const QByteArray& keyText);

// The report signature as stored in [WordDot] Footer and back (GBK bytes
// scrambled with kSignatureKey); an unreadable value gives an empty signature.
QString EncodeSignature(const QString& signature);
QString DecodeSignature(const QString& stored);
