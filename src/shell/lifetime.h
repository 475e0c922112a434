#pragma once

#include <QObject>

namespace gongsa {

// When the desktop program ends: once the main window has been closed and no
// job window is loaded. A job running hidden in the tray keeps the program
// alive after the main window has gone, until the job window really closes.
// Closing a window never quits by itself (quitOnLastWindowClosed is off,
// because hidden windows and tray icons do not count for Qt).
class Lifetime : public QObject {
    Q_OBJECT
public:
    static Lifetime &instance();

    void setMainWindowOpen(bool open);
    void setJobWindowLoaded(bool loaded);
    bool mainWindowOpen() const { return m_mainOpen; }
    bool jobWindowLoaded() const { return m_jobLoaded; }

    // Tests: back to the start of a run.
    void resetForTesting();

signals:
    // The program should end now (runDesktop quits its event loop).
    void endRequested();

private:
    void check();
    bool m_mainOpen = false;
    bool m_mainEverOpen = false;
    bool m_jobLoaded = false;
    bool m_ended = false;
};

} // namespace gongsa
