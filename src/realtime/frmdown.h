#pragma once

#include "base/settings.h"
#include "realtime/pollingcycle.h"

#include <QDialog>
#include <memory>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace gongsa {

class FwGrid;
class MaskDateBox;
class SenderLock;

// The window of the real-time transmission job. Its timer tmrTran runs the
// polling cycle; once started the window hides into the notification area
// and the job goes on there until "종료(F4)" or the tray menu's exit.
//
// One instance lives for the whole run. A real close unloads the window
// (timer, grids and boxes back to their state at creation), but the instance
// and JobStarted stay; the next open loads it again.
class frmDown : public QDialog, private CycleHost {
    Q_OBJECT
public:
    // The instance, created with the program's settings on first use.
    static frmDown *obtain(const Settings &settings);
    static frmDown *instance();
    // Program end and tests: the instance goes (after a real close).
    static void destroyInstance();

    ~frmDown() override;

    // The main menu's "실시간 자료전송": a loaded and visible window comes to
    // the front; otherwise the window is shown modally and the call returns
    // when it is hidden (Start) or closed.
    void showFromMenu();

    bool isLoaded() const { return m_loaded; }
    bool JobStarted() const { return m_jobStarted; }
    PollingCycle &cycle() { return *m_cycle; }
    SenderLock &senderLock() { return *m_lock; }
    // The 48 x 48 picture of this window and of the tray icon.
    static QIcon jobIcon();

    // Controls.
    QProgressBar *pbmState = nullptr;
    FwGrid *fwgDisplay = nullptr;
    QTimer *tmrTran = nullptr;
    QPushButton *cmdStart = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdExit = nullptr;
    QGroupBox *fraResult = nullptr;   // "조회내역"
    FwGrid *fwgDis = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lblTCnt = nullptr;
    QGroupBox *fraSQL = nullptr;      // "SQL문 직접 입력"
    QLineEdit *txtSQL = nullptr;
    QPushButton *cmdSearch = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *optDB = nullptr;
    QLabel *lbl7 = nullptr;
    MaskDateBox *mebDate = nullptr;
    QGroupBox *fraConnect = nullptr;  // "접속"
    QLabel *Label4 = nullptr;
    QLineEdit *txtServer = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *txtID = nullptr;
    QLabel *Label6 = nullptr;
    QLineEdit *txtPass = nullptr;
    QLabel *Label7 = nullptr;
    QLineEdit *txtDataBase = nullptr;
    QPushButton *cmdTest = nullptr;

public slots:
    void Form_Load();
    void cmdStart_Click();
    void cmdCancel_Click();
    void cmdExit_Click();
    void cmdSearch_Click();
    void tmrTran_Timer();
    void mebDate_GotFocus();
    void mebDate_KeyDown(QKeyEvent *event);
    void Mask_GotFocus(MaskDateBox *box);

signals:
    // The window was loaded (opened) or unloaded (really closed).
    void loadedChanged(bool loaded);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit frmDown(const Settings &settings);
    void buildControls();
    void Form_Unload();

    // The polling cycle's view of this window.
    bool jobRunning() const override;
    void pumpMessages() override;
    void appendLog(const QString &line) override;
    void afterAppend() override;
    void setProgressRange(int minimum, int maximum) override;
    void setProgressValue(int value) override;
    void pause(int ms) override;

    Settings m_settings;
    std::unique_ptr<PollingCycle> m_cycle;
    std::unique_ptr<SenderLock> m_lock;
    bool m_jobStarted = false;
    bool m_loaded = false;
};

} // namespace gongsa
