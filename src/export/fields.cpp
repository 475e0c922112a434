#include "export/fields.h"

#include "base/error.h"
#include "base/format.h"
#include "base/settings.h"
#include "base/text.h"

#include <cstring>
#include <limits>

namespace gongsa {

AuctioneerTable AuctioneerTable::fromSettings(const Settings &settings)
{
    AuctioneerTable t;
    for (int i = 0; i < int(t.m_names.size()); ++i)
        t.m_names[size_t(i)] = settings.auctioneerFor(QChar(u'A' + i));
    return t;
}

const QString &AuctioneerTable::nameFor(QChar letter) const
{
    static const QString none;
    const int i = letter.unicode() - u'A';
    if (i < 0 || i >= int(m_names.size()))
        return none;
    return m_names[size_t(i)];
}

QStringView AuctioneerTable::orDefault(QStringView name, QStringView innum) const
{
    const QStringView n = trimBlanksView(name);
    if (!n.isEmpty())
        return n;
    const QStringView key = trimBlanksView(innum);
    return key.isEmpty() ? QStringView() : QStringView(nameFor(key.at(0)));
}

namespace linefield {

ValueText::ValueText(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Text:
        m_view = value.textValue();
        break;
    case Value::Kind::Integer: {
        // QString::number's digits, without making a QString of them.
        const qint64 v = value.intValue();
        quint64 magnitude = v < 0 ? quint64(0) - quint64(v) : quint64(v);
        char16_t *end = m_digits + std::size(m_digits);
        char16_t *p = end;
        do {
            *--p = char16_t(u'0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (v < 0)
            *--p = u'-';
        m_view = QStringView(p, end - p);
        break;
    }
    default:
        m_owned = value.toText();
        m_view = m_owned;
        break;
    }
}

Without::Without(QStringView text, QStringView chars)
{
    // The set is one to three characters, so a plain loop beats a search call per character.
    m_chars.reserve(text.size());
    for (const QChar c : text) {
        bool listed = false;
        for (const QChar x : chars)
            listed = listed || x == c;
        if (!listed)
            m_chars.append(c.unicode());
    }
}

Line::Line(QByteArray &bytes) : m_bytes(bytes)
{
    const qsizetype used = bytes.size();
    bytes.resize(std::max(bytes.capacity(), used + 512));
    m_begin = bytes.data();
    m_p = m_begin + used;
    m_end = m_begin + bytes.size();
}

Line::~Line()
{
    m_bytes.resize(m_p - m_begin);
}

void Line::grow(qsizetype n)
{
    const qsizetype used = m_p - m_begin;
    m_bytes.resize(std::max(m_bytes.size() * 2, used + n + 512));
    m_begin = m_bytes.data();
    m_p = m_begin + used;
    m_end = m_begin + m_bytes.size();
}

void Line::ascii(const char *text)
{
    const size_t n = std::strlen(text);
    std::memcpy(room(qsizetype(n)), text, n);
    m_p += n;
}

void Line::text(QStringView text)
{
    m_p = writeCp949(room(2 * text.size()), text);
}

void Line::padded(QStringView value, int width)
{
    const qsizetype start = mark();
    text(value);
    const qsizetype written = mark() - start;
    if (written < width)
        blanks(int(width - written));
}

void Line::blanks(int n)
{
    std::memset(room(n), ' ', size_t(n));
    m_p += n;
}

void Line::number(const NumberFormat &format, const Decimal &value)
{
    m_p = format.write(room(format.maxLength()), value);
}

void Line::date(const DateFormat &format, const QDateTime &value)
{
    // Through a text, as the stamp is a handful of characters.
    text(format.format(value));
}

void Line::repeatSince(qsizetype mark)
{
    const qsizetype n = (m_p - m_begin) - mark;
    room(n);
    std::memcpy(m_p, m_begin + mark, size_t(n));
    m_p += n;
}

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

Decimal number(const Recordset &rs, int column, const char *name)
{
    const Value &v = required(rs, column, name);
    if (auto d = v.tryDecimal())
        return *d;
    throw Error(QStringLiteral("%1 값 '%2' 은(는) 숫자가 아닙니다.").arg(QLatin1String(name), v.toText()),
                Error::Kind::Conversion);
}

void signedAboveZero(Line &line, const Decimal &value, int width)
{
    if (value.sign() > 0) {
        line.number(NumberFormat::zeros(width), value);
        return;
    }
    line.ascii('-');
    line.number(NumberFormat::zeros(width - 1), value.negated());
}

void signedFromZero(Line &line, const Decimal &value, int width)
{
    if (value.sign() >= 0) {
        line.number(NumberFormat::zeros(width), value);
        return;
    }
    line.ascii('-');
    line.number(NumberFormat::zeros(width - 1), value.abs());
}

void masked(Line &line, QStringView text, const NumberFormat &format)
{
    if (auto d = Decimal::parse(text))
        line.number(format, *d);
    else
        line.text(text);
}

void maskedValue(Line &line, const Value &value, const NumberFormat &format)
{
    // An integer or decimal reads back from its text as the same number, so
    // it is formatted without making that text (up to 18 digits, as the text
    // reader takes them).
    constexpr qint64 kReadable = 1000000000000000000LL;
    if (value.kind() == Value::Kind::Integer || value.kind() == Value::Kind::Decimal) {
        const Decimal d = value.kind() == Value::Kind::Integer ? Decimal::fromInt(value.intValue())
                                                               : value.decimalValue();
        if (d.mantissa() > -kReadable && d.mantissa() < kReadable) {
            line.number(format, d);
            return;
        }
    }
    const ValueText t(value);
    masked(line, t.view(), format);
}

void timestamp(Line &line, const Value &value)
{
    static const DateFormat stamp(QStringLiteral("YYYYMMDDHHMMSS"));
    if (value.isDateTime()) {
        const QDateTime dt = value.dateTimeValue();
        const QDate d = dt.date();
        if (d.year() >= 1000 && d.year() <= 9999) {
            // The stamp's fourteen digits, written in place.
            const QTime t = dt.time();
            const int parts[] = {d.year() / 100, d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()};
            for (const int p : parts) {
                line.ascii(char('0' + p / 10));
                line.ascii(char('0' + p % 10));
            }
            return;
        }
    }
    // The stamp is digits only, so only a text needs its "-" taken out.
    if (auto dt = value.tryDateTime()) {
        line.date(stamp, *dt);
        return;
    }
    const ValueText t(value);
    line.text(Without(t.view(), u"-").view());
}

void codeOrZeros(Line &line, QStringView value, int width)
{
    const QStringView t = trimBlanksView(value);
    if (t.isEmpty()) {
        for (int i = 0; i < width; ++i)
            line.ascii('0');
        return;
    }
    line.padded(t, width);
}

void broker(Line &line, QStringView value, int width)
{
    if (trimBlanksView(value).isEmpty()) {
        line.blanks(width);
        return;
    }
    const Without plain(value, u"-");
    line.padded(trimBlanksView(plain.view()), width);
}

void name(Line &line, QStringView value, int chars, int width)
{
    // VB's Left counts UTF-16 code units, and so does this.
    const QStringView t = trimBlanksView(value);
    line.padded(chars <= 0 ? QStringView() : t.first(std::min<qsizetype>(chars, t.size())), width);
}

void saleNumber(Line &line, QStringView innum, QStringView inseq)
{
    QVarLengthArray<char16_t, 64> n;
    const auto add = [&n](QStringView part) { n.append(part.utf16(), part.size()); };
    add(trimBlanksView(innum.first(std::min<qsizetype>(1, innum.size()))));
    if (innum.size() > 3)
        add(trimBlanksView(innum.sliced(3, std::min<qsizetype>(13, innum.size() - 3))));
    const QStringView seq = trimBlanksView(inseq);
    if (auto d = Decimal::parse(seq)) {
        static const NumberFormat four(QStringLiteral("0000"));
        add(four.format(*d));
    } else {
        add(seq);
    }
    line.padded(trimBlanksView(QStringView(n.constData(), n.size())), 15);
}

char sectionFlag(QStringView innum)
{
    const QStringView t = trimBlanksView(innum);
    if (!t.isEmpty() && (t.at(0) == u'A' || t.at(0) == u'C' || t.at(0) == u'E'))
        return '1';
    return '2';
}

SaleHeadColumns::SaleHeadColumns(const Recordset &rs)
    : innum(column(rs, "INNUM")), inseq(column(rs, "INSEQ")), aunum(column(rs, "AUNUM")),
      nongcode(column(rs, "NONGCODE")), gongcode(column(rs, "GONGCODE")), item(column(rs, "ITEM")),
      itemnm(column(rs, "ITEMNM")), kg(column(rs, "KG"))
{
}

void appendSaleHead(Line &l, const Recordset &rs, const SaleHeadColumns &c, QStringView innum)
{
    static const NumberFormat kgFormat(QStringLiteral("00000.0"));
    l.ascii("1099017");                                                      // 3
    {
        const ValueText inseq(required(rs, c.inseq, "INSEQ"));
        saleNumber(l, innum, inseq.view());                                  // 4
    }
    l.padded(ValueText(required(rs, c.aunum, "AUNUM")).trimmedView(), 5);    // 5
    l.ascii('1');                                                            // 6
    l.ascii(sectionFlag(innum));                                             // 7
    codeOrZeros(l, ValueText(required(rs, c.nongcode, "NONGCODE")).view(), 6); // 8
    codeOrZeros(l, ValueText(required(rs, c.gongcode, "GONGCODE")).view(), 5); // 9
    l.padded(ValueText(required(rs, c.item, "ITEM")).trimmedView(), 10);     // 10
    const qsizetype itemName = l.mark();
    name(l, ValueText(required(rs, c.itemnm, "ITEMNM")).view(), 10, 20);     // 11
    l.repeatSince(itemName);                                                 // 12
    maskedValue(l, required(rs, c.kg, "KG"), kgFormat);                      // 13
    l.ascii("11" "700" "700" "70");                                          // 14-17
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
