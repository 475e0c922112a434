#include "db/tsql_sqlite.h"

namespace gongsa {

QString translateTsqlForSqlite(const QString &tsql)
{
    return tsql;
}

} // namespace gongsa
