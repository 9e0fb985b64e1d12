#include "platform/BoundedFile.h"

#include <QFile>
#include <QFileInfo>

BoundedRead ReadFileBounded(const QString& path, qint64 maxBytes) {
    BoundedRead r;
    const QFileInfo fi(path);
    if (!fi.exists()) return r;
    // A link is followed; what it names must be a plain file (a device
    // reports size 0 and never ends).
    r.status = BoundedReadStatus::Unreadable;
    if (!fi.isFile()) return r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return r;
    if (f.size() > maxBytes) {
        r.status = BoundedReadStatus::TooLarge;
        return r;
    }
    // The size may change between the look and the read: one byte past what
    // it held tells, and the rest is read up to one byte past the bound.
    // (Asking for the bound at once would allocate all of it for each read.)
    const qint64 held = f.size();
    QByteArray bytes = f.read(held + 1);
    if (f.error() == QFileDevice::NoError && bytes.size() > held) bytes += f.read(maxBytes + 1 - bytes.size());
    if (f.error() != QFileDevice::NoError) return r;
    if (bytes.size() > maxBytes) {
        r.status = BoundedReadStatus::TooLarge;
        return r;
    }
    r.status = BoundedReadStatus::Ok;
    r.bytes = std::move(bytes);
    return r;
}
