/*
 * Checks that ApplyDefaultSettings writes the default weight unit "g" into the working day files.
 * With SaveDefault 0 it writes only the shown day's file; with 1 it writes all seven. It also
 * returns the net-weight status text.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "core/RunState.h"
#include "evaluation/DefaultSettings.h"
#include "platform/IniFile.h"
#include "support/TestFolder.h"

TEST(ApplyDefaultSettings, ShownDayOrTheWholeWeekBySaveMode) {
    struct Case { int saveDefault; QList<int> filled; } cases[] = {{0, {3}}, {1, {0, 1, 2, 3, 4, 5, 6}}};
    for (const auto& c : cases) {
        TestFolder tf;
        QFile::copy(TestFolder::sourcePath("data/Options.ini"), tf.path("Options.ini"));
        IniFile(tf.path("Options.ini")).writeInteger("Option", "SaveDefault", c.saveDefault);
        tf.mkdir("Working");
        // The shown tab selects the Sotra file that save mode 0 writes, so 3 here matches the {3}
        // expected in the first case.
        shownDay().currentTab = 3;

        const DayStatusTexts texts = ApplyDefaultSettings();
        EXPECT_EQ(texts.statusPanel0, QString::fromUtf8(" 重量属性: 净重"));
        for (int n = 0; n <= 6; ++n) {
            const QString ini = tf.path(QStringLiteral("Working/Sotra%1.ini").arg(n));
            EXPECT_EQ(QFileInfo::exists(ini), c.filled.contains(n)) << n;
            if (c.filled.contains(n)) {
                EXPECT_EQ(IniFile(ini).readString(QString::fromUtf8("重量单位"), "Name", ""), "g");
            }
        }
    }
}
