#include "shell/keypreview.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace gongsa {

namespace {

// One application-level filter for all work windows: a filter on the window
// itself would only see the keys its focused control ignored.
class KeyPreviewFilter : public QObject {
public:
    QHash<QWidget *, WorkWindowKeys> windows;

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Tab is the focus chain's own key (and what Enter sends): a window
        // does not see it.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        auto *widget = static_cast<QWidget *>(receiver);
        // A control that ignores a key lets the same event climb to its
        // parent; that is not a second key press.
        if (event == m_lastEvent && m_lastReceiver && widget == m_lastReceiver->parentWidget()) {
            m_lastReceiver = widget;
            return false;
        }
        m_lastEvent = event;
        m_lastReceiver = widget;

        QWidget *window = nullptr;
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (windows.contains(w)) {
                window = w;
                break;
            }
            if (w->isWindow())
                break;
        }
        if (!window)
            return false;
        const WorkWindowKeys keys = windows.value(window); // the action may remove the window
        QPointer<QWidget> guard(widget);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                sendTabKeystroke(window);
            break;
        case Qt::Key_Escape:
            if (keys.escape)
                keys.escape();
            break;
        case Qt::Key_F4:
            if (keys.f4 && !(key->modifiers() & Qt::AltModifier))
                keys.f4();
            break;
        case Qt::Key_F9:
            if (keys.f9)
                keys.f9();
            break;
        default:
            break;
        }
        if (keys.other)
            keys.other(key);
        // The actions may have sent events of their own (the Tab keystroke).
        m_lastEvent = event;
        m_lastReceiver = widget;
        // If the action deleted the control, the event must not go on to it.
        return guard.isNull();
    }

private:
    const QEvent *m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
};

KeyPreviewFilter *filter()
{
    static QPointer<KeyPreviewFilter> f;
    if (!f) {
        f = new KeyPreviewFilter;
        f->setParent(qApp);
        qApp->installEventFilter(f);
    }
    return f;
}

} // namespace

void installKeyPreview(QWidget *window, WorkWindowKeys keys)
{
    KeyPreviewFilter *f = filter();
    f->windows.insert(window, std::move(keys));
    QObject::connect(window, &QObject::destroyed, f, [f, window] { f->windows.remove(window); });
}

void removeKeyPreview(QWidget *window)
{
    filter()->windows.remove(window);
}

void sendTabKeystroke(QWidget *window)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || !window->isAncestorOf(target))
        target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : target, &release);
}

} // namespace gongsa
