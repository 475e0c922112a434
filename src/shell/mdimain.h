#pragma once

#include "base/settings.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QStatusBar;
class QTimer;

namespace gongsa {

class frmDown;

// The program's first and outermost window: an MDI frame with the menu of
// the real-time job and the two export windows, and the status bar sbrState.
class mdiMain : public QMainWindow {
    Q_OBJECT
public:
    enum class ExportWindow { Settlement /* STD24 */, Correction /* STD25 */ };
    // Creates an export window's widget; the frame puts it into an MDI child.
    using ExportWindowFactory = std::function<QWidget *(mdiMain *frame)>;
    // Registered once at start, before the menu is used.
    static void setExportWindowFactory(ExportWindow which, ExportWindowFactory factory);

    explicit mdiMain(const Settings &settings, QWidget *parent = nullptr);
    ~mdiMain() override;

    // The main window of this run, or null once it is gone.
    static mdiMain *instance();

    QAction *munReal() const { return m_munReal; }
    QAction *mnuJung() const { return m_mnuJung; }
    QAction *munJungJung() const { return m_munJungJung; }
    QAction *mnuExit() const { return m_mnuExit; }
    QMdiArea *mdiArea() const { return m_area; }
    QStatusBar *sbrState() const;
    // Status bar panels 1 to 4.
    QLabel *panel(int number) const;
    void setPanel1(const QString &text);

    // The export window's widget while it is open, else null.
    QWidget *exportWindow(ExportWindow which) const;
    const Settings &settings() const { return m_settings; }

public slots:
    void munReal_Click();
    void mnuJung_Click();
    void munJungJung_Click();
    void mnuExit_Click();
    // Panels 3 and 4: Num Lock and today's date (also kept by a timer).
    void refreshIndicators();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void openExportWindow(ExportWindow which);

    Settings m_settings;
    QMdiArea *m_area = nullptr;
    QAction *m_munReal = nullptr;
    QAction *m_mnuJung = nullptr;
    QAction *m_munJungJung = nullptr;
    QAction *m_mnuExit = nullptr;
    QLabel *m_panels[4] = {};
    QTimer *m_indicatorTimer = nullptr;
    QPointer<QMdiSubWindow> m_exportWindows[2];
};

} // namespace gongsa
