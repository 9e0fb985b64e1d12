#include <gtest/gtest.h>

#include "core/Unit_Pub_scramble.h"
#include "platform/TextCodec.h"

TEST(Hex, TextToHexAndBack) {
    EXPECT_EQ(TextToHex("abc"), QByteArray("616263"));
    EXPECT_EQ(TextToHex(QByteArray("\x00\xff\x0a", 3)), QByteArray("00FF0A"));
    EXPECT_EQ(HexToText("616263"), QByteArray("abc"));
    EXPECT_EQ(HexToText("616"), QByteArray("\x61\x60"));
    EXPECT_EQ(HexToText("6a6B"), QByteArray("jk"));
    bool ok = true;
    EXPECT_EQ(HexToText("61G2", &ok), QByteArray());
    EXPECT_FALSE(ok);
    EXPECT_EQ(HexToText("", &ok), QByteArray());
    EXPECT_TRUE(ok);
}

TEST(ScrambleKeyOf, BaseplusShiftedBytes) {
    EXPECT_EQ(ScrambleKeyOf(""), kScrambleBase);
    EXPECT_EQ(ScrambleKeyOf("AB"), kScrambleBase + (0x41u << 1) + (0x42u << 2));
    // The 32nd byte is shifted by 0, the 31st by 31; sums wrap at 32 bits.
    QByteArray k(32, '\0');
    k[31] = 1;
    EXPECT_EQ(ScrambleKeyOf(k), kScrambleBase + 1);
    k[31] = 0;
    k[30] = 3;
    EXPECT_EQ(ScrambleKeyOf(k), kScrambleBase + 0x80000000u);
}

TEST(UnscrambleText, KeyBytesByPositionAndSelfInverse) {
    const quint32 key = 0x44332211u;
    QByteArray one("A");
    UnscrambleText(one, key);
    EXPECT_EQ(one, QByteArray(1, 'A' ^ 0x22));  // byte 1 uses key byte 1

    QByteArray five(5, '\0');
    UnscrambleText(five, key);
    EXPECT_EQ(five, QByteArray::fromHex("2233441122"));

    const QByteArray plain = toGbk(u"ftp.example.org/膳食");
    QByteArray t = plain;
    UnscrambleText(t, ScrambleKeyOf("k3y-Text_01"));
    EXPECT_NE(t, plain);
    UnscrambleText(t, ScrambleKeyOf("k3y-Text_01"));
    EXPECT_EQ(t, plain);
}

TEST(HexScramble, EmptyInputsAndBadText) {
    EXPECT_EQ(HexScramble("", kSignatureKey), QByteArray());
    EXPECT_EQ(HexUnscramble("", kSignatureKey), QByteArray());
    EXPECT_EQ(HexScramble("abc", ""), QByteArray());
    EXPECT_EQ(HexUnscramble("616", kSignatureKey), QByteArray());   // odd length
    EXPECT_EQ(HexUnscramble("61ZZ", kSignatureKey), QByteArray());  // bad digit
    EXPECT_EQ(HexUnscramble("6162", ""), QByteArray("ab"));         // no rounds
}

TEST(HexScramble, RoundTripsEveryByte) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
    for (const QByteArray& key : {QByteArray(kSignatureKey), QByteArray("x"), QByteArray("AA")}) {
        for (const QByteArray& t : {all, toGbk(u"张三营养工作室"), QByteArray("a")}) {
            const QByteArray h = HexScramble(t, key);
            EXPECT_EQ(h.size(), 2 * t.size());
            EXPECT_EQ(h, h.toUpper());
            EXPECT_EQ(HexUnscramble(h, key), t);
        }
    }
    // A key whose bytes cancel out ("AA") leaves the bytes as they are.
    EXPECT_EQ(HexScramble("abc", "AA"), QByteArray("616263"));
}

TEST(Signature, StoredValueStaysReadable) {
    // A value written by an earlier run must keep decoding: this pins the key.
    EXPECT_EQ(EncodeSignature("Sotra"), QStringLiteral("132F343221"));
    EXPECT_EQ(DecodeSignature("132F343221"), QStringLiteral("Sotra"));
    const QString s = QString::fromUtf8("营养室 李四");
    EXPECT_EQ(DecodeSignature(EncodeSignature(s)), s);
    EXPECT_TRUE(DecodeSignature(QString::fromUtf8("签名")).isEmpty());
    EXPECT_TRUE(DecodeSignature("ABC").isEmpty());
}
