#include "platform/fileidentity.h"

#include <QFile>

#include <sys/stat.h>

namespace gongsa {

std::optional<FileIdentity> fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace gongsa
