#include "base/settings.h"
#include "base/credentials.h"
#include "base/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace gongsa {

namespace {
QString defaultDriver()
{
#ifdef Q_OS_WIN
    return QStringLiteral("SQL Server");
#else
    return QStringLiteral("FreeTDS");
#endif
}

QString defaultExportRoot()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/GONGSA");
#else
    return QDir::homePath() + QStringLiteral("/GONGSA");
#endif
}
} // namespace

Settings::Settings(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath()),
      m_ini(std::make_shared<QSettings>(m_path, QSettings::IniFormat))
{
}

QString Settings::locate(const QString &explicitPath)
{
    if (!explicitPath.isEmpty())
        return QFileInfo(explicitPath).absoluteFilePath();
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/gongsa.ini");
    if (QFileInfo::exists(beside))
        return beside;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (!dir.isEmpty())
        return QDir(dir).filePath(QStringLiteral("gongsa.ini"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("gongsa/gongsa.ini"));
}

Settings Settings::load(const QString &iniPath)
{
    const QFileInfo fi(iniPath);
    if (!fi.exists())
        throw Error(QStringLiteral("설정 파일이 없습니다: %1").arg(fi.absoluteFilePath()), Error::Kind::Settings);
    if (!fi.isFile() || !fi.isReadable())
        throw Error(QStringLiteral("설정 파일을 읽을 수 없습니다: %1").arg(fi.absoluteFilePath()), Error::Kind::Settings);
    Settings s(iniPath);
    if (s.m_ini->status() != QSettings::NoError)
        throw Error(QStringLiteral("설정 파일의 형식이 잘못되었습니다: %1").arg(fi.absoluteFilePath()), Error::Kind::Settings);
    return s;
}

Settings Settings::fromFile(const QString &iniPath)
{
    return Settings(iniPath);
}

QString Settings::iniDir() const
{
    return QFileInfo(m_path).absolutePath();
}

QString Settings::resolvePath(const QString &path) const
{
    if (path.isEmpty())
        return QString();
    QString p = path;
    if (p.startsWith(QStringLiteral("~/")))
        p = QDir::homePath() + p.mid(1);
    // A UNC path (\\server\share) is absolute as it stands.
    if (p.startsWith(QStringLiteral("\\\\")) || p.startsWith(QStringLiteral("//")))
        return p;
    return QDir::cleanPath(QDir(iniDir()).absoluteFilePath(p));
}

QString Settings::value(const QString &key, const QString &fallback) const
{
    const QVariant v = m_ini->value(key);
    if (!v.isValid())
        return fallback;
    // QSettings splits a value with commas into a list; the settings are plain text.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", ")).trimmed();
    return v.toString().trimmed();
}

QString Settings::require(const QString &key) const
{
    const QString v = value(key);
    if (v.isEmpty())
        throw Error(QStringLiteral("설정 %1 이(가) 비어 있습니다 (%2).").arg(key, m_path), Error::Kind::Settings);
    return v;
}

void Settings::setValue(const QString &key, const QString &v)
{
    m_ini->setValue(key, v);
}

void Settings::sync()
{
    m_ini->sync();
    if (m_ini->status() != QSettings::NoError)
        throw Error(QStringLiteral("설정 파일을 쓸 수 없습니다: %1").arg(m_path), Error::Kind::Settings);
}

BackendKind Settings::backend() const
{
    const QString b = value(QStringLiteral("database/backend"), QStringLiteral("sqlite")).toLower();
    if (b == u"sqlite")
        return BackendKind::Sqlite;
    if (b == u"odbc")
        return BackendKind::Odbc;
    throw Error(QStringLiteral("설정 database/backend 의 값 '%1' 을(를) 알 수 없습니다 (sqlite 또는 odbc).").arg(b),
                Error::Kind::Settings);
}

QString Settings::sqliteFile() const
{
    return resolvePath(value(QStringLiteral("database/file"), QStringLiteral("auction.sqlite")));
}

QString Settings::server() const { return value(QStringLiteral("database/server")); }
QString Settings::databaseName() const { return value(QStringLiteral("database/name"), QStringLiteral("tolvix")); }
QString Settings::login() const { return value(QStringLiteral("database/login"), QStringLiteral("tolvixo")); }
QString Settings::odbcDriver() const { return value(QStringLiteral("database/driver"), defaultDriver()); }
QString Settings::passwordFile() const { return resolvePath(value(QStringLiteral("database/password_file"))); }

ConnectionSettings Settings::connectionSettings() const
{
    ConnectionSettings c;
    c.backend = backend();
    if (c.backend == BackendKind::Sqlite) {
        c.sqliteFile = sqliteFile();
    } else {
        c.server = require(QStringLiteral("database/server"));
        c.odbcDriver = odbcDriver();
        c.database = databaseName();
        c.login = login();
        const Settings self = *this;
        c.password = [self]() { return readPassword(self); };
    }
    return c;
}

QString Settings::share() const { return value(QStringLiteral("realtime/share")); }

QString Settings::realtimeInFolder() const
{
    const QString s = require(QStringLiteral("realtime/share"));
    if (s.startsWith(QStringLiteral("\\\\")))
        return s + QStringLiteral("\\in");
    return QDir(resolvePath(s)).filePath(QStringLiteral("in"));
}

QString Settings::exportRoot() const
{
    const QString r = value(QStringLiteral("export/root"));
    return r.isEmpty() ? defaultExportRoot() : resolvePath(r);
}

QString Settings::settlementFolder() const { return QDir(exportRoot()).filePath(QStringLiteral("정산")); }
QString Settings::correctionFolder() const { return QDir(exportRoot()).filePath(QStringLiteral("정정")); }

QString Settings::logFolder() const
{
    const QString f = value(QStringLiteral("log/folder"));
    return resolvePath(f.isEmpty() ? QStringLiteral("log") : f);
}

QString Settings::auctioneerFor(QChar letter) const
{
    QChar key = letter;
    if (key == u'F')
        key = u'D';
    else if (key == u'G')
        key = u'C';
    if (key < u'A' || key > u'E')
        return QString();
    return value(QStringLiteral("auctioneers/") + key);
}

bool Settings::menuExports() const
{
    const QString v = value(QStringLiteral("menu/exports"), QStringLiteral("false")).toLower();
    return v == u"true" || v == u"1" || v == u"yes";
}

} // namespace gongsa
