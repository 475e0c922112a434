#include "db/connection.h"
#include "db/tsql_sqlite.h"
#include "base/error.h"

#include <QFileInfo>
#include <QSqlError>

namespace gongsa {

namespace {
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
    }

    QString translate(const QString &tsql) override { return translateTsqlForSqlite(tsql); }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
};
} // namespace

std::unique_ptr<Backend> makeSqliteBackend()
{
    return std::make_unique<SqliteBackend>();
}

} // namespace gongsa
