#include "db/inputhelpers.h"
#include "base/text.h"

namespace gongsa {

QString ToCompactDate(const QString &text)
{
    // VB's Left, Mid and Right: each takes what there is, so a short text is
    // cut by the same rules without an error.
    const QString s = trimBlanks(text);
    return s.left(4) + s.mid(5, 2) + s.right(2);
}

namespace {

// Up to `max` ASCII digits from `i` on; -1 when there is none.
int readNumber(const QString &s, qsizetype &i, int max)
{
    int value = 0;
    int digits = 0;
    while (i < s.size() && digits < max && s[i] >= u'0' && s[i] <= u'9') {
        value = value * 10 + (s[i].unicode() - u'0');
        ++digits;
        ++i;
    }
    return digits ? value : -1;
}

} // namespace

// A Korean Windows reads the short date form year-month-day with '-', and
// also with '/' or '.', the month and day with one or two digits; the year
// must have four digits here, because a date box always writes four. Eight
// digits in a row ("20100122") are no date there (VB's IsDate says False),
// nor is a box with prompt characters left in it ("2010-01-2_"), an empty box
// or a day the calendar does not have ("2010-02-30", "2010-13-01").
// Month names, two-digit years and time parts are not taken: the date boxes
// never produce them.
std::optional<QDate> recogniseDate(const QString &text)
{
    const QString s = text.trimmed();
    if (s.size() < 8 || s.size() > 10)
        return std::nullopt;
    qsizetype i = 0;
    qsizetype start = i;
    const int year = readNumber(s, i, 4);
    if (i - start != 4)
        return std::nullopt;
    if (i >= s.size())
        return std::nullopt;
    const QChar separator = s[i];
    if (separator != u'-' && separator != u'/' && separator != u'.')
        return std::nullopt;
    ++i;
    const int month = readNumber(s, i, 2);
    if (month < 0 || i >= s.size() || s[i] != separator)
        return std::nullopt;
    ++i;
    const int day = readNumber(s, i, 2);
    if (day < 0 || i != s.size())
        return std::nullopt;
    if (year < 100)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace gongsa
