#include "platform/atomicfile_p.h"

#include <QDir>

#include <windows.h> // NOMINMAX and WIN32_LEAN_AND_MEAN come from CMake

#include <algorithm>
#include <string>

namespace gongsa::fileio {

namespace {

std::wstring wide(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString systemText(DWORD err)
{
    wchar_t *buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                       | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, err, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = n && buffer ? QString::fromWCharArray(buffer, int(n)).trimmed()
                               : QStringLiteral("Windows error %1").arg(err);
    if (buffer)
        LocalFree(buffer);
    return text;
}

Cause causeOf(DWORD err)
{
    switch (err) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return Cause::MissingFolder;
    case ERROR_DIRECTORY:
        return Cause::NotAFolder;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
        return Cause::NoPermission;
    case ERROR_WRITE_PROTECT:
        return Cause::ReadOnly;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Cause::DiskFull;
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NETNAME_DELETED:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_SEM_TIMEOUT:
        return Cause::Unreachable;
    default:
        return Cause::Other;
    }
}

bool fail(Failure *failure, DWORD err)
{
    if (failure) {
        failure->cause = causeOf(err);
        failure->systemText = systemText(err);
    }
    return false;
}

HANDLE handleOf(Handle h)
{
    return reinterpret_cast<HANDLE>(h);
}

} // namespace

Handle createTruncated(const QString &path, Failure *failure)
{
    // CREATE_ALWAYS empties a file a crash left behind. Others may read it
    // meanwhile, but nobody else writes it or deletes it under us.
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        fail(failure, GetLastError());
        return AtomicFile::kNoHandle;
    }
    return reinterpret_cast<Handle>(h);
}

bool writeAll(Handle h, const char *data, qint64 size, Failure *failure)
{
    while (size > 0) {
        const DWORD chunk = DWORD(std::min<qint64>(size, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(handleOf(h), data, chunk, &written, nullptr))
            return fail(failure, GetLastError());
        if (written == 0)
            return fail(failure, ERROR_DISK_FULL);
        data += written;
        size -= written;
    }
    return true;
}

void startWriteback(Handle) noexcept
{
    // Windows has no asynchronous flush of a range; FlushFileBuffers does it all at the end.
}

bool flushToDisk(Handle h, Failure *failure)
{
    if (!FlushFileBuffers(handleOf(h)))
        return fail(failure, GetLastError());
    return true;
}

bool closeFile(Handle h, Failure *failure)
{
    if (!CloseHandle(handleOf(h)))
        return fail(failure, GetLastError());
    return true;
}

bool replaceFile(const QString &from, const QString &to, Failure *failure)
{
    // One rename that replaces an older file; without MOVEFILE_COPY_ALLOWED
    // it fails rather than copy, so the final name never holds part of a file.
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(failure, GetLastError());
    return true;
}

void removeFile(const QString &path) noexcept
{
    DeleteFileW(wide(path).c_str());
}

} // namespace gongsa::fileio
