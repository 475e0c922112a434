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

    void executeFailureKeepsSlotZeroOpen()
    {
        try {
            mduConn::ExecuteSql(Sql(QStringLiteral("update nosuchtable set x = 1")));
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.description().contains(QStringLiteral("no such table: nosuchtable")), qPrintable(e.description()));
        }
        auto kept = mduConn::SlotConn(0);
        QVERIFY(kept);
        QVERIFY(kept->isOpen());
        // The next statement replaces it and leaves the slot empty again.
        mduConn::ExecuteSql(Sql(QStringLiteral("update t set name = name where id = 1")));
        QVERIFY(!mduConn::SlotConn(0));
        QVERIFY(kept->isOpen()); // released, not closed
    }

    void failedOpenLeavesTheUnopenedConnection()
    {
        mduConn::OpenRecordset(Sql(QStringLiteral("select 1")), 1);
        auto before = mduConn::SlotConn(1);
        mduConn::configure(test::sqliteSettings(dir.filePath(QStringLiteral("missing.sqlite"))));
        QVERIFY_THROWS_EXCEPTION(Error, mduConn::OpenConnection(1));
        auto after = mduConn::SlotConn(1);
        QVERIFY(after);
        QVERIFY(after != before);
        QVERIFY(!after->isOpen());
        QVERIFY(before->isOpen()); // still held here, so still open
        mduConn::configure(test::sqliteSettings(file));
        mduConn::OpenConnection(1);
        QVERIFY(mduConn::SlotConn(1)->isOpen());
    }

    void closeConnectionOnEmptySlotRaises()
    {
        QVERIFY(!mduConn::SlotConn(3));
        QVERIFY_THROWS_EXCEPTION(Error, mduConn::CloseConnection(3));
        mduConn::OpenConnection(3);
        mduConn::CloseConnection(3);
        QVERIFY(!mduConn::SlotConn(3));
        QVERIFY_THROWS_EXCEPTION(Error, mduConn::CloseConnection(3));
    }

    void valueKinds_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        using K = Value::Kind;
        QTest::newRow("null text") << "vtext from kinds where id = 1" << int(K::Null) << "";
        QTest::newRow("empty text") << "vtext from kinds where id = 2" << int(K::Text) << "";
        QTest::newRow("korean text") << "vtext from kinds where id = 3" << int(K::Text) << "가나다 라마";
        QTest::newRow("digits in text column") << "vtext from kinds where id = 4" << int(K::Text) << "0012";
        QTest::newRow("smallint") << "vsmall from kinds where id = 3" << int(K::Integer) << "-32768";
        QTest::newRow("int") << "vint from kinds where id = 3" << int(K::Integer) << "9007199254740993";
        QTest::newRow("decimal fraction") << "vdec from kinds where id = 3" << int(K::Decimal) << "0.1";
        QTest::newRow("decimal whole") << "vdec from kinds where id = 4" << int(K::Decimal) << "30000";
        QTest::newRow("decimal aliased") << "vdec as amount from kinds where id = 3" << int(K::Decimal) << "0.1";
        QTest::newRow("decimal in subquery") << "x.vdec from (select * from kinds) x where x.id = 3" << int(K::Decimal)
                                             << "0.1";
        QTest::newRow("numeric") << "vnum from kinds where id = 3" << int(K::Decimal) << "12.35";
        QTest::newRow("money") << "vmoney from kinds where id = 3" << int(K::Decimal) << "1234.5678";
        QTest::newRow("real") << "vreal from kinds where id = 3" << int(K::Double) << "0.1";
        QTest::newRow("float holding whole") << "vfloat from kinds where id = 3" << int(K::Double) << "3";
        QTest::newRow("datetime") << "vtime from kinds where id = 3" << int(K::DateTime) << "2010-01-21 10:11:12";
        QTest::newRow("datetime midnight") << "vtime from kinds where id = 4" << int(K::DateTime) << "2010-01-21";
        QTest::newRow("datetime not a date") << "vtime from kinds where id = 2" << int(K::Text) << "soon";
        QTest::newRow("date") << "vdate from kinds where id = 3" << int(K::DateTime) << "2010-01-21";
        QTest::newRow("null decimal") << "vdec from kinds where id = 1" << int(K::Null) << "";
        // Expressions keep what SQLite computed.
        QTest::newRow("max of int") << "max(vint) from kinds" << int(K::Integer) << "9007199254740993";
        QTest::newRow("case text") << "case when id = 3 then 'a' end from kinds where id = 3" << int(K::Text) << "a";
        QTest::newRow("sum of decimals") << "sum(vdec) from kinds where id = 3" << int(K::Double) << "0.1";
    }

    void valueKinds()
    {
        QFETCH(QString, expression);
        QFETCH(int, kind);
        QFETCH(QString, text);
        test::runScript(file, {
            QStringLiteral("create table kinds (id int, vtext varchar(20), vsmall smallint, vint int, vdec decimal(12,2), "
                           "vnum numeric(9,2), vmoney money, vreal real, vfloat float, vtime datetime, vdate date)"),
            QStringLiteral("insert into kinds (id, vtext) values (1, NULL)"),
            QStringLiteral("insert into kinds (id, vtext, vtime) values (2, '', 'soon')"),
            QStringLiteral("insert into kinds values (3, '가나다 라마', -32768, 9007199254740993, 0.1, 12.35, 1234.5678, "
                           "0.1, 3, '2010-01-21 10:11:12', '2010-01-21')"),
            QStringLiteral("insert into kinds (id, vtext, vdec, vtime) values (4, '0012', 30000, '2010-01-21')"),
        });
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select ") + expression), 1);
        QCOMPARE(int(rs->field(0).kind()), kind);
        QCOMPARE(rs->field(0).toText(), text);
    }

    void decimalsSumExactly()
    {
        test::runScript(file, {QStringLiteral("create table amounts (amt decimal(12,2))"),
                               QStringLiteral("insert into amounts with recursive c(n) as (select 1 union all "
                                              "select n + 1 from c where n < 1000) select 0.1 from c")});
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select amt from amounts")), 1);
        Currency sum;
        double binary = 0;
        while (!rs->eof()) {
            sum += Currency::fromDecimal(rs->field(0).toDecimal());
            binary += rs->field(0).toDouble();
            rs->MoveNext();
        }
        QCOMPARE(sum.raw(), qint64(100) * 10000);
        QVERIFY(binary != 100.0); // what a double sum would have given instead
    }

    void datetimeKeepsMilliseconds()
    {
        test::runScript(file, {QStringLiteral("create table times (t datetime)"),
                               QStringLiteral("insert into times values ('2010-01-21 23:59:58.5')"),
                               QStringLiteral("insert into times values ('2010-01-21T07:08:09.123456')")});
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select t from times")), 1);
        QCOMPARE(rs->field(0).toDateTime(), QDateTime(QDate(2010, 1, 21), QTime(23, 59, 58, 500), Qt::UTC));
        rs->MoveNext();
        QCOMPARE(rs->field(0).toDateTime(), QDateTime(QDate(2010, 1, 21), QTime(7, 8, 9, 123), Qt::UTC));
    }

    void fieldsByNameIgnoreCaseFirstWins()
    {
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select id as Code, name as CODE, amt as code from t order by id")), 1);
        QCOMPARE(rs->fieldIndex(QStringLiteral("cOdE")), 0);
        QCOMPARE(rs->field(QStringLiteral("code")).toInt(), 1);
        QCOMPARE(rs->field(1).toText(), QStringLiteral("가나"));
        QCOMPARE(rs->fieldIndex(QStringLiteral("nothere")), -1);
        QVERIFY_THROWS_EXCEPTION(Error, rs->field(QStringLiteral("nothere")));
        QVERIFY_THROWS_EXCEPTION(Error, rs->field(3));
    }

    void getRowsShapeAndRemainingRows()
    {
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select id, name, amt from t order by id")), 1);
        RowArray all = rs->GetRows();
        QCOMPARE(all.columnCount(), 3);
        QCOMPARE(all.rowCount(), 2);
        QCOMPARE(all.at(0, 1).toInt(), 2);
        QCOMPARE(all.at(1, 0).toText(), QStringLiteral("가나"));
        QVERIFY(all.at(1, 1).isNull());
        QCOMPARE(all.at(2, 0).toText(), QStringLiteral("10.5"));
        QVERIFY(rs->eof());
        QVERIFY_THROWS_EXCEPTION(Error, rs->GetRows());

        rs->MoveFirst();
        rs->MoveNext();
        RowArray rest = rs->GetRows();
        QCOMPARE(rest.columnCount(), 3);
        QCOMPARE(rest.rowCount(), 1);
        QCOMPARE(rest.at(0, 0).toInt(), 2);
    }

    void recordCountIsExact()
    {
        test::runScript(file, {QStringLiteral("create table many (n int)"),
                               QStringLiteral("insert into many with recursive c(n) as (select 0 union all "
                                              "select n + 1 from c where n < 2499) select n from c")});
        auto rs = mduConn::OpenRecordset(Sql(QStringLiteral("select n from many where n >= ?"), {500}), 1);
        QCOMPARE(rs->RecordCount(), 2000);
        rs->MoveLast();
        QCOMPARE(rs->field(0).toInt(), 2499);
        rs->MoveNext();
        QVERIFY(rs->eof());
        QCOMPARE(rs->RecordCount(), 2000);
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
