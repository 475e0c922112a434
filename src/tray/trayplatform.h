#pragma once

// The platform layer of tray residency: one implementation per platform,
// chosen in CMake (tray_win.cpp on Windows, tray_qt.cpp elsewhere).

#include "tray/trayrect.h"

#include <QRect>

class QSystemTrayIcon;
class QWidget;

namespace gongsa::tray::platform {

// The inputs of GetTrayRect as this platform sees them; icon is the tray icon
// of the loaded tray window, or null.
TrayRectInputs trayRectInputs(const QSystemTrayIcon *icon);

// The window's screen rectangle (also while it is hidden) and its normal
// rectangle, neither minimised nor maximised, in the coordinates of
// trayRectInputs.
QRect windowRect(QWidget *window);
QRect normalRect(QWidget *window);

// The caption animation from one rectangle to the other; returns at once or
// after a few milliseconds, never holding the event loop for long.
void animateRects(QWidget *window, const QRect &from, const QRect &to);

// Restores the window and brings it to the foreground unless it already is.
void forceForeground(QWidget *window);

// After a shell restart, before the icon is added again: where the platform's
// icon does not come back by itself, it is taken down so that the add puts it
// into the new notification area.
void reinstallIcon(QSystemTrayIcon *icon);

// The native part of the job window's procedure replacement: a minimise veto
// where the platform offers one, and the shell's restart notice. Both call
// back into detail::minimiseIntoTray and detail::shellRestarted.
void hookNative(QWidget *jobWindow);
void unhookNative(QWidget *jobWindow);

} // namespace gongsa::tray::platform
