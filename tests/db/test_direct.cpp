#include "base/error.h"
#include "db/connection.h"
#include "db/sqlitedirect.h"
#include "testdb.h"

#include <QtTest>

using namespace gongsa;

// Rows of a SQLite query reach a recordset by two roads: through Qt's driver,
// a QVariant per field, or straight from the driver's statement. Both must
// give the same recordset: kinds, values, nulls and errors.
class TestDirect : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString file;

    std::shared_ptr<Recordset> fetch(const QString &sql, bool direct)
    {
        sqlitedirect::setEnabled(direct);
        auto c = std::make_shared<Connection>(test::sqliteSettings(file));
        c->open();
        auto rs = c->query(Sql(sql));
        sqlitedirect::setEnabled(true);
        return rs;
    }

    static QString describe(const Value &v)
    {
        return QStringLiteral("%1:%2").arg(int(v.kind())).arg(v.toText());
    }

private slots:
    void initTestCase()
    {
        file = dir.filePath(QStringLiteral("kinds.sqlite"));
        test::runScript(file, {
            QStringLiteral("create table k (id integer, i integer, dec decimal(18,4), m money, r real, "
                           "t varchar(20), dt datetime, u, b blob)"),
            QStringLiteral("insert into k values (1, 10, 1234.5, 100, 0.1, '사과', '2005-01-01 05:06:07', 'x', x'41')"),
            QStringLiteral("insert into k values (2, null, null, null, null, null, null, null, null)"),
            QStringLiteral("insert into k values (3, '', '', '', '', '', '', '', x'')"),
            QStringLiteral("insert into k values (4, 'abc', '12.30', -0.0001, 3, "
                           "'영농조합법인 푸른들판 영농조합법인 푸른들판 영농조합법인 푸른들판 영농조합법인 푸른들판 영농조합법인 푸른들판', "
                           "'2005-01-01T10:11:12.1234567', 2.5, 'bytes')"),
            QStringLiteral("insert into k values (5, 9223372036854775807, 0.07, 1e300, -7, '배추 10kg', '2005/01/02', "
                           "9223372036854775807, '가')"),
            QStringLiteral("insert into k values (6, 1.5, 19.99, 5, 1e-5, cast(x'ff41' as text), '2005-02-30', "
                           "cast(x'c3' as text), x'ff')"),
            QStringLiteral("insert into k values (7, 0, 100000000000, 0, 0, '사과', '가나다', '', null)"),
            QStringLiteral("insert into k values (8, -3, '-', 'x', 'y', '2005-01-01', '2005-01-01', '2005-01-01', 1)"),
            // Many repeats of the same texts, as a day's result has.
            QStringLiteral("insert into k select id + 100, i, dec, m, r, t, dt, u, b from k"),
            QStringLiteral("insert into k select id + 1000, i, dec, m, r, t, dt, u, b from k"),
        });
    }

    void directRoadExists()
    {
#ifdef GONGSA_SQLITE_DIRECT
        auto c = std::make_shared<Connection>(test::sqliteSettings(file));
        c->open();
        QVERIFY(sqlitedirect::usable(QSqlDatabase::database(c->connectionName(), false)));
        sqlitedirect::setEnabled(false);
        QVERIFY(!sqlitedirect::usable(QSqlDatabase::database(c->connectionName(), false)));
        sqlitedirect::setEnabled(true);
#else
        QSKIP("built without the direct road");
#endif
    }

    void sameRecordsets_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rows");
        QTest::newRow("every kind") << QStringLiteral("select * from k order by id") << 32;
        QTest::newRow("expressions") << QStringLiteral(
            "select id, t + '!' as e, dec + 1 as d2, isnull(t, 'N') as n, left(t, 2) as l, "
            "convert(varchar(19), dt, 120) as c from k order by id") << 32;
        QTest::newRow("one row") << QStringLiteral("select * from k where id = 1") << 1;
        QTest::newRow("no row") << QStringLiteral("select * from k where id < 0") << 0;
    }

    void sameRecordsets()
    {
        QFETCH(QString, sql);
        QFETCH(int, rows);
        const auto qt = fetch(sql, false);
        const auto direct = fetch(sql, true);
        QCOMPARE(qt->RecordCount(), rows);
        QCOMPARE(direct->RecordCount(), rows);
        if (rows == 0)
            return; // nothing to hand over (an empty recordset refuses GetRows)
        const RowArray a = qt->GetRows(), b = direct->GetRows();
        QCOMPARE(b.columnNames(), a.columnNames());
        QCOMPARE(b.columnCount(), a.columnCount());
        QCOMPARE(b.rowCount(), a.rowCount());
        for (int r = 0; r < a.rowCount(); ++r) {
            for (int c = 0; c < a.columnCount(); ++c) {
                const Value &x = a.at(c, r), &y = b.at(c, r);
                if (!(x == y) || x.kind() != y.kind())
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2: Qt %3, direct %4")
                                         .arg(r).arg(a.columnNames().at(c), describe(x), describe(y))));
            }
        }
    }

    // What the direct road gives, checked on its own (the rows after the first).
    void directValues()
    {
        const auto rs = fetch(QStringLiteral("select * from k where id in (1, 2, 3, 4, 6, 7) order by id"), true);
        const RowArray a = rs->GetRows();
        const auto at = [&](const char *column, int row) -> const Value & {
            return a.at(int(a.columnNames().indexOf(QString::fromLatin1(column))), row);
        };
        // Row 0 comes through Qt; rows 1.. straight from the statement.
        QVERIFY(at("t", 1).isNull());
        QVERIFY(at("dt", 1).isNull());
        QVERIFY(at("t", 2).isText());
        QCOMPARE(at("t", 2).textValue(), QString());
        QCOMPARE(at("u", 2).kind(), Value::Kind::Text);
        QCOMPARE(at("dec", 3).kind(), Value::Kind::Decimal);
        QCOMPARE(at("dec", 3).decimalValue(), Decimal::parse(u"12.3").value());
        QCOMPARE(at("m", 3).decimalValue(), Decimal::parse(u"-0.0001").value());
        QCOMPARE(at("r", 3).kind(), Value::Kind::Double);
        QCOMPARE(at("r", 3).doubleValue(), 3.0);
        QCOMPARE(at("i", 3).kind(), Value::Kind::Text);
        QCOMPARE(at("dt", 3).kind(), Value::Kind::DateTime);
        QCOMPARE(at("dt", 3).dateTimeValue(), QDateTime(QDate(2005, 1, 1), QTime(10, 11, 12, 123), Qt::UTC));
        QVERIFY(at("t", 3).textValue().startsWith(u"영농조합법인 푸른들판 영농"));
        QCOMPARE(at("t", 4).textValue(), QStringLiteral("\uFFFDA"));
        QCOMPARE(at("dt", 4).kind(), Value::Kind::Text); // no 30 February
        QCOMPARE(at("dt", 5).textValue(), QStringLiteral("가나다"));
        QCOMPARE(at("t", 5).textValue(), QStringLiteral("사과"));
    }

    // A statement failing while its rows are read reports SQLite's message on
    // both roads, and the next statement on the file runs.
    void sameError()
    {
        const QString sql = QStringLiteral(
            "select id, case when id = 5 then json('x{') else id end as j from k"); // fails at its fifth row
        QString messages[2];
        for (int direct = 0; direct < 2; ++direct) {
            try {
                fetch(sql, direct == 1);
                QFAIL("no error");
            } catch (const Error &e) {
                QCOMPARE(e.kind(), Error::Kind::Database);
                messages[direct] = e.description();
            }
        }
        QCOMPARE(messages[1], messages[0]);
        QVERIFY2(messages[1].contains(u"JSON"), qPrintable(messages[1]));
        QCOMPARE(fetch(QStringLiteral("select count(*) from k"), true)->field(0).toInt(), 32);
    }
};

QTEST_GUILESS_MAIN(TestDirect)
#include "test_direct.moc"
