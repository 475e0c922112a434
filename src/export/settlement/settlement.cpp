#include "export/settlement/settlement.h"

#include "base/settings.h"
#include "base/format.h"

namespace gongsa {

namespace settlement {

namespace {

const QString kSelectDay = QStringLiteral(
    "select A.AUDATE, '1099017', B.INNUM, B.INSEQ, B.AUNUM, B.SALEGB, C.ITEM, J.ITEMNM, left(J.GONGCODE, 5) as GONGCODE, left(J.NONGCODE, 6) as NONGCODE, C.KG, B.SBCNT, B.SCOST,  B.COST, B.SCCOST, case when E.SHIPGB = '3' then '4' else '3' end as SHIPGB, D.POST, K.SHIPPERNM, H.MNGCODE as BROKER, isnull(L.USERNM,'') as USERNM, E.YTGB, E.SHIPGB, K.JUMIN, B.AUDTIME, K.URL ");
const QString kSelectRange = QStringLiteral(
    "select A.AUDATE, '1099017', B.INNUM, B.INSEQ, B.AUNUM, B.SALEGB, C.ITEM, J.ITEMNM, left(J.GONGCODE, 5) as GONGCODE, left(J.NONGCODE, 6) as NONGCODE, C.KG, B.SBCNT, B.SCOST,  B.COST, B.SCCOST, case when E.SHIPGB = '3' then '4' else '3' end as SHIPGB, D.POST, K.SHIPPERNM, H.MNGCODE as BROKER, isnull(L.USERNM,'') as USERNM, E.YTGB, E.SHIPGB, K.JUMIN, B.AUDTIME ");
const QString kFromWhere = QStringLiteral(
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
    "       Where B.COST > 0 ");
const QString kDayCondition = QStringLiteral("       and A.AUDATE = ? ");
const QString kRangeCondition = QStringLiteral("       and A.AUDATE between ? and ? ");
const QString kOrder = QStringLiteral("       order by A.INNUM, B.INSEQ, B.AUNUM ");

using namespace linefield;

class SettlementLine final : public LineBuilder {
public:
    SettlementLine(const Recordset &rs, const AuctioneerTable &names)
        : m_names(names), m_head(rs),
          cAudtime(column(rs, "AUDTIME")), cAudate(column(rs, "AUDATE")), cSalegb(column(rs, "SALEGB")),
          cSbcnt(column(rs, "SBCNT")),
          cScost(column(rs, "SCOST")), cCost(column(rs, "COST")), cSccost(column(rs, "SCCOST")),
          cShipgb(column(rs, "SHIPGB")), cPost(column(rs, "POST")), cShippernm(column(rs, "SHIPPERNM")),
          cBroker(column(rs, "BROKER")), cUsernm(column(rs, "USERNM")), cYtgb(column(rs, "YTGB")),
          cJumin(column(rs, "JUMIN")), cUrl(column(rs, "URL"))
    {
    }

    void appendLine(const Recordset &rs, QByteArray &bytes) const override
    {
        static const NumberFormat postFormat(QStringLiteral("000000"));
        const ValueText innum(required(rs, m_head.innum, "INNUM"));
        const Decimal kg = number(rs, m_head.kg, "KG");
        const Decimal quantity = number(rs, cSbcnt, "SBCNT");

        Line l(bytes);
        timestamp(l, required(rs, cAudtime, "AUDTIME"));                         // 1
        l.text(Without(ValueText(required(rs, cAudate, "AUDATE")).view(), u"-").view()); // 2
        appendSaleHead(l, rs, m_head, innum.view());                             // 3-17
        signedAboveZero(l, quantity, 9);                                         // 18
        signedAboveZero(l, number(rs, cScost, "SCOST"), 8);                      // 19
        broker(l, ValueText(rs.field(cBroker)).view(), 11);                      // 20
        {
            const ValueText shipper(required(rs, cShippernm, "SHIPPERNM"));
            name(l, shipper.view(), 15, 30);                                     // 21
            name(l, shipper.view(), 8, 16);                                      // 22
        }
        masked(l, Without(ValueText(required(rs, cPost, "POST")).view(), u"-").view(), postFormat); // 23
        l.text(ValueText(rs.field(cSalegb)).trimmedView());                      // 24
        l.ascii('1');                                                            // 25
        const Decimal kgTimesQuantity = multiply(kg, quantity);                  // 26: in tonnes
        signedAboveZero(l, Decimal(kgTimesQuantity.mantissa(), kgTimesQuantity.scale() + 3), 12);
        signedAboveZero(l, number(rs, cCost, "COST"), 12);                       // 27
        l.ascii('2');                                                            // 28
        l.ascii("000000000");                                                    // 29
        signedAboveZero(l, number(rs, cSccost, "SCCOST"), 9);                    // 30
        l.ascii("0000");                                                         // 31
        name(l, m_names.orDefault(ValueText(rs.field(cUsernm)).view(), innum.view()), 4, 8); // 32
        l.ascii('9');                                                            // 33
        l.ascii("000000000");                                                    // 34
        if (ValueText(rs.field(cShipgb)).trimmedView() == u"4")                  // 35
            l.ascii('5');
        else if (ValueText(rs.field(cYtgb)).trimmedView() == u"1")
            l.ascii('2');
        else
            l.ascii('3');
        const ValueText url(rs.field(cUrl));
        if (url.trimmedView().isEmpty())                                         // 36
            l.ascii("000000-000000");
        else
            l.text(url.trimmedView());
        l.ascii('N');                                                            // 37
        l.text(Without(ValueText(required(rs, cJumin, "JUMIN")).trimmedView(), u"-").view()); // 38
        l.blanks(23);                                                            // 39
    }

private:
    const AuctioneerTable m_names;
    const SaleHeadColumns m_head;
    const int cAudtime, cAudate, cSalegb, cSbcnt, cScost, cCost, cSccost, cShipgb, cPost, cShippernm,
        cBroker, cUsernm, cYtgb, cJumin, cUrl;
};

} // namespace

Sql dayQuery(const QString &day)
{
    return Sql(kSelectDay + kFromWhere + kDayCondition + kOrder, {day});
}

Sql rangeQuery(const QString &from, const QString &to)
{
    return Sql(kSelectRange + kFromWhere + kRangeCondition + kOrder, {from, to});
}

std::unique_ptr<LineBuilder> lineBuilder(const Recordset &rs, const AuctioneerTable &names)
{
    return std::make_unique<SettlementLine>(rs, names);
}

} // namespace settlement

const ExportSide &settlementSide()
{
    static const ExportSide side{
        &settlement::rangeQuery,
        &settlement::dayQuery,
        [](const Settings &s) { return s.settlementFolder(); },
        QStringLiteral("JS09"),
        &settlement::lineBuilder,
        "KG", "SBCNT",
        "COST", nullptr,
    };
    return side;
}

} // namespace gongsa
