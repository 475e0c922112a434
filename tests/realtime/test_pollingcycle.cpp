// One tick of the real-time job against a SQLite fixture and a share on
// disk. The host is a recorder of what the cycle asks of its window.

#include "base/clock.h"
#include "realtime/pollingcycle.h"
#include "realtime/transmissionlog.h"
#include "realtimefixture.h"

#include <QTest>
#include <functional>

using namespace gongsa;
using namespace gongsa::test;

namespace {

class RecordingHost final : public CycleHost {
public:
    bool running = true;
    QStringList calls;
    QStringList lines;
    std::function<void()> onPump;

    bool jobRunning() const override { return running; }
    void pumpMessages() override
    {
        calls << QStringLiteral("pump");
        if (onPump)
            onPump();
    }
    void appendLog(const QString &line) override
    {
        calls << QStringLiteral("append ") + line;
        lines << line;
    }
    void afterAppend() override { calls << QStringLiteral("after"); }
    void setProgressRange(int minimum, int maximum) override
    {
        calls << QStringLiteral("range %1 %2").arg(minimum).arg(maximum);
    }
    void setProgressValue(int value) override { calls << QStringLiteral("progress %1").arg(value); }
    void pause(int ms) override { calls << QStringLiteral("pause %1").arg(ms); }
};

const QString kSent = QStringLiteral("20100121-0012-1-1 - 전송 성공");
const QString kFailed = QStringLiteral("20100121-0012-1-1 - 전송 실패");
const QString kFile1 = QStringLiteral("0091710012100001.txt");

QStringList sentCalls(const QString &line)
{
    return {QStringLiteral("pump"),       QStringLiteral("range 0 100"), QStringLiteral("progress 0"),
            QStringLiteral("progress 20"), QStringLiteral("pause 50"),    QStringLiteral("progress 50"),
            QStringLiteral("pause 50"),   QStringLiteral("append ") + line, QStringLiteral("after"),
            QStringLiteral("progress 70"), QStringLiteral("pause 50"),    QStringLiteral("progress 100"),
            QStringLiteral("pause 50"),   QStringLiteral("progress 0")};
}

QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

void makeFile(const QString &path, const QByteArray &content = QByteArray("x"))
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

class TestPollingCycle : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        Clock::setNowForTesting([] { return QDateTime(QDate(2010, 1, 21), QTime(10, 20, 30)); });
    }
    void cleanup() { Clock::setNowForTesting({}); }

    void jobNotRunningDoesNothingAtAll()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
        // Without the database any query would fail and log a line.
        QVERIFY(QFile::remove(fx.dbFile));
        RecordingHost host;
        host.running = false;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        cycle.tick();
        QCOMPARE(host.calls, QStringList());
        QCOMPARE(cycle.lastOutcome(), PollingCycle::Outcome::Idle);
        QVERIFY(cycle.lastLine().isEmpty());
        QVERIFY(!QFileInfo::exists(fx.logFolder));
        QVERIFY(!QFileInfo::exists(fx.dbFile));
        QVERIFY(!cycle.rsQueue());
    }

    void emptyQueue()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, QStringLiteral("2010-01-21 10:11:12"),
                 QStringLiteral("2"));
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        QCOMPARE(host.calls, QStringList{QStringLiteral("pump")});
        QCOMPARE(cycle.lastOutcome(), PollingCycle::Outcome::NothingPending);
        QCOMPARE(fx.shareListing(), QStringList());
        QVERIFY(!QFileInfo::exists(fx.logFolder));
        QVERIFY(cycle.rsQueue());
        QVERIFY(cycle.rsQueue()->bof() && cycle.rsQueue()->eof());
    }

    void oneRowSentWithProgressAndLog()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        QCOMPARE(host.calls, sentCalls(kSent));
        QCOMPARE(cycle.lastOutcome(), PollingCycle::Outcome::Sent);
        QCOMPARE(cycle.lastLine(), kSent);
        QCOMPARE(cycle.lastFile(), QDir(fx.inFolder).filePath(kFile1));
        QCOMPARE(fx.tranStates(), QStringList{QStringLiteral("20100121-0012-1-1=2")});
        QCOMPARE(fx.shareListing(), QStringList{kFile1});
        QCOMPARE(fx.realSeq(), QStringList{QStringLiteral("20100121/1")});
        QCOMPARE(readAll(QDir(fx.logFolder).filePath(QStringLiteral("realtime-20100121.log"))),
                 QStringLiteral("2010-01-21 10:20:30\t") + kSent + QStringLiteral("\t") + kFile1 + u'\n');
        // The queue recordset is left at its end, as the console finds it.
        QVERIFY(cycle.rsQueue()->eof());

        // Next tick: nothing pending.
        host.calls.clear();
        cycle.tick();
        QCOMPARE(host.calls, QStringList{QStringLiteral("pump")});
    }

    void rowsGoOutOldestFirst()
    {
        RealtimeFixture fx;
        fx.addMasters();
        fx.addDetail({QStringLiteral("20100121"), QStringLiteral("0013"), 1, 1});
        fx.addDetail({QStringLiteral("20100121"), QStringLiteral("0012"), 2, 1});
        fx.addDetail({QStringLiteral("20100121"), QStringLiteral("0012"), 1, 2});
        fx.addDetail({QStringLiteral("20100120"), QStringLiteral("0099"), 9, 9});
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0013"), 1, 1);
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 2, 1);
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 2);
        fx.queue(QStringLiteral("20100120"), QStringLiteral("0099"), 9, 9, QStringLiteral("2010-01-20 08:00:00"), QStringLiteral("2"));
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        QCOMPARE(host.lines, QStringList{QStringLiteral("20100121-0012-1-2 - 전송 성공")});
        QCOMPARE(fx.tranStates(), (QStringList{QStringLiteral("20100120-0099-9-9=2"), QStringLiteral("20100121-0012-1-2=2"),
                                                QStringLiteral("20100121-0012-2-1=1"), QStringLiteral("20100121-0013-1-1=1")}));
        cycle.tick();
        cycle.tick();
        cycle.tick();
        QCOMPARE(host.lines, (QStringList{QStringLiteral("20100121-0012-1-2 - 전송 성공"),
                                          QStringLiteral("20100121-0012-2-1 - 전송 성공"),
                                          QStringLiteral("20100121-0013-1-1 - 전송 성공")}));
        QCOMPARE(fx.shareListing(), (QStringList{QStringLiteral("0091710012100001.txt"), QStringLiteral("0091710012100002.txt"),
                                                  QStringLiteral("0091710012100003.txt")}));
        // Number 3 went to the sale 0013.
        QVERIFY(fx.shareFile(QStringLiteral("0091710012100003.txt")).contains(";0013;00003;0;"));
        QCOMPARE(cycle.lastOutcome(), PollingCycle::Outcome::NothingPending);
    }

    void valuesAsRead_data()
    {
        QTest::addColumn<QString>("h_no");
        QTest::addColumn<int>("seq");
        QTest::addColumn<int>("seq2");
        QTest::addColumn<QString>("line");
        QTest::newRow("leading zeros kept") << QStringLiteral("0012") << 1 << 1 << QStringLiteral("20100121-0012-1-1 - 전송 성공");
        QTest::newRow("h_no with hyphen") << QStringLiteral("12-345") << 10 << 2 << QStringLiteral("20100121-12-345-10-2 - 전송 성공");
        QTest::newRow("smallest seq") << QStringLiteral("7") << -32768 << 32767 << QStringLiteral("20100121-7--32768-32767 - 전송 성공");
    }

    void valuesAsRead()
    {
        QFETCH(QString, h_no);
        QFETCH(int, seq);
        QFETCH(int, seq2);
        QFETCH(QString, line);
        RealtimeFixture fx;
        fx.addBaseSale({QStringLiteral("20100121"), h_no, seq, seq2});
        fx.queue(QStringLiteral("20100121"), h_no, seq, seq2);
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        QCOMPARE(host.lines, QStringList{line});
        QCOMPARE(fx.shareListing(), QStringList{kFile1});
        QCOMPARE(fx.column(QStringLiteral("SELECT h_tran FROM s_real_home")), QStringList{QStringLiteral("2")});
    }

    void stampAsText_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QByteArray>("field2");
        QTest::newRow("date and time") << QStringLiteral("2010-01-21 23:59:58") << QByteArray(";20100121235958;");
        QTest::newRow("milliseconds") << QStringLiteral("2010-01-21 07:08:09.123") << QByteArray(";20100121070809;");
        QTest::newRow("bare date") << QStringLiteral("2010-01-21") << QByteArray(";20100121000000;");
    }

    void stampAsText()
    {
        QFETCH(QString, stamp);
        QFETCH(QByteArray, field2);
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, stamp);
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        QCOMPARE(host.lines, QStringList{kSent});
        QVERIFY(fx.shareFile(kFile1).startsWith(field2));
    }

    void nothingToWriteCountsAsSent()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.sql(QStringLiteral("UPDATE Detltrns SET de_amt1 = 0"));
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0099"), 1, 1); // no detail row at all
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        cycle.tick();
        QCOMPARE(host.lines, (QStringList{kSent, QStringLiteral("20100121-0099-1-1 - 전송 성공")}));
        QCOMPARE(fx.tranStates(), (QStringList{QStringLiteral("20100121-0012-1-1=2"), QStringLiteral("20100121-0099-1-1=2")}));
        QCOMPARE(fx.shareListing(), QStringList());
        QCOMPARE(fx.realSeq(), QStringList());
        QVERIFY(cycle.lastFile().isEmpty());
    }

    // Each fault: the line logged, the queue row, real_seq and the share;
    // then the fault is mended and the same row goes out.
    void faults_data()
    {
        QTest::addColumn<QStringList>("faultSql");
        QTest::addColumn<QString>("shareFault");
        QTest::addColumn<QVariantList>("row");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("realSeq");
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QStringList>("mendSql");
        QTest::addColumn<QString>("mendedFile");

        const QVariantList key{QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1};
        const QStringList none;

        QTest::newRow("share missing") << none << QStringLiteral("missing") << key << kFailed << QStringLiteral("in")
                                       << none << none << none << kFile1;
        QTest::newRow("share not writable (a file in its place)")
            << none << QStringLiteral("file") << key << kFailed << QStringLiteral("in") << none
            << QStringList{QStringLiteral("in")} << none << kFile1;
        QTest::newRow("numbering query fails")
            << QStringList{QStringLiteral("ALTER TABLE real_seq RENAME TO real_seq_gone")} << QString() << key << kFailed
            << QStringLiteral("real_seq") << QStringList{QStringLiteral("ERROR")} << none
            << QStringList{QStringLiteral("ALTER TABLE real_seq_gone RENAME TO real_seq")} << kFile1;
        QTest::newRow("detail query fails")
            << QStringList{QStringLiteral("ALTER TABLE farmmast RENAME TO farmmast_gone")} << QString() << key << kFailed
            << QStringLiteral("farmmast") << none << none
            << QStringList{QStringLiteral("ALTER TABLE farmmast_gone RENAME TO farmmast")} << kFile1;
        QTest::newRow("category lookup fails")
            << QStringList{QStringLiteral("CREATE TABLE gm_hold AS SELECT * FROM godsmast"), QStringLiteral("DROP TABLE godsmast"),
                           // Only the category row fails to read: json() refuses what is no JSON.
                           QStringLiteral("CREATE VIEW godsmast AS SELECT gm_code, "
                                          "CASE WHEN gm_code LIKE '%00' THEN json('no json') ELSE gm_name END AS gm_name, "
                                          "gm_ky_code FROM gm_hold")}
            << QString() << key << kFailed << QStringLiteral("malformed JSON") << none << none
            << QStringList{QStringLiteral("DROP VIEW godsmast"), QStringLiteral("ALTER TABLE gm_hold RENAME TO godsmast")} << kFile1;
        QTest::newRow("place lookup fails")
            << QStringList{QStringLiteral("ALTER TABLE s_place RENAME TO s_place_gone")} << QString() << key << kFailed
            << QStringLiteral("s_place") << none << none
            << QStringList{QStringLiteral("ALTER TABLE s_place_gone RENAME TO s_place")} << kFile1;
        QTest::newRow("claim insert fails")
            << QStringList{QStringLiteral("CREATE TRIGGER no_claim BEFORE INSERT ON real_seq BEGIN SELECT RAISE(ABORT, 'claim refused'); END")}
            << QString() << key << kFailed << QStringLiteral("claim refused") << none << none
            << QStringList{QStringLiteral("DROP TRIGGER no_claim")} << kFile1;
        // Each try writes the sale again under the next number.
        QTest::newRow("update fails after the file")
            << QStringList{QStringLiteral("CREATE TRIGGER no_mark BEFORE UPDATE ON s_real_home BEGIN SELECT RAISE(ABORT, 'mark refused'); END")}
            << QString() << key << kFailed << QStringLiteral("mark refused")
            << QStringList{QStringLiteral("20100121/1"), QStringLiteral("20100121/2")}
            << QStringList{kFile1, QStringLiteral("0091710012100002.txt")} << QStringList{QStringLiteral("DROP TRIGGER no_mark")}
            << QStringLiteral("0091710012100003.txt");
        // Both tries claim a number; neither leaves a file.
        QTest::newRow("rename fails after the claim")
            << none << QStringLiteral("folders at final names") << key << kFailed << QStringLiteral("0091710012100002.txt")
            << QStringList{QStringLiteral("20100121/1"), QStringLiteral("20100121/2")}
            << QStringList{kFile1, QStringLiteral("0091710012100002.txt")} << none << QStringLiteral("0091710012100003.txt");
        QTest::newRow("null weight")
            << QStringList{QStringLiteral("UPDATE Detltrns SET de_weight = NULL")} << QString() << key << kFailed
            << QStringLiteral("de_weight") << none << none << QStringList{QStringLiteral("UPDATE Detltrns SET de_weight = 12")} << kFile1;
        QTest::newRow("h_date not eight digits")
            << QStringList{QStringLiteral("UPDATE Detltrns SET de_date = '2010-01-21'")} << QString()
            << QVariantList{QStringLiteral("2010-01-21"), QStringLiteral("0012"), 1, 1}
            << QStringLiteral("2010-01-21-0012-1-1 - 전송 실패") << QStringLiteral("8자리") << none << none
            << QStringList{QStringLiteral("UPDATE Detltrns SET de_date = '20100121'"),
                           QStringLiteral("UPDATE s_real_home SET h_date = '20100121'")} << kFile1;
        QTest::newRow("h_date null")
            << none << QString() << QVariantList{QVariant(), QStringLiteral("0012"), 1, 1} << QStringLiteral("-0012-1-1 - 전송 실패")
            << QStringLiteral("h_date") << none << none << QStringList{QStringLiteral("UPDATE s_real_home SET h_date = '20100121'")} << kFile1;
        QTest::newRow("h_no null")
            << none << QString() << QVariantList{QStringLiteral("20100121"), QVariant(), 1, 1} << QStringLiteral("20100121--1-1 - 전송 실패")
            << QStringLiteral("h_no") << none << none << QStringList{QStringLiteral("UPDATE s_real_home SET h_no = '0012'")} << kFile1;
        QTest::newRow("h_seq null")
            << none << QString() << QVariantList{QStringLiteral("20100121"), QStringLiteral("0012"), QVariant(), 1}
            << QStringLiteral("20100121-0012--1 - 전송 실패") << QStringLiteral("h_seq") << none << none
            << QStringList{QStringLiteral("UPDATE s_real_home SET h_seq = 1")} << kFile1;
        QTest::newRow("h_seq 32768")
            << none << QString() << QVariantList{QStringLiteral("20100121"), QStringLiteral("0012"), 32768, 1}
            << QStringLiteral("20100121-0012-32768-1 - 전송 실패") << QStringLiteral("h_seq") << none << none
            << QStringList{QStringLiteral("UPDATE s_real_home SET h_seq = 1")} << kFile1;
        QTest::newRow("h_seq2 -32769")
            << none << QString() << QVariantList{QStringLiteral("20100121"), QStringLiteral("0012"), 1, -32769}
            << QStringLiteral("20100121-0012-1--32769 - 전송 실패") << QStringLiteral("h_seq2") << none << none
            << QStringList{QStringLiteral("UPDATE s_real_home SET h_seq2 = 1")} << kFile1;
        QTest::newRow("h_seq2 no number")
            << none << QString() << QVariantList{QStringLiteral("20100121"), QStringLiteral("0012"), 1, QStringLiteral("x")}
            << QStringLiteral("20100121-0012-1-x - 전송 실패") << QStringLiteral("h_seq2") << none << none
            << QStringList{QStringLiteral("UPDATE s_real_home SET h_seq2 = 1")} << kFile1;
        QTest::newRow("h_datetime no date")
            << none << QString()
            << QVariantList{QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, QStringLiteral("어제 오후")} << kFailed
            << QStringLiteral("h_datetime") << none << none
            << QStringList{QStringLiteral("UPDATE s_real_home SET h_datetime = '2010-01-21 10:11:12'")} << kFile1;
        QTest::newRow("h_datetime null")
            << none << QString() << QVariantList{QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1, QVariant()} << kFailed
            << QStringLiteral("h_datetime") << none << none
            << QStringList{QStringLiteral("UPDATE s_real_home SET h_datetime = '2010-01-21 10:11:12'")} << kFile1;
    }

    void faults()
    {
        QFETCH(QStringList, faultSql);
        QFETCH(QString, shareFault);
        QFETCH(QVariantList, row);
        QFETCH(QString, line);
        QFETCH(QString, reason);
        QFETCH(QStringList, realSeq);
        QFETCH(QStringList, listing);
        QFETCH(QStringList, mendSql);
        QFETCH(QString, mendedFile);

        RealtimeFixture fx;
        fx.addBaseSale();
        fx.queue(row.value(0), row.value(1), row.value(2), row.value(3),
                 row.size() > 4 ? row.at(4) : QVariant(QStringLiteral("2010-01-21 10:11:12")));
        const QString rowState = fx.tranStates().value(0);
        if (!faultSql.isEmpty())
            fx.sql(faultSql);
        const QStringList finalDirs{QDir(fx.inFolder).filePath(kFile1), QDir(fx.inFolder).filePath(QStringLiteral("0091710012100002.txt"))};
        if (shareFault == u"missing" || shareFault == u"file")
            QVERIFY(QDir(fx.inFolder).removeRecursively());
        if (shareFault == u"file")
            makeFile(fx.inFolder);
        if (shareFault == u"folders at final names") {
            for (const QString &d : finalDirs)
                QVERIFY(QDir().mkdir(d));
        }

        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        cycle.tick(); // the same row again, the same failure
        QCOMPARE(host.lines, (QStringList{line, line}));
        QCOMPARE(cycle.lastOutcome(), PollingCycle::Outcome::Failed);
        QVERIFY2(cycle.lastFailure().contains(reason), qPrintable(cycle.lastFailure()));
        QCOMPARE(fx.tranStates(), QStringList{rowState});
        QVERIFY(rowState.endsWith(QStringLiteral("=1")));
        QCOMPARE(fx.realSeq(), realSeq); // {"ERROR"}: the table is away
        if (shareFault == u"file")
            QVERIFY(QFileInfo(fx.inFolder).isFile());
        else if (shareFault == u"missing")
            QVERIFY(!QFileInfo::exists(fx.inFolder));
        else
            QCOMPARE(fx.shareListing(), listing);
        if (shareFault != u"file") // nothing hidden beside the share's folder either
            QCOMPARE(QDir(fx.shareRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     shareFault == u"missing" ? QStringList() : QStringList{QStringLiteral("in")});
        // Every file on the share is complete: never an empty one.
        for (const QString &name : fx.shareListing()) {
            const QFileInfo fi(QDir(fx.inFolder).filePath(name));
            QVERIFY2(fi.isDir() || fi.size() > 0, qPrintable(name));
        }
        // The day's log has both lines, with the reason.
        const QString log = readAll(QDir(fx.logFolder).filePath(QStringLiteral("realtime-20100121.log")));
        const QString prefix = QStringLiteral("2010-01-21 10:20:30\t") + line + u'\t';
        QCOMPARE(log.count(prefix), 2);
        QVERIFY2(log.contains(prefix + cycle.lastFailure() + u'\n'), qPrintable(log));

        // Mended, the same row goes out.
        if (shareFault == u"missing" || shareFault == u"file") {
            QFile::remove(fx.inFolder);
            QVERIFY(QDir().mkpath(fx.inFolder));
        }
        if (shareFault == u"folders at final names") {
            for (const QString &d : finalDirs)
                QVERIFY(QDir().rmdir(d));
        }
        if (!mendSql.isEmpty())
            fx.sql(mendSql);
        host.lines.clear();
        cycle.tick();
        QCOMPARE(host.lines, QStringList{kSent});
        QCOMPARE(fx.tranStates(), QStringList{QStringLiteral("20100121-0012-1-1=2")});
        QVERIFY(fx.shareListing().contains(mendedFile));
        QVERIFY(fx.shareFile(mendedFile).endsWith("; ;\r\r\n"));
        QVERIFY(!fx.shareListing().join(u' ').contains(QStringLiteral(".tmp")));
    }

    void databaseMissing()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
        const QString moved = fx.dbFile + QStringLiteral(".away");
        QVERIFY(QFile::rename(fx.dbFile, moved));
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        QCOMPARE(cycle.lastOutcome(), PollingCycle::Outcome::Failed);
        QCOMPARE(host.lines.size(), 1);
        const QString line = host.lines.first();
        QVERIFY2(line.startsWith(QStringLiteral("대기열 조회 실패 - ")), qPrintable(line));
        QVERIFY2(line.contains(fx.dbFile), qPrintable(line));
        QCOMPARE(host.calls, (QStringList{QStringLiteral("pump"), QStringLiteral("append ") + line, QStringLiteral("after")}));
        QCOMPARE(readAll(QDir(fx.logFolder).filePath(QStringLiteral("realtime-20100121.log"))),
                 QStringLiteral("2010-01-21 10:20:30\t") + line + u'\n');

        // The job keeps running: the next tick tries again and, with the
        // database back, sends.
        cycle.tick();
        QCOMPARE(host.lines.size(), 2);
        QVERIFY(QFile::rename(moved, fx.dbFile));
        cycle.tick();
        QCOMPARE(host.lines.last(), kSent);
        QCOMPARE(fx.shareListing(), QStringList{kFile1});
    }

    void queueTableMissing()
    {
        RealtimeFixture fx;
        fx.sql(QStringLiteral("DROP TABLE s_real_home"));
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        QCOMPARE(cycle.lastOutcome(), PollingCycle::Outcome::Failed);
        QCOMPARE(host.lines.size(), 1);
        QVERIFY2(host.lines.first().startsWith(QStringLiteral("대기열 조회 실패 - ")), qPrintable(host.lines.first()));
        QVERIFY2(host.lines.first().contains(QStringLiteral("s_real_home")), qPrintable(host.lines.first()));
    }

    void unwritableLogFolderDoesNotStopTheJob()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.addDetail({QStringLiteral("20100121"), QStringLiteral("0012"), 1, 2});
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 2);
        makeFile(fx.logFolder); // a file where the log folder should be
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.tick();
        cycle.tick();
        QCOMPARE(host.lines, (QStringList{kSent, QStringLiteral("20100121-0012-1-2 - 전송 성공")}));
        QCOMPARE(fx.shareListing().size(), 2);
        QVERIFY2(cycle.logProblem().contains(QDir::toNativeSeparators(fx.logFolder)), qPrintable(cycle.logProblem()));
        QVERIFY(QFileInfo(fx.logFolder).isFile());
    }

    void nestedTickDoesNothing()
    {
        RealtimeFixture fx;
        fx.addBaseSale();
        fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        int nested = 0;
        host.onPump = [&] {
            if (nested++ == 0)
                cycle.tick(); // a timer firing inside the message pump
        };
        cycle.tick();
        QCOMPARE(host.calls, sentCalls(kSent));
        QCOMPARE(fx.realSeq(), QStringList{QStringLiteral("20100121/1")});
    }

    void cleanUpShareRemovesCrashLeftovers()
    {
        RealtimeFixture fx;
        const QDir in(fx.inFolder);
        makeFile(in.filePath(QStringLiteral(".0091710012100003.txt.tmp")), QByteArray());
        makeFile(in.filePath(QStringLiteral(".0091710012100004.txt.tmp")), QByteArray(";half"));
        makeFile(in.filePath(QStringLiteral("0091710012100001.txt")));
        makeFile(in.filePath(QStringLiteral("notes.tmp")));
        RecordingHost host;
        PollingCycle cycle(host, fx.settings());
        cycle.cleanUpShare();
        QCOMPARE(fx.shareListing(), (QStringList{QStringLiteral("0091710012100001.txt"), QStringLiteral("notes.tmp")}));
        QCOMPARE(host.calls, QStringList());

        // A share that is not there is no failure here.
        QVERIFY(QDir(fx.inFolder).removeRecursively());
        cycle.cleanUpShare();
    }

    void passwordNeverLogged()
    {
        QCOMPARE(TransmissionLog::scrub(QStringLiteral("[FreeTDS] SERVER=db;UID=tolvixo;PWD=abcde;DSN=x")),
                 QStringLiteral("[FreeTDS] SERVER=db;UID=tolvixo;PWD=***;DSN=x"));
        QCOMPARE(TransmissionLog::scrub(QStringLiteral("pwd = secret")), QStringLiteral("pwd =***"));
    }
};

QTEST_GUILESS_MAIN(TestPollingCycle)
#include "test_pollingcycle.moc"
