#pragma once
// Which shared libraries a test process loads: the ones its executable names
// for loading at start (its DT_NEEDED entries; test executables link the
// logic library as the program does) and the ones mapped now.
#include <QFile>
#include <QString>
#include <QStringList>
#include <link.h>

inline QStringList librariesLoadedAtStart() {
    const char* names = nullptr;
    for (const ElfW(Dyn)* d = _DYNAMIC; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_STRTAB) names = reinterpret_cast<const char*>(d->d_un.d_ptr);
    QStringList needed;
    for (const ElfW(Dyn)* d = _DYNAMIC; names && d->d_tag != DT_NULL; ++d)
        if (d->d_tag == DT_NEEDED) needed << QString::fromLatin1(names + d->d_un.d_val);
    return needed;
}

inline bool libraryMapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}
