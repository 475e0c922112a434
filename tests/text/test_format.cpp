#include "base/error.h"
#include "base/format.h"

#include <QtTest>

using namespace gongsa;

class TestFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numberMasks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *mask, const char *value, const char *expected) {
            QTest::addRow("%s | %s", mask, value) << QString::fromLatin1(mask) << QString::fromLatin1(value)
                                                  << QString::fromLatin1(expected);
        };
        // sequence number of the real-time file
        row("00000", "7", "00007");
        row("00000", "0", "00000");
        row("00000", "99999", "99999");
        row("00000", "100000", "100000");
        row("00000", "1234567", "1234567");
        // goods code
        row("0000000000", "1234", "0000001234");
        row("0000000000", "12345678901", "12345678901");
        // weight of the real-time record
        row("#####0.0", "12", "12.0");
        row("#####0.0", "0", "0.0");
        row("#####0.0", "12.34", "12.3");
        row("#####0.0", "12.35", "12.4");
        row("#####0.0", "2.25", "2.3");
        row("#####0.0", "0.05", "0.1");
        row("#####0.0", "0.04", "0.0");
        row("#####0.0", "-1.25", "-1.3");
        row("#####0.0", "1234567.89", "1234567.9");
        row("#####0.0", "9.96", "10.0");
        // VB keeps the sign of a negative value that rounds to zero.
        row("#####0.0", "-0.04", "-0.0");
        // quantity and unit price of the real-time record
        row("#########", "0", "");
        row("#########", "25", "25");
        row("#########", "0.4", "");
        row("#########", "0.5", "1");
        row("#########", "1234567890", "1234567890");
        row("#########", "-5", "-5");
        row("########", "1500", "1500");
        row("########", "-1500", "-1500");
        row("########", "1500.5", "1501");
        row("########", "-1500.5", "-1501");
        // weight of the export files
        row("00000.0", "12.34", "00012.3");
        row("00000.0", "0", "00000.0");
        row("00000.0", "2.5", "00002.5");
        row("00000.0", "2.25", "00002.3");
        row("00000.0", "-2.25", "-00002.3");
        row("00000.0", "99999.96", "100000.0");
        row("00000.0", "123456.78", "123456.8");
        // postcode
        row("000000", "612020", "612020");
        row("000000", "61202", "061202");
        row("000000", "0", "000000");
        // signed fields of the export files (the caller writes the sign)
        row("0000", "7", "0007");
        row("0000", "12345", "12345");
        row("000000000", "25", "000000025");
        row("00000000", "1500", "00001500");
        row("0000000", "1500", "0001500");
        row("000000000000", "1.2", "000000000001");
        row("00000000000", "0.5", "00000000001");
        // totals of the export windows
        row("###,###,###,##0.0", "1234567.25", "1,234,567.3");
        row("###,###,###,##0.0", "0", "0.0");
        row("###,###,###,##0.0", "999.95", "1,000.0");
        row("###,###,###,##0.0", "-1234.5", "-1,234.5");
        row("###,###,###,##0.0", "12", "12.0");
        row("###,###,###,##0.0", "1234567890123.45", "1,234,567,890,123.5");
        row("###,###,###,##0", "1234567", "1,234,567");
        row("###,###,###,##0", "0", "0");
        row("###,###,###,##0", "999", "999");
        row("###,###,###,##0", "1000", "1,000");
        row("###,###,###,##0", "100000", "100,000");
        row("###,###,###,##0", "-1500", "-1,500");
        row("###,###,###,##0", "1234.5", "1,235");
        row("###,###,###,##0", "-999999.5", "-1,000,000");
        row("###,###,###,##0", "123456789012345", "123,456,789,012,345");
        // '#' after the point drops trailing zeros; '0' keeps them
        row("0.0#", "1.5", "1.5");
        row("0.0#", "1.256", "1.26");
        row("0.##", "3", "3.");
        row("#.0", "0.5", ".5");
    }
    void numberMasks()
    {
        QFETCH(QString, mask);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const std::optional<Decimal> number = Decimal::parse(value);
        QVERIFY(number);
        QCOMPARE(formatNumber(*number, mask), expected);
    }

    // Values that come from binary floating point are rounded on their shortest
    // decimal text, so 0.05 rounds up and 2.675 to 2.68 as VB's Format does.
    void fromDoubleRoundsOnTheDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0.05") << 0.05 << QStringLiteral("#####0.0") << QStringLiteral("0.1");
        QTest::newRow("2.25") << 2.25 << QStringLiteral("#####0.0") << QStringLiteral("2.3");
        QTest::newRow("2.675") << 2.675 << QStringLiteral("0.00") << QStringLiteral("2.68");
        QTest::newRow("1.005") << 1.005 << QStringLiteral("0.00") << QStringLiteral("1.01");
        QTest::newRow("12.34") << 12.34 << QStringLiteral("00000.0") << QStringLiteral("00012.3");
        QTest::newRow("0.1 sum") << (0.1 + 0.2) << QStringLiteral("0.0") << QStringLiteral("0.3");
    }
    void fromDoubleRoundsOnTheDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(formatNumber(Decimal::fromDouble(value), mask), expected);
    }

    void numberText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << QStringLiteral(" 25 ") << QStringLiteral("#########") << QStringLiteral("25");
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("#########") << QString();
        QTest::newRow("postcode") << QStringLiteral("61202") << QStringLiteral("000000") << QStringLiteral("061202");
        QTest::newRow("decimal text") << QStringLiteral("12.34") << QStringLiteral("00000.0")
                                      << QStringLiteral("00012.3");
        QTest::newRow("not a number stays") << QStringLiteral("61A02") << QStringLiteral("000000")
                                            << QStringLiteral("61A02");
        QTest::newRow("empty stays") << QString() << QStringLiteral("000000") << QString();
    }
    void numberText()
    {
        QFETCH(QString, text);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(formatNumberText(text, mask), expected);
    }

    void unsupportedMaskIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(Error, formatNumber(Decimal::fromInt(1), QStringLiteral("0%")));
        QVERIFY_THROWS_EXCEPTION(Error, formatNumber(Decimal::fromInt(1), QString()));
        QVERIFY_THROWS_EXCEPTION(Error, formatDateTime(QDateTime(QDate(2010, 1, 21), QTime(1, 2, 3)),
                                                       QStringLiteral("dddd")));
    }

    void dateMasks_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");
        const QDateTime afternoon(QDate(2010, 1, 21), QTime(13, 5, 9));
        const QDateTime midnight(QDate(2010, 12, 31), QTime(0, 0, 0));
        const QDateTime lastSecond(QDate(2004, 3, 7), QTime(23, 59, 59));
        QTest::newRow("yyyymmdd") << afternoon << QStringLiteral("yyyymmdd") << QStringLiteral("20100121");
        QTest::newRow("HHMMSS afternoon") << afternoon << QStringLiteral("HHMMSS") << QStringLiteral("130509");
        QTest::newRow("HHMMSS midnight") << midnight << QStringLiteral("HHMMSS") << QStringLiteral("000000");
        QTest::newRow("HHMMSS last second") << lastSecond << QStringLiteral("HHMMSS") << QStringLiteral("235959");
        QTest::newRow("YYYY-MM-DD") << afternoon << QStringLiteral("YYYY-MM-DD") << QStringLiteral("2010-01-21");
        QTest::newRow("YYYY-MM-DD december") << midnight << QStringLiteral("YYYY-MM-DD")
                                             << QStringLiteral("2010-12-31");
        QTest::newRow("YYYYMMDDHHMMSS") << afternoon << QStringLiteral("YYYYMMDDHHMMSS")
                                        << QStringLiteral("20100121130509");
        QTest::newRow("YYYYMMDDHHMMSS late") << lastSecond << QStringLiteral("YYYYMMDDHHMMSS")
                                             << QStringLiteral("20040307235959");
        QTest::newRow("minutes before seconds") << afternoon << QStringLiteral("mm:ss") << QStringLiteral("05:09");
        QTest::newRow("invalid") << QDateTime() << QStringLiteral("yyyymmdd") << QString();
    }
    void dateMasks()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        QCOMPARE(formatDateTime(value, mask), expected);
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
