#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace gongsa {

// Which file a path names at this moment: the volume and the file's number on
// it. Two answers are equal only for the same file, so a file deleted or
// replaced under the same name gives a different answer (while something
// still holds the old one open, its number cannot be handed to a new file).
struct FileIdentity {
    quint64 volume = 0;
    quint64 file = 0;
    bool operator==(const FileIdentity &) const = default;
};

// nullopt when the path names nothing (or cannot be examined).
std::optional<FileIdentity> fileIdentity(const QString &path);

} // namespace gongsa
