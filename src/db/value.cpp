#include "db/value.h"
#include "base/error.h"

#include <QAtomicInt>
#include <QHash>
#include <QTimeZone>
#include <cmath>
#include <cstring>
#include <limits>

namespace gongsa {

namespace {
const QString &emptyText()
{
    static const QString s;
    return s;
}

std::optional<QDateTime> parseDateTimeText(const QString &raw)
{
    const QString s = raw.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    static const char *const formats[] = {
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss.zzz",
        "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "yyyy/MM/dd HH:mm:ss", "yyyy/MM/dd", "yyyyMMdd HH:mm:ss",
        "yyyyMMdd", "yyyy-M-d", "yyyy-M-d H:mm:ss", "yyyy/M/d"};
    for (const char *f : formats) {
        const QString fmt = QString::fromLatin1(f);
        // Date and time are read apart: QDateTime::fromString reads local
        // time and refuses a wall-clock time that a daylight-saving change
        // skips, which a database time is not subject to.
        const qsizetype h = fmt.indexOf(u'H');
        QDate d;
        QTime t(0, 0);
        if (h < 0) {
            d = QDate::fromString(s, fmt);
        } else {
            const qsizetype cut = s.indexOf(fmt[h - 1]);
            if (cut <= 0)
                continue;
            d = QDate::fromString(s.left(cut), fmt.left(h - 1));
            t = QTime::fromString(s.mid(cut + 1), fmt.mid(h));
        }
        if (d.isValid() && t.isValid()) {
            // SQL Server's datetime keeps milliseconds; a longer fraction is cut.
            return QDateTime(d, t, Qt::UTC);
        }
    }
    // Fractions of more than three digits ("2010-01-21 10:11:12.1234567").
    const qsizetype dot = s.lastIndexOf(u'.');
    if (dot > 10 && s.size() - dot > 4)
        return parseDateTimeText(s.left(dot + 4));
    return std::nullopt;
}
} // namespace

Value Value::fromInt(qint64 v)
{
    Value r;
    r.m_kind = Kind::Integer;
    r.m_u.i = v;
    return r;
}

Value Value::fromDecimal(const gongsa::Decimal &d)
{
    Value r;
    r.m_kind = Kind::Decimal;
    r.m_u.i = d.mantissa();
    r.m_scale = quint8(d.scale());
    return r;
}

Value Value::fromDouble(double v)
{
    Value r;
    r.m_kind = Kind::Double;
    r.m_u.d = v;
    return r;
}

Value Value::fromText(const QString &s)
{
    Value r;
    r.m_kind = Kind::Text;
    r.m_u.t = new TextRep;
    r.m_u.t->text = s;
    return r;
}

Value Value::fromDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return Value();
    return fromDateTime(dt.date(), dt.time());
}

Value Value::fromDateTime(const QDate &d, const QTime &t)
{
    Value r;
    r.m_kind = Kind::DateTime;
    r.m_u.i = QDateTime(d, t.isValid() ? t : QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    return r;
}

Value Value::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return Value();
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return fromInt(v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return fromInt(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 u = v.toULongLong();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return fromInt(qint64(u));
        return fromDouble(double(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::QDateTime:
        return fromDateTime(v.toDateTime());
    case QMetaType::QDate:
        return fromDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return fromDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QByteArray:
        return fromText(QString::fromUtf8(v.toByteArray()));
    default:
        return fromText(v.toString());
    }
}

const QString &Value::textValue() const
{
    return m_kind == Kind::Text ? m_u.t->text : emptyText();
}

QDateTime Value::dateTimeValue() const
{
    return QDateTime::fromMSecsSinceEpoch(m_u.i, Qt::UTC);
}

QString Value::toText() const
{
    switch (m_kind) {
    case Kind::Null:
        return QString();
    case Kind::Integer:
        return QString::number(m_u.i);
    case Kind::Decimal:
        return decimalValue().normalized().toString();
    case Kind::Double:
        return QString::number(m_u.d, 'g', QLocale::FloatingPointShortest);
    case Kind::Text:
        return m_u.t->text;
    case Kind::DateTime: {
        const QDateTime dt = dateTimeValue();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    }
    return QString();
}

std::optional<gongsa::Decimal> Value::tryDecimal() const
{
    switch (m_kind) {
    case Kind::Integer:
        return gongsa::Decimal::fromInt(m_u.i);
    case Kind::Decimal:
        return decimalValue();
    case Kind::Double:
        if (!std::isfinite(m_u.d))
            return std::nullopt;
        return gongsa::Decimal::fromDouble(m_u.d);
    case Kind::Text:
        return gongsa::Decimal::parse(m_u.t->text);
    default:
        return std::nullopt;
    }
}

gongsa::Decimal Value::toDecimal() const
{
    if (auto d = tryDecimal())
        return *d;
    if (m_kind == Kind::Null)
        throw Error(QStringLiteral("Null 값을 숫자로 바꿀 수 없습니다."), Error::Kind::Conversion);
    throw Error(QStringLiteral("숫자가 아닌 값입니다: '%1'").arg(toText()), Error::Kind::Conversion);
}

double Value::toDouble() const
{
    if (m_kind == Kind::Double)
        return m_u.d;
    return toDecimal().toDouble();
}

qint64 Value::toInt() const
{
    if (m_kind == Kind::Integer)
        return m_u.i;
    return toDecimal().roundedToInt();
}

std::optional<QDateTime> Value::tryDateTime() const
{
    if (m_kind == Kind::DateTime)
        return dateTimeValue();
    if (m_kind == Kind::Text)
        return parseDateTimeText(m_u.t->text);
    return std::nullopt;
}

QDateTime Value::toDateTime() const
{
    if (auto dt = tryDateTime())
        return *dt;
    if (m_kind == Kind::Null)
        throw Error(QStringLiteral("Null 값을 날짜로 바꿀 수 없습니다."), Error::Kind::Conversion);
    throw Error(QStringLiteral("날짜가 아닌 값입니다: '%1'").arg(toText()), Error::Kind::Conversion);
}

QVariant Value::toVariant() const
{
    switch (m_kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Integer:
        return QVariant(m_u.i);
    case Kind::Decimal:
        return QVariant(decimalValue().toString());
    case Kind::Double:
        return QVariant(m_u.d);
    case Kind::Text:
        return QVariant(m_u.t->text);
    case Kind::DateTime:
        return QVariant(dateTimeValue());
    }
    return QVariant();
}

bool operator==(const Value &a, const Value &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case Value::Kind::Null:
        return true;
    case Value::Kind::Integer:
    case Value::Kind::DateTime:
        return a.m_u.i == b.m_u.i;
    case Value::Kind::Decimal:
        return a.decimalValue() == b.decimalValue();
    case Value::Kind::Double:
        return a.m_u.d == b.m_u.d;
    case Value::Kind::Text:
        return a.m_u.t->text == b.m_u.t->text;
    }
    return false;
}

struct TextPool::Impl {
    // Only short texts repeat often enough to be worth the table.
    static constexpr qsizetype kShort = 64;
    static constexpr qsizetype kShortUtf8 = 3 * kShort;
    static constexpr qsizetype kMaxEntries = 200000;
    QHash<QString, Value> texts;
    QHash<QByteArray, Value> utf8;
    struct Last {
        QByteArray bytes;
        Value value;
    };
    std::vector<Last> last; // by column
    bool full() const { return texts.size() + utf8.size() >= kMaxEntries; }
};

TextPool::TextPool() : d(new Impl) {}
TextPool::~TextPool() { delete d; }

Value TextPool::text(const QString &s)
{
    if (s.size() > Impl::kShort)
        return Value::fromText(s);
    auto it = d->texts.constFind(s);
    if (it != d->texts.constEnd())
        return *it;
    Value v = Value::fromText(s);
    if (!d->full())
        d->texts.insert(s, v);
    return v;
}

Value TextPool::textUtf8(QByteArrayView utf8)
{
    return textUtf8(utf8, -1);
}

const Value *TextPool::sameAsLast(int column, QByteArrayView utf8) const
{
    if (column < 0 || size_t(column) >= d->last.size())
        return nullptr;
    const Impl::Last &l = d->last[size_t(column)];
    if (l.value.isNull() || l.bytes.size() != utf8.size()
        || std::memcmp(l.bytes.constData(), utf8.data(), size_t(utf8.size())) != 0)
        return nullptr;
    return &l.value;
}

Value TextPool::textUtf8(QByteArrayView utf8, int column)
{
    if (utf8.size() > Impl::kShortUtf8)
        return Value::fromText(QString::fromUtf8(utf8));
    Impl::Last *last = nullptr;
    if (column >= 0) {
        if (size_t(column) >= d->last.size())
            d->last.resize(size_t(column) + 1);
        last = &d->last[size_t(column)];
    }
    // Looked up without copying the bytes; a column keeps the table's own key as its last bytes.
    auto it = d->utf8.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
    if (it != d->utf8.constEnd()) {
        if (last)
            *last = {it.key(), *it};
        return *it;
    }
    const QByteArray key(utf8.data(), utf8.size());
    Value v = Value::fromText(QString::fromUtf8(utf8));
    if (last)
        *last = {key, v};
    if (!d->full())
        d->utf8.insert(key, v);
    return v;
}

} // namespace gongsa
