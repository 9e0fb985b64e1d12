#pragma once
// Reading a whole file whose size we do not control (a list or text file a
// user or another program may have replaced): never more than a bound, and
// only a regular file, so a huge file or a link to a device such as
// /dev/zero is refused instead of filling the memory.
#include <QByteArray>
#include <QString>

enum class BoundedReadStatus {
    Ok,
    Missing,     // no such file
    TooLarge,    // more than the bound
    Unreadable,  // not a regular file, or it could not be read
};

struct BoundedRead {
    BoundedReadStatus status = BoundedReadStatus::Missing;
    QByteArray bytes;  // the whole file when Ok, else empty
};

BoundedRead ReadFileBounded(const QString& path, qint64 maxBytes);
