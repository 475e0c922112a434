#include "shell/lifetime.h"

namespace gongsa {

Lifetime &Lifetime::instance()
{
    static Lifetime l;
    return l;
}

void Lifetime::setMainWindowOpen(bool open)
{
    m_mainOpen = open;
    if (open)
        m_mainEverOpen = true;
    check();
}

void Lifetime::setJobWindowLoaded(bool loaded)
{
    m_jobLoaded = loaded;
    check();
}

void Lifetime::check()
{
    if (m_mainEverOpen && !m_mainOpen && !m_jobLoaded && !m_ended) {
        m_ended = true;
        emit endRequested();
    }
}

void Lifetime::resetForTesting()
{
    m_mainOpen = m_mainEverOpen = m_jobLoaded = m_ended = false;
}

} // namespace gongsa
