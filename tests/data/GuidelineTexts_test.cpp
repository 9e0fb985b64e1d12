// The guideline texts as the program folder ships them, read through the
// program's RTF reader: no disclaimer, and the special-population text
// covers every group the pagoda page tells apart, with the page's amounts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "evaluation/Pagoda.h"
#include "library/RtfReader.h"

namespace {

const QString kTexts = QStringLiteral(SOTRA_BINARY_DIR "/basedata/XsznText/");

QString plainText(const QString& file) {
    QFile f(kTexts + file);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << file.toStdString();
        return {};
    }
    const RtfResult r = ReadRtf(f.readAll(), nullptr);
    EXPECT_TRUE(r.ok) << file.toStdString() << ": " << r.error.toStdString();
    return r.plainText;
}

QSet<QString> numbersIn(const QString& text) {
    QSet<QString> out;
    static const QRegularExpression number(QStringLiteral("\\d+(\\.\\d+)?"));
    for (auto it = number.globalMatch(text); it.hasNext();) out.insert(it.next().captured());
    return out;
}

}  // namespace

TEST(GuidelineTexts, NoDisclaimerLine) {
    const QStringList files = QDir(kTexts).entryList({QStringLiteral("*.rtf")}, QDir::Files);
    ASSERT_GE(files.size(), 10);
    for (const QString& f : files) {
        const QString text = plainText(f);
        EXPECT_FALSE(text.isEmpty()) << f.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("用我们自己的话"))) << f.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("概括"))) << f.toStdString();
    }
}

// Each group of the pagoda page has its own section in 特定人群膳食指南, and
// the section names every amount the page advises for that group.
TEST(GuidelineTexts, SpecialGroupsCoverEveryPagodaGroup) {
    const QString text = plainText(QStringLiteral("Sszn03.rtf"));
    ASSERT_TRUE(text.startsWith(QStringLiteral("特定人群膳食指南"))) << text.left(40).toStdString();
    struct Case {
        const char* heading;
        PagodaPerson person;
        int group;
    };
    const QString t = QStringLiteral("True"), f = QStringLiteral("False"), none = QStringLiteral("无");
    const Case cases[] = {
        {"7～12月龄婴儿", {"0.5", f, none, f}, 1},
        {"13～24月龄幼儿", {"1.5", f, none, f}, 2},
        {"学龄前儿童（2～3岁）", {"2", f, none, f}, 3},
        {"学龄前儿童（4～5岁）", {"4", f, none, f}, 4},
        {"哺乳期妇女", {"28", t, none, t}, 10},
        {"备孕和孕早期妇女", {"28", t, QStringLiteral("早期"), f}, 11},
        {"孕中期妇女", {"28", t, QStringLiteral("中期"), f}, 12},
        {"孕晚期妇女", {"28", t, QStringLiteral("晚期"), f}, 13},
    };
    const QStringList lines = text.split(u'\n');
    QSet<int> groups;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        ASSERT_EQ(PagodaGroupOf(c.person), c.group);
        groups.insert(c.group);
        const qsizetype at = lines.indexOf(QString::fromUtf8(c.heading));
        ASSERT_GE(at, 0) << "no section";
        // The section runs to the next heading line (a line without a full stop).
        QString section;
        for (qsizetype i = at + 1; i < lines.size() && lines[i].contains(u'。'); ++i) section += lines[i];
        const QSet<QString> said = numbersIn(section);
        const PagodaPage page = ComputePagodaPage(c.group, FoodGroupSums{});
        ASSERT_EQ(page.group, c.group);
        for (const QString& advice : page.advice)
            for (const QString& n : numbersIn(advice))
                EXPECT_TRUE(said.contains(n)) << "amount " << n.toStdString() << " of " << advice.toStdString();
    }
    EXPECT_EQ(groups.size(), 8);
    for (const char* other : {"6月龄内婴儿", "学龄儿童少年", "老年人", "素食人群"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(other))) << other;
}
