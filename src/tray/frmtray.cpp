#include "tray/frmtray.h"

#include "tray/tray.h"
#include "tray/trayinternal.h"
#include "tray/trayplatform.h"

#include <QAction>
#include <QMenu>

namespace gongsa::tray {

namespace {

QPointer<FrmTray> g_tray;

const char *const kToolTip = "실시간 자료 전송";
const char *const kBalloonTitle = "안녕하세요";
const char *const kBalloonText = "관리공사 실시간전송";
// Windows shows a balloon for as long as its own settings say; the XEmbed
// balloon Qt draws needs a limit or it stays until clicked.
constexpr int kBalloonMsecs = 10000;

} // namespace

FrmTray::FrmTray(QWidget *jobWindow)
    : QWidget(nullptr), m_job(jobWindow)
{
    setObjectName(QStringLiteral("FrmTray"));
    setWindowTitle(QString::fromUtf8(kToolTip));
    if (jobWindow)
        setWindowIcon(jobWindow->windowIcon());

    m_mShort = new QMenu(QStringLiteral("단축메뉴"), this);
    m_mShort->setObjectName(QStringLiteral("mShort"));
    m_mRestore = m_mShort->addAction(QStringLiteral("원래 크기로(&R)"));
    m_mRestore->setObjectName(QStringLiteral("mRestore"));
    m_mExit = m_mShort->addAction(QStringLiteral("종료(&X)"));
    m_mExit->setObjectName(QStringLiteral("mExit"));
    connect(m_mRestore, &QAction::triggered, this, &FrmTray::mRestore_Click);
    connect(m_mExit, &QAction::triggered, this, &FrmTray::mExit_Click);

    m_icon = new QSystemTrayIcon(this);
    m_icon->setContextMenu(m_mShort);
}

FrmTray::~FrmTray()
{
    UnhookTrayWindow();
}

void FrmTray::AddTrayIcon()
{
    detail::TrayIconAdd add;
    add.toolTip = QString::fromUtf8(kToolTip);
    add.balloonTitle = QString::fromUtf8(kBalloonTitle);
    add.balloonText = QString::fromUtf8(kBalloonText);
    add.balloonIcon = QSystemTrayIcon::Critical;
    // The job window's current icon, read at every add as the icon handle was.
    add.icon = m_job ? m_job->windowIcon() : windowIcon();

    m_icon->setIcon(add.icon);
    m_icon->setToolTip(add.toolTip);
    m_icon->show();
    m_icon->showMessage(add.balloonTitle, add.balloonText, QSystemTrayIcon::Critical,
                        kBalloonMsecs);
    detail::notifyAdd(add);
}

void FrmTray::RemoveTrayIcon()
{
    m_icon->hide();
}

void FrmTray::HookTrayWindow()
{
    if (m_hooked)
        return;
    connect(m_icon, &QSystemTrayIcon::activated, this, &FrmTray::TrayWindowProc);
    m_hooked = true;
}

void FrmTray::UnhookTrayWindow()
{
    if (!m_hooked)
        return;
    disconnect(m_icon, &QSystemTrayIcon::activated, this, &FrmTray::TrayWindowProc);
    m_hooked = false;
}

void FrmTray::TrayWindowProc(QSystemTrayIcon::ActivationReason reason)
{
    // A double-click arrives as Trigger, then DoubleClick: the Trigger must stay
    // inert or a single click would restore the window too.
    if (reason != QSystemTrayIcon::DoubleClick)
        return;
    if (m_job)
        ForceForeground(m_job);
    mRestore_Click();
}

void FrmTray::TaskbarCreated()
{
    platform::reinstallIcon(m_icon);
    AddTrayIcon();
}

void FrmTray::mRestore_Click()
{
    QWidget *job = m_job;
    if (!job || job->isVisible())
        return;
    AnimateFromTray(job);
    detail::showNormalModeless(job);
}

void FrmTray::mExit_Click()
{
    setExitRequested();
    const QPointer<QWidget> job = m_job;
    unloadTrayWindow();
    // With the exit requested the job window's close handling really closes
    // it: the icon goes and its own procedure comes back.
    if (job)
        job->close();
}

FrmTray *trayWindow()
{
    return g_tray;
}

void loadTrayWindow(QWidget *jobWindow)
{
    if (g_tray)
        return;
    g_tray = new FrmTray(jobWindow);
    g_tray->HookTrayWindow();
    g_tray->AddTrayIcon();
}

bool isTrayWindowLoaded()
{
    return !g_tray.isNull();
}

void unloadTrayWindow()
{
    FrmTray *tray = g_tray;
    if (!tray)
        return;
    g_tray = nullptr;
    tray->UnhookTrayWindow();
    // The icon belongs to the tray window and leaves with it. The window goes
    // later: this may run inside a slot of its own menu.
    tray->RemoveTrayIcon();
    tray->deleteLater();
}

void AddTrayIcon()
{
    if (g_tray)
        g_tray->AddTrayIcon();
}

void RemoveTrayIcon()
{
    if (g_tray)
        g_tray->RemoveTrayIcon();
}

void mRestore_Click()
{
    if (g_tray)
        g_tray->mRestore_Click();
}

void mExit_Click()
{
    if (g_tray) {
        g_tray->mExit_Click();
        return;
    }
    setExitRequested();
    if (QWidget *job = detail::hookedJobWindow())
        job->close();
}

} // namespace gongsa::tray
