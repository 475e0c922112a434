#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>

namespace gongsa {

// Today's date and the current time come from here, so tests can fix them.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }

    // Tests: replace the clock; an empty function restores the system clock.
    static void setNowForTesting(std::function<QDateTime()> fn);
};

} // namespace gongsa
