#include "realtime/pollingcycle.h"
#include "base/error.h"
#include "base/settings.h"
#include "db/mduconn.h"
#include "db/recordset.h"
#include "platform/atomicfile.h"
#include "realtime/makereal.h"
#include "realtime/transmissionlog.h"

#include <QFileInfo>
#include <cmath>
#include <exception>

namespace gongsa {

struct PollingCycle::Impl {
    Impl(CycleHost &h, const Settings &s) : host(h), settings(s), record(s), log(s.logFolder()) {}

    CycleHost &host;
    Settings settings;
    RealtimeRecord record;
    TransmissionLog log;

    QString strSQL;
    std::shared_ptr<Recordset> rsQueue;

    bool inTick = false;
    Outcome outcome = Outcome::Idle;
    QString line;
    QString failure;
    QString file;

    void logLine(const QString &text, const QString &detail)
    {
        line = text;
        host.appendLog(text);
        host.afterAppend();
        log.write(text, detail);
    }
};

namespace {

QString describe(const std::exception &e)
{
    if (const auto *g = dynamic_cast<const Error *>(&e))
        return TransmissionLog::scrub(g->description());
    return TransmissionLog::scrub(QString::fromLocal8Bit(e.what()));
}

QString keyText(const Value &v, const char *column)
{
    if (v.isNull())
        throw Error(QString::fromLatin1(column) + QStringLiteral(": Null 값은 사용할 수 없습니다."), Error::Kind::Conversion);
    return v.toText();
}

// A key part as a signed 16-bit integer; halves go to the even neighbour,
// the rule of the Integer conversion the queue's writers rely on.
qint16 keyInt16(const Value &v, const char *column)
{
    const QString name = QString::fromLatin1(column);
    if (v.isNull())
        throw Error(name + QStringLiteral(": Null 값은 사용할 수 없습니다."), Error::Kind::Conversion);
    const auto d = v.tryDecimal();
    if (!d)
        throw Error(name + QStringLiteral(": 숫자가 아닌 값입니다: '%1'").arg(v.toText()), Error::Kind::Conversion);
    const double r = std::nearbyint(d->toDouble());
    if (!(r >= -32768.0 && r <= 32767.0))
        throw Error(name + QStringLiteral(": -32768 ~ 32767 범위를 벗어난 값입니다: %1").arg(v.toText()),
                    Error::Kind::Conversion);
    return qint16(r);
}

QDateTime keyDateTime(const Value &v, const char *column)
{
    try {
        return v.toDateTime();
    } catch (const Error &e) {
        throw Error(QString::fromLatin1(column) + QStringLiteral(": ") + e.description(), Error::Kind::Conversion);
    }
}

bool hasCurrentRow(const std::shared_ptr<Recordset> &rs)
{
    return rs && rs->isOpen() && !rs->bof() && !rs->eof();
}

} // namespace

PollingCycle::PollingCycle(CycleHost &host, const Settings &settings) : d(std::make_unique<Impl>(host, settings)) {}

PollingCycle::~PollingCycle() = default;

void PollingCycle::cleanUpShare()
{
    try {
        const QString folder = d->settings.realtimeInFolder();
        if (QFileInfo(folder).isDir())
            AtomicFile::removeStaleTempFiles(folder, RealtimeRecord::tempFileGlob());
    } catch (...) {
        // An unreachable share is reported by the first tick that needs it.
    }
}

void PollingCycle::tick()
{
    // A timer that fires inside the message pump must not start a second
    // tick within this one.
    if (d->inTick)
        return;
    struct Guard {
        bool &flag;
        explicit Guard(bool &f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(d->inTick);

    d->outcome = Outcome::Idle;
    d->line.clear();
    d->failure.clear();
    d->file.clear();

    // The queue recordset of this tick; until the query returns there is no
    // row whose key a failure line could name.
    std::shared_ptr<Recordset> queue;
    bool querying = false;
    try {
        if (!d->host.jobRunning())
            return;
        d->host.pumpMessages();

        d->strSQL.clear();
        d->strSQL = QStringLiteral("select top 1 * from s_real_home ") + QStringLiteral("where h_tran = '1' ")
                    + QStringLiteral("order by h_date, h_no, h_seq, h_seq2 ");
        querying = true;
        queue = mduConn::OpenRecordset(Sql(d->strSQL), 1);
        d->rsQueue = queue;

        if (queue->bof() && queue->eof()) {
            d->outcome = Outcome::NothingPending;
            return;
        }

        d->host.setProgressRange(0, 100);
        d->host.setProgressValue(0);
        queue->MoveFirst();

        while (!queue->eof()) {
            const Value vDate = queue->field(QStringLiteral("h_date"));
            const Value vNo = queue->field(QStringLiteral("h_no"));
            const Value vSeq = queue->field(QStringLiteral("h_seq"));
            const Value vSeq2 = queue->field(QStringLiteral("h_seq2"));
            const Value vStamp = queue->field(QStringLiteral("h_datetime"));

            const QString h_date = keyText(vDate, "h_date");
            const QString h_no = keyText(vNo, "h_no");
            const qint16 h_seq = keyInt16(vSeq, "h_seq");
            const qint16 h_seq2 = keyInt16(vSeq2, "h_seq2");
            const QDateTime h_datetime = keyDateTime(vStamp, "h_datetime");

            const RealtimeRecord::Result made = d->record.Make_Real(h_date, h_no, h_seq, h_seq2, h_datetime);
            d->file = made.filePath;

            d->host.setProgressValue(20);
            d->host.pause(50);

            d->strSQL.clear();
            d->strSQL = QStringLiteral("update s_real_home set h_tran = '2' where h_date = ? and h_no = ? and h_seq = ? and h_seq2 = ? ");
            mduConn::ExecuteSql(Sql(d->strSQL, {vDate.toText(), vNo.toText(), vSeq.toText(), vSeq2.toText()}));

            d->host.setProgressValue(50);
            d->host.pause(50);

            const QString sent = vDate.toText() + u'-' + vNo.toText() + u'-' + vSeq.toText() + u'-' + vSeq2.toText()
                                 + QStringLiteral(" - 전송 성공");
            d->outcome = Outcome::Sent;
            d->logLine(sent, made.written ? QFileInfo(made.filePath).fileName()
                                          : QStringLiteral("보낼 자료 없음 (상세 없음 또는 금액·단가 0)"));

            d->host.setProgressValue(70);
            d->host.pause(50);
            d->host.setProgressValue(100);
            d->host.pause(50);

            queue->MoveNext();
            d->host.setProgressValue(0);
        }
    } catch (const std::exception &e) {
        d->outcome = Outcome::Failed;
        d->failure = describe(e);
    } catch (...) {
        d->outcome = Outcome::Failed;
        d->failure = QStringLiteral("알 수 없는 오류");
    }

    if (d->outcome != Outcome::Failed)
        return;
    try {
        if (hasCurrentRow(queue)) {
            const QString failed = queue->field(QStringLiteral("h_date")).toText() + u'-'
                                   + queue->field(QStringLiteral("h_no")).toText() + u'-'
                                   + queue->field(QStringLiteral("h_seq")).toText() + u'-'
                                   + queue->field(QStringLiteral("h_seq2")).toText() + QStringLiteral(" - 전송 실패");
            d->logLine(failed, d->failure);
        } else if (querying && !queue) {
            d->logLine(QStringLiteral("대기열 조회 실패 - ") + d->failure, QString());
        } else {
            d->logLine(QStringLiteral("전송 작업 오류 - ") + d->failure, QString());
        }
    } catch (...) {
        // The window failed to show the line; the next tick goes on regardless.
    }
}

PollingCycle::Outcome PollingCycle::lastOutcome() const { return d->outcome; }
QString PollingCycle::lastLine() const { return d->line; }
QString PollingCycle::lastFailure() const { return d->failure; }
QString PollingCycle::lastFile() const { return d->file; }
std::shared_ptr<Recordset> &PollingCycle::rsQueue() { return d->rsQueue; }
QString PollingCycle::logProblem() const { return d->log.problem(); }

} // namespace gongsa
