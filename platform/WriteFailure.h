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
// The heading of a message about a failed write, by its cause (a reason
// WriteFailureReason gave): "文件名太长！", "没有写入权限！", ...; "磁盘错误！"
// for a full or failing disk and any other reason.
QString WriteFailureHeading(const QString& reason);
