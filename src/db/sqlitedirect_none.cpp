// Builds where Qt's SQLite driver carries its own SQLite library: every row
// goes through the driver.

#include "db/sqlitedirect.h"

namespace gongsa::sqlitedirect {

bool usable(const QSqlDatabase &)
{
    return false;
}

void fetchRest(QSqlQuery &, const std::vector<ColumnKind> &, RowStore &, TextPool &)
{
    Q_UNREACHABLE();
}

void setEnabled(bool) {}

} // namespace gongsa::sqlitedirect
