#pragma once

// Internals of tray residency shared by its files and used by its tests.

#include <QIcon>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace gongsa::tray::detail {

// The hooked job window, or null.
QWidget *hookedJobWindow();
// Hides the hooked job window into the tray: hide, then AnimateToTray.
void minimiseIntoTray(QWidget *jobWindow);
// The shell's restart notice, from the platform layer; same as TaskbarCreated.
void shellRestarted();
// Shows a hidden window in the normal state and without modality (a modal flag
// left on a dialog would make the restored window block the main window).
void showNormalModeless(QWidget *window);

// What one AddTrayIcon put into the notification area.
struct TrayIconAdd {
    QString toolTip;
    QString balloonTitle;
    QString balloonText;
    int balloonIcon = 0;  // QSystemTrayIcon::MessageIcon
    QIcon icon;
};
// Observers for tests: every add of the icon, every animation played.
void setAddObserver(std::function<void(const TrayIconAdd &)> observer);
void notifyAdd(const TrayIconAdd &add);
void setAnimationObserver(std::function<void(const QRect &from, const QRect &to)> observer);
void notifyAnimation(const QRect &from, const QRect &to);

// Tests only: a run starts with ExitRequested false.
void resetExitRequestedForTest();

} // namespace gongsa::tray::detail
