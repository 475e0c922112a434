#pragma once

#include <functional>

class QKeyEvent;
class QWidget;

namespace gongsa {

// The window-level actions of a work window's keys. An empty action means the
// key is not handled at window level.
struct WorkWindowKeys {
    std::function<void()> escape; // the stop or cancel action
    std::function<void()> f4;     // the exit action
    std::function<void()> f9;     // the search action
    // Called for every key press after the above (a window's own Form_KeyDown).
    std::function<void(QKeyEvent *)> other;
};

// Key preview: the window sees every key press in it (its MDI child's too)
// before the focused control does. Enter (Return or keypad Enter) sends a Tab
// keystroke to the focused control and waits until it has been processed, so
// the focus moves to the next control; then the same key press still goes on
// to the control that had the focus. Esc, F4 and F9 run their actions whether
// or not the matching button is enabled, and also go on to the control.
//
// The preview sees a key once, however far the control lets it climb to its
// parents. A window that must not react to Return or Esc itself (a QDialog's
// default button and reject) still has to say so in its own keyPressEvent.
void installKeyPreview(QWidget *window, WorkWindowKeys keys);
void removeKeyPreview(QWidget *window);

// The Tab keystroke the Enter key sends: to the window's focused control (the
// window itself when none has the focus).
void sendTabKeystroke(QWidget *window);

} // namespace gongsa
