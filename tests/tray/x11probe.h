#pragma once

// Asks the X server, on a connection of its own, what became of a window.

#include <QString>

namespace x11probe {

// True when the display named by DISPLAY takes a connection.
bool canConnect();

// "viewable", "unmapped" or "unviewable"; empty when the window is unknown.
QString mapState(unsigned long window);
// The ICCCM WM_STATE the window manager set: "normal", "iconic", "withdrawn",
// or empty when there is none.
QString wmState(unsigned long window);
// Asks the window manager to iconify the window, as a taskbar or the caption
// button does, without Qt knowing beforehand.
bool iconify(unsigned long window);

} // namespace x11probe
