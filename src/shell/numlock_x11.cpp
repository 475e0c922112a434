// Num Lock on X11: the XKB indicator named "Num Lock" of the core keyboard,
// read through the display Qt's xcb platform has open.

#include "shell/numlock.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>

namespace gongsa {

std::optional<bool> numLockState()
{
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    static const Atom numLockAtom = XInternAtom(display, "Num Lock", False);
    Bool on = False;
    if (numLockAtom != None
        && XkbGetNamedIndicator(display, numLockAtom, nullptr, &on, nullptr, nullptr))
        return on == True;
    // Without the named indicator: the second indicator is Num Lock on
    // every common keymap.
    unsigned int state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) == Success)
        return (state & 0x2u) != 0;
    return std::nullopt;
#else
    return std::nullopt;
#endif
}

} // namespace gongsa
