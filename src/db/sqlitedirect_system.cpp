// Builds where Qt's SQLite driver links the system's SQLite library, which we
// link too: rows are read straight from the driver's statement.

#include "db/sqlitedirect.h"
#include "base/error.h"

#include <QSqlDriver>
#include <QSqlResult>
#include <QVariant>
#include <atomic>
#include <sqlite3.h>

namespace gongsa::sqlitedirect {

namespace {

std::atomic<bool> g_enabled{true};

enum class Same : int { Unknown, Yes, No };
std::atomic<Same> g_sameLibrary{Same::Unknown};

sqlite3 *databaseHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

sqlite3_stmt *statementHandle(const QSqlQuery &q)
{
    const QSqlResult *r = q.result();
    if (!r)
        return nullptr;
    const QVariant v = r->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(v.constData());
}

// The driver's SQLite, asked through the driver, against the one we call:
// the same release built from the same source, or no direct road at all.
bool driverRunsOurLibrary(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select sqlite_version(), sqlite_source_id()")) || !q.next())
        return false;
    const QString version = q.value(0).toString();
    const QString source = q.value(1).toString();
    q.finish();
    return version == QString::fromUtf8(sqlite3_libversion()) && source == QString::fromUtf8(sqlite3_sourceid())
        && sqlite3_libversion_number() == SQLITE_VERSION_NUMBER;
}

Value cell(sqlite3_stmt *st, int i, ColumnKind kind, TextPool &pool)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER:
        return sqliteIntegerCell(sqlite3_column_int64(st, i), kind);
    case SQLITE_FLOAT:
        return sqliteRealCell(sqlite3_column_double(st, i), kind);
    case SQLITE_BLOB: {
        // The driver hands a blob over as bytes, which become UTF-8 text.
        const char *data = static_cast<const char *>(sqlite3_column_blob(st, i));
        const int size = sqlite3_column_bytes(st, i);
        return pool.text(QString::fromUtf8(data, size));
    }
    default: {
        const char *data = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        const int size = sqlite3_column_bytes(st, i);
        const QByteArrayView bytes(data, data ? size : 0);
        if (kind != ColumnKind::DateTime) {
            if (const Value *same = pool.sameAsLast(i, bytes))
                return *same;
        }
        if (kind == ColumnKind::DateTime) {
            if (auto dt = parseStoredDateTimeFast(QLatin1StringView(bytes.data(), bytes.size())))
                return Value::fromDateTime(*dt);
        }
        QString text;
        if (bytes.isValidUtf8()) {
            if (kind != ColumnKind::DateTime)
                return pool.textUtf8(bytes, i);
            text = QString::fromUtf8(bytes);
        } else {
            // Bytes that are not UTF-8: SQLite's own conversion, as the driver reads them.
            text = QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(st, i)),
                           sqlite3_column_bytes16(st, i) / qsizetype(sizeof(QChar)));
        }
        Value v = kind == ColumnKind::DateTime ? sqliteDateTimeTextCell(text) : Value::fromText(text);
        return v.isText() ? pool.text(v.textValue()) : v;
    }
    }
}

} // namespace

bool usable(const QSqlDatabase &db)
{
    if (!g_enabled.load(std::memory_order_relaxed) || !databaseHandle(db))
        return false;
    Same same = g_sameLibrary.load(std::memory_order_acquire);
    if (same == Same::Unknown) {
        // The driver plugin is loaded once per process: one answer for all handles.
        same = driverRunsOurLibrary(db) ? Same::Yes : Same::No;
        g_sameLibrary.store(same, std::memory_order_release);
    }
    return same == Same::Yes;
}

void fetchRest(QSqlQuery &query, const std::vector<ColumnKind> &kinds, RowStore &store, TextPool &pool)
{
    sqlite3_stmt *st = statementHandle(query);
    sqlite3 *db = st ? sqlite3_db_handle(st) : nullptr;
    if (!db)
        throw Error(QStringLiteral("Unable to fetch row"), Error::Kind::Database);
    const int n = int(store.names.size());
    std::vector<ColumnKind> kind(size_t(n), ColumnKind::Storage);
    std::copy_n(kinds.begin(), std::min(kinds.size(), kind.size()), kind.begin());
    for (;;) {
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            // The row's cells made in place (the array grows by whole rows).
            const qsizetype at = store.cells.size();
            store.cells.resize(at + n);
            Value *row = store.cells.data() + at;
            for (int i = 0; i < n; ++i)
                row[i] = cell(st, i, kind[size_t(i)], pool);
            ++store.rows;
            continue;
        }
        if (rc == SQLITE_DONE) {
            sqlite3_reset(st);
            return;
        }
        // What the driver reports: SQLite's message, after the reset that
        // turns a generic SQLITE_ERROR into the specific one.
        if (rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT)
            sqlite3_reset(st);
        QString message = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(db))).trimmed();
        sqlite3_reset(st);
        if (message.isEmpty())
            message = QStringLiteral("Unable to fetch row");
        throw Error(message, Error::Kind::Database);
    }
}

void setEnabled(bool enabled)
{
    g_enabled.store(enabled, std::memory_order_relaxed);
}

} // namespace gongsa::sqlitedirect
