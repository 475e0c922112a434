// The job window's procedure replacement and the program-wide flags of tray
// residency.

#include "tray/tray.h"

#include "tray/frmtray.h"
#include "tray/trayinternal.h"
#include "tray/trayplatform.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace gongsa::tray {

namespace {

bool g_exitRequested = false;

// Watches the job window's events while its procedure is replaced.
class JobWindowHook : public QObject {
public:
    explicit JobWindowHook(QWidget *window) : QObject(window), m_window(window) {}
    QWidget *window() const { return m_window; }
    // Set while the window is hidden because it was minimised: it still
    // carries the minimised state then (see JobWindowProc).
    bool hiddenMinimised = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window)
            return JobWindowProc(m_window, event);
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

QPointer<JobWindowHook> g_hook;

std::function<void(const detail::TrayIconAdd &)> g_addObserver;
std::function<void(const QRect &, const QRect &)> g_animationObserver;

} // namespace

bool ExitRequested()
{
    return g_exitRequested;
}

void setExitRequested()
{
    g_exitRequested = true;
}

void HookJobWindow(QWidget *jobWindow)
{
    if (!jobWindow || g_hook)
        return;
    g_hook = new JobWindowHook(jobWindow);
    jobWindow->installEventFilter(g_hook);
    platform::hookNative(jobWindow);
}

void UnhookJobWindow(QWidget *jobWindow)
{
    if (!g_hook)
        return;
    QWidget *hooked = g_hook->window();
    if (jobWindow && hooked && jobWindow != hooked)
        return;
    platform::unhookNative(hooked);
    if (hooked)
        hooked->removeEventFilter(g_hook);
    delete g_hook;
}

bool isJobWindowHooked()
{
    return !g_hook.isNull();
}

bool JobWindowProc(QWidget *jobWindow, QEvent *event)
{
    if (!jobWindow || !g_hook || g_hook->window() != jobWindow)
        return false;
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (jobWindow->isMinimized() && jobWindow->isVisible()) {
            // Where the minimise could not be refused beforehand (X11 always,
            // Windows' show-desktop) it has already happened. Hide the window
            // alone, a moment later so that a minimise made in code, which shows
            // the window after changing its state, is caught too. Clearing the
            // minimised state here would map the window again: it goes when
            // the window is shown next (QEvent::Show below).
            const QPointer<QWidget> window = jobWindow;
            QMetaObject::invokeMethod(
                jobWindow,
                [window] {
                    if (window && g_hook && g_hook->window() == window && window->isVisible()
                        && window->isMinimized())
                        detail::minimiseIntoTray(window);
                },
                Qt::QueuedConnection);
        }
        break;
    case QEvent::Show:
        // Sent before the window reaches the screen. A window hidden by a
        // minimise and shown again by a plain show() (the main menu's reopen)
        // would otherwise come back minimised.
        if (g_hook->hiddenMinimised) {
            g_hook->hiddenMinimised = false;
            if (jobWindow->isMinimized())
                jobWindow->setWindowState(jobWindow->windowState() & ~Qt::WindowMinimized);
        }
        break;
    default:
        break;
    }
    return false;
}

void TaskbarCreated()
{
    if (!g_hook)
        return;
    if (FrmTray *tray = trayWindow())
        tray->TaskbarCreated();
}

namespace detail {

QWidget *hookedJobWindow()
{
    return g_hook ? g_hook->window() : nullptr;
}

void minimiseIntoTray(QWidget *jobWindow)
{
    if (!jobWindow)
        return;
    if (g_hook && g_hook->window() == jobWindow && jobWindow->isMinimized())
        g_hook->hiddenMinimised = true;
    jobWindow->hide();
    AnimateToTray(jobWindow);
}

void shellRestarted()
{
    TaskbarCreated();
}

void showNormalModeless(QWidget *window)
{
    if (!window)
        return;
    if (!window->isVisible()) {
        // Modality takes effect when a window is shown, so it is cleared while
        // the window is still hidden.
        window->setWindowModality(Qt::NonModal);
        window->setAttribute(Qt::WA_ShowModal, false);
    }
    window->showNormal();
}

void setAddObserver(std::function<void(const TrayIconAdd &)> observer)
{
    g_addObserver = std::move(observer);
}

void notifyAdd(const TrayIconAdd &add)
{
    if (g_addObserver)
        g_addObserver(add);
}

void setAnimationObserver(std::function<void(const QRect &, const QRect &)> observer)
{
    g_animationObserver = std::move(observer);
}

void notifyAnimation(const QRect &from, const QRect &to)
{
    if (g_animationObserver)
        g_animationObserver(from, to);
}

void resetExitRequestedForTest()
{
    g_exitRequested = false;
}

} // namespace detail

} // namespace gongsa::tray
