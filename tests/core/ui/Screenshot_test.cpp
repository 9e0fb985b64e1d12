// The main window on a real X server (Xvfb): a screenshot for review and a
// check that Chinese captions render with real glyphs. Skipped without one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTabBar>
#include <QTest>

#include "core/DataModule.h"
#include "core/ui/ProgramSetup.h"
#include "core/ui/TSotra30.h"
#include "support/ScriptedPrompter.h"
#include "support/TestFolder.h"

namespace {

bool onRealDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb");
}

QImage renderText(const QFont& font, const QString& text) {
    QImage img(120, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
    return img;
}

TEST(Screenshot, MainWindowRendersChineseCaptions) {
    if (!onRealDisplay())
        GTEST_SKIP() << "needs an X server: DISPLAY set and QT_QPA_PLATFORM=xcb (run under xvfb-run)";

    TestFolder tf;
    ScriptedPrompter sp;
    TDataModule1 dm;
    ASSERT_TRUE(tf.copyBaseData());
    {
        TSotra30 w;
        InstallProgramParts(w);
        w.FormCreate();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(200);

        auto* tabs = w.findChild<QTabBar*>("TabControl1");
        ASSERT_NE(tabs, nullptr);
        const QFont font = tabs->font();
        const QFontMetrics fm(font);
        for (char32_t c : {U'周', U'一', U'汇', U'总'}) EXPECT_TRUE(fm.inFontUcs4(c)) << int(c);

        // Two characters that no font has are drawn as boxes; the caption must
        // look different from them and take room.
        const QString caption = QStringLiteral("周一");
        const QString missing = QString::fromUcs4(U"\U000F0000\U000F0001");
        EXPECT_GT(fm.horizontalAdvance(caption), 0);
        const QImage shown = renderText(font, caption);
        EXPECT_NE(shown, renderText(font, missing));
        EXPECT_NE(shown, renderText(font, QString()));

        const QPixmap shot = w.grab();
        ASSERT_FALSE(shot.isNull());
        const QString dir = QStringLiteral(SOTRA_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(shot.save(dir + "/main.png"));
        w.CloseMainWindow();
    }
}

}  // namespace
