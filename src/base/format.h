#pragma once

#include "base/decimal.h"

#include <QDateTime>
#include <QString>
#include <QVarLengthArray>
#include <vector>

namespace gongsa {

// Number masks as VB's Format reads them: '0' a digit that zero-pads, '#' a
// digit that adds nothing, ',' thousands separators, '.' the decimal point
// (as many decimals as the mask has digit places after it, rounded half away
// from zero). A number wider than its mask keeps all its digits; an all-'#'
// mask gives empty text for 0. A negative number gets a leading '-'.
QString formatNumber(const Decimal &value, const QString &mask);

// One number mask read once, for formatting many values with it (the export
// files format millions of fields). Its text is plain ASCII.
class NumberFormat {
public:
    // Throws Error(Conversion) for a mask formatNumber does not support.
    explicit NumberFormat(const QString &mask);
    // A mask of `width` '0's.
    static const NumberFormat &zeros(int width);

    QString format(const Decimal &value) const;
    // The most bytes one value takes, and the value written there (returns its end).
    qsizetype maxLength() const;
    char *write(char *out, const Decimal &value) const;

private:

    int m_minIntegerDigits = 0;  // places from the first '0' on, before the point
    bool m_grouping = false;     // a ',' among the integer places
    bool m_hasPoint = false;
    int m_fractionPlaces = 0;    // '0' and '#' after the point
    int m_minFractionDigits = 0; // places up to the last '0' after the point
};

// A text as VB's Format takes it: one that reads as a number (blanks around
// allowed) is formatted as that number; any other text comes back unchanged.
QString formatNumberText(const QString &text, const QString &mask);

// Date masks: "yyyymmdd", "HHMMSS" (24-hour; MM after HH are minutes),
// "YYYY-MM-DD", "YYYYMMDDHHMMSS".
QString formatDateTime(const QDateTime &value, const QString &mask);

// One date mask read once, for many values. An invalid date-time gives nothing.
class DateFormat {
public:
    // Throws Error(Conversion) for a mask formatDateTime does not support.
    explicit DateFormat(const QString &mask);

    QString format(const QDateTime &value) const;

private:
    struct Part {
        char16_t meaning; // y, m, d, h, n (minutes), s; 0 for a literal character
        char16_t literal;
        int count;        // letters in a row
    };
    using Buffer = QVarLengthArray<char16_t, 64>;
    void write(Buffer &out, const QDateTime &value) const;

    std::vector<Part> m_parts;
};

} // namespace gongsa
