#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace gongsa {

// An exact decimal number: mantissa x 10^-scale, up to 18 significant digits.
// Amounts from the database arrive as these, so sums and roundings never pass
// through binary floating point.
class Decimal {
public:
    constexpr Decimal() = default;
    constexpr Decimal(qint64 mantissa, int scale) : m_mantissa(mantissa), m_scale(quint8(scale)) {}
    static constexpr Decimal fromInt(qint64 v) { return Decimal(v, 0); }

    // "12", "-0.5", " 1,234.50 " (blanks trimmed, thousands separators allowed),
    // "1e3"; nullopt for anything else or more digits than fit.
    static std::optional<Decimal> parse(QStringView text);
    // The shortest decimal text that reads back as the same double
    // (12.34 stays 12.34, not 12.339999...).
    // The number the shortest text of the double says (what was written, for
    // an amount kept as a double); nullopt when not finite or too large.
    static std::optional<Decimal> tryFromDouble(double d);
    static Decimal fromDouble(double d);

    qint64 mantissa() const { return m_mantissa; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_mantissa == 0; }
    int sign() const { return m_mantissa > 0 ? 1 : (m_mantissa < 0 ? -1 : 0); }
    double toDouble() const;

    // Rounded to `places` decimals, halves away from zero.
    Decimal rounded(int places) const;
    // Whole number, halves away from zero.
    qint64 roundedToInt() const { return rounded(0).m_mantissa; }
    Decimal negated() const { return Decimal(-m_mantissa, m_scale); }
    Decimal abs() const { return m_mantissa < 0 ? negated() : *this; }

    // Trailing fractional zeros removed: 12.50 -> 12.5, 3.000 -> 3.
    Decimal normalized() const;
    // Plain text, no separators, no exponent: "-1234.5".
    QString toString() const;
    // Digits of the integral part of the absolute value, and of the fraction.
    QString integerDigits() const;
    QString fractionDigits() const;

    friend bool operator==(const Decimal &a, const Decimal &b);
    friend bool operator<(const Decimal &a, const Decimal &b);

private:
    qint64 m_mantissa = 0;
    quint8 m_scale = 0;
};

// Fixed-point currency with four decimals, as the sums of amounts are kept.
class Currency {
public:
    constexpr Currency() = default;
    static Currency fromDecimal(const Decimal &d);   // rounded to 4 places
    static Currency fromRaw(qint64 tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    qint64 raw() const { return m_raw; }
    Decimal toDecimal() const { return Decimal(m_raw, 4); }
    Currency &operator+=(const Currency &o);   // throws on overflow
    Currency operator*(const Decimal &factor) const; // rounded to 4 places
    friend bool operator==(Currency a, Currency b) { return a.m_raw == b.m_raw; }

private:
    qint64 m_raw = 0;
};

} // namespace gongsa
