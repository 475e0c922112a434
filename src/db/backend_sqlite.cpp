#include "db/connection.h"
#include "db/tsql_sqlite.h"
#include "base/error.h"

#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <vector>

namespace gongsa {

namespace {

// What a result column gives back, from its declared type, in SQLite's own
// order of affinity rules; Storage keeps SQLite's storage class (expressions,
// columns without a declared type).
enum class ColumnKind : quint8 { Storage, Integer, Decimal, Double, Text, DateTime };

ColumnKind kindOfDeclaredType(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.isEmpty())
        return ColumnKind::Storage;
    if (t.contains(u"INT"))
        return ColumnKind::Integer;
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT"))
        return ColumnKind::Text;
    if (t.contains(u"BLOB"))
        return ColumnKind::Storage;
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB"))
        return ColumnKind::Double;
    if (t.contains(u"DATE") || t.contains(u"TIME"))
        return ColumnKind::DateTime;
    if (t.contains(u"DEC") || t.contains(u"NUM") || t.contains(u"MONEY"))
        return ColumnKind::Decimal;
    return ColumnKind::Storage;
}

int digits(QStringView s, qsizetype at, int count, bool *ok)
{
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = s[at + i];
        if (c < u'0' || c > u'9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// 'YYYY-MM-DD[( |T)HH:MM[:SS[.fff...]]]', the way date-times are kept in the
// file, without the cost of trying every format; anything else goes the long way.
std::optional<QDateTime> parseStoredDateTime(const QString &text)
{
    const QStringView s(text);
    const qsizetype n = s.size();
    bool ok = n >= 10 && s[4] == u'-' && s[7] == u'-';
    QDate date;
    QTime time(0, 0);
    if (ok) {
        const int y = digits(s, 0, 4, &ok), mo = digits(s, 5, 2, &ok), d = digits(s, 8, 2, &ok);
        date = QDate(y, mo, d);
        ok = ok && date.isValid();
    }
    if (ok && n > 10) {
        ok = n >= 16 && (s[10] == u' ' || s[10] == u'T') && s[13] == u':';
        int h = 0, mi = 0, sec = 0, ms = 0;
        if (ok) {
            h = digits(s, 11, 2, &ok);
            mi = digits(s, 14, 2, &ok);
        }
        if (ok && n > 16) {
            ok = n >= 19 && s[16] == u':';
            if (ok)
                sec = digits(s, 17, 2, &ok);
            if (ok && n > 19) {
                ok = s[19] == u'.' && n > 20;
                // Milliseconds, as SQL Server keeps them; further digits are cut.
                for (qsizetype i = 20; ok && i < n; ++i) {
                    const QChar c = s[i];
                    ok = c >= u'0' && c <= u'9';
                    if (ok && i < 23)
                        ms = ms * 10 + (c.unicode() - '0');
                }
                for (qsizetype i = qMin<qsizetype>(n, 23); ok && i < 23; ++i)
                    ms *= 10;
            }
        }
        if (ok) {
            time = QTime(h, mi, sec, ms);
            ok = time.isValid();
        }
    }
    if (ok)
        return QDateTime(date, time, Qt::UTC);
    return Value::fromText(text).tryDateTime();
}

class SqliteBackend final : public Backend {
public:
    void open(QSqlDatabase &db, const ConnectionSettings &s) override
    {
        // Only `demo init` creates a database; a missing file is an error.
        const QFileInfo fi(s.sqliteFile);
        if (s.sqliteFile.isEmpty() || !fi.exists() || !fi.isFile())
            throw Error(QStringLiteral("데이터베이스 파일이 없습니다: %1").arg(s.sqliteFile), Error::Kind::Database);
        db.setDatabaseName(fi.absoluteFilePath());
        // The auction system writes the queue meanwhile: wait for its lock as
        // long as a statement may take.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qint64(s.timeoutSeconds) * 1000));
        if (!db.open())
            throw Error(db.lastError().databaseText().isEmpty() ? db.lastError().text() : db.lastError().databaseText(),
                        Error::Kind::Database);
        m_connection = db.connectionName();
    }

    QString translate(const QString &tsql) override
    {
        const QString sqlite = translateTsqlForSqlite(tsql);
        learnColumnKinds(sqlite);
        return sqlite;
    }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }

    Value convert(const QVariant &v, const QSqlRecord &record, int column) override
    {
        Q_UNUSED(record);
        if (!v.isValid() || v.isNull())
            return Value();
        const ColumnKind kind = column < int(m_kinds.size()) ? m_kinds[size_t(column)] : ColumnKind::Storage;
        const int type = v.metaType().id();
        switch (kind) {
        case ColumnKind::Decimal:
            if (type == QMetaType::LongLong)
                return Value::fromDecimal(Decimal::fromInt(v.toLongLong()));
            if (type == QMetaType::Double) {
                // The shortest text that reads back as the stored double is the
                // amount that was written.
                const double d = v.toDouble();
                if (std::isfinite(d)) {
                    if (auto dec = Decimal::parse(QString::number(d, 'g', QLocale::FloatingPointShortest)))
                        return Value::fromDecimal(*dec);
                }
                return Value::fromDouble(d);
            }
            break;
        case ColumnKind::Double:
            if (type == QMetaType::LongLong || type == QMetaType::Double)
                return Value::fromDouble(v.toDouble());
            break;
        case ColumnKind::Integer:
            if (type == QMetaType::LongLong)
                return Value::fromInt(v.toLongLong());
            break;
        case ColumnKind::DateTime:
            if (type == QMetaType::QString) {
                const QString text = v.toString();
                if (auto dt = parseStoredDateTime(text))
                    return Value::fromDateTime(*dt);
                return Value::fromText(text);
            }
            break;
        case ColumnKind::Text:
        case ColumnKind::Storage:
            break;
        }
        return Value::fromVariant(v);
    }

private:
    // Qt reports only a coarse type per column, so the declared types come from
    // SQLite itself: a temporary view of the query describes its columns
    // (aliases and subqueries included) without running it. Done before the
    // statement is prepared, so the view does not make SQLite prepare it twice.
    void learnColumnKinds(const QString &sqlite)
    {
        m_kinds.clear();
        const std::optional<QString> probe = sqliteQueryWithoutParameters(sqlite);
        if (!probe)
            return;
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        if (!q.exec(QStringLiteral("CREATE TEMP VIEW gongsa_result_columns AS ") + *probe))
            return; // the query itself will report what is wrong
        if (q.exec(QStringLiteral("PRAGMA temp.table_info(gongsa_result_columns)"))) {
            while (q.next())
                m_kinds.push_back(kindOfDeclaredType(q.value(2).toString()));
        }
        q.exec(QStringLiteral("DROP VIEW temp.gongsa_result_columns"));
    }

    QString m_connection;
    std::vector<ColumnKind> m_kinds; // of the statement prepared last
};

} // namespace

std::unique_ptr<Backend> makeSqliteBackend()
{
    return std::make_unique<SqliteBackend>();
}

} // namespace gongsa
