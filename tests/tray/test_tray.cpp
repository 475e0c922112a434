// Tray residency under the offscreen platform: the tray window's icon, balloon
// and menu actions, the job window's minimise into the tray, the hook's
// idempotence and the tray rectangle's fallbacks.

#include "tray/frmtray.h"
#include "tray/tray.h"
#include "tray/trayinternal.h"
#include "tray/trayrect.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenu>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace gongsa;

namespace {

QIcon redIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Stands in for the job window: its Start and its close handling, as the job
// window runs them against the tray API.
class JobWindow : public QWidget {
public:
    JobWindow()
    {
        setWindowTitle(QStringLiteral("job"));
        setWindowIcon(redIcon());
        resize(400, 300);
    }
    void start()
    {
        jobStarted = true;
        tray::HookJobWindow(this);
        hide();
        tray::loadTrayWindow(this);
    }
    bool jobStarted = false;
    int realCloses = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (jobStarted && !tray::ExitRequested()) {
            event->ignore();
            hide();
            tray::AnimateToTray(this);
            return;
        }
        tray::RemoveTrayIcon();
        tray::unloadTrayWindow();
        tray::UnhookJobWindow(this);
        ++realCloses;
        event->accept();
    }
};

struct Animation {
    QRect from, to;
};

} // namespace

class TestTray : public QObject {
    Q_OBJECT

    QList<tray::detail::TrayIconAdd> m_adds;
    QList<Animation> m_animations;

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init()
    {
        m_adds.clear();
        m_animations.clear();
        tray::detail::setAddObserver([this](const tray::detail::TrayIconAdd &a) { m_adds.append(a); });
        tray::detail::setAnimationObserver(
            [this](const QRect &from, const QRect &to) { m_animations.append({from, to}); });
    }
    void cleanup()
    {
        tray::unloadTrayWindow();
        tray::UnhookJobWindow(nullptr);
        tray::detail::resetExitRequestedForTest();
        tray::detail::setAddObserver({});
        tray::detail::setAnimationObserver({});
        QCoreApplication::processEvents();
        flushDeletes();
        QVERIFY(!tray::isTrayWindowLoaded());
        QVERIFY(!tray::isJobWindowHooked());
    }

    void trayRect_data()
    {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1024, 768);
        QTest::newRow("icon known wins over everything")
            << QRect(980, 744, 22, 22) << QRect(0, 728, 1024, 40) << screen
            << QRect(0, 0, 1024, 728) << QRect(980, 744, 22, 22);
        QTest::newRow("named taskbar, no notification area")
            << QRect() << QRect(0, 728, 1024, 40) << screen << screen
            << QRect(1004, 748, 20, 20);
        QTest::newRow("bottom panel from the available area")
            << QRect() << QRect() << screen << QRect(0, 0, 1024, 738)
            << QRect(1004, 748, 20, 20);
        QTest::newRow("top panel: its lower right")
            << QRect() << QRect() << screen << QRect(0, 28, 1024, 740)
            << QRect(1004, 8, 20, 20);
        QTest::newRow("right panel")
            << QRect() << QRect() << screen << QRect(0, 0, 960, 768)
            << QRect(1004, 748, 20, 20);
        QTest::newRow("left panel")
            << QRect() << QRect() << screen << QRect(64, 0, 960, 768)
            << QRect(44, 748, 20, 20);
        QTest::newRow("top bar and bottom dock: the bottom one")
            << QRect() << QRect() << screen << QRect(0, 28, 1024, 690)
            << QRect(1004, 748, 20, 20);
        QTest::newRow("no panel: 40 x 20 at the screen's lower right")
            << QRect() << QRect() << screen << screen << QRect(984, 748, 40, 20);
        QTest::newRow("no panel, nothing known about the work area")
            << QRect() << QRect() << QRect(0, 0, 800, 600) << QRect()
            << QRect(760, 580, 40, 20);
        QTest::newRow("second screen to the right")
            << QRect() << QRect() << QRect(1024, 0, 1280, 1024) << QRect(1024, 0, 1280, 1024)
            << QRect(2264, 1004, 40, 20);
        QTest::newRow("empty icon rectangle (StatusNotifierItem) falls back")
            << QRect(0, 0, 0, 0) << QRect() << screen << QRect(0, 0, 1024, 738)
            << QRect(1004, 748, 20, 20);
    }
    void trayRect()
    {
        QFETCH(QRect, icon);
        QFETCH(QRect, panel);
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(tray::trayRectFor({icon, panel, screen, available}), expected);
    }

    void panelStripIsTheCoveredPart()
    {
        const QRect screen(0, 0, 1024, 768);
        QCOMPARE(tray::panelStrip(screen, QRect(0, 0, 1024, 738)), QRect(0, 738, 1024, 30));
        QCOMPARE(tray::panelStrip(screen, QRect(0, 28, 1024, 740)), QRect(0, 0, 1024, 28));
        QCOMPARE(tray::panelStrip(screen, screen), QRect());
        // A work area that is not inside the screen tells nothing.
        QCOMPARE(tray::panelStrip(screen, QRect(100, 100, 2000, 2000)), QRect());
    }

    void getTrayRectUsesThisScreen()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows asks its taskbar");
#endif
        // Offscreen: no tray, no panels, so the screen's lower right corner.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(tray::GetTrayRect(),
                 QRect(screen.right() + 1 - 40, screen.bottom() + 1 - 20, 40, 20));
    }

    void startAddsTheIconWithBalloonAndMenu()
    {
        JobWindow job;
        job.show();
        job.start();
        QVERIFY(tray::isTrayWindowLoaded());
        QVERIFY(tray::isJobWindowHooked());
        tray::FrmTray *frm = tray::trayWindow();
        QVERIFY(frm);
        QVERIFY(!frm->isVisible());
        QCOMPARE(frm->windowTitle(), QStringLiteral("실시간 자료 전송"));

        QCOMPARE(m_adds.size(), 1);
        const auto &add = m_adds.first();
        QCOMPARE(add.toolTip, QStringLiteral("실시간 자료 전송"));
        QCOMPARE(add.balloonTitle, QStringLiteral("안녕하세요"));
        QCOMPARE(add.balloonText, QStringLiteral("관리공사 실시간전송"));
        QCOMPARE(add.balloonIcon, int(QSystemTrayIcon::Critical));
        QCOMPARE(add.icon.pixmap(48, 48).toImage(), job.windowIcon().pixmap(48, 48).toImage());

        QSystemTrayIcon *icon = frm->trayIcon();
        QVERIFY(icon->isVisible());
        QCOMPARE(icon->toolTip(), QStringLiteral("실시간 자료 전송"));
        QCOMPARE(icon->icon().pixmap(48, 48).toImage(), job.windowIcon().pixmap(48, 48).toImage());
        QCOMPARE(icon->contextMenu(), frm->mShort());
        QCOMPARE(frm->mShort()->title(), QStringLiteral("단축메뉴"));
        const QList<QAction *> actions = frm->mShort()->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("원래 크기로(&R)"));
        QCOMPARE(actions.at(1)->text(), QStringLiteral("종료(&X)"));
        QCOMPARE(actions.at(0), frm->mRestore());
        QCOMPARE(actions.at(1), frm->mExit());
    }

    void secondLoadAddsNoSecondIcon()
    {
        JobWindow job;
        job.show();
        job.start();
        tray::FrmTray *first = tray::trayWindow();
        // Stop, pause and start again: the same tray window, the same icon.
        job.show();
        job.start();
        tray::loadTrayWindow(&job);
        QCOMPARE(tray::trayWindow(), first);
        QCOMPARE(m_adds.size(), 1);
    }

    void iconFollowsTheJobWindowsCurrentIcon()
    {
        JobWindow job;
        job.start();
        QPixmap blue(48, 48);
        blue.fill(Qt::blue);
        job.setWindowIcon(QIcon(blue));
        tray::AddTrayIcon();
        QCOMPARE(m_adds.size(), 2);
        QCOMPARE(m_adds.last().icon.pixmap(48, 48).toImage(), blue.toImage());
        QCOMPARE(m_adds.last().balloonTitle, QStringLiteral("안녕하세요"));
    }

    void removeTrayIconTakesTheIconAway()
    {
        JobWindow job;
        job.start();
        QSystemTrayIcon *icon = tray::trayWindow()->trayIcon();
        tray::RemoveTrayIcon();
        QVERIFY(!icon->isVisible());
        // The tray window stays loaded: only the job window's real close ends it.
        QVERIFY(tray::isTrayWindowLoaded());
        // Without a tray window both calls do nothing.
        tray::unloadTrayWindow();
        tray::RemoveTrayIcon();
        tray::AddTrayIcon();
        QCOMPARE(m_adds.size(), 1);
    }

    void restoreShowsTheHiddenWindowNormally()
    {
        JobWindow job;
        job.show();
        job.showMaximized();
        const QRect normal = job.normalGeometry();
        job.start();
        QVERIFY(!job.isVisible());
        m_animations.clear();

        tray::mRestore_Click();
        QVERIFY(job.isVisible());
        QCOMPARE(job.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized),
                 Qt::WindowStates());
        QCOMPARE(m_animations.size(), 1);
        QCOMPARE(m_animations.first().from, tray::GetTrayRect());
        QCOMPARE(m_animations.first().to, normal);
    }

    void restoreLeavesAVisibleWindowAlone()
    {
        JobWindow job;
        job.start();
        job.showMaximized();
        m_animations.clear();
        tray::trayWindow()->mRestore()->trigger();
        QVERIFY(job.isVisible());
        QVERIFY(job.isMaximized());
        QVERIFY(m_animations.isEmpty());
    }

    void restoreShowsADialogWithoutModality()
    {
        // The job window as the main menu shows it: modal, then hidden by Start,
        // which ends the modal call.
        QDialog dialog;
        dialog.setModal(true);
        QTimer::singleShot(0, &dialog, [&dialog] {
            tray::HookJobWindow(&dialog);
            dialog.hide();
            tray::loadTrayWindow(&dialog);
        });
        dialog.exec();
        QVERIFY(!dialog.isVisible());
        QVERIFY(tray::isTrayWindowLoaded());

        tray::mRestore_Click();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isModal());
        QCOMPARE(dialog.windowModality(), Qt::NonModal);
        QVERIFY(QApplication::activeModalWidget() != &dialog);
        dialog.hide();
    }

    void notifications_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("restores");
        QTest::newRow("double-click") << int(QSystemTrayIcon::DoubleClick) << true;
        QTest::newRow("single click") << int(QSystemTrayIcon::Trigger) << false;
        QTest::newRow("middle click") << int(QSystemTrayIcon::MiddleClick) << false;
        QTest::newRow("right button (the icon opens the menu itself)")
            << int(QSystemTrayIcon::Context) << false;
        QTest::newRow("unknown") << int(QSystemTrayIcon::Unknown) << false;
    }
    void notifications()
    {
        QFETCH(int, reason);
        QFETCH(bool, restores);
        JobWindow job;
        job.show();
        job.start();
        QSystemTrayIcon *icon = tray::trayWindow()->trayIcon();
        emit icon->activated(QSystemTrayIcon::ActivationReason(reason));
        QCOMPARE(job.isVisible(), restores);
        QVERIFY(!tray::ExitRequested());
        QVERIFY(tray::isTrayWindowLoaded());
        if (restores)
            QVERIFY(!job.isMinimized());
    }

    void doubleClickArrivesAsTriggerThenDoubleClick()
    {
        JobWindow job;
        job.show();
        job.start();
        QSystemTrayIcon *icon = tray::trayWindow()->trayIcon();
        emit icon->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!job.isVisible());
        emit icon->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(job.isVisible());
        QVERIFY(QTest::qWaitForWindowActive(&job));
    }

    void doubleClickOnTheActiveWindowChangesNothing()
    {
        JobWindow job;
        job.start();
        job.showMaximized();
        job.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&job));
        m_animations.clear();
        emit tray::trayWindow()->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(job.isVisible());
        QVERIFY(job.isMaximized());
        QVERIFY(m_animations.isEmpty());
    }

    void forceForegroundRestoresAndActivates()
    {
        JobWindow job;
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        job.show();
        job.showMinimized();
        tray::ForceForeground(&job);
        QVERIFY(job.isVisible());
        QVERIFY(!job.isMinimized());
        QVERIFY(QTest::qWaitForWindowActive(&job));
    }

    void unhookedTrayWindowIgnoresTheIcon()
    {
        JobWindow job;
        job.start();
        tray::FrmTray *frm = tray::trayWindow();
        frm->UnhookTrayWindow();
        emit frm->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(!job.isVisible());
        frm->HookTrayWindow();
        frm->HookTrayWindow();
        emit frm->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(job.isVisible());
    }

    void closeWhileStartedHidesIntoTheTray()
    {
        JobWindow job;
        job.start();
        tray::mRestore_Click();
        m_animations.clear();
        QVERIFY(!job.close());
        QVERIFY(!job.isVisible());
        QCOMPARE(job.realCloses, 0);
        QVERIFY(tray::isTrayWindowLoaded());
        QVERIFY(tray::isJobWindowHooked());
        QCOMPARE(m_animations.size(), 1);
        QCOMPARE(m_animations.first().to, tray::GetTrayRect());
    }

    void minimiseOfAHookedWindowHidesIt()
    {
        JobWindow job;
        job.start();
        tray::mRestore_Click();
        const QRect frame = job.frameGeometry();
        m_animations.clear();

        job.showMinimized();
        QTRY_VERIFY(!job.isVisible());
        QCOMPARE(m_animations.size(), 1);
        QCOMPARE(m_animations.first().from, frame);
        QCOMPARE(m_animations.first().to, tray::GetTrayRect());
        // Still loaded and hooked: the timer runs on from the tray.
        QVERIFY(tray::isTrayWindowLoaded());

        tray::mRestore_Click();
        QVERIFY(job.isVisible());
        QVERIFY(!job.isMinimized());
        QCOMPARE(job.windowState() & ~Qt::WindowActive, Qt::WindowStates());
    }

    void aPlainShowAfterAMinimiseIsNotMinimised()
    {
        // The main menu shows the job window again while it runs in the tray.
        JobWindow job;
        job.start();
        tray::mRestore_Click();
        job.showMinimized();
        QTRY_VERIFY(!job.isVisible());
        job.show();
        QVERIFY(job.isVisible());
        QVERIFY(!job.isMinimized());
        // And the next minimise still goes to the tray.
        job.showMinimized();
        QTRY_VERIFY(!job.isVisible());
    }

    void minimiseBeforeTheFirstStartIsOrdinary()
    {
        JobWindow job;
        job.show();
        job.showMinimized();
        QTest::qWait(20);
        QVERIFY(job.isVisible());
        QVERIFY(job.isMinimized());
        QVERIFY(m_animations.isEmpty());
    }

    void twoHooksAreOneAndUnhookPutsItBack()
    {
        JobWindow job;
        tray::HookJobWindow(&job);
        tray::HookJobWindow(&job);
        QVERIFY(tray::isJobWindowHooked());
        // Another window cannot take the hook over, nor remove it.
        QWidget stranger;
        tray::HookJobWindow(&stranger);
        tray::UnhookJobWindow(&stranger);
        QVERIFY(tray::isJobWindowHooked());

        tray::UnhookJobWindow(&job);
        QVERIFY(!tray::isJobWindowHooked());
        tray::UnhookJobWindow(&job);  // never hooked now: nothing happens

        job.show();
        job.showMinimized();
        QTest::qWait(20);
        QVERIFY(job.isVisible());
        QVERIFY(job.isMinimized());
        QVERIFY(m_animations.isEmpty());
    }

    void taskbarCreatedAddsTheIconAgain()
    {
        JobWindow job;
        job.start();
        QCOMPARE(m_adds.size(), 1);
        tray::RemoveTrayIcon();  // as the dead taskbar took it
        tray::TaskbarCreated();
        QCOMPARE(m_adds.size(), 2);
        QCOMPARE(m_adds.last().balloonTitle, QStringLiteral("안녕하세요"));
        QCOMPARE(m_adds.last().balloonText, QStringLiteral("관리공사 실시간전송"));
        QVERIFY(tray::trayWindow()->trayIcon()->isVisible());

        // Only the hooked job window passes the notice on.
        tray::UnhookJobWindow(&job);
        tray::TaskbarCreated();
        QCOMPARE(m_adds.size(), 2);
    }

    void exitFromTheMenuEndsTheJob()
    {
        JobWindow job;
        job.start();
        QSystemTrayIcon *icon = tray::trayWindow()->trayIcon();
        QPointer<tray::FrmTray> frm = tray::trayWindow();
        // Through the menu entry: the tray window goes while its own menu runs.
        frm->mExit()->trigger();
        QVERIFY(tray::ExitRequested());
        QVERIFY(!tray::isTrayWindowLoaded());
        QVERIFY(!icon->isVisible());
        QCOMPARE(job.realCloses, 1);
        QVERIFY(!job.isVisible());
        QVERIFY(!tray::isJobWindowHooked());
        flushDeletes();
        QVERIFY(frm.isNull());

        // The request stays: a job window opened again closes for real.
        job.show();
        job.start();
        QVERIFY(job.close());
        QCOMPARE(job.realCloses, 2);
        QVERIFY(tray::ExitRequested());
        QVERIFY(!tray::isTrayWindowLoaded());
    }

    void exitOfAVisibleWindowClosesIt()
    {
        JobWindow job;
        job.start();
        tray::mRestore_Click();
        tray::mExit_Click();
        QVERIFY(!job.isVisible());
        QCOMPARE(job.realCloses, 1);
        // Minimising is ordinary again after the real close.
        job.show();
        job.showMinimized();
        QTest::qWait(20);
        QVERIFY(job.isVisible());
    }
};

QTEST_MAIN(TestTray)
#include "test_tray.moc"
