#pragma once

#include <QString>
#include <optional>

namespace gongsa {

// The statement SQLite runs for one in the system's T-SQL. Only the subset the
// system's statements use is rewritten (TOP n, ISNULL, LEFT, CONVERT(varchar(n), x, 120)
// and the text/number comparisons they rely on); string literals and comments
// stay untouched, anything else reaches SQLite as written. Translations are
// cached: the same statements come back every few seconds.
//   select top n ...              -> select ... LIMIT n (at the end of that select)
//   ISNULL(a, b)                  -> IFNULL(a, b)
//   LEFT(s, n)                    -> SUBSTR(s, 1, n)
//   CONVERT(varchar(n), x, 120)   -> 'yyyy-mm-dd hh:mi:ss' of x, cut to n
//   case X when 2 ... when '03'   -> case when CAST((X) AS NUMERIC) = (2) ... when (X) = ('03')
//     (SQL Server turns X into a number when it meets a number, and compares
//      texts with texts)
QString translateTsqlForSqlite(const QString &tsql);

// For a query in SQLite's dialect: the same query with every parameter
// replaced by NULL, fit to stand in a view (so SQLite can tell the declared
// type of each result column). nullopt for anything but a query.
std::optional<QString> sqliteQueryWithoutParameters(const QString &sqliteSql);

} // namespace gongsa
