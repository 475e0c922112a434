#pragma once

#include "base/decimal.h"
#include "base/text.h"
#include "db/recordset.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <array>

namespace gongsa {

class DateFormat;
class NumberFormat;
class Settings;

// The default auctioneer names, keyed by the first letter of INNUM, read once
// per run so a day of a hundred thousand lines asks the settings nothing.
class AuctioneerTable {
public:
    AuctioneerTable() = default;
    static AuctioneerTable fromSettings(const Settings &settings);
    // A to G; any other letter has no name.
    const QString &nameFor(QChar firstLetter) const;
    // The trimmed name; when that is empty, the table's name for the first
    // letter of the trimmed INNUM.
    QStringView orDefault(QStringView name, QStringView innum) const;

private:
    std::array<QString, 7> m_names;
};

// Field rules the settlement and correction lines share. A line is built
// straight into its CP949 bytes, so a day of a hundred thousand lines makes
// no text of its own per field. Widths are CP949 bytes; nothing here ever
// cuts a value to make it fit.
namespace linefield {

// A value's text form, as Value::toText gives it, held without a copy where
// the value is a text or an integer. Views stay valid while it lives.
class ValueText {
public:
    explicit ValueText(const Value &value);
    ValueText(const ValueText &) = delete;
    ValueText &operator=(const ValueText &) = delete;
    QStringView view() const { return m_view; }
    QStringView trimmedView() const { return trimBlanksView(m_view); }

private:
    QString m_owned;
    char16_t m_digits[24];
    QStringView m_view;
};

// A text with every listed character taken out.
class Without {
public:
    Without(QStringView text, QStringView chars);
    QStringView view() const { return QStringView(m_chars.constData(), m_chars.size()); }

private:
    QVarLengthArray<char16_t, 64> m_chars;
};

// The line being built, in CP949, at the end of `bytes`. Written through a
// pointer into room made ahead; `bytes` ends where the line does once the
// Line is gone.
class Line {
public:
    explicit Line(QByteArray &bytes);
    ~Line();
    Line(const Line &) = delete;
    Line &operator=(const Line &) = delete;

    void ascii(char c) { *room(1) = c; ++m_p; }
    void ascii(const char *text);
    void text(QStringView text);
    // Followed by blanks up to `width` bytes; a longer text is written whole.
    void padded(QStringView text, int width);
    void blanks(int n);
    void number(const NumberFormat &format, const Decimal &value);
    void date(const DateFormat &format, const QDateTime &value);
    // Where the line stands, and the bytes written since then once more.
    qsizetype mark() const { return m_p - m_begin; }
    void repeatSince(qsizetype mark);

private:
    char *room(qsizetype n)
    {
        if (m_end - m_p < n)
            grow(n);
        return m_p;
    }
    void grow(qsizetype n);

    QByteArray &m_bytes;
    char *m_begin = nullptr;
    char *m_p = nullptr;
    char *m_end = nullptr;
};

// The column's position in the recordset; throws naming the column when the
// result has none of that name.
int column(const Recordset &rs, const char *name);

// The current row's value; throws naming the column when it is Null.
const Value &required(const Recordset &rs, int column, const char *name);
// As a number, Null and non-numbers refused naming the column.
Decimal number(const Recordset &rs, int column, const char *name);

// Greater than zero: `width` digits zero-filled; otherwise "-" and the negated
// value in width - 1 digits (zero becomes "-000...").
void signedAboveZero(Line &line, const Decimal &value, int width);
// Zero or more: `width` digits; negative: "-" and the absolute value in
// width - 1 digits.
void signedFromZero(Line &line, const Decimal &value, int width);

// A number mask applied to a text, as VB's Format treats a text: one that
// reads as a number is formatted, any other is written as it is.
void masked(Line &line, QStringView text, const NumberFormat &format);
// The same for the value's text form.
void maskedValue(Line &line, const Value &value, const NumberFormat &format);

// "YYYYMMDDHHMMSS" of a date-time value (or a text that reads as one); any
// other text as it is; then every "-" removed.
void timestamp(Line &line, const Value &value);

// Trimmed; empty gives `width` zeros, otherwise padded to `width`.
void codeOrZeros(Line &line, QStringView value, int width);
// Trimmed empty: `width` blanks; otherwise every "-" removed, trimmed, padded.
void broker(Line &line, QStringView value, int width);
// Trimmed, cut to `chars` characters, padded to `width` bytes.
void name(Line &line, QStringView value, int chars, int width);

// First character of INNUM, trimmed; up to 13 characters of INNUM from its
// 4th on, trimmed; INSEQ trimmed in "0000"; the whole trimmed, padded to 15.
void saleNumber(Line &line, QStringView innum, QStringView inseq);
// '1' when the trimmed INNUM begins with A, C or E, otherwise '2'.
char sectionFlag(QStringView innum);

// Fields 3 to 17, which both lines share: corporation code, sale number,
// auction number, the two flags, the ministry and corporation item codes, the
// variety code, the item name twice, the weight per unit and the constants.
struct SaleHeadColumns {
    int innum, inseq, aunum, nongcode, gongcode, item, itemnm, kg;
    explicit SaleHeadColumns(const Recordset &rs);
};
void appendSaleHead(Line &line, const Recordset &rs, const SaleHeadColumns &c, QStringView innum);

// An exact product, for the tonne field (KG x SBCNT).
Decimal multiply(const Decimal &a, const Decimal &b);

} // namespace linefield

} // namespace gongsa
