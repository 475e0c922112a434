#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace gongsa {

// One sender per settings file. Two senders on the same settings would draw
// the same sequence numbers from real_seq and overwrite each other's files,
// so whoever starts the job (the job window, `gongsactl realtime`) takes this
// lock first and keeps it while the job may run.
//
// The lock is a QLockFile beside the INI file ("<ini>.sender.lock") that is
// never taken for stale by age: a sender that runs for days keeps it. A lock
// left by a process that died on this host is still taken over, because
// QLockFile checks whether its owner is alive.
class SenderLock {
public:
    explicit SenderLock(const QString &iniPath);
    ~SenderLock();
    SenderLock(const SenderLock &) = delete;
    SenderLock &operator=(const SenderLock &) = delete;

    static QString lockPathFor(const QString &iniPath);

    // Takes the lock without waiting. False when another sender holds it or
    // the lock file cannot be made; refusal() then says why. Taking a lock
    // already held by this object succeeds at once.
    bool tryAcquire();
    bool isHeld() const;
    void release();

    // The clear message for the user when tryAcquire() failed: who holds the
    // lock (process id, host, program) or why it could not be made.
    QString refusal() const { return m_refusal; }
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    QString m_refusal;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace gongsa
