#include "realtime/senderlock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstdio>

using namespace gongsa;

// Started as a child of this test: takes the lock, says so, and waits to be
// killed, so the tests meet a lock held by another live (or dead) process.
static int holdLock(const QString &ini)
{
    SenderLock lock(ini);
    if (!lock.tryAcquire()) {
        std::fprintf(stdout, "refused\n");
        return 1;
    }
    std::fprintf(stdout, "locked\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

class TestSenderLock : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString ini() const { return m_dir.filePath(QStringLiteral("gongsa.ini")); }

    QProcess *startHolder()
    {
        auto *p = new QProcess(this);
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), ini()});
        if (!p->waitForStarted(5000) || !p->waitForReadyRead(5000))
            return nullptr;
        if (p->readAll().trimmed() != "locked")
            return nullptr;
        return p;
    }

private slots:
    void lockFileBesideTheIni()
    {
        QCOMPARE(SenderLock::lockPathFor(ini()), ini() + QStringLiteral(".sender.lock"));
    }

    void secondSenderInThisProcessIsRefused()
    {
        SenderLock a(ini());
        QVERIFY(a.tryAcquire());
        QVERIFY(a.isHeld());
        QVERIFY(QFile::exists(a.lockPath()));
        QVERIFY(a.tryAcquire()); // already ours

        SenderLock b(ini());
        QVERIFY(!b.tryAcquire());
        QVERIFY(!b.isHeld());
        QVERIFY2(b.refusal().contains(QString::number(QCoreApplication::applicationPid())), qPrintable(b.refusal()));
        QVERIFY(b.refusal().contains(QStringLiteral("다른 전송 작업이 이미 실행 중입니다")));

        a.release();
        QVERIFY(!QFile::exists(a.lockPath()));
        QVERIFY(b.tryAcquire());
        QVERIFY(b.refusal().isEmpty());
    }

    void liveHolderKeepsAnOldLock()
    {
        QProcess *holder = startHolder();
        QVERIFY(holder);
        // However long ago the holder took it, a live holder keeps the lock.
        QFile f(SenderLock::lockPathFor(ini()));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
        f.close();

        SenderLock mine(ini());
        QVERIFY(!mine.tryAcquire());
        QVERIFY2(mine.refusal().contains(QString::number(holder->processId())), qPrintable(mine.refusal()));

        holder->kill(); // SIGKILL: the lock file stays behind
        QVERIFY(holder->waitForFinished(5000));
        QVERIFY(QFile::exists(SenderLock::lockPathFor(ini())));
        // A lock whose owner died is taken over.
        QVERIFY2(mine.tryAcquire(), qPrintable(mine.refusal()));
        mine.release();
    }

    void folderThatIsAFile()
    {
        // The INI's "folder" is a plain file: no lock file can be made there.
        const QString notAFolder = m_dir.filePath(QStringLiteral("plain"));
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SenderLock lock(notAFolder + QStringLiteral("/gongsa.ini"));
        QVERIFY(!lock.tryAcquire());
        QVERIFY2(lock.refusal().contains(QStringLiteral("전송 잠금 파일을 만들 수 없습니다")), qPrintable(lock.refusal()));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0)
        return holdLock(QString::fromLocal8Bit(argv[2]));
    TestSenderLock t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_senderlock.moc"
