// End to end: the program's windows against a SQLite auction database. The
// menu opens the job window, "전송" hides it into the tray, the window's own
// timer sends the queued sale to the share, and "종료" then "종료(F4)" end the
// program.

#include "../realtime/realtimefixture.h"

#include "realtime/frmdown.h"
#include "shell/fwgrid.h"
#include "shell/lifetime.h"
#include "shell/mdimain.h"
#include "shell/msgbox.h"
#include "tray/tray.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace gongsa;

class TestRealtimeEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void jobSendsTheQueueFromTheTray();
};

void TestRealtimeEndToEnd::jobSendsTheQueueFromTheTray()
{
    MsgBox::setRecording(true);
    test::RealtimeFixture fx;
    fx.addBaseSale();
    fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
    QSignalSpy end(&Lifetime::instance(), &Lifetime::endRequested);

    auto *main = new mdiMain(fx.settings());
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));

    // The menu's modal show; "전송" inside it hides the window and the call returns.
    bool wasModal = false;
    QTimer::singleShot(0, this, [&] {
        frmDown *job = frmDown::instance();
        wasModal = QApplication::activeModalWidget() == job;
        QTest::mouseClick(job->cmdStart, Qt::LeftButton);
    });
    main->munReal()->trigger();
    frmDown *job = frmDown::instance();
    QVERIFY(job);
    QVERIFY(wasModal);
    QVERIFY(!job->isVisible());
    QVERIFY(tray::isTrayWindowLoaded());

    // The window's timer does the rest (a tick every 3 seconds).
    QTRY_COMPARE_WITH_TIMEOUT(job->fwgDisplay->rowCount(), 1, 20000);
    QCOMPARE(job->fwgDisplay->cellText(0, 0), QStringLiteral("20100121-0012-1-1 - 전송 성공"));
    QCOMPARE(fx.shareListing(), QStringList{QStringLiteral("0091710012100001.txt")});
    const QByteArray file = fx.shareFile(QStringLiteral("0091710012100001.txt"));
    QVERIFY(file.contains(test::iconvCp949(QStringLiteral("배추(상품)"))));
    QCOMPARE(fx.tranStates(), QStringList{QStringLiteral("20100121-0012-1-1=2")});
    QVERIFY(MsgBox::takeShown().isEmpty());

    // "종료" closes the main window only; the job goes on in the tray.
    main->mnuExit()->trigger();
    QCOMPARE(end.count(), 0);
    QVERIFY(job->tmrTran->isActive());
    fx.queue(QStringLiteral("20100121"), QStringLiteral("0012"), 2, 1);
    fx.addDetail({QStringLiteral("20100121"), QStringLiteral("0012"), 2, 1});
    QTRY_COMPARE_WITH_TIMEOUT(job->fwgDisplay->rowCount(), 2, 20000);
    QCOMPARE(job->fwgDisplay->cellText(1, 0), QStringLiteral("20100121-0012-2-1 - 전송 성공"));
    QCOMPARE(fx.shareListing().size(), 2);

    // Back from the tray, "종료(F4)" ends the job and with it the program.
    tray::mRestore_Click();
    QVERIFY(job->isVisible());
    QTest::mouseClick(job->cmdExit, Qt::LeftButton);
    QVERIFY(!job->isLoaded());
    QVERIFY(!tray::isTrayWindowLoaded());
    QCOMPARE(end.count(), 1);
    frmDown::destroyInstance();
}

QTEST_MAIN(TestRealtimeEndToEnd)
#include "test_realtime_e2e.moc"
