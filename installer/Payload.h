#pragma once
// The installer carries its payload (an archive of the program's own
// container) appended to its executable:
//
//   executable bytes | archive bytes | int64 archive offset | "SOTRAPK1"
//
// (the offset little-endian), so one file is the whole installer and the
// build adds no resource compile of the payload.
#include <QString>

// Writes `out` as the executable followed by the archive and the trailer,
// executable by its owner. False when a file cannot be read or written.
bool AppendPayload(const QString& executable, const QString& archive, const QString& out);
// Copies the archive carried by `carrier` into `target`; false when the file
// carries none or it cannot be copied.
bool ExtractPayload(const QString& carrier, const QString& target);
