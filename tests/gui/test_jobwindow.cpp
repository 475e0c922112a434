// The real-time job window: its controls, its state table transition by
// transition, the query console, the date box and its keys, and the
// single-sender lock. Ticks are run by hand here (tmrTran_Timer), the timer
// itself in the end-to-end test.

#include "../realtime/realtimefixture.h"

#include "base/clock.h"
#include "realtime/frmdown.h"
#include "realtime/senderlock.h"
#include "shell/fwgrid.h"
#include "shell/hourglass.h"
#include "shell/keypreview.h"
#include "shell/lifetime.h"
#include "shell/maskdatebox.h"
#include "shell/msgbox.h"
#include "tray/frmtray.h"
#include "tray/tray.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace gongsa;
using gongsa::test::RealtimeFixture;

namespace {

const QString kSentLine = QStringLiteral("20100121-0012-1-1 - 전송 성공");

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types text into the focused control as key events with their text (Hangul
// included, which QTest::keyClicks refuses).
void typeText(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

} // namespace

class TestJobWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<RealtimeFixture> m_fx;
    frmDown *w = nullptr;

    // Opened: created, shown (without modality; the menu's modal show has its
    // own test) and active.
    bool open()
    {
        w = frmDown::obtain(m_fx->settings());
        w->Form_Load();
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }
    // Start, then a restore from the tray: Running, visible.
    void startAndRestore()
    {
        w->cmdStart->click();
        tray::mRestore_Click();
        activate();
    }
    // The offscreen platform keeps a hidden window as its focus window, so
    // showing it again announces no activation; say it here.
    void activate()
    {
        w->activateWindow();
        QApplication::setActiveWindow(w);
    }

private slots:
    void initTestCase() { MsgBox::setRecording(true); }
    void init()
    {
        m_fx = std::make_unique<RealtimeFixture>();
        MsgBox::takeShown();
        Lifetime::instance().resetForTesting();
    }
    void cleanup()
    {
        frmDown::destroyInstance();
        w = nullptr;
        flushDeletes();
        QVERIFY(!tray::isTrayWindowLoaded());
        QVERIFY(!tray::isJobWindowHooked());
        Clock::setNowForTesting({});
        m_fx.reset();
    }

    void controlsAndCaptions();
    void openedTicksDoNothing();
    void startHidesAndRuns();
    void stopThenStartAgain();
    void escRunsStopWithItsButtonDisabled();
    void pauseByConsoleQuery();
    void pauseByDateFocus();
    void closeWhileRunningHides();
    void closeAfterStopHidesWithTimerOff();
    void closeNeverStartedClosesForReal();
    void f4EndsTheJobInAnyState_data();
    void f4EndsTheJobInAnyState();
    void menuShowsTheHiddenRunningWindowModally();
    void menuBringsTheRestoredWindowToFront();
    void consoleRows();
    void consoleNoRows();
    void consoleEmptyBox_data();
    void consoleEmptyBox();
    void consoleStatementWithoutRows();
    void consoleRejectedStatement();
    void consoleCountFormat();
    void dateBoxGetsTodayOrKeepsItsDate_data();
    void dateBoxGetsTodayOrKeepsItsDate();
    void dateBoxEnterChecksTheDate_data();
    void dateBoxEnterChecksTheDate();
    void enterMovesOnAndPressesNothing();
    void secondSenderIsRefused();
    // Last: the tray's exit request stays set for the rest of the run.
    void trayExitThenReopen();
};

void TestJobWindow::controlsAndCaptions()
{
    QVERIFY(open());
    QCOMPARE(w->windowTitle(), QStringLiteral("실시산 자료 전송 작업"));
    QCOMPARE(w->cmdStart->text(), QStringLiteral("전송"));
    QCOMPARE(w->cmdCancel->text(), QStringLiteral("전송 중지"));
    QCOMPARE(w->cmdExit->text(), QStringLiteral("종료(F4)"));
    QCOMPARE(w->cmdSearch->text(), QStringLiteral("조회"));
    QCOMPARE(w->cmdTest->text(), QStringLiteral("연결 테스트"));
    QCOMPARE(w->fraResult->title(), QStringLiteral("조회내역"));
    QCOMPARE(w->fraSQL->title(), QStringLiteral("SQL문 직접 입력"));
    QCOMPARE(w->fraConnect->title(), QStringLiteral("접속"));
    QCOMPARE(w->Label3->text(), QStringLiteral("Total Count : "));
    QCOMPARE(w->lblTCnt->text(), QString());
    QCOMPARE(w->Label1->text(), QStringLiteral("DB 선택"));
    QCOMPARE(w->optDB->text(), QStringLiteral("Oracle"));
    QCOMPARE(w->lbl7->text(), QStringLiteral("작업일자"));
    QCOMPARE(w->Label4->text(), QStringLiteral("&Server Name : "));
    QCOMPARE(w->Label5->text(), QStringLiteral("&Login Name : "));
    QCOMPARE(w->Label6->text(), QStringLiteral("&Password : "));
    QCOMPARE(w->Label7->text(), QStringLiteral("&DataBase Name : "));
    QCOMPARE(w->Label6->buddy(), w->txtPass);
    QCOMPARE(w->txtPass->echoMode(), QLineEdit::Password);
    QCOMPARE(w->txtServer->echoMode(), QLineEdit::Normal);
    QCOMPARE(w->mebDate->maskText(), QStringLiteral("____-__-__"));
    QCOMPARE(w->fwgDisplay->columnCount(), 1);
    QCOMPARE(w->fwgDisplay->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("내용"));
    QVERIFY(w->fwgDisplay->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    QCOMPARE(w->fwgDis->columnCount(), 0);
    QCOMPARE(w->tmrTran->interval(), 3000);
    // An ordinary window with minimise, maximise and close boxes.
    QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
    // Its own 48 x 48 picture, which the tray icon carries too.
    const QIcon icon = w->windowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes().value(0), QSize(48, 48));
    const QImage image = icon.pixmap(48, 48).toImage();
    QVERIFY(image.pixelColor(2, 2) != image.pixelColor(40, 32)); // not a plain square
    w->cmdStart->click();
    QCOMPARE(tray::trayWindow()->trayIcon()->icon().cacheKey(), w->windowIcon().cacheKey());
}

void TestJobWindow::openedTicksDoNothing()
{
    m_fx->addBaseSale();
    m_fx->queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
    QVERIFY(open());
    QVERIFY(w->isLoaded());
    QVERIFY(w->tmrTran->isActive());
    QVERIFY(w->cmdStart->isEnabled());
    QVERIFY(w->cmdCancel->isEnabled());
    QVERIFY(!w->JobStarted());
    w->tmrTran_Timer();
    QCOMPARE(w->cycle().lastOutcome(), PollingCycle::Outcome::Idle);
    QCOMPARE(w->fwgDisplay->rowCount(), 0);
    QCOMPARE(m_fx->tranStates(), QStringList{QStringLiteral("20100121-0012-1-1=1")});
    QVERIFY(m_fx->shareListing().isEmpty());
}

void TestJobWindow::startHidesAndRuns()
{
    m_fx->addBaseSale();
    m_fx->queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
    QVERIFY(open());
    w->fwgDisplay->append(QStringLiteral("이전 줄"));
    w->cmdStart->click();
    // Running, hidden.
    QVERIFY(!w->isVisible());
    QVERIFY(w->tmrTran->isActive());
    QVERIFY(!w->cmdStart->isEnabled());
    QVERIFY(w->cmdCancel->isEnabled());
    QVERIFY(w->JobStarted());
    QVERIFY(tray::isJobWindowHooked());
    QVERIFY(tray::isTrayWindowLoaded());
    QVERIFY(w->senderLock().isHeld());
    QCOMPARE(w->fwgDisplay->rowCount(), 0); // Start empties the log
    // Ticks poll now.
    w->tmrTran_Timer();
    QCOMPARE(w->cycle().lastOutcome(), PollingCycle::Outcome::Sent);
    QCOMPARE(w->fwgDisplay->rowCount(), 1);
    QCOMPARE(w->fwgDisplay->cellText(0, 0), kSentLine);
    QCOMPARE(m_fx->tranStates(), QStringList{QStringLiteral("20100121-0012-1-1=2")});
    QCOMPARE(m_fx->shareListing().size(), 1);
    QCOMPARE(w->pbmState->value(), 0);
    QCOMPARE(w->pbmState->maximum(), 100);
}

void TestJobWindow::stopThenStartAgain()
{
    QVERIFY(open());
    startAndRestore();
    QVERIFY(w->isVisible());
    QVERIFY(!w->cmdStart->isEnabled()); // Running, visible
    w->fwgDisplay->append(kSentLine);
    w->cmdCancel->click();
    // Stopped: timer off, the job's tray side stays.
    QVERIFY(!w->tmrTran->isActive());
    QVERIFY(w->cmdStart->isEnabled());
    QVERIFY(!w->cmdCancel->isEnabled());
    QVERIFY(w->JobStarted());
    QVERIFY(tray::isTrayWindowLoaded());
    QVERIFY(tray::isJobWindowHooked());
    QVERIFY(w->isVisible());
    QCOMPARE(w->fwgDisplay->rowCount(), 1);
    // Start again: the log empties, the window hides, one hook and one tray window.
    tray::FrmTray *trayWindow = tray::trayWindow();
    w->cmdStart->click();
    QVERIFY(!w->isVisible());
    QVERIFY(w->tmrTran->isActive());
    QVERIFY(!w->cmdStart->isEnabled());
    QVERIFY(w->cmdCancel->isEnabled());
    QCOMPARE(w->fwgDisplay->rowCount(), 0);
    QCOMPARE(tray::trayWindow(), trayWindow);
    QVERIFY(tray::isJobWindowHooked());
}

void TestJobWindow::escRunsStopWithItsButtonDisabled()
{
    QVERIFY(open());
    w->txtSQL->setFocus();
    QTest::keyClick(w->txtSQL, Qt::Key_Escape);
    QVERIFY(!w->tmrTran->isActive());
    QVERIFY(!w->cmdCancel->isEnabled());
    QVERIFY(w->isVisible()); // Esc does not reject the window
    // Esc again with "전송 중지" disabled: Stop once more, same state.
    w->tmrTran->start();
    QTest::keyClick(w->txtSQL, Qt::Key_Escape);
    QVERIFY(!w->tmrTran->isActive());
    QVERIFY(w->cmdStart->isEnabled());
    QVERIFY(!w->cmdCancel->isEnabled());
    QVERIFY(w->isVisible());
    QVERIFY(w->isLoaded());
}

void TestJobWindow::pauseByConsoleQuery()
{
    m_fx->addBaseSale();
    m_fx->queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
    m_fx->queue(QStringLiteral("20100121"), QStringLiteral("0012"), 2, 1);
    m_fx->addDetail({QStringLiteral("20100121"), QStringLiteral("0012"), 2, 1});
    QVERIFY(open());
    startAndRestore();
    w->tmrTran_Timer();
    QCOMPARE(w->fwgDisplay->rowCount(), 1);
    w->txtSQL->setText(QStringLiteral("select h_seq from s_real_home order by h_seq"));
    w->cmdSearch->click();
    // Paused: visible, timer ticking, ticks idle, the log keeps its line.
    QVERIFY(w->cmdStart->isEnabled());
    QVERIFY(w->cmdCancel->isEnabled());
    QVERIFY(w->tmrTran->isActive());
    QVERIFY(w->isVisible());
    QVERIFY(w->JobStarted());
    w->tmrTran_Timer();
    QCOMPARE(w->cycle().lastOutcome(), PollingCycle::Outcome::Idle);
    QCOMPARE(w->fwgDisplay->rowCount(), 1);
    QCOMPARE(m_fx->tranStates().last(), QStringLiteral("20100121-0012-2-1=1"));
    // "전송" resumes: the log empties and the window hides again.
    w->cmdStart->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(w->fwgDisplay->rowCount(), 0);
    w->tmrTran_Timer();
    QCOMPARE(w->fwgDisplay->cellText(0, 0), QStringLiteral("20100121-0012-2-1 - 전송 성공"));
}

void TestJobWindow::pauseByDateFocus()
{
    Clock::setNowForTesting([] { return QDateTime(QDate(2010, 1, 22), QTime(10, 0)); });
    QVERIFY(open());
    startAndRestore();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(!w->cmdStart->isEnabled());
    w->mebDate->setFocus(Qt::TabFocusReason);
    QVERIFY(w->cmdStart->isEnabled());
    QVERIFY(w->tmrTran->isActive());
    QVERIFY(w->isVisible());
    QCOMPARE(w->mebDate->maskText(), QStringLiteral("2010-01-22"));
    w->tmrTran_Timer();
    QCOMPARE(w->cycle().lastOutcome(), PollingCycle::Outcome::Idle);
}

void TestJobWindow::closeWhileRunningHides()
{
    QVERIFY(open());
    startAndRestore();
    QVERIFY(w->isVisible());
    QVERIFY(!w->close());
    QVERIFY(!w->isVisible());
    QVERIFY(w->isLoaded());
    QVERIFY(w->tmrTran->isActive());
    QVERIFY(!w->cmdStart->isEnabled());
    QVERIFY(tray::isTrayWindowLoaded());
    // Paused and closed: hidden with the same states.
    tray::mRestore_Click();
    activate();
    w->txtSQL->clear();
    w->cmdSearch->click(); // an empty box on a fresh window: the error box, no pause
    QCOMPARE(MsgBox::takeShown().size(), 1);
    QVERIFY(!w->cmdStart->isEnabled());
    w->mebDate->setFocus(Qt::OtherFocusReason);
    QVERIFY(w->cmdStart->isEnabled());
    QVERIFY(!w->close());
    QVERIFY(!w->isVisible());
    QVERIFY(w->cmdStart->isEnabled());
    QVERIFY(w->tmrTran->isActive());
}

void TestJobWindow::closeAfterStopHidesWithTimerOff()
{
    QVERIFY(open());
    startAndRestore();
    w->cmdCancel->click();
    QVERIFY(!w->close());
    QVERIFY(!w->isVisible());
    QVERIFY(w->isLoaded());
    QVERIFY(!w->tmrTran->isActive());
    QVERIFY(tray::isTrayWindowLoaded());
    QVERIFY(tray::trayWindow()->trayIcon()->isVisible());
}

void TestJobWindow::closeNeverStartedClosesForReal()
{
    QSignalSpy loaded(frmDown::obtain(m_fx->settings()), &frmDown::loadedChanged);
    QVERIFY(open());
    w->fwgDisplay->append(QStringLiteral("x"));
    w->txtSQL->setText(QStringLiteral("select 1"));
    w->cmdCancel->click();
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    QVERIFY(!w->isLoaded());
    QVERIFY(!w->tmrTran->isActive());
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.at(0).at(0).toBool(), false);
    // Loaded again from the menu, the controls are as at creation.
    QStringList seen;
    QTimer::singleShot(0, this, [&] {
        seen << QString::number(w->fwgDisplay->rowCount()) << w->txtSQL->text()
             << QString::number(w->cmdCancel->isEnabled()) << QString::number(w->tmrTran->isActive());
        w->close();
    });
    w->showFromMenu();
    QCOMPARE(seen, (QStringList{QStringLiteral("0"), QString(), QStringLiteral("1"), QStringLiteral("1")}));
    QVERIFY(!w->isLoaded());
    QCOMPARE(loaded.count(), 3);
}

void TestJobWindow::f4EndsTheJobInAnyState_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("opened") << QStringLiteral("opened");
    QTest::newRow("running visible") << QStringLiteral("running");
    QTest::newRow("paused") << QStringLiteral("paused");
    QTest::newRow("stopped") << QStringLiteral("stopped");
    QTest::newRow("running hidden (button)") << QStringLiteral("hidden");
}

void TestJobWindow::f4EndsTheJobInAnyState()
{
    QFETCH(QString, state);
    QVERIFY(open());
    if (state != QLatin1String("opened"))
        startAndRestore();
    if (state == QLatin1String("paused"))
        w->cmdSearch->click();
    if (state == QLatin1String("stopped"))
        w->cmdCancel->click();
    MsgBox::takeShown();
    QSignalSpy end(&Lifetime::instance(), &Lifetime::endRequested);
    if (state == QLatin1String("hidden")) {
        w->hide();
        w->cmdExit_Click();
    } else {
        activate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->cmdExit->setEnabled(false); // the key works with the button disabled
        w->txtServer->setFocus();
        QTest::keyClick(w->txtServer, Qt::Key_F4);
    }
    QVERIFY(!w->isVisible());
    QVERIFY(!w->isLoaded());
    QVERIFY(!w->tmrTran->isActive());
    QVERIFY(!w->JobStarted());
    QVERIFY(!tray::isTrayWindowLoaded());
    QVERIFY(!tray::isJobWindowHooked());
    QVERIFY(!w->senderLock().isHeld());
    QCOMPARE(end.count(), 0); // no main window was ever open in this test
}

void TestJobWindow::menuShowsTheHiddenRunningWindowModally()
{
    m_fx->addBaseSale();
    m_fx->queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
    QVERIFY(open());
    w->cmdStart->click();
    w->tmrTran_Timer();
    QCOMPARE(w->fwgDisplay->rowCount(), 1);
    bool modal = false, running = false;
    int logRows = -1;
    QTimer::singleShot(0, this, [&] {
        modal = QApplication::activeModalWidget() == w;
        running = !w->cmdStart->isEnabled() && w->tmrTran->isActive();
        logRows = w->fwgDisplay->rowCount();
        w->close(); // hides again into the tray: the modal call returns
    });
    w->showFromMenu();
    QVERIFY(modal);
    QVERIFY(running);
    QCOMPARE(logRows, 1);
    QVERIFY(!w->isVisible());
    QVERIFY(w->isLoaded());
    // Restored from the tray it is modeless.
    tray::mRestore_Click();
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestJobWindow::menuBringsTheRestoredWindowToFront()
{
    QVERIFY(open());
    startAndRestore();
    // Returns at once: the visible window is only raised, and stays modeless.
    w->showFromMenu();
    QVERIFY(w->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestJobWindow::consoleRows()
{
    m_fx->queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
    m_fx->queue(QStringLiteral("20100122"), QStringLiteral("0001"), 3, 2);
    QVERIFY(open());
    w->cmdStart->setEnabled(false);
    w->txtSQL->setText(QStringLiteral("  select h_date, h_no, h_seq from s_real_home order by h_date  "));
    w->cmdSearch->click();
    QCOMPARE(w->fwgDis->rowCount(), 2);
    QCOMPARE(w->fwgDis->columnCount(), 3);
    QCOMPARE(w->fwgDis->cellText(0, 0), QStringLiteral("20100121"));
    QCOMPARE(w->fwgDis->cellText(1, 1), QStringLiteral("0001"));
    QCOMPARE(w->fwgDis->cellText(1, 2), QStringLiteral("3"));
    QCOMPARE(w->fwgDis->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("h_no"));
    QCOMPARE(w->lblTCnt->text(), QStringLiteral("2  "));
    QVERIFY(w->cmdStart->isEnabled());
    QVERIFY(!Hourglass::isShown());
    QVERIFY(MsgBox::takeShown().isEmpty());
    QVERIFY(w->cycle().rsQueue());
    QVERIFY(w->cycle().rsQueue()->eof()); // read to its end by the load
}

void TestJobWindow::consoleNoRows()
{
    QVERIFY(open());
    w->fwgDis->append(QStringLiteral("old"));
    w->lblTCnt->setText(QStringLiteral("9  "));
    w->cmdStart->setEnabled(false);
    w->txtSQL->setText(QStringLiteral("select * from s_real_home"));
    w->cmdSearch->click();
    QCOMPARE(w->fwgDis->rowCount(), 0);
    QCOMPARE(w->lblTCnt->text(), QStringLiteral("0"));
    QVERIFY(w->cmdStart->isEnabled());
    QVERIFY(MsgBox::takeShown().isEmpty());
}

void TestJobWindow::consoleEmptyBox_data()
{
    QTest::addColumn<QString>("before");   // what rsQueue holds
    QTest::addColumn<bool>("error");
    QTest::newRow("no rows") << QStringLiteral("select * from s_real_home") << false;
    QTest::newRow("unopened") << QString() << true;
    QTest::newRow("read to its end") << QStringLiteral("select 1 as one") << true;
}

void TestJobWindow::consoleEmptyBox()
{
    QFETCH(QString, before);
    QFETCH(bool, error);
    QVERIFY(open());
    if (!before.isEmpty()) {
        w->txtSQL->setText(before);
        w->cmdSearch->click();
        QVERIFY(MsgBox::takeShown().isEmpty());
    }
    w->cmdStart->setEnabled(false);
    w->txtSQL->setText(QStringLiteral("   "));
    w->cmdSearch->click();
    QCOMPARE(w->fwgDis->rowCount(), 0);
    QCOMPARE(w->lblTCnt->text(), QStringLiteral("0"));
    const QList<MsgBox::Shown> shown = MsgBox::takeShown();
    QCOMPARE(shown.size(), error ? 1 : 0);
    if (error) {
        QVERIFY(!shown[0].text.isEmpty());
        QCOMPARE(shown[0].title, MsgBox::applicationTitle());
        QCOMPARE(shown[0].icon, MsgBox::Icon::None);
        QVERIFY(!w->cmdStart->isEnabled()); // not touched on the error path
    } else {
        QVERIFY(w->cmdStart->isEnabled());
    }
    QVERIFY(!Hourglass::isShown());
}

void TestJobWindow::consoleStatementWithoutRows()
{
    m_fx->queue(QStringLiteral("20100121"), QStringLiteral("0012"), 1, 1);
    QVERIFY(open());
    w->cmdStart->setEnabled(false);
    w->txtSQL->setText(QStringLiteral("update s_real_home set h_tran = '2'"));
    w->cmdSearch->click();
    // The database ran it; reading its missing result is the error.
    QCOMPARE(m_fx->tranStates(), QStringList{QStringLiteral("20100121-0012-1-1=2")});
    const QList<MsgBox::Shown> shown = MsgBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, QStringLiteral("개체가 닫혀 있으면 작업이 허용되지 않습니다."));
    QCOMPARE(shown[0].title, MsgBox::applicationTitle());
    QCOMPARE(w->lblTCnt->text(), QStringLiteral("0"));
    QCOMPARE(w->fwgDis->rowCount(), 0);
    QVERIFY(!w->cmdStart->isEnabled());
    QVERIFY(!Hourglass::isShown());
}

void TestJobWindow::consoleRejectedStatement()
{
    QVERIFY(open());
    w->txtSQL->setText(QStringLiteral("select * from no_such_table"));
    w->cmdSearch->click();
    const QList<MsgBox::Shown> shown = MsgBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].text.contains(QStringLiteral("no_such_table")), qPrintable(shown[0].text));
    QVERIFY(!Hourglass::isShown());
}

void TestJobWindow::consoleCountFormat()
{
    QVERIFY(open());
    w->txtSQL->setText(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                      "WHERE x < 1234567) SELECT x FROM c"));
    w->cmdSearch->click();
    QVERIFY(MsgBox::takeShown().isEmpty());
    QCOMPARE(w->lblTCnt->text(), QStringLiteral("1,234,567  "));
    QCOMPARE(w->fwgDis->rowCount(), 1234567);
    QCOMPARE(w->fwgDis->cellText(1234566, 0), QStringLiteral("1234567"));
}

void TestJobWindow::dateBoxGetsTodayOrKeepsItsDate_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("prompts only") << QString() << QStringLiteral("2010-03-05");
    QTest::newRow("a date") << QStringLiteral("2010-01-22") << QStringLiteral("2010-01-22");
    QTest::newRow("no date") << QStringLiteral("2010-13-01") << QStringLiteral("2010-13-01");
    QTest::newRow("partly typed") << QStringLiteral("2010-0") << QStringLiteral("2010-0_-__");
}

void TestJobWindow::dateBoxGetsTodayOrKeepsItsDate()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    Clock::setNowForTesting([] { return QDateTime(QDate(2010, 3, 5), QTime(8, 0)); });
    QVERIFY(open());
    w->mebDate->setMaskText(before);
    w->cmdStart->setEnabled(false);
    w->txtID->setFocus();
    w->mebDate->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w->mebDate);
    QCOMPARE(w->mebDate->maskText(), after);
    QCOMPARE(w->mebDate->selStart(), 0);
    QCOMPARE(w->mebDate->selLength(), 10);
    QVERIFY(w->cmdStart->isEnabled());
}

void TestJobWindow::dateBoxEnterChecksTheDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("valid") << QStringLiteral("2010-02-28") << true;
    QTest::newRow("30 February") << QStringLiteral("2010-02-30") << false;
    QTest::newRow("13th month") << QStringLiteral("2010-13-01") << false;
}

void TestJobWindow::dateBoxEnterChecksTheDate()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QVERIFY(open());
    w->mebDate->setMaskText(text);
    w->mebDate->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w->mebDate);
    QTest::keyClick(w->mebDate, Qt::Key_Return);
    const QList<MsgBox::Shown> shown = MsgBox::takeShown();
    if (valid) {
        QVERIFY(shown.isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->txtServer); // Enter moved on
    } else {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("일자를 체크하세요!!!"));
        QCOMPARE(shown[0].title, MsgBox::applicationTitle());
        QCOMPARE(shown[0].icon, MsgBox::Icon::None);
        QCOMPARE(QApplication::focusWidget(), w->mebDate); // back into the box
    }
    QCOMPARE(w->mebDate->maskText(), text);
}

void TestJobWindow::enterMovesOnAndPressesNothing()
{
    QVERIFY(open());
    int pressed = 0;
    for (QPushButton *b : w->findChildren<QPushButton *>())
        connect(b, &QPushButton::clicked, this, [&] { ++pressed; });
    w->txtSQL->setFocus();
    typeText(w->txtSQL, QStringLiteral("select '한글'"));
    QCOMPARE(w->txtSQL->text(), QStringLiteral("select '한글'"));
    QTest::keyClick(w->txtSQL, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->cmdSearch);
    // Enter on a focused button moves on and does not press it.
    QTest::keyClick(w->cmdSearch, Qt::Key_Return);
    QCOMPARE(pressed, 0);
    QVERIFY(MsgBox::takeShown().isEmpty());
    QCOMPARE(w->lblTCnt->text(), QString());
    QVERIFY(w->isVisible());
    QVERIFY(QApplication::focusWidget() != w->cmdSearch);
}

void TestJobWindow::secondSenderIsRefused()
{
    SenderLock other(m_fx->iniFile);
    QVERIFY(other.tryAcquire());
    QVERIFY(open());
    w->cmdStart->click();
    const QList<MsgBox::Shown> shown = MsgBox::takeShown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, MsgBox::Icon::Warning);
    QVERIFY2(shown[0].text.contains(QStringLiteral("다른 전송 작업이 이미 실행 중입니다")), qPrintable(shown[0].text));
    // Not started: still Opened.
    QVERIFY(w->isVisible());
    QVERIFY(w->cmdStart->isEnabled());
    QVERIFY(!w->JobStarted());
    QVERIFY(!tray::isTrayWindowLoaded());
    QVERIFY(!tray::isJobWindowHooked());
    // Once the other sender has gone, the start works.
    other.release();
    w->cmdStart->click();
    QVERIFY(w->JobStarted());
    QVERIFY(!w->isVisible());
}

void TestJobWindow::trayExitThenReopen()
{
    QVERIFY(open());
    w->cmdStart->click();
    QVERIFY(!w->isVisible());
    tray::mExit_Click();
    flushDeletes();
    QVERIFY(tray::ExitRequested());
    QVERIFY(!w->isLoaded());
    QVERIFY(!w->tmrTran->isActive());
    QVERIFY(!tray::isTrayWindowLoaded());
    QVERIFY(!tray::isJobWindowHooked());
    QVERIFY(!w->senderLock().isHeld());
    QVERIFY(w->JobStarted()); // the instance keeps it across the close
    // Opened again from the menu, every close request now closes for real.
    QVERIFY(open());
    QVERIFY(w->isLoaded());
    QVERIFY(w->tmrTran->isActive());
    startAndRestore();
    QVERIFY(w->isVisible());
    QVERIFY(w->close());
    QVERIFY(!w->isLoaded());
    QVERIFY(!tray::isTrayWindowLoaded());
}

QTEST_MAIN(TestJobWindow)
#include "test_jobwindow.moc"
