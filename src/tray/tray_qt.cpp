// Tray residency on the platforms Qt covers alone (X11, Wayland, offscreen):
// minimising cannot be refused there, so the job window's event filter hides
// it after the fact; the XEmbed tray's return is Qt's "system tray window
// changed" notice.

#include "tray/trayplatform.h"

#include "tray/tray.h"
#include "tray/trayinternal.h"

#include <QGuiApplication>
#include <QPointer>
#include <QRubberBand>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace gongsa::tray::platform {

namespace {

constexpr int kAnimationMsecs = 200;

bool canDraw()
{
    const QString name = QGuiApplication::platformName();
    return QGuiApplication::primaryScreen() && name != QLatin1String("offscreen")
           && name != QLatin1String("minimal");
}

// The notice the xcb platform sends when a tray (re)appears or goes; Qt
// re-embeds the icon on it. Declared in the platform plugin only, so the
// connection is made by name.
QObject *nativeInterface()
{
    // QPlatformNativeInterface derives from QObject alone; its header is not
    // public.
    return reinterpret_cast<QObject *>(QGuiApplication::platformNativeInterface());
}

class TrayWatcher : public QObject {
    Q_OBJECT
public slots:
    void systemTrayWindowChanged(QScreen *)
    {
        // Queued: Qt re-embeds the icon on the same notice, and the balloon
        // belongs next to the re-embedded icon. A tray that went away is
        // waited for.
        QTimer::singleShot(0, this, [] {
            if (QSystemTrayIcon::isSystemTrayAvailable())
                detail::shellRestarted();
        });
    }
};

QPointer<TrayWatcher> g_watcher;

} // namespace

TrayRectInputs trayRectInputs(const QSystemTrayIcon *icon)
{
    TrayRectInputs in;
    // Empty on a StatusNotifierItem host and without any tray.
    if (icon && icon->isVisible())
        in.icon = icon->geometry();
    QScreen *screen = nullptr;
    if (!in.icon.isEmpty())
        screen = QGuiApplication::screenAt(in.icon.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        in.screen = screen->geometry();
        in.available = screen->availableGeometry();
    }
    return in;
}

QRect windowRect(QWidget *window)
{
    return window->frameGeometry();
}

QRect normalRect(QWidget *window)
{
    const QRect normal = window->normalGeometry();
    return normal.isEmpty() ? window->geometry() : normal;
}

void animateRects(QWidget *, const QRect &from, const QRect &to)
{
    if (!canDraw() || from.isEmpty() || to.isEmpty())
        return;
    // A frameless outline flying between the rectangles; a tooltip-type window,
    // so it neither takes the focus nor counts as a window of the program.
    auto *band = new QRubberBand(QRubberBand::Rectangle);
    band->setAttribute(Qt::WA_DeleteOnClose);
    band->setAttribute(Qt::WA_TransparentForMouseEvents);
    band->setAttribute(Qt::WA_ShowWithoutActivating);
    band->setGeometry(from);
    auto *animation = new QVariantAnimation(band);
    animation->setDuration(kAnimationMsecs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    QObject::connect(animation, &QVariantAnimation::valueChanged, band,
                     [band](const QVariant &value) { band->setGeometry(value.toRect()); });
    QObject::connect(animation, &QVariantAnimation::finished, band, &QWidget::close);
    band->show();
    animation->start();
}

void forceForeground(QWidget *window)
{
    if (window->isActiveWindow())
        return;
    detail::showNormalModeless(window);
    window->raise();
    window->activateWindow();
}

void reinstallIcon(QSystemTrayIcon *)
{
    // Qt embeds the icon into a new XEmbed tray itself; taking it down here
    // would show the balloon before the new icon has its place.
}

void hookNative(QWidget *)
{
    if (g_watcher || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QObject *ni = nativeInterface();
    if (!ni || ni->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") < 0)
        return;
    g_watcher = new TrayWatcher;
    QObject::connect(ni, SIGNAL(systemTrayWindowChanged(QScreen*)), g_watcher,
                     SLOT(systemTrayWindowChanged(QScreen*)));
}

void unhookNative(QWidget *)
{
    delete g_watcher;
}

} // namespace gongsa::tray::platform

#include "tray_qt.moc"
