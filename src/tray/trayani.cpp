// The animations between the job window and the notification area, the search
// for the tray's rectangle and the foreground procedure of the icon's
// double-click.

#include "tray/tray.h"

#include "tray/frmtray.h"
#include "tray/trayinternal.h"
#include "tray/trayplatform.h"
#include "tray/trayrect.h"

#include <QWidget>

namespace gongsa::tray {

QRect GetTrayRect()
{
    const FrmTray *tray = trayWindow();
    return trayRectFor(platform::trayRectInputs(tray ? tray->trayIcon() : nullptr));
}

void AnimateToTray(QWidget *window)
{
    if (!window)
        return;
    const QRect from = platform::windowRect(window);
    const QRect to = GetTrayRect();
    detail::notifyAnimation(from, to);
    platform::animateRects(window, from, to);
}

void AnimateFromTray(QWidget *window)
{
    if (!window)
        return;
    const QRect from = GetTrayRect();
    // The normal rectangle: a window maximised before it was hidden comes back
    // in the normal state (the restore action shows it so).
    const QRect to = platform::normalRect(window);
    detail::notifyAnimation(from, to);
    platform::animateRects(window, from, to);
}

void ForceForeground(QWidget *window)
{
    if (window)
        platform::forceForeground(window);
}

} // namespace gongsa::tray
