// Platforms without a Num Lock query of ours: the panel stays empty.

#include "shell/numlock.h"

namespace gongsa {

std::optional<bool> numLockState()
{
    return std::nullopt;
}

} // namespace gongsa
