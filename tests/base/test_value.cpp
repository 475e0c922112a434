#include "base/error.h"
#include "db/value.h"

#include <QtTest>

#include <ctime>
#include <limits>
#include <vector>

using namespace gongsa;

Q_DECLARE_METATYPE(gongsa::Value)

class TestValue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kinds()
    {
        QVERIFY(Value().isNull());
        QVERIFY(Value::null().isNull());
        QCOMPARE(Value::fromInt(3).kind(), Value::Kind::Integer);
        QCOMPARE(Value::fromDecimal(Decimal(15, 1)).kind(), Value::Kind::Decimal);
        QCOMPARE(Value::fromDouble(1.5).kind(), Value::Kind::Double);
        QCOMPARE(Value::fromText(QString()).kind(), Value::Kind::Text);
        QCOMPARE(Value::fromDateTime(QDateTime(QDate(2010, 1, 21), QTime(1, 2, 3))).kind(), Value::Kind::DateTime);
        QVERIFY(Value::fromDateTime(QDateTime()).isNull());
        // Null and empty text are two things.
        QVERIFY(!Value::fromText(QString()).isNull());
        QVERIFY(!(Value::fromText(QString()) == Value()));
        QVERIFY(Value::fromInt(1).isNumber() && Value::fromDouble(1).isNumber()
                && Value::fromDecimal(Decimal(1, 0)).isNumber());
        QVERIFY(!Value::fromText(QStringLiteral("1")).isNumber());
        QCOMPARE(sizeof(Value), size_t(16));
    }

    void textForms_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << Value() << QString();
        QTest::newRow("integer") << Value::fromInt(-42) << QStringLiteral("-42");
        QTest::newRow("decimal trailing zeros") << Value::fromDecimal(Decimal(1250, 2)) << QStringLiteral("12.5");
        QTest::newRow("decimal whole") << Value::fromDecimal(Decimal(300, 2)) << QStringLiteral("3");
        QTest::newRow("decimal small") << Value::fromDecimal(Decimal(-5, 3)) << QStringLiteral("-0.005");
        QTest::newRow("double") << Value::fromDouble(12.34) << QStringLiteral("12.34");
        QTest::newRow("double whole") << Value::fromDouble(1500) << QStringLiteral("1500");
        QTest::newRow("text kept as is") << Value::fromText(QStringLiteral(" 사과 ")) << QStringLiteral(" 사과 ");
        QTest::newRow("bare date") << Value::fromDateTime(QDate(2010, 1, 21), QTime(0, 0))
                                   << QStringLiteral("2010-01-21");
        QTest::newRow("date and time") << Value::fromDateTime(QDate(2010, 1, 21), QTime(13, 5, 9))
                                       << QStringLiteral("2010-01-21 13:05:09");
    }
    void textForms()
    {
        QFETCH(Value, value);
        QFETCH(QString, text);
        QCOMPARE(value.toText(), text);
    }

    void numbers()
    {
        QCOMPARE(Value::fromText(QStringLiteral(" 12.50 ")).toDecimal(), Decimal(125, 1));
        QCOMPARE(Value::fromDouble(0.1).toDecimal(), Decimal(1, 1));
        QCOMPARE(Value::fromInt(7).toDecimal(), Decimal::fromInt(7));
        QCOMPARE(Value::fromDecimal(Decimal(25, 1)).toInt(), qint64(3));
        QCOMPARE(Value::fromDecimal(Decimal(-25, 1)).toInt(), qint64(-3));
        QCOMPARE(Value::fromText(QStringLiteral("1500")).toInt(), qint64(1500));
        QCOMPARE(Value::fromDouble(2.5).toInt(), qint64(3));
        QCOMPARE(Value::fromText(QStringLiteral("0.25")).toDouble(), 0.25);
        QVERIFY(!Value::fromText(QStringLiteral("abc")).tryDecimal());
        QVERIFY(!Value().tryDecimal());
        QVERIFY(!Value::fromDouble(std::numeric_limits<double>::quiet_NaN()).tryDecimal());
        try {
            Value().toDecimal();
            QFAIL("null became a number");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::Conversion);
        }
        try {
            Value::fromText(QStringLiteral("12kg")).toInt();
            QFAIL("text became a number");
        } catch (const Error &e) {
            QCOMPARE(e.kind(), Error::Kind::Conversion);
            QVERIFY(e.description().contains(QStringLiteral("12kg")));
        }
        QVERIFY_THROWS_EXCEPTION(Error, Value::fromDateTime(QDate(2010, 1, 1), QTime()).toDecimal());
    }

    void dateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate d(2010, 1, 21);
        QTest::newRow("full") << QStringLiteral("2010-01-21 10:11:12") << QDateTime(d, QTime(10, 11, 12), Qt::UTC);
        QTest::newRow("millis") << QStringLiteral("2010-01-21 10:11:12.345")
                                << QDateTime(d, QTime(10, 11, 12, 345), Qt::UTC);
        QTest::newRow("seven fraction digits") << QStringLiteral("2010-01-21 10:11:12.1234567")
                                               << QDateTime(d, QTime(10, 11, 12, 123), Qt::UTC);
        QTest::newRow("date") << QStringLiteral("2010-01-21") << QDateTime(d, QTime(0, 0), Qt::UTC);
        QTest::newRow("compact") << QStringLiteral("20100121") << QDateTime(d, QTime(0, 0), Qt::UTC);
        QTest::newRow("slashes") << QStringLiteral("2010/01/21") << QDateTime(d, QTime(0, 0), Qt::UTC);
        QTest::newRow("blanks") << QStringLiteral(" 2010-01-21 ") << QDateTime(d, QTime(0, 0), Qt::UTC);
        QTest::newRow("no day 30 in february") << QStringLiteral("2010-02-30") << QDateTime();
        QTest::newRow("not a date") << QStringLiteral("abc") << QDateTime();
        QTest::newRow("empty") << QString() << QDateTime();
    }
    void dateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const Value v = Value::fromText(text);
        const auto dt = v.tryDateTime();
        QCOMPARE(dt.has_value(), expected.isValid());
        if (dt) {
            QCOMPARE(dt->date(), expected.date());
            QCOMPARE(dt->time(), expected.time());
            QCOMPARE(v.toDateTime().time(), expected.time());
        } else {
            QVERIFY_THROWS_EXCEPTION(Error, v.toDateTime());
        }
    }

    // A date-time keeps the database's wall-clock time whatever the machine's
    // time zone.
    void dateTimeValueKeepsWallClock()
    {
        const QDateTime local(QDate(2010, 1, 21), QTime(13, 5, 9), Qt::LocalTime);
        const Value v = Value::fromDateTime(local);
        QCOMPARE(v.toDateTime().date(), QDate(2010, 1, 21));
        QCOMPARE(v.toDateTime().time(), QTime(13, 5, 9));
        QCOMPARE(Value::fromDateTime(QDate(2004, 3, 7), QTime(23, 59, 59)).toText(),
                 QStringLiteral("2004-03-07 23:59:59"));
        QVERIFY_THROWS_EXCEPTION(Error, Value().toDateTime());
        QVERIFY_THROWS_EXCEPTION(Error, Value::fromInt(20100121).toDateTime());
    }

    // A wall-clock time that a daylight-saving change skips is still a time
    // of the database (which keeps no zone), whatever zone this machine has.
    void dateTimeTextIgnoresDaylightSaving()
    {
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3"); // a POSIX zone: needs no tzdata
        tzset();
        const auto skipped = Value::fromText(QStringLiteral("2010-03-28 02:30:00")).tryDateTime();
        const auto repeated = Value::fromText(QStringLiteral("2010-10-31 02:30:00")).tryDateTime();
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
        QVERIFY(skipped.has_value());
        QCOMPARE(skipped->time(), QTime(2, 30));
        QCOMPARE(skipped->date(), QDate(2010, 3, 28));
        QVERIFY(repeated.has_value());
        QCOMPARE(repeated->time(), QTime(2, 30));
    }

    void fromVariant()
    {
        QVERIFY(Value::fromVariant(QVariant()).isNull());
        // A SQL NULL arrives as a typed but empty variant.
        QVERIFY(Value::fromVariant(QVariant(QMetaType::fromType<QString>())).isNull());
        QVERIFY(Value::fromVariant(QVariant(QMetaType::fromType<int>())).isNull());
        const Value empty = Value::fromVariant(QVariant(QString()));
        QVERIFY(empty.isText() && empty.textValue().isEmpty());
        QCOMPARE(Value::fromVariant(QVariant(qlonglong(12))).kind(), Value::Kind::Integer);
        QCOMPARE(Value::fromVariant(QVariant(true)).intValue(), qint64(1));
        QCOMPARE(Value::fromVariant(QVariant(3.5)).kind(), Value::Kind::Double);
        QCOMPARE(Value::fromVariant(QVariant(QByteArray("사과"))).textValue(), QStringLiteral("사과"));
        QCOMPARE(Value::fromVariant(QVariant(QDate(2010, 1, 21))).toText(), QStringLiteral("2010-01-21"));
        QCOMPARE(Value::fromVariant(QVariant(QStringLiteral("12.5"))).toDecimal(), Decimal(125, 1));
        const Value huge = Value::fromVariant(QVariant(quint64(18000000000000000000ULL)));
        QCOMPARE(huge.kind(), Value::Kind::Double);
        QCOMPARE(Value::fromVariant(QVariant(quint64(5))).kind(), Value::Kind::Integer);
    }

    void toVariantRoundTrip()
    {
        QCOMPARE(Value::fromInt(5).toVariant(), QVariant(qint64(5)));
        QCOMPARE(Value::fromText(QStringLiteral("가")).toVariant(), QVariant(QStringLiteral("가")));
        QCOMPARE(Value::fromDecimal(Decimal(125, 1)).toVariant().toString(), QStringLiteral("12.5"));
        QVERIFY(!Value().toVariant().isValid());
        const Value dt = Value::fromDateTime(QDate(2010, 1, 21), QTime(1, 2, 3));
        QVERIFY(Value::fromVariant(dt.toVariant()) == dt);
    }

    void equality()
    {
        QVERIFY(Value::fromDecimal(Decimal(150, 2)) == Value::fromDecimal(Decimal(15, 1)));
        QVERIFY(!(Value::fromInt(1) == Value::fromDecimal(Decimal(1, 0)))); // kinds differ
        QVERIFY(Value::fromText(QStringLiteral("a")) == Value::fromText(QStringLiteral("a")));
        QVERIFY(!(Value::fromText(QStringLiteral("a")) == Value::fromText(QStringLiteral("a "))));
        QVERIFY(Value() == Value());
    }

    // Texts are shared by a reference count: copies, moves and assignments in
    // every order must leave each value reading its own text and free nothing
    // twice (run under valgrind or a sanitizer to see the second half).
    void copyAndMoveKeepTextsAlive()
    {
        std::vector<Value> values;
        {
            const Value original = Value::fromText(QStringLiteral("라온하제(주)"));
            for (int i = 0; i < 1000; ++i)
                values.push_back(original);
        } // the original is gone; the copies hold the text
        for (const Value &v : values)
            QCOMPARE(v.textValue(), QStringLiteral("라온하제(주)"));

        Value moved = std::move(values[0]);
        QVERIFY(values[0].isNull());
        QCOMPARE(moved.textValue(), QStringLiteral("라온하제(주)"));

        // Assignment over a text, from a text, a number and itself.
        Value a = Value::fromText(QStringLiteral("a"));
        Value b = Value::fromText(QStringLiteral("b"));
        a = b;
        QCOMPARE(a.textValue(), QStringLiteral("b"));
        b = Value::fromInt(3);
        QCOMPARE(a.textValue(), QStringLiteral("b"));
        QCOMPARE(b.intValue(), qint64(3));
        const Value &alias = a;
        a = alias;
        QCOMPARE(a.textValue(), QStringLiteral("b"));
        Value &self = a;
        a = std::move(self);
        QCOMPARE(a.textValue(), QStringLiteral("b"));
        b = std::move(a);
        QVERIFY(a.isNull());
        QCOMPARE(b.textValue(), QStringLiteral("b"));
        a = b; // a moved-from value takes a copy again
        QCOMPARE(a.textValue(), QStringLiteral("b"));

        // The vector reallocating moves its values; every one keeps its text.
        for (int i = 0; i < 5000; ++i)
            values.push_back(i % 2 ? Value::fromText(QString::number(i)) : values[1]);
        for (int i = 0; i < 5000; ++i) {
            const Value &v = values[1000 + i];
            QCOMPARE(v.textValue(), i % 2 ? QString::number(i) : QStringLiteral("라온하제(주)"));
        }
        values.erase(values.begin() + 1, values.begin() + 999);
        QCOMPARE(values[1].textValue(), QStringLiteral("라온하제(주)"));
        QCOMPARE(values.back().textValue(), QStringLiteral("4999"));
    }

    void textValueOfOtherKindsIsEmpty()
    {
        QVERIFY(Value().textValue().isEmpty());
        QVERIFY(Value::fromInt(12).textValue().isEmpty());
    }

    void textPoolSharesEqualTexts()
    {
        TextPool pool;
        const Value a = pool.text(QStringLiteral("사과"));
        const Value b = pool.text(QStringLiteral("사과"));
        const Value c = pool.text(QStringLiteral("배"));
        QVERIFY(&a.textValue() == &b.textValue());
        QVERIFY(&a.textValue() != &c.textValue());
        QCOMPARE(b.textValue(), QStringLiteral("사과"));
        // Long texts are not pooled but still correct.
        const QString longText(100, u'가');
        QCOMPARE(pool.text(longText).textValue(), longText);
    }

    void pooledValuesOutliveThePool()
    {
        Value kept;
        {
            TextPool pool;
            kept = pool.text(QStringLiteral("부산시 해운대구"));
        }
        QCOMPARE(kept.textValue(), QStringLiteral("부산시 해운대구"));
    }
};

QTEST_GUILESS_MAIN(TestValue)
#include "test_value.moc"
