#include "platform/fileidentity.h"

#include <QDir>

#include <windows.h> // NOMINMAX and WIN32_LEAN_AND_MEAN come from CMake

#include <string>

namespace gongsa {

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    // Only its attributes asked for and every sharing mode granted: examining
    // the file never stands in the way of a program that has it open.
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    HANDLE h = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok)
        return std::nullopt;
    return FileIdentity{quint64(info.dwVolumeSerialNumber),
                        (quint64(info.nFileIndexHigh) << 32) | quint64(info.nFileIndexLow)};
}

} // namespace gongsa
