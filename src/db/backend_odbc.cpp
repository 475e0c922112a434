#include "db/backend_odbc.h"
#include "base/error.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <optional>

#include <sql.h>
#include <sqlext.h>

namespace gongsa {

namespace {

QString braced(const QString &value)
{
    QString v = value;
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

// One value of the connection string, checked against what the driver stack
// would make of it. `what` names the setting in the message.
void checkValue(const QString &value, const QString &what, bool freeTds)
{
    if (freeTds && value.contains(u'}'))
        throw Error(QStringLiteral("%1 에 '}' 문자가 있어 FreeTDS 드라이버로 연결할 수 없습니다: "
                                   "이 FreeTDS 는 연결 문자열의 '}}' 를 '}' 로 읽지 못해 다른 값을 보내게 됩니다. "
                                   "'}' 없는 값을 쓰거나 다른 ODBC 드라이버를 database/driver 에 지정하십시오.")
                        .arg(what),
                    Error::Kind::Settings);
    if (value.contains(QStringLiteral(".dsn"), Qt::CaseInsensitive))
        throw Error(QStringLiteral("%1 에 '.dsn' 이 들어 있어 연결할 수 없습니다: "
                                   "Qt 의 ODBC 드라이버는 '.dsn' 이 들어 있는 연결 문자열을 파일 DSN 이름으로 읽습니다.")
                        .arg(what),
                    Error::Kind::Settings);
}

QString registeredLibrary(const QString &driver)
{
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return QString();
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    QString library;
    SQLCHAR name[512];
    SQLCHAR attrs[4096];
    SQLSMALLINT nameLen = 0;
    SQLSMALLINT attrsLen = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDrivers(env, direction, name, sizeof name, &nameLen, attrs, sizeof attrs, &attrsLen))) {
        direction = SQL_FETCH_NEXT;
        if (QString::fromUtf8(reinterpret_cast<const char *>(name)).compare(driver, Qt::CaseInsensitive) != 0)
            continue;
        // "Key=value\0Key=value\0\0"
        const int len = qMin<int>(attrsLen, int(sizeof attrs) - 1);
        const QList<QByteArray> pairs = QByteArray(reinterpret_cast<const char *>(attrs), len).split('\0');
        for (const QByteArray &p : pairs) {
            if (p.toLower().startsWith("driver="))
                library = QString::fromUtf8(p.mid(7));
        }
        break;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return library;
}

bool looksLikeFreeTds(const QString &nameOrPath)
{
    return nameOrPath.contains(QStringLiteral("freetds"), Qt::CaseInsensitive)
        || QFileInfo(nameOrPath).fileName().contains(QStringLiteral("tdsodbc"), Qt::CaseInsensitive);
}

QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    QStringList parts;
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLWCHAR state[6] = {};
        SQLWCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, i, state, &native, text, 1024, &len)))
            break;
        parts << QString::fromUtf16(reinterpret_cast<const char16_t *>(text), qMin<int>(len, 1023)).trimmed();
    }
    return parts.join(u' ');
}

QString describe(const QSqlError &e)
{
    QString d = e.databaseText().trimmed();
    if (d.isEmpty())
        d = e.driverText().trimmed();
    if (d.isEmpty())
        d = QStringLiteral("알 수 없는 데이터베이스 오류");
    return d;
}

std::optional<double> toDouble(const QVariant &v)
{
    bool ok = false;
    const double d = v.metaType().id() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

class OdbcBackend final : public Backend {
public:
    void open(QSqlDatabase &db, const ConnectionSettings &s) override
    {
        const QString password = s.password ? s.password() : QString();
        db.setDatabaseName(odbcConnectionString(s, password));
        // Qt's ODBC driver appends user name and password unescaped: it gets
        // neither, the connection string carries them.
        db.setUserName(QString());
        db.setPassword(QString());
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_ODBC_VERSION=SQL_OV_ODBC3")
                                 .arg(qMax(0, s.timeoutSeconds)));
        const bool ok = db.open();
        // The string holds the password: keep it no longer than the call.
        db.setDatabaseName(QString());
        if (!ok)
            throw Error(scrubSecret(describe(db.lastError()), password), Error::Kind::Database);
    }

    QString translate(const QString &tsql) override { return tsql; }

    void prepared(QSqlQuery &query, const ConnectionSettings &s) override
    {
        // QtSql knows no statement time-out; the driver does.
        const QSqlResult *result = query.result();
        const QVariant h = result ? result->handle() : QVariant();
        SQLHANDLE stmt = SQL_NULL_HSTMT;
        if (h.isValid() && h.metaType() == QMetaType::fromType<SQLHANDLE>())
            stmt = *static_cast<const SQLHANDLE *>(h.constData());
        if (!stmt)
            throw Error(QStringLiteral("ODBC 문장 핸들을 얻지 못해 명령 제한 시간을 설정할 수 없습니다."), Error::Kind::Database);
        const SQLRETURN r = SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT,
                                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(qMax(0, s.timeoutSeconds))),
                                           SQL_IS_UINTEGER);
        if (!SQL_SUCCEEDED(r)) {
            QString text = diagnostics(SQL_HANDLE_STMT, stmt);
            if (text.isEmpty())
                text = QStringLiteral("ODBC 드라이버가 명령 제한 시간(SQL_ATTR_QUERY_TIMEOUT)을 받지 않습니다.");
            throw Error(text, Error::Kind::Database);
        }
    }

    Value convert(const QVariant &v, const QSqlRecord &record, int column) override
    {
        if (!v.isValid() || v.isNull())
            return Value();
        switch (record.field(column).typeID()) {
        case SQL_DECIMAL:
        case SQL_NUMERIC: {
            // decimal, numeric and money: the driver's digits, kept exact.
            if (const auto d = Decimal::parse(v.toString()))
                return Value::fromDecimal(*d);
            // More significant digits than an exact decimal holds.
            if (const auto d = toDouble(v))
                return Value::fromDouble(*d);
            return Value::fromText(v.toString());
        }
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            if (const auto d = toDouble(v))
                return Value::fromDouble(*d);
            return Value::fromText(v.toString());
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT: {
            bool ok = false;
            const qlonglong i = v.toLongLong(&ok);
            if (ok)
                return Value::fromInt(i);
            return Value::fromVariant(v);
        }
        default:
            return Value::fromVariant(v);
        }
    }

    QString driverName() const override { return QStringLiteral("QODBC"); }
};

} // namespace

QString scrubSecret(QString text, const QString &secret)
{
    if (secret.isEmpty())
        return text;
    QString escaped = secret;
    escaped.replace(u'}', QStringLiteral("}}"));
    if (escaped != secret)
        text.replace(escaped, QStringLiteral("****"));
    text.replace(secret, QStringLiteral("****"));
    return text;
}

bool isFreeTdsDriver(const QString &driver)
{
    if (looksLikeFreeTds(driver))
        return true;
    const QString library = registeredLibrary(driver);
    return !library.isEmpty() && looksLikeFreeTds(library);
}

QString odbcConnectionString(const ConnectionSettings &s, const QString &password)
{
    const bool freeTds = isFreeTdsDriver(s.odbcDriver);
    checkValue(s.odbcDriver, QStringLiteral("설정 database/driver"), freeTds);
    checkValue(s.server, QStringLiteral("설정 database/server"), freeTds);
    checkValue(s.database, QStringLiteral("설정 database/name"), freeTds);
    checkValue(s.login, QStringLiteral("설정 database/login"), freeTds);
    checkValue(password, QStringLiteral("비밀번호"), freeTds);
    QString c = QStringLiteral("DRIVER=") + braced(s.odbcDriver) + QStringLiteral(";SERVER=") + braced(s.server)
        + QStringLiteral(";DATABASE=") + braced(s.database) + QStringLiteral(";UID=") + braced(s.login)
        + QStringLiteral(";PWD=") + braced(password) + u';';
    // Korean varchar and nvarchar text arrives intact only when FreeTDS
    // converts to UTF-8; the TDS version stays the site's choice.
    if (freeTds)
        c += QStringLiteral("ClientCharset={UTF-8};");
    checkValue(s.odbcExtra, QStringLiteral("추가 ODBC 연결 설정"), false);
    c += s.odbcExtra;
    return c;
}

std::unique_ptr<Backend> makeOdbcBackend()
{
    return std::make_unique<OdbcBackend>();
}

} // namespace gongsa
