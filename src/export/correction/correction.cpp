#include "export/correction/correction.h"

#include "base/settings.h"
#include "base/text.h"

namespace gongsa {

namespace correction {

namespace {

const QString kSelect = QStringLiteral(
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
    "             FROM (select * from TB021_V2 ");
const QString kSingleDay = QStringLiteral("                   where CONVERT(varchar(10), DTIME, 120) = ? ) A ");
const QString kSingleRange = QStringLiteral("                   where CONVERT(varchar(10), DTIME, 120) between ? and ? ) A ");
const QString kSingleToGrouped = QStringLiteral(
    "                   INNER JOIN TB018 B ON (B.INNUM = A.INNUM AND (B.INGB <> '2' OR B.INNUM NOT LIKE 'A%')) "
    "      Union All "
    "      SELECT MIN(SID) as SID, CONVERT(varchar(10), A.DTIME, 120), A.INNUM, MIN(A.INSEQ), A.AUNUM, A.GB, A.BEFOREVALUE, A.AFTERVALUE, "
    "             Max (AMEMO), Max(AMCODE), Min(BEFORESID), USERID, BIDMAN, Max(A.INSEQ) "
    "      FROM (select * from TB021_V2 ");
const QString kGroupedDay = QStringLiteral("            where CONVERT(varchar(10), DTIME, 120) = ? ) A ");
const QString kGroupedRange = QStringLiteral("            where CONVERT(varchar(10), DTIME, 120) between ? and ? ) A ");
const QString kRest = QStringLiteral(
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

using namespace linefield;

class CorrectionLine final : public LineBuilder {
public:
    CorrectionLine(const Recordset &rs, const AuctioneerTable &names)
        : m_names(names), m_head(rs),
          cEdate(column(rs, "EDATE")), cEdate1(column(rs, "EDATE1")), cBcnt(column(rs, "BCNT")), cShippernm(column(rs, "SHIPPERNM")),
          cAudealer(column(rs, "AUDEALER")), cTcost(column(rs, "TCOST")), cBroker(column(rs, "BROKER")),
          cScost(column(rs, "SCOST")), cMbroker(column(rs, "MBROKER")), cDtime(column(rs, "DTIME")),
          cSdate(column(rs, "SDATE")), cEcode(column(rs, "ECODE")), cDtxt(column(rs, "DTXT")),
          cGb(column(rs, "GB"))
    {
    }

    void appendLine(const Recordset &rs, QByteArray &bytes) const override
    {
        const ValueText innum(required(rs, m_head.innum, "INNUM"));
        const ValueText dealer(rs.field(cAudealer));

        Line l(bytes);
        timestamp(l, required(rs, cEdate, "EDATE"));                             // 1
        l.text(Without(ValueText(required(rs, cEdate1, "EDATE1")).view(), u"-").view()); // 2
        appendSaleHead(l, rs, m_head, innum.view());                             // 3-17
        signedFromZero(l, number(rs, cBcnt, "BCNT"), 9);                         // 18
        signedFromZero(l, number(rs, cTcost, "TCOST"), 8);                       // 19
        broker(l, ValueText(rs.field(cBroker)).view(), 11);                      // 20
        {
            const ValueText shipper(required(rs, cShippernm, "SHIPPERNM"));
            name(l, shipper.view(), 15, 30);                                     // 21
            name(l, shipper.view(), 8, 16);                                      // 22
        }
        name(l, m_names.orDefault(dealer.view(), innum.view()), 4, 8);           // 23
        signedFromZero(l, number(rs, cScost, "SCOST"), 8);                       // 24
        broker(l, ValueText(rs.field(cMbroker)).view(), 11);                     // 25
        l.padded(Without(ValueText(required(rs, cDtime, "DTIME")).trimmedView(), u"- :").view(), 14); // 26
        l.padded(Without(ValueText(required(rs, cSdate, "SDATE")).trimmedView(), u"-").view(), 8);    // 27
        l.ascii('3');                                                            // 28
        l.ascii("00");                                                           // 29
        l.text(ValueText(rs.field(cGb)).trimmedView());
        l.padded(ValueText(required(rs, cEcode, "ECODE")).trimmedView(), 50);    // 30
        l.padded(ValueText(required(rs, cDtxt, "DTXT")).trimmedView(), 50);     // 31
        name(l, dealer.view(), 4, 8);                                            // 32
    }

private:
    const AuctioneerTable m_names;
    const SaleHeadColumns m_head;
    const int cEdate, cEdate1, cBcnt,
        cShippernm, cAudealer, cTcost, cBroker, cScost, cMbroker, cDtime, cSdate, cEcode, cDtxt, cGb;
};

} // namespace

Sql dayQuery(const QString &day)
{
    return Sql(kSelect + kSingleDay + kSingleToGrouped + kGroupedDay + kRest, {day, day});
}

Sql rangeQuery(const QString &from, const QString &to)
{
    return Sql(kSelect + kSingleRange + kSingleToGrouped + kGroupedRange + kRest, {from, to, from, to});
}

std::unique_ptr<LineBuilder> lineBuilder(const Recordset &rs, const AuctioneerTable &names)
{
    return std::make_unique<CorrectionLine>(rs, names);
}

} // namespace correction

const ExportSide &correctionSide()
{
    static const ExportSide side{
        &correction::rangeQuery,
        &correction::dayQuery,
        [](const Settings &s) { return s.correctionFolder(); },
        QStringLiteral("JJ09"),
        &correction::lineBuilder,
        "KG", "BCNT",
        "TCOST", "BCNT",
    };
    return side;
}

} // namespace gongsa
