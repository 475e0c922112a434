// Tray residency against a real X server: Xvfb with trayer's XEmbed tray and
// openbox as the window manager. Each run starts its own display; without
// Xvfb, trayer or openbox installed the tests skip.

#include "tray/frmtray.h"
#include "tray/tray.h"
#include "tray/trayinternal.h"
#include "x11probe.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace gongsa;

namespace {

QString g_skipReason;
pid_t g_xvfb = 0;
pid_t g_openbox = 0;
pid_t g_trayer = 0;

// Starts a program that dies with this test process.
pid_t spawn(const std::string &program, std::initializer_list<const char *> args)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const char *a : args)
        argv.push_back(const_cast<char *>(a));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

void stop(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = 0;
}

std::string tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

pid_t startTrayer()
{
    return spawn(tool("trayer"), {"--edge", "bottom", "--align", "right", "--widthtype", "pixel",
                                  "--width", "120", "--heighttype", "pixel", "--height", "24",
                                  "--SetDockType", "true", "--SetPartialStrut", "true"});
}

// One Xvfb on a display number of its own; -displayfd tells when it takes
// connections. A number taken by another server (another test run) makes that
// Xvfb give up, and the next number is tried.
bool startXvfb(int number)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const std::string fd = std::to_string(fds[1]);
    const std::string display = ":" + std::to_string(number);
    g_xvfb = fork();
    if (g_xvfb == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string xvfb = tool("Xvfb");
        execl(xvfb.c_str(), xvfb.c_str(), display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
              "1024x768x24", "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // The number arrives, then the newline once the server takes connections.
    std::string reported;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        reported += c;
    close(fds[0]);
    setenv("DISPLAY", display.c_str(), 1);
    if (c == '\n' && std::atoi(reported.c_str()) == number && x11probe::canConnect())
        return true;
    stop(g_xvfb);
    return false;
}

// Xvfb, then the window manager and the tray.
bool startDisplay()
{
    for (const char *name : {"Xvfb", "trayer", "openbox"}) {
        if (tool(name).empty()) {
            g_skipReason = QStringLiteral("%1 is not installed").arg(QLatin1String(name));
            return false;
        }
    }
    const int first = 200 + int(getpid() % 500);
    bool started = false;
    for (int number = first; number < first + 10 && !started; ++number)
        started = startXvfb(number);
    if (!started) {
        g_skipReason = QStringLiteral("Xvfb did not start");
        return false;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");  // the XEmbed tray, not a StatusNotifierItem host
    const std::string home = QDir::tempPath().toStdString();
    setenv("XDG_CONFIG_HOME", home.c_str(), 0);
    g_openbox = spawn(tool("openbox"), {"--sm-disable"});
    g_trayer = startTrayer();
    return true;
}

QIcon greenIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

class JobWindow : public QWidget {
public:
    JobWindow()
    {
        setWindowTitle(QStringLiteral("실시산 자료 전송 작업"));
        setWindowIcon(greenIcon());
        resize(400, 300);
    }
    void start()
    {
        tray::HookJobWindow(this);
        hide();
        tray::loadTrayWindow(this);
    }
};

} // namespace

class TestTrayX11 : public QObject {
    Q_OBJECT

    QList<tray::detail::TrayIconAdd> m_adds;

    // Starts the job with a tray present; the icon, or null after a failure.
    QSystemTrayIcon *startInTheTray(JobWindow &job)
    {
        if (!QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
            return nullptr;
        job.show();
        job.start();
        if (m_adds.size() != 1)
            return nullptr;
        return tray::trayWindow()->trayIcon();
    }

private slots:
    void initTestCase()
    {
        if (!g_skipReason.isEmpty())
            return;
        // trayer owns the tray selection before its "MANAGER" notice reaches
        // Qt; an icon made in between is embedded twice.
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        QTest::qWait(500);
    }
    void init()
    {
        if (!g_skipReason.isEmpty())
            QSKIP(qPrintable(g_skipReason));
        m_adds.clear();
        tray::detail::setAddObserver([this](const tray::detail::TrayIconAdd &a) { m_adds.append(a); });
    }
    void cleanup()
    {
        tray::unloadTrayWindow();
        tray::UnhookJobWindow(nullptr);
        tray::detail::setAddObserver({});
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void aRealTrayGivesTheIconsRectangle()
    {
        JobWindow job;
        QSystemTrayIcon *icon = startInTheTray(job);
        QVERIFY(icon);
        // Embedded into trayer's strip at the bottom right of the 1024 x 768
        // screen (the icon sits at 0,0 until trayer has taken it).
        const QRect strip(1024 - 120, 768 - 24, 120, 24);
        QTRY_VERIFY2_WITH_TIMEOUT(strip.contains(icon->geometry()),
                                  qPrintable(QStringLiteral("icon at %1,%2 %3x%4")
                                                 .arg(icon->geometry().x()).arg(icon->geometry().y())
                                                 .arg(icon->geometry().width())
                                                 .arg(icon->geometry().height())),
                                  10000);
        const QRect geometry = icon->geometry();
        QVERIFY(strip.contains(geometry));
        QCOMPARE(tray::GetTrayRect(), geometry);
        QCOMPARE(m_adds.size(), 1);
    }

    void withoutATrayIconThePanelsCorner()
    {
        // No tray window: the panel strip that trayer's strut takes from the
        // work area, as openbox reports it.
        QScreen *screen = QGuiApplication::primaryScreen();
        QTRY_VERIFY_WITH_TIMEOUT(screen->availableGeometry().height() < 768, 10000);
        const QRect available = screen->availableGeometry();
        QCOMPARE(tray::GetTrayRect(), QRect(1024 - 20, 768 - 20, 20, 20));
        QCOMPARE(available.bottom() + 1, 768 - 24);
    }

    void aRestartedTrayBringsTheIconAndBalloonBack()
    {
        JobWindow job;
        QSystemTrayIcon *icon = startInTheTray(job);
        QVERIFY(icon);
        QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), 10000);

        stop(g_trayer);
        QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), 10000);
        g_trayer = startTrayer();
        QTRY_COMPARE_WITH_TIMEOUT(m_adds.size(), 2, 10000);
        QCOMPARE(m_adds.last().balloonTitle, QStringLiteral("안녕하세요"));
        QTRY_VERIFY_WITH_TIMEOUT(!icon->geometry().isEmpty(), 10000);
    }

    void minimiseUnderAWindowManager()
    {
        JobWindow job;
        job.show();
        QVERIFY(QTest::qWaitForWindowExposed(&job));
        job.start();
        tray::mRestore_Click();
        QVERIFY(QTest::qWaitForWindowExposed(&job));
        const unsigned long id = job.winId();
        QTRY_COMPARE_WITH_TIMEOUT(x11probe::wmState(id), QStringLiteral("normal"), 5000);

        for (int round = 0; round < 2; ++round) {
            // The window manager iconifies it; the hook withdraws it: no
            // taskbar entry, nothing left on the screen, and it stays so.
            QVERIFY(x11probe::iconify(id));
            QTRY_VERIFY_WITH_TIMEOUT(!job.isVisible(), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(x11probe::wmState(id), QString(), 5000);
            QTest::qWait(300);
            QCOMPARE(x11probe::mapState(id), QStringLiteral("unmapped"));
            QCOMPARE(x11probe::wmState(id), QString());

            // Back from the tray; the second round as the main menu shows it.
            if (round == 0)
                tray::mRestore_Click();
            else
                job.show();
            QTRY_COMPARE_WITH_TIMEOUT(x11probe::mapState(id), QStringLiteral("viewable"), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(x11probe::wmState(id), QStringLiteral("normal"), 5000);
            QVERIFY(job.isVisible());
            QVERIFY(!job.isMinimized());
            // Qt reads WM_STATE when it hears of a change, not the value the
            // change carried: an iconify right behind the restore would be
            // taken for no change at all. The expose comes after the window
            // manager's WM_STATE, so waiting for it lets Qt catch up.
            QTRY_VERIFY_WITH_TIMEOUT(job.windowHandle()->isExposed(), 5000);
        }
    }
};

int main(int argc, char **argv)
{
    if (!startDisplay()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (g_skipReason.isEmpty())
            g_skipReason = QStringLiteral("no X server for the tray");
    }
    int rc;
    {
        QApplication app(argc, argv);
        app.setQuitOnLastWindowClosed(false);
        TestTrayX11 test;
        rc = QTest::qExec(&test, argc, argv);
    }
    stop(g_trayer);
    stop(g_openbox);
    stop(g_xvfb);
    return rc;
}

#include "test_tray_x11.moc"
