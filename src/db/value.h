#pragma once

#include "base/decimal.h"

#include <QAtomicInt>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace gongsa {

// One field value of a recordset. It keeps the kind the database gave it:
// null (distinct from empty text), integer, exact decimal, double, text or
// date-time. 16 bytes, so a million-row result stays small; equal texts of one
// result share their storage.
class Value {
public:
    enum class Kind : quint8 { Null, Integer, Decimal, Double, Text, DateTime };

    Value() noexcept { m_u.i = 0; }
    static Value null() { return Value(); }
    static Value fromInt(qint64 v);
    static Value fromDecimal(const gongsa::Decimal &d);
    static Value fromDouble(double v);
    static Value fromText(const QString &s);
    // Date-times carry no time zone: the database's wall-clock time, as it stands.
    static Value fromDateTime(const QDateTime &dt);
    static Value fromDateTime(const QDate &d, const QTime &t);
    // From a Qt SQL value; QString/QByteArray become text, invalid/null QVariant null.
    static Value fromVariant(const QVariant &v);

    // Inline: a result of a million rows copies and moves tens of millions of these.
    Value(const Value &o) noexcept : m_u(o.m_u), m_kind(o.m_kind), m_scale(o.m_scale) { retain(); }
    Value(Value &&o) noexcept : m_u(o.m_u), m_kind(o.m_kind), m_scale(o.m_scale)
    {
        o.m_kind = Kind::Null;
        o.m_u.i = 0;
    }
    Value &operator=(const Value &o) noexcept
    {
        if (this != &o) {
            o.retain();
            release();
            m_u = o.m_u;
            m_kind = o.m_kind;
            m_scale = o.m_scale;
        }
        return *this;
    }
    Value &operator=(Value &&o) noexcept
    {
        if (this != &o) {
            release();
            m_u = o.m_u;
            m_kind = o.m_kind;
            m_scale = o.m_scale;
            o.m_kind = Kind::Null;
            o.m_u.i = 0;
        }
        return *this;
    }
    ~Value() { release(); }

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool isText() const { return m_kind == Kind::Text; }
    bool isNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Decimal || m_kind == Kind::Double; }
    bool isDateTime() const { return m_kind == Kind::DateTime; }

    // The value's text form, as VB's CStr gives it: integers and decimals in
    // plain digits without trailing fractional zeros, doubles in their
    // shortest form, date-times "yyyy-MM-dd HH:mm:ss" (time left out at
    // midnight only when it is a bare date), null as empty text.
    QString toText() const;

    // As a number: integers, decimals and doubles exactly; a text that reads
    // as a number (trimmed). Throws Error(Conversion) for null or non-numbers.
    gongsa::Decimal toDecimal() const;
    std::optional<gongsa::Decimal> tryDecimal() const;
    double toDouble() const;
    qint64 toInt() const; // rounded half away from zero; throws if out of range

    // As a date-time: a date-time value, or a text that reads as one
    // ("yyyy-MM-dd[ HH:mm[:ss[.zzz]]]", "yyyyMMdd", "yyyy/MM/dd ..."). Throws otherwise.
    QDateTime toDateTime() const;
    std::optional<QDateTime> tryDateTime() const;

    // Raw access for the kind it is.
    qint64 intValue() const { return m_u.i; }
    double doubleValue() const { return m_u.d; }
    gongsa::Decimal decimalValue() const { return gongsa::Decimal(m_u.i, m_scale); }
    const QString &textValue() const;
    QDateTime dateTimeValue() const;

    QVariant toVariant() const;

    // Same kind and same value (texts compared exactly).
    friend bool operator==(const Value &a, const Value &b);

private:
    struct TextRep {
        QAtomicInt ref{1};
        QString text;
    };
    void release() noexcept
    {
        if (m_kind == Kind::Text && !m_u.t->ref.deref())
            delete m_u.t;
    }
    void retain() const noexcept
    {
        if (m_kind == Kind::Text)
            m_u.t->ref.ref();
    }

    union {
        qint64 i;
        double d;
        TextRep *t;
    } m_u;
    Kind m_kind = Kind::Null;
    quint8 m_scale = 0;
    friend class TextPool;
};

// Shares equal texts between the values of one result as it is fetched.
class TextPool {
public:
    TextPool();
    ~TextPool();
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;
    Value text(const QString &s);
    // The same for a text given as its UTF-8 bytes, which must be valid UTF-8;
    // a text met before costs no conversion.
    Value textUtf8(QByteArrayView utf8);
    // The text of column `column` when its bytes are those of the last text
    // given for that column (a result's rows repeat their neighbours' texts:
    // the day, the entry's shipper, the item); null otherwise. Costs one
    // compare, no hashing and no check of the bytes.
    const Value *sameAsLast(int column, QByteArrayView utf8) const;
    // textUtf8, remembered as the column's last text.
    Value textUtf8(QByteArrayView utf8, int column);

private:
    struct Impl;
    Impl *d;
};

} // namespace gongsa

// A Value holds no pointer to itself, so arrays of them may move their bytes.
Q_DECLARE_TYPEINFO(gongsa::Value, Q_RELOCATABLE_TYPE);
