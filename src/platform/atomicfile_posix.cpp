#include "platform/atomicfile_p.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gongsa::fileio {

namespace {

QString systemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

Cause causeOf(int err)
{
    switch (err) {
    case ENOENT:
        return Cause::MissingFolder;
    case ENOTDIR:
        return Cause::NotAFolder;
    case EACCES:
    case EPERM:
        return Cause::NoPermission;
    case EROFS:
        return Cause::ReadOnly;
    case ENOSPC:
    case EDQUOT:
        return Cause::DiskFull;
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ETIMEDOUT:
    case ESTALE:
    case ENOTCONN:
        return Cause::Unreachable;
    default:
        return Cause::Other;
    }
}

bool fail(Failure *failure, int err)
{
    if (failure) {
        failure->cause = causeOf(err);
        failure->systemText = systemText(err);
    }
    return false;
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

Handle createTruncated(const QString &path, Failure *failure)
{
    const QByteArray name = encoded(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail(failure, errno);
        return AtomicFile::kNoHandle;
    }
    return Handle(fd);
}

bool writeAll(Handle h, const char *data, qint64 size, Failure *failure)
{
    const int fd = int(h);
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(failure, errno);
        }
        if (n == 0)
            return fail(failure, ENOSPC);
        data += n;
        size -= n;
    }
    return true;
}

void startWriteback(Handle h) noexcept
{
#ifdef SYNC_FILE_RANGE_WRITE
    // Linux: queue the dirty pages for writing and return at once.
    ::sync_file_range(int(h), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)h;
#endif
}

bool flushToDisk(Handle h, Failure *failure)
{
    // fsync rather than fdatasync: the file is new, so its size and its
    // blocks must reach the disk with the data anyway, and fdatasync saves
    // nothing measurable here.
    int rc;
    do {
        rc = ::fsync(int(h));
    } while (rc < 0 && errno == EINTR);
    // EINVAL: a file that cannot be synchronised at all; nothing more to do.
    if (rc < 0 && errno != EINVAL)
        return fail(failure, errno);
    return true;
}

bool closeFile(Handle h, Failure *failure)
{
    // Network file systems report late write errors here. After EINTR the
    // descriptor is gone on Linux, so it is not closed again.
    if (::close(int(h)) < 0 && errno != EINTR)
        return fail(failure, errno);
    return true;
}

bool replaceFile(const QString &from, const QString &to, Failure *failure)
{
    if (::rename(encoded(from).constData(), encoded(to).constData()) < 0)
        return fail(failure, errno);
    // The new name should survive a power cut too: the claim and the sent
    // mark reach the database after this, and a power cut that kept them but
    // lost the name would lose the sale for the corporation. The rename
    // itself has happened, so a folder that cannot be synchronised is no
    // failure.
    const qsizetype slash = to.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : to.left(slash);
    const int dfd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void removeFile(const QString &path) noexcept
{
    ::unlink(encoded(path).constData());
}

} // namespace gongsa::fileio
