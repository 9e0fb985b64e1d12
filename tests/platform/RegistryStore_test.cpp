#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/IniFile.h"
#include "support/TestFolder.h"
#include "support/QStringPrinter.h"

namespace {
const QString kKey = QStringLiteral("Software\\MELVO\\Shell\\OpenFileList1");
}

TEST(RegistryStore, LivesInTheUsersConfigFolder) {
    TestFolder t;
    EXPECT_EQ(RegistryStore::defaultPath(), t.path(".xdg/config/Sotra/Registry.ini"));
    RegistryStore store;
    ASSERT_TRUE(store.writeString(kKey, "NamePath01", "/home/u/a.Dtx"));
    EXPECT_TRUE(QFile::exists(t.path(".xdg/config/Sotra/Registry.ini")));
    // Another store object (another window) sees the value at once.
    EXPECT_EQ(RegistryStore().readString(kKey, "NamePath01"), "/home/u/a.Dtx");
}

TEST(RegistryStore, KeysAndValuesMatchWithoutCaseAndListInWriteOrder) {
    TestFolder t;
    RegistryStore store;
    EXPECT_FALSE(store.keyExists(kKey));
    ASSERT_TRUE(store.createKey(kKey));
    EXPECT_TRUE(store.keyExists("software\\melvo\\SHELL\\openfilelist1\\"));
    EXPECT_TRUE(store.valueNames(kKey).isEmpty());

    for (const char* n : {"NamePath03", "NamePath01", "NamePath02"})
        ASSERT_TRUE(store.writeString(kKey, n, n));
    EXPECT_EQ(store.valueNames(kKey), (QStringList{"NamePath03", "NamePath01", "NamePath02"}));
    ASSERT_TRUE(store.writeString(kKey, "namepath01", "changed"));  // keeps its place
    EXPECT_EQ(store.valueNames(kKey), (QStringList{"NamePath03", "NamePath01", "NamePath02"}));
    EXPECT_EQ(store.readString("\\SOFTWARE\\melvo\\shell\\OPENFILELIST1", "NAMEPATH01"), "changed");

    ASSERT_TRUE(store.deleteValue(kKey, "NamePath03"));
    ASSERT_TRUE(store.deleteValue(kKey, "NoSuchValue"));
    ASSERT_TRUE(store.writeString(kKey, "NamePath03", "back"));  // deleted and written again: last
    EXPECT_EQ(store.valueNames(kKey), (QStringList{"NamePath01", "NamePath02", "NamePath03"}));
    EXPECT_FALSE(store.readString(kKey, "Gone").has_value());
    EXPECT_FALSE(store.readString("Software\\Nothing", "NamePath01").has_value());
    EXPECT_TRUE(store.valueNames("Software\\Nothing").isEmpty());
}

TEST(RegistryStore, AnyNameAndValueTextSurvives) {
    TestFolder t;
    RegistryStore store;
    const QString texts[] = {
        "Version Serial", "(默认)",      "a=b",          " lead and trail ", "[bracket",  ";semi",
        "100% sure",      "%41 literal", "two\r\nlines", "tab\tinside",      "路径 中文",
    };
    for (const QString& s : texts)
        ASSERT_TRUE(store.writeString("Software\\Odd]Key", s, s)) << s.toStdString();
    QStringList names = store.valueNames("Software\\Odd]Key");
    ASSERT_EQ(names.size(), std::size(texts));
    for (qsizetype i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], texts[i]);
        EXPECT_EQ(store.readString("Software\\Odd]Key", texts[i]), texts[i]) << texts[i].toStdString();
    }
    EXPECT_FALSE(store.writeString(kKey, "", "empty name"));
    EXPECT_FALSE(store.writeString("\\\\", "n", "no key"));
}

TEST(RegistryStore, DeleteKeyTakesSubKeysButNotSiblings) {
    TestFolder t;
    RegistryStore store;
    ASSERT_TRUE(store.writeString("Software\\MELVO\\Shell", "v", "1"));
    ASSERT_TRUE(store.writeString("Software\\MELVO\\Shell\\PathName", "Path", "/p/"));
    ASSERT_TRUE(store.writeString("Software\\MELVO\\Shellfish", "v", "2"));
    ASSERT_TRUE(store.deleteKey("software\\melvo\\shell"));
    EXPECT_FALSE(store.keyExists("Software\\MELVO\\Shell"));
    EXPECT_FALSE(store.keyExists("Software\\MELVO\\Shell\\PathName"));
    EXPECT_EQ(store.readString("Software\\MELVO\\Shellfish", "v"), "2");
    EXPECT_TRUE(store.deleteKey("Software\\Missing"));
}

TEST(RegistryStore, UnwritableStoreReportsFailure) {
    TestFolder t;
    t.write("plainfile", "x");
    RegistryStore store(t.path("plainfile/Sotra/Registry.ini"));
    EXPECT_FALSE(store.createKey(kKey));
    EXPECT_FALSE(store.writeString(kKey, "NamePath01", "/a"));
    EXPECT_FALSE(store.valueExists(kKey, "NamePath01"));
}
