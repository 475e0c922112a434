#include "base/credentials.h"
#include "base/error.h"
#include "base/settings.h"

#include <QFile>
#include <QFileInfo>

namespace gongsa {

QString readPassword(const Settings &settings)
{
    const QString file = settings.passwordFile();
    if (!file.isEmpty()) {
        QFile f(file);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther
            | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!f.exists())
            throw Error(QStringLiteral("설정 database/password_file 의 파일이 없습니다: %1").arg(file), Error::Kind::Settings);
        if (f.permissions() & others)
            throw Error(QStringLiteral("설정 database/password_file 의 파일은 소유자만 읽을 수 있어야 합니다 (chmod 600): %1").arg(file),
                        Error::Kind::Settings);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("설정 database/password_file 의 파일을 읽을 수 없습니다: %1").arg(file), Error::Kind::Settings);
        QString pw = QString::fromUtf8(f.readAll());
        while (pw.endsWith(u'\n') || pw.endsWith(u'\r'))
            pw.chop(1);
        return pw;
    }
    throw Error(QStringLiteral("비밀번호를 읽을 수 없습니다: 자격 증명 저장소가 응답하지 않습니다. "
                               "database/password_file 에 소유자만 읽을 수 있는 비밀번호 파일을 지정하십시오."),
                Error::Kind::Settings);
}

void storePassword(const Settings &, const QString &)
{
    throw Error(QStringLiteral("자격 증명 저장소가 응답하지 않습니다. database/password_file 을 사용하십시오."),
                Error::Kind::Settings);
}

} // namespace gongsa
