#pragma once

#include <QRect>

class QEvent;
class QWidget;

namespace gongsa::tray {

// Program-wide flag set by the tray menu's "종료(&X)"; never cleared. The job
// window's close handling reads it.
bool ExitRequested();
void setExitRequested();

// The job window's side (its window procedure replacement): once hooked,
// minimising the job window hides it into the tray with the animation, and the
// shell's "TaskbarCreated" re-adds the icon. Hooking twice is one hook.
void HookJobWindow(QWidget *jobWindow);
void UnhookJobWindow(QWidget *jobWindow);
bool isJobWindowHooked();
// The replaced procedure's Qt side, run for every event of the hooked job
// window: a minimise (whatever caused it) sends the window to the tray. It
// never consumes the event; returns false.
bool JobWindowProc(QWidget *jobWindow, QEvent *event);
// The shell's "TaskbarCreated" (a restarted taskbar, a new X11 tray) as the
// hooked job window passes it on: the loaded tray window adds its icon again,
// balloon included. Nothing happens while the job window is not hooked.
void TaskbarCreated();

// Animations between the window and the notification area.
void AnimateToTray(QWidget *window);
void AnimateFromTray(QWidget *window);
// The tray icon's rectangle when known; else the 20 x 20 square at the lower
// right of a panel; else the 40 x 20 rectangle at the screen's lower right.
// In the coordinates the animation draws in (native pixels on Windows).
QRect GetTrayRect();
// Restore the window and make it the foreground window unless it already is.
void ForceForeground(QWidget *window);

// The hidden tray window FrmTray: owns the icon, its balloon and the menu mShort.
// Loading it adds the icon (once; a second load while loaded does nothing).
void loadTrayWindow(QWidget *jobWindow);
bool isTrayWindowLoaded();
void unloadTrayWindow();      // closes the tray window (UnhookTrayWindow)
void AddTrayIcon();
void RemoveTrayIcon();
// The menu's actions, callable directly.
void mRestore_Click();
void mExit_Click();

} // namespace gongsa::tray
