#include "base/error.h"
#include "db/mduconn.h"
#include "db/schema.h"
#include "db/tsql_sqlite.h"
#include "statements.h"
#include "testdb.h"

#include <QtTest>

using namespace gongsa;
namespace st = gongsa::test::statements;

using Replacements = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(Replacements)

namespace {

QString replaced(QString s, const Replacements &r)
{
    for (const auto &p : r) {
        if (!s.contains(p.first))
            qFatal("replacement source not in statement: %s", qPrintable(p.first));
        s.replace(p.first, p.second);
    }
    return s;
}

// The named columns of every row, '|'-separated, nulls as "<null>".
QStringList rowsOf(const std::shared_ptr<Recordset> &rs, const QList<QVariant> &columns)
{
    QStringList out;
    if (rs->bof() && rs->eof())
        return out;
    rs->MoveFirst();
    while (!rs->eof()) {
        QStringList cells;
        for (const QVariant &c : columns) {
            const Value &v = c.typeId() == QMetaType::Int ? rs->field(c.toInt()) : rs->field(c.toString());
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toText());
        }
        out << cells.join(u'|');
        rs->MoveNext();
    }
    return out;
}

const QString kConvert19 = QStringLiteral("SUBSTR(STRFTIME('%Y-%m-%d %H:%M:%S', K.DTIME), 1, 19)");
const QString kConvert10K = QStringLiteral("SUBSTR(STRFTIME('%Y-%m-%d %H:%M:%S', K.DTIME), 1, 10)");
const QString kConvert10A = QStringLiteral("SUBSTR(STRFTIME('%Y-%m-%d %H:%M:%S', A.DTIME), 1, 10)");
const QString kConvert10 = QStringLiteral("SUBSTR(STRFTIME('%Y-%m-%d %H:%M:%S', DTIME), 1, 10)");

Replacements settlementChanges()
{
    return {{"left(J.GONGCODE, 5)", "SUBSTR(J.GONGCODE, 1, 5)"},
            {"left(J.NONGCODE, 6)", "SUBSTR(J.NONGCODE, 1, 6)"},
            {"isnull(L.USERNM,'')", "IFNULL(L.USERNM,'')"}};
}

Replacements correctionChanges()
{
    return {{"left(H.GONGCODE, 5)", "SUBSTR(H.GONGCODE, 1, 5)"},
            {"left(H.NONGCODE, 6)", "SUBSTR(H.NONGCODE, 1, 6)"},
            {"isnull(F.USERNM,'')", "IFNULL(F.USERNM,'')"},
            {"isnull(M.MNGCODE,'')", "IFNULL(M.MNGCODE,'')"},
            {"isnull(L.MNGCODE,'')", "IFNULL(L.MNGCODE,'')"},
            {"case C.GB  when 2  then C.BEFOREVALUE else B.SCOST end",
             "case when CAST((C.GB) AS NUMERIC) = (2) then C.BEFOREVALUE else B.SCOST end"},
            {"case C.GB  when 1 then '낙찰자수정'  when 2 then '단가수정'  when '03' then '수정:유찰'  end",
             "case when CAST((C.GB) AS NUMERIC) = (1) then '낙찰자수정'  when CAST((C.GB) AS NUMERIC) = (2) "
             "then '단가수정'  when (C.GB) = ('03') then '수정:유찰'  end"},
            {"CONVERT(varchar(19), K.DTIME, 120)", kConvert19},
            {"CONVERT(varchar(10), K.DTIME, 120)", kConvert10K},
            {"CONVERT(varchar(10), A.DTIME, 120)", kConvert10A},
            {"CONVERT(varchar(10), DTIME, 120)", kConvert10}};
}

} // namespace

class TestTsql : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString file;

private Q_SLOTS:
    void initTestCase()
    {
        file = dir.filePath(QStringLiteral("auction.sqlite"));
        createAuctionDatabase(file);
        test::runScript(file, {
            // Queue: h_seq 10 sorts after 9 as a number.
            "insert into s_real_home values ('20100121', '0012', 10, 1, '2010-01-21 10:00:00', '1')",
            "insert into s_real_home values ('20100121', '0012', 9, 1, '2010-01-21 10:00:01', '1')",
            "insert into s_real_home values ('20100120', '0099', 1, 1, '2010-01-20 09:00:00', '2')",
            "insert into s_real_home values ('20100122', '0001', 1, 1, '2010-01-22 09:00:00', '1')",
            "insert into real_seq values ('20100121', 2)",
            "insert into real_seq values ('20100121', 10)",
            // One sale with its masters.
            "insert into Detltrns values ('20100121', '0012', 9, 1, '1', '10101', 12.5, 'kg', '01', '1', '1', 'L1', "
            "10, 3000, 'B01', 'S001', 0.5, 30000, 'F01', '김씨농장', '1')",
            "insert into assomast values ('1', 'S001', '대박청과', '051-111-2222', '12345', NULL)",
            "insert into farmmast values ('1', 'S001', 'F01', '김씨농장', 'P01')",
            "insert into amermast values ('B01', '중매인1', '777')",
            "insert into godsmast values ('10101', '사과', '123456')",
            "insert into godsmast values ('10100', '과일류', NULL)",
            "insert into s_place values ('P01', '54321', '경북 청송군')",
            // Settlement.
            "insert into TB026 values ('2010-01-21', '1001', 'U01')",
            "insert into TB026 values ('2010-01-21', '1002', 'U99')",
            "insert into TB026 values ('2010-01-22', '1003', 'U99')",
            "insert into TB027_VJ values ('1001', 1, 1, '1', 10, 3000, 30000, 1500, 'B01', '2010-01-21 06:10:00', 'O1')",
            "insert into TB027_VJ values ('1001', 10, 1, '1', 4, 2500, 10000, 500, 'B01', '2010-01-21 06:12:00', 'O1')",
            "insert into TB027_VJ values ('1001', 9, 1, '1', 2, 1000, 2000, 100, 'B02', '2010-01-21 06:11:00', 'O1')",
            "insert into TB027_VJ values ('1002', 1, 1, '1', 1, 0, 0, 0, 'B01', '2010-01-21 06:20:00', 'O2')",
            "insert into TB027_VJ values ('1003', 1, 1, '1', 5, 100, 500, 25, 'B01', '2010-01-22 07:00:00', 'O3')",
            "insert into TB019 values ('1001', 1, 'I1', 2.5, 'H1')",
            "insert into TB019 values ('1001', 9, 'I1', 1.5, 'H1')",
            "insert into TB019 values ('1001', 10, 'I2', 10, 'H2')",
            "insert into TB019 values ('1003', 1, 'I1', 3, 'H1')",
            "insert into TB018 values ('1001', 'S1', '1')",
            "insert into TB018 values ('1003', 'S2', '1')",
            "insert into TB005 values ('H1', '청송', '12345')",
            "insert into TB013 values ('S1', 'G1', '3', '01')",
            "insert into TB013 values ('S2', 'G2', '1', '02')",
            "insert into TB058 values ('G1', '김농부', '8001011234567', 'http://farm.example')",
            "insert into TB058 values ('G2', '이농부', NULL, NULL)",
            "insert into TB011 values ('B01', '중매인1', 'M01')",
            "insert into TB011 values ('B02', '중매인2', 'M02')",
            "insert into TB011 values ('B09', '중매인9', 'M09')",
            "insert into TB004 values ('I1', '배추', '1234567890', 'ABCDEFGHIJ', 'kg')",
            "insert into TB004 values ('I2', '무', '12', NULL, 'kg')",
            "insert into TB017 values ('U01', '김경매')",
            // Corrections: the sales they refer to.
            "insert into TB027_VJ values ('2001', 1, 1, '1', 10, 3000, 30000, 0, 'B01', '2010-01-21 05:00:00', 'R1')",
            "insert into TB027_VJ values ('2002', 1, 1, '1', 5, 2000, 10000, 0, 'B02', '2010-01-21 05:10:00', 'R2')",
            "insert into TB027_VJ values ('2003', 1, 1, '1', 8, 1000, 8000, 0, 'B01', '2010-01-21 05:20:00', 'R3')",
            "insert into TB027_VJ values ('2004', 1, 1, '1', 3, 500, 1500, 0, 'B01', '2010-01-21 05:30:00', '')",
            "insert into TB027_VJ values ('2005', 1, 1, '1', 3, 500, 1500, 0, 'B01', '2010-01-21 05:40:00', '  ')",
            "insert into TB027_VJ values ('A3001', 2, 1, '1', 6, 700, 4200, 0, 'B01', '2010-01-21 05:50:00', 'R6')",
            "insert into TB027_VJ values ('2007', 1, 1, '1', 4, 900, 3600, 0, 'B01', '2010-01-22 05:00:00', 'R7')",
            "insert into TB027_VJ values ('2008', 1, 1, '1', 2, 100, 200, 0, 'B01', '2010-01-21 06:00:00', 'R8')",
            "insert into TB027_VJ values ('3003', 1, 1, '1', 1, 300, 300, 0, 'B02', '2010-01-21 06:10:00', 'R9')",
            "insert into TB018 values ('2001', 'S1', '1')",
            "insert into TB018 values ('2002', 'S1', '1')",
            "insert into TB018 values ('2003', 'S1', '1')",
            "insert into TB018 values ('2004', 'S1', '1')",
            "insert into TB018 values ('2005', 'S1', '1')",
            "insert into TB018 values ('A3001', 'S1', '2')",
            "insert into TB018 values ('2007', 'S1', '1')",
            "insert into TB018 values ('2008', 'S1', '1')",
            "insert into TB018 values ('3003', 'S1', '2')",
            "insert into TB019 values ('2001', 1, 'I1', 2.5, 'H1')",
            "insert into TB019 values ('2002', 1, 'I2', 1, 'H1')",
            "insert into TB019 values ('2003', 1, 'I1', 3, 'H1')",
            "insert into TB019 values ('A3001', 1, 'I1', 4, 'H1')",
            "insert into TB019 values ('2008', 1, 'I1', 1, 'H1')",
            "insert into TB019 values ('3003', 1, 'I1', 1, 'H1')",
            // The log: the correction rows, and the rows before them.
            "insert into TB021_V2 values (11, '2010-01-21 09:05:03.123', '2001', 1, 1, '1', 'B09', 'B01', '낙찰자 변경', 'C1', 1, 'U01', 'B09')",
            "insert into TB021_V2 values (12, '2010-01-21 10:00:00', '2002', 1, 1, '2', '2500', '2000', '단가 변경', 'C2', 2, 'U01', 'B02')",
            "insert into TB021_V2 values (13, '2010-01-21 11:00:00', '2003', 1, 1, '03', '8', '0', '유찰', 'C3', 3, 'U02', 'B01')",
            "insert into TB021_V2 values (14, '2010-01-21 11:30:00', '2004', 1, 1, '1', 'B02', 'B01', '', 'C0', 4, 'U01', 'B02')",
            "insert into TB021_V2 values (15, '2010-01-21 11:40:00', '2005', 1, 1, '1', 'B02', 'B01', '', 'C0', 5, 'U01', 'B02')",
            "insert into TB021_V2 values (20, '2010-01-21 12:00:00', 'A3001', 1, 1, '2', '800', '700', '분할 단가', 'C4', 6, 'U01', 'B01')",
            "insert into TB021_V2 values (21, '2010-01-21 12:00:01', 'A3001', 2, 1, '2', '800', '700', '분할 단가2', 'C5', 7, 'U01', 'B01')",
            "insert into TB021_V2 values (22, '2010-01-22 08:00:00', '2007', 1, 1, '1', 'B02', 'B01', '다음날', 'C6', 8, 'U01', 'B02')",
            "insert into TB021_V2 values (23, '2010-01-21 13:00:00', '2008', 1, 1, '02', '150', '100', '영이', 'C7', 9, 'U01', 'B01')",
            "insert into TB021_V2 values (24, '2010-01-21 13:30:00', '3003', 1, 1, '1', 'B09', 'B02', '개별', 'C8', 10, 'U01', 'B09')",
            "insert into TB021 values (1, '2010-01-21 05:00:00.567', 10, 'B09')",
            "insert into TB021 values (2, '2010-01-21 05:10:00', 5, 'B02')",
            "insert into TB021 values (3, '2010-01-21 05:20:00', 9, 'B01')",
            "insert into TB021 values (4, '2010-01-21 05:30:00', 3, 'B02')",
            "insert into TB021 values (5, '2010-01-21 05:40:00', 3, 'B02')",
            "insert into TB021 values (6, '2010-01-21 05:50:00', 6, 'B01')",
            "insert into TB021 values (7, '2010-01-21 05:51:00', 6, 'B01')",
            "insert into TB021 values (8, '2010-01-22 05:00:00', 4, 'B02')",
            "insert into TB021 values (9, '2010-01-21 06:00:00', 2, 'B01')",
            "insert into TB021 values (10, '2010-01-21 06:10:00', 1, 'B09')",
            "insert into TB021 select SID, DTIME, 0, BIDMAN from TB021_V2",
            // Kind codes as the log keeps them.
            "create table kinds (k varchar(4), GB varchar(2))",
            "insert into kinds values ('1', '1'), ('2', '2'), ('02', '02'), ('03', '03'), ('3', '3'), ('null', NULL)",
        });
        mduConn::resetForTesting();
        mduConn::configure(test::sqliteSettings(file));
    }

    void cleanupTestCase() { mduConn::resetForTesting(); }

    // Every statement of the real-time, settlement and correction roads in
    // its bound form, and what SQLite is given for it.
    void statementTranslations_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<Replacements>("changes");
        QTest::newRow("queue") << st::queue()
                               << Replacements{{"select top 1 * from", "select * from"},
                                               {"h_seq, h_seq2 ", "h_seq, h_seq2 LIMIT 1 "}};
        QTest::newRow("mark sent") << st::markSent() << Replacements{};
        QTest::newRow("numbers of date") << st::numbersOfDate() << Replacements{};
        QTest::newRow("max number") << st::maxNumberOfDate() << Replacements{};
        QTest::newRow("detail") << st::detail() << Replacements{{"isnull(as_addr1,'')", "IFNULL(as_addr1,'')"}};
        QTest::newRow("category") << st::category() << Replacements{};
        QTest::newRow("place") << st::place() << Replacements{};
        QTest::newRow("claim number") << st::claimNumber() << Replacements{};
        QTest::newRow("settlement day") << st::settlement(true) << settlementChanges();
        QTest::newRow("settlement range") << st::settlement(false) << settlementChanges();
        QTest::newRow("correction day") << st::correction(true) << correctionChanges();
        QTest::newRow("correction range") << st::correction(false) << correctionChanges();
    }

    void statementTranslations()
    {
        QFETCH(QString, tsql);
        QFETCH(Replacements, changes);
        QCOMPARE(translateTsqlForSqlite(tsql), replaced(tsql, changes));
        // Served again from the cache, unchanged.
        QCOMPARE(translateTsqlForSqlite(tsql), replaced(tsql, changes));
    }

    void queueTakesTheOldestPendingRowOnly()
    {
        auto rs = mduConn::OpenRecordset(Sql(st::queue()), 1);
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(rowsOf(rs, {"h_date", "h_no", "h_seq", "h_seq2", "h_datetime"}),
                 QStringList{"20100121|0012|9|1|2010-01-21 10:00:01"});
        rs->MoveFirst();
        QCOMPARE(rs->field(QStringLiteral("h_seq")).kind(), Value::Kind::Integer);
        QCOMPARE(rs->field(QStringLiteral("h_datetime")).kind(), Value::Kind::DateTime);
    }

    void markSentMatchesTheTextFormsOfTheKey()
    {
        // The cycle binds the values as it read them, in their text form.
        mduConn::ExecuteSql(Sql(st::markSent(), {"20100121", "0012", "9", "1"}));
        auto rs = mduConn::OpenRecordset(Sql(st::queue()), 1);
        QCOMPARE(rowsOf(rs, {"h_seq"}), QStringList{"10"});
        mduConn::ExecuteSql(Sql(QStringLiteral("update s_real_home set h_tran = '1' where h_seq = 9")));
    }

    void numbering()
    {
        auto rs = mduConn::OpenRecordset(Sql(st::numbersOfDate(), {"20100121"}), 1);
        QCOMPARE(rs->RecordCount(), 2);
        rs = mduConn::OpenRecordset(Sql(st::maxNumberOfDate(), {"20100121"}), 1);
        // A number, not the text maximum '2'.
        QCOMPARE(rs->field(QStringLiteral("Seq")).kind(), Value::Kind::Integer);
        QCOMPARE(rs->field(QStringLiteral("Seq")).toInt(), 10);
        rs = mduConn::OpenRecordset(Sql(st::numbersOfDate(), {"20100122"}), 1);
        QVERIFY(rs->bof() && rs->eof());

        mduConn::ExecuteSql(Sql(st::claimNumber(), {"20100122", 1}));
        rs = mduConn::OpenRecordset(Sql(st::maxNumberOfDate(), {"20100122"}), 1);
        QCOMPARE(rs->field(0).toInt(), 1);
        mduConn::ExecuteSql(Sql(QStringLiteral("delete from real_seq where r_date = '20100122'")));
    }

    void detailWithItsMasters()
    {
        auto rs = mduConn::OpenRecordset(Sql(st::detail(), {"20100121", "0012", 9, 1}), 1);
        QCOMPARE(rs->RecordCount(), 1);
        QCOMPARE(rowsOf(rs, {"de_gods_code", "de_weight", "de_quantity", "de_price1", "de_amt1", "as_name", "as_addr",
                             "am_pr_no", "gm_ky_code", "sGName", "de_chul_gbn", "ft_sanji", "de_farm_name"}),
                 QStringList{"10101|12.5|10|3000|30000|대박청과||777|123456|사과|1|P01|김씨농장"});
        rs->MoveFirst();
        QCOMPARE(rs->field(QStringLiteral("as_addr")).kind(), Value::Kind::Text); // '' for a null address
        QCOMPARE(rs->field(QStringLiteral("de_weight")).kind(), Value::Kind::Decimal);
        QCOMPARE(rs->field(QStringLiteral("de_amt1")).kind(), Value::Kind::Decimal);
        QCOMPARE(rs->field(QStringLiteral("de_quantity")).kind(), Value::Kind::Integer);

        rs = mduConn::OpenRecordset(Sql(st::detail(), {"20100121", "0012", 10, 1}), 1);
        QVERIFY(rs->bof() && rs->eof());

        rs = mduConn::OpenRecordset(Sql(st::category(), {"10100"}), 1);
        QCOMPARE(rowsOf(rs, {"gm_code", "gm_name"}), QStringList{"10100|과일류"});
        rs = mduConn::OpenRecordset(Sql(st::place(), {"P01"}), 1);
        QCOMPARE(rowsOf(rs, {"p_post", "p_name"}), QStringList{"54321|경북 청송군"});
        rs = mduConn::OpenRecordset(Sql(st::place(), {"P02"}), 1);
        QVERIFY(rs->bof() && rs->eof());
    }

    void settlement_data()
    {
        QTest::addColumn<bool>("day");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("rows");
        // INNUM, INSEQ, GONGCODE, NONGCODE, KG, COST, SHIPGB (derived), E.SHIPGB, POST, BROKER, USERNM, AUDTIME
        const QStringList day{
            "1001|1|12345|ABCDEF|2.5|30000|4|3|12345|M01|김경매|2010-01-21 06:10:00",
            "1001|9|12345|ABCDEF|1.5|2000|4|3|12345|M02|김경매|2010-01-21 06:11:00",
            "1001|10|12|<null>|10|10000|4|3|<null>|M01|김경매|2010-01-21 06:12:00",
        };
        QTest::newRow("day") << true << QVariantList{"2010-01-21"} << day;
        QTest::newRow("range") << false << QVariantList{"2010-01-21", "2010-01-22"}
                               << (QStringList(day) << "1003|1|12345|ABCDEF|3|500|3|1|12345|M01||2010-01-22 07:00:00");
        QTest::newRow("end before start") << false << QVariantList{"2010-01-22", "2010-01-21"} << QStringList{};
    }

    void settlement()
    {
        QFETCH(bool, day);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, rows);
        auto rs = mduConn::OpenRecordset(Sql(st::settlement(day), params), 1);
        QCOMPARE(rs->fieldCount(), day ? 25 : 24);
        QCOMPARE(rowsOf(rs, {"INNUM", "INSEQ", "GONGCODE", "NONGCODE", "KG", "COST", "SHIPGB", 21, "POST", "BROKER",
                             "USERNM", "AUDTIME"}),
                 rows);
        if (!rows.isEmpty()) {
            rs->MoveFirst();
            QCOMPARE(rs->field(QStringLiteral("KG")).kind(), Value::Kind::Decimal);
            QCOMPARE(rs->field(QStringLiteral("COST")).kind(), Value::Kind::Decimal);
            QCOMPARE(rs->field(QStringLiteral("AUDTIME")).kind(), Value::Kind::DateTime);
            QCOMPARE(rs->field(1).toText(), QStringLiteral("1099017"));
            if (day)
                QCOMPARE(rs->field(QStringLiteral("URL")).toText(), QStringLiteral("http://farm.example"));
        }
    }

    void correction_data()
    {
        QTest::addColumn<bool>("day");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("rows");
        // ENUM, EDATE1, INNUM, INSEQ, KG, BCNT, AUDEALER, TCOST, BROKER, SCOST, MBROKER, DTIME, SDATE, ECODE, DCODE, DTXT, ORGNUM, GB
        const QStringList before{
            "11|2010-01-21|2001|1|2.5|10|김경매|3000|M09|3000|M01|2010-01-21 05:00:00|2010-01-21|낙찰자수정|C1|낙찰자 변경|R1|1",
            "12|2010-01-21|2002|1|1|5|김경매|2500|M02|2000|M02|2010-01-21 05:10:00|2010-01-21|단가수정|C2|단가 변경|R2|2",
            "13|2010-01-21|2003|1|3|9||1000|M01|1000|M01|2010-01-21 05:20:00|2010-01-21|수정:유찰|C3|유찰|R3|03",
        };
        const QStringList after{
            "23|2010-01-21|2008|1|1|2|김경매|150|M01|100|M01|2010-01-21 06:00:00|2010-01-21|단가수정|C7|영이|R8|02",
            "24|2010-01-21|3003|1|1|1|김경매|300|M09|300|M02|2010-01-21 06:10:00|2010-01-21|낙찰자수정|C8|개별|R9|1",
            // Two log rows of a split entry, grouped: the smaller id and INSEQ, the larger memo and
            // code, matched to its sale through the larger INSEQ.
            "20|2010-01-21|A3001|1|4|6|김경매|800|M01|700|M01|2010-01-21 05:50:00|2010-01-21|단가수정|C5|분할 단가2|R6|2",
        };
        QTest::newRow("day") << true << QVariantList{"2010-01-21"} << (QStringList(before) << after);
        QTest::newRow("range") << false << QVariantList{"2010-01-21", "2010-01-22"}
                               << (QStringList(before)
                                   << "22|2010-01-22|2007|1|<null>|4|김경매|900|M02|900|M01|2010-01-22 05:00:00|2010-01-22|낙찰자수정|C6|다음날|R7|1"
                                   << after);
        QTest::newRow("other day") << true << QVariantList{"2010-01-23"} << QStringList{};
    }

    void correction()
    {
        QFETCH(bool, day);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, rows);
        QVariantList bound;
        for (int i = 0; i < 2; ++i) // both halves of the union take the day (or the range)
            bound << params;
        auto rs = mduConn::OpenRecordset(Sql(st::correction(day), bound), 1);
        QCOMPARE(rs->fieldCount(), 29);
        QCOMPARE(rowsOf(rs, {"ENUM", "EDATE1", "INNUM", "INSEQ", "KG", "BCNT", "AUDEALER", "TCOST", "BROKER", "SCOST",
                             "MBROKER", "DTIME", "SDATE", "ECODE", "DCODE", "DTXT", "ORGNUM", "GB"}),
                 rows);
        if (!rows.isEmpty()) {
            rs->MoveFirst();
            QCOMPARE(rs->field(QStringLiteral("EDATE")).kind(), Value::Kind::DateTime);
            QCOMPARE(rs->field(QStringLiteral("EDATE")).toText(), QStringLiteral("2010-01-21 05:00:00"));
            QCOMPARE(rs->field(QStringLiteral("ENUM")).kind(), Value::Kind::Integer);
            QCOMPARE(rs->field(QStringLiteral("SCOST")).kind(), Value::Kind::Decimal);
            QCOMPARE(rs->field(2).toText(), QStringLiteral("1099017"));
        }
    }

    // Only what is written outside literals and comments is rewritten.
    void literalsAndCommentsUntouched_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("literal") << "select 'select top 1 isnull(a,b) left(x, 2)' as t"
                                 << "select 'select top 1 isnull(a,b) left(x, 2)' as t";
        QTest::newRow("quote in literal") << "select 'it''s isnull(a,b)', IsNull(a, 'x''y')"
                                          << "select 'it''s isnull(a,b)', IFNULL(a, 'x''y')";
        QTest::newRow("line comment") << "select isnull(a, 1) -- left(b, 2) top 3\nfrom t"
                                      << "select IFNULL(a, 1) -- left(b, 2) top 3\nfrom t";
        QTest::newRow("block comment") << "select /* isnull(a,b) */ LEFT(s, 3) from t"
                                       << "select /* isnull(a,b) */ SUBSTR(s, 1, 3) from t";
        QTest::newRow("bracketed name") << "select [left], [isnull] from [top]" << "select [left], [isnull] from [top]";
        QTest::newRow("left join") << "select * from a left outer join b on a.x = b.x left join c on 1 = 1"
                                   << "select * from a left outer join b on a.x = b.x left join c on 1 = 1";
        QTest::newRow("top then comment") << "SELECT TOP 2 a FROM t ORDER BY a -- last\n"
                                          << "SELECT a FROM t ORDER BY a LIMIT 2 -- last\n";
        QTest::newRow("nested top") << "select * from (select top (2) a from t order by a desc) x order by a"
                                    << "select * from (select a from t order by a desc LIMIT 2) x order by a";
        QTest::newRow("top in union") << "select top 1 a from t union all select a from u"
                                      << "SELECT * FROM (select a from t LIMIT 1) union all select a from u";
        QTest::newRow("distinct top") << "select distinct top 3 a from t" << "select distinct a from t LIMIT 3";
        QTest::newRow("nested calls") << "select left(isnull(a, ''), 2) from t"
                                      << "select SUBSTR(IFNULL(a, ''), 1, 2) from t";
        QTest::newRow("convert") << "select convert(VARCHAR(7), d, 120)"
                                 << "select SUBSTR(STRFTIME('%Y-%m-%d %H:%M:%S', d), 1, 7)";
        QTest::newRow("text case stays") << "select case g when '03' then 1 end"
                                         << "select case g when '03' then 1 end";
        QTest::newRow("searched case stays") << "select case when g = 2 then 1 end"
                                             << "select case when g = 2 then 1 end";
        QTest::newRow("negative when") << "select case g when -1 then 'a' else 'b' end from t"
                                       << "select case when CAST((g) AS NUMERIC) = (-1) then 'a' else 'b' end from t";
        QTest::newRow("parameter base") << "select case ? when 1 then 'a' end" << "select case ? when 1 then 'a' end";
        QTest::newRow("unbalanced") << "select isnull(a, b from t" << "select isnull(a, b from t";
    }

    void literalsAndCommentsUntouched()
    {
        QFETCH(QString, tsql);
        QFETCH(QString, sqlite);
        QCOMPARE(translateTsqlForSqlite(tsql), sqlite);
    }

    // SQL Server compares a kind code with a number as a number and with a text as a text.
    void caseOnKindCode_data()
    {
        QTest::addColumn<QString>("gb");
        QTest::addColumn<QString>("ecode");
        QTest::newRow("1") << "1" << "낙찰자수정";
        QTest::newRow("2") << "2" << "단가수정";
        QTest::newRow("02") << "02" << "단가수정";
        QTest::newRow("03") << "03" << "수정:유찰";
        QTest::newRow("3") << "3" << "<null>";
        QTest::newRow("null") << QString() << "<null>";
    }

    void caseOnKindCode()
    {
        QFETCH(QString, gb);
        QFETCH(QString, ecode);
        // Through a union, as the correction query reads its kind codes.
        auto rs = mduConn::OpenRecordset(
            Sql(QStringLiteral("select case C.GB  when 1 then '낙찰자수정'  when 2 then '단가수정'  when '03' then "
                               "'수정:유찰'  end as ECODE from (select GB from kinds where k = ? "
                               "union all select min(GB) from kinds where k = ? group by k) C"),
                {QTest::currentDataTag(), QTest::currentDataTag()}),
            1);
        QCOMPARE(rowsOf(rs, {"ECODE"}), QStringList() << ecode << ecode);
    }

    void unsupportedConstructGivesSqlitesError_data()
    {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("message");
        QTest::newRow("getdate") << "select getdate()" << "no such function: getdate";
        QTest::newRow("other style") << "select convert(varchar(8), AUDTIME, 112) from TB027_VJ" << "no such function";
        QTest::newRow("top percent") << "select top 10 percent * from TB026" << "syntax error";
    }

    void unsupportedConstructGivesSqlitesError()
    {
        QFETCH(QString, tsql);
        QFETCH(QString, message);
        QCOMPARE(translateTsqlForSqlite(tsql), tsql);
        try {
            mduConn::OpenRecordset(Sql(tsql), 1);
            QFAIL("no error");
        } catch (const Error &e) {
            QVERIFY2(e.description().contains(message), qPrintable(e.description()));
            QCOMPARE(e.kind(), Error::Kind::Database);
        }
    }
};

QTEST_GUILESS_MAIN(TestTsql)
#include "test_tsql.moc"
