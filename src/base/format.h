#pragma once

#include "base/decimal.h"

#include <QDateTime>
#include <QString>

namespace gongsa {

// Number masks as VB's Format reads them: '0' a digit that zero-pads, '#' a
// digit that adds nothing, ',' thousands separators, '.' the decimal point
// (as many decimals as the mask has digit places after it, rounded half away
// from zero). A number wider than its mask keeps all its digits; an all-'#'
// mask gives empty text for 0. A negative number gets a leading '-'.
QString formatNumber(const Decimal &value, const QString &mask);

// A text as VB's Format takes it: one that reads as a number (blanks around
// allowed) is formatted as that number; any other text comes back unchanged.
QString formatNumberText(const QString &text, const QString &mask);

// Date masks: "yyyymmdd", "HHMMSS" (24-hour; MM after HH are minutes),
// "YYYY-MM-DD", "YYYYMMDDHHMMSS".
QString formatDateTime(const QDateTime &value, const QString &mask);

} // namespace gongsa
