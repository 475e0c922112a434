#pragma once

#include <QString>

namespace gongsa {

// The statement SQLite runs for one in the system's T-SQL. Only the subset the
// system's statements use is rewritten (TOP n, ISNULL, LEFT, CONVERT(varchar(n), x, 120)
// and the text/number comparisons they rely on); string literals and comments
// stay untouched, anything else reaches SQLite as written.
QString translateTsqlForSqlite(const QString &tsql);

} // namespace gongsa
