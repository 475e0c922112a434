#include "base/error.h"
#include "db/mduconn.h"
#include "db/demo.h"
#include "db/schema.h"
#include "journalmodes.h"
#include "testdb.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>
#include <future>
#include <thread>

using namespace gongsa;

namespace {

// Whether another connection holds the file's write lock right now: a
// connection that does not wait cannot start a write transaction.
bool writeLocked(const QString &file)
{
    const QString name = QStringLiteral("probe");
    bool locked = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
                q.exec(QStringLiteral("ROLLBACK"));
            else
                locked = q.lastError().text().contains(QStringLiteral("locked"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return locked;
}

const char *const kInsertPending =
    "insert into s_real_home values ('20100121', '0013', 1, 1, '2010-01-21 10:00:00', '1')";

} // namespace

// The auction system fills the queue while we read and mark it: our
// statements wait for its lock instead of failing with "database is locked".
// Both journal modes: a rollback journal (the auction system's file may well
// use one), where a writer shuts readers out for a moment, and write-ahead
// logging (as `demo init` creates the file), where readers go on reading what
// was committed and only writers take turns.
class TestBusy : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString file;
    int fileNo = 0;

    static bool wal()
    {
        QFETCH_GLOBAL(QString, journal);
        return journal == QLatin1String("wal");
    }

    // Another connection, on a thread of its own, takes the lock with `begin`,
    // inserts a pending row, and commits about 300 ms later. Returns once the
    // lock is held; join the thread afterwards.
    std::thread holdLock(const QString &begin)
    {
        std::promise<void> held;
        std::future<void> heldFuture = held.get_future();
        std::thread t([this, begin, held = std::move(held)]() mutable {
            const QString name = QStringLiteral("holder");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(file);
                db.open();
                QSqlQuery q(db);
                q.exec(begin);
                q.exec(QString::fromLatin1(kInsertPending));
                held.set_value();
                QThread::msleep(300);
                q.exec(QStringLiteral("COMMIT"));
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
        heldFuture.wait();
        return t;
    }

    int pendingCount()
    {
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select count(*) from s_real_home where h_tran = '1'")), 1);
        return int(rs->field(0).toInt());
    }

private Q_SLOTS:
    void initTestCase_data() { test::addJournalModes(); }

    void init()
    {
        QFETCH_GLOBAL(QString, journal);
        file = dir.filePath(QStringLiteral("busy%1.sqlite").arg(++fileNo));
        createAuctionDatabase(file);
        test::runScript(file, {QStringLiteral("PRAGMA journal_mode=") + journal,
                               QStringLiteral("insert into s_real_home values ('20100121', '0012', 1, 1, "
                                              "'2010-01-21 09:00:00', '1')")});
        mduConn::resetForTesting();
        mduConn::configure(test::sqliteSettings(file));
        pendingCount(); // a handle on the file already, as in the running job
    }

    void cleanup() { mduConn::resetForTesting(); }

    void queryDuringAWrite()
    {
        std::thread writer = holdLock(QStringLiteral("BEGIN EXCLUSIVE"));
        QVERIFY(writeLocked(file));
        // A rollback journal shuts readers out: the query can only have
        // succeeded by waiting, and then it sees the committed row. In WAL it
        // reads at once what was committed before the writer began.
        const int n = pendingCount();
        writer.join();
        QCOMPARE(n, wal() ? 1 : 2);
        QCOMPARE(pendingCount(), 2);
    }

    void statementWaitsForAWriter()
    {
        std::thread writer = holdLock(QStringLiteral("BEGIN IMMEDIATE"));
        QVERIFY(writeLocked(file));
        mduConn::ExecuteSql(Sql(QStringLiteral("update s_real_home set h_tran = '2' where h_date = ? and h_no = ? "
                                               "and h_seq = ? and h_seq2 = ? "),
                                {"20100121", "0012", "1", "1"}));
        writer.join();
        QVERIFY(!mduConn::SlotConn(0));
        QCOMPARE(pendingCount(), 1); // ours marked, the writer's row still pending
    }

    void anotherProcessWriting()
    {
        const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (sqlite3.isEmpty())
            QSKIP("the sqlite3 command-line shell is not installed");
        QProcess shell;
        shell.start(sqlite3, {file});
        QVERIFY(shell.waitForStarted());
        shell.write(QByteArray("BEGIN EXCLUSIVE;\n") + kInsertPending + ";\n.shell sleep 0.4\nCOMMIT;\n.quit\n");
        QVERIFY(shell.waitForBytesWritten(5000));
        shell.closeWriteChannel();
        QDeadlineTimer deadline(20000);
        while (!writeLocked(file) && !deadline.hasExpired())
            QThread::msleep(2);
        QVERIFY2(!deadline.hasExpired(), "the shell never took the lock");
        const int n = pendingCount();
        QVERIFY(shell.waitForFinished(20000));
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(n, wal() ? 1 : 2);
        QCOMPARE(pendingCount(), 2);
    }

    void feedWhileTheJobHoldsTheFile()
    {
        // The job's handles stay open between ticks (with WAL, its log and
        // index beside the file); the auction system's side adds sales meanwhile.
        if (wal()) {
            QVERIFY(QFile::exists(file + QStringLiteral("-wal")));
            QVERIFY(QFile::exists(file + QStringLiteral("-shm")));
        }
        demoFeed(file, 3, 1);
        QCOMPARE(pendingCount(), 4);
        mduConn::ExecuteSql(Sql(QStringLiteral("update s_real_home set h_tran = '2' where h_no = ?"), {"0012"}));
        demoFeed(file, 2, 2);
        QCOMPARE(pendingCount(), 5);
    }

    void withoutWaitingItWouldFail()
    {
        // The same situation with no busy time-out: the lock is real. In WAL
        // only a second writer meets it.
        ConnectionSettings s = test::sqliteSettings(file);
        s.timeoutSeconds = 0;
        mduConn::configure(s);
        std::thread writer = holdLock(QStringLiteral("BEGIN EXCLUSIVE"));
        QString message;
        try {
            if (wal())
                mduConn::ExecuteSql(Sql(QStringLiteral("update s_real_home set h_tran = '2' where h_no = ?"), {"0012"}));
            else
                pendingCount();
        } catch (const Error &e) {
            message = e.description();
        }
        writer.join();
        QVERIFY2(message.contains(QStringLiteral("locked")), qPrintable(message));
    }
};

QTEST_GUILESS_MAIN(TestBusy)
#include "test_busy.moc"
