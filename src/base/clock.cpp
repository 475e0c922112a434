#include "base/clock.h"

namespace gongsa {

namespace {
std::function<QDateTime()> &override_()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime Clock::now()
{
    if (override_())
        return override_()();
    return QDateTime::currentDateTime();
}

void Clock::setNowForTesting(std::function<QDateTime()> fn)
{
    override_() = std::move(fn);
}

} // namespace gongsa
