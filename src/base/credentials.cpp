#include "base/credentials.h"
#include "base/error.h"
#include "base/settings.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include <memory>

#include <qt6keychain/keychain.h>

namespace gongsa {

namespace {

const QString kService = QStringLiteral("gongsa");

std::chrono::milliseconds &storeTimeout()
{
    static std::chrono::milliseconds t{120000};
    return t;
}

// Passwords already read from the store, by entry. Only in memory: every
// store read spins an event loop, which must not happen on each connection.
QHash<QString, QString> &storeCache()
{
    static QHash<QString, QString> c;
    return c;
}

QString noStoreLine(const QString &reason)
{
    QString why = reason.simplified();
    if (!why.isEmpty())
        why = QStringLiteral(" (") + why + u')';
    return QStringLiteral("자격 증명 저장소가 응답하지 않습니다%1. 비밀번호는 평문으로 저장하지 않습니다: "
                          "설정 database/password_file 에 소유자만 읽을 수 있는 비밀번호 파일을 지정하십시오.")
        .arg(why);
}

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Runs one keychain job to its end or to the time-out. The job deletes itself
// when it finishes, even after we stopped waiting; what it reports goes into
// a shared outcome, so a late answer touches nothing of ours that is gone.
std::shared_ptr<JobOutcome> runJob(QKeychain::Job *job, bool readText)
{
    auto outcome = std::make_shared<JobOutcome>();
    auto loop = std::make_shared<QEventLoop>();
    std::weak_ptr<QEventLoop> weakLoop = loop;
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, weakLoop, readText](QKeychain::Job *j) {
        outcome->finished = true;
        outcome->error = j->error();
        outcome->errorString = j->errorString();
        if (readText && j->error() == QKeychain::NoError)
            outcome->text = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
        if (auto l = weakLoop.lock())
            l->quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, loop.get(), &QEventLoop::quit);
    timer.start(storeTimeout());
    job->start();
    if (!outcome->finished)
        loop->exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}

void throwUnlessAnswered(const JobOutcome &o, const QString &key)
{
    if (!o.finished)
        throw Error(noStoreLine(QStringLiteral("%1초 안에 답이 없음").arg(storeTimeout().count() / 1000)),
                    Error::Kind::Settings);
    switch (o.error) {
    case QKeychain::NoError:
        return;
    case QKeychain::EntryNotFound:
        throw Error(QStringLiteral("자격 증명 저장소에 %1 의 비밀번호가 없습니다: "
                                   "'gongsactl password set' 으로 저장하거나 설정 database/password_file 을 지정하십시오.")
                        .arg(key),
                    Error::Kind::Settings);
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        throw Error(QStringLiteral("자격 증명 저장소가 %1 의 비밀번호를 내주지 않았습니다 (%2).")
                        .arg(key, o.errorString.simplified()),
                    Error::Kind::Settings);
    default:
        throw Error(noStoreLine(o.errorString), Error::Kind::Settings);
    }
}

QString readPasswordFile(const QString &file)
{
    const QFileInfo fi(file);
    if (!fi.exists())
        throw Error(QStringLiteral("설정 database/password_file 의 파일이 없습니다: %1").arg(file), Error::Kind::Settings);
    if (!fi.isFile())
        throw Error(QStringLiteral("설정 database/password_file 이 파일이 아닙니다: %1").arg(file), Error::Kind::Settings);
    // Anyone but the owner who may read (or replace) it makes it no secret.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (fi.permissions() & others)
        throw Error(QStringLiteral("설정 database/password_file 의 파일을 소유자 말고도 읽거나 바꿀 수 있어 쓰지 않습니다 "
                                   "(chmod 600 으로 소유자만 읽게 하십시오): %1")
                        .arg(file),
                    Error::Kind::Settings);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("설정 database/password_file 의 파일을 읽을 수 없습니다: %1").arg(file), Error::Kind::Settings);
    // The first line is the password; a final line break is no part of it.
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        throw Error(QStringLiteral("설정 database/password_file 의 파일이 비어 있습니다: %1").arg(file), Error::Kind::Settings);
    return QString::fromUtf8(line);
}

} // namespace

void setCredentialStoreTimeout(std::chrono::milliseconds timeout)
{
    storeTimeout() = timeout;
}

QString credentialKey(const Settings &settings)
{
    return settings.login() + u'@' + settings.require(QStringLiteral("database/server")) + u'/' + settings.databaseName();
}

QString readPassword(const Settings &settings)
{
    const QString file = settings.passwordFile();
    if (!file.isEmpty())
        return readPasswordFile(file);
    const QString key = credentialKey(settings);
    const auto cached = storeCache().constFind(key);
    if (cached != storeCache().constEnd())
        return *cached;
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(key);
    const auto outcome = runJob(job, true);
    throwUnlessAnswered(*outcome, key);
    storeCache().insert(key, outcome->text);
    return outcome->text;
}

void storePassword(const Settings &settings, const QString &password)
{
    const QString key = credentialKey(settings);
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(key);
    job->setTextData(password);
    const auto outcome = runJob(job, false);
    throwUnlessAnswered(*outcome, key);
    storeCache().insert(key, password);
}

} // namespace gongsa
