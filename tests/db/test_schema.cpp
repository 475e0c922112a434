#include "base/error.h"
#include "db/mduconn.h"
#include "db/schema.h"
#include "testdb.h"

#include <QtTest>

using namespace gongsa;

class TestSchema : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void createsEveryTableTheSystemReads()
    {
        const QString file = dir.filePath(QStringLiteral("a.sqlite"));
        createAuctionDatabase(file);
        mduConn::resetForTesting();
        mduConn::configure(test::sqliteSettings(file));
        const QStringList tables = {
            "s_real_home", "real_seq", "Detltrns", "assomast", "farmmast", "amermast", "godsmast", "s_place",
            "TB026", "TB027_VJ", "TB019", "TB018", "TB005", "TB013", "TB058", "TB011", "TB004", "TB017",
            "TB021_V2", "TB021", "TB003"};
        for (const QString &t : tables) {
            auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select count(*) from ") + t), 1);
            QCOMPARE(rs->field(0).toInt(), 0);
        }
        // The insert of a claimed number names no columns.
        mduConn::ExecuteSql(Sql(QStringLiteral("Insert into real_seq values ( ?,1 )"), {QStringLiteral("20100121")}));
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select r_date, r_seq from real_seq")), 1);
        QCOMPARE(rs->field(0).toText(), QStringLiteral("20100121"));
        QCOMPARE(rs->field(1).kind(), Value::Kind::Integer);
        mduConn::resetForTesting();
    }

    void newFileUsesWriteAheadLog()
    {
        const QString file = dir.filePath(QStringLiteral("w.sqlite"));
        createAuctionDatabase(file);
        // Read by a plain connection of SQLite's own: the mode is in the file.
        QString mode;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mode"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
            mode = q.value(0).toString();
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("mode"));
        QCOMPARE(mode, QStringLiteral("wal"));
        // Nothing left beside it once the last connection has gone.
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    }

    void sequenceColumnsCompareWithQuotedNumbers()
    {
        const QString file = dir.filePath(QStringLiteral("b.sqlite"));
        createAuctionDatabase(file);
        test::runScript(file, {QStringLiteral("insert into s_real_home values ('20100121', '0012', 1, 1, "
                                              "'2010-01-21 10:11:12', '1')")});
        mduConn::resetForTesting();
        mduConn::configure(test::sqliteSettings(file));
        mduConn::ExecuteSql(Sql(QStringLiteral("update s_real_home set h_tran = '2' where h_date = '20100121' and "
                                               "h_no = '0012' and h_seq = '1' and h_seq2 = '1' ")));
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select h_tran from s_real_home")), 1);
        QCOMPARE(rs->field(0).toText(), QStringLiteral("2"));
        mduConn::resetForTesting();
    }

    void refusesAnExistingFile()
    {
        const QString file = dir.filePath(QStringLiteral("c.sqlite"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        try {
            createAuctionDatabase(file);
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY(e.description().contains(file));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
