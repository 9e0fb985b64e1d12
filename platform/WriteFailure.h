#pragma once
// Test seam for a full disk: while set, every folder made and every file
// written (platform/DurableFile) below one folder, or at one file, fails as
// it would on a full disk, for root too
// (root writes through file modes, so a read-only folder proves nothing in a
// test run as root). Table files have dbSetWriteFailure.
#include <QString>

// Everything below `folder` fails from now on; an empty folder ends it.
void setWriteFailureBelow(const QString& folder);
// Writes of the one file `path` fail from now on; an empty path ends it.
void setWriteFailureAt(const QString& path);
// Whether a write of `path` fails under the seam.
bool writeFailsAt(const QString& path);

// How many table writes dbSetWriteFailure has refused so far (tests tell from
// it whether a command tried to write).
int dbRefusedWrites();

// Why a write failed, in the program's language, from the system's error
// number (ENOSPC: "磁盘已满。").
QString WriteFailureReason(int errorNumber);
