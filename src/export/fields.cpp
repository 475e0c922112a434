#include "export/fields.h"

#include "base/error.h"
#include "base/format.h"
#include "base/settings.h"
#include "base/text.h"

#include <limits>

namespace gongsa {

AuctioneerTable AuctioneerTable::fromSettings(const Settings &settings)
{
    AuctioneerTable t;
    for (int i = 0; i < int(t.m_names.size()); ++i)
        t.m_names[size_t(i)] = settings.auctioneerFor(QChar(u'A' + i));
    return t;
}

QString AuctioneerTable::nameFor(QChar letter) const
{
    const int i = letter.unicode() - u'A';
    if (i < 0 || i >= int(m_names.size()))
        return QString();
    return m_names[size_t(i)];
}

QString AuctioneerTable::orDefault(const QString &name, const QString &innum) const
{
    const QString n = trimBlanks(name);
    if (!n.isEmpty())
        return n;
    const QString key = trimBlanks(innum);
    return key.isEmpty() ? QString() : nameFor(key.at(0));
}

namespace linefield {

int column(const Recordset &rs, const char *name)
{
    const int i = rs.fieldIndex(QString::fromLatin1(name));
    if (i < 0)
        throw Error(QStringLiteral("조회 결과에 %1 열이 없습니다.").arg(QLatin1String(name)),
                    Error::Kind::Database);
    return i;
}

const Value &required(const Recordset &rs, int column, const char *name)
{
    const Value &v = rs.field(column);
    if (v.isNull())
        throw Error(QStringLiteral("%1 값이 없습니다(Null).").arg(QLatin1String(name)),
                    Error::Kind::Conversion);
    return v;
}

QString text(const Recordset &rs, int column, const char *name)
{
    return required(rs, column, name).toText();
}

QString textOrEmpty(const Recordset &rs, int column)
{
    return rs.field(column).toText();
}

Decimal number(const Recordset &rs, int column, const char *name)
{
    const Value &v = required(rs, column, name);
    if (auto d = v.tryDecimal())
        return *d;
    throw Error(QStringLiteral("%1 값 '%2' 은(는) 숫자가 아닙니다.").arg(QLatin1String(name), v.toText()),
                Error::Kind::Conversion);
}

namespace {
// The zero masks of the widths the lines use, made once instead of once per field.
QString zeros(int n)
{
    static const auto masks = [] {
        std::array<QString, 33> m;
        for (int i = 0; i < int(m.size()); ++i)
            m[size_t(i)] = QString(i, u'0');
        return m;
    }();
    if (n >= 0 && n < int(masks.size()))
        return masks[size_t(n)];
    return QString(n, u'0');
}
} // namespace

QString signedAboveZero(const Decimal &value, int width)
{
    if (value.sign() > 0)
        return formatNumber(value, zeros(width));
    return u'-' + formatNumber(value.negated(), zeros(width - 1));
}

QString signedFromZero(const Decimal &value, int width)
{
    if (value.sign() >= 0)
        return formatNumber(value, zeros(width));
    return u'-' + formatNumber(value.abs(), zeros(width - 1));
}

QString masked(const QString &text, const QString &mask)
{
    if (auto d = Decimal::parse(text))
        return formatNumber(*d, mask);
    return text;
}

QString timestamp(const Value &value)
{
    QString t;
    if (auto dt = value.tryDateTime())
        t = formatDateTime(*dt, QStringLiteral("YYYYMMDDHHMMSS"));
    else
        t = value.toText();
    return removeChars(t, u"-");
}

QString codeOrZeros(const QString &value, int width)
{
    const QString t = trimBlanks(value);
    if (t.isEmpty())
        return zeros(width);
    return padBytes(t, width);
}

QString broker(const QString &value, int width)
{
    if (trimBlanks(value).isEmpty())
        return QString(width, u' ');
    return padBytes(trimBlanks(removeChars(value, u"-")), width);
}

QString name(const QString &value, int chars, int width)
{
    return padBytes(firstChars(trimBlanks(value), chars), width);
}

QString saleNumber(const QString &innum, const QString &inseq)
{
    const QString seq = trimBlanks(inseq);
    QString formattedSeq = seq;
    if (auto d = Decimal::parse(seq))
        formattedSeq = formatNumber(*d, QStringLiteral("0000"));
    return trimBlanks(trimBlanks(innum.left(1)) + trimBlanks(innum.mid(3, 13)) + formattedSeq);
}

QString sectionFlag(const QString &innum)
{
    const QString t = trimBlanks(innum);
    if (!t.isEmpty() && (t.at(0) == u'A' || t.at(0) == u'C' || t.at(0) == u'E'))
        return QStringLiteral("1");
    return QStringLiteral("2");
}

SaleHeadColumns::SaleHeadColumns(const Recordset &rs)
    : innum(column(rs, "INNUM")), inseq(column(rs, "INSEQ")), aunum(column(rs, "AUNUM")),
      nongcode(column(rs, "NONGCODE")), gongcode(column(rs, "GONGCODE")), item(column(rs, "ITEM")),
      itemnm(column(rs, "ITEMNM")), kg(column(rs, "KG"))
{
}

void appendSaleHead(QString &l, const Recordset &rs, const SaleHeadColumns &c)
{
    const QString innum = text(rs, c.innum, "INNUM");
    l += u"1099017";                                                         // 3
    l += padBytes(saleNumber(innum, text(rs, c.inseq, "INSEQ")), 15);        // 4
    l += padBytes(trimBlanks(text(rs, c.aunum, "AUNUM")), 5);                // 5
    l += u'1';                                                               // 6
    l += sectionFlag(innum);                                                 // 7
    l += codeOrZeros(text(rs, c.nongcode, "NONGCODE"), 6);                   // 8
    l += codeOrZeros(text(rs, c.gongcode, "GONGCODE"), 5);                   // 9
    l += padBytes(trimBlanks(text(rs, c.item, "ITEM")), 10);                 // 10
    const QString itemName = name(text(rs, c.itemnm, "ITEMNM"), 10, 20);
    l += itemName;                                                           // 11
    l += itemName;                                                           // 12
    l += masked(text(rs, c.kg, "KG"), QStringLiteral("00000.0"));            // 13
    l += u"11" u"700" u"700" u"70";                                          // 14-17
}

Decimal multiply(const Decimal &a, const Decimal &b)
{
    const Decimal x = a.normalized();
    const Decimal y = b.normalized();
    const qint64 mx = x.mantissa(), my = y.mantissa();
    const bool overflow = mx != 0 && my != 0
        && (mx == std::numeric_limits<qint64>::min() || my == std::numeric_limits<qint64>::min()
            || qAbs(mx) > std::numeric_limits<qint64>::max() / qAbs(my));
    if (overflow || x.scale() + y.scale() > 30)
        throw Error(QStringLiteral("곱한 값이 너무 큽니다: %1 x %2").arg(a.toString(), b.toString()),
                    Error::Kind::Conversion);
    return Decimal(mx * my, x.scale() + y.scale());
}

} // namespace linefield

} // namespace gongsa
