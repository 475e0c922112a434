#pragma once

#include <optional>

namespace gongsa {

// The keyboard's Num Lock state as the platform reports it; nullopt where it
// cannot be known (no keyboard, the offscreen platform).
std::optional<bool> numLockState();

} // namespace gongsa
