#pragma once

namespace gongsa {

// The hourglass pointer for as long as this object lives (a search, a
// conversion run, a console query); the normal pointer afterwards, whichever
// way the routine ends. Nests.
class Hourglass {
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;

    // Back to the normal pointer before the object ends (e.g. before a message box).
    void restore();
    static bool isShown();

private:
    bool m_active = true;
};

} // namespace gongsa
