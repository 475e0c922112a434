#pragma once

#include <QRect>

namespace gongsa::tray {

// What the platform knows about the notification area when the animation asks
// where the tray is. Empty rectangles mean "not known".
struct TrayRectInputs {
    QRect icon;       // the tray icon's (or the notification area's) rectangle
    QRect panel;      // the taskbar or panel, when the platform names it
    QRect screen;     // the whole screen
    QRect available;  // the screen without its panels
};

// The strip the panels take from the screen (screen minus available area):
// the bottom one first, then right, top and left, the places a taskbar
// carries its notification area. Empty when the panels take nothing.
QRect panelStrip(const QRect &screen, const QRect &available);

// The tray rectangle: the icon when known; else the 20 x 20 square at the lower
// right of the panel (named, or else derived from the screen's available
// area); else the 40 x 20 rectangle at the screen's lower right.
QRect trayRectFor(const TrayRectInputs &in);

} // namespace gongsa::tray
