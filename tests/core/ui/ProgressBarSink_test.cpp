// A progress bar stepped through a long loop paints about once a frame (it
// used to repaint on every step that moved it), and ends at the last position.
#include "core/ui/ProgressBarSink.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QProgressBar>
#include <QTest>

#include "support/PaintCounter.h"

namespace {

TEST(ProgressBarSinkTest, PaintsAtMostOnceAFrameAndEndsAtTheLastPosition) {
    QProgressBar bar;
    bar.resize(400, 24);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    PaintCounter count;
    bar.installEventFilter(&count);
    QElapsedTimer clock;
    clock.start();
    {
        ProgressBarSink sink(&bar);
        sink.setMaximum(20000);
        sink.setPosition(0);
        for (int i = 0; i < 12345; ++i) sink.step();
    }
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(bar.value(), 12345);
    EXPECT_LE(count.paints, ms / 16 + 3) << ms << " ms";

    // The end of the range is shown at once.
    ProgressBarSink sink(&bar);
    sink.setPosition(20000);
    EXPECT_EQ(bar.value(), 20000);
}

}  // namespace
