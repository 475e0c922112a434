#pragma once

// The real gongsactl binary, run to its end: exit status and both outputs.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace gongsa::test {

inline QString gongsactlPath()
{
    return QStringLiteral(GONGSA_BIN_DIR "/gongsactl");
}

struct CtlRun {
    int exitCode = -1; // -1: timed out (err says so), -2: crashed
    QString out;
    QString err;
};

// With no standard input; `workDir` empty: this process's own.
inline CtlRun runGongsactl(const QStringList &args, const QString &workDir = QString(),
                           const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                           int timeoutMs = 30000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(gongsactlPath(), args);
    p.closeWriteChannel();
    CtlRun r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("<timed out>");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace gongsa::test
