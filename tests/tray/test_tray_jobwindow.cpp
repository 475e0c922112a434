// Tray residency through the real job window: a minimise of the running
// window goes to the tray, the main menu's modal reopen comes back normal, and
// the tray's exit ends the program once the main window has gone.

#include "../realtime/realtimefixture.h"

#include "realtime/frmdown.h"
#include "shell/lifetime.h"
#include "shell/msgbox.h"
#include "tray/frmtray.h"
#include "tray/tray.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace gongsa;

class TestTrayJobWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { MsgBox::setRecording(true); }

    void minimiseReopenAndExit()
    {
        test::RealtimeFixture fx;
        Lifetime::instance().resetForTesting();
        Lifetime::instance().setMainWindowOpen(true);

        frmDown *w = frmDown::obtain(fx.settings());
        w->Form_Load();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));

        // Before the first start a minimise is ordinary.
        w->showMinimized();
        QTest::qWait(20);
        QVERIFY(w->isVisible());
        QVERIFY(w->isMinimized());
        w->showNormal();

        w->cmdStart->click();
        QVERIFY(!w->isVisible());
        QVERIFY(tray::isJobWindowHooked());
        QVERIFY(tray::isTrayWindowLoaded());
        QCOMPARE(tray::trayWindow()->trayIcon()->icon().cacheKey(), w->windowIcon().cacheKey());

        // Restored, then minimised: into the tray, the job going on.
        tray::mRestore_Click();
        QVERIFY(w->isVisible());
        w->showMinimized();
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(w->tmrTran->isActive());
        QVERIFY(w->isLoaded());

        // The main menu's modal reopen shows it normal, not minimised.
        bool normal = false, modal = false;
        QTimer::singleShot(0, this, [&] {
            normal = w->isVisible() && !w->isMinimized();
            modal = QApplication::activeModalWidget() == w;
            w->close();  // hides into the tray again; the modal call returns
        });
        w->showFromMenu();
        QVERIFY(normal);
        QVERIFY(modal);
        QVERIFY(!w->isVisible());
        QVERIFY(w->isLoaded());

        // The main window closes: the hidden job keeps the program alive...
        QSignalSpy end(&Lifetime::instance(), &Lifetime::endRequested);
        Lifetime::instance().setMainWindowOpen(false);
        QCOMPARE(end.count(), 0);
        // ...until the tray menu's "종료(&X)".
        tray::trayWindow()->mExit()->trigger();
        QVERIFY(tray::ExitRequested());
        QVERIFY(!w->isLoaded());
        QVERIFY(!tray::isTrayWindowLoaded());
        QVERIFY(!tray::isJobWindowHooked());
        QCOMPARE(end.count(), 1);

        frmDown::destroyInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestTrayJobWindow)
#include "test_tray_jobwindow.moc"
