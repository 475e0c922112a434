#include "db/sqlitecells.h"

#include <QLocale>
#include <cmath>

namespace gongsa {

ColumnKind kindOfDeclaredType(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.isEmpty())
        return ColumnKind::Storage;
    if (t.contains(u"INT"))
        return ColumnKind::Integer;
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT"))
        return ColumnKind::Text;
    if (t.contains(u"BLOB"))
        return ColumnKind::Storage;
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB"))
        return ColumnKind::Double;
    if (t.contains(u"DATE") || t.contains(u"TIME"))
        return ColumnKind::DateTime;
    if (t.contains(u"DEC") || t.contains(u"NUM") || t.contains(u"MONEY"))
        return ColumnKind::Decimal;
    return ColumnKind::Storage;
}

Value sqliteIntegerCell(qint64 v, ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Decimal:
        return Value::fromDecimal(Decimal::fromInt(v));
    case ColumnKind::Double:
        return Value::fromDouble(double(v));
    default:
        return Value::fromInt(v);
    }
}

Value sqliteRealCell(double d, ColumnKind kind)
{
    if (kind == ColumnKind::Decimal && std::isfinite(d)) {
        // The shortest text that reads back as the stored double is the
        // amount that was written.
        if (auto dec = Decimal::tryFromDouble(d))
            return Value::fromDecimal(*dec);
    }
    return Value::fromDouble(d);
}

namespace {

template <typename View>
int digits(View s, qsizetype at, int count, bool *ok)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = char16_t(s[at + i].unicode());
        if (c < u'0' || c > u'9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (c - u'0');
    }
    return v;
}

template <typename View>
std::optional<QDateTime> parseStored(View s)
{
    const auto at = [&](qsizetype i) { return char16_t(s[i].unicode()); };
    const qsizetype n = s.size();
    bool ok = n >= 10 && at(4) == u'-' && at(7) == u'-';
    QDate date;
    QTime time(0, 0);
    if (ok) {
        const int y = digits(s, 0, 4, &ok), mo = digits(s, 5, 2, &ok), d = digits(s, 8, 2, &ok);
        date = QDate(y, mo, d);
        ok = ok && date.isValid();
    }
    if (ok && n > 10) {
        ok = n >= 16 && (at(10) == u' ' || at(10) == u'T') && at(13) == u':';
        int h = 0, mi = 0, sec = 0, ms = 0;
        if (ok) {
            h = digits(s, 11, 2, &ok);
            mi = digits(s, 14, 2, &ok);
        }
        if (ok && n > 16) {
            ok = n >= 19 && at(16) == u':';
            if (ok)
                sec = digits(s, 17, 2, &ok);
            if (ok && n > 19) {
                ok = at(19) == u'.' && n > 20;
                // Milliseconds, as SQL Server keeps them; further digits are cut.
                for (qsizetype i = 20; ok && i < n; ++i) {
                    const char16_t c = at(i);
                    ok = c >= u'0' && c <= u'9';
                    if (ok && i < 23)
                        ms = ms * 10 + (c - u'0');
                }
                for (qsizetype i = qMin<qsizetype>(n, 23); ok && i < 23; ++i)
                    ms *= 10;
            }
        }
        if (ok) {
            time = QTime(h, mi, sec, ms);
            ok = time.isValid();
        }
    }
    if (ok)
        return QDateTime(date, time, Qt::UTC);
    return std::nullopt;
}

} // namespace

std::optional<QDateTime> parseStoredDateTimeFast(QStringView text)
{
    return parseStored(text);
}

std::optional<QDateTime> parseStoredDateTimeFast(QLatin1StringView text)
{
    return parseStored(text);
}

Value sqliteDateTimeTextCell(const QString &text)
{
    std::optional<QDateTime> dt = parseStoredDateTimeFast(QStringView(text));
    if (!dt)
        dt = Value::fromText(text).tryDateTime(); // the long way, every format
    if (dt)
        return Value::fromDateTime(*dt);
    return Value::fromText(text);
}

} // namespace gongsa
