#include "platform/atomicfile.h"
#include "platform/atomicfile_p.h"
#include "base/error.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <iterator>

namespace gongsa {

namespace {

// Pieces smaller than this are gathered before they go to the system.
constexpr qsizetype kBlockBytes = 64 * 1024;
// A day's export is tens of megabytes; its pages go to the disk while the
// rest is written instead of all at once in the final flush.
constexpr qint64 kWritebackBytes = 4 * 1024 * 1024;

qsizetype lastSeparator(const QString &path)
{
    qsizetype i = path.lastIndexOf(u'/');
    if (QDir::separator() == u'\\')
        i = std::max(i, path.lastIndexOf(u'\\'));
    return i;
}

QString folderOf(const QString &path)
{
    const qsizetype i = lastSeparator(path);
    return i < 0 ? QStringLiteral(".") : path.left(i + 1);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString reason(const fileio::Failure &f, const QString &folder)
{
    // In the order of fileio::Cause; %1 is the folder.
    static const char16_t *const forms[] = {
        u"폴더 %1 이(가) 없습니다",
        u"경로 %1 의 일부가 폴더가 아닙니다",
        u"폴더 %1 에 쓸 권한이 없습니다",
        u"폴더 %1 이(가) 읽기 전용입니다",
        u"디스크 공간이 부족합니다 (%1)",
        u"폴더 %1 에 연결할 수 없습니다",
        nullptr,
    };
    static_assert(std::size(forms) == size_t(fileio::Cause::Other) + 1);
    const char16_t *form = forms[size_t(f.cause)];
    const QString text = form ? QString::fromUtf16(form).arg(shown(folder)) : QString();
    if (f.systemText.isEmpty())
        return text;
    return text.isEmpty() ? f.systemText : text + QStringLiteral(" (") + f.systemText + u')';
}

} // namespace

AtomicFile::AtomicFile(QString finalPath, QString tempPath)
    : m_finalPath(std::move(finalPath)), m_tempPath(std::move(tempPath))
{
    if (m_tempPath.isEmpty())
        m_tempPath = tempPathFor(m_finalPath);
}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

QString AtomicFile::tempPathFor(const QString &finalPath)
{
    const qsizetype i = lastSeparator(finalPath);
    return finalPath.left(i + 1) + u'.' + finalPath.mid(i + 1) + QStringLiteral(".tmp");
}

void AtomicFile::create()
{
    if (isOpen() || m_committed)
        throw Error(QStringLiteral("파일 %1 이(가) 이미 열려 있습니다.").arg(shown(m_finalPath)), Error::Kind::File);
    m_buffer.clear();
    m_unflushed = 0;
    fileio::Failure f;
    const Handle h = fileio::createTruncated(m_tempPath, &f);
    if (h == kNoHandle)
        throw Error(QStringLiteral("파일 %1 을(를) 만들 수 없습니다: %2")
                        .arg(shown(m_finalPath), reason(f, folderOf(m_tempPath))),
                    Error::Kind::File);
    m_handle = h;
}

void AtomicFile::write(const QByteArray &data)
{
    if (!isOpen())
        throw Error(QStringLiteral("파일 %1 이(가) 열려 있지 않습니다.").arg(shown(m_finalPath)), Error::Kind::File);
    m_buffer.append(data);
    if (m_buffer.size() >= kBlockBytes)
        flushBuffer();
}

void AtomicFile::flushBuffer()
{
    if (m_buffer.isEmpty())
        return;
    fileio::Failure f;
    if (!fileio::writeAll(m_handle, m_buffer.constData(), m_buffer.size(), &f))
        failAndRemove(QStringLiteral("파일 %1 에 쓸 수 없습니다: %2")
                          .arg(shown(m_finalPath), reason(f, folderOf(m_tempPath))));
    m_unflushed += m_buffer.size();
    if (m_unflushed >= kWritebackBytes) {
        fileio::startWriteback(m_handle);
        m_unflushed = 0;
    }
    m_buffer.resize(0); // keeps its room for the next block
}

void AtomicFile::commit()
{
    if (m_committed)
        return;
    if (!isOpen())
        throw Error(QStringLiteral("파일 %1 이(가) 열려 있지 않습니다.").arg(shown(m_finalPath)), Error::Kind::File);
    flushBuffer();
    const QString folder = folderOf(m_tempPath);
    fileio::Failure f;
    if (!fileio::flushToDisk(m_handle, &f))
        failAndRemove(QStringLiteral("파일 %1 을(를) 디스크에 기록할 수 없습니다: %2")
                          .arg(shown(m_finalPath), reason(f, folder)));
    const Handle h = m_handle;
    m_handle = kNoHandle;
    if (!fileio::closeFile(h, &f))
        failAndRemove(QStringLiteral("파일 %1 을(를) 닫을 수 없습니다: %2").arg(shown(m_finalPath), reason(f, folder)));
    if (!fileio::replaceFile(m_tempPath, m_finalPath, &f))
        failAndRemove(QStringLiteral("파일 %1 의 이름을 바꿀 수 없습니다 (%2 에서): %3")
                          .arg(shown(m_finalPath), shown(m_tempPath), reason(f, folder)));
    m_committed = true;
}

void AtomicFile::discard() noexcept
{
    m_buffer.clear();
    if (m_handle != kNoHandle) {
        fileio::Failure ignored;
        fileio::closeFile(m_handle, &ignored);
        m_handle = kNoHandle;
        fileio::removeFile(m_tempPath);
    }
}

void AtomicFile::failAndRemove(const QString &description)
{
    discard();
    // Also once it is closed (a failed rename).
    fileio::removeFile(m_tempPath);
    throw Error(description, Error::Kind::File);
}

int AtomicFile::removeStaleTempFiles(const QString &folder, const QString &glob)
{
    QDir dir(folder);
    if (!dir.exists())
        return 0;
    int removed = 0;
    const QStringList names = dir.entryList(QStringList{glob}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace gongsa
