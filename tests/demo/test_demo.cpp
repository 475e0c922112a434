#include "base/clock.h"
#include "base/error.h"
#include "db/demo.h"
#include "db/mduconn.h"
#include "gongsactlrun.h"
#include "testdb.h"

#include <QProcess>
#include <QThread>
#include <future>
#include <thread>
#include <QtTest>

using namespace gongsa;

namespace {

const QStringList kTables = {"s_real_home", "real_seq", "Detltrns", "assomast", "farmmast", "amermast", "godsmast",
                             "s_place",     "TB026",    "TB027_VJ", "TB019",    "TB018",    "TB005",    "TB013",
                             "TB058",       "TB011",    "TB004",    "TB017",    "TB021_V2", "TB021",    "TB003"};

// Every row of every table, in the order written.
QStringList dump(const QString &file)
{
    mduConn::configure(test::sqliteSettings(file));
    QStringList out;
    for (const QString &t : kTables) {
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select * from ") + t + QStringLiteral(" order by rowid")), 1);
        while (!rs->eof()) {
            QStringList cells{t};
            for (int i = 0; i < rs->fieldCount(); ++i)
                cells << (rs->field(i).isNull() ? QStringLiteral("<null>") : rs->field(i).toText());
            out << cells.join(u'|');
            rs->MoveNext();
        }
    }
    mduConn::resetForTesting();
    return out;
}

qint64 scalar(const QString &file, const QString &sql, const QVariantList &params = {})
{
    mduConn::configure(test::sqliteSettings(file));
    auto rs = mduConn::OpenRecordset(Sql(sql, params), 1);
    const qint64 v = rs->field(0).isNull() ? -1 : rs->field(0).toInt();
    mduConn::resetForTesting();
    return v;
}

} // namespace

class TestDemo : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

    using Run = test::CtlRun;

    Run gongsactl(const QString &ini, const QStringList &args)
    {
        return test::runGongsactl(QStringList{QStringLiteral("--config"), ini} + args, QString(),
                            QProcessEnvironment::systemEnvironment(), 60000);
    }

private Q_SLOTS:
    void init()
    {
        Clock::setNowForTesting([] { return QDateTime(QDate(2010, 1, 21), QTime(10, 30, 0)); });
    }

    void cleanup()
    {
        Clock::setNowForTesting({});
        mduConn::resetForTesting();
    }

    void sameSeedSameContent()
    {
        demoInit(path("a.sqlite"), 7, false);
        demoInit(path("b.sqlite"), 7, false);
        demoInit(path("c.sqlite"), 8, false);
        const QStringList a = dump(path("a.sqlite"));
        QVERIFY(a.size() > 300);
        QCOMPARE(dump(path("b.sqlite")), a);
        QVERIFY(dump(path("c.sqlite")) != a);
        QVERIFY(!QFile::exists(path("a.sqlite.new")));
    }

    void salesOfTheDaysEndingToday()
    {
        const QString f = path("days.sqlite");
        demoInit(f, 1, false);
        QCOMPARE(scalar(f, "select count(distinct AUDATE) from TB026"), 5);
        QCOMPARE(scalar(f, "select count(*) from TB026 where AUDATE = '2010-01-21'") > 0, true);
        QCOMPARE(scalar(f, "select count(*) from TB026 where AUDATE = '2010-01-17'") > 0, true);
        // Goods with a category row, and the one group without.
        QCOMPARE(scalar(f, "select count(*) from godsmast g where gm_code not like '%00' and not exists "
                           "(select 1 from godsmast c where c.gm_code = substr(g.gm_code, 1, 3) || '00')"),
                 1);
        // All three kinds of correction, split entries corrected together, chains of two.
        for (const char *gb : {"1", "2", "03"})
            QVERIFY(scalar(f, "select count(*) from TB021_V2 where GB = ?", {QString::fromLatin1(gb)}) > 0);
        QVERIFY(scalar(f, "select count(*) from TB021_V2 v join TB018 e on e.INNUM = v.INNUM "
                          "where e.INGB = '2' and v.INNUM like 'A%'") >= 2);
        QVERIFY(scalar(f, "select count(*) from TB021_V2 v join TB021_V2 p on p.SID = v.BEFORESID") > 0);
        QCOMPARE(scalar(f, "select count(*) from TB021_V2 v where not exists (select 1 from TB021 k where k.SID = v.BEFORESID)"), 0);
        // Pending rows: with their detail rows, except the one queued without.
        QVERIFY(scalar(f, "select count(*) from s_real_home where h_tran = '1'") >= 5);
        QCOMPARE(scalar(f, "select count(*) from s_real_home q where h_tran = '1' and not exists (select 1 from "
                           "Detltrns d where d.de_date = q.h_date and d.de_no = q.h_no and d.de_seq = q.h_seq and "
                           "d.de_seq2 = q.h_seq2)"),
                 1);
        QVERIFY(scalar(f, "select count(*) from s_real_home q join Detltrns d on d.de_date = q.h_date and d.de_no = q.h_no "
                          "and d.de_seq = q.h_seq and d.de_seq2 = q.h_seq2 where q.h_tran = '1' and d.de_amt1 = 0") >= 1);
        // Sent rows have their numbers, dense per date.
        QCOMPARE(scalar(f, "select max(r_seq) - count(*) from real_seq where r_date = '20100120'"), 0);
        // Some places of origin are missing on purpose.
        QVERIFY(scalar(f, "select count(*) from farmmast where ft_sanji not in (select p_code from s_place)") > 0);
    }

    void refusesToOverwrite()
    {
        const QString f = path("keep.sqlite");
        {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database");
        }
        try {
            demoInit(f, 1, false);
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY(e.description().contains(f));
        }
        QFile file(f);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("not a database"));
        file.close();
        demoInit(f, 1, true);
        QVERIFY(scalar(f, "select count(*) from TB026") > 0);
    }

    void feedAddsPendingSalesWithDetails()
    {
        const QString f = path("feed.sqlite");
        demoInit(f, 3, false);
        const qint64 pending = scalar(f, "select count(*) from s_real_home where h_tran = '1'");
        const qint64 details = scalar(f, "select count(*) from Detltrns");
        const qint64 last = scalar(f, "select max(cast(de_no as integer)) from Detltrns where de_date = '20100121'");
        Clock::setNowForTesting([] { return QDateTime(QDate(2010, 1, 21), QTime(11, 0, 0)); });
        demoFeed(f, 4, 99);
        QCOMPARE(scalar(f, "select count(*) from s_real_home where h_tran = '1'"), pending + 4);
        QCOMPARE(scalar(f, "select count(*) from Detltrns"), details + 4);
        QCOMPARE(scalar(f, "select count(*) from s_real_home q join Detltrns d on d.de_date = q.h_date and "
                           "d.de_no = q.h_no and d.de_seq = q.h_seq and d.de_seq2 = q.h_seq2 where q.h_tran = '1' "
                           "and q.h_datetime >= '2010-01-21 11:00:00' and d.de_amt1 > 0"),
                 4);
        QCOMPARE(scalar(f, "select min(cast(de_no as integer)) from Detltrns where de_date = '20100121' and de_no > ?",
                        {QString::number(last).rightJustified(4, u'0')}),
                 last + 1);
        // And into the settlement tables, as the auction system keeps them.
        QCOMPARE(scalar(f, "select count(*) from TB027_VJ where AUDTIME >= '2010-01-21 11:00:00'"), 4);
        // A feed the next day starts that day's numbers.
        Clock::setNowForTesting([] { return QDateTime(QDate(2010, 1, 22), QTime(6, 0, 0)); });
        demoFeed(f, 2, 5);
        QCOMPARE(scalar(f, "select count(*) from s_real_home where h_date = '20100122' and h_no in ('0001', '0002')"), 2);
    }

    void feedWaitsForAReader()
    {
        const QString f = path("reader.sqlite");
        demoInit(f, 4, false);
        const qint64 pending = scalar(f, "select count(*) from s_real_home where h_tran = '1'");
        // A reader in the middle of a transaction holds the file for a moment.
        std::promise<void> reading;
        std::future<void> started = reading.get_future();
        std::thread reader([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
                db.setDatabaseName(f);
                db.open();
                QSqlQuery q(db);
                q.exec(QStringLiteral("BEGIN"));
                q.exec(QStringLiteral("select count(*) from s_real_home"));
                q.next();
                reading.set_value();
                QThread::msleep(300);
                q.finish();
                q.exec(QStringLiteral("COMMIT"));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        });
        started.wait();
        demoFeed(f, 2, 1);
        reader.join();
        QCOMPARE(scalar(f, "select count(*) from s_real_home where h_tran = '1'"), pending + 2);
    }

    void feedNeedsTheFile()
    {
        const QString f = path("nothing.sqlite");
        QVERIFY_THROWS_EXCEPTION(Error, demoFeed(f, 1, 1));
        QVERIFY(!QFile::exists(f));
    }

    // The real tool: init, then the queue query of the job window's console.
    void commandLine()
    {
        const QString ini = path("cli/gongsa.ini");
        QVERIFY(QDir().mkpath(path("cli")));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[database]\nbackend=sqlite\nfile=auction.sqlite\n");
        }
        Run r = gongsactl(ini, {"demo", "init"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(path("cli/auction.sqlite")));

        r = gongsactl(ini, {"query", "select top 3 * from s_real_home where h_tran = '1' order by h_date, h_no, h_seq, h_seq2"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.first(), QStringLiteral("h_date\th_no\th_seq\th_seq2\th_datetime\th_tran"));
        for (int i = 1; i <= 3; ++i) {
            const QStringList cells = lines.at(i).split(u'\t');
            QCOMPARE(cells.size(), 6);
            QCOMPARE(cells.last(), QStringLiteral("1"));
        }
        QVERIFY(lines.at(1) < lines.at(2) && lines.at(2) < lines.at(3));
        QCOMPARE(lines.last(), QStringLiteral("Total Count : 3"));

        // Korean arrives as UTF-8.
        r = gongsactl(ini, {"query", "select gm_name from godsmast where gm_code = '10101'"});
        QCOMPARE(r.out, QStringLiteral("gm_name\n사과\nTotal Count : 1\n"));

        r = gongsactl(ini, {"demo", "init"});
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains(path("cli/auction.sqlite")), qPrintable(r.err));
        r = gongsactl(ini, {"demo", "init", "--seed", "5", "--force"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));

        const qint64 before = scalar(path("cli/auction.sqlite"), "select count(*) from s_real_home where h_tran = '1'");
        r = gongsactl(ini, {"demo", "feed", "--count", "3"});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(scalar(path("cli/auction.sqlite"), "select count(*) from s_real_home where h_tran = '1'"), before + 3);

        r = gongsactl(ini, {"demo", "feed"});
        QCOMPARE(r.exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestDemo)
#include "test_demo.moc"
