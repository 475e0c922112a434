#include "x11probe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11probe {

namespace {

struct Connection {
    Display *display = XOpenDisplay(nullptr);
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

bool canConnect()
{
    Connection c;
    return c.display != nullptr;
}

QString mapState(unsigned long window)
{
    Connection c;
    if (!c.display)
        return {};
    XSetErrorHandler(ignoreErrors);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(c.display, window, &attributes))
        return {};
    switch (attributes.map_state) {
    case IsViewable: return QStringLiteral("viewable");
    case IsUnviewable: return QStringLiteral("unviewable");
    default: return QStringLiteral("unmapped");
    }
}

QString wmState(unsigned long window)
{
    Connection c;
    if (!c.display)
        return {};
    XSetErrorHandler(ignoreErrors);
    const Atom wmStateAtom = XInternAtom(c.display, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    QString result;
    if (XGetWindowProperty(c.display, window, wmStateAtom, 0, 2, False, wmStateAtom, &type,
                           &format, &items, &after, &data) == Success
        && data && format == 32 && items >= 1) {
        switch (reinterpret_cast<long *>(data)[0]) {
        case NormalState: result = QStringLiteral("normal"); break;
        case IconicState: result = QStringLiteral("iconic"); break;
        case WithdrawnState: result = QStringLiteral("withdrawn"); break;
        default: result = QStringLiteral("other"); break;
        }
    }
    if (data)
        XFree(data);
    return result;
}

bool iconify(unsigned long window)
{
    Connection c;
    if (!c.display)
        return false;
    const bool ok = XIconifyWindow(c.display, window, DefaultScreen(c.display)) != 0;
    XSync(c.display, False);
    return ok;
}

} // namespace x11probe
