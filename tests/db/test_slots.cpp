#include "base/error.h"
#include "db/mduconn.h"
#include "testdb.h"

#include <QtTest>

using namespace gongsa;

class TestSlots : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString file;

private Q_SLOTS:
    void init()
    {
        file = dir.filePath(QStringLiteral("t.sqlite"));
        QFile::remove(file);
        test::runScript(file, {QStringLiteral("create table t (id integer, name varchar(20), amt decimal(12,2))"),
                               QStringLiteral("insert into t values (1, '가나', 10.5)"),
                               QStringLiteral("insert into t values (2, NULL, 3)")});
        mduConn::resetForTesting();
        mduConn::configure(test::sqliteSettings(file));
    }

    void firstRecordsetOutlivesSlotReuse()
    {
        auto first = mduConn::OpenRecordset(Sql(QStringLiteral("select id, name from t order by id")), 1);
        auto firstConn = mduConn::SlotConn(1);
        auto second = mduConn::OpenRecordset(Sql(QStringLiteral("select count(*) n from t")), 1);
        QVERIFY(mduConn::SlotRs(1) == second);
        QVERIFY(mduConn::SlotConn(1) != firstConn);
        QVERIFY(first->connection() == firstConn);
        QVERIFY(firstConn->isOpen());
        QCOMPARE(first->field(QStringLiteral("NAME")).toText(), QStringLiteral("가나"));
        first->MoveNext();
        QVERIFY(first->field(1).isNull());
        first->MoveNext();
        QVERIFY(first->eof());
    }

    void emptyResultHasBofAndEof()
    {
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select * from t where id = ?"), {99}), 1);
        QVERIFY(rs->bof());
        QVERIFY(rs->eof());
        QVERIFY_THROWS_EXCEPTION(Error, rs->GetRows());
    }

    void executeLeavesSlotZeroEmpty()
    {
        mduConn::ExecuteSql(Sql(QStringLiteral("update t set name = 'x' where id = 42")));
        QVERIFY(!mduConn::SlotConn(0));
        mduConn::ExecuteSql(Sql(QStringLiteral("select * from t")));
        QVERIFY(!mduConn::SlotConn(0));
    }

    void badSlotChangesNothing()
    {
        mduConn::OpenRecordset(Sql(QStringLiteral("select 1")), 1);
        auto before = mduConn::SlotConn(1);
        QVERIFY_THROWS_EXCEPTION(Error, mduConn::OpenConnection(11));
        QVERIFY_THROWS_EXCEPTION(Error, mduConn::OpenRecordset(Sql(QStringLiteral("select 1")), 11));
        QVERIFY(mduConn::SlotConn(1) == before);
        for (int i = 2; i < mduConn::kSlotCount; ++i)
            QVERIFY(!mduConn::SlotConn(i));
    }

    void missingFileIsAnErrorNamingIt()
    {
        const QString missing = dir.filePath(QStringLiteral("nope.sqlite"));
        mduConn::configure(test::sqliteSettings(missing));
        try {
            mduConn::OpenRecordset(Sql(QStringLiteral("select 1")), 1);
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY(e.description().contains(missing));
        }
        QVERIFY(!QFile::exists(missing));
    }
};

QTEST_GUILESS_MAIN(TestSlots)
#include "test_slots.moc"
