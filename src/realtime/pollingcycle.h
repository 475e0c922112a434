#pragma once

#include <QString>
#include <memory>

namespace gongsa {

class Settings;
class Recordset;

// What the job window (or the command-line job) supplies to one tick.
class CycleHost {
public:
    virtual ~CycleHost() = default;
    // The job is running: the start button "전송" is disabled.
    virtual bool jobRunning() const = 0;
    // Let pending window messages run once.
    virtual void pumpMessages() = 0;
    // The log grid: a new last row, then the after-append call.
    virtual void appendLog(const QString &line) = 0;
    virtual void afterAppend() = 0;
    // The progress bar.
    virtual void setProgressRange(int minimum, int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    // Block the thread for `ms` milliseconds (the cycle's fixed pauses).
    virtual void pause(int ms) = 0;
};

// One tick of the real-time job: the oldest pending queue row becomes its
// file on the receiving share, is marked sent and logged. Shared by the job
// window's timer and by `gongsactl realtime`.
class PollingCycle {
public:
    PollingCycle(CycleHost &host, const Settings &settings);
    ~PollingCycle();

    // Remove temporary files a crash left on the share; call when the job starts.
    void cleanUpShare();
    // One tick (tmrTran_Timer). Never throws.
    void tick();

    enum class Outcome { Idle, NothingPending, Sent, Failed };
    // What the last tick did, and the log line it wrote (empty when none).
    Outcome lastOutcome() const;
    QString lastLine() const;
    // Why the last tick failed (the error's description); empty unless Failed.
    QString lastFailure() const;
    // The file the last tick wrote; empty when none.
    QString lastFile() const;

    // The window's one queue recordset (rsQueue), shared with its query
    // console: each working tick replaces it with its queue query's result.
    std::shared_ptr<Recordset> &rsQueue();

    // Why the daily transmission log could not be written; empty while it works.
    QString logProblem() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace gongsa
