#include "base/format.h"
#include "base/error.h"

#include <QVarLengthArray>

namespace gongsa {

namespace {

// The export files format millions of fields, so both formatters build their
// text in a stack buffer and allocate once, for the result.
using Buffer = QVarLengthArray<char16_t, 64>;

// A number mask taken apart: digit places before and after the point.
struct NumberMask {
    int minIntegerDigits = 0;  // places from the first '0' on, before the point
    bool grouping = false;     // a ',' among the integer places
    bool hasPoint = false;
    int fractionPlaces = 0;    // '0' and '#' after the point
    int minFractionDigits = 0; // places up to the last '0' after the point
};

[[noreturn]] void unsupported(const QString &mask, bool date)
{
    throw Error((date ? QStringLiteral("지원하지 않는 날짜 형식입니다: \"%1\"")
                      : QStringLiteral("지원하지 않는 숫자 형식입니다: \"%1\""))
                    .arg(mask),
                Error::Kind::Conversion);
}

NumberMask parseMask(const QString &mask)
{
    NumberMask m;
    bool seenZero = false;
    int integerPlaces = 0;
    for (const QChar c : mask) {
        if (c == u'0' || c == u'#') {
            if (m.hasPoint) {
                ++m.fractionPlaces;
                if (c == u'0')
                    m.minFractionDigits = m.fractionPlaces;
            } else {
                ++integerPlaces;
                seenZero = seenZero || c == u'0';
                if (seenZero)
                    ++m.minIntegerDigits;
            }
        } else if (c == u',' && !m.hasPoint) {
            m.grouping = true;
        } else if (c == u'.' && !m.hasPoint) {
            m.hasPoint = true;
        } else {
            unsupported(mask, false);
        }
    }
    if ((integerPlaces == 0 && m.fractionPlaces == 0) || m.fractionPlaces > 18)
        unsupported(mask, false);
    return m;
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

QString formatNumber(const Decimal &value, const QString &mask)
{
    const NumberMask m = parseMask(mask);
    const Decimal r = value.rounded(m.fractionPlaces);
    const quint64 magnitude = r.mantissa() < 0 ? quint64(0) - quint64(r.mantissa()) : quint64(r.mantissa());
    quint64 scaleDiv = 1;
    for (int i = 0; i < r.scale(); ++i)
        scaleDiv *= 10;

    Buffer out;
    // VB keeps the sign of the value itself, so -0.04 with "0.0" gives "-0.0".
    if (value.sign() < 0)
        out.append(u'-');

    char16_t digits[20];
    const int n = digitsOf(magnitude / scaleDiv, digits);
    const int total = std::max(n, m.minIntegerDigits);
    for (int i = 0; i < total; ++i) {
        if (m.grouping && i > 0 && (total - i) % 3 == 0)
            out.append(u',');
        const int k = i - (total - n);
        out.append(k < 0 ? u'0' : digits[k]);
    }

    if (m.hasPoint) {
        out.append(u'.');
        // The value's r.scale() fraction digits, then zeros up to the mask's places.
        char16_t fraction[20];
        quint64 f = magnitude % scaleDiv;
        for (int i = r.scale() - 1; i >= 0; --i) {
            fraction[i] = char16_t(u'0' + f % 10);
            f /= 10;
        }
        for (int i = r.scale(); i < m.fractionPlaces; ++i)
            fraction[i] = u'0';
        // '#' places after the last '0' drop trailing zeros.
        int keep = m.fractionPlaces;
        while (keep > m.minFractionDigits && fraction[keep - 1] == u'0')
            --keep;
        out.append(fraction, keep);
    }
    return toQString(out);
}

QString formatNumberText(const QString &text, const QString &mask)
{
    if (const auto d = Decimal::parse(text))
        return formatNumber(*d, mask);
    return text;
}

QString formatDateTime(const QDateTime &value, const QString &mask)
{
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();

    auto letterAt = [&](qsizetype i) -> char16_t {
        char16_t c = mask[i].unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        return (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u'n' || c == u's') ? c : 0;
    };

    Buffer out;
    char16_t previous = 0; // the last date or time letter written
    for (qsizetype i = 0; i < mask.size();) {
        const char16_t letter = letterAt(i);
        if (!letter) {
            out.append(mask[i].unicode());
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
        const int minDigits = count >= 2 ? 2 : 1;
        switch (meaning) {
        case u'y':
            if (count == 4)
                appendNumber(out, date.year(), 4);
            else if (count == 2)
                appendTwo(out, date.year() % 100);
            else
                unsupported(mask, true);
            break;
        case u'm':
            if (count > 2)
                unsupported(mask, true);
            appendNumber(out, date.month(), minDigits);
            break;
        case u'd':
            if (count > 2)
                unsupported(mask, true);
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
        previous = meaning;
        i = j;
    }
    return toQString(out);
}

} // namespace gongsa
