#pragma once

#include <QDate>
#include <QString>

namespace gongsa {

// The daily transmission log: every line the job logs, with its date and time
// and, for a failure, the reason, so an operator can see later what was sent
// and why something failed. One UTF-8 file per day in the log folder
// ("realtime-YYYYMMDD.log"), appended and flushed line by line.
//
// A log folder that cannot be written never stops the job: the problem is
// reported once on stderr and through problem(), and every later line tries
// again.
class TransmissionLog {
public:
    explicit TransmissionLog(QString folder);

    static QString fileNameFor(const QDate &day);
    QString folder() const { return m_folder; }

    // One entry: "yyyy-MM-dd HH:mm:ss<TAB>line" and, when given, "<TAB>detail".
    // Returns false when it could not be written.
    bool write(const QString &line, const QString &detail = QString());

    // Why the last write failed; empty while writing works.
    QString problem() const { return m_problem; }

    // A database or driver text with any "PWD=..." part blanked out, so a
    // password never reaches the log.
    static QString scrub(const QString &text);

private:
    QString m_folder;
    QString m_problem;
    bool m_reported = false;
};

} // namespace gongsa
