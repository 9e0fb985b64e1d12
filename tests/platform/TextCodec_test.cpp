#include <gtest/gtest.h>

#include "platform/TextCodec.h"

TEST(TextCodec, GbkBytesOfChineseText) {
    // 早餐 in GBK is D4E7 B2CD.
    EXPECT_EQ(toGbk(u"早餐"), QByteArray::fromHex("d4e7b2cd"));
    EXPECT_EQ(fromGbk(QByteArray::fromHex("d4e7b2cd")), QString::fromUtf8("早餐"));
    // The full-width tilde of age groups survives.
    EXPECT_EQ(fromGbk(toGbk(u"18～")), QString::fromUtf8("18～"));
}

TEST(TextCodec, CutNeverSplitsACharacter) {
    const QByteArray b = toGbk(u"a早餐b");  // 1 + 2 + 2 + 1 bytes
    struct Case { int max; QByteArray want; } cases[] = {
        {0, ""}, {1, "a"}, {2, "a"}, {3, toGbk(u"a早")}, {4, toGbk(u"a早")},
        {5, toGbk(u"a早餐")}, {6, b}, {40, b},
    };
    for (const auto& c : cases) EXPECT_EQ(cutGbk(b, c.max), c.want) << c.max;
    EXPECT_EQ(fitGbk(u"早餐食谱", 5), QString::fromUtf8("早餐"));
}

TEST(TextCodec, FourByteCharactersOutsideGbkSurvive) {
    const QString rare = QString::fromUtf8("𠀀x");  // U+20000, four bytes in GB18030
    const QByteArray b = toGbk(rare);
    EXPECT_EQ(b.size(), 5);
    EXPECT_EQ(fromGbk(b), rare);
    EXPECT_EQ(cutGbk(b, 3), QByteArray());
    EXPECT_EQ(cutGbk(b, 4).size(), 4);
}

// ASCII takes a shorter way; it must give what the converter gives, control
// bytes and NUL included, and a single byte above 0x7F must still go through it.
TEST(TextCodec, AsciiReadsAsTheConverterReadsIt) {
    const QByteArray ascii("Key = 12.5\t;\r\n\x01\x7f", 17);
    const QByteArray withNul("a\0b", 3);
    for (const QByteArray& b : {ascii, withNul, QByteArray()}) {
        EXPECT_EQ(fromGbk(b), QString::fromLatin1(b));
        EXPECT_EQ(toGbk(fromGbk(b)), b);
    }
    EXPECT_EQ(fromGbk(QByteArray("x\xd4\xe7")), QString::fromUtf8("x早"));
    EXPECT_EQ(toGbk(QString::fromUtf8("x早")), QByteArray("x\xd4\xe7"));
    // A lone lead byte is not passed through as Latin-1.
    EXPECT_NE(fromGbk(QByteArray("\xd4")), QString::fromLatin1("\xd4"));
}

// A text cut after a lead byte (or a lone surrogate) leaves nothing behind
// for the next text: each is converted as if it were the first.
TEST(TextCodec, EachTextStartsFresh) {
    const QString first = fromGbk(QByteArray("\xd4"));
    EXPECT_EQ(fromGbk(QByteArray("\xb2\xcd")), QString::fromUtf8("餐"));
    EXPECT_EQ(fromGbk(QByteArray("\xd4")), first);
    const QByteArray lone = toGbk(QStringView(u"\xd840"));
    EXPECT_EQ(toGbk(u"早"), QByteArray("\xd4\xe7"));
    EXPECT_EQ(toGbk(QStringView(u"\xd840")), lone);
}
