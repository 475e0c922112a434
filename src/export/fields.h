#pragma once

#include "base/decimal.h"
#include "db/recordset.h"

#include <QString>
#include <array>

namespace gongsa {

class Settings;

// The default auctioneer names, keyed by the first letter of INNUM, read once
// per run so a day of a hundred thousand lines asks the settings nothing.
class AuctioneerTable {
public:
    AuctioneerTable() = default;
    static AuctioneerTable fromSettings(const Settings &settings);
    // A to G; any other letter has no name.
    QString nameFor(QChar firstLetter) const;
    // The trimmed name; when that is empty, the table's name for the first
    // letter of the trimmed INNUM.
    QString orDefault(const QString &name, const QString &innum) const;

private:
    std::array<QString, 7> m_names;
};

// Field rules the settlement and correction lines share. Widths are CP949
// bytes; nothing here ever cuts a value to make it fit.
namespace linefield {

// The column's position in the recordset; throws naming the column when the
// result has none of that name.
int column(const Recordset &rs, const char *name);

// The current row's value; throws naming the column when it is Null.
const Value &required(const Recordset &rs, int column, const char *name);
// Its text (as the value's own text form), Null refused.
QString text(const Recordset &rs, int column, const char *name);
// Its text, Null read as empty text.
QString textOrEmpty(const Recordset &rs, int column);
// As a number, Null and non-numbers refused naming the column.
Decimal number(const Recordset &rs, int column, const char *name);

// Greater than zero: `width` digits zero-filled; otherwise "-" and the negated
// value in width - 1 digits (zero becomes "-000...").
QString signedAboveZero(const Decimal &value, int width);
// Zero or more: `width` digits; negative: "-" and the absolute value in
// width - 1 digits.
QString signedFromZero(const Decimal &value, int width);

// A number mask applied to a value's text, as VB's Format treats a text:
// one that reads as a number is formatted, any other stays as it is.
QString masked(const QString &text, const QString &mask);

// "YYYYMMDDHHMMSS" of a date-time value (or a text that reads as one); any
// other text as it is; then every "-" removed.
QString timestamp(const Value &value);

// Trimmed; empty gives `width` zeros, otherwise padded to `width`.
QString codeOrZeros(const QString &value, int width);
// Trimmed empty: `width` blanks; otherwise every "-" removed, trimmed, padded.
QString broker(const QString &value, int width);
// Trimmed, cut to `chars` characters, padded to `width` bytes.
QString name(const QString &value, int chars, int width);

// First character of INNUM, trimmed; up to 13 characters of INNUM from its
// 4th on, trimmed; INSEQ trimmed in "0000"; the whole trimmed.
QString saleNumber(const QString &innum, const QString &inseq);
// "1" when the trimmed INNUM begins with A, C or E, otherwise "2".
QString sectionFlag(const QString &innum);

// Fields 3 to 17, which both lines share: corporation code, sale number,
// auction number, the two flags, the ministry and corporation item codes, the
// variety code, the item name twice, the weight per unit and the constants.
struct SaleHeadColumns {
    int innum, inseq, aunum, nongcode, gongcode, item, itemnm, kg;
    explicit SaleHeadColumns(const Recordset &rs);
};
void appendSaleHead(QString &line, const Recordset &rs, const SaleHeadColumns &c);

// An exact product, for the tonne field (KG x SBCNT).
Decimal multiply(const Decimal &a, const Decimal &b);

} // namespace linefield

} // namespace gongsa
