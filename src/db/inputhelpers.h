#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace gongsa {

// "2010-01-22" (blanks around allowed) -> "20100122": the first 4 characters,
// the 2 from the 6th on, the last 2. No validation: "2010-1-22" -> "20101-22".
QString ToCompactDate(const QString &text);

// The date recognition behind CheckDate: the text read as a date the way the
// platform's locale-aware conversion does (for a date box: a complete
// YYYY-MM-DD naming an existing day). nullopt when it is no date.
std::optional<QDate> recogniseDate(const QString &text);
inline bool isDate(const QString &text) { return recogniseDate(text).has_value(); }

} // namespace gongsa
