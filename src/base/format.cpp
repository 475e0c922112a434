#include "base/format.h"
#include "base/error.h"

#include <QVarLengthArray>
#include <vector>
#include <optional>

namespace gongsa {

namespace {

// The export files format millions of fields, so the formatters build their
// text in a stack buffer and allocate once, for the result.
using Buffer = QVarLengthArray<char16_t, 64>;

[[noreturn]] void unsupported(const QString &mask, bool date)
{
    throw Error((date ? QStringLiteral("지원하지 않는 날짜 형식입니다: \"%1\"")
                      : QStringLiteral("지원하지 않는 숫자 형식입니다: \"%1\""))
                    .arg(mask),
                Error::Kind::Conversion);
}

// Digits of v, most significant first, into `out`; none for 0.
int digitsOf(quint64 v, char16_t *out)
{
    char16_t tmp[20];
    int n = 0;
    while (v) {
        tmp[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    }
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

void appendTwo(Buffer &out, int v)
{
    out.append(char16_t(u'0' + v / 10 % 10));
    out.append(char16_t(u'0' + v % 10));
}

void appendNumber(Buffer &out, int v, int minDigits)
{
    char16_t d[20];
    const int n = digitsOf(quint64(v), d);
    for (int i = n; i < minDigits; ++i)
        out.append(u'0');
    out.append(d, n);
}

QString toQString(const Buffer &b)
{
    return QString(reinterpret_cast<const QChar *>(b.constData()), b.size());
}

} // namespace

NumberFormat::NumberFormat(const QString &mask)
{
    bool seenZero = false;
    int integerPlaces = 0;
    for (const QChar c : mask) {
        if (c == u'0' || c == u'#') {
            if (m_hasPoint) {
                ++m_fractionPlaces;
                if (c == u'0')
                    m_minFractionDigits = m_fractionPlaces;
            } else {
                ++integerPlaces;
                seenZero = seenZero || c == u'0';
                if (seenZero)
                    ++m_minIntegerDigits;
            }
        } else if (c == u',' && !m_hasPoint) {
            m_grouping = true;
        } else if (c == u'.' && !m_hasPoint) {
            m_hasPoint = true;
        } else {
            unsupported(mask, false);
        }
    }
    if ((integerPlaces == 0 && m_fractionPlaces == 0) || m_fractionPlaces > 18)
        unsupported(mask, false);
}

const NumberFormat &NumberFormat::zeros(int width)
{
    // The widths the export lines use, read once; any other is read when asked.
    static const std::vector<NumberFormat> formats = [] {
        std::vector<NumberFormat> f;
        for (int i = 0; i <= 32; ++i)
            f.emplace_back(QString(std::max(i, 1), u'0'));
        return f;
    }();
    if (width >= 1 && width < int(formats.size()))
        return formats[size_t(width)];
    thread_local std::optional<NumberFormat> other;
    other.emplace(QString(std::max(width, 0), u'0'));
    return *other;
}

qsizetype NumberFormat::maxLength() const
{
    // Sign, the integral digits with their separators, point and fraction.
    const int integral = std::max(20, m_minIntegerDigits);
    return 1 + integral + integral / 3 + 1 + m_fractionPlaces;
}

char *NumberFormat::write(char *out, const Decimal &value) const
{
    if (!m_grouping && !m_hasPoint && value.scale() == 0) {
        // A whole number in a mask of plain digit places, the most common
        // field of the export lines: its digits right-aligned in place.
        const qint64 m = value.mantissa();
        quint64 magnitude = m < 0 ? quint64(0) - quint64(m) : quint64(m);
        if (m < 0)
            *out++ = '-';
        int n = 0;
        for (quint64 v = magnitude; v; v /= 10)
            ++n;
        const int total = std::max(n, m_minIntegerDigits);
        char *end = out + total;
        for (char *p = end; p != out;) {
            *--p = char('0' + magnitude % 10);
            magnitude /= 10;
        }
        return end;
    }
    const Decimal r = value.rounded(m_fractionPlaces);
    const quint64 magnitude = r.mantissa() < 0 ? quint64(0) - quint64(r.mantissa()) : quint64(r.mantissa());
    quint64 scaleDiv = 1;
    for (int i = 0; i < r.scale(); ++i)
        scaleDiv *= 10;

    // VB keeps the sign of the value itself, so -0.04 with "0.0" gives "-0.0".
    if (value.sign() < 0)
        *out++ = '-';

    char16_t digits[20];
    const int n = digitsOf(magnitude / scaleDiv, digits);
    const int total = std::max(n, m_minIntegerDigits);
    for (int i = 0; i < total; ++i) {
        if (m_grouping && i > 0 && (total - i) % 3 == 0)
            *out++ = ',';
        const int k = i - (total - n);
        *out++ = char(k < 0 ? '0' : digits[k]);
    }

    if (m_hasPoint) {
        *out++ = '.';
        // The value's r.scale() fraction digits, then zeros up to the mask's places.
        char fraction[20];
        quint64 f = magnitude % scaleDiv;
        for (int i = r.scale() - 1; i >= 0; --i) {
            fraction[i] = char('0' + f % 10);
            f /= 10;
        }
        for (int i = r.scale(); i < m_fractionPlaces; ++i)
            fraction[i] = '0';
        // '#' places after the last '0' drop trailing zeros.
        int keep = m_fractionPlaces;
        while (keep > m_minFractionDigits && fraction[keep - 1] == '0')
            --keep;
        for (int i = 0; i < keep; ++i)
            *out++ = fraction[i];
    }
    return out;
}

QString NumberFormat::format(const Decimal &value) const
{
    QVarLengthArray<char, 64> b(maxLength());
    const char *end = write(b.data(), value);
    return QString::fromLatin1(b.constData(), end - b.constData());
}

QString formatNumber(const Decimal &value, const QString &mask)
{
    return NumberFormat(mask).format(value);
}

QString formatNumberText(const QString &text, const QString &mask)
{
    if (const auto d = Decimal::parse(text))
        return formatNumber(*d, mask);
    return text;
}

DateFormat::DateFormat(const QString &mask)
{
    auto letterAt = [&](qsizetype i) -> char16_t {
        char16_t c = mask[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        return (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u'n' || c == u's') ? c : 0;
    };

    char16_t previous = 0; // the last date or time letter read
    for (qsizetype i = 0; i < mask.size();) {
        const char16_t letter = letterAt(i);
        if (!letter) {
            m_parts.push_back({0, mask[i].unicode(), 0});
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < mask.size() && letterAt(j) == letter)
            ++j;
        const int count = int(j - i);
        char16_t meaning = letter;
        if (letter == u'm') {
            // "m" right after an hour, or right before seconds, is minutes.
            char16_t next = 0;
            for (qsizetype k = j; k < mask.size() && !next; ++k)
                next = letterAt(k);
            if (previous == u'h' || next == u's')
                meaning = u'n';
        }
        if ((meaning == u'y' && count != 4 && count != 2) || ((meaning == u'm' || meaning == u'd') && count > 2))
            unsupported(mask, true);
        m_parts.push_back({meaning, 0, count});
        previous = meaning;
        i = j;
    }
}

void DateFormat::write(Buffer &out, const QDateTime &value) const
{
    const QDate date = value.date();
    const QTime time = value.time();
    for (const Part &p : m_parts) {
        const int minDigits = p.count >= 2 ? 2 : 1;
        switch (p.meaning) {
        case 0:
            out.append(p.literal);
            break;
        case u'y':
            if (p.count == 4)
                appendNumber(out, date.year(), 4);
            else
                appendTwo(out, date.year() % 100);
            break;
        case u'm':
            appendNumber(out, date.month(), minDigits);
            break;
        case u'd':
            appendNumber(out, date.day(), minDigits);
            break;
        case u'h':
            appendNumber(out, time.hour(), minDigits);
            break;
        case u'n':
            appendNumber(out, time.minute(), minDigits);
            break;
        case u's':
            appendNumber(out, time.second(), minDigits);
            break;
        }
    }
}

QString DateFormat::format(const QDateTime &value) const
{
    if (!value.isValid())
        return QString();
    Buffer out;
    write(out, value);
    return toQString(out);
}

QString formatDateTime(const QDateTime &value, const QString &mask)
{
    if (!value.isValid())
        return QString();
    return DateFormat(mask).format(value);
}

} // namespace gongsa
