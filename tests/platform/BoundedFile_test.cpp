/*
 * Checks that ReadFileBounded returns a file's whole bytes only when they fit within the byte
 * bound, and otherwise reports TooLarge, Missing or Unreadable with empty bytes. One table-driven
 * test covers sizes around the bound. The other reads a kernel file whose reported size is 0.
 */
#include "platform/BoundedFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "support/TestFolder.h"

namespace {

// Each call truncates and rewrites the same f.ini, so every case reads only its own bytes; the
// QFile closes when it goes out of scope, before the path is returned.
QString fileOf(TestFolder& tf, const QByteArray& bytes) {
    const QString path = tf.path(QStringLiteral("f.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

}  // namespace

TEST(BoundedFile, ReadsWholeFilesUpToTheBoundAndRefusesLargerOnes) {
    TestFolder tf;
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 bound;
        BoundedReadStatus status;
    };
    // The bound is inclusive: 10 bytes under bound 10 is Ok, 11 bytes is TooLarge.
    const Case cases[] = {
        {"empty", QByteArray(), 10, BoundedReadStatus::Ok},
        {"small", QByteArray("[a]\nb=1\n"), 1024, BoundedReadStatus::Ok},
        {"exactly the bound", QByteArray(10, 'x'), 10, BoundedReadStatus::Ok},
        {"one past the bound", QByteArray(11, 'x'), 10, BoundedReadStatus::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BoundedRead r = ReadFileBounded(fileOf(tf, c.bytes), c.bound);
        EXPECT_EQ(r.status, c.status);
        // A refused read must carry no partial bytes.
        EXPECT_EQ(r.bytes, c.status == BoundedReadStatus::Ok ? c.bytes : QByteArray());
    }
    EXPECT_EQ(ReadFileBounded(tf.path(QStringLiteral("none.ini")), 10).status, BoundedReadStatus::Missing);
    ASSERT_EQ(mkfifo(QFile::encodeName(tf.path(QStringLiteral("fifo"))).constData(), 0600), 0);
    EXPECT_EQ(ReadFileBounded(tf.path(QStringLiteral("fifo")), 10).status, BoundedReadStatus::Unreadable);
}

// A file that holds more than its size said when it was looked at (as one
// growing between the look and the read, or a kernel file that says 0) is
// read whole up to the bound, and refused past it.
TEST(BoundedFile, MoreThanTheSizeSaidIsReadUpToTheBound) {
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    // The reported size of 0 proves the reader does not stop at the stated size.
    ASSERT_EQ(status.size(), 0);
    const BoundedRead whole = ReadFileBounded(status.fileName(), 1 << 20);
    ASSERT_EQ(whole.status, BoundedReadStatus::Ok);
    EXPECT_TRUE(whole.bytes.startsWith("Name:"));
    EXPECT_TRUE(whole.bytes.contains("VmRSS") || whole.bytes.contains("Threads")) << whole.bytes.size();
    EXPECT_GT(whole.bytes.size(), 200);
    // More than 200 bytes were just read, so a bound of 100 must be refused.
    EXPECT_EQ(ReadFileBounded(status.fileName(), 100).status, BoundedReadStatus::TooLarge);
}
