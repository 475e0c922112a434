// The search side of the two windows: the statements as the system sends
// them, their result columns on SQLite, the Union All grouping and order,
// and the totals.

#include "exportfixture.h"

#include "export/correction/correction.h"
#include "export/exportside.h"
#include "export/settlement/settlement.h"

#include <QtTest>

using namespace gongsa;
using namespace gongsa::test;

namespace {

// The statement with each bound value put back in quotes where its '?' stands.
QString spliced(const Sql &sql)
{
    QString out;
    int p = 0;
    for (const QChar c : sql.text) {
        if (c == u'?')
            out += u'\'' + sql.params.at(p++).toString() + u'\'';
        else
            out += c;
    }
    if (p != sql.params.size())
        return QStringLiteral("<%1 values for %2 placeholders>").arg(sql.params.size()).arg(p);
    return out;
}

const QString kSettlementDay = QStringLiteral(
    "select A.AUDATE, '1099017', B.INNUM, B.INSEQ, B.AUNUM, B.SALEGB, C.ITEM, J.ITEMNM, left(J.GONGCODE, 5) as GONGCODE, left(J.NONGCODE, 6) as NONGCODE, C.KG, B.SBCNT, B.SCOST,  B.COST, B.SCCOST, case when E.SHIPGB = '3' then '4' else '3' end as SHIPGB, D.POST, K.SHIPPERNM, H.MNGCODE as BROKER, isnull(L.USERNM,'') as USERNM, E.YTGB, E.SHIPGB, K.JUMIN, B.AUDTIME, K.URL "
    "        from TB026 A "
    "          inner join   TB027_VJ B on (B.INNUM = A.INNUM) "
    "          left outer join TB019 C on (C.INNUM = B.INNUM and C.INSEQ = B.INSEQ) "
    "          left outer join TB018 G on (G.INNUM = C.INNUM) "
    "          left outer join TB005 D on (D.HOME = C.HOME) "
    "          left outer join TB013 E on (E.SHIPPER = G.SHIPPER) "
    "          left outer join TB058 K on (K.GSHIPPER = E.GSHIPPER) "
    "          left outer join TB011 H on (H.BROKER = B.BIDMAN) "
    "          left outer join TB004 J on (J.ITEM = C.ITEM) "
    "          left outer join TB017 L on (L.USERID = A.AUDEALER) "
    "       Where B.COST > 0 "
    "       and A.AUDATE = '2005-01-02' "
    "       order by A.INNUM, B.INSEQ, B.AUNUM ");

const QString kCorrectionDay = QStringLiteral(
    "Select B.AUDTIME as EDATE, C.ADTIME as EDATE1, '1099017', C.INNUM, C.INSEQ, C.AUNUM,'1', "
    "       A.ITEM, H.ITEMNM, left(H.GONGCODE, 5) as GONGCODE, left(H.NONGCODE, 6) as NONGCODE, "
    "       A.KG, case C.GB   when '03' then K.SBCNT  else B.SBCNT  end as BCNT, E.SHIPPERNM, isnull(F.USERNM,'') as AUDEALER, "
    "       case C.GB  when 2  then C.BEFOREVALUE else B.SCOST end as TCOST, isnull(M.MNGCODE,'') as BROKER, "
    "       B.SCOST, isnull(L.MNGCODE,'') as MBROKER, "
    "       CONVERT(varchar(19), K.DTIME, 120) as DTIME, CONVERT(varchar(10), K.DTIME, 120) as SDATE, "
    "       case C.GB  when 1 then '낙찰자수정'  when 2 then '단가수정'  when '03' then '수정:유찰'  end as ECODE, "
    "       C.BEFOREVALUE as BDATA, C.AFTERVALUE as ADATA,  AMCODE as DCODE, AMEMO as DTXT, "
    "       C.SID as ENUM, B.ORGNUM, C.GB "
    "from (SELECT SID, CONVERT(varchar(10), A.DTIME, 120) as ADTIME, A.INNUM, A.INSEQ, A.AUNUM, A.GB, A.BEFOREVALUE, A.AFTERVALUE, "
    "             AMEMO, AMCODE, BEFORESID, USERID, BIDMAN, A.INSEQ MaxINSEQ "
    "             FROM (select * from TB021_V2 "
    "                   where CONVERT(varchar(10), DTIME, 120) = '2004-03-07' ) A "
    "                   INNER JOIN TB018 B ON (B.INNUM = A.INNUM AND (B.INGB <> '2' OR B.INNUM NOT LIKE 'A%')) "
    "      Union All "
    "      SELECT MIN(SID) as SID, CONVERT(varchar(10), A.DTIME, 120), A.INNUM, MIN(A.INSEQ), A.AUNUM, A.GB, A.BEFOREVALUE, A.AFTERVALUE, "
    "             Max (AMEMO), Max(AMCODE), Min(BEFORESID), USERID, BIDMAN, Max(A.INSEQ) "
    "      FROM (select * from TB021_V2 "
    "            where CONVERT(varchar(10), DTIME, 120) = '2004-03-07' ) A "
    "            INNER JOIN TB018    B ON (B.INNUM = A.INNUM AND B.INGB = '2' AND B.INNUM LIKE 'A%') "
    "      GROUP BY CONVERT(varchar(10), A.DTIME, 120), A.INNUM, A.AUNUM, A.GB, A.BEFOREVALUE, A.AFTERVALUE, A.USERID, A.BIDMAN) C "
    "inner join tb027_VJ  B on (B.INNUM    = C.INNUM and (B.INSEQ = C.INSEQ or B.INSEQ = C.MaxINSEQ) and B.AUNUM = C.AUNUM) "
    "left outer join tb019    A on (A.INNUM    = C.INNUM and A.INSEQ = C.INSEQ) "
    "left outer join TB018    G on (G.INNUM    = C.INNUM) "
    "left outer join TB013    D on (D.SHIPPER  = G.SHIPPER) "
    "left outer join TB058    E on (E.GSHIPPER = D.GSHIPPER) "
    "left outer join TB017    F on (F.USERID   = C.USERID) "
    "left outer join TB004    H on (H.ITEM     = A.ITEM) "
    "left outer join TB011    L on (L.BROKER = B.BIDMAN) "
    "left outer join TB011    M on (M.BROKER = C.BIDMAN) "
    "left outer join TB003    I on (I.UNIT     = H.BUNIT) "
    "inner join      TB021    J on (J.SID      = C.SID) "
    "inner join      TB021    K on (K.SID      = C.BEFORESID) "
    "where B.ORGNUM <> '' "
    "order by C.INNUM, B.ORGNUM, B.SALEGB, C.AUNUM, C.INSEQ, C.SID, J.BIDMAN DESC ");

QStringList columnsOf(const Recordset &rs)
{
    QStringList names;
    for (int i = 0; i < rs.fieldCount(); ++i)
        names << rs.fieldName(i);
    return names;
}

QStringList withoutConstants(QStringList names, const QList<int> &constants)
{
    for (int i : constants)
        names[i] = QStringLiteral("<constant>");
    return names;
}

QStringList noMasters()
{
    QStringList o;
    for (const TableDef &t : masterTables())
        o << t.table + QStringLiteral(".*=omit");
    o << QStringLiteral("M.*=omit") << QStringLiteral("TB026.*=omit");
    return o;
}

} // namespace

class ExportSearchTest : public QObject {
    Q_OBJECT

private slots:
    void statementTexts();
    void boundValues();
    void settlementColumns();
    void correctionColumns();
    void correctionGrouping();
    void correctionOrderAndOrgnum();
    void rangeBounds_data();
    void rangeBounds();
    void settlementTotals();
    void settlementTotalsSkipNulls();
    void correctionTotals();
    void zeroTexts();
};

void ExportSearchTest::statementTexts()
{
    QCOMPARE(spliced(settlement::dayQuery("2005-01-02")), kSettlementDay);
    QCOMPARE(spliced(correction::dayQuery("2004-03-07")), kCorrectionDay);

    // The range forms differ only where the texts say.
    QString range = kSettlementDay;
    range.replace(QStringLiteral(", B.AUDTIME, K.URL "), QStringLiteral(", B.AUDTIME "));
    range.replace(QStringLiteral("and A.AUDATE = '2005-01-02' "),
                  QStringLiteral("and A.AUDATE between '2005-01-01' and '2005-01-31' "));
    QCOMPARE(spliced(settlement::rangeQuery("2005-01-01", "2005-01-31")), range);

    QString crange = kCorrectionDay;
    crange.replace(QStringLiteral("= '2004-03-07' ) A "), QStringLiteral("between '2004-03-01' and '2004-03-31' ) A "));
    QCOMPARE(crange.count(QStringLiteral("between")), 2);
    QCOMPARE(spliced(correction::rangeQuery("2004-03-01", "2004-03-31")), crange);
}

void ExportSearchTest::boundValues()
{
    // Date texts never enter the statement text.
    const Sql s = settlement::rangeQuery("2005-01-01", "____-__-__");
    QVERIFY(!s.text.contains("2005"));
    QCOMPARE(s.params, (QVariantList{"2005-01-01", "____-__-__"}));
    const Sql c = correction::dayQuery("2004-03-07");
    QVERIFY(!c.text.contains("2004"));
    QCOMPARE(c.params, (QVariantList{"2004-03-07", "2004-03-07"}));
    QCOMPARE(correction::rangeQuery("a", "b").params, (QVariantList{"a", "b", "a", "b"}));
}

void ExportSearchTest::settlementColumns()
{
    ExportFixture fx;
    const Values v = baseSale();
    fx.exec(insertsFor(saleTables(), v) + insertsFor(masterTables(), v));

    const QStringList day = {"AUDATE", "<constant>", "INNUM", "INSEQ", "AUNUM", "SALEGB", "ITEM", "ITEMNM",
                             "GONGCODE", "NONGCODE", "KG", "SBCNT", "SCOST", "COST", "SCCOST", "SHIPGB",
                             "POST", "SHIPPERNM", "BROKER", "USERNM", "YTGB", "SHIPGB", "JUMIN", "AUDTIME", "URL"};
    auto rs = mduConn::OpenRecordset(settlement::dayQuery("2005-01-02"), 1);
    QCOMPARE(rs->RecordCount(), 1);
    QCOMPARE(withoutConstants(columnsOf(*rs), {1}), day);
    QCOMPARE(rs->field(0).toText(), QStringLiteral("2005-01-02"));
    QCOMPARE(rs->field(1).toText(), QStringLiteral("1099017"));
    QCOMPARE(rs->field("GONGCODE").toText(), QStringLiteral("12345"));
    QCOMPARE(rs->field("NONGCODE").toText(), QStringLiteral("123456"));
    QCOMPARE(rs->field("BROKER").toText(), QStringLiteral("12-345"));
    // By name SHIPGB is the derived class; by position the shipper's own.
    QCOMPARE(rs->field("SHIPGB").toText(), QStringLiteral("3"));
    QCOMPARE(rs->field(21).toText(), QStringLiteral("1"));

    auto range = openRangeSearch(settlementSide(), "2005-01-01", "2005-01-31");
    QCOMPARE(range->RecordCount(), 1);
    QCOMPARE(withoutConstants(columnsOf(*range), {1}), day.mid(0, 24));
}

void ExportSearchTest::correctionColumns()
{
    ExportFixture fx;
    fx.exec(correctionInserts(baseCorrection()));
    const QStringList cols = {"EDATE", "EDATE1", "<constant>", "INNUM", "INSEQ", "AUNUM", "<constant>", "ITEM",
                              "ITEMNM", "GONGCODE", "NONGCODE", "KG", "BCNT", "SHIPPERNM", "AUDEALER", "TCOST",
                              "BROKER", "SCOST", "MBROKER", "DTIME", "SDATE", "ECODE", "BDATA", "ADATA", "DCODE",
                              "DTXT", "ENUM", "ORGNUM", "GB"};
    for (const Sql &sql : {correction::dayQuery("2004-03-07"), correction::rangeQuery("2004-03-01", "2004-03-31")}) {
        auto rs = mduConn::OpenRecordset(sql, 1);
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(withoutConstants(columnsOf(*rs), {2, 6}), cols);
        QCOMPARE(rs->field(2).toText(), QStringLiteral("1099017"));
        QCOMPARE(rs->field(6).toText(), QStringLiteral("1"));
        QCOMPARE(rs->field("EDATE1").toText(), QStringLiteral("2004-03-07"));
        QCOMPARE(rs->field("DTIME").toText(), QStringLiteral("2004-03-07 09:15:00"));
        QCOMPARE(rs->field("SDATE").toText(), QStringLiteral("2004-03-07"));
        QCOMPARE(rs->field("TCOST").toText(), QStringLiteral("1800"));
        QCOMPARE(rs->field("ECODE").toText(), QStringLiteral("단가수정"));
        QCOMPARE(rs->field("BDATA").toText(), QStringLiteral("1800"));
        QCOMPARE(rs->field("ADATA").toText(), QStringLiteral("1500"));
        QCOMPARE(rs->field("DCODE").toText(), QStringLiteral("C1"));
        QCOMPARE(rs->field("ENUM").toText(), QStringLiteral("101"));
        QCOMPARE(rs->field("ORGNUM").toText(), QStringLiteral("O55"));
    }
}

void ExportSearchTest::correctionGrouping()
{
    // Split lots (INGB '2', INNUM 'A...'): the log rows of one group become one
    // row with the smallest id and INSEQ, matched to the sale of the largest INSEQ.
    ExportFixture fx;
    QStringList s = correctionInserts(applied(baseCorrection(),
        {"INNUM='A04000001'", "TB018.INGB='2'", "TB021_V2.SID=11", "TB021.SID=11", "TB021_V2.INSEQ=1",
         "TB019.INSEQ=1", "TB027_VJ.INSEQ=2", "TB021_V2.AMEMO='memo a'"}));
    s << insertsFor(correctionTables(), applied(baseCorrection(),
        {"INNUM='A04000001'", "TB021_V2.SID=12", "TB021.SID=12", "TB021_V2.INSEQ=2", "TB021_V2.AMEMO='memo b'"}));
    // The same two log rows on an entry that is not split stay two rows.
    s << correctionInserts(applied(baseCorrection(),
        QStringList{"INNUM='A04000002'", "TB021_V2.SID=21", "TB021.SID=21", "TB021_V2.INSEQ=1", "TB019.INSEQ=1",
                    "TB027_VJ.INSEQ=1", "TB021_V2.AMEMO='memo c'", "K.*=omit"} + noMasters()));
    s << insertsFor(correctionTables(), applied(baseCorrection(),
        {"INNUM='A04000002'", "TB021_V2.SID=22", "TB021.SID=22", "TB021_V2.INSEQ=1", "TB021_V2.AMEMO='memo d'"}));
    fx.exec(s);

    auto rs = mduConn::OpenRecordset(correction::dayQuery("2004-03-07"), 1);
    QStringList got;
    for (; !rs->eof(); rs->MoveNext())
        got << QStringLiteral("%1/%2/%3/%4").arg(rs->field("INNUM").toText(), rs->field("INSEQ").toText(),
                                                  rs->field("ENUM").toText(), rs->field("DTXT").toText());
    QCOMPARE(got, (QStringList{"A04000001/1/11/memo b", "A04000002/1/21/memo c", "A04000002/1/22/memo d"}));
}

void ExportSearchTest::correctionOrderAndOrgnum()
{
    ExportFixture fx;
    QStringList s = correctionInserts(applied(baseCorrection(), {"INNUM='B04000009'", "TB021_V2.SID=31", "TB021.SID=31"}));
    s << correctionInserts(applied(baseCorrection(), QStringList{"INNUM='B04000001'", "TB021_V2.SID=32", "TB021.SID=32", "K.*=omit"} + noMasters()));
    s << correctionInserts(applied(baseCorrection(), QStringList{"INNUM='B04000005'", "TB021_V2.SID=33", "TB021.SID=33",
                                                      "TB027_VJ.ORGNUM='  '", "K.*=omit"} + noMasters()));
    fx.exec(s);
    auto rs = mduConn::OpenRecordset(correction::dayQuery("2004-03-07"), 1);
    QStringList got;
    for (; !rs->eof(); rs->MoveNext())
        got << rs->field("INNUM").toText();
    QCOMPARE(got, (QStringList{"B04000001", "B04000009"}));
}

void ExportSearchTest::rangeBounds_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("settlementRows");
    QTest::addColumn<int>("correctionRows");

    QTest::newRow("both days") << "2004-03-06" << "2004-03-07" << 1 << 1;
    QTest::newRow("same day inclusive") << "2004-03-07" << "2004-03-07" << 0 << 1;
    QTest::newRow("end before start") << "2004-03-07" << "2004-03-06" << 0 << 0;
}

void ExportSearchTest::rangeBounds()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, settlementRows);
    QFETCH(int, correctionRows);
    ExportFixture fx;
    fx.exec(correctionInserts(baseCorrection())); // its sale is of 2004-03-06
    auto s = openRangeSearch(settlementSide(), from, to);
    QCOMPARE(s->RecordCount(), settlementRows);
    QCOMPARE(s->bof() && s->eof(), settlementRows == 0);
    auto c = openRangeSearch(correctionSide(), from, to);
    QCOMPARE(c->RecordCount(), correctionRows);
}

void ExportSearchTest::settlementTotals()
{
    ExportFixture fx;
    QStringList s = insertsFor(masterTables(), baseSale());
    s << insertsFor(saleTables(), applied(baseSale(), {"INNUM='B05000001'", "TB019.KG=2.5", "TB027_VJ.SBCNT=4",
                                                       "TB027_VJ.COST=30000"}));
    s << insertsFor(saleTables(), applied(baseSale(), {"INNUM='B05000002'", "TB019.KG=10", "TB027_VJ.SBCNT=120",
                                                       "TB027_VJ.COST=1500000", "TB026.AUDATE='2005-01-03'"}));
    fx.exec(s);
    auto rs = openRangeSearch(settlementSide(), "2005-01-01", "2005-01-31");
    const ExportTotals t = computeTotals(settlementSide(), *rs);
    QCOMPARE(t.weightText(), QStringLiteral("1,210.0"));
    QCOMPARE(t.amountText(), QStringLiteral("1,530,000"));
    // Walked again from the first row, the same.
    rs->MoveLast();
    QCOMPARE(computeTotals(settlementSide(), *rs).amountText(), QStringLiteral("1,530,000"));
}

void ExportSearchTest::settlementTotalsSkipNulls()
{
    ExportFixture fx;
    QStringList s = insertsFor(masterTables(), baseSale());
    s << insertsFor(saleTables(), applied(baseSale(), {"INNUM='B05000001'", "TB019.KG=NULL", "TB027_VJ.SBCNT=4",
                                                       "TB027_VJ.COST=1000"}));
    s << insertsFor(saleTables(), applied(baseSale(), {"INNUM='B05000002'", "TB019.KG=3", "TB027_VJ.SBCNT=NULL",
                                                       "TB027_VJ.COST=2000"}));
    s << insertsFor(saleTables(), applied(baseSale(), {"INNUM='B05000003'", "TB019.KG=1234.5", "TB027_VJ.SBCNT=1000",
                                                       "TB027_VJ.COST=1234567890"}));
    fx.exec(s);
    auto rs = openRangeSearch(settlementSide(), "2005-01-02", "2005-01-02");
    QCOMPARE(rs->RecordCount(), 3);
    const ExportTotals t = computeTotals(settlementSide(), *rs);
    QCOMPARE(t.weightText(), QStringLiteral("1,234,500.0"));
    QCOMPARE(t.amountText(), QStringLiteral("1,234,570,890"));
}

void ExportSearchTest::correctionTotals()
{
    // Kind 2 counts its price before the correction; the others the sale's price.
    ExportFixture fx;
    QStringList s = correctionInserts(applied(baseCorrection(), {"TB021_V2.BEFOREVALUE='1800'"}));
    s << correctionInserts(applied(baseCorrection(), QStringList{"INNUM='B04000002'", "TB021_V2.SID=201", "TB021.SID=201",
                                                      "TB021_V2.GB='1'", "K.*=omit"} + noMasters()));
    s << correctionInserts(applied(baseCorrection(), QStringList{"INNUM='B04000003'", "TB021_V2.SID=202", "TB021.SID=202",
                                                      "TB027_VJ.SBCNT=NULL", "K.*=omit"} + noMasters()));
    fx.exec(s);
    auto rs = openRangeSearch(correctionSide(), "2004-03-07", "2004-03-07");
    QCOMPARE(rs->RecordCount(), 3);
    const ExportTotals t = computeTotals(correctionSide(), *rs);
    // KG 5 x 20 twice; 1800 x 20 + 1500 x 20; the row without a count adds nothing.
    QCOMPARE(t.weightText(), QStringLiteral("200.0"));
    QCOMPARE(t.amountText(), QStringLiteral("66,000"));
}

void ExportSearchTest::zeroTexts()
{
    QCOMPARE(ExportTotals::zeroWeightText(), QStringLiteral("0.0"));
    QCOMPARE(ExportTotals::zeroAmountText(), QStringLiteral("0"));
    QCOMPARE(ExportTotals().weightText(), QStringLiteral("0.0"));
}

QTEST_GUILESS_MAIN(ExportSearchTest)
#include "test_export_search.moc"
