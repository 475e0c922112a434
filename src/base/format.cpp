#include "base/format.h"
#include "base/error.h"

#include <QList>

namespace gongsa {

namespace {

// A number mask taken apart: digit places before and after the point.
struct NumberMask {
    int minIntegerDigits = 0;  // places from the first '0' on, before the point
    bool grouping = false;     // a ',' among the integer places
    bool hasPoint = false;
    int fractionPlaces = 0;    // '0' and '#' after the point
    int minFractionDigits = 0; // places up to the last '0' after the point
};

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
                if (c == u'0')
                    seenZero = true;
                if (seenZero)
                    ++m.minIntegerDigits;
            }
        } else if (c == u',' && !m.hasPoint) {
            m.grouping = true;
        } else if (c == u'.' && !m.hasPoint) {
            m.hasPoint = true;
        } else {
            throw Error(QStringLiteral("지원하지 않는 숫자 형식입니다: \"%1\"").arg(mask), Error::Kind::Conversion);
        }
    }
    if (integerPlaces == 0 && m.fractionPlaces == 0)
        throw Error(QStringLiteral("지원하지 않는 숫자 형식입니다: \"%1\"").arg(mask), Error::Kind::Conversion);
    return m;
}

QString grouped(const QString &digits)
{
    if (digits.size() <= 3)
        return digits;
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype lead = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0)
            out.append(u',');
        out.append(digits[i]);
    }
    return out;
}

void appendTwo(QString &out, int v)
{
    out.append(QChar(u'0' + v / 10));
    out.append(QChar(u'0' + v % 10));
}

} // namespace

QString formatNumber(const Decimal &value, const QString &mask)
{
    const NumberMask m = parseMask(mask);
    const Decimal r = value.rounded(m.fractionPlaces);

    QString integer = r.integerDigits();
    if (integer == u"0")
        integer.clear();
    if (integer.size() < m.minIntegerDigits)
        integer.prepend(QString(m.minIntegerDigits - integer.size(), u'0'));
    if (m.grouping)
        integer = grouped(integer);

    QString out;
    // VB keeps the sign of the value itself, so -0.04 with "0.0" gives "-0.0".
    if (value.sign() < 0)
        out.append(u'-');
    out.append(integer);
    if (m.hasPoint) {
        out.append(u'.');
        QString fraction = r.fractionDigits();
        if (fraction.size() < m.fractionPlaces)
            fraction.append(QString(m.fractionPlaces - fraction.size(), u'0'));
        // '#' places after the last '0' drop trailing zeros.
        qsizetype keep = fraction.size();
        while (keep > m.minFractionDigits && fraction[keep - 1] == u'0')
            --keep;
        out.append(QStringView(fraction).left(keep));
    }
    return out;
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

    // Tokens: runs of one letter, case-insensitive as VB reads them.
    struct Token {
        QChar letter; // lower case; null for a literal
        int count;
        QChar literal;
    };
    QList<Token> tokens;
    for (qsizetype i = 0; i < mask.size();) {
        const QChar c = mask[i].toLower();
        if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u'n' || c == u's') {
            qsizetype j = i;
            while (j < mask.size() && mask[j].toLower() == c)
                ++j;
            tokens.append({c, int(j - i), QChar()});
            i = j;
        } else {
            tokens.append({QChar(), 1, mask[i]});
            ++i;
        }
    }

    QString out;
    out.reserve(mask.size() + 2);
    QChar previous; // the last date or time letter seen
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        if (t.letter.isNull()) {
            out.append(t.literal);
            continue;
        }
        QChar letter = t.letter;
        if (letter == u'm') {
            // "m" right after an hour, or right before seconds, is minutes.
            QChar next;
            for (qsizetype j = k + 1; j < tokens.size() && next.isNull(); ++j)
                next = tokens[j].letter;
            if (previous == u'h' || next == u's')
                letter = u'n';
        }
        const int n = t.count;
        auto number = [&](int v) {
            if (n >= 2)
                appendTwo(out, v);
            else
                out.append(QString::number(v));
        };
        if (letter == u'y') {
            if (n == 4)
                out.append(QString::number(date.year()).rightJustified(4, u'0'));
            else if (n == 2)
                appendTwo(out, date.year() % 100);
            else
                throw Error(QStringLiteral("지원하지 않는 날짜 형식입니다: \"%1\"").arg(mask), Error::Kind::Conversion);
        } else if (letter == u'm') {
            if (n > 2)
                throw Error(QStringLiteral("지원하지 않는 날짜 형식입니다: \"%1\"").arg(mask), Error::Kind::Conversion);
            number(date.month());
        } else if (letter == u'd') {
            if (n > 2)
                throw Error(QStringLiteral("지원하지 않는 날짜 형식입니다: \"%1\"").arg(mask), Error::Kind::Conversion);
            number(date.day());
        } else if (letter == u'h') {
            number(time.hour());
        } else if (letter == u'n') {
            number(time.minute());
        } else if (letter == u's') {
            number(time.second());
        }
        previous = letter == u'n' ? QChar(u'n') : letter;
    }
    return out;
}

} // namespace gongsa
