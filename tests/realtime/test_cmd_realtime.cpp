// `gongsactl realtime` end to end: the real binary against a SQLite fixture.

#include "realtime/senderlock.h"
#include "gongsactlrun.h"
#include "realtimefixture.h"

#include <QElapsedTimer>
#include <QTest>
#include <csignal>
#ifdef Q_OS_UNIX
#include <signal.h>
#include <sys/types.h>
#endif

using namespace gongsa;
using namespace gongsa::test;

namespace {

const QString kSent = QStringLiteral("20100121-0012-1-1 - 전송 성공");
const QString kFailed = QStringLiteral("20100121-0012-1-1 - 전송 실패");

using Run = CtlRun;

Run runOnce(const RealtimeFixture &fx)
{
    return runGongsactl({QStringLiteral("--config"), fx.iniFile, QStringLiteral("realtime"), QStringLiteral("--once")});
}

} // namespace

class TestCmdRealtime : public QObject {
    Q_OBJECT

private slots:
    void onceSends()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
        const Run r = runOnce(fx);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, kSent + u'\n');
        QCOMPARE(fx.shareListing(), QStringList{QStringLiteral("0091710012100001.txt")});
        QVERIFY(fx.shareFile(QStringLiteral("0091710012100001.txt")).endsWith("; ;\r\r\n"));
        QCOMPARE(fx.tranStates(), QStringList{QStringLiteral("20100121-0012-1-1=2")});
        // The day's transmission log beside the INI file.
        const QStringList logs = QDir(fx.logFolder).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        QFile log(QDir(fx.logFolder).filePath(logs.first()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(u'\t' + kSent + QStringLiteral("\t0091710012100001.txt\n")));
        // The lock is given back.
        QVERIFY(!QFileInfo::exists(SenderLock::lockPathFor(fx.iniFile)));

        // Nothing pending now: no line, success.
        const Run again = runOnce(fx);
        QCOMPARE(again.exitCode, 0);
        QCOMPARE(again.out, QString());
    }

    void onceFailureExitsOne()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
        fx.sql(QStringLiteral("CREATE TRIGGER no_claim BEFORE INSERT ON real_seq BEGIN SELECT RAISE(ABORT, 'claim refused'); END"));
        const Run r = runOnce(fx);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, kFailed + u'\n');
        QCOMPARE(fx.shareListing(), QStringList());
        QCOMPARE(fx.tranStates(), QStringList{QStringLiteral("20100121-0012-1-1=1")});
    }

    void onceWithoutDatabase()
    {
        RealtimeFixture fx;
        QVERIFY(QFile::remove(fx.dbFile));
        const Run r = runOnce(fx);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.startsWith(QStringLiteral("대기열 조회 실패 - ")), qPrintable(r.out));
        QVERIFY(r.out.contains(fx.dbFile));
        QVERIFY(!QFileInfo::exists(fx.dbFile)); // nothing created in its place
    }

    void secondSenderRefused()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
        SenderLock mine(fx.iniFile);
        QVERIFY(mine.tryAcquire());
        const Run r = runOnce(fx);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(QStringLiteral("다른 전송 작업이 이미 실행 중입니다")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(r.err));
        QCOMPARE(fx.tranStates(), QStringList{QStringLiteral("20100121-0012-1-1=1")});
        QCOMPARE(fx.shareListing(), QStringList());
    }

#ifdef Q_OS_UNIX
    void serviceEndsCleanlyOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void serviceEndsCleanlyOnSignal()
    {
        QFETCH(int, signal);
        RealtimeFixture fx;
        fx.addMasters();
        fx.addDetail();
        fx.addDetail({QStringLiteral("20100121"), QStringLiteral("0012"), 1, 2});
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 2);
        // A crash's leftover, removed when the job starts.
        QFile stale(QDir(fx.inFolder).filePath(QStringLiteral(".0091710012100009.txt.tmp")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        QProcess p;
        p.start(gongsactlPath(), {QStringLiteral("--config"), fx.iniFile, QStringLiteral("realtime")});
        QVERIFY(p.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        QByteArray out;
        while (!out.contains('\n') && t.elapsed() < 15000) {
            p.waitForReadyRead(500);
            out += p.readAllStandardOutput();
        }
        // The first tick comes after the timer's 3 s.
        QVERIFY2(t.elapsed() >= 2500, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(QString::fromUtf8(out), kSent + u'\n');
        // The signal arrives while the tick that printed the line still runs
        // its last pauses; the job finishes it and ends.
        QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        out += p.readAllStandardOutput();
        QCOMPARE(QString::fromUtf8(out), kSent + u'\n');
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("끝냈습니다")));
        QCOMPARE(fx.tranStates(), (QStringList{QStringLiteral("20100121-0012-1-1=2"), QStringLiteral("20100121-0012-1-2=1")}));
        QCOMPARE(fx.shareListing(), QStringList{QStringLiteral("0091710012100001.txt")});
        QVERIFY(!QFileInfo::exists(SenderLock::lockPathFor(fx.iniFile)));
    }
#endif
};

QTEST_GUILESS_MAIN(TestCmdRealtime)
#include "test_cmd_realtime.moc"
