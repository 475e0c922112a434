#include "db/inputhelpers.h"

#include <QtTest>

using namespace gongsa;

class TestInputHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toCompactDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date box") << QStringLiteral("2010-01-22") << QStringLiteral("20100122");
        QTest::newRow("blanks around") << QStringLiteral(" 2010-01-22 ") << QStringLiteral("20100122");
        QTest::newRow("short month") << QStringLiteral("2010-1-22") << QStringLiteral("20101-22");
        QTest::newRow("no validation") << QStringLiteral("2010-13-45") << QStringLiteral("20101345");
        QTest::newRow("empty box") << QStringLiteral("____-__-__") << QStringLiteral("________");
        QTest::newRow("seven") << QStringLiteral("2010-01") << QStringLiteral("20100101");
        QTest::newRow("five") << QStringLiteral("2010-") << QStringLiteral("20100-");
        QTest::newRow("three") << QStringLiteral("201") << QStringLiteral("20101");
        QTest::newRow("one") << QStringLiteral("2") << QStringLiteral("22");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only blanks") << QStringLiteral("   ") << QString();
        // Only spaces are trimmed, as VB's Trim does.
        QTest::newRow("tab kept") << QStringLiteral("\t2010-01-22") << QStringLiteral("\t201-022");
    }
    void toCompactDate()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ToCompactDate(text), expected);
    }

    void recogniseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: no date
        QTest::newRow("date box") << QStringLiteral("2010-02-28") << QDate(2010, 2, 28);
        QTest::newRow("leap day") << QStringLiteral("2012-02-29") << QDate(2012, 2, 29);
        QTest::newRow("no leap day") << QStringLiteral("2010-02-29") << QDate();
        QTest::newRow("february 30") << QStringLiteral("2010-02-30") << QDate();
        QTest::newRow("month 13") << QStringLiteral("2010-13-01") << QDate();
        QTest::newRow("month 0") << QStringLiteral("2010-00-10") << QDate();
        QTest::newRow("day 0") << QStringLiteral("2010-01-00") << QDate();
        QTest::newRow("day 32") << QStringLiteral("2010-01-32") << QDate();
        QTest::newRow("empty box") << QStringLiteral("____-__-__") << QDate();
        QTest::newRow("partly typed") << QStringLiteral("2010-01-2_") << QDate();
        QTest::newRow("year typed") << QStringLiteral("2010-__-__") << QDate();
        QTest::newRow("empty") << QString() << QDate();
        QTest::newRow("blanks") << QStringLiteral("   ") << QDate();
        QTest::newRow("blanks around") << QStringLiteral("  2010-01-22 ") << QDate(2010, 1, 22);
        QTest::newRow("slashes") << QStringLiteral("2010/01/22") << QDate(2010, 1, 22);
        QTest::newRow("dots") << QStringLiteral("2010.01.22") << QDate(2010, 1, 22);
        QTest::newRow("one-digit parts") << QStringLiteral("2010-1-2") << QDate(2010, 1, 2);
        QTest::newRow("mixed separators") << QStringLiteral("2010-01/22") << QDate();
        QTest::newRow("eight digits") << QStringLiteral("20100122") << QDate();
        QTest::newRow("two-digit year") << QStringLiteral("10-01-22") << QDate();
        QTest::newRow("three-digit day") << QStringLiteral("2010-01-022") << QDate();
        QTest::newRow("trailing text") << QStringLiteral("2010-01-22x") << QDate();
        QTest::newRow("sign") << QStringLiteral("+2010-01-22") << QDate();
        QTest::newRow("time part") << QStringLiteral("2010-01-22 10:11") << QDate();
        QTest::newRow("year 0099") << QStringLiteral("0099-01-01") << QDate();
        QTest::newRow("fullwidth digits") << QStringLiteral("２０１０-01-22") << QDate();
    }
    void recogniseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const std::optional<QDate> d = gongsa::recogniseDate(text);
        QCOMPARE(d.has_value(), expected.isValid());
        if (d)
            QCOMPARE(*d, expected);
        QCOMPARE(isDate(text), expected.isValid());
    }
};

QTEST_GUILESS_MAIN(TestInputHelpers)
#include "test_inputhelpers.moc"
