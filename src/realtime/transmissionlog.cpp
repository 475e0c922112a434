#include "realtime/transmissionlog.h"
#include "base/clock.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace gongsa {

TransmissionLog::TransmissionLog(QString folder) : m_folder(std::move(folder)) {}

QString TransmissionLog::fileNameFor(const QDate &day)
{
    return QStringLiteral("realtime-") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

QString TransmissionLog::scrub(const QString &text)
{
    static const QRegularExpression pwd(QStringLiteral("(PWD\\s*=)[^;]*"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString s = text;
    s.replace(pwd, QStringLiteral("\\1***"));
    return s;
}

namespace {
QString oneLine(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    s.replace(u'\t', u' ');
    return s;
}
} // namespace

bool TransmissionLog::write(const QString &line, const QString &detail)
{
    const QDateTime now = Clock::now();
    QString entry = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\t' + oneLine(line);
    if (!detail.isEmpty())
        entry += u'\t' + oneLine(scrub(detail));
    entry += u'\n';

    QString failure;
    if (m_folder.isEmpty()) {
        failure = QStringLiteral("전송 기록 폴더가 설정되어 있지 않습니다.");
    } else if (!QDir().mkpath(m_folder)) {
        failure = QStringLiteral("전송 기록 폴더를 만들 수 없습니다: %1").arg(QDir::toNativeSeparators(m_folder));
    } else {
        QFile f(QDir(m_folder).filePath(fileNameFor(now.date())));
        const QByteArray bytes = entry.toUtf8();
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            failure = QStringLiteral("전송 기록 파일을 열 수 없습니다: %1 (%2)")
                          .arg(QDir::toNativeSeparators(f.fileName()), f.errorString());
        else if (f.write(bytes) != bytes.size() || !f.flush())
            failure = QStringLiteral("전송 기록 파일에 쓸 수 없습니다: %1 (%2)")
                          .arg(QDir::toNativeSeparators(f.fileName()), f.errorString());
    }

    if (failure.isEmpty()) {
        m_problem.clear();
        m_reported = false;
        return true;
    }
    m_problem = failure;
    if (!m_reported) {
        m_reported = true;
        const QByteArray msg = (QStringLiteral("gongsa: ") + failure + u'\n').toLocal8Bit();
        std::fputs(msg.constData(), stderr);
        std::fflush(stderr);
    }
    return false;
}

} // namespace gongsa
