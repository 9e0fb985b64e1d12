#pragma once
// Raw archive bytes in the container format, for files our packer would
// never write (hostile names, odd entries): each entry is a name and its
// data, stored as one raw chunk.
#include <zlib.h>

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QPair>

inline QByteArray rawArchive(const QList<QPair<QByteArray, QByteArray>>& entries) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << qint32(0) << qint32(0) << qint32(entries.size() - 1);
    for (const auto& [name, data] : entries) {
        s << qint32(name.size());
        s.writeRawData(name.constData(), int(name.size()));
        s << qint32(0);
        s.writeRawData("EC2\0", 4);
        if (!data.isEmpty()) {
            s << qint32(-data.size());
            s.writeRawData(data.constData(), int(data.size()));
        }
        s << qint32(0);
    }
    s << qint32(0);
    return out;
}

// One entry `name` of `chunks` zlib chunks, each 16384 zero bytes: a small
// file that inflates far beyond any limit the reader sets.
inline QByteArray zeroBombArchive(const QByteArray& name, int chunks) {
    const QByteArray zeros(16384, '\0');
    QByteArray packed(compressBound(uLong(zeros.size())), '\0');
    uLongf len = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &len, reinterpret_cast<const Bytef*>(zeros.data()),
              uLong(zeros.size()), 9);
    packed.resize(int(len));
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s << qint32(0) << qint32(0) << qint32(1) << qint32(name.size());
    s.writeRawData(name.constData(), int(name.size()));
    s << qint32(0);
    s.writeRawData("EC2\0", 4);
    for (int i = 0; i < chunks; ++i) {
        s << qint32(packed.size());
        s.writeRawData(packed.constData(), int(packed.size()));
    }
    s << qint32(0) << qint32(0);
    return out;
}
