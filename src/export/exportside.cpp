#include "export/exportside.h"

#include "base/error.h"
#include "base/format.h"
#include "db/mduconn.h"

namespace gongsa {

namespace {
const QString kWeightMask = QStringLiteral("###,###,###,##0.0");
const QString kAmountMask = QStringLiteral("###,###,###,##0");
} // namespace

QString ExportTotals::weightText() const
{
    return formatNumber(Decimal::fromDouble(weight), kWeightMask);
}

QString ExportTotals::amountText() const
{
    return formatNumber(amount.toDecimal(), kAmountMask);
}

QString ExportTotals::zeroWeightText()
{
    return formatNumber(Decimal(), kWeightMask);
}

QString ExportTotals::zeroAmountText()
{
    return formatNumber(Decimal(), kAmountMask);
}

std::shared_ptr<Recordset> openRangeSearch(const ExportSide &side, const QString &from, const QString &to)
{
    return mduConn::OpenRecordset(side.rangeQuery(from, to), 1);
}

ExportTotals computeTotals(const ExportSide &side, Recordset &rs)
{
    ExportTotals t;
    if (rs.bof() && rs.eof())
        return t;
    const int wa = linefield::column(rs, side.weightA);
    const int wb = linefield::column(rs, side.weightB);
    const int aa = linefield::column(rs, side.amountA);
    const int ab = side.amountB ? linefield::column(rs, side.amountB) : -1;
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        const Value &w1 = rs.field(wa);
        const Value &w2 = rs.field(wb);
        if (!w1.isNull() && !w2.isNull())
            t.weight += w1.toDouble() * w2.toDouble();
        const Value &a1 = rs.field(aa);
        if (ab < 0) {
            if (!a1.isNull())
                t.amount += Currency::fromDecimal(a1.toDecimal());
        } else {
            const Value &a2 = rs.field(ab);
            if (!a1.isNull() && !a2.isNull())
                t.amount += Currency::fromDecimal(linefield::multiply(a1.toDecimal(), a2.toDecimal()));
        }
    }
    return t;
}

} // namespace gongsa
