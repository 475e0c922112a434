#include "base/settings.h"
#include "base/credentials.h"
#include "base/error.h"
#include "base/text.h"
#include "db/backend_odbc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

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

QString normalisedKey(const QString &key)
{
    QString k = key.trimmed().toLower();
    if (!k.contains(u'/'))
        k.prepend(QStringLiteral("general/"));
    return k;
}

// The value part of a `key=value` line: a quoted value as it stands between
// the quotes; otherwise up to a ';' that starts a comment (at the start or
// after a blank), trimmed.
QString valueOf(QStringView raw)
{
    const QStringView t = raw.trimmed();
    if (t.size() >= 2 && t.front() == u'"') {
        const qsizetype close = t.indexOf(u'"', 1);
        if (close > 0) {
            const QStringView rest = t.mid(close + 1).trimmed();
            if (rest.isEmpty() || rest.front() == u';' || rest.front() == u'#')
                return t.mid(1, close - 1).toString();
        }
    }
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u';' && (i == 0 || t[i - 1].isSpace()))
            return t.left(i).trimmed().toString();
    }
    return t.toString();
}

QString decodeIni(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Notepad on an older Korean Windows saves in the ANSI code page.
    if (utf8.hasError())
        text = fromCp949(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}
} // namespace

struct Settings::Ini {
    QStringList lines;               // the file as read, for writing back
    QMap<QString, QString> values;   // "section/key" in lower case
    QMap<QString, std::pair<QString, QString>> pending; // set, not yet written: key as given, value

    void parse()
    {
        values.clear();
        QString section = QStringLiteral("general");
        for (const QString &line : std::as_const(lines)) {
            const QString t = line.trimmed();
            if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
                continue;
            if (t.startsWith(u'[')) {
                const qsizetype close = t.indexOf(u']');
                if (close > 0)
                    section = t.mid(1, close - 1).trimmed().toLower();
                continue;
            }
            const qsizetype eq = t.indexOf(u'=');
            if (eq <= 0)
                continue;
            values.insert(section + u'/' + t.left(eq).trimmed().toLower(), valueOf(QStringView(t).mid(eq + 1)));
        }
    }
};

Settings::Settings(const QString &path)
    : m_path(QFileInfo(path).absoluteFilePath()), m_ini(std::make_shared<Ini>())
{
    QFile f(m_path);
    if (f.open(QIODevice::ReadOnly)) {
        QString text = decodeIni(f.readAll());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_ini->lines = text.split(u'\n');
        if (!m_ini->lines.isEmpty() && m_ini->lines.last().isEmpty())
            m_ini->lines.removeLast();
        m_ini->parse();
    }
}

QString Settings::locate(const QString &explicitPath)
{
    if (!explicitPath.isEmpty())
        return QFileInfo(explicitPath).absoluteFilePath();
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gongsa.ini"));
    if (QFileInfo::exists(beside))
        return beside;
    // One place for every program of the system, whatever names it gives itself.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("gongsa/gongsa.ini"));
}

Settings Settings::load(const QString &iniPath)
{
    const QFileInfo fi(iniPath);
    if (!fi.exists())
        throw Error(QStringLiteral("설정 파일이 없습니다: %1 (gongsactl --config FILE 로 지정하거나 실행 파일 옆에 "
                                   "gongsa.ini 를 두십시오)")
                        .arg(fi.absoluteFilePath()),
                    Error::Kind::Settings);
    QFile f(fi.absoluteFilePath());
    if (!fi.isFile() || !f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("설정 파일을 읽을 수 없습니다: %1").arg(fi.absoluteFilePath()), Error::Kind::Settings);
    f.close();
    return Settings(iniPath);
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
    if (p == u"~" || p.startsWith(QStringLiteral("~/")))
        p = QDir::homePath() + p.mid(1);
    // A UNC path (\\server\share) is absolute as it stands.
    if (p.startsWith(QStringLiteral("\\\\")) || p.startsWith(QStringLiteral("//")))
        return p;
    return QDir::cleanPath(QDir(iniDir()).absoluteFilePath(p));
}

QString Settings::value(const QString &key, const QString &fallback) const
{
    // An empty value is no value: the INI template lists every key, most blank.
    const QString v = m_ini->values.value(normalisedKey(key));
    return v.isEmpty() ? fallback : v;
}

QString Settings::require(const QString &key) const
{
    const QString v = value(key);
    if (v.isEmpty())
        throw Error(QStringLiteral("설정 %1 이(가) 없거나 비어 있습니다 (%2).").arg(key, m_path), Error::Kind::Settings);
    return v;
}

void Settings::setValue(const QString &key, const QString &v)
{
    m_ini->pending.insert(normalisedKey(key), {key.trimmed(), v});
    m_ini->values.insert(normalisedKey(key), v);
}

void Settings::sync()
{
    if (m_ini->pending.isEmpty())
        return;
    // Rewrite the values in place, keeping comments and order; new keys go
    // at the end of their section, new sections at the end of the file.
    QStringList lines = m_ini->lines;
    for (auto it = m_ini->pending.cbegin(); it != m_ini->pending.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = it.key().left(slash);
        const QString name = it.key().mid(slash + 1);
        const QString given = it.value().first;
        const qsizetype givenSlash = given.indexOf(u'/');
        const QString givenSection = givenSlash < 0 ? QStringLiteral("General") : given.left(givenSlash);
        const QString givenName = given.mid(givenSlash + 1);
        QString written = it.value().second;
        if (written != written.trimmed() || written.contains(u';') || written.startsWith(u'"'))
            written = u'"' + written + u'"';
        const QString line = givenName + u'=' + written;
        QString current = QStringLiteral("general");
        // After the last non-blank line of the section; the general section
        // (keys before any header) starts at the top.
        qsizetype insertAt = section == current ? 0 : -1;
        bool replaced = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString t = lines[i].trimmed();
            if (t.startsWith(u'[') && t.indexOf(u']') > 0) {
                current = t.mid(1, t.indexOf(u']') - 1).trimmed().toLower();
                if (current == section)
                    insertAt = i + 1;
                continue;
            }
            if (current != section || t.isEmpty())
                continue;
            insertAt = i + 1;
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0 && !t.startsWith(u';') && !t.startsWith(u'#') && t.left(eq).trimmed().toLower() == name) {
                lines[i] = line;
                replaced = true;
                break;
            }
        }
        if (replaced)
            continue;
        if (insertAt >= 0) {
            lines.insert(insertAt, line);
        } else {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << u'[' + givenSection + u']' << line;
        }
    }
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly) || f.write((lines.join(u'\n') + u'\n').toUtf8()) < 0 || !f.commit())
        throw Error(QStringLiteral("설정 파일을 쓸 수 없습니다: %1").arg(m_path), Error::Kind::Settings);
    m_ini->lines = lines;
    m_ini->pending.clear();
    m_ini->parse();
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

QString Settings::tdsVersion() const
{
    const QString v = value(QStringLiteral("database/tds_version"));
    static const QRegularExpression form(QStringLiteral("^(auto|\\d+\\.\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    if (!v.isEmpty() && !form.match(v).hasMatch())
        throw Error(QStringLiteral("설정 database/tds_version 의 값 '%1' 을(를) 알 수 없습니다 (예: 7.4, 7.3, auto).").arg(v),
                    Error::Kind::Settings);
    return v;
}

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
        const QString tds = tdsVersion();
        if (!tds.isEmpty()) {
            if (!isFreeTdsDriver(c.odbcDriver))
                throw Error(QStringLiteral("설정 database/tds_version 은 FreeTDS 드라이버에만 쓰입니다 (database/driver: %1).")
                                .arg(c.odbcDriver),
                            Error::Kind::Settings);
            c.odbcExtra = QStringLiteral("TDS_Version={%1};").arg(tds);
        }
        const Settings self = *this;
        c.password = [self]() { return readPassword(self); };
    }
    return c;
}

QString Settings::share() const { return value(QStringLiteral("realtime/share")); }

QString Settings::realtimeInFolder() const
{
    const QString s = require(QStringLiteral("realtime/share"));
    if (s.startsWith(QStringLiteral("\\\\"))) {
        QString unc = s;
        while (unc.endsWith(u'\\'))
            unc.chop(1);
        return unc + QStringLiteral("\\in");
    }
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
    return resolvePath(value(QStringLiteral("log/folder"), QStringLiteral("log")));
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
