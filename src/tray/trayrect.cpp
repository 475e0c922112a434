#include "tray/trayrect.h"

namespace gongsa::tray {

QRect panelStrip(const QRect &screen, const QRect &available)
{
    if (screen.isEmpty() || available.isEmpty() || available == screen
        || !screen.contains(available))
        return {};
    if (available.bottom() < screen.bottom())
        return QRect(QPoint(screen.left(), available.bottom() + 1), screen.bottomRight());
    if (available.right() < screen.right())
        return QRect(QPoint(available.right() + 1, screen.top()), screen.bottomRight());
    if (available.top() > screen.top())
        return QRect(screen.topLeft(), QPoint(screen.right(), available.top() - 1));
    if (available.left() > screen.left())
        return QRect(screen.topLeft(), QPoint(available.left() - 1, screen.bottom()));
    return {};
}

QRect trayRectFor(const TrayRectInputs &in)
{
    if (!in.icon.isEmpty())
        return in.icon;
    const QRect panel = in.panel.isEmpty() ? panelStrip(in.screen, in.available) : in.panel;
    if (!panel.isEmpty())
        return QRect(panel.x() + panel.width() - 20, panel.y() + panel.height() - 20, 20, 20);
    return QRect(in.screen.x() + in.screen.width() - 40, in.screen.y() + in.screen.height() - 20,
                 40, 20);
}

} // namespace gongsa::tray
