#pragma once

// The few file operations AtomicFile needs from the operating system, one
// implementation per platform (atomicfile_posix.cpp, atomicfile_win.cpp).

#include "platform/atomicfile.h"

#include <QString>

namespace gongsa::fileio {

// Why an operation failed, in the terms the user can act on.
enum class Cause {
    MissingFolder,  // the folder (or the share) does not exist
    NotAFolder,     // a part of the path is a file
    NoPermission,
    ReadOnly,       // read-only medium or share
    DiskFull,
    Unreachable,    // network share or server gone
    Other
};

struct Failure {
    Cause cause = Cause::Other;
    QString systemText; // the operating system's own description
};

using Handle = AtomicFile::Handle;

// Creates `path`, or empties it if it exists, for writing. kNoHandle on failure.
Handle createTruncated(const QString &path, Failure *failure);
// Writes all `size` bytes.
bool writeAll(Handle h, const char *data, qint64 size, Failure *failure);
// Asks the system to start putting the bytes written so far on the disk,
// without waiting, so the flush at the end of a large file has less left to
// do. Best effort: a system without it does nothing.
void startWriteback(Handle h) noexcept;
// Puts the written data on the disk (fsync, FlushFileBuffers).
bool flushToDisk(Handle h, Failure *failure);
bool closeFile(Handle h, Failure *failure);
// Renames `from` to `to` in one step, replacing an existing `to`; never copies.
bool replaceFile(const QString &from, const QString &to, Failure *failure);
// Best effort; a file that is not there is no failure.
void removeFile(const QString &path) noexcept;

} // namespace gongsa::fileio
