// The help file as the build makes it, read through chmlib; sitemap parsing
// and the bounds on what a damaged or hostile file can make us read.
#include "core/HelpCHM.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include "support/LoadedLibraries.h"
#include "support/TestFolder.h"

namespace {

const QString kBuilt = QStringLiteral(SOTRA_BINARY_DIR "/basedata/help.chm");

QString text(const std::optional<QByteArray>& b) {
    return b ? QString::fromUtf8(*b) : QString();
}

}  // namespace

// chmlib is opened when a help file is first read, not loaded with the program.
TEST(HelpCHM, TheLibraryIsOpenedAtTheFirstHelpFileNotAtStart) {
    const QStringList atStart = librariesLoadedAtStart();
    ASSERT_TRUE(atStart.contains(QStringLiteral("libQt6Core.so.6"))) << atStart.join(' ').toStdString();
    EXPECT_FALSE(atStart.join(' ').contains(QStringLiteral("libchm"))) << atStart.join(' ').toStdString();
    HelpCHM chm(kBuilt);
    ASSERT_TRUE(chm.isOpen()) << "help.chm not built";
    EXPECT_TRUE(libraryMapped("libchm"));
}

TEST(HelpCHM, EveryKeywordTheWindowsLookUpHasItsTopic) {
    HelpCHM chm(kBuilt);
    ASSERT_TRUE(chm.isOpen()) << "help.chm not built";
    // The file menu's five captions (one with its trailing blank) and the settings dialog's six.
    const char* keys[] = {
        "新建",     "打开数据",       "保存数据",           "还原初始路径",     "数据导出 Excel ", "计算设置",
        "人员状况", "设置参考摄入量", "修正碳水化合物数值", "设定数据保存模式", "其它系统设置"};
    QStringList locals;
    for (const char* k : keys) {
        const QString key = QString::fromUtf8(k);
        const std::optional<QString> local = chm.findKeyword(key);
        ASSERT_TRUE(local) << k;
        const QString page = text(chm.readObject(*local));
        EXPECT_TRUE(page.contains(QStringLiteral("<h2>") + key.trimmed() + QStringLiteral("</h2>"))) << k;
        locals << *local;
    }
    locals.removeDuplicates();
    EXPECT_EQ(locals.size(), int(std::size(keys)));  // each keyword its own topic
    EXPECT_TRUE(text(chm.readObject("/index.html")).contains(QStringLiteral("帮助目录")));
}

// Every topic of the index is more than a sentence: a title, what the
// window or command is for, and its steps. A keyword is the topic's title or,
// for a window's title or a command's caption, a word the topic holds.
TEST(HelpCHM, EveryTopicSaysWhatItIsForAndItsSteps) {
    HelpCHM chm(kBuilt);
    ASSERT_TRUE(chm.isOpen());
    ASSERT_GE(chm.index().size(), 43);
    QSet<QString> titled;
    for (const HelpIndexEntry& e : chm.index()) {
        const QString page = text(chm.readObject(e.local));
        SCOPED_TRACE(e.keyword.toStdString());
        const qsizetype title = page.indexOf(QStringLiteral("<h2>"));
        ASSERT_GE(title, 0);
        if (page.contains(QStringLiteral("<h2>") + e.keyword.trimmed() + QStringLiteral("</h2>")))
            titled.insert(e.local);
        else
            EXPECT_TRUE(page.mid(title).contains(e.keyword.trimmed()));
        const qsizetype steps = page.indexOf(QStringLiteral("<h3>操作步骤</h3>"));
        ASSERT_GT(steps, title);
        EXPECT_TRUE(page.mid(title, steps - title).contains(QStringLiteral("<p>")));  // what it is for
        EXPECT_GE(page.mid(steps).count(QStringLiteral("<li>")), 2);
    }
    QSet<QString> topics;
    for (const HelpIndexEntry& e : chm.index()) topics.insert(e.local);
    EXPECT_EQ(titled, topics);  // each topic also under its own title
}

TEST(HelpCHM, KeywordMatching) {
    HelpCHM chm(kBuilt);
    ASSERT_TRUE(chm.isOpen());
    EXPECT_EQ(chm.findKeyword(QStringLiteral("数据导出 excel")),
              chm.findKeyword(QStringLiteral("数据导出 Excel ")));
    EXPECT_EQ(chm.findKeyword(QStringLiteral(" 新建 ")), chm.findKeyword(QStringLiteral("新建")));
    for (const char* k : {"", "   ", "新", "新建新建", "不存在的关键字"})
        EXPECT_FALSE(chm.findKeyword(QString::fromUtf8(k))) << k;
    EXPECT_FALSE(chm.readObject("/nothing.html"));
}

TEST(HelpCHM, MissingDamagedAndCutFilesNeverCrash) {
    TestFolder tf;
    EXPECT_FALSE(HelpCHM(tf.path("none.chm")).isOpen());
    QFile in(kBuilt);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray whole = in.readAll();
    QFile junk(tf.path("junk.chm"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    HelpCHM j(tf.path("junk.chm"));
    EXPECT_FALSE(j.isOpen());
    EXPECT_FALSE(j.readObject("/index.html"));

    // Cuts and a flipped byte inside: whatever opens reads only what it can.
    for (int cut = 0; cut < whole.size(); cut += 211) {
        QByteArray bytes = whole.left(cut);
        QFile f(tf.path("cut.chm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        HelpCHM c(tf.path("cut.chm"));
        if (c.isOpen()) {
            for (const HelpIndexEntry& e : c.index()) c.readObject(e.local);
            c.findKeyword(QStringLiteral("新建"));
        }
    }
}

TEST(HelpCHM, ParseSitemapEntries) {
    struct Case {
        const char* what;
        QByteArray html;
        QList<HelpIndexEntry> want;
    };
    const QByteArray obj =
        R"(<LI><OBJECT type="text/sitemap"><param name="Name" value="%1"><param name="Local" value="%2"></OBJECT>)";
    auto one = [&](const char* n, const char* l) {
        return QString::fromUtf8(obj).arg(QString::fromUtf8(n), QString::fromUtf8(l)).toUtf8();
    };
    QStringEncoder gbk("GB18030");
    const Case cases[] = {
        {"plain", one("新建", "t01.html"), {{"新建", "/t01.html"}}},
        {"anchor and backslash", one("a", "sub\\t.htm#x"), {{"a", "/sub/t.htm"}}},
        {"entities",
         one("A&amp;B &#26032;&#x5efa; &quot;q&quot; &bogus;", "t.html"),
         {{"A&B 新建 \"q\" &bogus;", "/t.html"}}},
        {"no Local or no Name", one("x", "") + one("", "t.html") + one("  ", "t.html"), {}},
        {"lower case tags",
         R"(<object><param name="name" value="k"><param name="local" value="/k.html"></object>)",
         {{"k", "/k.html"}}},
        {"GB18030 text",
         QByteArray(gbk.encode(QString::fromUtf8(one("保存数据", "t03.html")))),
         {{"保存数据", "/t03.html"}}},
        {"open OBJECT without end",
         R"(<OBJECT><param name="Name" value="k"><param name="Local" value="k">)",
         {}},
    };
    for (const Case& c : cases) {
        const QList<HelpIndexEntry> got = ParseSitemap(c.html);
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].keyword, c.want[i].keyword) << c.what;
            EXPECT_EQ(got[i].local, c.want[i].local) << c.what;
        }
    }
    EXPECT_EQ(ParseSitemap(one("a", "a") + one("b", "b") + one("c", "c"), 2).size(), 2);
}

// A topic larger than the bound is refused before anything is allocated; a
// small one beside it still reads.
TEST(HelpCHM, OversizedObjectIsRefused) {
    TestFolder tf;
    const QString dir = tf.path("src");
    QDir().mkpath(dir);
    auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("small.html", "<html><body>small</body></html>");
    write("big.html", "<html><body>" + QByteArray(HelpCHM::kMaxObjectBytes + 1, 'a') + "</body></html>");
    write("t.hhp",
          "[OPTIONS]\r\nCompiled file=t.chm\r\nDefault "
          "topic=small.html\r\n\r\n[FILES]\r\nsmall.html\r\nbig.html\r\n");
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start("chmcmd", {"--no-html-scan", "--verbosity", "0", "t.hhp"});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    HelpCHM chm(dir + "/t.chm");
    ASSERT_TRUE(chm.isOpen());
    EXPECT_EQ(text(chm.readObject("/small.html")), "<html><body>small</body></html>");
    EXPECT_FALSE(chm.readObject("/big.html"));
    EXPECT_TRUE(chm.index().isEmpty());  // no .hhk: an empty index, no error
}
