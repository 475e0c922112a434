#include "base/decimal.h"
#include "base/error.h"

#include <QLocale>
#include <QtNumeric>
#include <charconv>
#include <cmath>
#include <limits>

namespace gongsa {

namespace {

constexpr qint64 kPow10[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL,
                             10000000LL, 100000000LL, 1000000000LL, 10000000000LL,
                             100000000000LL, 1000000000000LL, 10000000000000LL,
                             100000000000000LL, 1000000000000000LL, 10000000000000000LL,
                             100000000000000000LL, 1000000000000000000LL};

bool mulOverflow(qint64 a, qint64 b, qint64 *out) { return qMulOverflow(a, b, out); }
bool addOverflow(qint64 a, qint64 b, qint64 *out) { return qAddOverflow(a, b, out); }

// Both to the larger scale; false when that does not fit.
bool align(const Decimal &a, const Decimal &b, qint64 *am, qint64 *bm)
{
    const int s = std::max(a.scale(), b.scale());
    return !mulOverflow(a.mantissa(), kPow10[s - a.scale()], am)
        && !mulOverflow(b.mantissa(), kPow10[s - b.scale()], bm);
}

} // namespace

std::optional<Decimal> Decimal::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[i] == u'+' || text[i] == u'-') {
        negative = text[i] == u'-';
        ++i;
    }
    qint64 mantissa = 0;
    int scale = 0;
    int digits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            seenDigit = true;
            if (mantissa == 0 && c == u'0' && !seenPoint)
                continue;
            if (digits >= 18) {
                // Fraction digits beyond what fits are dropped; integral ones cannot be.
                if (seenPoint)
                    continue;
                return std::nullopt;
            }
            mantissa = mantissa * 10 + (c.unicode() - '0');
            ++digits;
            if (seenPoint)
                ++scale;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else if (c == u',' && !seenPoint && seenDigit) {
            continue;
        } else if ((c == u'e' || c == u'E') && seenDigit) {
            bool ok = false;
            const int exp = text.mid(i + 1).toInt(&ok);
            // A tiny exponent only drops digits below 18 places (a double
            // as small as 1e-300 is 0 here, not an error).
            if (!ok || exp > 18 || exp < -400)
                return std::nullopt;
            int newScale = scale - exp;
            while (newScale < 0) {
                if (mulOverflow(mantissa, 10, &mantissa))
                    return std::nullopt;
                ++newScale;
            }
            while (newScale > 18) {
                mantissa /= 10;
                --newScale;
            }
            scale = newScale;
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    return Decimal(negative ? -mantissa : mantissa, scale);
}

std::optional<Decimal> Decimal::tryFromDouble(double d)
{
    if (!std::isfinite(d))
        return std::nullopt;
    // std::to_chars in scientific form gives the shortest digits that read
    // back as the double, as QString::number(d, 'g',
    // QLocale::FloatingPointShortest) does, without making a QString per cell
    // of a large result. (Its plain form writes a large whole number's exact
    // digits instead.)
    // From 1e18 on, which text Qt picks decides whether it reads as a number
    // at all, so that text is read.
    char ascii[32];
    const auto r = std::to_chars(ascii, ascii + sizeof ascii, d, std::chars_format::scientific);
    if (r.ec != std::errc() || std::abs(d) >= 1e18)
        return parse(QString::number(d, 'g', QLocale::FloatingPointShortest));
    char16_t text[32];
    const qsizetype n = r.ptr - ascii;
    for (qsizetype i = 0; i < n; ++i)
        text[i] = char16_t(ascii[i]);
    return parse(QStringView(text, n));
}

Decimal Decimal::fromDouble(double d)
{
    if (!std::isfinite(d))
        throw Error(QStringLiteral("숫자가 아닌 값입니다: %1").arg(d), Error::Kind::Conversion);
    if (auto r = tryFromDouble(d))
        return *r;
    throw Error(QStringLiteral("값이 너무 큽니다: %1").arg(QString::number(d, 'g', QLocale::FloatingPointShortest)),
                Error::Kind::Conversion);
}

double Decimal::toDouble() const
{
    return toString().toDouble();
}

Decimal Decimal::rounded(int places) const
{
    if (places >= m_scale)
        return *this;
    const qint64 div = kPow10[m_scale - places];
    qint64 q = m_mantissa / div;
    const qint64 r = m_mantissa % div;
    if (std::abs(r) * 2 >= div)
        q += (m_mantissa < 0 ? -1 : 1);
    return Decimal(q, places);
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    while (d.m_scale > 0 && d.m_mantissa % 10 == 0) {
        d.m_mantissa /= 10;
        --d.m_scale;
    }
    return d;
}

QString Decimal::integerDigits() const
{
    const quint64 a = m_mantissa < 0 ? quint64(0) - quint64(m_mantissa) : quint64(m_mantissa);
    return QString::number(a / quint64(kPow10[m_scale]));
}

QString Decimal::fractionDigits() const
{
    if (m_scale == 0)
        return QString();
    const quint64 a = m_mantissa < 0 ? quint64(0) - quint64(m_mantissa) : quint64(m_mantissa);
    return QString::number(a % quint64(kPow10[m_scale])).rightJustified(m_scale, u'0');
}

QString Decimal::toString() const
{
    QString s = m_mantissa < 0 ? QStringLiteral("-") : QString();
    s += integerDigits();
    if (m_scale > 0)
        s += u'.' + fractionDigits();
    return s;
}

bool operator==(const Decimal &a, const Decimal &b)
{
    qint64 am, bm;
    if (!align(a, b, &am, &bm))
        return a.toDouble() == b.toDouble();
    return am == bm;
}

bool operator<(const Decimal &a, const Decimal &b)
{
    qint64 am, bm;
    if (!align(a, b, &am, &bm))
        return a.toDouble() < b.toDouble();
    return am < bm;
}

Currency Currency::fromDecimal(const Decimal &d)
{
    const Decimal r = d.rounded(4);
    qint64 raw;
    if (mulOverflow(r.mantissa(), kPow10[4 - r.scale()], &raw))
        throw Error(QStringLiteral("금액이 너무 큽니다: %1").arg(d.toString()), Error::Kind::Conversion);
    return fromRaw(raw);
}

Currency &Currency::operator+=(const Currency &o)
{
    if (addOverflow(m_raw, o.m_raw, &m_raw))
        throw Error(QStringLiteral("금액 합계가 너무 큽니다."), Error::Kind::Conversion);
    return *this;
}

Currency Currency::operator*(const Decimal &factor) const
{
    // raw * mantissa / 10^scale, rounded half away from zero.
    qint64 p;
    if (!mulOverflow(m_raw, factor.mantissa(), &p))
        return fromRaw(Decimal(p, factor.scale()).rounded(0).mantissa());
    // Beyond 64 bits only for absurd amounts: long double keeps 64 bits of mantissa.
    const long double q = std::roundl(static_cast<long double>(m_raw) * factor.mantissa()
                                      / static_cast<long double>(kPow10[factor.scale()]));
    if (q > static_cast<long double>(std::numeric_limits<qint64>::max())
        || q < static_cast<long double>(std::numeric_limits<qint64>::min()))
        throw Error(QStringLiteral("금액이 너무 큽니다."), Error::Kind::Conversion);
    return fromRaw(static_cast<qint64>(q));
}

} // namespace gongsa
