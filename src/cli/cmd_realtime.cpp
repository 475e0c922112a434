#include "cli/command.h"
#include "db/mduconn.h"
#include "realtime/pollingcycle.h"
#include "realtime/senderlock.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <csignal>

namespace gongsa::cli {

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void requestStop(int)
{
    g_stopRequested = 1;
}

// The job without a window: always running, its log is standard output.
class ConsoleHost final : public CycleHost {
public:
    explicit ConsoleHost(QTextStream &out) : m_out(out) {}
    bool jobRunning() const override { return true; }
    void pumpMessages() override { QCoreApplication::processEvents(); }
    void appendLog(const QString &line) override
    {
        m_out << line << '\n';
        m_out.flush();
    }
    void afterAppend() override {}
    void setProgressRange(int, int) override {}
    void setProgressValue(int) override {}
    void pause(int ms) override { QThread::msleep(ulong(ms)); }

private:
    QTextStream &m_out;
};

int runRealtime(Context &ctx)
{
    bool once = false;
    for (const QString &a : std::as_const(ctx.args)) {
        if (a == u"--once") {
            once = true;
        } else {
            ctx.err << "usage: gongsactl [--config FILE] realtime [--once]\n";
            return 2;
        }
    }

    const Settings settings = ctx.settings();
    mduConn::configure(settings.connectionSettings());

    SenderLock lock(settings.iniPath());
    if (!lock.tryAcquire()) {
        ctx.err << lock.refusal() << '\n';
        return 1;
    }

    ConsoleHost host(ctx.out);
    PollingCycle cycle(host, settings);
    cycle.cleanUpShare();

    if (once) {
        cycle.tick();
        return cycle.lastOutcome() == PollingCycle::Outcome::Failed ? 1 : 0;
    }

    g_stopRequested = 0;
    auto previousInt = std::signal(SIGINT, requestStop);
    auto previousTerm = std::signal(SIGTERM, requestStop);

    ctx.err << "실시간 자료 전송 작업을 시작합니다. 끝내려면 Ctrl+C 를 누르세요.\n";
    ctx.err.flush();

    QTimer tmrTran;
    tmrTran.setInterval(3000);
    QObject::connect(&tmrTran, &QTimer::timeout, [&cycle] { cycle.tick(); });

    // A signal only raises the flag; the stop takes effect here, between
    // ticks, so a tick under way is always finished.
    QTimer stopWatch;
    stopWatch.setInterval(100);
    QObject::connect(&stopWatch, &QTimer::timeout, [&tmrTran] {
        if (g_stopRequested) {
            tmrTran.stop();
            QCoreApplication::quit();
        }
    });

    tmrTran.start();
    stopWatch.start();
    QCoreApplication::exec();

    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    ctx.err << "실시간 자료 전송 작업을 끝냈습니다.\n";
    return 0;
}

const Registration reg("realtime", "realtime [--once]", &runRealtime);

} // namespace

} // namespace gongsa::cli
