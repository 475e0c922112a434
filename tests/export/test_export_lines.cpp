// The settlement and correction lines, byte for byte, each case a one-row day
// on a fresh SQLite fixture converted by the real run.

#include "exportfixture.h"

#include "export/conversionrun.h"
#include "export/exportside.h"

#include <QtTest>

using namespace gongsa;
using namespace gongsa::test;

namespace {

// One day of one side (the base sale of 2005-01-02 or the base correction of
// 2004-03-07, with overrides) in a fresh fixture.
class Day {
public:
    Day(bool settlement, const QStringList &overrides) : m_settlement(settlement)
    {
        if (settlement) {
            const Values v = applied(baseSale(), overrides);
            m_fx.exec(insertsFor(saleTables(), v) + insertsFor(masterTables(), v));
        } else {
            m_fx.exec(correctionInserts(applied(baseCorrection(), overrides)));
        }
    }
    ConversionOutcome convert()
    {
        const QString day = m_settlement ? QStringLiteral("2005-01-02") : QStringLiteral("2004-03-07");
        RecordingView view;
        return runConversion(m_settlement ? settlementSide() : correctionSide(), m_fx.settings(), day, day, view);
    }
    QString folder() const { return m_settlement ? m_fx.settlementDir() : m_fx.correctionDir(); }
    QByteArray written() const
    {
        return readAll(folder() + (m_settlement ? QStringLiteral("/JS0920050102.txt") : QStringLiteral("/JJ0920040307.txt")));
    }

private:
    bool m_settlement;
    ExportFixture m_fx;
};

} // namespace

class ExportLinesTest : public QObject {
    Q_OBJECT

private:
    static QByteArray expectedLine(const QStringList &fields)
    {
        return iconvCp949(fields.join(QString())) + "\r\n";
    }

private slots:
    void line_data();
    void line();
    void nullStops_data();
    void nullStops();
    void settlementLength();
    void correctionLength();
};

void ExportLinesTest::line_data()
{
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("fields");

    QTest::newRow("settlement: base sale") << true << QStringList{} << QStringList{};
    QTest::newRow("settlement: zero commission") << true << QStringList{"TB027_VJ.SCCOST=0"} << QStringList{"30=-00000000"};
    QTest::newRow("settlement: unit price -1500") << true << QStringList{"TB027_VJ.SCOST=-1500"} << QStringList{"19=-0001500"};
    QTest::newRow("settlement: commission wider than field") << true
        << QStringList{"TB027_VJ.SCCOST=12345678901"} << QStringList{"30=12345678901"};
    QTest::newRow("settlement: quantity wider than field") << true
        << QStringList{"TB027_VJ.SBCNT=1234567890"} << QStringList{"18=1234567890", "26=000015234568"};
    QTest::newRow("settlement: amount") << true << QStringList{"TB027_VJ.COST=1234567"} << QStringList{"27=000001234567"};
    QTest::newRow("settlement: tonnes 10 x 120") << true
        << QStringList{"TB019.KG=10", "TB027_VJ.SBCNT=120"}
        << QStringList{"13=00010.0", "18=000000120", "26=000000000001"};
    QTest::newRow("settlement: tonnes 2.5 x 4") << true
        << QStringList{"TB019.KG=2.5", "TB027_VJ.SBCNT=4"}
        << QStringList{"13=00002.5", "18=000000004", "26=000000000000"};
    QTest::newRow("settlement: tonnes 15 x 100 rounds half up") << true
        << QStringList{"TB019.KG=15", "TB027_VJ.SBCNT=100"}
        << QStringList{"13=00015.0", "18=000000100", "26=000000000002"};
    QTest::newRow("settlement: negative quantity") << true
        << QStringList{"TB019.KG=10", "TB027_VJ.SBCNT=-120"}
        << QStringList{"13=00010.0", "18=-00000120", "26=-00000000001"};
    QTest::newRow("settlement: zero quantity") << true
        << QStringList{"TB027_VJ.SBCNT=0"} << QStringList{"18=-00000000", "26=-00000000000"};
    QTest::newRow("settlement: KG 12.35 rounds half up") << true << QStringList{"TB019.KG=12.35"} << QStringList{"13=00012.4"};
    QTest::newRow("settlement: KG wider than mask") << true
        << QStringList{"TB019.KG=123456.7", "TB027_VJ.SBCNT=1"}
        << QStringList{"13=123456.7", "18=000000001", "26=000000000123"};
    QTest::newRow("settlement: INSEQ two digits") << true << QStringList{"INSEQ=45"} << QStringList{"4=B0001230045|15"};
    QTest::newRow("settlement: sale number longer than field") << true
        << QStringList{"INNUM='B0512345678901234567'"} << QStringList{"4=B12345678901230007"};
    QTest::newRow("settlement: auction number wider than field") << true << QStringList{"TB027_VJ.AUNUM=1234567"}
                                                     << QStringList{"5=1234567"};
    QTest::newRow("settlement: section A") << true << QStringList{"INNUM='A05000123'"} << QStringList{"4=A0001230007|15", "7=1"};
    QTest::newRow("settlement: section C") << true << QStringList{"INNUM='C05000123'"} << QStringList{"4=C0001230007|15", "7=1"};
    QTest::newRow("settlement: section E") << true << QStringList{"INNUM='E05000123'"} << QStringList{"4=E0001230007|15", "7=1"};
    QTest::newRow("settlement: section lower-case c") << true
        << QStringList{"INNUM='c05000123'"} << QStringList{"4=c0001230007|15", "7=2"};
    QTest::newRow("settlement: empty auctioneer, table for B") << true
        << QStringList{"TB017.USERNM=''"} << QStringList{"32=나경매사"};
    QTest::newRow("settlement: no auctioneer row, table for B") << true
        << QStringList{"TB017.*=omit"} << QStringList{"32=나경매사"};
    QTest::newRow("settlement: blank auctioneer, F as D") << true
        << QStringList{"INNUM='F05000123'", "TB017.USERNM='   '"}
        << QStringList{"4=F0001230007|15", "32=Lee|8"};
    QTest::newRow("settlement: empty auctioneer, G as C") << true
        << QStringList{"INNUM='G05000123'", "TB017.USERNM=''"}
        << QStringList{"4=G0001230007|15", "32=다경매|8"};
    QTest::newRow("settlement: empty auctioneer, A") << true
        << QStringList{"INNUM='A05000123'", "TB017.USERNM=''"}
        << QStringList{"4=A0001230007|15", "7=1", "32=가나경매"};
    QTest::newRow("settlement: empty auctioneer, letter outside the table") << true
        << QStringList{"INNUM='H05000123'", "TB017.USERNM=''"}
        << QStringList{"4=H0001230007|15", "32=|8"};
    QTest::newRow("settlement: short auctioneer name") << true << QStringList{"TB017.USERNM=' 이철 '"} << QStringList{"32=이철|8"};
    QTest::newRow("settlement: item name of 12 Hangul") << true
        << QStringList{"TB004.ITEMNM='가나다라마바사아자차카타'"}
        << QStringList{"11=가나다라마바사아자차", "12=가나다라마바사아자차"};
    QTest::newRow("settlement: item name of 3 Hangul") << true
        << QStringList{"TB004.ITEMNM='배추김'"} << QStringList{"11=배추김|20", "12=배추김|20"};
    QTest::newRow("settlement: mixed item name trimmed") << true
        << QStringList{"TB004.ITEMNM='  A급 사과 10kg 상자  '"}
        << QStringList{"11=A급 사과 10kg|20", "12=A급 사과 10kg|20"};
    QTest::newRow("settlement: empty NONGCODE") << true << QStringList{"TB004.NONGCODE=''"} << QStringList{"8=000000"};
    QTest::newRow("settlement: NONGCODE 12") << true << QStringList{"TB004.NONGCODE='12'"} << QStringList{"8=12|6"};
    QTest::newRow("settlement: blank GONGCODE") << true << QStringList{"TB004.GONGCODE='   '"} << QStringList{"9=00000"};
    QTest::newRow("settlement: GONGCODE 7") << true << QStringList{"TB004.GONGCODE='7'"} << QStringList{"9=7|5"};
    QTest::newRow("settlement: item code longer than field") << true
        << QStringList{"TB019.ITEM='ITEM-123456'", "TB004.ITEM='ITEM-123456'"}
        << QStringList{"10=ITEM-123456"};
    QTest::newRow("settlement: no broker") << true << QStringList{"TB011.*=omit"} << QStringList{"20=|11"};
    QTest::newRow("settlement: blank broker") << true << QStringList{"TB011.MNGCODE='   '"} << QStringList{"20=|11"};
    QTest::newRow("settlement: broker longer than field") << true
        << QStringList{"TB011.MNGCODE='12-34567890123'"} << QStringList{"20=1234567890123"};
    QTest::newRow("settlement: shipper name of 20 Hangul") << true
        << QStringList{"TB058.SHIPPERNM='가나다라마바사아자차카타파하거너더러머버'"}
        << QStringList{"21=가나다라마바사아자차카타파하거", "22=가나다라마바사아"};
    QTest::newRow("settlement: post of five digits") << true << QStringList{"TB005.POST='12345'"} << QStringList{"23=012345"};
    QTest::newRow("settlement: post 012-345") << true << QStringList{"TB005.POST='012-345'"} << QStringList{"23=012345"};
    QTest::newRow("settlement: null auction kind writes nothing") << true << QStringList{"TB027_VJ.SALEGB=NULL"}
                                                      << QStringList{"24="};
    QTest::newRow("settlement: auction kind trimmed") << true << QStringList{"TB027_VJ.SALEGB=' 2 '"} << QStringList{"24=2"};
    QTest::newRow("settlement: shipper class 3 gives 5") << true << QStringList{"TB013.SHIPGB='3'"} << QStringList{"35=5"};
    QTest::newRow("settlement: shipper class 3 beats YTGB 1") << true
        << QStringList{"TB013.SHIPGB='3'", "TB013.YTGB='1'"} << QStringList{"35=5"};
    QTest::newRow("settlement: YTGB 2 gives 3") << true << QStringList{"TB013.YTGB='2'"} << QStringList{"35=3"};
    QTest::newRow("settlement: YTGB null gives 3") << true << QStringList{"TB013.YTGB=NULL"} << QStringList{"35=3"};
    QTest::newRow("settlement: YTGB blank 1 counts") << true << QStringList{"TB013.YTGB=' 1'"} << QStringList{"35=2"};
    QTest::newRow("settlement: no URL") << true << QStringList{"TB058.URL=NULL"} << QStringList{"36=000000-000000"};
    QTest::newRow("settlement: blank URL") << true << QStringList{"TB058.URL='   '"} << QStringList{"36=000000-000000"};
    QTest::newRow("settlement: long URL written whole") << true
        << QStringList{"TB058.URL=' 1234567-1234567 '"} << QStringList{"36=1234567-1234567"};
    QTest::newRow("settlement: JUMIN trimmed, dashes out") << true
        << QStringList{"TB058.JUMIN=' 12-34 '"} << QStringList{"38=1234"};
    QTest::newRow("settlement: afternoon auction time") << true
        << QStringList{"TB027_VJ.AUDTIME='2005-01-02 23:59:58'"} << QStringList{"1=20050102235958"};

    QTest::newRow("correction: unit price correction") << false << QStringList{} << QStringList{};
    QTest::newRow("correction: count 5") << false << QStringList{"TB027_VJ.SBCNT=5"} << QStringList{"18=000000005"};
    QTest::newRow("correction: count -5") << false << QStringList{"TB027_VJ.SBCNT=-5"} << QStringList{"18=-00000005"};
    QTest::newRow("correction: count 0") << false << QStringList{"TB027_VJ.SBCNT=0"} << QStringList{"18=000000000"};
    QTest::newRow("correction: count wider than field") << false
        << QStringList{"TB027_VJ.SBCNT=1234567890"} << QStringList{"18=1234567890"};
    QTest::newRow("correction: price before -1500") << false
        << QStringList{"TB021_V2.BEFOREVALUE='-1500'"} << QStringList{"19=-0001500"};
    QTest::newRow("correction: price before 0") << false << QStringList{"TB021_V2.BEFOREVALUE='0'"} << QStringList{"19=00000000"};
    QTest::newRow("correction: buyer change: prices 1500") << false
        << QStringList{"TB021_V2.GB='1'"}
        << QStringList{"19=00001500", "24=00001500", "29=001", "30=낙찰자수정|50"};
    QTest::newRow("correction: buyer change: prices -1500") << false
        << QStringList{"TB021_V2.GB='1'", "TB027_VJ.SCOST=-1500"}
        << QStringList{"19=-0001500", "24=-0001500", "29=001", "30=낙찰자수정|50"};
    QTest::newRow("correction: buyer change: prices 0") << false
        << QStringList{"TB021_V2.GB='1'", "TB027_VJ.SCOST=0"}
        << QStringList{"19=00000000", "24=00000000", "29=001", "30=낙찰자수정|50"};
    QTest::newRow("correction: cancelled sale: count of the row before") << false
        << QStringList{"TB021_V2.GB='03'", "K.SBCNT=7"}
        << QStringList{"18=000000007", "19=00001500", "29=0003", "30=수정:유찰|50"};
    QTest::newRow("correction: empty NONGCODE") << false << QStringList{"TB004.NONGCODE=''"} << QStringList{"8=000000"};
    QTest::newRow("correction: NONGCODE 12") << false << QStringList{"TB004.NONGCODE='12'"} << QStringList{"8=12|6"};
    QTest::newRow("correction: empty GONGCODE") << false << QStringList{"TB004.GONGCODE=''"} << QStringList{"9=00000"};
    QTest::newRow("correction: item name of 12 Hangul") << false
        << QStringList{"TB004.ITEMNM='가나다라마바사아자차카타'"}
        << QStringList{"11=가나다라마바사아자차", "12=가나다라마바사아자차"};
    QTest::newRow("correction: memo longer than 50 bytes") << false
        << QStringList{"TB021_V2.AMEMO='가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허고노도로모'"}
        << QStringList{"31=가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허고노도로모"};
    QTest::newRow("correction: INNUM C, empty auctioneer") << false
        << QStringList{"INNUM='C04000055'", "TB017.USERNM=''"}
        << QStringList{"4=C0000550003|15", "7=1", "23=다경매|8", "32=|8"};
    QTest::newRow("correction: INNUM C, no user row") << false
        << QStringList{"INNUM='C04000055'", "TB017.*=omit"}
        << QStringList{"4=C0000550003|15", "7=1", "23=다경매|8", "32=|8"};
    QTest::newRow("correction: INNUM B, empty auctioneer") << false
        << QStringList{"TB017.USERNM=''"} << QStringList{"23=나경매사", "32=|8"};
    QTest::newRow("correction: INNUM F, empty auctioneer") << false
        << QStringList{"INNUM='F04000055'", "TB017.USERNM=''"}
        << QStringList{"4=F0000550003|15", "23=Lee|8", "32=|8"};
    QTest::newRow("correction: INNUM H, empty auctioneer") << false
        << QStringList{"INNUM='H04000055'", "TB017.USERNM=''"}
        << QStringList{"4=H0000550003|15", "7=2", "23=|8", "32=|8"};
    QTest::newRow("correction: long auctioneer name cut to 4") << false
        << QStringList{"TB017.USERNM='박정정정정'"} << QStringList{"23=박정정정", "32=박정정정"};
    QTest::newRow("correction: no broker before") << false << QStringList{"M.*=omit"} << QStringList{"20=|11"};
    QTest::newRow("correction: no broker after") << false << QStringList{"TB011.*=omit"} << QStringList{"25=|11"};
    QTest::newRow("correction: section A, not grouped") << false
        << QStringList{"INNUM='A04000055'"} << QStringList{"4=A0000550003|15", "7=1"};
    QTest::newRow("correction: shipper name of 20 Hangul") << false
        << QStringList{"TB058.SHIPPERNM='가나다라마바사아자차카타파하거너더러머버'"}
        << QStringList{"21=가나다라마바사아자차카타파하거", "22=가나다라마바사아"};
    QTest::newRow("correction: KG 12.34") << false << QStringList{"TB019.KG=12.34"} << QStringList{"13=00012.3"};
    QTest::newRow("correction: afternoon auction time") << false
        << QStringList{"TB027_VJ.AUDTIME='2004-03-06 21:05:09'"} << QStringList{"1=20040306210509"};
}

void ExportLinesTest::nullStops_data()
{
    QTest::addColumn<bool>("settlement");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("column");

    QTest::newRow("settlement: null quantity") << true << QStringList{"TB027_VJ.SBCNT=NULL"} << "SBCNT";
    QTest::newRow("settlement: null unit price") << true << QStringList{"TB027_VJ.SCOST=NULL"} << "SCOST";
    QTest::newRow("settlement: null commission") << true << QStringList{"TB027_VJ.SCCOST=NULL"} << "SCCOST";
    QTest::newRow("settlement: null weight") << true << QStringList{"TB019.KG=NULL"} << "KG";
    QTest::newRow("settlement: no place row: null post") << true << QStringList{"TB005.*=omit"} << "POST";
    QTest::newRow("settlement: null resident number") << true << QStringList{"TB058.JUMIN=NULL"} << "JUMIN";
    QTest::newRow("settlement: no shipper group: null name") << true << QStringList{"TB058.*=omit"} << "SHIPPERNM";
    QTest::newRow("settlement: null item name") << true << QStringList{"TB004.ITEMNM=NULL"} << "ITEMNM";
    QTest::newRow("settlement: null ministry code") << true << QStringList{"TB004.NONGCODE=NULL"} << "NONGCODE";
    QTest::newRow("settlement: null corporation code") << true << QStringList{"TB004.GONGCODE=NULL"} << "GONGCODE";
    QTest::newRow("settlement: null auction time") << true << QStringList{"TB027_VJ.AUDTIME=NULL"} << "AUDTIME";

    QTest::newRow("correction: kind without a text") << false << QStringList{"TB021_V2.GB='04'"} << "ECODE";
    QTest::newRow("correction: no memo") << false << QStringList{"TB021_V2.AMEMO=NULL"} << "DTXT";
    QTest::newRow("correction: null count") << false << QStringList{"TB027_VJ.SBCNT=NULL"} << "BCNT";
    QTest::newRow("correction: null count before a cancel") << false << QStringList{"TB021_V2.GB='03'", "K.SBCNT=NULL"} << "BCNT";
    QTest::newRow("correction: null price before") << false << QStringList{"TB021_V2.BEFOREVALUE=NULL"} << "TCOST";
    QTest::newRow("correction: null price after") << false << QStringList{"TB027_VJ.SCOST=NULL"} << "SCOST";
    QTest::newRow("correction: null auction time") << false << QStringList{"TB027_VJ.AUDTIME=NULL"} << "EDATE";
    QTest::newRow("correction: null weight") << false << QStringList{"TB019.KG=NULL"} << "KG";
    QTest::newRow("correction: no shipper group") << false << QStringList{"TB058.*=omit"} << "SHIPPERNM";
}

void ExportLinesTest::line()
{
    QFETCH(bool, settlement);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, fields);
    Day day(settlement, rows);
    const ConversionOutcome out = day.convert();
    QVERIFY2(out.completed, qPrintable(out.message));
    QCOMPARE(out.message, QStringLiteral("변환작업이 완료 되었습니다..!!"));
    const QStringList base = settlement ? baseSettlementFields() : baseCorrectionFields();
    QCOMPARE(day.written(), expectedLine(withFields(base, fields)));
}

void ExportLinesTest::nullStops()
{
    QFETCH(bool, settlement);
    QFETCH(QStringList, rows);
    QFETCH(QString, column);
    Day day(settlement, rows);
    const ConversionOutcome out = day.convert();
    QVERIFY(!out.completed);
    const QStringList lines = out.message.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), QStringLiteral("취소가 선택 되었습니다..!!"));
    const QString where = settlement ? QStringLiteral("2005-01-02, INNUM B05000123 INSEQ 7 AUNUM 12: ")
                                     : QStringLiteral("2004-03-07, INNUM B04000055 INSEQ 3 AUNUM 9: ");
    QVERIFY2(lines.at(1).startsWith(where), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).contains(column), qPrintable(lines.at(1)));
    QCOMPARE(filesIn(day.folder()), QStringList());
}

void ExportLinesTest::settlementLength()
{
    // Fields 24, 36 and 38 at their usual lengths 1, 13 and 13: 327 bytes.
    Day day(true, {});
    QVERIFY(day.convert().completed);
    const QByteArray written = day.written();
    QCOMPARE(written.size(), 327 + 2);
    QVERIFY(written.endsWith("\r\n"));
    QCOMPARE(written.count('\n'), 1);
    QCOMPARE(baseSettlementFields().size(), 39);
}

void ExportLinesTest::correctionLength()
{
    // A two-character kind code and every value fitting: 365 bytes.
    Day day(false, {"TB021_V2.GB='03'"});
    QVERIFY(day.convert().completed);
    QCOMPARE(day.written().size(), 365 + 2);
    QCOMPARE(baseCorrectionFields().size(), 32);
}

QTEST_GUILESS_MAIN(ExportLinesTest)
#include "test_export_lines.moc"
