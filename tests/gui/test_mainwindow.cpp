// The main window: its menu in the delivered and the switched-on state, the
// status bar, the export windows' single instances, closing, and when the
// program ends.

#include "base/clock.h"
#include "db/mduconn.h"
#include "db/schema.h"
#include "realtime/frmdown.h"
#include "shell/lifetime.h"
#include "shell/mdimain.h"
#include "shell/msgbox.h"
#include "shell/numlock.h"
#include "shell/singleinstance.h"
#include "shell/statuspanel.h"
#include "testdb.h"
#include "tray/tray.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace gongsa;

namespace {

// An export window stand-in: clears status panel 1 when it closes, as the
// export windows do, and notes the order of closes.
class ExportStandIn : public QWidget {
public:
    explicit ExportStandIn(QStringList *closes, const QString &name) : m_closes(closes), m_name(name)
    {
        setWindowTitle(name);
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        setStatusPanel1(QString());
        m_closes->append(m_name);
        e->accept();
    }

private:
    QStringList *m_closes;
    QString m_name;
};

QStringList visibleMenuTexts(const mdiMain &w)
{
    QStringList out;
    for (QAction *a : w.menuBar()->actions()) {
        if (a->isVisible())
            out << a->text();
    }
    return out;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_closes;
    int m_made = 0;

    Settings settings(bool exports)
    {
        const QString ini = m_dir.filePath(exports ? QStringLiteral("exports.ini") : QStringLiteral("gongsa.ini"));
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        f.write("[database]\nbackend=sqlite\nfile=auction.sqlite\n[realtime]\nshare=share\n");
        if (exports)
            f.write("[menu]\nexports=true\n");
        f.close();
        return Settings::load(ini);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        createAuctionDatabase(m_dir.filePath(QStringLiteral("auction.sqlite")));
        QDir().mkpath(m_dir.filePath(QStringLiteral("share/in")));
        mduConn::configure(test::sqliteSettings(m_dir.filePath(QStringLiteral("auction.sqlite"))));
        MsgBox::setRecording(true);
        mdiMain::setExportWindowFactory(mdiMain::ExportWindow::Settlement, [this](mdiMain *) {
            ++m_made;
            return new ExportStandIn(&m_closes, QStringLiteral("STD24"));
        });
        mdiMain::setExportWindowFactory(mdiMain::ExportWindow::Correction, [this](mdiMain *) {
            ++m_made;
            return new ExportStandIn(&m_closes, QStringLiteral("STD25"));
        });
    }
    void init()
    {
        Lifetime::instance().resetForTesting();
        m_closes.clear();
        m_made = 0;
    }
    void cleanup()
    {
        frmDown::destroyInstance();
        Clock::setNowForTesting({});
    }

    void deliveredMenuShowsRealtimeAndExitOnly();
    void menuWithExportsShowsAllFourInOrder();
    void captionAndStatusPanels();
    void numLockPanelEmptyWhereUnknown();
    void exportWindowsExistOnce();
    void closingTheMainWindowClosesItsChildrenFirst();
    void programEndsWhenMainClosesWithoutJob();
    void runningJobKeepsTheProgramAlive();
    void realtimeEntryShowsTheJobWindowModally();
    void secondStartAsksTheRunningProgram();
    void frontIsTheJobWindowOrTheMainWindow();
};

void TestMainWindow::deliveredMenuShowsRealtimeAndExitOnly()
{
    mdiMain w(settings(false));
    w.show();
    QCOMPARE(visibleMenuTexts(w), (QStringList{QStringLiteral("실시간 자료전송"), QStringLiteral("종료")}));
    QVERIFY(!w.mnuJung()->isEnabled());
    QVERIFY(!w.mnuJung()->isVisible());
    QVERIFY(!w.munJungJung()->isEnabled());
    QVERIFY(!w.munJungJung()->isVisible());
    QVERIFY(w.munReal()->isEnabled());
    QVERIFY(w.mnuExit()->isEnabled());
    // No submenus, shortcuts or checks.
    for (QAction *a : w.menuBar()->actions()) {
        QVERIFY(!a->menu());
        QVERIFY(a->shortcut().isEmpty());
        QVERIFY(!a->isCheckable());
    }
    w.close();
}

void TestMainWindow::menuWithExportsShowsAllFourInOrder()
{
    mdiMain w(settings(true));
    w.show();
    QCOMPARE(visibleMenuTexts(w),
             (QStringList{QStringLiteral("실시간 자료전송"), QStringLiteral("정산 자료 전송"),
                          QStringLiteral("정정 자료 전송"), QStringLiteral("종료")}));
    QCOMPARE(w.menuBar()->actions().value(1), w.mnuJung());
    QCOMPARE(w.mnuJung()->objectName(), QStringLiteral("mnuJung"));
    QCOMPARE(w.munJungJung()->objectName(), QStringLiteral("munJungJung"));
    QVERIFY(w.mnuJung()->isEnabled());
    QVERIFY(w.munJungJung()->isEnabled());
    w.close();
}

void TestMainWindow::captionAndStatusPanels()
{
    Clock::setNowForTesting([] { return QDateTime(QDate(2010, 1, 22), QTime(9, 0)); });
    mdiMain w(settings(false));
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("관리공사 자료 전송"));
    QCOMPARE(w.sbrState()->objectName(), QStringLiteral("sbrState"));
    QVERIFY(w.panel(1) && w.panel(2) && w.panel(3) && w.panel(4));
    QVERIFY(!w.panel(0) && !w.panel(5));
    QCOMPARE(w.panel(1)->text(), QString());
    QCOMPARE(w.panel(2)->text(), QString());
    QCOMPARE(w.panel(4)->text(), QStringLiteral("2010-01-22"));
    // The date follows the clock (a run over midnight).
    Clock::setNowForTesting([] { return QDateTime(QDate(2010, 1, 23), QTime(0, 0, 1)); });
    QTRY_COMPARE(w.panel(4)->text(), QStringLiteral("2010-01-23"));
    // Panel 1 is the export windows' message panel.
    setStatusPanel1(QStringLiteral("조회중"));
    QCOMPARE(w.panel(1)->text(), QStringLiteral("조회중"));
    setStatusPanel1(QString());
    QCOMPARE(w.panel(1)->text(), QString());
    w.close();
}

void TestMainWindow::numLockPanelEmptyWhereUnknown()
{
    // Offscreen there is no keyboard state to read: the panel stays empty.
    QVERIFY(!numLockState().has_value());
    mdiMain w(settings(false));
    w.refreshIndicators();
    QCOMPARE(w.panel(3)->text(), QString());
    w.close();
}

void TestMainWindow::exportWindowsExistOnce()
{
    mdiMain w(settings(true));
    w.show();
    w.mnuJung()->trigger();
    QWidget *first = w.exportWindow(mdiMain::ExportWindow::Settlement);
    QVERIFY(first);
    QCOMPARE(m_made, 1);
    w.munJungJung()->trigger();
    QCOMPARE(m_made, 2);
    QCOMPARE(w.mdiArea()->activeSubWindow()->widget(), w.exportWindow(mdiMain::ExportWindow::Correction));
    // Choosing the open entry again brings the same window to the front.
    w.mnuJung()->trigger();
    QCOMPARE(m_made, 2);
    QCOMPARE(w.exportWindow(mdiMain::ExportWindow::Settlement), first);
    QCOMPARE(w.mdiArea()->activeSubWindow()->widget(), first);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
    // A closed window is made anew from the menu.
    w.mdiArea()->activeSubWindow()->close();
    QTRY_VERIFY(!w.exportWindow(mdiMain::ExportWindow::Settlement));
    QCOMPARE(m_closes, QStringList{QStringLiteral("STD24")});
    w.mnuJung()->trigger();
    QCOMPARE(m_made, 3);
    QVERIFY(w.exportWindow(mdiMain::ExportWindow::Settlement));
    w.close();
}

void TestMainWindow::closingTheMainWindowClosesItsChildrenFirst()
{
    mdiMain w(settings(true));
    w.show();
    w.mnuJung()->trigger();
    w.munJungJung()->trigger();
    w.setPanel1(QStringLiteral("변환중"));
    QSignalSpy end(&Lifetime::instance(), &Lifetime::endRequested);
    w.mnuExit()->trigger();
    QCOMPARE(m_closes.size(), 2);
    QVERIFY(m_closes.contains(QStringLiteral("STD24")) && m_closes.contains(QStringLiteral("STD25")));
    QCOMPARE(w.panel(1)->text(), QString());
    QVERIFY(!w.isVisible());
    QCOMPARE(end.count(), 1);
}

void TestMainWindow::programEndsWhenMainClosesWithoutJob()
{
    QSignalSpy end(&Lifetime::instance(), &Lifetime::endRequested);
    {
        mdiMain w(settings(false));
        w.show();
        QCOMPARE(end.count(), 0);
        // The job window opened and closed for real: it is no longer loaded.
        frmDown *job = frmDown::obtain(w.settings());
        QVERIFY(job->isLoaded());
        job->show();
        job->close();
        QVERIFY(!job->isLoaded());
        QCOMPARE(end.count(), 0);
        w.close();
        QCOMPARE(end.count(), 1);
    }
    QCOMPARE(end.count(), 1);
}

void TestMainWindow::runningJobKeepsTheProgramAlive()
{
    QSignalSpy end(&Lifetime::instance(), &Lifetime::endRequested);
    mdiMain w(settings(false));
    w.show();
    frmDown *job = frmDown::obtain(w.settings());
    job->show();
    job->cmdStart->click();
    QVERIFY(!job->isVisible());
    QVERIFY(tray::isTrayWindowLoaded());
    // "종료" closes only the main window; the job and its icon stay.
    w.mnuExit()->trigger();
    QVERIFY(!w.isVisible());
    QCOMPARE(end.count(), 0);
    QVERIFY(job->isLoaded());
    QVERIFY(job->tmrTran->isActive());
    QVERIFY(tray::isTrayWindowLoaded());
    // The job window's own exit ends the program.
    tray::mRestore_Click();
    QVERIFY(job->isVisible());
    QTest::keyClick(job, Qt::Key_F4);
    QVERIFY(!job->isLoaded());
    QCOMPARE(end.count(), 1);
    QVERIFY(!tray::isTrayWindowLoaded());
}

void TestMainWindow::realtimeEntryShowsTheJobWindowModally()
{
    mdiMain w(settings(false));
    w.show();
    QWidget *modal = nullptr;
    bool visibleInside = false;
    QTimer::singleShot(0, this, [&] {
        modal = QApplication::activeModalWidget();
        visibleInside = frmDown::instance() && frmDown::instance()->isVisible();
        frmDown::instance()->cmdStart->click(); // hides it: the modal call returns
    });
    w.munReal()->trigger();
    QVERIFY(frmDown::instance());
    QCOMPARE(modal, frmDown::instance());
    QVERIFY(visibleInside);
    QVERIFY(!frmDown::instance()->isVisible());
    QVERIFY(frmDown::instance()->JobStarted());
    QVERIFY(!QApplication::activeModalWidget());
    frmDown::instance()->cmdExit_Click();
    w.close();
}

void TestMainWindow::secondStartAsksTheRunningProgram()
{
    const QString ini = m_dir.filePath(QStringLiteral("gongsa.ini"));
    QCOMPARE(SingleInstance::serverNameFor(ini), SingleInstance::serverNameFor(m_dir.filePath(QStringLiteral("./gongsa.ini"))));
    QVERIFY(SingleInstance::serverNameFor(ini) != SingleInstance::serverNameFor(m_dir.filePath(QStringLiteral("other.ini"))));

    SingleInstance second(ini);
    QVERIFY(!second.forwardToRunning(200)); // nobody runs yet
    SingleInstance running(ini);
    QVERIFY(running.listen());
    QSignalSpy asked(&running, &SingleInstance::activationRequested);
    SingleInstance third(ini);
    QVERIFY(third.forwardToRunning());
    QTRY_COMPARE(asked.count(), 1);
    // Another settings file is another program.
    SingleInstance elsewhere(m_dir.filePath(QStringLiteral("other.ini")));
    QVERIFY(!elsewhere.forwardToRunning(200));
}

void TestMainWindow::frontIsTheJobWindowOrTheMainWindow()
{
    auto *w = new mdiMain(settings(false));
    w->show();
    frmDown *job = frmDown::obtain(w->settings());
    job->show();
    job->cmdStart->click();
    QVERIFY(!job->isVisible());
    // The main window is open: it comes to the front, the job stays in the tray.
    bringRunningProgramToFront();
    QVERIFY(!job->isVisible());
    QVERIFY(w->isVisible());
    // With the main window gone the running job window comes back.
    w->close();
    delete w;
    QVERIFY(!mdiMain::instance());
    bringRunningProgramToFront();
    QVERIFY(job->isVisible());
    QVERIFY(!job->isModal());
    job->cmdExit_Click();
    QVERIFY(!job->isLoaded());
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
