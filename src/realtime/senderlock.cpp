#include "realtime/senderlock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace gongsa {

SenderLock::SenderLock(const QString &iniPath) : m_path(lockPathFor(iniPath)) {}

SenderLock::~SenderLock() = default;

QString SenderLock::lockPathFor(const QString &iniPath)
{
    return QFileInfo(iniPath).absoluteFilePath() + QStringLiteral(".sender.lock");
}

bool SenderLock::tryAcquire()
{
    if (isHeld())
        return true;
    m_refusal.clear();
    m_lock = std::make_unique<QLockFile>(m_path);
    // No age limit: a live sender holds the lock however long it runs.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;

    switch (m_lock->error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host;
        QString app;
        if (m_lock->getLockInfo(&pid, &host, &app)) {
            m_refusal = QStringLiteral("다른 전송 작업이 이미 실행 중입니다 (프로세스 %1, 컴퓨터 %2%3). "
                                       "같은 설정 파일로는 한 곳에서만 전송할 수 있습니다. 잠금 파일: %4")
                            .arg(pid)
                            .arg(host.isEmpty() ? QStringLiteral("?") : host,
                                 app.isEmpty() ? QString() : QStringLiteral(", ") + app,
                                 QDir::toNativeSeparators(m_path));
        } else {
            m_refusal = QStringLiteral("다른 전송 작업이 이미 실행 중입니다. "
                                       "같은 설정 파일로는 한 곳에서만 전송할 수 있습니다. 잠금 파일: %1")
                            .arg(QDir::toNativeSeparators(m_path));
        }
        break;
    }
    case QLockFile::PermissionError:
        m_refusal = QStringLiteral("전송 잠금 파일을 만들 수 없습니다 (권한 없음): %1")
                        .arg(QDir::toNativeSeparators(m_path));
        break;
    default:
        m_refusal = QStringLiteral("전송 잠금 파일을 만들 수 없습니다: %1").arg(QDir::toNativeSeparators(m_path));
        break;
    }
    m_lock.reset();
    return false;
}

bool SenderLock::isHeld() const
{
    return m_lock && m_lock->isLocked();
}

void SenderLock::release()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

} // namespace gongsa
