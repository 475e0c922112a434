// Tray residency on Windows: the minimise veto and the "TaskbarCreated"
// broadcast in the job window's messages, the caption animation, the search
// for the taskbar's notification area and the foreground handling, all with
// the user32 calls the shell itself offers.

#include "tray/trayplatform.h"

#include "tray/tray.h"
#include "tray/trayinternal.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace gongsa::tray::platform {

namespace {

QRect fromNative(const RECT &r)
{
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

RECT toNative(const QRect &r)
{
    RECT n;
    n.left = r.x();
    n.top = r.y();
    n.right = r.x() + r.width();
    n.bottom = r.y() + r.height();
    return n;
}

HWND nativeWindow(QWidget *window)
{
    return window ? reinterpret_cast<HWND>(window->winId()) : nullptr;
}

UINT taskbarCreatedMsg()
{
    // Registered once and kept for the run.
    static const UINT id = RegisterWindowMessageA("TaskbarCreated");
    return id;
}

// The job window's replaced procedure, native side: returns true when the
// message is handled here (its result is 0), false to let it go on.
bool JobWindowProc(QWidget *window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) {
        // Refused: the window is hidden instead and keeps its window state.
        // If it was shown modally, the main window's modal call returns.
        detail::minimiseIntoTray(window);
        return true;
    }
    if (message != 0 && message == taskbarCreatedMsg()) {
        detail::shellRestarted();
        return true;
    }
    return false;
}

class JobWindowFilter final : public QAbstractNativeEventFilter {
public:
    QPointer<QWidget> window;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override
    {
        if (!window || eventType != QByteArrayLiteral("windows_generic_MSG") || !message)
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        // internalWinId: never creates a native window from inside the filter.
        if (!msg->hwnd || msg->hwnd != reinterpret_cast<HWND>(window->internalWinId()))
            return false;
        if (!JobWindowProc(window, msg->message, msg->wParam, msg->lParam))
            return false;
        if (result)
            *result = 0;
        return true;
    }
};

JobWindowFilter g_filter;
bool g_installed = false;

} // namespace

TrayRectInputs trayRectInputs(const QSystemTrayIcon *)
{
    TrayRectInputs in;
    RECT r;
    if (HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr)) {
        if (GetWindowRect(taskbar, &r))
            in.panel = fromNative(r);
        if (HWND area = FindWindowExA(taskbar, nullptr, "TrayNotifyWnd", nullptr)) {
            if (GetWindowRect(area, &r))
                in.icon = fromNative(r);
        }
    }
    const int width = static_cast<short>(GetSystemMetrics(SM_CXSCREEN));
    const int height = static_cast<short>(GetSystemMetrics(SM_CYSCREEN));
    in.screen = QRect(0, 0, width, height);
    in.available = in.screen;
    return in;
}

QRect windowRect(QWidget *window)
{
    RECT r;
    if (GetWindowRect(nativeWindow(window), &r))
        return fromNative(r);
    return {};
}

QRect normalRect(QWidget *window)
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(WINDOWPLACEMENT);
    if (GetWindowPlacement(nativeWindow(window), &placement))
        return fromNative(placement.rcNormalPosition);
    return {};
}

void animateRects(QWidget *window, const QRect &from, const QRect &to)
{
    const RECT f = toNative(from);
    const RECT t = toNative(to);
    DrawAnimatedRects(nativeWindow(window), IDANI_CAPTION, &f, &t);
}

void forceForeground(QWidget *window)
{
    const HWND hwnd = nativeWindow(window);
    if (GetForegroundWindow() == hwnd)
        return;
    // Qt shows the window first so that its own idea of the window (visible,
    // normal, no modality) matches what SW_RESTORE does natively.
    detail::showNormalModeless(window);
    ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
}

void reinstallIcon(QSystemTrayIcon *icon)
{
    // The restarted taskbar knows no icon: down and up again is a fresh
    // NIM_ADD, whichever window hears "TaskbarCreated" first.
    if (icon && icon->isVisible())
        icon->hide();
}

void hookNative(QWidget *jobWindow)
{
    g_filter.window = jobWindow;
    if (!g_installed && QCoreApplication::instance()) {
        QCoreApplication::instance()->installNativeEventFilter(&g_filter);
        g_installed = true;
    }
}

void unhookNative(QWidget *)
{
    if (g_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(&g_filter);
    g_installed = false;
    g_filter.window = nullptr;
}

} // namespace gongsa::tray::platform
