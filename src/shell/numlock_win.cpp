// Num Lock on Windows: the toggle bit of VK_NUMLOCK.

#include "shell/numlock.h"

#include <windows.h>

namespace gongsa {

std::optional<bool> numLockState()
{
    return (GetKeyState(VK_NUMLOCK) & 0x0001) != 0;
}

} // namespace gongsa
