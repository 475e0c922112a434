#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

class QAction;
class QMenu;

namespace gongsa::tray {

// The hidden tray window: never shown, it owns the notification-area icon,
// receives the icon's mouse notifications and carries the popup menu mShort.
// Created by loadTrayWindow, closed by unloadTrayWindow (tray.h).
class FrmTray : public QWidget {
    Q_OBJECT
public:
    explicit FrmTray(QWidget *jobWindow);
    ~FrmTray() override;

    QWidget *jobWindow() const { return m_job; }
    QSystemTrayIcon *trayIcon() const { return m_icon; }
    QMenu *mShort() const { return m_mShort; }
    QAction *mRestore() const { return m_mRestore; }
    QAction *mExit() const { return m_mExit; }

    // Puts the icon (the job window's icon) into the notification area with
    // its tooltip and shows the balloon; every call shows the balloon again.
    void AddTrayIcon();
    void RemoveTrayIcon();
    // The icon's notifications reach TrayWindowProc while hooked.
    void HookTrayWindow();
    void UnhookTrayWindow();
    bool isTrayWindowHooked() const { return m_hooked; }

public slots:
    // Double-click: the job window to the foreground, then the restore action.
    // The right button's menu is the icon's context menu, which the icon opens
    // itself; single clicks and every other notification do nothing. A
    // StatusNotifierItem host (KDE, GNOME) sends no double-click: there the
    // menu's "원래 크기로(&R)" is the way back.
    void TrayWindowProc(QSystemTrayIcon::ActivationReason reason);
    void TaskbarCreated();
    void mRestore_Click();
    void mExit_Click();

private:
    QPointer<QWidget> m_job;
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_mShort = nullptr;
    QAction *m_mRestore = nullptr;
    QAction *m_mExit = nullptr;
    bool m_hooked = false;
};

// The loaded tray window, or null.
FrmTray *trayWindow();

} // namespace gongsa::tray
