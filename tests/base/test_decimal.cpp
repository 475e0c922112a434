#include "base/decimal.h"
#include "base/error.h"

#include <QtTest>

#include <QRandomGenerator>
#include <cmath>
#include <cstring>
#include <limits>

using namespace gongsa;

Q_DECLARE_METATYPE(gongsa::Decimal)

namespace {
Decimal dec(const char *text)
{
    const auto d = Decimal::parse(QString::fromLatin1(text));
    if (!d)
        qFatal("bad decimal in test: %s", text);
    return *d;
}
} // namespace

class TestDecimal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("mantissa");
        QTest::addColumn<int>("scale");
        auto good = [](const char *t, qint64 m, int s) { QTest::newRow(t) << QString::fromUtf8(t) << true << m << s; };
        auto bad = [](const char *t) { QTest::newRow(t) << QString::fromUtf8(t) << false << qint64(0) << 0; };
        good("12", 12, 0);
        good("-0.5", -5, 1);
        good("+7", 7, 0);
        good(" 1,234.50 ", 123450, 2);
        good("0012.340", 12340, 3);
        good(".5", 5, 1);
        good("5.", 5, 0);
        good("1e3", 1000, 0);
        good("1.5E-2", 15, 3);
        good("-2.5e1", -25, 0);
        good("999999999999999999", 999999999999999999LL, 0);
        good("0000000000000000000000001", 1, 0);
        bad("");
        bad("   ");
        bad("-");
        bad(".");
        bad("abc");
        bad("12a");
        bad("1.2.3");
        bad(",123");
        bad("1e");
        bad("1e99");
        bad("12345678901234567890");
        bad("１２");
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, mantissa);
        QFETCH(int, scale);
        const auto d = Decimal::parse(text);
        QCOMPARE(d.has_value(), ok);
        if (ok) {
            QCOMPARE(d->mantissa(), mantissa);
            QCOMPARE(d->scale(), scale);
        }
    }

    // The shortest text that reads back as the same double: what the
    // database's float column means, not its binary expansion.
    void fromDoubleShortest_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.34") << 12.34 << QStringLiteral("12.34");
        QTest::newRow("0.1") << 0.1 << QStringLiteral("0.1");
        QTest::newRow("0.1+0.2") << (0.1 + 0.2) << QStringLiteral("0.30000000000000004");
        QTest::newRow("2.675") << 2.675 << QStringLiteral("2.675");
        QTest::newRow("-1500") << -1500.0 << QStringLiteral("-1500");
        QTest::newRow("1e-7") << 1e-7 << QStringLiteral("0.0000001");
        QTest::newRow("1e18") << 1e18 << QStringLiteral("1000000000000000000");
        QTest::newRow("1.2345678901234568e17") << 1.2345678901234568e17 << QStringLiteral("123456789012345680");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    }
    void fromDoubleShortest()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        const Decimal d = Decimal::fromDouble(value);
        QCOMPARE(d.toString(), text);
        QCOMPARE(d.toDouble(), value);
    }

    // The double is read from std::to_chars; Qt's shortest text is the
    // independent reading it must agree with, over amounts as a float column
    // keeps them and over doubles of every exponent.
    void fromDoubleAgreesWithQtShortestText()
    {
        QRandomGenerator rng(20261218);
        int compared = 0;
        const auto check = [&compared](double d) {
            const auto qt = Decimal::parse(QString::number(d, 'g', QLocale::FloatingPointShortest));
            const auto ours = Decimal::tryFromDouble(d);
            if (bool(ours) != bool(qt))
                qWarning("%.17g qt=%s", d, qPrintable(QString::number(d, 'g', QLocale::FloatingPointShortest)));
            QCOMPARE(bool(ours), bool(qt));
            if (qt) {
                QCOMPARE(ours->mantissa(), qt->mantissa());
                QCOMPARE(ours->scale(), qt->scale());
            }
            ++compared;
        };
        for (int i = 0; i < 200000; ++i) {
            check(double(rng.bounded(100000000)) / 100.0);  // amounts with cents
            check(double(rng.bounded(20000)) * 0.05 - 100); // weights
            quint64 bits = rng.generate64();
            double any;
            std::memcpy(&any, &bits, sizeof any);
            if (std::isfinite(any))
                check(any);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(compared > 500000);
    }

    // Below 18 decimal places a double is zero here, not an error.
    void fromDoubleTiny()
    {
        QVERIFY(Decimal::fromDouble(1e-20).isZero());
        QVERIFY(Decimal::fromDouble(-5e-324).isZero());
        QCOMPARE(Decimal::fromDouble(1.5e-18).scale(), 18);
        QCOMPARE(Decimal::fromDouble(1.5e-18).mantissa(), qint64(1));
        QVERIFY(Decimal::parse(u"1.5e-20")->isZero());
        QVERIFY(!Decimal::parse(u"1e-401"));
    }

    void fromDoubleRefusesWhatDoesNotFit()
    {
        QVERIFY_THROWS_EXCEPTION(Error, Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(Error, Decimal::fromDouble(std::numeric_limits<double>::infinity()));
        QVERIFY_THROWS_EXCEPTION(Error, Decimal::fromDouble(1e20));
    }

    void roundedHalfAwayFromZero_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *v, int p, const char *e) {
            QTest::addRow("%s to %d", v, p) << QString::fromLatin1(v) << p << QString::fromLatin1(e);
        };
        row("2.25", 1, "2.3");
        row("-2.25", 1, "-2.3");
        row("2.35", 1, "2.4");
        row("2.45", 1, "2.5"); // not to even
        row("0.5", 0, "1");
        row("1.5", 0, "2");
        row("2.5", 0, "3");
        row("-0.5", 0, "-1");
        row("-2.5", 0, "-3");
        row("1.4999", 0, "1");
        row("0.04", 1, "0.0");
        row("0.05", 1, "0.1");
        row("9.995", 2, "10.00");
        row("12.3", 2, "12.3"); // fewer places than asked: unchanged
        row("0.000000000000000005", 17, "0.00000000000000001");
    }
    void roundedHalfAwayFromZero()
    {
        QFETCH(QString, value);
        QFETCH(int, places);
        QFETCH(QString, expected);
        QCOMPARE(dec(value.toLatin1().constData()).rounded(places).toString(), expected);
    }

    void roundedToInt()
    {
        QCOMPARE(dec("1500.5").roundedToInt(), 1501);
        QCOMPARE(dec("-1500.5").roundedToInt(), -1501);
        QCOMPARE(dec("-0.4").roundedToInt(), 0);
        QCOMPARE(Decimal::fromInt(42).roundedToInt(), 42);
    }

    void textForms()
    {
        QCOMPARE(Decimal(-12345, 3).toString(), QStringLiteral("-12.345"));
        QCOMPARE(Decimal(5, 3).toString(), QStringLiteral("0.005"));
        QCOMPARE(Decimal(-5, 3).toString(), QStringLiteral("-0.005"));
        QCOMPARE(Decimal(1250, 2).normalized().toString(), QStringLiteral("12.5"));
        QCOMPARE(Decimal(3000, 3).normalized().toString(), QStringLiteral("3"));
        QCOMPARE(Decimal(0, 4).normalized().toString(), QStringLiteral("0"));
        QCOMPARE(Decimal(-1234567, 2).integerDigits(), QStringLiteral("12345"));
        QCOMPARE(Decimal(-1234507, 2).fractionDigits(), QStringLiteral("07"));
        const Decimal smallest(std::numeric_limits<qint64>::min(), 0);
        QCOMPARE(smallest.toString(), QStringLiteral("-9223372036854775808"));
        QCOMPARE(smallest.integerDigits(), QStringLiteral("9223372036854775808"));
    }

    void comparisonAcrossScales()
    {
        QVERIFY(Decimal(150, 2) == Decimal(15, 1));
        QVERIFY(Decimal(0, 3) == Decimal::fromInt(0));
        QVERIFY(!(Decimal(151, 2) == Decimal(15, 1)));
        QVERIFY(Decimal(149, 2) < Decimal(15, 1));
        QVERIFY(Decimal(-2, 0) < Decimal(-15, 1));
        QVERIFY(!(Decimal(15, 1) < Decimal(150, 2)));
        QCOMPARE(Decimal(-15, 1).sign(), -1);
        QCOMPARE(Decimal(0, 5).sign(), 0);
        QVERIFY(Decimal(0, 5).isZero());
        QCOMPARE(Decimal(-15, 1).abs(), Decimal(15, 1));
    }

    // Ten thousand additions of 0.1 give exactly 1000, where a double drifts.
    void currencySumsDoNotDrift()
    {
        Currency sum;
        double drift = 0;
        const Currency tenth = Currency::fromDecimal(dec("0.1"));
        for (int i = 0; i < 10000; ++i) {
            sum += tenth;
            drift += 0.1;
        }
        QVERIFY(drift != 1000.0);
        QCOMPARE(sum.raw(), qint64(10000000));
        QVERIFY(sum == Currency::fromDecimal(Decimal::fromInt(1000)));
        QCOMPARE(sum.toDecimal().normalized().toString(), QStringLiteral("1000"));

        // Amounts that come from doubles as well.
        Currency fromDoubles;
        for (int i = 0; i < 10000; ++i)
            fromDoubles += Currency::fromDecimal(Decimal::fromDouble(0.1));
        QVERIFY(fromDoubles == sum);
    }

    void currencyRoundsToFourPlaces()
    {
        QCOMPARE(Currency::fromDecimal(dec("1.23455")).raw(), qint64(12346));
        QCOMPARE(Currency::fromDecimal(dec("-1.23455")).raw(), qint64(-12346));
        QCOMPARE(Currency::fromDecimal(dec("1.23454")).raw(), qint64(12345));
        QCOMPARE(Currency::fromDecimal(dec("12")).raw(), qint64(120000));
        QVERIFY_THROWS_EXCEPTION(Error, Currency::fromDecimal(dec("999999999999999999")));
    }

    void currencyTimesDecimal()
    {
        const Currency price = Currency::fromDecimal(Decimal::fromInt(1500));
        QCOMPARE((price * dec("0.05")).toDecimal().normalized().toString(), QStringLiteral("75"));
        QCOMPARE((price * dec("-2")).toDecimal().normalized().toString(), QStringLiteral("-3000"));
        QCOMPARE((Currency::fromRaw(1) * dec("0.5")).raw(), qint64(1));   // half away from zero
        QCOMPARE((Currency::fromRaw(-1) * dec("0.5")).raw(), qint64(-1));
        QCOMPARE((Currency::fromRaw(1) * dec("0.4999")).raw(), qint64(0));
        QCOMPARE((Currency::fromDecimal(dec("12.34")) * dec("2.5")).toDecimal().normalized().toString(),
                 QStringLiteral("30.85"));
        // Beyond 64 bits of product, still exact enough and rounded.
        const Currency big = Currency::fromRaw(qint64(4) * 1000000000000000000LL); // 400 trillion
        QCOMPARE((big * dec("1.5")).raw(), qint64(6) * 1000000000000000000LL);
        QVERIFY_THROWS_EXCEPTION(Error, big * dec("3"));
    }

    void currencyOverflowThrows()
    {
        Currency c = Currency::fromRaw(std::numeric_limits<qint64>::max() - 1);
        QVERIFY_THROWS_EXCEPTION(Error, c += Currency::fromRaw(2));
        Currency n = Currency::fromRaw(std::numeric_limits<qint64>::min() + 1);
        QVERIFY_THROWS_EXCEPTION(Error, n += Currency::fromRaw(-2));
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "test_decimal.moc"
