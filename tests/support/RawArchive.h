#pragma once
// Raw archive bytes in the container format, for files our packer would
// never write (hostile names, odd entries): each entry is a name and its
// data, stored as one raw chunk.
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
