#include "db/connection.h"
#include "base/error.h"

#include <QSqlError>

namespace gongsa {

namespace {
class OdbcBackend final : public Backend {
public:
    void open(QSqlDatabase &db, const ConnectionSettings &s) override
    {
        (void)s;
        db.setDatabaseName(QString());
        throw Error(QStringLiteral("ODBC is not ready yet"), Error::Kind::Database);
    }
    QString translate(const QString &tsql) override { return tsql; }
    QString driverName() const override { return QStringLiteral("QODBC"); }
};
} // namespace

std::unique_ptr<Backend> makeOdbcBackend()
{
    return std::make_unique<OdbcBackend>();
}

} // namespace gongsa
